// What a rip writes the decoded samples as: a WAV file, or (natively) FLAC, both tagged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/kelo-host/KeloHost.Options.h"

class TKeloHostOutput;

struct TKeloHostAudioFormat {
  int32_t SampleRate, Channels, SampleFormat;  // SampleFormat: a KELO_SAMPLE_FORMAT_* value
};

// The names the track-info provider gave the track, and what the disc tells of it; empty texts
// are left out of the file.
struct TKeloHostTags {
  std::u16string Title, Artist, Album, AlbumArtist, TrackNumber, Date, Genre;
  std::u16string TrackTotal;               // the number of the disc's last audio track
  std::u16string DiscNumber, DiscTotal;    // which disc of a set, when the names say so
  std::u16string MusicBrainzDiscID, CDDBID, ISRC;
};

class TKeloHostAudioWriter {
 public:
  virtual ~TKeloHostAudioWriter() = default;
  virtual void Write(const uint8_t* Data, size_t Size) = 0;
  // Completes the file; Bytes is the audio written.
  virtual void Finish(int64_t Bytes) = 0;
};

// ExpectedBytes (the track's length) sizes the header where the output cannot be rewound.
std::unique_ptr<TKeloHostAudioWriter> MakeWAVWriter(TKeloHostOutput& Output, const TKeloHostAudioFormat& Format,
                                                    const TKeloHostTags& Tags, int64_t ExpectedBytes);
// Raises EKeloHostFailure in a build without FLAC, or for a format FLAC does not take.
std::unique_ptr<TKeloHostAudioWriter> MakeFLACWriter(TKeloHostOutput& Output, const TKeloHostAudioFormat& Format,
                                                     const TKeloHostTags& Tags, int64_t ExpectedBytes);
bool HasFLAC();

// The file name's extension for the format, ".wav" or ".flac".
std::u16string FormatExtension(TKeloHostFormat Format);

// The format a name's extension stands for, in any case (".flac", ".WAV"); none for another.
std::optional<TKeloHostFormat> FormatOfName(std::u16string_view Name);

// What a rip into Name writes: the format its extension says, else --format's, else WAV. Raises
// EKeloHostFailure with KeloHostExitUsage when --format contradicts the extension.
TKeloHostFormat ChosenFormat(const std::optional<TKeloHostFormat>& Option, std::u16string_view Name);
