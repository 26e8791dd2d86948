#include "runtime/KELO.Runtime.Text.h"

#include <charconv>
#include <limits>

#include "runtime/KELO.Runtime.Error.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

constexpr char16_t ReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char32_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }

#if defined(_WIN32)
int CheckedLength(size_t Length) {
  if (Length > static_cast<size_t>(std::numeric_limits<int>::max())) throw EKELOError("Text is too long to convert");
  return static_cast<int>(Length);
}

// The system's conversions from and to its ANSI code page, for a code page other than UTF-8.
std::u16string SystemAnsiToText(std::string_view Ansi) {
  std::u16string Text;
  if (Ansi.empty()) return Text;
  const int Length = CheckedLength(Ansi.size());
  const int Needed = MultiByteToWideChar(CP_ACP, 0, Ansi.data(), Length, nullptr, 0);
  if (Needed <= 0) throw EKELOError("Cannot convert ANSI text");
  Text.resize(static_cast<size_t>(Needed));
  MultiByteToWideChar(CP_ACP, 0, Ansi.data(), Length, reinterpret_cast<wchar_t*>(Text.data()), Needed);
  return Text;
}

std::string TextToSystemAnsi(std::u16string_view Text) {
  std::string Ansi;
  if (Text.empty()) return Ansi;
  const int Length = CheckedLength(Text.size());
  const auto* Wide = reinterpret_cast<const wchar_t*>(Text.data());
  // No best fit: a character the code page lacks must not turn into a look-alike.
  const int Needed = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, Wide, Length, nullptr, 0, "?", nullptr);
  if (Needed <= 0) throw EKELOError("Cannot convert text to ANSI");
  Ansi.resize(static_cast<size_t>(Needed));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, Wide, Length, Ansi.data(), Needed, "?", nullptr);
  return Ansi;
}
#endif

// The length of the UTF-8 sequence that Lead starts and the range its second byte must lie in
// (which excludes overlong forms, encoded surrogates and values above U+10FFFF); 0 for a byte
// that starts no sequence.
struct TLeadByte {
  int Length;
  unsigned char SecondLow;
  unsigned char SecondHigh;
};

// C0 and C1 are refused as leads because they could only encode values below 0x80. The narrowed
// second bytes work alike: E0 80 80 would be an overlong zero, so E0 needs at least A0, and F4 90
// would pass U+10FFFF, so F4 stops at 8F.
TLeadByte ClassifyLeadByte(unsigned char Lead) {
  if (Lead >= 0xC2 && Lead <= 0xDF) return {2, 0x80, 0xBF};
  if (Lead == 0xE0) return {3, 0xA0, 0xBF};
  // Must come before the E1..EF test, which also matches ED and would admit ED A0 80, the encoded
  // surrogate U+D800.
  if (Lead == 0xED) return {3, 0x80, 0x9F};
  if (Lead >= 0xE1 && Lead <= 0xEF) return {3, 0x80, 0xBF};
  if (Lead == 0xF0) return {4, 0x90, 0xBF};
  if (Lead >= 0xF1 && Lead <= 0xF3) return {4, 0x80, 0xBF};
  if (Lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

void AppendCodePoint(std::u16string& Text, char32_t CodePoint) {
  if (CodePoint < 0x10000) {
    Text.push_back(static_cast<char16_t>(CodePoint));
    return;
  }
  // Splits the remaining 20 bits into two halves of ten: U+1F600 becomes 0xF600, whose halves 0x3D
  // and 0x200 give the pair D83D DE00. The value must not exceed U+10FFFF, which the second-byte
  // ranges of ClassifyLeadByte ensure.
  CodePoint -= 0x10000;
  Text.push_back(static_cast<char16_t>(0xD800 + (CodePoint >> 10)));
  Text.push_back(static_cast<char16_t>(0xDC00 + (CodePoint & 0x3FF)));
}

void AppendUTF8(std::string& Bytes, char32_t CodePoint) {
  if (CodePoint < 0x80) {
    Bytes.push_back(static_cast<char>(CodePoint));
  } else if (CodePoint < 0x800) {
    Bytes.push_back(static_cast<char>(0xC0 | (CodePoint >> 6)));
    Bytes.push_back(static_cast<char>(0x80 | (CodePoint & 0x3F)));
  } else if (CodePoint < 0x10000) {
    // The lead byte takes the top four bits and each later byte takes six: U+20AC gives E2 82 AC.
    Bytes.push_back(static_cast<char>(0xE0 | (CodePoint >> 12)));
    Bytes.push_back(static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F)));
    Bytes.push_back(static_cast<char>(0x80 | (CodePoint & 0x3F)));
  } else {
    Bytes.push_back(static_cast<char>(0xF0 | (CodePoint >> 18)));
    Bytes.push_back(static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F)));
    Bytes.push_back(static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F)));
    Bytes.push_back(static_cast<char>(0x80 | (CodePoint & 0x3F)));
  }
}

