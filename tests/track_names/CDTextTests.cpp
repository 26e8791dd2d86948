// The CD-Text reader: the tag list and CUE sheet forms, the per-disc cache over the BASS
// stand-in, and the reference CD-Text and CUE files of other projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bass/KELO.CDDA.BassCD.h"
#include "cdda/KELO.CDDA.DiskInfo.CDText.h"
#include "platform/bass/exports/KELOSimControl.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tests/support/KeloTestSupport.h"
#include "tests/track_names/BadInputTestSupport.h"
#include "tests/track_names/LocalDBTestSupport.h"
#include "tests/track_names/MetadataTestSupport.h"

// ---- Allocation failure on demand ------------------------------------------------------------
// Armed on one thread, the next allocation whose size lies in the window fails, so a test can
// make the parsing of one large value raise while everything else (BASS stand-in included)
// allocates as usual.
namespace {
thread_local size_t FailFrom = 0;
thread_local size_t FailTo = 0;
}  // namespace

void* operator new(std::size_t Size) {
  if (FailFrom != 0 && Size >= FailFrom && Size <= FailTo) {
    FailFrom = FailTo = 0;
    throw std::bad_alloc();
  }
  if (void* Memory = std::malloc(Size ? Size : 1)) return Memory;
  throw std::bad_alloc();
}
void operator delete(void* Memory) noexcept { std::free(Memory); }
void operator delete(void* Memory, std::size_t) noexcept { std::free(Memory); }

