/*
 * Converts between the bytes of an image's text and UTF-16, and from UTF-16 to UTF-8.
 * KELOImageDecodeText picks an encoding by byte-order mark, then by where a NUL stands, then by
 * trying strict UTF-8, and falls back to Windows-1252, which cannot fail. Code pages handled by
 * iconv are converted to UTF-8 first and then go through the same strict decoder. Each function
 * keeps its state local, and each converter it opens is closed before it returns.
 */
#include "platform/bass/image/KELOImageText.h"

#include <iconv.h>

#include <cstdint>
#include <vector>

namespace {

// Windows-1252's characters for 0x80..0x9F; the five bytes it leaves open keep their C1 values.
constexpr char16_t Windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::u16string DecodeWindows1252(std::string_view Bytes) {
  std::u16string Text;
  Text.reserve(Bytes.size());
  for (const char Byte : Bytes) {
    const auto Value = static_cast<uint8_t>(Byte);
    // The C1 values 0x80 to 0x9F need the table; other bytes equal their code point. Byte 0x80
    // becomes U+20AC, byte 0xE9 stays U+00E9.
    Text += Value >= 0x80 && Value < 0xA0 ? Windows1252High[Value - 0x80] : static_cast<char16_t>(Value);
  }
  return Text;
}

std::u16string DecodeUTF16(std::string_view Bytes, bool BigEndian) {
  std::u16string Text;
  Text.reserve(Bytes.size() / 2);
  // Bytes are taken in pairs, so an odd byte at the end is dropped. Surrogates are copied
  // unchecked; KELOImageEncodeUTF8 deals with unpaired ones.
  for (size_t Index = 0; Index + 1 < Bytes.size(); Index += 2) {
    const auto First = static_cast<uint8_t>(Bytes[Index]), Second = static_cast<uint8_t>(Bytes[Index + 1]);
    Text += static_cast<char16_t>(BigEndian ? First << 8 | Second : Second << 8 | First);
  }
  return Text;
}

// Value must be a code point up to 0x10FFFF and no surrogate, which KELOImageDecodeUTF8 checks
// first. U+1F3B5 less 0x10000 is 0xF3B5; its upper bits 0x3C and lower ten bits 0x3B5 give the
// pair D83C DFB5.
void AppendCodePoint(char32_t Value, std::u16string& Text) {
  if (Value < 0x10000) {
    Text += static_cast<char16_t>(Value);
  } else {
    Value -= 0x10000;
    Text += static_cast<char16_t>(0xD800 + (Value >> 10));
    Text += static_cast<char16_t>(0xDC00 + (Value & 0x3FF));
  }
}

bool StartsWith(std::string_view Bytes, std::string_view Prefix) { return Bytes.substr(0, Prefix.size()) == Prefix; }

}  // namespace

std::optional<std::u16string> KELOImageDecodeUTF8(std::string_view Bytes) {
  std::u16string Text;
  Text.reserve(Bytes.size());
  for (size_t Index = 0; Index < Bytes.size();) {
    const auto Lead = static_cast<uint8_t>(Bytes[Index]);
    // A length of 0 marks a byte that cannot begin a character: continuation bytes, 0xC0 and 0xC1
    // (which could only begin overlong forms), and 0xF5 upwards, which would pass U+10FFFF.
    const size_t Length = Lead < 0x80                   ? 1
                          : Lead >= 0xC2 && Lead < 0xE0 ? 2
                          : Lead >= 0xE0 && Lead < 0xF0 ? 3
                          : Lead >= 0xF0 && Lead < 0xF5 ? 4
                                                        : 0;
    if (Length == 0 || Index + Length > Bytes.size()) return std::nullopt;
    // The mask leaves the lead byte's payload: for E2 82 AC it is 0x7F >> 3 = 0x0F, giving 2, and
    // the two continuation bytes bring that to 0x82 and then 0x20AC.
    char32_t Value = Length == 1 ? Lead : Lead & (0x7F >> Length);
    for (size_t Next = 1; Next < Length; ++Next) {
      const auto Continuation = static_cast<uint8_t>(Bytes[Index + Next]);
      if ((Continuation & 0xC0) != 0x80) return std::nullopt;
      Value = Value << 6 | (Continuation & 0x3F);
    }
    // The smallest value that needs each length, indexed by length. It refuses overlong forms such
    // as E0 80 80, which the lead byte alone does not reveal.
    const char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (Value < Smallest[Length] || Value > 0x10FFFF || (Value >= 0xD800 && Value < 0xE000)) return std::nullopt;
    AppendCodePoint(Value, Text);
    Index += Length;
  }
  return Text;
}

// The tests mirror those of KELOImageDecodeText and must change together with them. Exactly one
// NUL among the first two bytes means UTF-16 in either byte order.
bool KELOImageIsUnicodeText(std::string_view Bytes) {
  if (StartsWith(Bytes, "\xEF\xBB\xBF") || StartsWith(Bytes, "\xFF\xFE") || StartsWith(Bytes, "\xFE\xFF")) return true;
  if (Bytes.size() >= 2 && (Bytes[0] == 0) != (Bytes[1] == 0)) return true;
  return KELOImageDecodeUTF8(Bytes).has_value();
}

