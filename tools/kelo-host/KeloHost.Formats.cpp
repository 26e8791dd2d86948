// Which format a rip writes: the one its file name says, so that "x.flac" never holds WAVE.
#include "runtime/KELO.Runtime.FileNames.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tools/kelo-host/KeloHost.AudioFile.h"
#include "tools/kelo-host/KeloHost.Failure.h"

namespace {

const char* FormatName(TKeloHostFormat Format) { return Format == TKeloHostFormat::FLAC ? "flac" : "wav"; }

}  // namespace

std::u16string FormatExtension(TKeloHostFormat Format) { return Format == TKeloHostFormat::FLAC ? u".flac" : u".wav"; }

std::optional<TKeloHostFormat> FormatOfName(std::u16string_view Name) {
  for (const TKeloHostFormat Format : {TKeloHostFormat::WAV, TKeloHostFormat::FLAC})
    if (SameTextASCII(ExtractFileExt(Name), FormatExtension(Format))) return Format;
  return std::nullopt;
}

TKeloHostFormat ChosenFormat(const std::optional<TKeloHostFormat>& Option, std::u16string_view Name) {
  const std::optional<TKeloHostFormat> Named = FormatOfName(Name);
  if (Option && Named && *Option != *Named)
    throw EKeloHostFailure{std::string("--format ") + FormatName(*Option) + " contradicts the name " +
                               TextToUTF8(std::u16string(Name)) + ", which says " + FormatName(*Named),
                           KeloHostExitUsage};
  return Named ? *Named : Option.value_or(TKeloHostFormat::WAV);
}
