// The MusicBrainz lookup through the stand-in player's HTTP client: the request addresses, the
// real answers collected by other projects, and failing transfers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdda/KELO.CDDA.DiskInfo.MusicBrainz.h"
#include "platform/player/KELO.Player.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tests/track_names/LocalDBTestSupport.h"
#include "tests/track_names/MetadataTestSupport.h"
#include "tests/support/KeloRaisedMessage.h"
#include "tests/support/KeloStoredCoreTest.h"
#include "tests/support/KeloTestSupport.h"

namespace {

// A release identifier of the form the service issues.
const std::u16string ReleaseID = u"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

struct TLookedUp {
  bool Result;
  std::u16string Artist, Album, Year, Genre;
  TTrackNames Tracks;
};

class MusicBrainzTest : public TKeloStoredCoreTest {
 protected:
  TPlayerCannedHTTP& Canned() { return Core->HTTPClient().Canned(); }
  void Answer(const std::u16string& URL, const std::string& Fixture) {
    Canned().SetAnswerFromFile(URL, FixturePath("musicbrainz/" + Fixture));
  }
  std::vector<std::u16string> URLs() { return Core->HTTPClient().URLs(); }

  TLookedUp Fetch(const std::u16string& DiscID) {
    TKELOCompactDisk Disc;
    Disc.ID = {u"cddb", DiscID};
    TLookedUp Result;
    Result.Result = FLookup.FetchDiskInfo(Disc);
    Result.Artist = Disc.Artist;
    Result.Album = Disc.Album;
    Result.Year = Disc.Year;
    Result.Genre = Disc.Genre;
    for (int32_t Index = 0; Index < Disc.Tracks.Count(); ++Index)
      Result.Tracks.emplace_back(Disc.Tracks.Items(Index).Artist, Disc.Tracks.Items(Index).Title);
    return Result;
  }

