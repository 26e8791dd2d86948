// The track-info provider in the built plugin, asked as the player asks: the properties it
// writes for every source, the order of the sources, the off-line state, what "CDDB.db" holds
// afterwards, and start-up with a profile folder where the cache cannot live.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiDecoders.h"
#include "tests/track_names/MetadataTestSupport.h"
#include "tests/track_names/ProviderTestSupport.h"

namespace {

using ProviderTest = TProviderTest;

const std::vector<int32_t> FourTracks = {OneSecond, 2 * OneSecond, 3 * OneSecond, 123456};

// Every track of a simulated disc named through each source as the player would, and the rows
// the cache holds afterwards, before and after a restart of the plugin.
TEST_F(ProviderTest, NamesEveryTrackThroughEachSource) {
  AddDisc(LetterD, {OneSecond, OneSecond, OneSecond}, "2a03bb03", "cdtextdisc-",
          {"TITLE0=Text Album", "PERFORMER0=Text Artist", "GENRE0=Ambient", "TITLE1=Text One", "TITLE2=Text Two",
           "PERFORMER3=Third", "TITLE3=Text Three"});
  AddDisc(LetterE, FourTracks, "4b0c1004", "onlinedisc-");
  AddDisc(LetterF, {OneSecond, OneSecond}, "unknown2", "unknowndisc-");
  // The service's answer for a disc it does not know holds no release.
  Canned().SetAnswerFromFile(DiscURL(u"unknowndisc-"), FixturePath("musicbrainz/error/yambs_error_404_not_found.xml"));
  Canned().SetAnswer(DiscURL(u"onlinedisc-"), DiscAnswer(ReleaseOne));
  Canned().SetAnswer(ReleaseURL(ReleaseOne),
                     ReleaseAnswer("Online Artist", "Online Album", "1999-12-31", {"On 1", "On 2", "O'n \"3\"", "蜃気楼"}));
  ASSERT_EQ(StartPlugin(), S_OK);

  EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes,
            KnownTrackWrites(1, OneSecond, u"Text Album", u"Text Artist", u"", u"", u"Ambient", u"Text One"));
  EXPECT_EQ(Ask(TrackURI(u'D', 3)).Writes,
            KnownTrackWrites(3, OneSecond, u"Text Album", u"Text Artist", u"Third", u"", u"Ambient", u"Text Three"));
  EXPECT_TRUE(URLs().empty());
  EXPECT_TRUE(Discs().empty());

  const std::u16string Titles[] = {u"On 1", u"On 2", u"O'n \"3\"", u"蜃気楼"};
  for (int32_t Number = 1; Number <= 4; ++Number) {
    SCOPED_TRACE(Number);
    const TAnswer Answer = Ask(TrackURI(u'E', Number));
    EXPECT_EQ(Answer.Result, S_OK);
    EXPECT_EQ(Answer.Writes, KnownTrackWrites(Number, FourTracks[Number - 1], u"Online Album", u"Online Artist",
                                              u"Online Artist", u"1999-12-31", u"", Titles[Number - 1]));
  }
  // One online lookup; the other tracks came from the cache.
  EXPECT_EQ(URLs(), (std::vector<std::u16string>{DiscURL(u"onlinedisc-"), ReleaseURL(ReleaseOne)}));

  for (int32_t Number = 1; Number <= 2; ++Number) EXPECT_EQ(Ask(TrackURI(u'F', Number)).Writes, UnknownTrackWrites(Number, OneSecond));
  EXPECT_EQ(URLs().size(), 3u);  // the unknown disc was asked for once

  const TRows ExpectedDiscs = {{u"1", u"4b0c1004", u"Online Artist", u"Online Album", u"1999-12-31", u""}};
  const TRows ExpectedTracks = {{u"1", u"0", u"Online Artist", u"On 1"},
                                {u"1", u"1", u"Online Artist", u"On 2"},
                                {u"1", u"2", u"Online Artist", u"O'n \"3\""},
                                {u"1", u"3", u"Online Artist", u"蜃気楼"}};
  const TRows ExpectedUnknowns = {{u"1", u"unknown2"}};
  EXPECT_EQ(Discs(), ExpectedDiscs);
  EXPECT_EQ(Tracks(), ExpectedTracks);
  EXPECT_EQ(Unknowns(), ExpectedUnknowns);

