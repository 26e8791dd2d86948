// The fuzz targets' entry points. Each runs one input through one parser and checks what the
// parser promises; a broken promise raises EKELOFuzzFailure, and whatever the parser itself
// raises passes on (both count as findings). Every entry point is deterministic and keeps
// nothing from one input to the next.
#pragma once

#include <cstddef>
#include <cstdint>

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
