/*
 * Turns code points, UTF-8 or UTF-16 into 8-bit text for the ANSI code page, and decodes UTF-8
 * strictly on request. The two converting entries first collect code points, marking what they
 * cannot decode, and hand them to one encoder. That encoder writes UTF-8 itself, or on Windows
 * asks the system when another code page is active. Broken input costs question marks there, while
 * the strict decoder gives up the whole text at the first fault.
 */
#include "platform/bass/emulation/KELOSimText.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// One UTF-8 character at Index; none when malformed, and Index is not moved then.
std::optional<char32_t> NextCharacter(std::string_view Text, size_t& Index) {
  const auto Lead = static_cast<unsigned char>(Text[Index]);
  const size_t Length = Lead < 0x80             ? 1
                        : (Lead & 0xE0) == 0xC0 ? 2
                        : (Lead & 0xF0) == 0xE0 ? 3
                        : (Lead & 0xF8) == 0xF0 ? 4
                                                : 0;
  // Length 0 is a stray continuation byte or a lead above 0xF7. The second test stops a sequence
  // cut off by the end of the text before a byte past it is read.
  if (Length == 0 || Index + Length > Text.size()) return std::nullopt;
  // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes.
  char32_t Value = Length == 1 ? Lead : Lead & (0x7F >> Length);
  for (size_t Continuation = 1; Continuation < Length; ++Continuation) {
    const auto Byte = static_cast<unsigned char>(Text[Index + Continuation]);
    if ((Byte & 0xC0) != 0x80) return std::nullopt;
    Value = (Value << 6) | (Byte & 0x3F);
  }
  static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is refused as overlong.
  if (Value < Smallest[Length] || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF)) return std::nullopt;
  Index += Length;
  return Value;
}

// U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29. Callers filter out
// NoCharacter first, as it would land in the last branch.
void AppendUTF8(char32_t Character, std::string& Text) {
  if (Character < 0x80) {
    Text += static_cast<char>(Character);
  } else if (Character < 0x800) {
    Text += static_cast<char>(0xC0 | Character >> 6);
    Text += static_cast<char>(0x80 | (Character & 0x3F));
  } else if (Character < 0x10000) {
    Text += static_cast<char>(0xE0 | Character >> 12);
    Text += static_cast<char>(0x80 | (Character >> 6 & 0x3F));
    Text += static_cast<char>(0x80 | (Character & 0x3F));
  } else {
    Text += static_cast<char>(0xF0 | Character >> 18);
    Text += static_cast<char>(0x80 | (Character >> 12 & 0x3F));
    Text += static_cast<char>(0x80 | (Character >> 6 & 0x3F));
    Text += static_cast<char>(0x80 | (Character & 0x3F));
  }
}

// A character that is none (a malformed byte, a lone surrogate) stands as "?".
constexpr char32_t NoCharacter = 0xFFFFFFFF;

#if defined(_WIN32)
std::string SystemAnsiOf(std::u32string_view Characters) {
  std::wstring Wide;
  for (const char32_t Character : Characters) {
    if (Character == NoCharacter) {
      Wide += L'?';
    } else if (Character >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
      Wide += static_cast<wchar_t>(0xD800 + ((Character - 0x10000) >> 10));
      Wide += static_cast<wchar_t>(0xDC00 + ((Character - 0x10000) & 0x3FF));
    } else {
      Wide += static_cast<wchar_t>(Character);
    }
  }
  if (Wide.empty()) return {};
  const int Length = static_cast<int>(Wide.size());
  // No best fit: a character the code page lacks must not turn into a look-alike.
  const int Needed = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, Wide.data(), Length, nullptr, 0, "?", nullptr);
  if (Needed <= 0) return std::string(Wide.size(), '?');
  std::string Ansi(static_cast<size_t>(Needed), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, Wide.data(), Length, Ansi.data(), Needed, "?", nullptr);
  return Ansi;
}
#endif

}  // namespace

std::string KELOSimAnsiOf(std::u32string_view Characters) {
#if defined(_WIN32)
  // WideCharToMultiByte does not accept SystemAnsiOf's flag and default character for CP_UTF8, so
  // that code page takes the loop below.
  if (GetACP() != CP_UTF8) return SystemAnsiOf(Characters);
#endif
  std::string Text;
  Text.reserve(Characters.size());
  for (const char32_t Character : Characters) {
    if (Character == NoCharacter)
      Text += '?';
    else
      AppendUTF8(Character, Text);
  }
  return Text;
}

std::string KELOSimAnsiOfUTF8(std::string_view Text) {
  std::u32string Characters;
  for (size_t Index = 0; Index < Text.size();) {
    const auto Character = NextCharacter(Text, Index);
    Characters += Character ? *Character : NoCharacter;
    if (!Character) ++Index;
  }
  return KELOSimAnsiOf(Characters);
}

std::string KELOSimAnsiOfUTF16(std::u16string_view Text) {
  std::u32string Characters;
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    const char32_t Unit = Text[Index];
    const bool High = Unit >= 0xD800 && Unit < 0xDC00;
    // The low half is consumed together with the high one: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600.
    if (High && Index + 1 < Text.size() && Text[Index + 1] >= 0xDC00 && Text[Index + 1] < 0xE000)
      Characters += 0x10000 + ((Unit - 0xD800) << 10) + (Text[++Index] - 0xDC00);
    else
      Characters += Unit >= 0xD800 && Unit < 0xE000 ? NoCharacter : Unit;
  }
  return KELOSimAnsiOf(Characters);
}

std::optional<std::u32string> KELOSimDecodeUTF8(std::string_view Text) {
  std::u32string Characters;
  for (size_t Index = 0; Index < Text.size();) {
    const auto Character = NextCharacter(Text, Index);
    if (!Character) return std::nullopt;
    Characters += *Character;
  }
  return Characters;
}
