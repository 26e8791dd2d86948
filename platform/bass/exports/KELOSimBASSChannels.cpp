// bass: the channel functions under the vendor's names, forwarded to the engine in
// kelo_cdda_basscd.
#include "platform/bass/exports/KELOSimEntries.h"

#define KELOSIM_ROW_bass(...) __VA_ARGS__
#define KELOSIM_ROW_basscd(...)

extern "C" {
#define KELOSIM_EXPORT(Library, Result, Name, Stack, Failure, Parameters, Arguments) \
  KELOSIM_ROW_##Library(Result KELOSIM_STDCALL Name Parameters { return KELOSimEntry_##Name Arguments; })
KELOSIM_VENDOR_FUNCTIONS(KELOSIM_EXPORT)
#undef KELOSIM_EXPORT
}