namespace {

constexpr int32_t LetterD = 3;
constexpr int32_t LetterE = 4;
constexpr int32_t Second = 176400;

// Tag list entries joined by NULs and ended by the empty entry, as BASSCD delivers them.
std::string TagList(std::initializer_list<std::string_view> Entries) {
  std::string Data;
  for (const std::string_view Entry : Entries) {
    Data += Entry;
    Data += '\0';
  }
  Data += '\0';
  return Data;
}

struct TDiscText {
  bool Loaded;
  std::u16string Album, Artist, Genre, Year;
  TTrackNames Tracks;
};

TDiscText LoadText(const std::string& Data, int32_t TrackCount = 0) {
  TKELOCompactDisk Disc;
  TDiscText Result;
  Result.Loaded = TKELOCDTextProvider::Load(Disc, Data.c_str(), TrackCount);
  Result.Album = Disc.Album;
  Result.Artist = Disc.Artist;
  Result.Genre = Disc.Genre;
  Result.Year = Disc.Year;
  for (int32_t Index = 0; Index < Disc.Tracks.Count(); ++Index)
    Result.Tracks.emplace_back(Disc.Tracks.Items(Index).Artist, Disc.Tracks.Items(Index).Title);
  return Result;
}

void ExpectDisc(const TDiscText& Actual, const TDiscText& Expected) {
  EXPECT_EQ(Actual.Loaded, Expected.Loaded);
  EXPECT_EQ(Actual.Album, Expected.Album);
  EXPECT_EQ(Actual.Artist, Expected.Artist);
  EXPECT_EQ(Actual.Genre, Expected.Genre);
  EXPECT_EQ(Actual.Year, Expected.Year);
  EXPECT_EQ(Actual.Tracks, Expected.Tracks);
}

// One tag list: its entries, each but the last ended by a NUL (the list's end is added), and
// the disc the rules make of it.
struct TTagListCase {
  std::string Name;
  std::string Body;
  TDiscText Expected;
};

std::string Entries(std::initializer_list<std::string> List) {
  std::string Body;
  for (const std::string& Entry : List) {
    if (!Body.empty()) Body += '\0';
    Body += Entry;
  }
  return Body;
}

// "TITLE<n>=Title <n> pass <p>" for n = 1 to 150, pass after pass, until the text holds 1 MiB.
// Returns the number of the last pass.
int32_t MegabyteOfEntries(std::string& Body) {
  int32_t Pass = 0;
  while (Body.size() < 1024 * 1024) {
    ++Pass;
    for (int32_t Number = 1; Number <= 150; ++Number) {
      if (!Body.empty()) Body += '\0';
      Body += "TITLE" + std::to_string(Number) + "=Title " + std::to_string(Number) + " pass " + std::to_string(Pass);
    }
    Body += '\0';
    Body += "PERFORMER0=Pass " + std::to_string(Pass);
  }
  return Pass;
}

std::string Repeated(const std::string& Text, size_t AtLeast) {
  std::string Result;
  while (Result.size() < AtLeast) Result += Text;
  return Result;
}

std::vector<TTagListCase> TagListCases() {
  const std::string Huge = "TITLE" + std::string(40, '9') + "=huge";
  std::vector<TTagListCase> Cases = {
      {"disc and track tags",
       Entries({"TITLE0=Album", "PERFORMER0=Disc Artist", "GENRE0=Rock", "TITLE1=One", "PERFORMER1=P1", "TITLE2=Two",
                "PERFORMER2=P2", "TITLE3=Three", "PERFORMER3=P3"}),
       {true, u"Album", u"Disc Artist", u"Rock", u"", {{u"P1", u"One"}, {u"P2", u"Two"}, {u"P3", u"Three"}}}},
      {"lower and mixed case tags",
       Entries({"title0=Album", "Performer0=Artist", "genre1=Pop", "tItLe1=One"}),
       {true, u"Album", u"Artist", u"Pop", u"", {{u"", u"One"}}}},
      {"placeholders for tracks not mentioned",
       Entries({"TITLE1=One", "TITLE3=Three"}),
       {true, u"", u"", u"", u"", {{u"", u"One"}, {u"", u""}, {u"", u"Three"}}}},
      {"track-level GENRE is the disc's and makes no track",
       Entries({"GENRE0=Rock", "GENRE2=Jazz"}),
       {false, u"", u"", u"Jazz", u"", {}}},
      {"no disc PERFORMER: the first track's",
       Entries({"PERFORMER2=Second", "PERFORMER1=First"}),
       {true, u"", u"First", u"", u"", {{u"First", u""}, {u"Second", u""}}}},
      {"no disc PERFORMER, first track without one",
       Entries({"PERFORMER2=Second"}),
       {true, u"", u"", u"", u"", {{u"", u""}, {u"Second", u""}}}},
      {"tags the plugin does not read make no track",
       Entries({"SONGWRITER2=Someone", "COMPOSER0=Nobody", "ARRANGER3=A", "MESSAGE1=Hi", "ISRC4=DE-GNU-11-00004",
                "NEWTAG5=x"}),
       {false, u"", u"", u"", u"", {}}},
      {"ISRCs and an album title: no tracks, so other sources are asked",
       Entries(
           {"TITLE0=Album", "ISRC1=DE-GNU-11-00001", "ISRC2=DE-GNU-11-00002", "UPC=0123456789876", "DISCID=0815 42"}),
       {false, u"Album", u"", u"", u"", {}}},
      {"titles beside unread tags: only the titles' tracks",
       Entries({"TITLE1=One", "SONGWRITER1=W", "ISRC3=DE-GNU-11-00003", "PERFORMER2=P2"}),
       {true, u"", u"", u"", u"", {{u"", u"One"}, {u"P2", u""}}}},
      {"entries out of order",
       Entries({"TITLE3=Three", "TITLE1=One", "PERFORMER3=P3", "TITLE2=Two"}),
       {true, u"", u"", u"", u"", {{u"", u"One"}, {u"", u"Two"}, {u"P3", u"Three"}}}},
      {"a later entry overwrites",
       Entries({"TITLE1=First", "TITLE01=Second"}),
       {true, u"", u"", u"", u"", {{u"", u"Second"}}}},
      {"numbers above 99 change nothing",
       Entries({"TITLE100=x", "PERFORMER1000=y", "GENRE4294967297=z", Huge, "TITLE1=One"}),
       {true, u"", u"", u"", u"", {{u"", u"One"}}}},
      {"number 99 is the last track", Entries({"TITLE99=Last"}), {true, u"", u"", u"", u"", {}}},
      {"a value with = stays with its track",
       Entries({"TITLE2=a=b", "TITLE0=x=3", "PERFORMER1=A==B"}),
       {true, u"x=3", u"A==B", u"", u"", {{u"A==B", u""}, {u"", u"a=b"}}}},
      {"no digit before =: skipped", Entries({"TITLE=Nameless", "PERFORMER=x1"}), {false, u"", u"", u"", u"", {}}},
      {"number that is no number counts as the disc",
       Entries({"TITLE1a=Disc title", "TITLE1=One"}),
       {true, u"Disc title", u"", u"", u"", {{u"", u"One"}}}},
      {"ANSI code page",
       Entries({"TITLE1=Caf\xE9 \x80 \x93quoted\x94"}),
       {true, u"", u"", u"", u"", {{u"", u"Café € “quoted”"}}}},
      {"disc texts only", Entries({"TITLE0=Album", "PERFORMER0=Artist"}), {false, u"Album", u"Artist", u"", u"", {}}},
      {"empty list", Entries({}), {false, u"", u"", u"", u"", {}}},

      {"4294967296 and 4294967297 do not wrap to the disc and to track 1",
       Entries({"TITLE4294967296=Wrapped album", "PERFORMER4294967297=Wrapped artist", "TITLE1=One"}),
       {true, u"", u"", u"", u"", {{u"", u"One"}}}},
      {"99999 makes no tracks", Entries({"TITLE99999=Far", "PERFORMER99999=Far"}), {false, u"", u"", u"", u"", {}}},
      {"100 changes nothing, not even the genre",
       Entries({"TITLE100=Hundred", "GENRE100=Never", "TITLE2=Two"}),
       {true, u"", u"", u"", u"", {{u"", u""}, {u"", u"Two"}}}},
      {"0, also written with many zeros, is the disc",
       Entries({"TITLE0=Album", "PERFORMER00=Artist", "GENRE" + std::string(30, '0') + "=Genre", "SONGWRITER0=x"}),
       {false, u"Album", u"Artist", u"Genre", u"", {}}},
      {"leading zeros past 64 bits still name track 1",
       Entries({"TITLE" + std::string(30, '0') + "1=One"}),
       {true, u"", u"", u"", u"", {{u"", u"One"}}}},
      // A number that meets no "=" is 0, and the value runs from the first digit to the end.
      {"no \"=\": a disc entry whose value starts at the digits",
       Entries({"TITLE1", "PERFORMER2 Someone", "TITLE3=Three"}),
       {true, u"1", u"2 Someone", u"", u"", {{u"", u""}, {u"", u""}, {u"", u"Three"}}}},
      {"no \"=\" and no digit: skipped",
       Entries({"TITLE", "PERFORMER Someone", "GENRE"}),
       {false, u"", u"", u"", u"", {}}},
      {"no digit before \"=\": skipped",
       Entries({"TITLE=Nameless", "GENRE=Rock", "PERFORMER=Track 1"}),
       {false, u"", u"", u"", u"", {}}},
      {"digits without a tag name: skipped", Entries({"1=One", "=", "0=Zero", "12"}), {false, u"", u"", u"", u"", {}}},
      {"a sign or blank before the digits belongs to the name (no tag read), one after them spoils the number",
       Entries({"TITLE-1=Minus", "TITLE 2=Blank", "TITLE3 =Spaced"}),
       {false, u"Spaced", u"", u"", u"", {}}},
      {"an empty entry ends the list",
       std::string("TITLE1=One\0\0TITLE2=Two", 23),
       {true, u"", u"", u"", u"", {{u"", u"One"}}}},
      {"a value holding \"=\" keeps everything after the first",
       Entries({"TITLE1=a=b", "PERFORMER1==x=", "TITLE0=Disc=3", "GENRE0=="}),
       {true, u"Disc=3", u"=x=", u"=", u"", {{u"=x=", u"a=b"}}}},
      {"values above 0x7F come from the ANSI code page, undefined bytes as C1 controls",
       Entries({"TITLE0=Caf\xE9", "PERFORMER1=\x80\x8A\x9F", "TITLE1=\x81\x8D\x8F\x90\x9D", "GENRE0=\xA0\xFF"}),
       {true, u"Café", u"€ŠŸ", u"\u00A0ÿ", u"", {{u"€ŠŸ", u"\u0081\u008D\u008F\u0090\u009D"}}}},
      {"bytes above 0x7F in a tag name: no known tag (no track), no digit",
       Entries({"T\xCDTLE1=x", "\xFFTITLE2=y", "TITLE\xB9=z"}),
       {false, u"", u"", u"", u"", {}}},
      {"a UTF-16 CUE sheet: its NULs cut it into entries that name nothing",
       UTF16LEBytes(u"\uFEFFTITLE \"Album\"\r\nTRACK 01 AUDIO\r\n  TITLE \"One\"\r\n"),
       {false, u"", u"", u"", u"", {}}},
      {"1 MiB in one value",
       Entries({"TITLE1=" + std::string(1024 * 1024, 'a')}),
       {true, u"", u"", u"", u"", {{u"", std::u16string(1024 * 1024, u'a')}}}},
      // One entry without "=" or tag (TRACK is none), so the same bytes are read as a sheet.
      {"1 MiB of CUE sheet: at most 99 tracks",
       Repeated("TRACK 01 AUDIO\r\n  TITLE \"T\"\r\n", 1024 * 1024),
       {true, u"", u"", u"", u"", TTrackNames(99, {u"", u"T"})}},
  };
  for (TTagListCase& Case : Cases) {
    if (Case.Name != "number 99 is the last track") continue;
    Case.Expected.Tracks.assign(99, {u"", u""});
    Case.Expected.Tracks[98].second = u"Last";
  }
  TTagListCase Megabyte{
      "1 MiB of entries: the last pass wins, tracks above 99 change nothing", {}, {true, u"", u"", u"", u"", {}}};
  const int32_t LastPass = MegabyteOfEntries(Megabyte.Body);
  Megabyte.Expected.Artist = u"Pass " + IntToText(LastPass);
  for (int32_t Number = 1; Number <= 99; ++Number)
    Megabyte.Expected.Tracks.emplace_back(u"", u"Title " + IntToText(Number) + u" pass " + IntToText(LastPass));
  Cases.push_back(std::move(Megabyte));
  return Cases;
}

// The same bytes in drive D, asked track by track through a new reader: every track of the
// expected disc and nothing beside them, from one read of the drive. The disc holds as many
// tracks as an Audio CD can, so that every number counts from 1.
void ExpectTracksFromDrive(const TTagListCase& Case) {
  KELOSim_Reset();
  ASSERT_EQ(KELOSim_AddDrive(LetterD, "ACME", "CD", "1.0"), 0);
  const std::vector<int32_t> Lengths(99, 176400);
  ASSERT_EQ(KELOSim_InsertDisc(LetterD, 99, Lengths.data()), 1);
  ASSERT_EQ(KELOSim_SetDiscID(LetterD, BASS_CDID_CDDB, "0badc0de"), 1);
  const std::string Body = AnsiOfWindows1252(Case.Body);
  ASSERT_EQ(KELOSim_SetCDText(LetterD, Body.data(), static_cast<int32_t>(Body.size())), 1);

  TKELOCDTextProvider Reader;
  const auto Count = static_cast<int32_t>(Case.Expected.Tracks.size());
  for (int32_t Index = -1; Index <= Count; ++Index) {
    SCOPED_TRACE("track index " + std::to_string(Index));
    const auto Found = Reader.GetTrackInfo(u"0badc0de", 0, Index);
    if (Index < 0 || Index == Count) {
      EXPECT_FALSE(Found);
      continue;
    }
    ASSERT_TRUE(Found);
    const TKELOCompactDiskTrackSummary& Info = *Found;
    EXPECT_EQ(Info.Album, Case.Expected.Album);
    EXPECT_EQ(Info.AlbumArtist, Case.Expected.Artist);
    EXPECT_EQ(Info.Genre, Case.Expected.Genre);
    EXPECT_EQ(Info.Date, Case.Expected.Year);
    EXPECT_TRUE(Info.Artist == Case.Expected.Tracks[static_cast<size_t>(Index)].first);
    EXPECT_TRUE(Info.Title == Case.Expected.Tracks[static_cast<size_t>(Index)].second);
  }
  EXPECT_EQ(KELOSim_GetIDCallCount(BASS_CDID_TEXT), 1);
}

// Each list is loaded from its bytes and read again through the reader's cache from a
// simulated drive; both give what the rules say, within the time limit.
TEST(CDTextLoad, EachTagListGivesWhatTheRulesSay) {
  // The cases' bytes above 0x7F are written for Windows-1252, and given in the code page in use.
  for (const TTagListCase& Case : TagListCases()) {
    SCOPED_TRACE(Case.Name);
    const auto Started = std::chrono::steady_clock::now();
    TDiscText Loaded;
    ASSERT_NO_THROW(Loaded = LoadText(AnsiOfWindows1252(Case.Body) + std::string(2, '\0')));
    ExpectDisc(Loaded, Case.Expected);
    ExpectTracksFromDrive(Case);
    EXPECT_LT(std::chrono::steady_clock::now() - Started, TimeLimit);
  }
  KELOSim_Reset();
  EXPECT_FALSE(TKELOCDTextProvider::Load(*MakeDisc(u"", u"", u"", u"", {}), static_cast<const char*>(nullptr)));
}

// Entries carry the disc's own track numbers: on a disc of n tracks numbered from k, entries k to
// k + n - 1 name its tracks in order; numbers past n that cannot be the disc's name none.
TEST(CDTextLoad, TrackNumbersOfTheDisc) {
  struct TCase {
    const char* Name;
    int32_t TrackCount;  // 0: not known
    std::string Body;
    TDiscText Expected;
  } Cases[] = {
      {"4 to 7 on four tracks", 4,
       Entries({"TITLE0=Second", "TITLE7=Seven", "TITLE4=Four", "PERFORMER5=P5", "TITLE5=Five", "TITLE6=Six"}),
       {true, u"Second", u"", u"", u"", {{u"", u"Four"}, {u"P5", u"Five"}, {u"", u"Six"}, {u"", u"Seven"}}}},
      {"4 and 7 on four tracks: the first and the last", 4, Entries({"TITLE4=Four", "TITLE7=Seven"}),
       {true, u"", u"", u"", u"", {{u"", u"Four"}, {u"", u""}, {u"", u""}, {u"", u"Seven"}}}},
      {"ISRCs give the numbers' span", 4, Entries({"TITLE4=Four", "TITLE5=Five", "ISRC6=x", "ISRC7=y"}),
       {true, u"", u"", u"", u"", {{u"", u"Four"}, {u"", u"Five"}}}},
      {"4 and 5 on four tracks: which tracks is not known", 4,
       Entries({"TITLE0=Second", "GENRE5=Pop", "TITLE4=Four", "TITLE5=Five"}),
       {false, u"Second", u"", u"Pop", u"", {}}},
      {"5 to 7 on four tracks", 4, Entries({"TITLE5=Five", "TITLE6=Six", "TITLE7=Seven"}),
       {false, u"", u"", u"", u"", {}}},
      {"an entry 1 shows numbers from 1: the one past the last track names none", 2,
       Entries({"TITLE1=One", "TITLE2=Two", "TITLE9=Nine"}), {true, u"", u"", u"", u"", {{u"", u"One"}, {u"", u"Two"}}}},
      {"2 and 9 on two tracks: which tracks is not known", 2, Entries({"TITLE2=Two", "TITLE9=Nine"}),
       {false, u"", u"", u"", u"", {}}},
      {"97 to 99 on three tracks", 3, Entries({"TITLE97=A", "TITLE98=B", "TITLE99=C"}),
       {true, u"", u"", u"", u"", {{u"", u"A"}, {u"", u"B"}, {u"", u"C"}}}},
      {"1 to 4 on four tracks", 4, Entries({"TITLE1=One", "TITLE4=Four"}),
       {true, u"", u"", u"", u"", {{u"", u"One"}, {u"", u""}, {u"", u""}, {u"", u"Four"}}}},
      {"a track count not known: numbers count from 1", 0, Entries({"TITLE4=Four"}),
       {true, u"", u"", u"", u"", {{u"", u""}, {u"", u""}, {u"", u""}, {u"", u"Four"}}}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ExpectDisc(LoadText(Case.Body + std::string(2, '\0'), Case.TrackCount), Case.Expected);
  }
}

TEST(CDTextLoad, CueSheetForm) {
  const std::string Sheet =
      "\xEF\xBB\xBFREM GENRE \"J-Pop\"\r\nREM DATE 2012-07-18\r\nPERFORMER \"野見祐二\"\r\n"
      "TITLE \"好きっていいなよ。\"\r\nFILE \"x.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"Friendship ～ for 好き\"\r\n"
      "    PERFORMER \"岡崎律子\"\r\n  TRACK 02 AUDIO\r\n    TITLE \"Say “I love you”.\"\r\n";
  ExpectDisc(LoadText(Sheet + std::string(2, '\0')),
             {true, u"好きっていいなよ。", u"野見祐二", u"J-Pop", u"2012-07-18",
              {{u"岡崎律子", u"Friendship ～ for 好き"}, {u"", u"Say “I love you”."}}});

  // The album artist comes before the performer; without any, the first track's.
  ExpectDisc(LoadText("REM ALBUMARTIST \"Various\"\nPERFORMER \"Main\"\nTRACK 01 AUDIO\nTITLE \"x\"\n" + std::string(2, '\0')),
             {true, u"", u"Various", u"", u"", {{u"", u"x"}}});
  ExpectDisc(LoadText("TRACK 01 AUDIO\nPERFORMER \"Solo\"\n" + std::string(2, '\0')),
             {true, u"", u"Solo", u"", u"", {{u"Solo", u""}}});
  // Only the text up to the first NUL is the sheet.
  ExpectDisc(LoadText("TITLE \"A\"\nTRACK 01 AUDIO\n" + std::string(1, '\0') + "TRACK 02 AUDIO\n" + std::string(2, '\0')),
             {true, u"A", u"", u"", u"", {{u"", u""}}});
}

// ---- The cache over the BASS stand-in ------------------------------------------------------

class CDTextCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { KELOSim_Reset(); }
  void TearDown() override { KELOSim_Reset(); }

  // A drive with a disc of Tracks one-second tracks, its CDDB identifier and CD-Text (none when
  // Text is empty). Answers the drive index.
  static int32_t AddDisc(int32_t Letter, const char* CDDB, int32_t Tracks, const std::string& Text) {
    const int32_t Drive = KELOSim_AddDrive(Letter, "ACME", "CD", "1.0");
    EXPECT_GE(Drive, 0);
    const std::vector<int32_t> Lengths(static_cast<size_t>(Tracks), Second);
    EXPECT_EQ(KELOSim_InsertDisc(Letter, Tracks, Lengths.data()), 1);
    EXPECT_EQ(KELOSim_SetDiscID(Letter, BASS_CDID_CDDB, CDDB), 1);
    // The stand-in appends the list's closing NULs itself.
    if (!Text.empty()) {
      EXPECT_EQ(KELOSim_SetCDText(Letter, Text.data(), static_cast<int32_t>(Text.size()) - 2), 1);
    }
    return Drive;
  }
  static int32_t TextReads() { return KELOSim_GetIDCallCount(BASS_CDID_TEXT); }

  TKELOCDTextProvider FReader;
};

TEST_F(CDTextCacheTest, AnswersPerTrackAndReadsTheDriveOncePerDisc) {
  const int32_t Drive =
      AddDisc(LetterD, "2a03bb04", 3,
              TagList({"TITLE0=Album", "PERFORMER0=Disc Artist", "GENRE0=Rock", "TITLE1=One", "TITLE2=Two",
                       "PERFORMER2=Guest"}));
  std::optional<TKELOCompactDiskTrackSummary> Info;
  Info = FReader.GetTrackInfo(u"2a03bb04", Drive, 1);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->Album, u"Album");
  EXPECT_EQ(Info->AlbumArtist, u"Disc Artist");
  EXPECT_EQ(Info->Artist, u"Guest");
  EXPECT_EQ(Info->Date, u"");
  EXPECT_EQ(Info->Genre, u"Rock");
  EXPECT_EQ(Info->Title, u"Two");
  Info = FReader.GetTrackInfo(u"2a03bb04", Drive, 0);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->Title, u"One");
  EXPECT_EQ(Info->Artist, u"");  // the reader reports what the CD-Text says

  // Outside the tracks the CD-Text mentions: none.
  for (const int32_t Track : {2, -1, 99}) {
    EXPECT_FALSE(FReader.GetTrackInfo(u"2a03bb04", Drive, Track));
  }
  EXPECT_EQ(TextReads(), 1);

  // Once cached, the identifier answers whatever drive the request names.
  Info = FReader.GetTrackInfo(u"2a03bb04", 7, 1);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->Title, u"Two");
  // Keys match exactly, letter case included.
  EXPECT_FALSE(FReader.GetTrackInfo(u"2A03BB04", 7, 1));
  EXPECT_EQ(TextReads(), 2);
}

