// kelo_cdda_basscd: the BASSCD functions under the vendor's names.
#include "platform/bass/exports/KELOSimEntries.h"

// The library name pasted after KELOSIM_ROW_ selects one of these two macros, so bass rows vanish
// and basscd rows become definitions.
#define KELOSIM_ROW_bass(...)
#define KELOSIM_ROW_basscd(...) __VA_ARGS__

extern "C" {
#define KELOSIM_EXPORT(Library, Result, Name, Stack, Failure, Parameters, Arguments) \
  KELOSIM_ROW_##Library(Result KELOSIM_STDCALL Name Parameters { return KELOSimEntry_##Name Arguments; })
KELOSIM_VENDOR_FUNCTIONS(KELOSIM_EXPORT)
#undef KELOSIM_EXPORT
}