  TKELOMusicBrainzDB FLookup;
};

TEST_F(MusicBrainzTest, RequestAddressesAndTheFirstRelease) {
  const std::u16string Disc = u"xp5tz6rE4OHrBafj0bLfDRMGK48-";
  Answer(DiscURL(Disc), "discid/mbngs_xp5tz6rE4OHrBafj0bLfDRMGK48-.xml");
  Answer(ReleaseURL(u"68c27a13-97a9-3614-b482-5e6e780bd230"), "release/rubygem_2225dd4c-ae9a-403b-8ea0-9e05014c778f_tracks.xml");
  const TLookedUp Found = Fetch(Disc);
  EXPECT_TRUE(Found.Result);
  // Three releases hold the disc: the first one listed is asked for.
  EXPECT_EQ(URLs(), (std::vector<std::u16string>{
                        u"https://musicbrainz.org/ws/2/discid/xp5tz6rE4OHrBafj0bLfDRMGK48-",
                        u"https://musicbrainz.org/ws/2/release/68c27a13-97a9-3614-b482-5e6e780bd230"
                        u"?fmt=xml&inc=recordings+labels+artists"}));
  for (const TPlayerHTTPRequest& Request : Core->HTTPClient().Requests()) EXPECT_EQ(Request.Flags, 1u);
  EXPECT_EQ(Found.Album, u"Empire");
  EXPECT_EQ(Found.Year, u"2006-08-28");
  EXPECT_EQ(Found.Tracks.size(), 11u);
}

TEST_F(MusicBrainzTest, IdentifiersArePercentEncoded) {
  EXPECT_EQ(TKELOMusicBrainzDB::PercentEncode(u"DNlrvGROpc28aJtprTzehV.XE7o-"), u"DNlrvGROpc28aJtprTzehV.XE7o-");
  EXPECT_EQ(TKELOMusicBrainzDB::PercentEncode(u"lvcH9_vbw_rJAbXieTOo1CbyNmQ-~"), u"lvcH9_vbw_rJAbXieTOo1CbyNmQ-~");
  EXPECT_EQ(TKELOMusicBrainzDB::PercentEncode(u"a b/c?d%e&f#g+h"), u"a%20b%2Fc%3Fd%25e%26f%23g%2Bh");
  EXPECT_EQ(TKELOMusicBrainzDB::PercentEncode(u"é"), u"%C3%A9");

  Canned().SetAnswer(DiscURL(u"odd%20id%2F.."), "<metadata/>");
  Fetch(u"odd id/..");
  EXPECT_EQ(URLs(), (std::vector<std::u16string>{u"https://musicbrainz.org/ws/2/discid/odd%20id%2F.."}));
}

// Only a release identifier of the service's form is asked for: any other one, from "." and ".."
// (which a client's path normalisation turns into another resource) to a long text, is a release
// that cannot be fetched, so the lookup fails and names nothing.
TEST_F(MusicBrainzTest, ReleaseIdentifiersOfAnotherFormAreNotRequested) {
  Answer(ReleaseURL(u"68c27a13-97a9-3614-b482-5e6e780bd230"), "release/rubygem_2225dd4c-ae9a-403b-8ea0-9e05014c778f_tracks.xml");
  Answer(ReleaseURL(u"68C27A13-97A9-3614-B482-5E6E780BD230"), "release/rubygem_2225dd4c-ae9a-403b-8ea0-9e05014c778f_tracks.xml");
  struct TCase {
    std::string ID;
    bool Requested;
  } Cases[] = {
      {"68c27a13-97a9-3614-b482-5e6e780bd230", true},
      {"68C27A13-97A9-3614-B482-5E6E780BD230", true},
      {"..", false},
      {".", false},
      {"", false},
      {"../../x?inc=more&amp;y", false},
      {std::string(10240, 'a'), false},
      {"68c27a13-97a9-3614-b482-5e6e780bd23", false},    // one digit short
      {"68c27a13-97a9-3614-b482-5e6e780bd2300", false},  // one too many
      {"68c27a13x97a9-3614-b482-5e6e780bd230", false},
      {"68c27a13-97a9-3614-b482-5e6e780bd23g", false},
      {"68c27a13-97a9-3614-b482-5e6e780bd2%30", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.ID.substr(0, 40));
    Core->HTTPClient().ClearRequests();
    Canned().SetAnswer(DiscURL(u"d"), "<metadata><disc><release-list><release id=\"" + Case.ID +
                                          "\"/></release-list></disc></metadata>");
    const TLookedUp Found = Fetch(u"d");
    EXPECT_EQ(Found.Result, Case.Requested);
    EXPECT_EQ(URLs().size(), Case.Requested ? 2u : 1u);
    EXPECT_EQ(Found.Tracks.size(), Case.Requested ? 11u : 0u);
  }
}

TEST_F(MusicBrainzTest, ReleaseAnswers) {
  struct TCase {
    const char* Fixture;
    std::u16string Artist, Album, Year;
    size_t Count;
    std::u16string First, Last;
  } Cases[] = {
      // Recording titles, not the tracks' own ("Farewell"); two media: the first.
      {"rustreplay_ce22b20d-3a45-4e47-abaa-b7c8d10281fa-aliases+artists+labels+recordings.xml", u"Boris", u"PINK",
       u"2016-07-08", 11, u"決別", u"俺を捨てたところ"},
      {"mbngs_fe29e7f0-eb46-44ba-9348-694166f47885-recordings.xml", u"", u"Urk", u"2007-02-02", 14, u"The Train",
       u"Dapperstreet"},
      {"rustreplay_02173013-59ed-4229-b0a5-e5aa486ed5d7-aliases+artists+labels+recordings.xml", u"童子-T",
       u"蜃気楼 第二章", u"2004-06-09", 4, u"蜃気楼 第二章", u"ファンファーレ (Instrumental)"},
      // The artist's name, not the credited name; no date.
      {"mbngs_fbe4490e-e366-4da2-a37a-82162d2f41a9-recordings+artist-credits.xml", u"Suzuki Method International",
       u"Suzuki Piano School, Volume 2 (feat. piano: Haruko Katakoa)", u"", 14, u"Ecossaise", u"Minuet"},
      // Entities beside a literal quote.
      {"mbngs_212895ca-ee36-439a-a824-d2620cd10461-recordings.xml", u"", u"We♥TechPara -mission style-", u"2006", 18,
       u"[intro]", u"TEMPO <ONLY THE SHORT TechPara SHOW VERSION>"},
      // A pregap before the track list is not a track.
      {"mbserver_release_pregap_track_title_differs.xml", u"Blind Melon", u"Soup", u"", 2, u"Hello Goodbye / Galaxie",
       u"2 X 4"},
      {"rustreplay_785d7c67-a920-4cee-a871-8cd9896eb8aa-aliases+artists+labels+recordings.xml", u"Lady Gaga",
       u"The Fame", u"2008-08-19", 12, u"Just Dance", u"Summerboy"},
      // Data tracks only, or an empty track list: no track.
      {"mbngs_9ce41d09-40e4-4d33-af0c-7fed1e558dba-recordings.xml", u"",
       u"Ramasser les morceaux : Le punk pour les nul-le-s", u"2013-05", 0, u"", u""},
      {"mbserver_release_no_tracks.xml", u"", u"Testy", u"2001-07-04", 0, u"", u""},
      // A search answer holds no metadata/release: nothing is set.
      {"mbngs_search-release.xml", u"", u"", u"", 0, u"", u""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Fixture);
    Canned().Clear();
    Canned().SetAnswer(DiscURL(u"disc"), R"(<metadata><disc id="disc"><release-list><release id="0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"/></release-list></disc></metadata>)");
    Answer(ReleaseURL(ReleaseID), std::string("release/") + Case.Fixture);
    const TLookedUp Found = Fetch(u"disc");
    EXPECT_TRUE(Found.Result);
    EXPECT_EQ(Found.Artist, Case.Artist);
    EXPECT_EQ(Found.Album, Case.Album);
    EXPECT_EQ(Found.Year, Case.Year);
    EXPECT_EQ(Found.Genre, u"");
    ASSERT_EQ(Found.Tracks.size(), Case.Count);
    if (Case.Count == 0) continue;
    EXPECT_EQ(Found.Tracks.front().second, Case.First);
    EXPECT_EQ(Found.Tracks.back().second, Case.Last);
    for (const auto& Track : Found.Tracks) EXPECT_EQ(Track.first, Case.Artist);  // every track: the disc's artist
  }
}

// The disc answer says which medium holds the disc; the track list is that medium's.
TEST_F(MusicBrainzTest, MediumHoldingTheDisc) {
  struct TCase {
    const char* DiscFixture;
    std::u16string DiscID, ReleaseID;
    std::u16string First;
    size_t Count;
  } Cases[] = {
      // On medium 2 of both releases listed.
      {"discid/clementine_discid_2cd.xml", u"lvcH9_vbw_rJAbXieTOo1CbyNmQ-", u"97af3cb5-31bf-40b5-ac1a-ce790bc95aae",
       u"Your Name -Part 2-", 9},
      {"discid/mbserver_discid_direct_multimedium.xml", u"IeldkVfIh1wep_M8CMuDvA0nQ7Q-",
       u"f205627f-b70a-409d-adbe-66289b614e80", u"Your Name -Part 2-", 9},
      // On medium 1; the disc list of medium 2 names other discs.
      {"discid/mbngs_f7agNZK1HMQ2WUWq9bwDymw9aHA-.xml", u"f7agNZK1HMQ2WUWq9bwDymw9aHA-",
       u"55a5a355-042f-39d0-9ba0-0de8090c84b9", u"決別", 11},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.DiscFixture);
    Canned().Clear();
    Answer(DiscURL(Case.DiscID), Case.DiscFixture);
    // A release of two media (11 and 9 tracks) stands for the release asked for.
    Answer(ReleaseURL(Case.ReleaseID), "release/rustreplay_ce22b20d-3a45-4e47-abaa-b7c8d10281fa-aliases+artists+labels+recordings.xml");
    const TLookedUp Found = Fetch(Case.DiscID);
    EXPECT_TRUE(Found.Result);
    ASSERT_EQ(Found.Tracks.size(), Case.Count);
    EXPECT_EQ(Found.Tracks.front().second, Case.First);
  }