TEST_F(CDTextCacheTest, DiscWithoutCDTextIsRemembered) {
  const int32_t Drive = AddDisc(LetterD, "11111111", 2, "");
  std::optional<TKELOCompactDiskTrackSummary> Info;
  EXPECT_FALSE(FReader.GetTrackInfo(u"11111111", Drive, 0));
  EXPECT_EQ(TextReads(), 1);
  // CD-Text that appears later is never read for this reader.
  const std::string Text = TagList({"TITLE1=Late"});
  ASSERT_EQ(KELOSim_SetCDText(LetterD, Text.data(), static_cast<int32_t>(Text.size()) - 2), 1);
  EXPECT_FALSE(FReader.GetTrackInfo(u"11111111", Drive, 0));
  EXPECT_FALSE(FReader.GetTrackInfo(u"11111111", Drive, 1));
  EXPECT_EQ(TextReads(), 1);

  // A failing drive read is remembered the same way.
  const int32_t Other = AddDisc(LetterE, "22222222", 2, TagList({"TITLE1=Never read"}));
  KELOSim_FailCall(KELOSimFn_BASS_CD_GetID, 0, 1, 0);
  EXPECT_FALSE(FReader.GetTrackInfo(u"22222222", Other, 0));
  EXPECT_FALSE(FReader.GetTrackInfo(u"22222222", Other, 0));
  EXPECT_EQ(TextReads(), 2);
}

