// disc.cue, which "rip D DIR" writes beside the tracks: the disc as the ripped files hold it, so
// that it can be mounted again as the same disc.
#pragma once

#include <string>

#include "tools/kelo-host/KeloHost.RipLog.h"

// The text of disc.cue: one FILE a ripped track, each track's pregap as its INDEX 00 at the end
// of the file before (where the rip put it), sectors before the first track as its PREGAP, and
// the names as CD-Text, in UTF-8.
std::string CueSheetText(const TKeloHostRipSummary& Rip);
