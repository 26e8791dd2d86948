// Nero images (.nrg): the disc's sectors first, then a list of chunks that describe them, found
// from the footer at the file's end ("NERO" with a 32-bit offset, or "NER5" with a 64-bit one).
// Read here: the cue chunks (CUES, CUEX: where each track's INDEX 01 lies on the disc), the
// disc-at-once chunks (DAOI, DAOX: each track's mode and where its pregap and data lie in the
// file, the catalog number, the ISRCs), the track-at-once chunks (ETNF, ETN2), the sessions
// (SINF), the CD-Text packs (CDTX) and END!. Other chunks are passed over. Every length and
// offset is checked against the file before it is used.
#pragma once

#include <memory>
#include <string>

#include "platform/bass/image/KELOImage.h"

// Raises EKELOImageError naming the file and, where one is at fault, the chunk and its place.
std::unique_ptr<const TKELOImage> ReadKELONrgFile(const std::string& Path);
