/*
 * Decodes UTF-8 one character at a time and maps characters to Windows-1252 bytes. Both UTF-8
 * functions share one strict decoder but treat malformed input differently: decoding gives up on
 * the whole text, while converting writes "?" for one byte and resumes at the next.
 */
#include "platform/bass/KELOSimText.h"

namespace {

// One UTF-8 character at Index; none when malformed, and Index is not moved then.
std::optional<char32_t> NextCharacter(std::string_view Text, size_t& Index) {
  // Index must be below Text.size(); the loops of both callers see to that.
  const auto Lead = static_cast<unsigned char>(Text[Index]);
  const size_t Length = Lead < 0x80             ? 1
                        : (Lead & 0xE0) == 0xC0 ? 2
                        : (Lead & 0xF0) == 0xE0 ? 3
                        : (Lead & 0xF8) == 0xF0 ? 4
                                                : 0;
  if (Length == 0 || Index + Length > Text.size()) return std::nullopt;
  // Strips the length marker from the lead byte. For three bytes the mask is 0x0F, so E2 82 AC
  // builds up as 0x2, 0x82 and 0x20AC.
  char32_t Value = Length == 1 ? Lead : Lead & (0x7F >> Length);
  for (size_t Continuation = 1; Continuation < Length; ++Continuation) {
    const auto Byte = static_cast<unsigned char>(Text[Index + Continuation]);
    if ((Byte & 0xC0) != 0x80) return std::nullopt;
    Value = (Value << 6) | (Byte & 0x3F);
  }
  static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The table is indexed by length and refuses overlong forms: C0 80 decodes to 0, below the 0x80
  // that two bytes must reach.
  if (Value < Smallest[Length] || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF)) return std::nullopt;
  Index += Length;
  return Value;
}

}  // namespace

char KELOSimWindows1252Of(char32_t Character) {
  if (Character < 0x80 || (Character >= 0xA0 && Character <= 0xFF)) return static_cast<char>(Character);
  static constexpr char32_t Upper[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // The position gives the byte: 0x20AC at index 0 becomes 0x80. The zero gaps cannot match, since
  // character 0 has returned above.
  for (int Index = 0; Index < 32; ++Index)
    if (Upper[Index] == Character) return static_cast<char>(0x80 + Index);
  return '?';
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

std::string KELOSimUTF8ToWindows1252(std::string_view Text) {
  std::string Result;
  for (size_t Index = 0; Index < Text.size();) {
    const auto Character = NextCharacter(Text, Index);
    if (!Character) {
      Result += '?';
      // Moving on by one byte, not by the announced length, keeps a good character after a broken
      // one: E2 41 gives "?A".
      ++Index;
      continue;
    }
    Result += KELOSimWindows1252Of(*Character);
  }
  return Result;
}