// CD-Text that names only the disc names no track, but still gives the disc's texts, from the
// same read of the drive.
TEST_F(CDTextCacheTest, CDTextWithoutTracksAnswersFalseAndGivesTheDiscsTexts) {
  const int32_t Drive = AddDisc(LetterD, "33333333", 2,
                                TagList({"TITLE0=Only the album", "PERFORMER0=Disc artist", "GENRE0=Folk", "ISRC1=x"}));
  EXPECT_FALSE(FReader.GetTrackInfo(u"33333333", Drive, 0));
  EXPECT_FALSE(FReader.GetTrackInfo(u"33333333", Drive, 0));
  for (const std::u16string& CDDB : {std::u16string(u"33333333"), std::u16string()}) {
    const std::optional<TKELOCompactDiskTrackSummary> Disc = FReader.GetDiscInfo(CDDB, Drive);
    ASSERT_TRUE(Disc);
    EXPECT_EQ(Disc->Album, u"Only the album");
    EXPECT_EQ(Disc->AlbumArtist, u"Disc artist");
    EXPECT_EQ(Disc->Genre, u"Folk");
    EXPECT_EQ(Disc->Artist + Disc->Date + Disc->Title, u"");
  }
  EXPECT_EQ(TextReads(), 2);  // the one without an identifier is read again

  // No disc texts, or no CD-Text at all: nothing.
  const int32_t Other = AddDisc(LetterE, "44444444", 2, TagList({"TITLE1=One"}));
  EXPECT_FALSE(FReader.GetDiscInfo(u"44444444", Other));
  EXPECT_TRUE(FReader.GetTrackInfo(u"44444444", Other, 0));
  const int32_t Silent = AddDisc(6, "55555555", 2, "");
  EXPECT_FALSE(FReader.GetDiscInfo(u"55555555", Silent));
}

