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
