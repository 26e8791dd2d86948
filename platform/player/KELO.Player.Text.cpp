/*
 * Converts host objects, interface identifiers and UTF-8 or UTF-16 text into forms that can be
 * printed or compared. The functions share no state. The two converters replace malformed input
 * with U+FFFD and carry on, so they report no error to the caller.
 */
#include "platform/player/KELO.Player.Text.h"

#include <cstdio>

#include "sdk/apiWrappers.Boundary.h"
#include "sdk/apiWrappers.Object.h"

std::u16string PlayerTextOf(IUnknown* Obj) noexcept {
  return KELOGuardOr(std::u16string(), [&]() -> std::u16string {
    if (!Obj) return {};
    TKELOPtr<IKELOString> S;
    // S holds a reference until the characters are copied, so the pointer from GetData does not
    // outlive the string.
    if (Failed(Obj->QueryInterface(IKELOString::IID, S.PutVoid())) || !S) return {};
    const int32_t Length = S->GetLength();
    const char16_t* Chars = S->GetData();
    if (Length <= 0 || !Chars) return {};
    return std::u16string(Chars, static_cast<size_t>(Length));
  });
}

std::string PlayerIIDText(const TGUID& IID) {
  // The high byte of each number comes first, so the text reads left to right: a D1 of 0x4B454C4F
  // gives "KELO".
  uint8_t Bytes[16] = {
      uint8_t(IID.D1 >> 24), uint8_t(IID.D1 >> 16), uint8_t(IID.D1 >> 8), uint8_t(IID.D1),
      uint8_t(IID.D2 >> 8),  uint8_t(IID.D2),       uint8_t(IID.D3 >> 8), uint8_t(IID.D3)};
  for (int i = 0; i < 8; ++i) Bytes[8 + i] = IID.D4[i];
  std::string Text;
  size_t End = 0;
  while (End < 16 && Bytes[End] != 0) ++End;
  bool Printable = End > 0;
  for (size_t i = 0; i < 16; ++i) {
    if (i < End && (Bytes[i] < 0x20 || Bytes[i] > 0x7E)) Printable = false;
    if (i >= End && Bytes[i] != 0) Printable = false;  // zero padding only after the text
  }
  if (Printable) return std::string(reinterpret_cast<const char*>(Bytes), End);
  // The braced form takes 38 characters and the terminator one more.
  char Buffer[40];
  std::snprintf(Buffer, sizeof Buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(IID.D1),
                unsigned(IID.D2), unsigned(IID.D3), IID.D4[0], IID.D4[1], IID.D4[2], IID.D4[3], IID.D4[4], IID.D4[5],
                IID.D4[6], IID.D4[7]);
  return Buffer;
}

std::string PlayerUTF8(std::u16string_view Text) {
  std::string Out;
  for (size_t i = 0; i < Text.size(); ++i) {
    char32_t C = Text[i];
    if (C >= 0xD800 && C <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
      ++i;
    } else if (C >= 0xD800 && C <= 0xDFFF) {
      C = 0xFFFD;
    }
    if (C < 0x80) {
      Out += char(C);
    } else if (C < 0x800) {
      Out += char(0xC0 | (C >> 6));
      Out += char(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
      Out += char(0xE0 | (C >> 12));
      Out += char(0x80 | ((C >> 6) & 0x3F));
      Out += char(0x80 | (C & 0x3F));
    } else {
      Out += char(0xF0 | (C >> 18));
      Out += char(0x80 | ((C >> 12) & 0x3F));
      Out += char(0x80 | ((C >> 6) & 0x3F));
      Out += char(0x80 | (C & 0x3F));
    }
  }
  return Out;
}

std::u16string PlayerUTF16(std::string_view Text) {
  std::u16string Out;
  size_t i = 0;
  while (i < Text.size()) {
    const uint8_t Lead = uint8_t(Text[i]);
    // The lead byte's top bits give the number of bytes that follow; a stray continuation byte
    // such as 0x82 gives -1.
    const int Extra = Lead < 0x80 ? 0 : (Lead >> 5) == 6 ? 1 : (Lead >> 4) == 14 ? 2 : (Lead >> 3) == 30 ? 3 : -1;
    char32_t C = Extra == 0 ? Lead : Extra == 1 ? (Lead & 0x1F) : Extra == 2 ? (Lead & 0x0F) : (Lead & 0x07);
    bool Valid = Extra >= 0 && i + Extra < Text.size();
    for (int k = 1; Valid && k <= Extra; ++k) {
      const uint8_t Next = uint8_t(Text[i + k]);
      if ((Next & 0xC0) != 0x80) Valid = false;
      C = (C << 6) | (Next & 0x3F);
    }
    static constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
    // Least refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    // Valid is tested first, so Extra is never -1 as an index.
    if (Valid && (C < Least[Extra] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))) Valid = false;
    if (!Valid) {
      Out += u'\uFFFD';
      // Skipping one byte lets decoding resume inside the bad sequence: E2 82 41 gives two U+FFFD
      // and then "A".
      ++i;
      continue;
    }
    if (C >= 0x10000) {
      Out += char16_t(0xD800 + ((C - 0x10000) >> 10));
      Out += char16_t(0xDC00 + ((C - 0x10000) & 0x3FF));
    } else {
      Out += char16_t(C);
    }
    i += size_t(Extra) + 1;
  }
  return Out;
}
