/*
 * Converts text between the forms the tool uses and prints its messages. Both HostText overloads
 * end in the UTF-16 one, which does the replacing; Fail goes through Note, and Note through
 * HostText. One flag, shared by the whole process, picks the stream for reports, so it has to be
 * set before the first report is printed.
 */
#include "tools/kelo-host/KeloHost.Text.h"

#include <atomic>
#include <cstdio>

#include "runtime/KELO.Runtime.Text.h"

namespace {

// C0 and C1 controls, DEL, and the characters that embed, override or isolate a direction.
bool IsUnsafeOnTerminal(char16_t Character) {
  // Tab and line feed fall under the first test too, so a message stays on one line.
  return Character < 0x20 || (Character >= 0x7F && Character <= 0x9F) || Character == 0x061C ||
         Character == 0x200E || Character == 0x200F || (Character >= 0x202A && Character <= 0x202E) ||
         (Character >= 0x2066 && Character <= 0x2069);
}

}  // namespace

std::string HostText(std::u16string_view Text) {
  std::u16string Safe(Text);
  for (char16_t& Character : Safe)
    if (IsUnsafeOnTerminal(Character)) Character = u'\uFFFD';
  return TextToUTF8(Safe);
}

std::string HostText(std::string_view UTF8) { return HostText(UTF8ToText(UTF8)); }

std::string IIDText(const TGUID& IID) {
  // The most significant byte comes first, so a D1 of 0x4B454C4F reads as KELO.
  const uint8_t Bytes[16] = {uint8_t(IID.D1 >> 24), uint8_t(IID.D1 >> 16), uint8_t(IID.D1 >> 8), uint8_t(IID.D1),
                             uint8_t(IID.D2 >> 8),  uint8_t(IID.D2),       uint8_t(IID.D3 >> 8), uint8_t(IID.D3),
                             IID.D4[0], IID.D4[1], IID.D4[2], IID.D4[3], IID.D4[4], IID.D4[5], IID.D4[6], IID.D4[7]};
  std::string Text;
  for (uint8_t Byte : Bytes) {
    // A zero byte ends the text. An identifier that starts with one, as that of IUnknown does,
    // leaves it empty and gets that name below.
    if (Byte == 0) break;
    if (Byte < 0x20 || Byte > 0x7E) return "{non-text identifier}";
    Text += static_cast<char>(Byte);
  }
  return Text.empty() ? "IUnknown" : Text;
}

std::string ResultText(HRESULT Result) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%08X", static_cast<uint32_t>(Result));
  return Text;
}

void Note(const std::string& Message) {
  // A message may quote a name from a disc or the web (in a file name, say).
  std::fprintf(stderr, "kelo-host: %s\n", HostText(std::string_view(Message)).c_str());
  std::fflush(stderr);
}

int Fail(const std::string& Message, int Code) {
  // Empties the buffered output first, so a report printed earlier appears before the message when
  // both go to one terminal.
  std::fflush(stdout);
  Note(Message);
  return Code;
}

namespace {
std::atomic<bool> StandardOutputCarriesAudio{false};
}  // namespace

// Relaxed order is enough, as the flag guards no other data.
std::FILE* ReportOutput() { return StandardOutputCarriesAudio.load(std::memory_order_relaxed) ? stderr : stdout; }

void ReserveStandardOutputForAudio() { StandardOutputCarriesAudio.store(true, std::memory_order_relaxed); }

std::filesystem::path PathOf(const std::string& UTF8) {
  // The char8_t string makes the path read the bytes as UTF-8; plain char would mean the system's
  // own encoding on Windows.
  return std::filesystem::path(std::u8string(UTF8.begin(), UTF8.end()));
}

std::string PathText(const std::filesystem::path& Path) {
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}