// The reader counts the disc's tracks as BASSCD does: a disc numbered from 4 is named in order.
TEST_F(CDTextCacheTest, TrackNumbersFromTheDrivesCount) {
  const int32_t Drive = AddDisc(LetterD, "66666666", 2, TagList({"TITLE4=Four", "TITLE5=Five"}));
  const auto First = FReader.GetTrackInfo(u"66666666", Drive, 0);
  ASSERT_TRUE(First);
  EXPECT_EQ(First->Title, u"Four");
  EXPECT_FALSE(FReader.GetTrackInfo(u"66666666", Drive, 2));
}

// An empty identifier names no disc: two such discs each answer with their own CD-Text.
TEST_F(CDTextCacheTest, DiscsWithoutIdentifierAreNotCached) {
  const int32_t First = AddDisc(LetterD, "", 1, TagList({"TITLE1=First disc"}));
  const int32_t Second = AddDisc(LetterE, "", 1, TagList({"TITLE1=Second disc"}));
  std::optional<TKELOCompactDiskTrackSummary> Info;
  Info = FReader.GetTrackInfo(u"", First, 0);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->Title, u"First disc");
  Info = FReader.GetTrackInfo(u"", Second, 0);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->Title, u"Second disc");
  EXPECT_FALSE(FReader.GetTrackInfo(u"", Second, 1));
  EXPECT_EQ(TextReads(), 3);
}