  // After a restart the cache answers, and the unknown disc is not asked for again.
  ASSERT_EQ(StartPlugin(), S_OK);
  Canned().Clear();
  EXPECT_EQ(Ask(TrackURI(u'E', 3)).Writes, KnownTrackWrites(3, FourTracks[2], u"Online Album", u"Online Artist",
                                                             u"Online Artist", u"1999-12-31", u"", u"O'n \"3\""));
  EXPECT_EQ(Ask(TrackURI(u'F', 1)).Writes, UnknownTrackWrites(1, OneSecond));
  EXPECT_TRUE(URLs().empty());
  EXPECT_EQ(Discs(), ExpectedDiscs);
  EXPECT_EQ(Tracks(), ExpectedTracks);
  EXPECT_EQ(Unknowns(), ExpectedUnknowns);
}

TEST_F(ProviderTest, TechnicalPropertiesAndUnknownTracks) {
  AddDisc(LetterE, {OneSecond, 1, 5 * OneSecond, 7, 1234567}, nullptr, nullptr);
  ASSERT_EQ(StartPlugin(), S_OK);
  const TAnswer Fifth = Ask(TrackURI(u'E', 5));
  EXPECT_EQ(Fifth.Result, S_OK);
  EXPECT_EQ(Fifth.Writes, UnknownTrackWrites(5, 1234567));
  const TAnswer First = Ask(u"e:\\AudioCD:01.cda");
  EXPECT_EQ(First.Writes, UnknownTrackWrites(1, OneSecond));
  ASSERT_EQ(First.Raw.size(), 8u);
  EXPECT_EQ(First.Raw[6].Value.Float, 1.0);  // exactly one second
  EXPECT_EQ(First.Raw[5].Value.Int64, 176400);
  // The names Windows shows for CD tracks read back as the same tracks.
  EXPECT_EQ(Ask(u"E:\\Track03.cda").Writes, UnknownTrackWrites(3, 5 * OneSecond));
  EXPECT_TRUE(URLs().empty());  // no MusicBrainz identifier: never asked
}

TEST_F(ProviderTest, NoTrackOrNoAudioLeavesTheFileInfoUntouched) {
  AddDisc(LetterD, {-1, OneSecond}, "data0001", "datadisc-");
  ASSERT_GE(KELOSim_AddDrive(LetterF, "ACME", "Empty", "1.0"), 0);
  ASSERT_EQ(StartPlugin(), S_OK);
  for (const std::u16string& URI : {std::u16string(u"C:\\Music\\song.mp3"), std::u16string(u""), TrackURI(u'Q', 1),
                                   TrackURI(u'D', 1), TrackURI(u'D', 3), TrackURI(u'F', 1), std::u16string(u"D:\\AudioCD:00.cda")}) {
    SCOPED_TRACE(TextToUTF8(URI));
    const TAnswer Answer = Ask(URI);
    EXPECT_EQ(Answer.Result, E_FAIL);
    EXPECT_TRUE(Answer.Raw.empty());
  }
  // An empty reference for the file name, too.
  const auto Info = Core->NewFileInfo();
  EXPECT_EQ(CallSlot<HRESULT>(Provider().Get(), 3, static_cast<IKELOString*>(nullptr), static_cast<IKELOFileInfo*>(Info.Get())),
            E_FAIL);
  EXPECT_TRUE(Info->Writes().empty());
  EXPECT_TRUE(URLs().empty());
}

TEST_F(ProviderTest, SourceOrder) {
  // CD-Text for the first two of three tracks; the web service knows all three.
  AddDisc(LetterD, {OneSecond, OneSecond, OneSecond}, "0d0e0f03", "mixed-", {"TITLE1=Text One", "TITLE2=Text Two"});
  Canned().SetAnswer(DiscURL(u"mixed-"), DiscAnswer(ReleaseOne));
  Canned().SetAnswer(ReleaseURL(ReleaseOne), ReleaseAnswer("Web", "Web Album", "2001", {"Web One", "Web Two", "Web Three"}));
  ASSERT_EQ(StartPlugin(), S_OK);

  EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes, KnownTrackWrites(1, OneSecond, u"", u"", u"", u"", u"", u"Text One"));
  EXPECT_TRUE(URLs().empty());
  // The track CD-Text lacks goes to the cache, then online.
  EXPECT_EQ(Ask(TrackURI(u'D', 3)).Writes,
            KnownTrackWrites(3, OneSecond, u"Web Album", u"Web", u"Web", u"2001", u"", u"Web Three"));
  EXPECT_EQ(URLs().size(), 2u);
  // CD-Text still comes first, though the cache now knows the track.
  EXPECT_EQ(Ask(TrackURI(u'D', 2)).Writes, KnownTrackWrites(2, OneSecond, u"", u"", u"", u"", u"", u"Text Two"));
  EXPECT_EQ(URLs().size(), 2u);
}

