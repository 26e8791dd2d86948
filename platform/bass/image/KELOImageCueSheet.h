// Cue sheets: the disc they describe, built from their FILE, TRACK, INDEX, PREGAP and POSTGAP
// lines, with the catalog, the ISRCs and the CD-Text they carry.
#pragma once

#include <memory>
#include <string>

#include "platform/bass/image/KELOImage.h"

// Reads the sheet at Path and opens every file it names. Raises EKELOImageError naming the sheet
// and the line at fault.
std::unique_ptr<const TKELOImage> ReadKELOCueSheet(const std::string& Path);
