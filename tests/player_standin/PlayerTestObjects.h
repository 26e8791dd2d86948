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

// Transfer events as text, in order: "accept <type> <size>", "progress <done>/<total>",
// "complete <error code or none> <canceled 0/1>".
class TTestEvents : public TKELOImplements<TInterfacedObjectEx, IKELOHTTPClientEvents> {
 public:
  void KELO_CALL OnAccept(IKELOString* ContentType, int64_t ContentSize, KELOBool* Allow) noexcept override {
    Note("accept " + PlayerUTF8(PlayerTextOf(ContentType)) + " " + std::to_string(ContentSize));
    if (Refuse) *Allow = KELO_FALSE;
  }
  void KELO_CALL OnComplete(IKELOErrorInfo* ErrorInfo, KELOBool Canceled) noexcept override {
    std::string Error = "none";
    if (ErrorInfo) {
      int32_t Code = 0;
      TKELOPtr<IKELOString> Message, Details;
      ErrorInfo->GetInfo(&Code, Message.Put(), Details.Put());
      Error = std::to_string(Code) + " " + PlayerUTF8(PlayerTextOf(Message.Get()));
      Kept = TKELOPtr<IKELOErrorInfo>(ErrorInfo);
    }
    Note("complete " + Error + " " + (Canceled ? "1" : "0"));
  }
  void KELO_CALL OnProgress(int64_t Downloaded, int64_t Total) noexcept override {
    Note("progress " + std::to_string(Downloaded) + "/" + std::to_string(Total));
  }
  std::vector<std::string> Events() {
    std::lock_guard Guard(FLock);
    return FEvents;
  }
  bool Refuse = false;
  TKELOPtr<IKELOErrorInfo> Kept;  // the error object, as the plugin's handler keeps it

 protected:
  ~TTestEvents() override = default;

 private:
  void Note(std::string Event) {
    std::lock_guard Guard(FLock);
    FEvents.push_back(std::move(Event));
  }
  std::mutex FLock;
  std::vector<std::string> FEvents;
};