TEST_F(CDTextCacheTest, ParseErrorStoresNothing) {
  const std::string LongTitle(5000, 'x');
  const int32_t Drive = AddDisc(LetterD, "44444444", 1, TagList({"TITLE0=Album", ("TITLE1=" + LongTitle).c_str()}));
  std::optional<TKELOCompactDiskTrackSummary> Info;
  KELOSim_ClearLog();
  // The UTF-16 copy of the long title is the one allocation of this size.
  FailFrom = 9000;
  FailTo = 11000;
  EXPECT_THROW(FReader.GetTrackInfo(u"44444444", Drive, 0), std::bad_alloc);
  EXPECT_EQ(FailFrom, 0u) << "the allocation failure was not reached";
  FailFrom = FailTo = 0;
  EXPECT_EQ(TextReads(), 1);

  // Nothing was stored: the next request reads the drive again and succeeds.
  Info = FReader.GetTrackInfo(u"44444444", Drive, 0);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->Title, UTF8ToText(LongTitle));
  EXPECT_EQ(Info->Album, u"Album");
  EXPECT_EQ(TextReads(), 2);
}

TEST_F(CDTextCacheTest, LoadFromTheDriveTakesNoCache) {
  AddDisc(LetterD, "55555555", 1, TagList({"TITLE1=Direct"}));
  TKELOCompactDisk Disc;
  ASSERT_TRUE(TKELOCDTextProvider::Load(Disc, 0));
  EXPECT_EQ(Disc.Tracks.Items(0).Title, u"Direct");
  TKELOCompactDisk Again;
  ASSERT_TRUE(TKELOCDTextProvider::Load(Again, 0));
  EXPECT_EQ(TextReads(), 2);
}