  // A disc answer that names no medium of the disc: the first medium.
  Canned().Clear();
  Canned().SetAnswer(DiscURL(u"d"), R"(<metadata><disc id="d"><release-list><release id="0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"/></release-list></disc></metadata>)");
  Answer(ReleaseURL(ReleaseID), "release/mbngs_fe29e7f0-eb46-44ba-9348-694166f47885-recordings.xml");
  EXPECT_EQ(Fetch(u"d").Tracks.size(), 14u);
  // A medium position past the release's media: the first medium, as the release lists tracks.
  Canned().SetAnswer(DiscURL(u"d"), R"(<metadata><disc id="d"><release-list><release id="0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"><medium-list>
      <medium><position>5</position><disc-list><disc id="d"/></disc-list></medium></medium-list></release>
      </release-list></disc></metadata>)");
  EXPECT_EQ(Fetch(u"d").Tracks.size(), 14u);
}

TEST_F(MusicBrainzTest, CreditOfSeveralArtistsAndMissingElements) {
  Canned().SetAnswer(DiscURL(u"d"), R"(<metadata><disc><release-list><release id="0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"/></release-list></disc></metadata>)");
  Canned().SetAnswer(ReleaseURL(ReleaseID), R"(<?xml version="1.0"?>
<metadata xmlns="http://musicbrainz.org/ns/mmd-2.0#"><release id="0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d">
  <artist-credit>
    <name-credit joinphrase=" &amp; "><artist id="1"><name>Nena</name></artist></name-credit>
    <name-credit><artist id="2"><name>Kim Wilde</name></artist></name-credit>
  </artist-credit>
  <medium-list count="1"><medium><position>1</position><track-list count="3">
    <track><title>Own title</title><recording><title>Anyplace, Anywhere, Anytime</title></recording></track>
    <track><recording/></track>
    <track/>
  </track-list></medium></medium-list>
</release></metadata>)");
  const TLookedUp Found = Fetch(u"d");
  EXPECT_TRUE(Found.Result);
  EXPECT_EQ(Found.Artist, u"Nena");  // the first artist alone, without join phrases
  EXPECT_EQ(Found.Album, u"");
  EXPECT_EQ(Found.Year, u"");
  EXPECT_EQ(Found.Tracks, (TTrackNames{{u"Nena", u"Anyplace, Anywhere, Anytime"}, {u"Nena", u""}, {u"Nena", u""}}));
}

