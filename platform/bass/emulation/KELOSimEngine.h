// The stand-in of the process: the emulation and its recorder behind one lock, since the player
// calls from many threads. Every vendor function runs through Run; the control API reaches the
// two parts through WithEmulation and WithRecorder.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/bass/emulation/KELOSimEmulation.h"
#include "platform/bass/recorder/KELOSimRecorder.h"
#include "platform/bass/simulated/KELOSimDescription.h"

// A call's arguments as the call log keeps them: numbers as they are, a float as its bits, a
// pointer (buffer or record) as 0; the first three.
template <class... TArguments>
KELOSimCall KELOSimLoggedCall(int32_t Function, TArguments... Arguments) {
  [[maybe_unused]] const auto Logged = [](auto Value) -> uint64_t {  // unused by calls without arguments
    using TValue = decltype(Value);
    if constexpr (std::is_pointer_v<TValue>) {
      return 0;
    } else if constexpr (std::is_floating_point_v<TValue>) {
      const float Single = static_cast<float>(Value);
      uint32_t Bits;
      std::memcpy(&Bits, &Single, sizeof Bits);
      return Bits;
    } else {
      return static_cast<uint64_t>(Value);
    }
  };
  const uint64_t Values[] = {Logged(Arguments)..., 0, 0, 0};
  return KELOSimCall{Function, 0, Values[0], Values[1], Values[2], 0};
}

class TKELOSimEngine {
 public:
  static TKELOSimEngine& Instance();

  // One vendor call: the wait while its function is held, the failure switch, else the
  // emulation's Body; then the thread's error code and the record. Nothing thrown inside gets out
  // (allocation is all that can fail: BASS_ERROR_MEM).
  template <class TResult, class TBody>
  TResult Run(KELOSimCall Call, TResult Failure, TBody&& Body) noexcept {
    std::unique_lock Guard(FLock);
    WaitWhileHeld(Guard, Call.Function);
    TKELOSimAnswer Answer;
    TResult Result = Failure;
    try {
      if (!FRecorder.SwitchFires(Call.Function, Answer.ErrorCode)) Result = Body(FEmulation, Answer);
    } catch (...) {
      Result = Failure;
      Answer = TKELOSimAnswer{BASS_ERROR_MEM, {}};
    }
    TKELOSimEmulation::SetLastError(Answer.ErrorCode);
    Call.ErrorCode = Answer.ErrorCode;
    if constexpr (std::is_pointer_v<TResult>)
      Call.Result = Result ? 1 : 0;
    else
      Call.Result = static_cast<uint64_t>(Result);
    FRecorder.Record(Call, Answer.Effects);
    return Result;
  }

  template <class TBody>
  auto WithEmulation(TBody&& Body) {
    std::lock_guard Guard(FLock);
    return Body(FEmulation);
  }
  template <class TBody>
  auto WithRecorder(TBody&& Body) {
    std::lock_guard Guard(FLock);
    return Body(FRecorder);
  }

  // Back to the state at load, switches, counters and logs included.
  void Reset();
  // Every failure switch, hold and injected fault off.
  void ClearFailures();

  // Holds the callers of Function at its entry, or lets them go on; false for an unknown function.
  bool SetHold(int32_t Function, bool Held);
  // Whether a caller waits in Function's hold, waiting up to Timeout for one to arrive.
  bool AwaitHeldCaller(int32_t Function, std::chrono::milliseconds Timeout);

  // Adds all of them or, when a letter is taken or an image cannot be opened, none; Message then
  // says which ("NAME:LINE: ...").
  bool AddDrives(const std::vector<TKELOSimDriveDescription>& Drives, const std::string& Name, std::string& Message);
  // A drive holding a disc image; Letter -1 takes the first free letter from D on. Answers the
  // drive's index, or -1 with the reason in Message.
  int32_t AddImageDrive(int32_t Letter, const std::string& Path, std::string& Message);
  // The machine's drives not added yet, each at the first free letter from D on; answers how many.
  int32_t AddSystemDrives();

 private:
  TKELOSimEngine() = default;

  // Waits with the lock given up, so every other call goes on meanwhile.
  void WaitWhileHeld(std::unique_lock<std::mutex>& Guard, int32_t Function) noexcept;

  std::mutex FLock;
  std::condition_variable FHoldsChanged;  // a hold set or lifted, a caller arrived in one
  TKELOSimEmulation FEmulation;
  TKELOSimRecorder FRecorder;
};