// Visits the code points of UTF-16 text; an unpaired surrogate is visited as U+FFFD.
template <typename TVisitor>
void ForEachCodePoint(std::u16string_view Text, TVisitor&& Visit) {
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    char32_t Unit = Text[Index];
    // The bound is tested before the next unit is read, so a high surrogate at the end of the text
    // counts as unpaired. After a high surrogate without a low one, only that unit is replaced and
    // the next is judged on its own.
    if (IsHighSurrogate(Unit) && Index + 1 < Text.size() && IsLowSurrogate(Text[Index + 1])) {
      // Reverses the split in AppendCodePoint: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      Visit(0x10000 + ((Unit - 0xD800) << 10) + (char32_t(Text[Index + 1]) - 0xDC00));
      ++Index;
    } else if (IsHighSurrogate(Unit) || IsLowSurrogate(Unit)) {
      Visit(ReplacementCharacter);
    } else {
      Visit(Unit);
    }
  }
}

// Accumulates an unsigned magnitude and applies the sign at the end. TInteger follows the type of
// Default, so one body serves both widths and both character types.
template <typename TChar, typename TInteger>
TInteger ParseIntegerDef(std::basic_string_view<TChar> Digits, TInteger Default) {
  size_t Index = 0;
  bool Negative = false;
  if (Index < Digits.size() && (Digits[Index] == '+' || Digits[Index] == '-')) {
    Negative = Digits[Index] == '-';
    ++Index;
  }
  // Covers both an empty text and a lone sign.
  if (Index == Digits.size()) return Default;
  using TMagnitude = std::make_unsigned_t<TInteger>;
  // The largest magnitude allowed: one more on the negative side.
  const TMagnitude Limit = static_cast<TMagnitude>(std::numeric_limits<TInteger>::max()) + (Negative ? 1 : 0);
  TMagnitude Magnitude = 0;
  for (; Index < Digits.size(); ++Index) {
    const TChar Character = Digits[Index];
    if (Character < '0' || Character > '9') return Default;
    const TMagnitude Digit = static_cast<TMagnitude>(Character - '0');
    // Tests before multiplying, so the magnitude never wraps. For 32 bits, 214748364 followed by 8
    // is refused, since (2147483647 - 8) / 10 is 214748363; with a minus sign the limit is one
    // higher, the quotient is 214748364 and -2147483648 is accepted.
    if (Magnitude > (Limit - Digit) / 10) return Default;
    Magnitude = Magnitude * 10 + Digit;
  }
  if (!Negative) return static_cast<TInteger>(Magnitude);
  // Negate in unsigned arithmetic, so the most negative value needs no signed overflow.
  return static_cast<TInteger>(TMagnitude(0) - Magnitude);
}

}  // namespace

// Where no system says otherwise, the ANSI code page is UTF-8.
constexpr uint32_t UTF8CodePage = 65001;

uint32_t AnsiCodePage() {
#if defined(_WIN32)
  return GetACP();
#else
  return UTF8CodePage;
#endif
}

