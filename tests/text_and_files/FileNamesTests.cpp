/*
 * Checks the helpers for paths, extension lists, track numbers and ASCII case against tables of
 * inputs and exact answers. The path tests rest on one idea of a file name, the text after the
 * last backslash, slash or colon, and the extension, list and disc path tests build on it. The
 * tests share no state, so they can run in any order. Rows are compared with EXPECT, so a failing
 * row does not stop the ones after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "runtime/KELO.Runtime.FileNames.h"

namespace {

// Whichever separator comes last decides: in "E:\AudioCD:05.cda" the colon follows the backslash,
// so the name is "05.cda". A separator at the very end leaves an empty name, and text without one
// is returned whole.
TEST(FileNames, ExtractFileNameSplitsAtBackslashSlashAndColon) {
  struct TCase {
    std::u16string_view Path;
    std::u16string_view Name;
  };
  const TCase Cases[] = {
      {u"E:\\AudioCD:05.cda", u"05.cda"},
      {u"E:\\Track05.cda", u"Track05.cda"},
      {u"D:\\Music\\AudioCD", u"AudioCD"},
      {u"d:\\audiocd", u"audiocd"},
      {u"D:\\AudioCD\\", u""},
      {u"D:\\AudioCD:01.cda", u"01.cda"},
      {u"AudioCD", u"AudioCD"},
      {u"/mnt/cd/a.cda", u"a.cda"},
      {u"D:", u""},
      {u"D:name", u"name"},
      {u"", u""},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(ExtractFileName(Case.Path), Case.Name);
}

// The extension starts at the last dot of the file name and includes it. The dot in
// "C:\dir.x\file" belongs to the folder, so that path has no extension, while ".hidden" is all
// extension with an empty name.
TEST(FileNames, ExtensionIsTakenFromTheFileNameOnly) {
  struct TCase {
    std::u16string_view Path;
    std::u16string_view Extension;
    std::u16string_view NameWithoutExtension;
  };
  const TCase Cases[] = {
      {u"E:\\AudioCD:05.cda", u".cda", u"05"},
      {u"E:\\Track05.cda", u".cda", u"Track05"},
      {u"E:\\AudioCD:Disc2Track01.cda", u".cda", u"Disc2Track01"},
      {u"E:\\Music\\song.CDA", u".CDA", u"song"},
      {u"C:\\dir.x\\file", u"", u"file"},
      {u"C:\\dir.x\\", u"", u""},
      {u"a.tar.gz", u".gz", u"a.tar"},
      {u"trailing.", u".", u"trailing"},
      {u".hidden", u".hidden", u""},
      {u"D:\\AudioCD", u"", u"AudioCD"},
      {u"", u"", u""},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(ExtractFileExt(Case.Path), Case.Extension);
    // Both halves come from the same path, so a change that moves the split in only one of the two
    // functions shows here.
    EXPECT_EQ(ExtractFileNameWithoutExt(Case.Path), Case.NameWithoutExtension);
  }
}

TEST(FileNames, ChangeFileExtReplacesOnlyTheFileNamesExtension) {
  EXPECT_EQ(ChangeFileExt(u"C:\\a\\b.txt", u".wav"), u"C:\\a\\b.wav");
  // Cutting at the last dot of the whole path would give "C:\a.wav"; with no dot in the file name
  // the new extension is appended.
  EXPECT_EQ(ChangeFileExt(u"C:\\a.d\\b", u".wav"), u"C:\\a.d\\b.wav");
  // An empty extension removes the old one together with its dot.
  EXPECT_EQ(ChangeFileExt(u"E:\\AudioCD:05.cda", u""), u"E:\\AudioCD:05");
  EXPECT_EQ(ChangeFileExt(u"x.tar.gz", u".zip"), u"x.tar.zip");
}

// Patterns are separated by semicolons; blanks around them and empty items are ignored. The star
// may be left out but the dot may not: ".cda" matches "a.cda" and "cda" does not. An empty list
// matches nothing, and "*.*" also accepts a name without a dot.
TEST(FileNames, ExtensionListMatching) {
  struct TCase {
    std::u16string_view Name;
    std::u16string_view List;
    bool Matches;
  };
  const TCase Cases[] = {
      {u"E:\\AudioCD:05.cda", u"*.cda;", true},
      {u"E:\\TRACK05.CDA", u"*.cda;", true},
      {u"e:\\x.Cda", u"*.CDA", true},
      {u"x.cdax", u"*.cda;", false},
      {u"x.cd", u"*.cda;", false},
      {u"cda", u"*.cda;", false},
      {u"x.cda.mp3", u"*.cda;", false},
      {u"D:\\AudioCD", u"*.cda;", false},
      {u"a.ogg", u"*.mp3;*.ogg", true},
      {u"a.OGG", u"*.mp3;*.ogg", true},
      {u"a.mp3", u"*.mp3;*.ogg", true},
      {u"a.wav", u"*.mp3;*.ogg", false},
      {u"a.ogg", u" *.mp3 ; *.ogg ", true},
      {u"a.cda", u"*.mp3;;*.cda", true},
      {u"a.cda", u".cda", true},
      {u"a.cda", u"cda", false},
      {u"a.cda", u"", false},
      {u"a.cda", u";;", false},
      {u"anything", u"*.*", true},
      {u"a.cda", u"*", true},
      // Case is ignored for ASCII letters only.
      {u"a.\u00E9", u"*.\u00C9", false},
      {u"a.\u00E9", u"*.\u00E9", true},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(MatchesExtensionList(Case.Name, Case.List), Case.Matches)
        << std::string(Case.Name.begin(), Case.Name.end()) << " in " << std::string(Case.List.begin(), Case.List.end());
}

// The disc expander accepts a path whose last component is "AudioCD" and takes the drive from
// its first character; these are the paths it must tell apart.
TEST(FileNames, DiscPathsAreRecognisedByTheirLastComponent) {
  struct TCase {
    std::u16string_view Path;
    bool IsDiscPath;
  };
  const TCase Cases[] = {
      {u"D:\\AudioCD", true},        {u"d:\\audiocd", true},  {u"D:\\Music\\AudioCD", true},
      {u"AudioCD", true},            {u"D:\\AudioCD\\", false}, {u"D:\\AudioCD:01.cda", false},
      {u"D:\\AudioCDs", false},      {u"D:\\", false},
  };
  // The check is put together here from the two helpers. "D:\AudioCD\" fails because its last
  // component is empty, "D:\AudioCD:01.cda" because it is "01.cda".
  for (const TCase& Case : Cases)
    EXPECT_EQ(SameTextASCII(ExtractFileName(Case.Path), u"AudioCD"), Case.IsDiscPath)
        << std::string(Case.Path.begin(), Case.Path.end());
}

// Padding counts digits and not the sign, so -5 becomes "-05", and longer numbers are never cut.
// The lowest value is a row of its own because its magnitude, 2147483648, does not fit in int32_t.
TEST(FileNames, TrackNumbersHaveAtLeastTwoDigits) {
  struct TCase {
    int32_t Number;
    std::u16string_view Text;
  };
  const TCase Cases[] = {
      {0, u"00"},   {1, u"01"},    {5, u"05"},   {9, u"09"},
      {10, u"10"},  {99, u"99"},   {100, u"100"}, {123, u"123"},
      {std::numeric_limits<int32_t>::max(), u"2147483647"},
      {-5, u"-05"}, {std::numeric_limits<int32_t>::min(), u"-2147483648"},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(FormatTrackNumber(Case.Number), Case.Text) << Case.Number;
}

TEST(FileNames, CaseIsFoldedForTheLettersAToZOnly) {
  EXPECT_TRUE(SameTextASCII(u"AudioCD", u"aUDIOcd"));
  EXPECT_TRUE(SameTextASCII(u"", u""));
  EXPECT_FALSE(SameTextASCII(u"abc", u"abd"));
  // A common beginning is not enough; the lengths must agree too.
  EXPECT_FALSE(SameTextASCII(u"abc", u"abcd"));
  // Pairs that differ by the bit that separates the cases of letters, but are no letters.
  EXPECT_FALSE(SameTextASCII(u"[", u"{"));
  EXPECT_FALSE(SameTextASCII(u"@", u"`"));
  // These two also differ by 0x20 alone (0xE4 and 0xC4), but lie outside ASCII.
  EXPECT_FALSE(SameTextASCII(u"\u00E4", u"\u00C4"));

  EXPECT_EQ(UpperCaseASCII(u'a'), u'A');
  EXPECT_EQ(UpperCaseASCII(u'z'), u'Z');
  EXPECT_EQ(UpperCaseASCII(u'A'), u'A');
  // The backquote and the brace are the direct neighbours of a and z, so a range check that is off
  // by one fails here.
  EXPECT_EQ(UpperCaseASCII(u'`'), u'`');
  EXPECT_EQ(UpperCaseASCII(u'{'), u'{');
  EXPECT_EQ(UpperCaseASCII(u'1'), u'1');
  EXPECT_EQ(UpperCaseASCII(u'\u00E4'), u'\u00E4');
}

}  // namespace
