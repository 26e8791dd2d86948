#include "fuzz/KELO.Fuzz.Host.h"

#include "sdk/apiWrappers.Core.h"

namespace {

class TFuzzHost {
 public:
  TFuzzHost() : FCore(TPlayerCore::Create()) {
    // The targets need no profile folder; dropping the one the core made leaves nothing behind
    // in the temporary folder, whichever way the process ends.
    FCore->SetProfileFolder(u"");
    TKELOAPIWrappers::Initialize(FCore.Get());
  }
  ~TFuzzHost() {
    TKELOAPIWrappers::Finalize();
    FCore->ReleaseAll();
  }
  TPlayerCore& Core() noexcept { return *FCore.Get(); }

 private:
  TKELOPtr<TPlayerCore> FCore;
};

}  // namespace

TPlayerCore& FuzzCore() {
  static TFuzzHost Host;
  return Host.Core();
}