std::optional<std::u16string> KELOImageDecodeCodePage(std::string_view Bytes, uint32_t CodePage) {
  if (CodePage == 1252) return DecodeWindows1252(Bytes);
  const std::string Name = "CP" + std::to_string(CodePage);
  const iconv_t Converter = iconv_open("UTF-8", Name.c_str());
  if (Converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string Input(Bytes);
  // Four bytes of UTF-8 are allowed for each input byte; the extra 4 keep the buffer from being
  // empty when the input is.
  std::vector<char> Output(Bytes.size() * 4 + 4);
  char* In = Input.data();
  char* Out = Output.data();
  size_t InLeft = Input.size(), OutLeft = Output.size();
  // iconv returns -1 for an invalid or incomplete sequence and when the output is full, so a
  // partial conversion is never handed on.
  const bool Converted = iconv(Converter, &In, &InLeft, &Out, &OutLeft) != static_cast<size_t>(-1) && InLeft == 0;
  iconv_close(Converter);
  if (!Converted) return std::nullopt;
  return KELOImageDecodeUTF8(std::string_view(Output.data(), static_cast<size_t>(Out - Output.data())));
}

std::u16string KELOImageDecodeText(std::string_view Bytes) {
  // The mark is cut off so that it does not become the text's first character, where it would
  // spoil the first keyword.
  if (StartsWith(Bytes, "\xEF\xBB\xBF"))
    Bytes.remove_prefix(3);
  else if (StartsWith(Bytes, "\xFF\xFE"))
    return DecodeUTF16(Bytes.substr(2), false);
  else if (StartsWith(Bytes, "\xFE\xFF"))
    return DecodeUTF16(Bytes.substr(2), true);
  else if (Bytes.size() >= 2 && Bytes[0] != 0 && Bytes[1] == 0)
    return DecodeUTF16(Bytes, false);
  else if (Bytes.size() >= 2 && Bytes[0] == 0 && Bytes[1] != 0)
    return DecodeUTF16(Bytes, true);
  // Bytes that carry a UTF-8 mark but are not well-formed also fail here and are read as
  // Windows-1252.
  if (auto Text = KELOImageDecodeUTF8(Bytes)) return std::move(*Text);
  return DecodeWindows1252(Bytes);
}

std::u16string KELOImageDecodeLatin1(std::string_view Bytes) {
  std::u16string Text;
  // The step through uint8_t matters where char is signed: byte 0xE9 would otherwise widen to
  // 0xFFE9.
  for (const char Byte : Bytes) Text += static_cast<char16_t>(static_cast<uint8_t>(Byte));
  return Text;
}

std::u16string KELOImageDecodeShiftJIS(std::string_view Bytes) {
  const iconv_t Converter = iconv_open("UTF-8", "CP932");
  // Without a converter each byte becomes one "?", so the item is kept as present though
  // unreadable.
  if (Converter == reinterpret_cast<iconv_t>(-1)) return std::u16string(Bytes.size(), u'?');
  std::string Input(Bytes);
  std::vector<char> Output(Bytes.size() * 3 + 4);
  char* In = Input.data();
  char* Out = Output.data();
  size_t InLeft = Input.size(), OutLeft = Output.size();
  // On an error iconv leaves In at the offending byte and keeps what it has already written, so
  // the loop puts in a "?", skips that one byte and resumes. A lead byte cut off at the end is
  // handled the same way.
  while (InLeft > 0 && iconv(Converter, &In, &InLeft, &Out, &OutLeft) == static_cast<size_t>(-1)) {
    // A byte Shift JIS has no character for stands as "?".
    if (OutLeft == 0) break;
    *Out++ = '?';
    --OutLeft;
    ++In;
    --InLeft;
  }
  iconv_close(Converter);
  return KELOImageDecodeUTF8(std::string_view(Output.data(), static_cast<size_t>(Out - Output.data())))
      .value_or(std::u16string());
}

std::string KELOImageEncodeUTF8(std::u16string_view Text) {
  std::string Bytes;
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    char32_t Value = Text[Index];
    if (Value >= 0xD800 && Value < 0xDC00 && Index + 1 < Text.size() && Text[Index + 1] >= 0xDC00 &&
        Text[Index + 1] < 0xE000) {
      // ++Index consumes the low half, so the loop does not meet it again as an unpaired
      // surrogate. D83C DFB5 gives 0x10000 + 0xF000 + 0x3B5 = 0x1F3B5, written below as F0 9F 8E
      // B5.
      Value = 0x10000 + ((Value - 0xD800) << 10) + (Text[++Index] - 0xDC00);
    } else if (Value >= 0xD800 && Value < 0xE000) {
      Value = 0xFFFD;
    }
    if (Value < 0x80) {
      Bytes += static_cast<char>(Value);
    } else if (Value < 0x800) {
      Bytes += static_cast<char>(0xC0 | Value >> 6);
      Bytes += static_cast<char>(0x80 | (Value & 0x3F));
    } else if (Value < 0x10000) {
      Bytes += static_cast<char>(0xE0 | Value >> 12);
      Bytes += static_cast<char>(0x80 | (Value >> 6 & 0x3F));
      Bytes += static_cast<char>(0x80 | (Value & 0x3F));
    } else {
      Bytes += static_cast<char>(0xF0 | Value >> 18);
      Bytes += static_cast<char>(0x80 | (Value >> 12 & 0x3F));
      Bytes += static_cast<char>(0x80 | (Value >> 6 & 0x3F));
      Bytes += static_cast<char>(0x80 | (Value & 0x3F));
    }
  }
  return Bytes;
}