TEST_F(ProviderTest, FoundTrackWithoutTitle) {
  AddDisc(LetterD, {OneSecond, OneSecond}, "0000beef", nullptr, {"PERFORMER1=Only an artist", "TITLE2=Two"});
  ASSERT_EQ(StartPlugin(), S_OK);
  EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes,
            KnownTrackWrites(1, OneSecond, u"", u"Only an artist", u"Only an artist", u"", u"", u"AudioTrack 1"));
}

// Without a CDDB identifier nothing can be cached under the disc's name: CD-Text still names
// it, the local cache and the web service are left alone.
TEST_F(ProviderTest, DiscWithoutCDDBIdentifier) {
  AddDisc(LetterD, {OneSecond}, "", "no-cddb-d-", {"TITLE1=From D"});
  AddDisc(LetterE, {OneSecond}, "", "no-cddb-e-", {"TITLE1=From E"});
  AddDisc(LetterF, {OneSecond}, "", "no-cddb-f-");
  Canned().SetAnswer(DiscURL(u"no-cddb-f-"), DiscAnswer(ReleaseOne));
  Canned().SetAnswer(ReleaseURL(ReleaseOne), ReleaseAnswer("A", "B", "C", {"Web"}));
  ASSERT_EQ(StartPlugin(), S_OK);
  EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes, KnownTrackWrites(1, OneSecond, u"", u"", u"", u"", u"", u"From D"));
  EXPECT_EQ(Ask(TrackURI(u'E', 1)).Writes, KnownTrackWrites(1, OneSecond, u"", u"", u"", u"", u"", u"From E"));
  EXPECT_EQ(Ask(TrackURI(u'F', 1)).Writes, UnknownTrackWrites(1, OneSecond));
  EXPECT_TRUE(URLs().empty());
  EXPECT_TRUE(Discs().empty());
  EXPECT_TRUE(Unknowns().empty());
}

TEST_F(ProviderTest, OffLineAfterTheFirstFailedLookup) {
  AddDisc(LetterD, {OneSecond}, "aaaa0001", "fails-");
  AddDisc(LetterE, {OneSecond}, "bbbb0001", "works-");
  Canned().SetFailure(DiscURL(u"fails-"));
  Canned().SetAnswer(DiscURL(u"works-"), DiscAnswer(ReleaseOne));
  Canned().SetAnswer(ReleaseURL(ReleaseOne), ReleaseAnswer("A", "B", "C", {"Works"}));
  ASSERT_EQ(StartPlugin(), S_OK);

  EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes, UnknownTrackWrites(1, OneSecond));
  EXPECT_EQ(Ask(TrackURI(u'E', 1)).Writes, UnknownTrackWrites(1, OneSecond));
  Canned().SetAnswer(DiscURL(u"fails-"), DiscAnswer(ReleaseOne));  // the network returns
  EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes, UnknownTrackWrites(1, OneSecond));
  EXPECT_EQ(URLs(), (std::vector<std::u16string>{DiscURL(u"fails-")}));
  // A failed lookup marks nothing as unknown.
  EXPECT_TRUE(Unknowns().empty());

  // A new provider goes online again.
  ASSERT_EQ(StartPlugin(), S_OK);
  EXPECT_EQ(Ask(TrackURI(u'E', 1)).Writes, KnownTrackWrites(1, OneSecond, u"B", u"A", u"A", u"C", u"", u"Works"));
}

