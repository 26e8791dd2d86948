/*
 * Checks the conversions between UTF-16 text and ANSI, UTF-8 and ASCII bytes, and between text and
 * decimal numbers. Input that cannot be converted never raises an error in these expectations: it
 * becomes a question mark in ANSI, U+FFFD in the Unicode conversions, or the caller's default for
 * numbers. The ANSI tests are skipped unless the code page is 1252, because their expected values
 * hold only there. The tests share no state and need no order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "runtime/KELO.Runtime.Text.h"

namespace {

// Takes int because a value such as 0xE9 in a braced list of char would be a narrowing error where
// char is signed.
std::string Bytes(std::initializer_list<int> Values) {
  std::string Result;
  for (int Value : Values) Result.push_back(static_cast<char>(Value));
  return Result;
}

TEST(AnsiText, Windows1252SpecialRangeAndUndefinedBytes) {
  if (AnsiCodePage() != 1252) GTEST_SKIP() << "the system's ANSI code page is " << AnsiCodePage();
  struct TCase {
    int Byte;
    char16_t Expected;
  };
  const TCase Cases[] = {
      {0x41, u'A'},     {0x80, 0x20AC}, {0x82, 0x201A}, {0x8A, 0x0160}, {0x8C, 0x0152}, {0x8E, 0x017D},
      {0x92, 0x2019},   {0x96, 0x2013}, {0x99, 0x2122}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9},
      {0xFF, 0x00FF},   {0x00, 0x0000},
      // Undefined in the code page: the C1 control of the same value, as the system answers.
      {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
  };
  for (const TCase& Case : Cases) {
    const std::u16string Text = AnsiToText(Bytes({Case.Byte}));
    // Byte 0 must also give one character, so a NUL is converted like other bytes and does not end
    // the text.
    ASSERT_EQ(Text.size(), 1u) << "byte " << Case.Byte;
    EXPECT_EQ(Text[0], Case.Expected) << "byte " << Case.Byte;
  }
  EXPECT_EQ(AnsiToText(Bytes({0x43, 0x61, 0x66, 0xE9, 0x20, 0x80})), u"Caf\u00E9 \u20AC");
  EXPECT_EQ(AnsiToText(""), u"");
}

TEST(AnsiText, EveryByteComesBackUnchanged) {
  if (AnsiCodePage() != 1252) GTEST_SKIP() << "the system's ANSI code page is " << AnsiCodePage();
  std::string All;
  for (int Byte = 0; Byte < 256; ++Byte) All.push_back(static_cast<char>(Byte));
  // The undefined bytes survive because they pass through the C1 controls: 0x81 becomes U+0081 and
  // then 0x81 again. The text starts with a NUL, so both directions must go by length.
  EXPECT_EQ(TextToAnsi(AnsiToText(All)), All);
}

TEST(AnsiText, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  if (AnsiCodePage() != 1252) GTEST_SKIP() << "the system's ANSI code page is " << AnsiCodePage();
  EXPECT_EQ(TextToAnsi(u"\u20AC\u00E9"), Bytes({0x80, 0xE9}));
  // No look-alikes: A with macron is not written as A.
  EXPECT_EQ(TextToAnsi(u"x\u0100y"), "x?y");
  EXPECT_EQ(TextToAnsi(u"\u65E5\u672C"), "??");
  // The literal is split because b is a hex digit and would otherwise join the escape. The lone
  // surrogate becomes one question mark.
  EXPECT_EQ(TextToAnsi(u"a\xD800"
                       u"b"),
            "a?b");
  EXPECT_EQ(TextToAnsi(u""), "");
}

TEST(UTF8Text, DecodesWellFormedText) {
  EXPECT_EQ(UTF8ToText(""), u"");
  EXPECT_EQ(UTF8ToText("plain"), u"plain");
  EXPECT_EQ(UTF8ToText("\xC3\xA9"), u"\u00E9");
  EXPECT_EQ(UTF8ToText("\xE6\x97\xA5\xE6\x9C\xAC"), u"\u65E5\u672C");
  // Four bytes become two UTF-16 units, the surrogate pair D83D DE00.
  EXPECT_EQ(UTF8ToText("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(UTF8ToText("\xF4\x8F\xBF\xBF"), u"\U0010FFFF");
  // A byte order mark is kept as a character; a caller that does not want it has to remove it.
  EXPECT_EQ(UTF8ToText("\xEF\xBB\xBF"), u"\uFEFF");
  // The length is given explicitly, since a view made from the bare literal would end at the NUL.
  EXPECT_EQ(UTF8ToText(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3));
}

// A sequence that is well formed as far as it goes but breaks off gives one U+FFFD: E6 97 before
// "A" is one replacement, and the "A" is kept. A byte that cannot follow its lead byte is judged
// anew: E0 does not allow 80 next, so E0 80 AF gives three.
TEST(UTF8Text, IllFormedPartsBecomeReplacementCharacters) {
  struct TCase {
    const char* Name;
    std::string Input;
    std::u16string Expected;
  };
  const TCase Cases[] = {
      {"lone continuation", "a\x80z", u"a\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"bytes never used", "\xF5\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},
      {"truncated at the end", "ok\xE6\x97", u"ok\uFFFD"},
      {"truncated before ASCII", "\xE6\x97" "A", u"\uFFFDA"},
      {"truncated four-byte before a valid one", "\xF0\x9F\x98\xC3\xA9", u"\uFFFD\u00E9"},
      {"lead byte alone at the end", "x\xC3", u"x\uFFFD"},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(UTF8ToText(Case.Input), Case.Expected) << Case.Name;
}

TEST(UTF8Text, NeverReadsPastTheGivenBytes) {
  // The bytes after the view would complete the character; they must not be looked at.
  const char Buffer[] = "\xE6\x97\xA5";
  // Two of the three bytes are one sequence broken off, hence a single replacement.
  EXPECT_EQ(UTF8ToText(std::string_view(Buffer, 2)), u"\uFFFD");
  EXPECT_EQ(UTF8ToText(std::string_view(Buffer, 1)), u"\uFFFD");
}

TEST(UTF8Text, EncodesAndUnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(TextToUTF8(u""), "");
  EXPECT_EQ(TextToUTF8(u"A\u00E9\u65E5\U0001F600"), "A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
  const char16_t LoneHigh[] = {u'a', 0xD83D, u'b', 0};
  const char16_t LoneLow[] = {0xDE00, u'c', 0};
  const char16_t HighAtEnd[] = {u'd', 0xD83D, 0};
  // A low surrogate before a high one is no pair, so each is replaced separately.
  const char16_t Reversed[] = {0xDE00, 0xD83D, 0};
  EXPECT_EQ(TextToUTF8(LoneHigh), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(TextToUTF8(LoneLow), "\xEF\xBF\xBD" "c");
  EXPECT_EQ(TextToUTF8(HighAtEnd), "d\xEF\xBF\xBD");
  EXPECT_EQ(TextToUTF8(Reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(UTF8Text, EveryCodePointRoundTrips) {
  std::u16string All;
  // Up to U+FFFF each code point is visited, above that each 97th, which keeps the text small.
  for (char32_t CodePoint = 1; CodePoint <= 0x10FFFF; CodePoint += (CodePoint < 0x10000 ? 1 : 97)) {
    // A lone surrogate would come back as U+FFFD and break the comparison.
    if (CodePoint >= 0xD800 && CodePoint <= 0xDFFF) continue;
    if (CodePoint < 0x10000) {
      All.push_back(static_cast<char16_t>(CodePoint));
    } else {
      // For U+1F600 the offset is 0xF600: its upper bits, 0x3D, give D83D and its lower ten,
      // 0x200, give DE00.
      All.push_back(static_cast<char16_t>(0xD800 + ((CodePoint - 0x10000) >> 10)));
      All.push_back(static_cast<char16_t>(0xDC00 + ((CodePoint - 0x10000) & 0x3FF)));
    }
  }
  // The steps of 97 from U+10000 miss the last code point, so it is added by hand.
  All += u"\U0010FFFF";
  EXPECT_EQ(UTF8ToText(TextToUTF8(All)), All);
}

TEST(ASCIIText, WidensBytesAndReplacesOthers) {
  EXPECT_EQ(ASCIIToText("AudioCD"), u"AudioCD");
  // The bytes are not decoded as UTF-8: the two bytes of one accented letter give two
  // replacements.
  EXPECT_EQ(ASCIIToText("a\xC3\xA9"), u"a\uFFFD\uFFFD");
  EXPECT_EQ(ASCIIToText(""), u"");
}

// The default is a value that no valid row contains, so a fallback cannot pass for a parsed
// number. A sign and leading zeros are accepted; blanks, trailing text and a sign without digits
// are not. 2147483648 falls back in 32 bits but is parsed in 64.
TEST(DecimalText, WholeTextMustBeAnInRangeNumber) {
  constexpr int32_t D = -777;
  struct TCase {
    const char* Input;
    int32_t Expected32;
    int64_t Expected64;
  };
  const TCase Cases[] = {
      {"0", 0, 0},
      {"123", 123, 123},
      {"-123", -123, -123},
      {"+7", 7, 7},
      {"00012", 12, 12},
      {"-0", 0, 0},
      {"2147483647", 2147483647, 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min(), -2147483648LL},
      {"2147483648", D, 2147483648LL},
      {"-2147483649", D, -2147483649LL},
      {"99999999999999999999", D, D},
      {"", D, D},
      {"+", D, D},
      {"-", D, D},
      {"+-1", D, D},
      {" 1", D, D},
      {"1 ", D, D},
      {"1a", D, D},
      {"0x10", D, D},
      {"1.0", D, D},
      {"1e3", D, D},
  };
  for (const TCase& Case : Cases) {
    const std::u16string Wide = ASCIIToText(Case.Input);
    // The explicit views select the overload, so the byte and UTF-16 versions must agree on each
    // row.
    EXPECT_EQ(StrToIntDef(std::string_view(Case.Input), D), Case.Expected32) << Case.Input;
    EXPECT_EQ(StrToIntDef(std::u16string_view(Wide), D), Case.Expected32) << Case.Input;
    EXPECT_EQ(StrToInt64Def(std::string_view(Case.Input), D), Case.Expected64) << Case.Input;
    EXPECT_EQ(StrToInt64Def(std::u16string_view(Wide), D), Case.Expected64) << Case.Input;
  }
}

TEST(DecimalText, SixtyFourBitLimitsAndNonASCIIDigits) {
  constexpr int64_t D = 42;
  EXPECT_EQ(StrToInt64Def("9223372036854775807", D), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(StrToInt64Def("-9223372036854775808", D), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(StrToInt64Def("9223372036854775808", D), D);
  EXPECT_EQ(StrToInt64Def("-9223372036854775809", D), D);
  // This is 2 to the power of 64, which would wrap to 0 in unchecked 64-bit arithmetic.
  EXPECT_EQ(StrToInt64Def("18446744073709551616", D), D);
  EXPECT_EQ(StrToInt64Def(std::u16string_view(u"\u0663"), D), D);  // an Arabic-Indic three
  EXPECT_EQ(StrToInt64Def(std::u16string_view(u"\uFF11"), D), D);  // a full-width one
  // With the length of 2 the NUL is part of the text; without it the text would be "1" and parse
  // as 1.
  EXPECT_EQ(StrToIntDef(std::u16string_view(u"1\0", 2), -1), -1);  // a NUL is no digit either
}

TEST(DecimalText, IntToTextWritesPlainDecimal) {
  EXPECT_EQ(IntToText(0), u"0");
  EXPECT_EQ(IntToText(-1), u"-1");
  EXPECT_EQ(IntToText(1411), u"1411");
  EXPECT_EQ(IntToText(std::numeric_limits<int64_t>::max()), u"9223372036854775807");
  // The lowest value has no positive counterpart in int64_t, so negating it before writing the
  // digits would overflow.
  EXPECT_EQ(IntToText(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
}

}  // namespace
