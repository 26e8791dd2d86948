// The one entry of each vendor function, in kelo_cdda_basscd: the exports of both libraries call
// these, so bass and kelo_cdda_basscd share one engine per process.
#pragma once

#include "platform/bass/exports/KELOSimBASS.h"

extern "C" {
#define KELOSIM_ENTRY_PROTOTYPE(Library, Result, Name, Stack, Failure, Parameters, Arguments) \
  KELOSIM_API Result KELOSimEntry_##Name Parameters;
KELOSIM_VENDOR_FUNCTIONS(KELOSIM_ENTRY_PROTOTYPE)
#undef KELOSIM_ENTRY_PROTOTYPE
}
