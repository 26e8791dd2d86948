// Discs people own, named through the built module as the player asks: releases of several
// discs, CD-Text that names only the disc, discs whose tracks are numbered from above 1, a cache
// damaged past its first page and a web answer holding a document type declaration. For each,
// the tags the player gets for every track, the web requests made, and what "CDDB.db" holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>

#include "runtime/KELO.Runtime.Text.h"
#include "tests/support/KeloRaisedMessage.h"
#include "tests/track_names/MetadataTestSupport.h"
#include "tests/track_names/ProviderTestSupport.h"

namespace {

constexpr char CDDB[] = "0000dk04";
constexpr char16_t DiscID[] = u"kind-";

// The six tags the player gets for a track a source knew (the title as written, "AudioTrack N"
// included); none for a track no source knew.
struct TTags {
  std::u16string Album, AlbumArtist, Artist, Date, Genre, Title;
};
using TExpectedTracks = std::vector<std::optional<TTags>>;

// A disc answer that lists the disc on the second of two media; with or without positions.
std::string DiscOnSecondMedium(bool WithPositions) {
  const auto Medium = [WithPositions](int32_t Position, const std::string& Disc) {
    return "<medium>" + (WithPositions ? "<position>" + std::to_string(Position) + "</position>" : std::string()) +
           "<disc-list count=\"1\"><disc id=\"" + Disc + "\"/></disc-list></medium>";
  };
  return "<metadata><disc id=\"kind-\"><release-list><release id=\"" + TextToUTF8(ReleaseOne) +
         "\"><medium-list count=\"2\">" + Medium(1, "otherdisc000000000000000000-") + Medium(2, "kind-") +
         "</medium-list></release></release-list></disc></metadata>";
}

// A release answer of the given media: each its position element ("" for none) and titles.
struct TMedium {
  std::string Position;
  std::vector<std::string> Titles;
};
std::string ReleaseOfMedia(const std::vector<TMedium>& Media) {
  std::string List;
  for (const TMedium& Medium : Media) {
    List += "<medium>" + (Medium.Position.empty() ? "" : "<position>" + Medium.Position + "</position>") + "<track-list>";
    for (const std::string& Title : Medium.Titles) List += "<track><recording><title>" + Title + "</title></recording></track>";
    List += "</track-list></medium>";
  }
  return "<metadata><release><title>Set</title><date>2004</date><artist-credit><name-credit><artist><name>Band</name>"
         "</artist></name-credit></artist-credit><medium-list>" + List + "</medium-list></release></metadata>";
}

const std::vector<std::string> DiscTextsOnly = {"TITLE0=Pressed Album", "PERFORMER0=Pressed Artist", "GENRE0=Jazz",
                                                "ISRC1=XX0000000001", "ISRC2=XX0000000002"};

struct TCase {
  const char* Name;
  int32_t TrackCount;
  std::vector<std::string> CDText;
  std::optional<std::string> DiscAnswer;     // none: the request fails
  std::optional<std::string> ReleaseAnswer;  // none: not answered
  bool DamagedCache;
  size_t Requests;  // web requests in all, over two rounds of asking for every track
  TExpectedTracks Expected;
  TRows StoredDiscs, StoredTracks, StoredUnknowns;  // CDDB.db afterwards (a damaged file: as it was)
};

TTags Band(const std::u16string& Title) { return {u"Set", u"Band", u"Band", u"2004", u"", Title}; }
TRows BandRows(const std::vector<std::u16string>& Titles) {
  TRows Rows;
  for (size_t Index = 0; Index < Titles.size(); ++Index)
    Rows.push_back({u"1", IntToText(static_cast<int32_t>(Index)), u"Band", Titles[Index]});
  return Rows;
}
const TRows BandDisc = {{u"1", u"0000dk04", u"Band", u"Set", u"2004", u""}};

const std::vector<TMedium> TwoMediaWithoutPositions = {{"", {"A1", "A2"}}, {"", {"B1", "B2"}}};

class ProviderDiscKindTest : public TProviderTest {
 protected:
  static std::vector<TCase> Cases() {
    const std::string Named = ReleaseOfMedia({{"1", {"Web One", "Web Two"}}});
    const TTags Pressed = {u"Pressed Album", u"Pressed Artist", u"", u"", u"Jazz", u""};
    const auto PressedAs = [&Pressed](const std::u16string& Title) {
      TTags Tags = Pressed;
      Tags.Title = Title;
      return std::optional<TTags>(Tags);
    };
    const auto Numbered = [](const std::u16string& Artist, const std::u16string& Title) {
      return std::optional<TTags>(TTags{u"Second Disc", u"Set Artist", Artist, u"", u"", Title});
    };
    return {
        {"a cache with random pages after the first", 2, {}, DiscAnswer(ReleaseOne), Named, true, 2,
         {Band(u"Web One"), Band(u"Web Two")}, {}, {}, {}},
        {"an answer with a document type declaration", 2, {}, DiscAnswer(ReleaseOne),
         R"(<?xml version="1.0"?><!DOCTYPE metadata [<!ENTITY x "Expanded">]>)" +
             ReleaseOfMedia({{"1", {"&x;", "Two"}}}),
         false, 2, {std::nullopt, std::nullopt}, {}, {}, {}},
        {"two media without positions: the disc's place", 2, {}, DiscOnSecondMedium(true),
         ReleaseOfMedia(TwoMediaWithoutPositions), false, 2, {Band(u"B1"), Band(u"B2")}, BandDisc, BandRows({u"B1", u"B2"}), {}},
        {"two media with positions, listed from the second", 2, {}, DiscOnSecondMedium(true),
         ReleaseOfMedia({{"2", {"B1", "B2"}}, {"1", {"A1", "A2"}}}), false, 2, {Band(u"B1"), Band(u"B2")}, BandDisc,
         BandRows({u"B1", u"B2"}), {}},
        {"positions that do not match: the disc's place", 2, {}, DiscOnSecondMedium(true),
         ReleaseOfMedia({{"3", {"A1", "A2"}}, {"4", {"B1", "B2"}}}), false, 2, {Band(u"B1"), Band(u"B2")}, BandDisc,
         BandRows({u"B1", u"B2"}), {}},
        {"a disc answer without positions: the medium's place", 2, {}, DiscOnSecondMedium(false),
         ReleaseOfMedia(TwoMediaWithoutPositions), false, 2, {Band(u"B1"), Band(u"B2")}, BandDisc,
         BandRows({u"B1", u"B2"}), {}},
        {"fewer media than the disc's position: the first", 2, {}, DiscOnSecondMedium(true),
         ReleaseOfMedia({{"", {"A1", "A2"}}}), false, 2, {Band(u"A1"), Band(u"A2")}, BandDisc, BandRows({u"A1", u"A2"}), {}},
        {"CD-Text of the disc only, off line", 2, DiscTextsOnly, std::nullopt, std::nullopt, false, 1,
         {PressedAs(u"AudioTrack 1"), PressedAs(u"AudioTrack 2")}, {}, {}, {}},
        {"CD-Text of the disc only, the web naming the tracks", 2, DiscTextsOnly, DiscAnswer(ReleaseOne),
         Named, false, 2, {Band(u"Web One"), Band(u"Web Two")}, BandDisc, BandRows({u"Web One", u"Web Two"}), {}},
        {"tracks numbered 4 to 7, full CD-Text", 4,
         {"TITLE0=Second Disc", "PERFORMER0=Set Artist", "TITLE4=Four", "TITLE5=Five", "PERFORMER5=Guest",
          "TITLE6=Six", "TITLE7=Seven", "ISRC7=XX0000000007"},
         std::nullopt, std::nullopt, false, 0,
         {Numbered(u"", u"Four"), Numbered(u"Guest", u"Five"), Numbered(u"", u"Six"), Numbered(u"", u"Seven")}, {}, {}, {}},
        {"tracks numbered 4 to 7, CD-Text for the first and the last", 4,
         {"TITLE0=Second Disc", "PERFORMER0=Set Artist", "TITLE4=Four", "TITLE7=Seven"}, std::nullopt, std::nullopt,
         false, 0,
         {Numbered(u"", u"Four"), Numbered(u"", u"AudioTrack 2"), Numbered(u"", u"AudioTrack 3"),
          Numbered(u"", u"Seven")}, {}, {}, {}},
        // Entries 4 and 5 of four tracks may be the first two or the last two: they name none.
        {"tracks numbered 4 to 7, CD-Text for the first two", 4,
         {"TITLE0=Second Disc", "PERFORMER0=Set Artist", "TITLE4=Four", "TITLE5=Five"}, std::nullopt, std::nullopt,
         false, 1,
         {Numbered(u"", u"AudioTrack 1"), Numbered(u"", u"AudioTrack 2"), Numbered(u"", u"AudioTrack 3"),
          Numbered(u"", u"AudioTrack 4")}, {}, {}, {}},
    };
  }

