// CD-Text as a drive reads it (18-byte packs, with or without the 4-byte header of the READ TOC
// answer), from a file a cue sheet names or a chunk of a Nero image: the items of block 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/bass/image/KELOImage.h"

// Raises EKELOImageError (without a place) when the file cannot be read or holds no CD-Text.
std::vector<TKELOImageText> ReadKELOImageCDTextPacks(const std::string& Path);

// The same for packs already read; raises EKELOImageError saying "holds no CD-Text" (the caller
// names the place) when the bytes are none.
std::vector<TKELOImageText> KELOImageCDTextOfPacks(std::span<const uint8_t> Bytes);

// The name of a CD-Text genre code (2 "Adult Contemporary" to 28 "World Music"); null for a code
// that names no genre (0 unused, 1 not defined, anything past 28).
const char* KELOImageGenreName(uint32_t Code);
