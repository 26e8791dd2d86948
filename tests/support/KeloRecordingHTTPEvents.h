// The events of an HTTP client transfer, recorded as text in the order they came: the handler a
// test hands the player stand-in's HTTP client service, or the plugin's place in it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/player/KELO.Player.h"
#include "sdk/apiInternet.h"

// "accept <type> <size>", "progress <done>/<total>", and "complete none <canceled 0/1>" or
// "complete <code> <message> <canceled 0/1>" ("complete <code> <message> | <details> ..." with
// WithDetails). Events may come from any thread.
class TRecordingHTTPEvents : public TKELOImplements<TInterfacedObjectEx, IKELOHTTPClientEvents> {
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
      if (WithDetails) Error += " | " + PlayerUTF8(PlayerTextOf(Details.Get()));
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

  bool Refuse = false;       // OnAccept refuses the body
  bool WithDetails = false;  // the completion's error details are recorded too
  TKELOPtr<IKELOErrorInfo> Kept;  // the error object, as the plugin's handler keeps it

 protected:
  ~TRecordingHTTPEvents() override = default;

 private:
  void Note(std::string Event) {
    std::lock_guard Guard(FLock);
    FEvents.push_back(std::move(Event));
  }
  std::mutex FLock;
  std::vector<std::string> FEvents;
};
