// libFuzzer's entry for one target, chosen by KELO_FUZZ_ENTRY. A broken property or an
// exception leaving the parser is reported and aborts, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "fuzz/KELO.Fuzz.Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    KELO_FUZZ_ENTRY(Data, Size);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s: %s\n", KELO_FUZZ_NAME, Error.what());
    std::abort();
  } catch (...) {
    std::fprintf(stderr, "%s: an exception that is no std::exception\n", KELO_FUZZ_NAME);
    std::abort();
  }
  return 0;
}