  std::filesystem::path CacheFile() const { return std::filesystem::path(Core->ProfileFolder() + u"CDDB.db"); }

  // The plugin's own cache with a hundred discs in it, every page after the first overwritten
  // with random bytes: the header and the schema read, every table does not.
  void DamageTheCache() {
    ASSERT_EQ(StartPlugin(), S_OK);
    StopPlugin();
    {
      TKELOSQLiteDatabase Cache(CacheFile().u16string());
      for (int32_t Disc = 1; Disc <= 100; ++Disc)
        Cache.Execute(u"INSERT INTO DISCS VALUES(NULL, 'other" + IntToText(Disc) + u"', 'A', 'B', '', '');"
                      u"INSERT INTO TRACKS VALUES(" + IntToText(Disc) + u", 0, 'A', 'A rather long title to fill pages');");
    }
    std::string Bytes = ReadFileBytes(CacheFile());
    const size_t PageSize = (static_cast<unsigned char>(Bytes[16]) << 8) | static_cast<unsigned char>(Bytes[17]);
    ASSERT_GT(Bytes.size(), 4 * PageSize);
    std::mt19937 Random(17);
    for (size_t Index = PageSize; Index < Bytes.size(); ++Index) Bytes[Index] = static_cast<char>(Random());
    WriteFileBytes(CacheFile(), Bytes);
    EXPECT_EQ(RaisedMessage([&] {
                TKELOSQLiteDatabase(CacheFile().u16string()).ExecuteInt64(u"SELECT COUNT(*) FROM TRACKS;");
              }),
              "database disk image is malformed");
  }

