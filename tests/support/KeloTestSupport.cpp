/*
 * Finds the plugin's exported entry point in the module beside the program, builds track URIs and
 * web service addresses, and carries Windows-1252 bytes through UTF-16 into the current ANSI code
 * page.
 */
#include "tests/support/KeloTestSupport.h"

#include "runtime/KELO.Runtime.FileNames.h"
#include "runtime/KELO.Runtime.Text.h"

TLoadedPlugin::TLoadedPlugin() : FModule(TKeloModule::ProgramFolder() + TKeloModule::PluginFileName()) {
  FGetHeader = reinterpret_cast<TKELOPluginGetHeader>(FModule.Symbol("KELOPluginGetHeader"));
}

std::string Narrow(std::u16string_view Text) { return TextToUTF8(Text); }

std::u16string TrackURI(char16_t Letter, int32_t Number) {
  return std::u16string(1, Letter) + u":\\AudioCD:" + FormatTrackNumber(Number) + u".cda";
}

std::u16string DiscURL(const std::u16string& DiscID) { return u"https://musicbrainz.org/ws/2/discid/" + DiscID; }

std::u16string ReleaseURL(const std::u16string& ReleaseID) {
  return u"https://musicbrainz.org/ws/2/release/" + ReleaseID + u"?fmt=xml&inc=recordings+labels+artists";
}

std::string AnsiOfWindows1252(std::string_view Bytes) {
  // Indexed by the byte minus 0x80: byte 0x85 picks High[5], which is U+2026.
  static constexpr char16_t High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (AnsiCodePage() == 1252) return std::string(Bytes);
  std::u16string Text;
  for (const char Byte : Bytes) {
    // Where char is signed, byte 0xE9 would otherwise be negative and widen to 0xFFE9 instead of
    // U+00E9.
    const auto Value = static_cast<unsigned char>(Byte);
    // Bytes outside 0x80 to 0x9F equal their code points, so they need no table.
    Text += Value >= 0x80 && Value < 0xA0 ? High[Value - 0x80] : static_cast<char16_t>(Value);
  }
  return TextToAnsi(Text);
}
