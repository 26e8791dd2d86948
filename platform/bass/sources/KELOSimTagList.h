// CD-Text as BASS_CD_GetID(BASS_CDID_TEXT) delivers it: "TAG<number>=text" entries, each ended by a
// NUL, the list by a second NUL.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bass/sources/KELOSimDiscSource.h"

// The tag list of the items, in their order. TITLE, PERFORMER, SONGWRITER, COMPOSER, ARRANGER,
// MESSAGE and GENRE carry the item's number (0 the disc), ISRC its track number (never 0: a disc
// ISRC is dropped), UPC and DISCID none. Empty texts and unknown tags are left out. Null when no
// entry remains: BASSCD then has no CD-Text for the disc.
std::shared_ptr<const std::string> KELOSimTagList(const std::vector<TKELOSimCDTextItem>& Items);
