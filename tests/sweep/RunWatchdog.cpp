/*
 * One thread sleeps until a run is armed, then waits for its deadline and ends the process with
 * code 3, while the other methods change the shared state under FLock and notify it.
 */
#include "tests/sweep/RunWatchdog.h"

#include <cstdio>
#include <cstdlib>

TRunWatchdog::TRunWatchdog() : FThread([this] { Watch(); }) {}

TRunWatchdog::~TRunWatchdog() {
  {
    const std::lock_guard<std::mutex> Lock(FLock);
    FStopping = true;
  }
  FChanged.notify_all();
  FThread.join();
}

void TRunWatchdog::Arm(std::string AName, std::chrono::milliseconds ABudget) {
  {
    const std::lock_guard<std::mutex> Lock(FLock);
    FName = std::move(AName);
    FDeadline = std::chrono::steady_clock::now() + ABudget;
    FArmed = true;
  }
  FChanged.notify_all();
}

void TRunWatchdog::Disarm() {
  {
    const std::lock_guard<std::mutex> Lock(FLock);
    FArmed = false;
  }
  FChanged.notify_all();
}

void TRunWatchdog::Watch() {
  std::unique_lock<std::mutex> Lock(FLock);
  while (!FStopping) {
    if (!FArmed) {
      FChanged.wait(Lock);
      continue;
    }
    const auto Deadline = FDeadline;
    // A timeout counts only while the same deadline is still armed; a run disarmed or armed anew
    // as the lock was retaken goes round the loop again.
    if (FChanged.wait_until(Lock, Deadline) == std::cv_status::timeout && FArmed && FDeadline == Deadline) {
      std::fprintf(stderr, "\n*** %s did not end within its time budget: it hangs\n", FName.c_str());
      std::fflush(stderr);
      std::_Exit(3);
    }
  }
}