TEST_F(ProviderTest, FailedTransfersOfEveryKind) {
  AddDisc(LetterD, {OneSecond}, "cccc0001", "d-");
  for (int Kind = 0; Kind < 3; ++Kind) {
    SCOPED_TRACE(Kind);
    ASSERT_EQ(StartPlugin(), S_OK);
    Canned().Clear();
    if (Kind == 0) Canned().SetError(DiscURL(u"d-"), 500, u"Internal Server Error");
    if (Kind == 1) Core->Faults().FailNth(TPlayerCallSite::HTTPDownload, 1);
    if (Kind == 2) Core->SetServiceOffered(IKELOServiceHTTPClient::IID, false);
    EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes, UnknownTrackWrites(1, OneSecond));
    Canned().SetAnswer(DiscURL(u"d-"), DiscAnswer(ReleaseOne));
    Core->SetServiceOffered(IKELOServiceHTTPClient::IID, true);
    Core->HTTPClient().ClearRequests();
    EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes, UnknownTrackWrites(1, OneSecond));
    EXPECT_TRUE(URLs().empty());  // off line
  }
  EXPECT_TRUE(Unknowns().empty());
  EXPECT_TRUE(Discs().empty());
}

// A release listing fewer tracks than the disc: one fetch in all, one disc row, the listed
// tracks named and the rest "AudioTrack N", in this provider and after a restart.
TEST_F(ProviderTest, ShortReleaseAgainstALongerDiscIsFetchedOnce) {
  AddDisc(LetterD, {OneSecond, OneSecond, OneSecond, OneSecond, OneSecond}, "dddd0005", "short-");
  Canned().SetAnswer(DiscURL(u"short-"), DiscAnswer(ReleaseOne));
  Canned().SetAnswer(ReleaseURL(ReleaseOne), ReleaseAnswer("A", "B", "", {"One", "Two"}));
  for (int32_t Run = 1; Run <= 3; ++Run) {
    SCOPED_TRACE(Run);
    ASSERT_EQ(StartPlugin(), S_OK);
    for (int32_t Number = 5; Number >= 1; --Number) {
      SCOPED_TRACE(Number);
      const std::u16string Titles[] = {u"One", u"Two"};
      EXPECT_EQ(Ask(TrackURI(u'D', Number)).Writes,
                Number <= 2 ? KnownTrackWrites(Number, OneSecond, u"B", u"A", u"A", u"", u"", Titles[Number - 1])
                            : UnknownTrackWrites(Number, OneSecond));
    }
    EXPECT_EQ(URLs().size(), Run == 1 ? 2u : 0u);
    EXPECT_EQ(Discs(), (TRows{{u"1", u"dddd0005", u"A", u"B", u"", u""}}));
    EXPECT_EQ(Tracks(), (TRows{{u"1", u"0", u"A", u"One"}, {u"1", u"1", u"A", u"Two"}}));
    EXPECT_TRUE(Unknowns().empty());
  }
}

