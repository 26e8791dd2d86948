/*
 * Turns raw input into a byte view that the UTF-16 and splitting readers take, and throws when a
 * checked property fails.
 */
#include "fuzz/KELO.Fuzz.Support.h"

void FuzzCheck(bool ACondition, const char* AWhat) {
  if (!ACondition) throw EKELOFuzzFailure(AWhat);
}

std::string_view FuzzBytes(const uint8_t* Data, size_t Size) {
  return Size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(Data), Size);
}

std::u16string FuzzUTF16(std::string_view Bytes) {
  std::u16string Text;
  Text.reserve(Bytes.size() / 2);
  for (size_t Index = 0; Index + 1 < Bytes.size(); Index += 2)
    Text += static_cast<char16_t>(static_cast<uint8_t>(Bytes[Index]) | (static_cast<uint8_t>(Bytes[Index + 1]) << 8));
  return Text;
}

std::vector<std::string_view> FuzzSplit(std::string_view Bytes, char Separator) {
  std::vector<std::string_view> Parts;
  for (;;) {
    const size_t End = Bytes.find(Separator);
    // Without a further separator End is npos and substr takes the rest, so "a,,b" gives "a", ""
    // and "b", and empty input gives one empty part.
    Parts.push_back(Bytes.substr(0, End));
    if (End == std::string_view::npos) return Parts;
    Bytes.remove_prefix(End + 1);
  }
}