  void ExpectTracks(const TCase& Case) {
    for (int32_t Number = 1; Number <= Case.TrackCount; ++Number) {
      SCOPED_TRACE("track " + std::to_string(Number));
      const TAnswer Answer = Ask(TrackURI(u'D', Number));
      EXPECT_EQ(Answer.Result, S_OK);
      const std::optional<TTags>& Tags = Case.Expected[static_cast<size_t>(Number - 1)];
      EXPECT_EQ(Answer.Writes, Tags ? KnownTrackWrites(Number, OneSecond, Tags->Album, Tags->AlbumArtist, Tags->Artist,
                                                       Tags->Date, Tags->Genre, Tags->Title)
                                    : UnknownTrackWrites(Number, OneSecond));
    }
  }
};

TEST_F(ProviderDiscKindTest, EveryTrackOfEachDisc) {
  for (const TCase& Case : Cases()) {
    SCOPED_TRACE(Case.Name);
    StopPlugin();
    std::filesystem::remove(CacheFile());
    KELOSim_Reset();
    AddDisc(LetterD, std::vector<int32_t>(static_cast<size_t>(Case.TrackCount), OneSecond), CDDB, "kind-", Case.CDText);
    Canned().Clear();
    Core->HTTPClient().ClearRequests();
    if (Case.DiscAnswer) Canned().SetAnswer(DiscURL(DiscID), *Case.DiscAnswer);
    if (Case.ReleaseAnswer) Canned().SetAnswer(ReleaseURL(ReleaseOne), *Case.ReleaseAnswer);
    if (Case.DamagedCache) DamageTheCache();
    const std::string Before = Case.DamagedCache ? ReadFileBytes(CacheFile()) : std::string();
    ASSERT_EQ(StartPlugin(), S_OK);

    // Twice: the second round is answered from what the first one stored or kept.
    for (int32_t Round = 1; Round <= 2; ++Round) {
      SCOPED_TRACE("round " + std::to_string(Round));
      ExpectTracks(Case);
    }
    EXPECT_EQ(URLs().size(), Case.Requests);
    StopPlugin();
    if (Case.DamagedCache) {
      EXPECT_EQ(ReadFileBytes(CacheFile()), Before);
      continue;
    }
    EXPECT_EQ(Discs(), Case.StoredDiscs);
    EXPECT_EQ(Tracks(), Case.StoredTracks);
    EXPECT_EQ(Unknowns(), Case.StoredUnknowns);
  }
}

}  // namespace
