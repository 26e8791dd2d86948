// Why a disc got no names: which source was asked and what it said.
#pragma once

#include <string>

class TKeloHostSession;
struct TKeloHostDrive;

// Why the disc's tracks got no names, source by source in the order the plugin asks them, each
// saying only what kelo-host saw happen: the CD-Text (none, none for any track, only the disc's
// texts); no CDDB identifier, so neither the cache nor the web service is asked; the local cache
// (unreadable, with SQLite's reason; holding the disc as unknown from an earlier lookup; none);
// the web service (--offline, no disc id, unreachable or failing with the transport's reason,
// unknown to it with the address where it can be added, a release without tracks, an answer
// the plugin refused). DiscNamed: the tracks got album texts, though no title.
std::string WhyUnnamed(TKeloHostSession& Session, const TKeloHostDrive& Drive, bool DiscNamed);

// The web service's page for adding the disc: its disc id with the table of contents.
std::string SubmitAddress(const TKeloHostDrive& Drive, const std::string& MusicBrainzID);