std::u16string AnsiToText(std::string_view Ansi) {
#if defined(_WIN32)
  if (AnsiCodePage() != UTF8CodePage) return SystemAnsiToText(Ansi);
#endif
  return UTF8ToText(Ansi);
}

std::string TextToAnsi(std::u16string_view Text) {
#if defined(_WIN32)
  if (AnsiCodePage() != UTF8CodePage) return TextToSystemAnsi(Text);
#endif
  // A system set to UTF-8 has every character (and Windows takes no "?" for it).
  return TextToUTF8(Text);
}

// Each maximal part of an ill-formed sequence becomes one U+FFFD, the practice Unicode recommends,
// so a bad byte never swallows the valid characters after it.
std::u16string UTF8ToText(std::string_view UTF8) {
  std::u16string Text;
  // Enough for any input: no byte yields more than one UTF-16 unit, and a four-byte sequence
  // yields two.
  Text.reserve(UTF8.size());
  size_t Index = 0;
  while (Index < UTF8.size()) {
    const auto Lead = static_cast<unsigned char>(UTF8[Index]);
    if (Lead < 0x80) {
      Text.push_back(Lead);
      ++Index;
      continue;
    }
    const TLeadByte Kind = ClassifyLeadByte(Lead);
    // The lead is consumed before it is judged, so even an invalid byte moves the loop forward.
    ++Index;
    if (Kind.Length == 0) {
      Text.push_back(ReplacementCharacter);
      continue;
    }
    // Keeps the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    char32_t CodePoint = Lead & (0x7F >> Kind.Length);
    int Continuations = 0;
    while (Continuations < Kind.Length - 1 && Index < UTF8.size()) {
      const auto Byte = static_cast<unsigned char>(UTF8[Index]);
      const bool Allowed = Continuations == 0 ? (Byte >= Kind.SecondLow && Byte <= Kind.SecondHigh)
                                              : (Byte >= 0x80 && Byte <= 0xBF);
      // The refused byte is not consumed, so the outer loop reads it as a new start: E2 82 41
      // gives one U+FFFD and then "A".
      if (!Allowed) break;
      CodePoint = (CodePoint << 6) | (Byte & 0x3F);
      ++Continuations;
      ++Index;
    }
    // Falls short both after a refused byte and when the data ends inside a sequence.
    if (Continuations == Kind.Length - 1)
      AppendCodePoint(Text, CodePoint);
    else
      Text.push_back(ReplacementCharacter);
  }
  return Text;
}

std::string TextToUTF8(std::u16string_view Text) {
  std::string Bytes;
  // Only a starting size, exact for ASCII; other characters take more bytes and the string grows.
  Bytes.reserve(Text.size());
  ForEachCodePoint(Text, [&Bytes](char32_t CodePoint) { AppendUTF8(Bytes, CodePoint); });
  return Bytes;
}

std::u16string ASCIIToText(std::string_view ASCII) {
  std::u16string Text;
  Text.reserve(ASCII.size());
  // Compared as unsigned, because char may be signed and a byte above 0x7F would then be negative
  // and pass the test.
  for (const char Byte : ASCII)
    Text.push_back(static_cast<unsigned char>(Byte) < 0x80 ? static_cast<char16_t>(Byte) : ReplacementCharacter);
  return Text;
}

int64_t StrToInt64Def(std::string_view Digits, int64_t Default) { return ParseIntegerDef(Digits, Default); }
int32_t StrToIntDef(std::string_view Digits, int32_t Default) { return ParseIntegerDef(Digits, Default); }
int64_t StrToInt64Def(std::u16string_view Digits, int64_t Default) { return ParseIntegerDef(Digits, Default); }
int32_t StrToIntDef(std::u16string_view Digits, int32_t Default) { return ParseIntegerDef(Digits, Default); }

std::u16string IntToText(int64_t Value) {
  // The longest result, -9223372036854775808, has 20 characters, so to_chars cannot run out of
  // room. It writes no terminator, hence the length taken from Result.ptr.
  char Buffer[24];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return ASCIIToText(std::string_view(Buffer, static_cast<size_t>(Result.ptr - Buffer)));
}
