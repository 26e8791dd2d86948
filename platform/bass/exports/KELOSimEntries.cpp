// Each vendor function's entry: its call, with the arguments the log keeps, run by the engine
// through the emulation's function of the same name.
#include "platform/bass/exports/KELOSimEntries.h"

#include "platform/bass/emulation/KELOSimEngine.h"

// ", a, b" for "(a, b)", nothing for "()": the arguments after the emulation's answer record.
#define KELOSIM_AFTER_ANSWER(...) __VA_OPT__(, ) __VA_ARGS__

extern "C" {
#define KELOSIM_ENTRY(Library, Result, Name, Stack, Failure, Parameters, Arguments)                               \
  Result KELOSimEntry_##Name Parameters {                                                                          \
    return TKELOSimEngine::Instance().Run(                                                                        \
        KELOSimLoggedCall(KELOSimFn_##Name KELOSIM_AFTER_ANSWER Arguments), static_cast<Result>(Failure),        \
        [&](TKELOSimEmulation& Emulation, TKELOSimAnswer& Answer) {                                               \
          return Emulation.Name(Answer KELOSIM_AFTER_ANSWER Arguments);                                           \
        });                                                                                                       \
  }
KELOSIM_VENDOR_FUNCTIONS(KELOSIM_ENTRY)
#undef KELOSIM_ENTRY
}