// Each kind of web answer through the module: what is named, what "CDDB.db" holds, whether the
// provider went off line, and whether a new provider (as after a restart) with a good answer
// names the disc: only an answer of the service itself is definitive.
TEST_F(ProviderTest, WebAnswersOfEveryKind) {
  const std::string Good = ReleaseAnswer("Artist", "Album", "1999", {"One", "Two"});
  const auto DiscListing = [](const std::string& ReleaseID) {
    return "<metadata><disc id=\"web-\"><release-list><release id=\"" + ReleaseID + "\"/></release-list></disc></metadata>";
  };
  const std::string Listing = DiscAnswer(ReleaseOne);
  const TRows StoredDisc = {{u"1", u"0000we02", u"Artist", u"Album", u"1999", u""}};
  const TRows StoredTracks = {{u"1", u"0", u"Artist", u"One"}, {u"1", u"1", u"Artist", u"Two"}};
  const TRows MarkedUnknown = {{u"1", u"0000we02"}};
  struct TCase {
    const char* Name;
    std::string Disc;
    std::optional<std::string> Release;  // none: not asked for
    bool Named;
    bool Definitive;  // named or marked unknown; otherwise the provider went off line
  } Cases[] = {
      {"good", Listing, Good, true, true},
      {"an upper-case release id", DiscListing("11111111-2222-4333-8444-5555555555AA"), Good, true, true},
      {"404 body of the service", ReadFileBytes(FixturePath("musicbrainz/error/yambs_error_404_not_found.xml")),
       std::nullopt, false, true},
      {"well-formed without release", R"(<?xml version="1.0"?><metadata><disc id="web-"/></metadata>)", std::nullopt,
       false, true},
      {"well-formed without tracks", Listing, "<metadata><release><title>Album</title></release></metadata>", false,
       true},
      {"empty 200", "", std::nullopt, false, false},
      {"HTML 200", "<html><head><title>Sign in</title></head><body><p>Accept the terms</body></html>", std::nullopt,
       false, false},
      {"cut body", R"(<?xml version="1.0"?><metadata><disc id="cut-"><release-li)", std::nullopt, false, false},
      {"cut release answer", Listing, Good.substr(0, Good.size() / 2), false, false},
      {"release id ..", DiscListing(".."), std::nullopt, false, false},
      {"release id .", DiscListing("."), std::nullopt, false, false},
      {"a 10 KiB release id", DiscListing(std::string(10240, 'f')), std::nullopt, false, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    StopPlugin();
    std::filesystem::remove(std::filesystem::path(Core->ProfileFolder() + u"CDDB.db"));
    KELOSim_Reset();
    AddDisc(LetterE, {OneSecond, OneSecond}, "0000we02", "web-");
    AddDisc(LetterF, {OneSecond}, "0000ot01", "other-");
    Canned().Clear();
    Canned().SetAnswer(DiscURL(u"web-"), Case.Disc);
    const std::u16string ReleaseID = Case.Name == std::string("an upper-case release id")
                                         ? u"11111111-2222-4333-8444-5555555555AA"
                                         : std::u16string(ReleaseOne);
    if (Case.Release) Canned().SetAnswer(ReleaseURL(ReleaseID), *Case.Release);
    Canned().SetAnswer(DiscURL(u"other-"), DiscAnswer(ReleaseTwo));
    Canned().SetAnswer(ReleaseURL(ReleaseTwo), ReleaseAnswer("Other", "Other Album", "", {"Other One"}));
    ASSERT_EQ(StartPlugin(), S_OK);

    EXPECT_EQ(Ask(TrackURI(u'E', 2)).Writes,
              Case.Named ? KnownTrackWrites(2, OneSecond, u"Album", u"Artist", u"Artist", u"1999", u"", u"Two")
                         : UnknownTrackWrites(2, OneSecond));
    std::vector<std::u16string> Asked = {DiscURL(u"web-")};
    if (Case.Release) Asked.push_back(ReleaseURL(ReleaseID));
    EXPECT_EQ(URLs(), Asked);
    EXPECT_EQ(Discs(), Case.Named ? StoredDisc : TRows());
    EXPECT_EQ(Tracks(), Case.Named ? StoredTracks : TRows());
    EXPECT_EQ(Unknowns(), Case.Definitive && !Case.Named ? MarkedUnknown : TRows());
    // Off line or not: the other disc is asked for only while on line.
    Core->HTTPClient().ClearRequests();
    EXPECT_EQ(Ask(TrackURI(u'F', 1)).Writes.size(), Case.Definitive ? 13u : 8u);
    EXPECT_EQ(URLs().size(), Case.Definitive ? 2u : 0u);

    // A restart with the service answering well.
    Canned().SetAnswer(DiscURL(u"web-"), Listing);
    Canned().SetAnswer(ReleaseURL(ReleaseOne), Good);
    ASSERT_EQ(StartPlugin(), S_OK);
    Core->HTTPClient().ClearRequests();
    const bool NamedLater = Case.Named || !Case.Definitive;
    EXPECT_EQ(Ask(TrackURI(u'E', 1)).Writes,
              NamedLater ? KnownTrackWrites(1, OneSecond, u"Album", u"Artist", u"Artist", u"1999", u"", u"One")
                         : UnknownTrackWrites(1, OneSecond));
    EXPECT_EQ(URLs().size(), Case.Definitive ? 0u : 2u);
  }
}

// An error on the way ends the request with E_UNEXPECTED; what was written before stays.
TEST_F(ProviderTest, ErrorOnTheWayKeepsWhatWasWritten) {
  AddDisc(LetterD, {OneSecond}, "eeee0001", nullptr, {"TITLE1=One"});
  ASSERT_EQ(StartPlugin(), S_OK);
  // The second host string is the album's.
  Core->Faults().FailNth(TPlayerCallSite::NewObject, IKELOString::IID, 2);
  const TAnswer Answer = Ask(TrackURI(u'D', 1));
  EXPECT_EQ(Answer.Result, E_UNEXPECTED);
  std::vector<TWritten> Technical = UnknownTrackWrites(1, OneSecond);
  Technical.pop_back();
  EXPECT_EQ(Answer.Writes, Technical);

  // A cache that fails a statement is no error: it counts as absent, and no source knows the track.
  AddDisc(LetterE, {OneSecond}, "ffff0001", nullptr);
  OpenCache()->Execute(u"DROP TABLE TRACKS;");
  const TAnswer Broken = Ask(TrackURI(u'E', 1));
  EXPECT_EQ(Broken.Result, S_OK);
  EXPECT_EQ(Broken.Writes, UnknownTrackWrites(1, OneSecond));
}

// ---- Start-up where the cache cannot live ----------------------------------------------------

class ProviderStartupTest : public TProviderTest {
 protected:
  // The registrations in order, by service identifier.
  std::vector<std::string> Registered() const {
    std::vector<std::string> Names;
    for (const TPlayerRegistration& Registration : Core->Registrations())
      Names.push_back(Registration.IsService ? "service" : PlayerIIDText(Registration.ServiceIID));
    return Names;
  }
  TTempFolder FFolder;
};

TEST_F(ProviderStartupTest, RegistersTheProviderAtItsStep) {
  ASSERT_EQ(StartPlugin(), S_OK);
  const std::vector<std::string> Names = Registered();
  ASSERT_GE(Names.size(), 3u);
  EXPECT_EQ(Names[2], "KELOSrvFileInfo");
  EXPECT_TRUE(Provider());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Core->ProfileFolder() + u"CDDB.db")));
}

