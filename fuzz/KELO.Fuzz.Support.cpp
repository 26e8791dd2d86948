#include "fuzz/KELO.Fuzz.Support.h"

#include "runtime/KELO.Runtime.FileNames.h"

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
    Parts.push_back(Bytes.substr(0, End));
    if (End == std::string_view::npos) return Parts;
    Bytes.remove_prefix(End + 1);
  }
}

size_t FuzzCountASCIINoCase(std::u16string_view AText, std::u16string_view ANeedle) {
  if (ANeedle.empty() || AText.size() < ANeedle.size()) return 0;
  // A cheap test of the first character before the whole comparison: the targets run this over
  // every input, millions of times.
  const char16_t First = UpperCaseASCII(ANeedle.front());
  size_t Count = 0;
  for (size_t Start = 0; Start + ANeedle.size() <= AText.size(); ++Start)
    if (UpperCaseASCII(AText[Start]) == First && SameTextASCII(AText.substr(Start, ANeedle.size()), ANeedle)) ++Count;
  return Count;
}
