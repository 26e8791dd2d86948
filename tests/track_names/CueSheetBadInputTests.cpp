// Bad CUE sheets: numbers no array could be indexed with, commands out of place, open quotes,
// text that is not UTF-8, NUL characters, too many tracks and long values. The sheet arrives as
// bytes decoded from UTF-8, as the CD-Text reader hands it over; the reader never raises.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/KELO.Runtime.CueSheet.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tests/track_names/LocalDBTestSupport.h"

namespace {

// Cases fill this by position: album title, performer, album artist, date, genre, then the tracks
// as pairs with the performer first.
struct TExpectedSheet {
  std::u16string Title, Performer, AlbumArtist, Date, Genre;
  TTrackNames Tracks;  // performer, title
};

struct TCase {
  std::string Name;
  std::string Bytes;
  TExpectedSheet Expected;
};

// Splits each character into two bytes: "T" (U+0054) becomes 54 00 in little-endian order and 00
// 54 in big-endian order.
std::string UTF16Bytes(std::u16string_view Text, bool BigEndian) {
  std::string Bytes;
  for (const char16_t Character : Text) {
    const auto High = static_cast<char>(Character >> 8), Low = static_cast<char>(Character & 0xFF);
    Bytes += BigEndian ? High : Low;
    Bytes += BigEndian ? Low : High;
  }
  return Bytes;
}

// Read in its right encoding this names an album and a track, so an empty result in the UTF-16
// cases comes from the encoding alone.
constexpr std::u16string_view WellFormed = u"TITLE \"Album\"\r\nTRACK 01 AUDIO\r\n  TITLE \"One\"\r\n";

std::vector<TCase> Cases() {
  using namespace std::string_literals;
  // 4294967296 is 2 to the power of 32, which cut to 32 bits would be 0. C0 and AF give one U+FFFD
  // each, while E6 97, the start of a three-byte character, gives one for both bytes. The sheet
  // with NULs needs the s suffix: a plain literal would end at its first NUL when turned into a
  // std::string.
  std::vector<TCase> Cases = {
      {"INDEX 4294567296 0 is skipped, inside a track and before one",
       "INDEX 4294567296 0\nTITLE \"Album\"\nFILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 4294567296 0\n"
       "    TITLE \"One\"\n    INDEX 01 4294567296:00:00\n",
       {u"Album", u"", u"", u"", u"", {{u"", u"One"}}}},
      {"TRACK 4294967296 AUDIO is one more track",
       "TRACK 01 AUDIO\nTITLE \"One\"\nTRACK 4294967296 AUDIO\nTITLE \"Huge\"\nPERFORMER \"P\"\n",
       {u"", u"", u"", u"", u"", {{u"", u"One"}, {u"P", u"Huge"}}}},
      {"TRACK 000, TRACK alone and TRACK -1 are tracks; their numbers are not read",
       "TRACK 000\nTITLE \"Zero\"\nTRACK\nTRACK -1 AUDIO\nTITLE \"Minus\"\n",
       {u"", u"", u"", u"", u"", {{u"", u"Zero"}, {u"", u""}, {u"", u"Minus"}}}},
      {"INDEX before TRACK belongs to no track",
       "INDEX 01 00:00:00\nPERFORMER \"Disc\"\nINDEX 00 99:99:99\nTRACK 01 AUDIO\nTITLE \"One\"\n",
       {u"", u"Disc", u"", u"", u"", {{u"", u"One"}}}},
      {"FILE before TRACK and between tracks is skipped",
       "FILE \"a.wav\" WAVE\nFILE\nTITLE \"Album\"\nTRACK 01 AUDIO\nFILE \"b.wav\" WAVE\nTITLE \"One\"\n",
       {u"Album", u"", u"", u"", u"", {{u"", u"One"}}}},
      {"an open quote ends at the line's end and never swallows the next line",
       "TITLE \"Open album\nPERFORMER \"A \"quoted\" name\"\nREM GENRE \"Rock\" and more\nREM DATE \"\n"
       "TRACK 01 AUDIO\nTITLE \"\nPERFORMER \"One\n",
       {u"Open album", u"A \"quoted\" name", u"", u"", u"Rock", {{u"One", u""}}}},
      // Bytes that are not UTF-8 become U+FFFD and the NUL halves stay: no command is recognised.
      {"UTF-16LE with a byte-order mark names nothing",
       UTF16Bytes(u"\uFEFF" + std::u16string(WellFormed), false),
       {u"", u"", u"", u"", u"", {}}},
      {"UTF-16LE without a byte-order mark names nothing",
       UTF16Bytes(WellFormed, false),
       {u"", u"", u"", u"", u"", {}}},
      {"UTF-16BE with a byte-order mark names nothing",
       UTF16Bytes(u"\uFEFF" + std::u16string(WellFormed), true),
       {u"", u"", u"", u"", u"", {}}},
      {"invalid UTF-8 in a value becomes U+FFFD",
       "TITLE \"Caf\xE9 \xC0\xAF\"\nTRACK 01 AUDIO\nTITLE \"\xE6\x97\"\n",
       {u"Caf\uFFFD \uFFFD\uFFFD", u"", u"", u"", u"", {{u"", u"\uFFFD"}}}},
      {"a NUL inside a value is kept, one inside or before a command word makes it unknown",
       "TITLE \"A\0B\"\nTR\0ACK 01 AUDIO\n\0TRACK 02 AUDIO\nTRACK 03 AUDIO\nPERFORMER \"P\0\"\n"s,
       {u"A\0B"s, u"", u"", u"", u"", {{u"P\0"s, u""}}}},
  };

  TCase Many{"101 tracks: 99 kept, the later ones dropped with their commands", {}, {}};
  for (int32_t Number = 1; Number <= 101; ++Number) {
    Many.Bytes += "TRACK " + std::to_string(Number) + " AUDIO\nTITLE \"T" + std::to_string(Number) + "\"\n";
    // Only numbers 1 to 99 are expected, and with their own titles, so the titles of tracks 100
    // and 101 must not land on track 99.
    if (Number <= 99) Many.Expected.Tracks.emplace_back(u"", u"T" + IntToText(Number));
  }
  // The expected album title stays empty: a TITLE that follows dropped tracks must not fall back
  // to the sheet, nor to the last track kept.
  Many.Bytes += "TITLE \"After the last\"\n";
  Cases.push_back(std::move(Many));

  std::string Wide;
  // Three bytes for each character, so 3000 characters arrive as 9000 bytes and a bound counted in
  // bytes would show.
  for (int32_t Count = 0; Count < 3000; ++Count) Wide += "\xE5\xA5\xBD";  // U+597D
  // The long album title is quoted and the long performer is not, so both forms of value are tried
  // at this length.
  Cases.push_back({"values of 3000 characters are kept whole",
                   "TITLE \"" + std::string(3000, 'x') + "\"\nTRACK 01 AUDIO\nPERFORMER " + Wide + "\n",
                   {std::u16string(3000, u'x'), u"", u"", u"", u"", {{std::u16string(3000, u'\u597D'), u""}}}});
  return Cases;
}

TEST(CueSheetBadInput, EachSheetGivesWhatTheRulesSay) {
  for (const TCase& Case : Cases()) {
    // Names the case in every failure below, as all cases share the same checks.
    SCOPED_TRACE(Case.Name);
    TKELOCueSheet Sheet;
    // A raise ends the whole test here, and the cases after it are not run.
    ASSERT_NO_THROW(Sheet.LoadFromText(UTF8ToText(Case.Bytes)));
    // Comparing inside EXPECT_TRUE keeps the texts, up to 3000 characters long, out of the failure
    // message; the word after it says which field differs.
    EXPECT_TRUE(Sheet.Title() == Case.Expected.Title) << "title";
    EXPECT_TRUE(Sheet.Performer() == Case.Expected.Performer) << "performer";
    EXPECT_TRUE(Sheet.AlbumArtist() == Case.Expected.AlbumArtist) << "album artist";
    EXPECT_TRUE(Sheet.Date() == Case.Expected.Date) << "date";
    EXPECT_TRUE(Sheet.Genre() == Case.Expected.Genre) << "genre";
    // Gathered as performer and title, the order the expected pairs use, so the lists can be
    // compared whole.
    TTrackNames Tracks;
    for (int32_t Index = 0; Index < Sheet.TrackCount(); ++Index)
      Tracks.emplace_back(Sheet.Track(Index).Performer, Sheet.Track(Index).Title);
    // The sizes are compared on their own because this check prints both numbers, while the next
    // one only says that the names differ.
    EXPECT_EQ(Tracks.size(), Case.Expected.Tracks.size());
    EXPECT_TRUE(Tracks == Case.Expected.Tracks) << "track names differ";
  }
}

}  // namespace
