// Cue sheets: the disc they describe, built from their FILE, TRACK, INDEX, PREGAP and POSTGAP
// lines, with the catalog, the ISRCs and the CD-Text they carry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bass/image/KELOImage.h"

// Reads the sheet at Path and opens every file it names. Raises EKELOImageError naming the sheet
// and the line at fault. Notes gets what the reader did that the sheet did not say ("sheet:4: ...":
// a file found beside the sheet instead of where it names it).
std::unique_ptr<const TKELOImage> ReadKELOCueSheet(const std::string& Path, std::vector<std::string>& Notes);
