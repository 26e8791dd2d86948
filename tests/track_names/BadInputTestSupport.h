// What the bad-input tables share.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

// How long one case may take: input that makes a parser loop or blow up fails the case.
inline constexpr auto TimeLimit = std::chrono::seconds(5);

// A UTF-16LE text's bytes, the way a text saved as "Unicode" looks.
inline std::string UTF16LEBytes(std::u16string_view Text) {
  std::string Bytes;
  for (const char16_t Character : Text) {
    Bytes += static_cast<char>(Character & 0xFF);
    Bytes += static_cast<char>(Character >> 8);
  }
  return Bytes;
}