// Wherever the cache cannot live, the plugin starts with every registration, names tracks from
// CD-Text and the web service (asked once per disc, its answer kept in memory), and leaves a
// file that is there byte for byte as it was.
TEST_F(ProviderStartupTest, WithoutAUsableCacheEverythingElseWorks) {
  std::string Good;
  {
    TKELOSQLiteDatabase Made(FFolder.FileText("good.db"));
    Made.Execute(u"CREATE TABLE DISCS (ID INTEGER PRIMARY KEY, sCDDB TEXT, sALBUMARTIST TEXT, sALBUM TEXT, "
                 u"sYEAR TEXT, sGenre TEXT);");
  }
  Good = ReadFileBytes(FFolder.Path() / "good.db");
  struct TCase {
    const char* Name;
    std::function<void(const std::filesystem::path&)> Prepare;  // given the profile folder
    bool HasProfile = true;
  } Cases[] = {
      {"damaged first page",
       [&](const std::filesystem::path& Folder) {
         std::string Bytes = Good;
         Bytes[3] = '!';  // the header's magic text
         WriteFileBytes(Folder / "CDDB.db", Bytes);
       }},
      {"no database at all", [](const std::filesystem::path& Folder) {
         WriteFileBytes(Folder / "CDDB.db", "SQLite format 2, but not really; " + std::string(5000, '#'));
       }},
      {"a table of another shape",
       [](const std::filesystem::path& Folder) {
         TKELOSQLiteDatabase(ProfileText(Folder) + u"CDDB.db").Execute(u"CREATE TABLE TRACKS (DISKID INTEGER, sTITLE TEXT);");
       }},
      {"CDDB.db that is a folder", [](const std::filesystem::path& Folder) { std::filesystem::create_directory(Folder / "CDDB.db"); }},
      {"a profile folder that does not exist", [](const std::filesystem::path&) {}},
      {"no profile folder", [](const std::filesystem::path&) {}, false},
  };
  int32_t Index = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::filesystem::path Folder = FFolder.Path() / ("profile" + std::to_string(++Index));
    if (std::string(Case.Name) != "a profile folder that does not exist") std::filesystem::create_directory(Folder);
    Case.Prepare(Folder);
    const bool HadFile = std::filesystem::is_regular_file(Folder / "CDDB.db");
    const std::string Before = HadFile ? ReadFileBytes(Folder / "CDDB.db") : std::string();
    if (Case.HasProfile)
      Core->SetProfileFolder(ProfileText(Folder));
    else
      Core->SetProfileAnswer(TPlayerProfileAnswer::Fail);

    KELOSim_Reset();
    AddDisc(LetterD, {OneSecond}, "0000cd01", nullptr, {"TITLE1=From CD-Text"});
    AddDisc(LetterE, {OneSecond, OneSecond}, "0000we02", "web-");
    AddDisc(LetterF, {OneSecond}, "0000un01", "unknown-");
    Canned().Clear();
    Canned().SetAnswer(DiscURL(u"web-"), DiscAnswer(ReleaseOne));
    Canned().SetAnswer(ReleaseURL(ReleaseOne), ReleaseAnswer("Web", "Album", "2001", {"Web One", "Web Two"}));
    Canned().SetAnswerFromFile(DiscURL(u"unknown-"), FixturePath("musicbrainz/error/yambs_error_404_not_found.xml"));
    ASSERT_EQ(StartPlugin(), S_OK);
    Core->HTTPClient().ClearRequests();
    EXPECT_EQ(Registered(), (std::vector<std::string>{"KELOSrvAudioDec", "KELOSrvFileFmts", "KELOSrvFileInfo",
                                                      "KELOSrvFileMan", "service", "KELOSrvMenuMngr"}));
    EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes, KnownTrackWrites(1, OneSecond, u"", u"", u"", u"", u"", u"From CD-Text"));
    for (int32_t Pass = 0; Pass < 2; ++Pass) {
      EXPECT_EQ(Ask(TrackURI(u'E', 2)).Writes, KnownTrackWrites(2, OneSecond, u"Album", u"Web", u"Web", u"2001", u"", u"Web Two"));
      EXPECT_EQ(Ask(TrackURI(u'E', 1)).Writes, KnownTrackWrites(1, OneSecond, u"Album", u"Web", u"Web", u"2001", u"", u"Web One"));
      EXPECT_EQ(Ask(TrackURI(u'F', 1)).Writes, UnknownTrackWrites(1, OneSecond));
    }
    EXPECT_EQ(URLs(), (std::vector<std::u16string>{DiscURL(u"web-"), ReleaseURL(ReleaseOne), DiscURL(u"unknown-")}));
    StopPlugin();
    EXPECT_EQ(std::filesystem::is_regular_file(Folder / "CDDB.db"), HadFile);
    if (HadFile) {
      EXPECT_EQ(ReadFileBytes(Folder / "CDDB.db"), Before);
    }
    Core->SetProfileAnswer(TPlayerProfileAnswer::Folder);
  }
}

