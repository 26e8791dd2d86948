// CD-Text as a drive reads it (18-byte packs, with or without the 4-byte header of the READ TOC
// answer), from a file a cue sheet names: the items of block 0.
#pragma once

#include <string>
#include <vector>

#include "platform/bass/image/KELOImage.h"

// Raises EKELOImageError (without a place) when the file cannot be read or holds no CD-Text.
std::vector<TKELOImageText> ReadKELOImageCDTextPacks(const std::string& Path);