// The service's own answers without a release are a definitive "not found"; a body that is no
// answer of the service at all fails the lookup as a failed transfer does.
TEST_F(MusicBrainzTest, AnswersWithoutAReleaseAndBodiesThatAreNoAnswer) {
  struct TCase {
    const char* Name;
    std::string Fixture;  // empty: Body below
    std::string Body;
    bool Answered;
  } Cases[] = {
      {"fuzzy answer without a disc element", "discid/mbserver_discid_toc_fuzzy_release-list.xml", "", true},
      {"Not Found error document", "error/yambs_error_404_not_found.xml", "", true},
      {"invalid disc id error document", "error/mbserver_error_400_invalid_discid.xml", "", true},
      {"a metadata answer without a disc", "", R"(<?xml version="1.0"?><metadata xmlns="urn:x"/>)", true},
      {"empty answer", "", "", false},
      {"blanks only", "", " \r\n", false},
      {"truncated answer", "", R"(<?xml version="1.0"?><metadata><disc id="cut-"><release-li)", false},
      {"an HTML page", "", "<!DOCTYPE html>\n<html><head><title>Log in</title></head><body><p>Wi-Fi<br></body></html>",
       false},
      {"well-formed XHTML", "", R"(<html xmlns="http://www.w3.org/1999/xhtml"><body>Proxy error</body></html>)", false},
      {"plain text", "", "Service Unavailable", false},
      {"two root elements", "", "<metadata/><metadata/>", false},
      {"text after the root", "", "<metadata/>trailing", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Canned().Clear();
    Core->HTTPClient().ClearRequests();
    if (Case.Fixture.empty())
      Canned().SetAnswer(DiscURL(u"d"), Case.Body);
    else
      Answer(DiscURL(u"d"), Case.Fixture);
    const TLookedUp Found = Fetch(u"d");
    EXPECT_EQ(Found.Result, Case.Answered);
    EXPECT_TRUE(Found.Tracks.empty());
    EXPECT_EQ(URLs().size(), 1u);  // no release asked for
  }
  // The same for the release answer: one that is no answer fails the lookup.
  const std::string DiscAnswer = "<metadata><disc><release-list><release id=\"" + TextToUTF8(ReleaseID) +
                                 "\"/></release-list></disc></metadata>";
  for (const std::string& Release : {std::string(), std::string("<html><body>Portal</body></html>"),
                                     std::string(R"(<metadata><release id="x"><title>Cut</title><medium-li)")}) {
    SCOPED_TRACE(Release);
    Canned().SetAnswer(DiscURL(u"d"), DiscAnswer);
    Canned().SetAnswer(ReleaseURL(ReleaseID), Release);
    const TLookedUp Found = Fetch(u"d");
    EXPECT_FALSE(Found.Result);
    EXPECT_TRUE(Found.Tracks.empty());
  }
}

TEST_F(MusicBrainzTest, FailingTransfers) {
  const std::string DiscAnswer = R"(<metadata><disc><release-list><release id="0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"/></release-list></disc></metadata>)";
  // The disc request fails: false, the disc untouched.
  for (int Kind = 0; Kind < 3; ++Kind) {
    SCOPED_TRACE(Kind);
    Canned().Clear();
    if (Kind == 0) Canned().SetFailure(DiscURL(u"d"), E_FAIL);
    if (Kind == 1) Canned().SetError(DiscURL(u"d"), 503, u"Service Unavailable");
    if (Kind == 2) Canned().Remove(DiscURL(u"d"));  // unknown to the service: an error object, as a 404
    Answer(ReleaseURL(ReleaseID), "release/mbserver_release_no_tracks.xml");
    const TLookedUp Found = Fetch(u"d");
    EXPECT_FALSE(Found.Result);
    EXPECT_EQ(Found.Album, u"");
    EXPECT_TRUE(Found.Tracks.empty());
  }

  // The release request fails: the lookup fails (the disc is not "not found"), nothing is named.
  Canned().Clear();
  Canned().SetAnswer(DiscURL(u"d"), DiscAnswer);
  Canned().SetFailure(ReleaseURL(ReleaseID));
  const TLookedUp NoRelease = Fetch(u"d");
  EXPECT_FALSE(NoRelease.Result);
  EXPECT_TRUE(NoRelease.Tracks.empty());
  Canned().SetError(ReleaseURL(ReleaseID), 503, u"Service Unavailable");
  EXPECT_FALSE(Fetch(u"d").Result);

  // A cancelled transfer without an error counts as done: what arrived is read.
  Canned().Clear();
  Canned().SetCanceled(DiscURL(u"d"), DiscAnswer);
  Answer(ReleaseURL(ReleaseID), "release/rustreplay_ed118c5f-d940-4b52-a37b-b1a205374abe-aliases+artists+labels+recordings.xml");
  const TLookedUp Canceled = Fetch(u"d");
  EXPECT_TRUE(Canceled.Result);
  EXPECT_EQ(Canceled.Album, u"Creep");

  // The host's failing switches: Download answering a failure, OnComplete reporting an error.
  Canned().SetAnswer(DiscURL(u"d"), DiscAnswer);
  Core->Faults().FailNth(TPlayerCallSite::HTTPDownload, 1);
  EXPECT_FALSE(Fetch(u"d").Result);
  Core->Faults().FailNth(TPlayerCallSite::HTTPComplete, 1);
  EXPECT_FALSE(Fetch(u"d").Result);
  EXPECT_TRUE(Fetch(u"d").Result);
}

TEST_F(MusicBrainzTest, WithoutTheHTTPClientService) {
  Core->SetServiceOffered(IKELOServiceHTTPClient::IID, false);
  Canned().SetAnswer(DiscURL(u"d"), "<metadata/>");
  EXPECT_FALSE(Fetch(u"d").Result);
  EXPECT_TRUE(URLs().empty());
}

TEST_F(MusicBrainzTest, MemoryStreamThatCannotBeMadeRaises) {
  Core->Faults().FailAlways(TPlayerCallSite::NewObject, IKELOMemoryStream::IID);
  TKELOCompactDisk Disc;
  Disc.ID = {u"c", u"d"};
  EXPECT_EQ(RaisedMessage([&] { FLookup.FetchDiskInfo(Disc); }), "Cannot create object (-2147467259)");
}

}  // namespace
