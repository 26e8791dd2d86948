// The Win32 build writes WAV only: it carries no FLAC library.
#include "tools/kelo-host/KeloHost.AudioFile.h"
#include "tools/kelo-host/KeloHost.Failure.h"

std::unique_ptr<TKeloHostAudioWriter> MakeFLACWriter(TKeloHostOutput&, const TKeloHostAudioFormat&,
                                                     const TKeloHostTags&, int64_t) {
  throw EKeloHostFailure{"FLAC: this build writes WAV only", KeloHostExitUsage};
}

bool HasFLAC() { return false; }
