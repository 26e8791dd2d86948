// Bad CD-Text: track numbers out of range, entries the tag list form does not allow, a megabyte
// of text, values holding "=", bytes above 0x7F. Each case is loaded from its raw bytes and read
// again through the reader's cache from a simulated drive; both must give what the rules say.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "bass/KELO.CDDA.BassCD.h"
#include "cdda/KELO.CDDA.DiskInfo.CDText.h"
#include "platform/bass/KELOSimControl.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tests/badinput/BadInputTestSupport.h"
#include "tests/metadata/LocalDBTestSupport.h"

namespace {

constexpr int32_t LetterD = 3;

struct TExpectedDisc {
  bool Loaded;
  std::u16string Album, Artist, Genre, Year;
  TTrackNames Tracks;  // artist, title
};

struct TCase {
  std::string Name;
  std::string Body;  // the entries, each but the last ended by a NUL; the list's end is added
  TExpectedDisc Expected;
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

std::vector<TCase> Cases() {
  std::vector<TCase> Cases = {
      {"4294967296 and 4294967297 do not wrap to the disc and to track 1",
       Entries({"TITLE4294967296=Wrapped album", "PERFORMER4294967297=Wrapped artist", "TITLE1=One"}),
       {true, u"", u"", u"", u"", {{u"", u"One"}}}},
      {"99999 makes no tracks", Entries({"TITLE99999=Far", "PERFORMER99999=Far"}), {false, u"", u"", u"", u"", {}}},
      {"100 changes nothing, not even the genre", Entries({"TITLE100=Hundred", "GENRE100=Never", "TITLE2=Two"}),
       {true, u"", u"", u"", u"", {{u"", u""}, {u"", u"Two"}}}},
      {"0, also written with many zeros, is the disc",
       Entries({"TITLE0=Album", "PERFORMER00=Artist", "GENRE" + std::string(30, '0') + "=Genre", "SONGWRITER0=x"}),
       {false, u"Album", u"Artist", u"Genre", u"", {}}},
      {"leading zeros past 64 bits still name track 1", Entries({"TITLE" + std::string(30, '0') + "1=One"}),
       {true, u"", u"", u"", u"", {{u"", u"One"}}}},
      // A number that meets no "=" is 0, and the value runs from the first digit to the end.
      {"no \"=\": a disc entry whose value starts at the digits",
       Entries({"TITLE1", "PERFORMER2 Someone", "TITLE3=Three"}),
       {true, u"1", u"2 Someone", u"", u"", {{u"", u""}, {u"", u""}, {u"", u"Three"}}}},
      {"no \"=\" and no digit: skipped", Entries({"TITLE", "PERFORMER Someone", "GENRE"}),
       {false, u"", u"", u"", u"", {}}},
      {"no digit before \"=\": skipped", Entries({"TITLE=Nameless", "GENRE=Rock", "PERFORMER=Track 1"}),
       {false, u"", u"", u"", u"", {}}},
      {"digits without a tag name: skipped", Entries({"1=One", "=", "0=Zero", "12"}), {false, u"", u"", u"", u"", {}}},
      {"a sign or blank before the digits belongs to the name (no tag read), one after them spoils the number",
       Entries({"TITLE-1=Minus", "TITLE 2=Blank", "TITLE3 =Spaced"}),
       {false, u"Spaced", u"", u"", u"", {}}},
      {"an empty entry ends the list", std::string("TITLE1=One\0\0TITLE2=Two", 23),
       {true, u"", u"", u"", u"", {{u"", u"One"}}}},
      {"a value holding \"=\" keeps everything after the first",
       Entries({"TITLE1=a=b", "PERFORMER1==x=", "TITLE0=Disc=3", "GENRE0=="}),
       {true, u"Disc=3", u"=x=", u"=", u"", {{u"=x=", u"a=b"}}}},
      {"values above 0x7F come from the ANSI code page, undefined bytes as C1 controls",
       Entries({"TITLE0=Caf\xE9", "PERFORMER1=\x80\x8A\x9F", "TITLE1=\x81\x8D\x8F\x90\x9D", "GENRE0=\xA0\xFF"}),
       {true, u"Café", u"€ŠŸ", u"\u00A0ÿ", u"", {{u"€ŠŸ", u"\u0081\u008D\u008F\u0090\u009D"}}}},
      {"bytes above 0x7F in a tag name: no known tag (no track), no digit",
       Entries({"T\xCDTLE1=x", "\xFFTITLE2=y", "TITLE\xB9=z"}), {false, u"", u"", u"", u"", {}}},
      {"a UTF-16 CUE sheet: its NULs cut it into entries that name nothing",
       UTF16LEBytes(u"\uFEFFTITLE \"Album\"\r\nTRACK 01 AUDIO\r\n  TITLE \"One\"\r\n"), {false, u"", u"", u"", u"", {}}},
      {"1 MiB in one value", Entries({"TITLE1=" + std::string(1024 * 1024, 'a')}),
       {true, u"", u"", u"", u"", {{u"", std::u16string(1024 * 1024, u'a')}}}},
      // One entry without "=" or tag (TRACK is none), so the same bytes are read as a sheet.
      {"1 MiB of CUE sheet: at most 99 tracks", Repeated("TRACK 01 AUDIO\r\n  TITLE \"T\"\r\n", 1024 * 1024),
       {true, u"", u"", u"", u"", TTrackNames(99, {u"", u"T"})}},
  };

  TCase Megabyte{"1 MiB of entries: the last pass wins, tracks above 99 change nothing", {}, {true, u"", u"", u"", u"", {}}};
  const int32_t LastPass = MegabyteOfEntries(Megabyte.Body);
  Megabyte.Expected.Artist = u"Pass " + IntToText(LastPass);
  for (int32_t Number = 1; Number <= 99; ++Number)
    Megabyte.Expected.Tracks.emplace_back(u"", u"Title " + IntToText(Number) + u" pass " + IntToText(LastPass));
  Cases.push_back(std::move(Megabyte));
  return Cases;
}

void ExpectDisc(const TKELOCompactDisk& Disc, const TExpectedDisc& Expected) {
  EXPECT_EQ(Disc.Album, Expected.Album);
  EXPECT_EQ(Disc.Artist, Expected.Artist);
  EXPECT_EQ(Disc.Genre, Expected.Genre);
  EXPECT_EQ(Disc.Year, Expected.Year);
  TTrackNames Tracks;
  for (int32_t Index = 0; Index < Disc.Tracks.Count(); ++Index)
    Tracks.emplace_back(Disc.Tracks.Items(Index).Artist, Disc.Tracks.Items(Index).Title);
  EXPECT_EQ(Tracks.size(), Expected.Tracks.size());
  EXPECT_TRUE(Tracks == Expected.Tracks) << "track names differ";
}

// The same bytes in drive D, asked track by track through a new reader: every track of the
// expected disc and nothing beside them, from one read of the drive.
void ExpectTracksFromDrive(const TCase& Case) {
  KELOSim_Reset();
  ASSERT_EQ(KELOSim_AddDrive(LetterD, "ACME", "CD", "1.0"), 0);
  const int32_t Lengths[] = {176400};
  ASSERT_EQ(KELOSim_InsertDisc(LetterD, 1, Lengths), 1);
  ASSERT_EQ(KELOSim_SetDiscID(LetterD, BASS_CDID_CDDB, "0badc0de"), 1);
  ASSERT_EQ(KELOSim_SetCDText(LetterD, Case.Body.data(), static_cast<int32_t>(Case.Body.size())), 1);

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

TEST(CDTextBadInput, EachEntryGivesWhatTheRulesSay) {
  ASSERT_EQ(AnsiCodePage(), 1252u) << "the cases with bytes above 0x7F are written for Windows-1252";
  for (const TCase& Case : Cases()) {
    SCOPED_TRACE(Case.Name);
    const auto Started = std::chrono::steady_clock::now();
    const std::string Data = Case.Body + std::string(2, '\0');
    TKELOCompactDisk Disc;
    bool Loaded = false;
    ASSERT_NO_THROW(Loaded = TKELOCDTextProvider::Load(Disc, Data.c_str()));
    EXPECT_EQ(Loaded, Case.Expected.Loaded);
    ExpectDisc(Disc, Case.Expected);
    ExpectTracksFromDrive(Case);
    EXPECT_LT(std::chrono::steady_clock::now() - Started, TimeLimit);
  }
  KELOSim_Reset();
}

}  // namespace
