// kelo-host info URI: what the track-info provider writes for a track, property by property,
// in the order it writes them.
#include <cstdio>

#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiFileManager.h"
#include "tools/kelo-host/KeloHost.Discs.h"
#include "tools/kelo-host/KeloHost.Commands.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// Runs the plugin's track-info provider on one URI and prints the property writes that the host's
// file-info object recorded. RunInfo creates that object, lets the provider fill it, then prints
// each write with PropertyName for its label and ValueText for its value. An identifier or value
// type that the two do not know gets a placeholder, so the write is still listed.
const char* PropertyName(int32_t PropertyID) {
  switch (PropertyID) {
    case KELOFileInfoProperty::Album: return "album";
    case KELOFileInfoProperty::AlbumArtist: return "album artist";
    case KELOFileInfoProperty::Artist: return "artist";
    case KELOFileInfoProperty::BitRate: return "bit rate";
    case KELOFileInfoProperty::Channels: return "channels";
    case KELOFileInfoProperty::Date: return "date";
    case KELOFileInfoProperty::Duration: return "duration";
    case KELOFileInfoProperty::FileName: return "file name";
    case KELOFileInfoProperty::FileSize: return "file size";
    case KELOFileInfoProperty::Genre: return "genre";
    case KELOFileInfoProperty::SampleRate: return "sample rate";
    case KELOFileInfoProperty::Title: return "title";
    case KELOFileInfoProperty::TrackNumber: return "track number";
    default: return "(unknown property)";
  }
}

// Strings are put in quotes so that an empty one, shown as "", can be told from an object value
// that holds no object, shown as (empty). Floats get six decimals: 215.5 prints as 215.500000.
std::string ValueText(const TPlayerValue& Value) {
  char Text[64];
  switch (Value.Type) {
    case TPlayerValueType::Float:
      std::snprintf(Text, sizeof Text, "%.6f", Value.Float);
      return Text;
    case TPlayerValueType::Int32:
      return std::to_string(Value.Int32);
    case TPlayerValueType::Int64:
      return std::to_string(Value.Int64);
    case TPlayerValueType::Object:
      if (Value.IsString) return "\"" + HostText(Value.Text) + "\"";
      return Value.Object ? "(object)" : "(empty)";
  }
  return "?";
}

int RunInfo(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  if (Args.size() != 1) return Fail("info needs a track URI", KeloHostExitUsage);
  const auto Provider = Session.Extension<IKELOExtensionFileInfoProvider>(IKELOServiceFileInfo::IID);
  if (!Provider) return Fail("the plugin registered no track-info provider");
  const TKELOPtr<TPlayerString> URI = Session.Core().NewString(UTF8ToText(Args[0]));
  const TKELOPtr<TPlayerFileInfo> Info = Session.Core().NewFileInfo();
  const HRESULT Result = Provider->GetFileInfo(URI.Get(), Info.Get());
  // The writes are printed before the result is checked, so whatever the provider wrote ahead of a
  // failure still shows.
  for (const TPlayerPropertyWrite& Write : Info->Writes())
    std::printf("%2d  %-13s %s%s\n", Write.PropertyID, PropertyName(Write.PropertyID), ValueText(Write.Value).c_str(),
                Failed(Write.Result) ? "  [refused by the host]" : "");
  // E_FAIL is answered with a reason from WhyNoTrack; other failures are reported by their code
  // alone.
  if (Result == E_FAIL) return Fail("no track " + Args[0] + ": " + WhyNoTrack(Session, UTF8ToText(Args[0])));
  if (Failed(Result)) {
    char Code[16];
    // HRESULT is signed, hence the cast for %X. The text takes 11 bytes with its terminator, "0x"
    // and eight digits, so it fits in Code.
    std::snprintf(Code, sizeof Code, "0x%08X", static_cast<uint32_t>(Result));
    return Fail(std::string("the track-info provider failed: ") + Code);
  }
  return KeloHostExitOK;
}

}  // namespace

KELO_HOST_COMMAND("info", "URI", "the properties the track-info provider writes", RunInfo);
