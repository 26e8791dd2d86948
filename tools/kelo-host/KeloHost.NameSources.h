// Why a disc got no names: which source was asked and what it said.
#pragma once

#include <string>

class TKeloHostSession;
struct TKeloHostDrive;

// One clause for "(unnamed disc: ...)": off line, the web service unreachable or failing (with
// the transport's reason), unknown to it (with the address where it can be added), or held as
// unknown in the local cache from an earlier lookup.
std::string WhyUnnamed(TKeloHostSession& Session, const TKeloHostDrive& Drive);

// The web service's page for adding the disc: its disc id with the table of contents.
std::string SubmitAddress(const TKeloHostDrive& Drive, const std::string& MusicBrainzID);