// ---- Data made by other projects -------------------------------------------------------------

// Raw CD-Text packs and CUE sheets are no tag lists BASSCD would deliver, but whatever a drive
// hands over must be read without fault.
TEST(CDTextLoad, ReferenceFilesLoadWithoutFault) {
  std::vector<std::filesystem::path> Files = FixtureFiles("cdtext", ".cdt");
  for (const auto& File : FixtureFiles("cdtext", ".bin")) Files.push_back(File);
  for (const auto& File : FixtureFiles("cdtext", ".toc")) Files.push_back(File);
  const size_t CDTextFiles = Files.size();
  for (const auto& File : FixtureFiles("cue", ".cue")) Files.push_back(File);
  ASSERT_GE(CDTextFiles, 9u);
  ASSERT_GT(Files.size(), CDTextFiles + 50);
  for (const auto& File : Files) {
    SCOPED_TRACE(File.string());
    TKELOCompactDisk Disc;
    const std::string Data = ReadFileBytes(File) + std::string(2, '\0');
    EXPECT_NO_THROW(TKELOCDTextProvider::Load(Disc, Data.c_str()));
    EXPECT_LE(Disc.Tracks.Count(), 99);
  }

  const TDiscText NonLatin = LoadText(ReadFileBytes(FixturePath("cue/other/cue-munger_non-latin.cue")) + std::string(2, '\0'));
  EXPECT_TRUE(NonLatin.Loaded);
  EXPECT_EQ(NonLatin.Album, u"好きっていいなよ。 Music&Drama Collection CD vol.1");
  EXPECT_EQ(NonLatin.Artist, u"野見祐二");
  ASSERT_GE(NonLatin.Tracks.size(), 3u);
  EXPECT_EQ(NonLatin.Tracks[2], (std::pair<std::u16string, std::u16string>{
                                    u"出演／橘めい：茅野愛衣、マシュマロ：櫻井孝宏", u"オーディオドラマめいとマシュマロ①「めいとマシュマロ」"}));
}

}  // namespace
