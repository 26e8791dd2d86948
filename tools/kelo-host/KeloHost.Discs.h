// Drives, discs and track names as the player learns them from the plugin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/apiCore.h"

class TKeloHostSession;

struct TKeloHostDrive {
  int32_t Index;         // BASSCD's drive index
  char16_t Letter;       // upper case
  std::u16string Name;   // the friendly name, "[D:] Maker: Product"
};

// The drives the plugin's CD audio service lists, in its order.
std::vector<TKeloHostDrive> ListDrives(TKeloHostSession& Session);

// The drive letter of an argument such as D, d, D: or D:\ ; empty for anything else.
std::optional<char16_t> DriveLetterArgument(const std::string& Argument);
// The drive a URI or path starts with ("D:..."), if it names one.
std::optional<char16_t> LeadingDriveLetter(const std::u16string& Text);

// The drive with that letter; raises "there is no drive X:" when the service lists none.
TKeloHostDrive FindDrive(TKeloHostSession& Session, char16_t Letter);

// The track URIs of the disc in the drive, as the CD audio service lists them; raises when the
// drive is empty or its disc holds no audio track.
std::vector<std::u16string> DiscTrackURIs(TKeloHostSession& Session, const TKeloHostDrive& Drive);

// One identifier of the disc in the drive as BASSCD gives it to the plugin, by BASSCD's kind
// (the CDDB query, the MusicBrainz disc id, the CD-Text, a track's ISRC); empty when it gives none.
std::string DriveID(const TKeloHostDrive& Drive, uint32_t Kind);

// The disc's identifiers as BASSCD gives them to the plugin (empty when it gives none).
struct TKeloHostDiscIDs {
  std::string CDDB, MusicBrainz;
};
TKeloHostDiscIDs DiscIdentifiers(const TKeloHostDrive& Drive);

// What the track-info provider tells about one track, read back from the stand-in file-info
// object it filled, exactly as the player asks (GetFileInfo with the track URI).
struct TKeloHostTrackInfo {
  std::u16string URI;
  HRESULT Result = E_FAIL;
  std::u16string Number;  // the track number property, "4"
  int64_t Bytes = 0;      // the file size property
  std::u16string Title, Artist, Album, AlbumArtist, Date, Genre;
  bool Named = false;     // a source knew the track (the album properties were written)
};
TKeloHostTrackInfo ReadTrackInfo(TKeloHostSession& Session, const std::u16string& URI);

// "m:ss" of a length in bytes of CD audio (176400 bytes a second), rounded to the second.
std::string DurationText(int64_t Bytes);

// Why a URI names no track that can be played, in the user's terms: no track URI at all, no such
// drive, no disc, or no audio track of that number ("kelo-host tracks D lists them").
std::string WhyNoTrack(TKeloHostSession& Session, const std::u16string& URI);
// Why a path has no virtual track files: no disc path (D:\AudioCD), or why its drive has none.
std::string WhyNoDiscPath(TKeloHostSession& Session, const std::u16string& Path);
