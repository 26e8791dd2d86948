// The runtime's CUE sheet reader: the names it maps, the forms of values and lines, its bound,
// and the sheets other projects collected (malformed ones included).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/KELO.Runtime.CueSheet.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tests/track_names/MetadataTestSupport.h"

namespace {

// Gives a new sheet for each text, so nothing read earlier can show in a result.
TKELOCueSheet Read(std::u16string_view Text) {
  TKELOCueSheet Sheet;
  Sheet.LoadFromText(Text);
  return Sheet;
}

// Titles in track order; a track without one gives an empty text, so positions still match the
// track indexes.
std::vector<std::u16string> Titles(const TKELOCueSheet& Sheet) {
  std::vector<std::u16string> Result;
  for (int32_t Index = 0; Index < Sheet.TrackCount(); ++Index) Result.push_back(Sheet.Track(Index).Title);
  return Result;
}

// Names before the first TRACK belong to the sheet, those after it to the latest track. The REM
// GENRE inside track 1 therefore changes nothing, and the genre stays "Hip Hop".
TEST(CueSheet, SheetAndTrackNames) {
  // The text starts with a byte-order mark, which must not become part of the first command word,
  // or the genre would be lost.
  const TKELOCueSheet Sheet = Read(
      u"\uFEFFREM GENRE \"Hip Hop\"\r\n"
      u"REM DATE 2008\r\n"
      u"REM ALBUMARTIST \"Various\"\r\n"
      u"REM COMMENT \"ExactAudioCopy v0.99pb4\"\r\n"
      u"PERFORMER \"Kanye West\"\r\n"
      u"TITLE \"808s & Heartbreak\"\r\n"
      u"FILE \"a.wav\" WAVE\r\n"
      u"  TRACK 01 AUDIO\r\n"
      u"    TITLE \"Say You Will\"\r\n"
      u"    PERFORMER \"Kanye\"\r\n"
      u"    REM GENRE \"not the sheet's\"\r\n"
      u"    INDEX 01 00:00:00\r\n"
      u"  TRACK 02 AUDIO\r\n"
      u"    INDEX 01 06:17:52\r\n"
      u"  TRACK 03 AUDIO\r\n"
      u"    TITLE \"Heartless\"\r\n");
  EXPECT_EQ(Sheet.Title(), u"808s & Heartbreak");
  EXPECT_EQ(Sheet.Performer(), u"Kanye West");
  // REM ALBUMARTIST is kept apart from PERFORMER: neither replaces the other.
  EXPECT_EQ(Sheet.AlbumArtist(), u"Various");
  EXPECT_EQ(Sheet.Date(), u"2008");
  EXPECT_EQ(Sheet.Genre(), u"Hip Hop");
  ASSERT_EQ(Sheet.TrackCount(), 3);
  EXPECT_EQ(Sheet.Track(0).Title, u"Say You Will");
  EXPECT_EQ(Sheet.Track(0).Performer, u"Kanye");
  EXPECT_EQ(Sheet.Track(1).Title, u"");  // a track without names keeps its place
  EXPECT_EQ(Sheet.Track(1).Performer, u"");
  EXPECT_EQ(Sheet.Track(2).Title, u"Heartless");
  // Three tracks have the indexes 0 to 2, so 3 and -1 are the nearest ones outside and both raise.
  EXPECT_THROW(Sheet.Track(3), std::exception);
  EXPECT_THROW(Sheet.Track(-1), std::exception);
}

// A quoted value runs to the last quote on its line: "12" Single" gives 12" Single, and "Kept"
// junk loses what follows the last quote. Where the opening quote is the only one, the value runs
// to the line's end.
TEST(CueSheet, FormsOfValuesAndLines) {
  struct TCase {
    const char* Name;
    std::u16string Line;  // the value line, read as the first track's TITLE
    std::u16string Title;
  } Cases[] = {
      {"quoted", u"TITLE \"Two words\"", u"Two words"},
      {"unquoted rest of line, blanks dropped", u"TITLE   Guns N' Roses  \t", u"Guns N' Roses"},
      {"quotes inside a quoted title stay", u"TITLE \"Impromptu \"Fantaisie\"\"", u"Impromptu \"Fantaisie\""},
      {"inch mark", u"TITLE \"12\" Single\"", u"12\" Single"},
      {"quote left open", u"TITLE \"Missing closing quote", u"Missing closing quote"},
      {"junk after the closing quote", u"TITLE \"Kept\" junk", u"Kept"},
      {"empty quotes", u"TITLE \"\"", u""},
      {"keyword alone", u"TITLE", u""},
      {"lower case keyword", u"title \"lower\"", u"lower"},
      {"tab before the keyword", u"\t\tTITLE \"tabbed\"", u"tabbed"},
      {"non-Latin", u"TITLE \"好きっていいなよ。\"", u"好きっていいなよ。"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The INDEX line after the value shows that an open quote or a bare keyword takes nothing from
    // the next line.
    const TKELOCueSheet Sheet = Read(u"TRACK 01 AUDIO\n" + Case.Line + u"\nINDEX 01 00:00:00\n");
    // Stops here when there is no track, since Track(0) would raise.
    ASSERT_EQ(Sheet.TrackCount(), 1);
    EXPECT_EQ(Sheet.Track(0).Title, Case.Title);
  }
}

TEST(CueSheet, LineEndsOfEveryKind) {
  // A lone carriage return ends a line too. Were it not split there, the whole text would be a
  // single TITLE line and no track would be found.
  for (const std::u16string_view End : {u"\n", u"\r\n", u"\r"}) {
    const std::u16string Text = u"TITLE \"Album\"" + std::u16string(End) + u"TRACK 01 AUDIO" + std::u16string(End) +
                                u"TITLE \"One\"" + std::u16string(End) + u"TRACK 02 AUDIO" + std::u16string(End) +
                                u"TITLE \"Two\"";  // no line end after the last line
    const TKELOCueSheet Sheet = Read(Text);
    EXPECT_EQ(Sheet.Title(), u"Album");
    EXPECT_EQ(Titles(Sheet), (std::vector<std::u16string>{u"One", u"Two"}));
  }
}

TEST(CueSheet, WithoutTracks) {
  // TRACK must be the whole word, so "TRACKS 01" adds nothing, and behind REM it is only a remark.
  for (const std::u16string_view Text :
       {u"", u"\uFEFF", u"\n\n\r\n", u"TITLE \"Only a title\"\nPERFORMER \"Someone\"", u"TRACKS 01", u"*",
        u"REM TRACK 01 AUDIO"}) {
    const TKELOCueSheet Sheet = Read(Text);
    EXPECT_EQ(Sheet.TrackCount(), 0);
  }
  // The sheet's own names are kept even when no track follows.
  EXPECT_EQ(Read(u"TITLE \"Only a title\"").Title(), u"Only a title");
}

TEST(CueSheet, AtMostNinetyNineTracks) {
  std::u16string Text;
  // Two tracks past the bound, each with a title of its own, so a late title landing in the wrong
  // place would be seen.
  for (int Number = 1; Number <= 101; ++Number)
    Text += u"TRACK " + IntToText(Number) + u" AUDIO\nTITLE \"T" + IntToText(Number) + u"\"\n";
  const TKELOCueSheet Sheet = Read(Text);
  ASSERT_EQ(Sheet.TrackCount(), 99);
  // The tracks past the bound do not overwrite the last one kept.
  EXPECT_EQ(Sheet.Track(98).Title, u"T99");
}

TEST(CueSheet, ReadingAgainReplacesEverything) {
  TKELOCueSheet Sheet;
  // The first sheet sets a title, a date and a track, and the second sets none of them, so
  // anything left over shows below.
  Sheet.LoadFromText(u"TITLE \"First\"\nREM DATE 1999\nTRACK 01 AUDIO\n");
  Sheet.LoadFromText(u"PERFORMER \"Second\"");
  EXPECT_EQ(Sheet.Title(), u"");
  EXPECT_EQ(Sheet.Date(), u"");
  EXPECT_EQ(Sheet.Performer(), u"Second");
  EXPECT_EQ(Sheet.TrackCount(), 0);
}

// Every sheet collected by other projects, read as UTF-8 the way CD-Text is: none raises, and
// the known ones give what they hold.
TEST(CueSheet, ReferenceSheets) {
  const std::vector<std::filesystem::path> Files = FixtureFiles("cue", ".cue");
  // Without this an empty fixture folder would pass, as the loop would have nothing to check.
  ASSERT_GT(Files.size(), 50u);
  for (const std::filesystem::path& File : Files) {
    SCOPED_TRACE(File.string());
    TKELOCueSheet Sheet;
    // A file that raises is reported and the loop goes on, so one run shows all the failing
    // sheets.
    EXPECT_NO_THROW(Sheet.LoadFromText(UTF8ToText(ReadFileBytes(File))));
    EXPECT_LE(Sheet.TrackCount(), 99);
  }

  // Reads a sheet by its path within the fixtures, through the same UTF-8 decoding as the loop
  // above.
  auto ReadFixture = [](const std::string& Name) {
    TKELOCueSheet Sheet;
    Sheet.LoadFromText(UTF8ToText(ReadFileBytes(FixturePath(Name))));
    return Sheet;
  };
  const TKELOCueSheet NonLatin = ReadFixture("cue/other/cue-munger_non-latin.cue");
  EXPECT_EQ(NonLatin.Performer(), u"野見祐二");
  EXPECT_EQ(NonLatin.Title(), u"好きっていいなよ。 Music&Drama Collection CD vol.1");
  // Track(1) raises with fewer than two tracks, so the count is checked first.
  ASSERT_GE(NonLatin.TrackCount(), 2);
  EXPECT_EQ(NonLatin.Track(0).Title, u"Friendship ～ for 好きっていいなよ。");
  EXPECT_EQ(NonLatin.Track(1).Title, u"Say “I love you”.");

  const TKELOCueSheet Kanye = ReadFixture("cue/whipper/kanye.cue");
  EXPECT_EQ(Kanye.Genre(), u"Hip Hop");
  EXPECT_EQ(Kanye.Date(), u"2008");
  EXPECT_EQ(Kanye.Title(), u"808s & Heartbreak");

  const TKELOCueSheet Multiword = ReadFixture("cue/regressions/libcue-regressions_unquoted_multiword.cue");
  EXPECT_EQ(Multiword.Performer(), u"Falcom Sound Team J.D.K.");
  // The date is kept as the sheet writes it and is not cut down to a year.
  EXPECT_EQ(Multiword.Date(), u"1991/07/21");
  ASSERT_EQ(Multiword.TrackCount(), 1);
  EXPECT_EQ(Multiword.Track(0).Title, u"Missing closing quote");
  EXPECT_EQ(Multiword.Track(0).Performer, u"Guns N' Roses");

  // A sheet with exactly 99 tracks keeps them all and one with 101 is cut to 99, so the bound is
  // checked from both sides.
  EXPECT_EQ(ReadFixture("cue/libcue/99_tracks.cue").TrackCount(), 99);
  EXPECT_EQ(ReadFixture("cue/regressions/libcue-regressions_101_tracks.cue").TrackCount(), 99);
  EXPECT_EQ(ReadFixture("cue/libcue/old_test_empty.cue").TrackCount(), 0);
  const TKELOCueSheet Quotes = ReadFixture("cue/regressions/libcue-regressions_nested_quotes.cue");
  ASSERT_EQ(Quotes.TrackCount(), 1);
  // Inner quotes stay, even where one is the title's last character.
  EXPECT_EQ(Quotes.Track(0).Title, u"Impromptu op. 66 \"Fantaisie-Impromptu\"");
  EXPECT_EQ(Quotes.Track(0).Performer, u"Rock 'n' Roll");
}

}  // namespace
