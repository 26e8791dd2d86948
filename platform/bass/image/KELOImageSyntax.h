// What the cue sheet and .toc readers share: reading the image's own text, positions in
// minutes:seconds:frames, names relative to the image's folder, and the bounds every value keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bass/image/KELOImage.h"

// An image's own text is small; anything larger is not a cue sheet or table of contents.
constexpr uint64_t KELOImageMaxTextBytes = 4 << 20;
// A CD-Text item holds at most a few thousand bytes; titles up to this length are read whole.
constexpr size_t KELOImageMaxValue = 65536;

// The bytes of the image file at Path (a regular file, within the bound above), and its text.
std::string KELOImageReadBytes(const std::string& Path);
std::u16string KELOImageReadText(const std::string& Path);

// A track or index number as refusals show it: two digits at least ("07").
std::string KELOImageTwoDigits(int32_t Number);

// "MM:SS:FF" (seconds below 60, frames below 75) in sectors; none for anything else.
std::optional<int32_t> KELOImageParseMSF(std::u16string_view Text);

// A whole decimal number of at most MaxDigits digits; none for anything else.
std::optional<int64_t> KELOImageParseNumber(std::u16string_view Text, size_t MaxDigits);

// An ISRC as 12 capital letters and digits; the hyphens of its printed form are dropped, small
// letters taken as capitals. None for anything else.
std::optional<std::string> KELOImageISRC(std::u16string_view Text);

// The file a name in the image at Sheet stands for: relative names from the image's folder;
// Windows' backslashes read as folder separators.
std::string KELOImageResolve(const std::string& Sheet, std::u16string_view Name);

// The file a FILE line's name stands for: as KELOImageResolve gives it when that exists; else,
// when a file of the name's last component lies beside the image (a sheet written on Windows may
// name its files by an absolute path there, "D:\Rips\track.wav"), that file, with Note saying so.
// The path as resolved when neither exists, so that the refusal names what the image wrote.
std::string KELOImageLocate(const std::string& Sheet, std::u16string_view Name, std::string& Note);

// Whether Path ends in Extension (".cue"), letters compared without case.
bool KELOImageHasExtension(const std::string& Path, std::string_view Extension);
// Whether Path names a sound file by its extension (.wav, .flac, .aif, .aiff).
bool KELOImageIsSoundFileName(const std::string& Path);

// ASCII letters compared without case.
bool KELOImageSameWord(std::u16string_view Word, std::string_view Keyword);

// The CD-Text kind a keyword names (TITLE, PERFORMER, ... and the .toc spellings); none else.
std::optional<TKELOImageTextKind> KELOImageTextKindOf(std::u16string_view Keyword);

// The sectors a track's file stores per sector, by the track's mode word ("AUDIO", "MODE1/2048",
// cdrdao's "MODE2_FORM1", ...); none for a word that names no mode.
struct TKELOImageModeWord {
  TKELOImageTrackMode Mode;
  uint32_t StoredBytes;
};
std::optional<TKELOImageModeWord> KELOImageModeOf(std::u16string_view Word);
