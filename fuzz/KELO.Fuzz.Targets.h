// The fuzz targets' entry points. Each runs one input through one parser and checks what the
// parser promises; a broken promise raises EKELOFuzzFailure, and whatever the parser itself
// raises passes on (both count as findings). Every entry point is deterministic and keeps
// nothing from one input to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The CD-Text reader over raw bytes ended by two NULs: the tag list, else the CUE sheet.
void FuzzCDText(const uint8_t* Data, size_t Size);

// The CUE sheet reader on its own: UTF-16 (low byte first) after the mark FF FE, else UTF-8.
void FuzzCueSheet(const uint8_t* Data, size_t Size);

// Track URI decoding and the expander's disc paths over a fixed table of simulated drives;
// the input is UTF-16 text, low byte first.
void FuzzTrackURI(const uint8_t* Data, size_t Size);

// The MusicBrainz lookup: the input up to its first NUL answers the disc request, the rest
// answers the release request.
void FuzzMusicBrainz(const uint8_t* Data, size_t Size);

// The local disc cache: UTF-8 texts separated by the byte FF (CDDB identifier, artist, album,
// date, genre, then artist and title of each track) are stored and must read back equal.
void FuzzLocalDB(const uint8_t* Data, size_t Size);

// The image reader through OpenKELOImage (native builds only). The first byte names the image's
// kind ('c' a cue sheet, 't' a cdrdao table, 'n' a Nero image; any other byte one of them by its
// value); the rest is the image, then the files beside it, audio.bin, audio.wav, audio.flac and
// disc.cdt, each after the separator below. A file the input leaves out does not exist.
inline constexpr std::string_view KELOFuzzImagePartSeparator{"\0\0FILE\0\0", 8};
void FuzzImage(const uint8_t* Data, size_t Size);
// The kind byte and sheet that seed the image target with CD-Text packs: the packs follow as
// disc.cdt, four sectors of audio.bin before them.
inline constexpr std::string_view KELOFuzzImageSheetWithCDText =
    "cCDTEXTFILE \"disc.cdt\"\nFILE \"audio.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
