// Small counted objects the tests hand to the stand-in in the plugin's place.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/player/KELO.Player.h"
#include "sdk/apiActions.h"
#include "sdk/apiInternet.h"
#include "tests/support/KeloRecordingHTTPEvents.h"

// An action handler running a test's function; counts its own destruction.
class TTestAction : public TKELOImplements<TInterfacedObjectEx, IKELOActionEvent> {
 public:
  explicit TTestAction(std::function<void(IUnknown*)> ABody = {}, std::atomic<int>* ADestroyed = nullptr)
      : FBody(std::move(ABody)), FDestroyed(ADestroyed) {}
  void KELO_CALL OnExecute(IUnknown* Data) noexcept override {
    ++Calls;
    if (FBody) FBody(Data);
  }
  std::atomic<int> Calls{0};

 protected:
  ~TTestAction() override {
    if (FDestroyed) ++*FDestroyed;
  }

 private:
  std::function<void(IUnknown*)> FBody;
  std::atomic<int>* FDestroyed;
};
