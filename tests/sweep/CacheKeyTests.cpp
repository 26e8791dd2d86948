// The CDDB identifier as the vendor's BASSCD gives it, "ID TRACKS OFFSET... SECONDS", is a cache
// key like any other: through the built module the web service's names are stored under the
// whole text and found again by a later session, and a disc whose identifier is only its first
// field is another disc.
#include <gtest/gtest.h>

#include "platform/bass/exports/KELOSimControl.h"
#include "tests/sweep/CacheFile.h"
#include "tests/sweep/PlayerSession.h"
#include "tests/sweep/SimulatedDiscs.h"

namespace {

// An identifier in the form BASSCD gives it; the plugin takes it as it comes.
const char* const QueryForm = "8a0b9c03 3 150 13380 46455 1060";

// The title the provider writes for the first track of the drive lettered Letter.
std::u16string FirstTitle(TPlayerSession& Session, char16_t Letter) {
  const auto Name = Session.Core().NewString(TrackURI(Letter, 1));
  const auto Info = Session.Core().NewFileInfo();
  EXPECT_EQ(Session.Provider()->GetFileInfo(Name.Get(), Info.Get()), S_OK);
  return Info->Properties().Text(KELOFileInfoProperty::Title);
}

void InsertOnlineDiscAs(char16_t Letter, const char* CDDB, const char* MusicBrainz) {
  const TSimulatedDisc& Online = OnlineDisc();
  const int32_t Drive = SimLetter(Letter);
  ASSERT_GE(KELOSim_AddDrive(Drive, "KELO", "Key Drive", "1.0"), 0);
  ASSERT_EQ(KELOSim_InsertDisc(Drive, static_cast<int32_t>(Online.TrackLengths.size()), Online.TrackLengths.data()), 1);
  ASSERT_EQ(KELOSim_SetDiscID(Drive, 2, CDDB), 1);
  ASSERT_EQ(KELOSim_SetDiscID(Drive, 6, MusicBrainz), 1);
}

TEST(CacheKeys, AnIdentifierWithBlanksIsStoredAndFoundAgain) {
  KELOSim_Reset();
  const TTempFolder Profile("kelo-cache-keys");
  InsertOnlineDiscAs(u'E', QueryForm, OnlineDisc().MusicBrainz);
  {
    TPlayerSession Session(ProfileText(Profile.Path()));
    ASSERT_TRUE(Session.Loaded()) << Session.LoadError();
    ASSERT_EQ(Session.GetHeader(), S_OK);
    ASSERT_EQ(Session.Startup(), S_OK);
    OfferOnlineAnswers(Session.Core().HTTPClient().Canned());
    EXPECT_EQ(FirstTitle(Session, u'E'), u"Canned One");
    Session.Shutdown();
    Session.ReleaseAll();
  }
  const TCacheContents Stored = ReadCacheFile(Profile.Path() / "CDDB.db");
  ASSERT_TRUE(Stored.Readable) << Stored.Problem;
  EXPECT_EQ(Stored.Discs, (std::set<std::string>{std::string(QueryForm) + "|Canned Artist|Tales of Ephidrina|1993-07-05|"}));
  EXPECT_TRUE(Stored.Tracks.count(std::string(QueryForm) + "|0|Canned Artist|Canned One"));

  // A later session without the web service: the names come from the cache under the whole key;
  // a disc whose identifier is the key's first field alone is not that disc.
  InsertOnlineDiscAs(u'F', "8a0b9c03", "NoSuchDiscAnywhereXXXXXXXXXX-");
  {
    TPlayerSession Session(ProfileText(Profile.Path()));
    ASSERT_TRUE(Session.Loaded()) << Session.LoadError();
    ASSERT_EQ(Session.GetHeader(), S_OK);
    ASSERT_EQ(Session.Startup(), S_OK);
    EXPECT_EQ(FirstTitle(Session, u'E'), u"Canned One");
    EXPECT_EQ(FirstTitle(Session, u'F'), u"AudioTrack 1");
    for (const std::u16string& URL : Session.Core().HTTPClient().URLs())
      EXPECT_EQ(URL.find(u"xp5tz6rE4OHrBafj0bLfDRMGK48-"), std::u16string::npos) << "asked the web for a cached disc";
    Session.Shutdown();
    Session.ReleaseAll();
  }
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
  KELOSim_Reset();
}

}  // namespace
