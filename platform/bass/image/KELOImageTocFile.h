// cdrdao tables of contents (.toc): the disc they describe, track by track from their FILE,
// SILENCE, ZERO, DATAFILE, PREGAP and START statements, with the catalog, the ISRCs and the
// CD-Text of the first language block. Positions are taken as the file gives them: a table
// written from a disc already holds the disc's own addresses.
#pragma once

#include <memory>
#include <string>

#include "platform/bass/image/KELOImage.h"

// Reads the table at Path and opens every file it names. Raises EKELOImageError naming the file
// and the line at fault.
std::unique_ptr<const TKELOImage> ReadKELOTocFile(const std::string& Path);
