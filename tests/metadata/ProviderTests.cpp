// The track-info provider in the built plugin, asked as the player asks: the properties it
// writes for every source, the order of the sources, the off-line state, what "CDDB.db" holds
// afterwards, and start-up with a profile folder where the cache cannot live.
#include <gtest/gtest.h>

#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiDecoders.h"
#include "tests/metadata/MetadataTestSupport.h"
#include "tests/metadata/ProviderTestSupport.h"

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
  Canned().SetAnswer(DiscURL(u"onlinedisc-"), DiscAnswer("rel-1"));
  Canned().SetAnswer(ReleaseURL(u"rel-1"),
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
  EXPECT_EQ(URLs(), (std::vector<std::u16string>{DiscURL(u"onlinedisc-"), ReleaseURL(u"rel-1")}));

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
  Canned().SetAnswer(DiscURL(u"mixed-"), DiscAnswer("r"));
  Canned().SetAnswer(ReleaseURL(u"r"), ReleaseAnswer("Web", "Web Album", "2001", {"Web One", "Web Two", "Web Three"}));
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
  Canned().SetAnswer(DiscURL(u"no-cddb-f-"), DiscAnswer("r"));
  Canned().SetAnswer(ReleaseURL(u"r"), ReleaseAnswer("A", "B", "C", {"Web"}));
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
  Canned().SetAnswer(DiscURL(u"works-"), DiscAnswer("r"));
  Canned().SetAnswer(ReleaseURL(u"r"), ReleaseAnswer("A", "B", "C", {"Works"}));
  ASSERT_EQ(StartPlugin(), S_OK);

  EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes, UnknownTrackWrites(1, OneSecond));
  EXPECT_EQ(Ask(TrackURI(u'E', 1)).Writes, UnknownTrackWrites(1, OneSecond));
  Canned().SetAnswer(DiscURL(u"fails-"), DiscAnswer("r"));  // the network returns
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
    Canned().SetAnswer(DiscURL(u"d-"), DiscAnswer("r"));
    Core->SetServiceOffered(IKELOServiceHTTPClient::IID, true);
    Core->HTTPClient().ClearRequests();
    EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes, UnknownTrackWrites(1, OneSecond));
    EXPECT_TRUE(URLs().empty());  // off line
  }
  EXPECT_TRUE(Unknowns().empty());
  EXPECT_TRUE(Discs().empty());
}

TEST_F(ProviderTest, OnlineAnswerWithFewerTracksThanTheDisc) {
  AddDisc(LetterD, {OneSecond, OneSecond, OneSecond}, "dddd0003", "short-");
  Canned().SetAnswer(DiscURL(u"short-"), DiscAnswer("r"));
  Canned().SetAnswer(ReleaseURL(u"r"), ReleaseAnswer("A", "B", "", {"Only one"}));
  ASSERT_EQ(StartPlugin(), S_OK);
  EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes, KnownTrackWrites(1, OneSecond, u"B", u"A", u"A", u"", u"", u"Only one"));
  EXPECT_EQ(URLs().size(), 2u);
  // Each request for the uncovered track goes online again and stores the disc again; the
  // covered track is still named from the first row.
  EXPECT_EQ(Ask(TrackURI(u'D', 3)).Writes, UnknownTrackWrites(3, OneSecond));
  EXPECT_EQ(Ask(TrackURI(u'D', 3)).Writes, UnknownTrackWrites(3, OneSecond));
  EXPECT_EQ(URLs().size(), 6u);
  EXPECT_EQ(Discs().size(), 3u);
  EXPECT_EQ(Tracks(), (TRows{{u"1", u"0", u"A", u"Only one"}, {u"1", u"0", u"A", u"Only one"}, {u"1", u"0", u"A", u"Only one"}}));
  EXPECT_EQ(Ask(TrackURI(u'D', 1)).Writes, KnownTrackWrites(1, OneSecond, u"B", u"A", u"A", u"", u"", u"Only one"));
  EXPECT_EQ(URLs().size(), 6u);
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

  // A cache that fails a statement: also E_UNEXPECTED, after the technical properties.
  AddDisc(LetterE, {OneSecond}, "ffff0001", nullptr);
  OpenCache()->Execute(u"DROP TABLE TRACKS;");
  const TAnswer Broken = Ask(TrackURI(u'E', 1));
  EXPECT_EQ(Broken.Result, E_UNEXPECTED);
  EXPECT_EQ(Broken.Writes.size(), 7u);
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
  void ExpectStoppedAtTheProvider() {
    EXPECT_EQ(Registered(), (std::vector<std::string>{"KELOSrvAudioDec", "KELOSrvFileFmts"}));
    EXPECT_FALSE(Provider());
  }
  TScratchFolder FFolder;
};

TEST_F(ProviderStartupTest, RegistersTheProviderAtItsStep) {
  ASSERT_EQ(StartPlugin(), S_OK);
  const std::vector<std::string> Names = Registered();
  ASSERT_GE(Names.size(), 3u);
  EXPECT_EQ(Names[2], "KELOSrvFileInfo");
  EXPECT_TRUE(Provider());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Core->ProfileFolder() + u"CDDB.db")));
}

TEST_F(ProviderStartupTest, ProfileFolderThatDoesNotExist) {
  Core->SetProfileFolder(FFolder.ProfileText() + u"missing" + static_cast<char16_t>(std::filesystem::path::preferred_separator));
  EXPECT_TRUE(Failed(StartPlugin()));
  ExpectStoppedAtTheProvider();
}

TEST_F(ProviderStartupTest, ProfileFolderThatNamesAFile) {
  WriteFileBytes(FFolder.Path() / "profile", "a file");
  Core->SetProfileFolder(FFolder.FileText("profile") + static_cast<char16_t>(std::filesystem::path::preferred_separator));
  EXPECT_TRUE(Failed(StartPlugin()));
  ExpectStoppedAtTheProvider();
}

TEST_F(ProviderStartupTest, NoProfileFolder) {
  Core->SetProfileAnswer(TPlayerProfileAnswer::Fail);
  EXPECT_TRUE(Failed(StartPlugin()));
  ExpectStoppedAtTheProvider();
}

TEST_F(ProviderStartupTest, CacheFileThatIsNoDatabaseStaysAsItWas) {
  const std::string Bytes = "SQLite format 2, but not really; " + std::string(5000, '#');
  WriteFileBytes(FFolder.Path() / "CDDB.db", Bytes);
  Core->SetProfileFolder(FFolder.ProfileText());
  EXPECT_TRUE(Failed(StartPlugin()));
  ExpectStoppedAtTheProvider();
  StopPlugin();
  EXPECT_EQ(ReadFileBytes(FFolder.Path() / "CDDB.db"), Bytes);
}

}  // namespace
