// The built plugin started on the stand-in player, with simulated drives, asked for track
// information as the player asks: through the registered provider's slot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bass/exports/KELOSimControl.h"
#include "platform/player/KELO.Player.h"
#include "sdk/apiFileManager.h"
#include "sdk/apiPlugin.h"
#include "tests/support/KeloPluginTest.h"
#include "tests/support/KeloTestSupport.h"
#include "tests/track_names/LocalDBTestSupport.h"

constexpr int32_t LetterD = 3;
constexpr int32_t LetterE = 4;
constexpr int32_t LetterF = 5;
constexpr int32_t OneSecond = 176400;

// Release identifiers of the form the service issues.
constexpr char16_t ReleaseOne[] = u"11111111-2222-4333-8444-555555555555";
constexpr char16_t ReleaseTwo[] = u"22222222-3333-4444-8555-666666666666";

// One property write as the file-info object recorded it, reduced to what the tests compare.
struct TWritten {
  int32_t PropertyID;
  TPlayerValueType Type;
  std::u16string Text;  // strings
  int64_t Integer = 0;  // Int32 and Int64
  double Float = 0;
  friend bool operator==(const TWritten&, const TWritten&) = default;
};
void PrintTo(const TWritten& Written, std::ostream* Stream);

struct TAnswer {
  HRESULT Result;
  std::vector<TWritten> Writes;
  std::vector<TPlayerPropertyWrite> Raw;
};

// The writes of a track named from a source: technical properties, then the five tags and the
// title; of a track no source knows: technical properties and "AudioTrack N".
std::vector<TWritten> KnownTrackWrites(int32_t Number, int64_t Length, const std::u16string& Album,
                                       const std::u16string& AlbumArtist, const std::u16string& Artist,
                                       const std::u16string& Date, const std::u16string& Genre,
                                       const std::u16string& Title);
std::vector<TWritten> UnknownTrackWrites(int32_t Number, int64_t Length);

class TProviderTest : public TKeloPluginTest {
 protected:
  // The registered track-info provider; empty when there is none.
  TKELOPtr<IKELOExtensionFileInfoProvider> Provider() const;
  // GetFileInfo (slot 3) of the provider with a new host string and file-info object.
  TAnswer Ask(const std::u16string& FileURI);

  // A drive with a disc of the given track lengths, its identifiers (null: none) and CD-Text
  // entries (none when empty).
  static void AddDisc(int32_t Letter, const std::vector<int32_t>& Lengths, const char* CDDB, const char* MusicBrainz,
                      const std::vector<std::string>& CDText = {});
  // A disc answer listing one release, and a release answer with those track titles.
  static std::string DiscAnswer(const std::u16string& ReleaseID);
  static std::string ReleaseAnswer(const std::string& Artist, const std::string& Album, const std::string& Date,
                                   const std::vector<std::string>& Titles);

  // The profile folder's "CDDB.db" opened beside the plugin's own connection.
  std::unique_ptr<TKELOSQLiteDatabase> OpenCache() const;
  TRows Discs() const;
  TRows Tracks() const;
  TRows Unknowns() const;

  std::vector<std::u16string> URLs() const { return Core->HTTPClient().URLs(); }
  TPlayerCannedHTTP& Canned() { return Core->HTTPClient().Canned(); }
};
