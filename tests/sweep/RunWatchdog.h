// A time budget for runs that might hang: when an armed run has not ended by its deadline the
// program names it and ends, since a thread stuck inside the plugin cannot be taken back.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class TRunWatchdog {
 public:
  TRunWatchdog();
  ~TRunWatchdog();
  TRunWatchdog(const TRunWatchdog&) = delete;
  TRunWatchdog& operator=(const TRunWatchdog&) = delete;

  void Arm(std::string AName, std::chrono::milliseconds ABudget);
  void Disarm();

 private:
  void Watch();

  std::mutex FLock;
  std::condition_variable FChanged;
  bool FArmed = false;
  bool FStopping = false;
  std::string FName;
  std::chrono::steady_clock::time_point FDeadline;
  std::thread FThread;  // last: starts once the rest is set up
};
