// How kelo-host ends: its exit codes, and the failure that carries a message to one of them.
#pragma once

#include <string>

constexpr int KeloHostExitOK = 0;
constexpr int KeloHostExitFailed = 1;  // the command ran and failed (no drive, no disc, bad URI, a track of a disc, ...)
constexpr int KeloHostExitUsage = 2;   // wrong arguments
constexpr int KeloHostExitModule = 3;  // the plugin could not be loaded or started

// A failure that ends the program with a message and an exit code (inside kelo-host only).
struct EKeloHostFailure {
  std::string Message;
  int ExitCode = KeloHostExitFailed;
};
