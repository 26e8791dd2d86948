// What the fuzz targets share: the failure a broken property raises, and the ways an input's
// bytes are read. The targets run both under libFuzzer and in the suite that replays their
// findings, so a property failure is raised, not aborted on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A property that an input broke; the message says which.
class EKELOFuzzFailure : public std::logic_error {
 public:
  explicit EKELOFuzzFailure(const std::string& Message) : std::logic_error(Message) {}
};

// Raises EKELOFuzzFailure("AWhat") when ACondition does not hold.
void FuzzCheck(bool ACondition, const char* AWhat);

// The input's bytes as they are.
std::string_view FuzzBytes(const uint8_t* Data, size_t Size);

// The input as UTF-16 text, two bytes (low byte first) per character; an odd last byte is dropped.
std::u16string FuzzUTF16(std::string_view Bytes);

// The parts of Bytes between the separator bytes (Separator itself never in a part).
std::vector<std::string_view> FuzzSplit(std::string_view Bytes, char Separator);