// An empty profile folder that cannot be written to (not for a user who may write anywhere).
TEST_F(ProviderStartupTest, ReadOnlyEmptyProfile) {
  const std::filesystem::path Folder = FFolder.Path() / "readonly";
  std::filesystem::create_directory(Folder);
  std::filesystem::permissions(Folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool Writable = std::ofstream(Folder / "probe").good();
  if (Writable) {
    std::filesystem::remove(Folder / "probe");
    GTEST_SKIP() << "this user may write to a read-only folder";
  }
  AddDisc(LetterE, {OneSecond}, "0000we01", "web-");
  Canned().SetAnswer(DiscURL(u"web-"), DiscAnswer(ReleaseOne));
  Canned().SetAnswer(ReleaseURL(ReleaseOne), ReleaseAnswer("Web", "Album", "2001", {"Web One"}));
  Core->SetProfileFolder(ProfileText(Folder));
  ASSERT_EQ(StartPlugin(), S_OK);
  EXPECT_EQ(Registered().size(), 6u);  // the menu too
  for (int32_t Pass = 0; Pass < 2; ++Pass)
    EXPECT_EQ(Ask(TrackURI(u'E', 1)).Writes, KnownTrackWrites(1, OneSecond, u"Album", u"Web", u"Web", u"2001", u"", u"Web One"));
  EXPECT_EQ(URLs().size(), 2u);
  EXPECT_TRUE(std::filesystem::is_empty(Folder));
  std::filesystem::permissions(Folder, std::filesystem::perms::owner_all);
}

}  // namespace
