// Helpers shared by the test suites.
#pragma once

#include <memory>
#include <string>

#include "platform/loader/KeloModule.h"
#include "sdk/apiPlugin.h"

// The plugin module built beside the test program, loaded as the player loads it.
class TLoadedPlugin {
 public:
  TLoadedPlugin();
  bool Loaded() const { return FModule.Loaded() && FGetHeader; }
  const std::string& Error() const { return FModule.Error(); }
  TKELOPluginGetHeader GetHeader() const { return FGetHeader; }

 private:
  TKeloModule FModule;
  TKELOPluginGetHeader FGetHeader = nullptr;
};

// Calls slot Index of an interface by its position in the table, as a host compiled elsewhere
// would: the declaration's order is what is being checked.
template <class TResult, class... TArgs>
TResult CallSlot(void* Interface, int Index, TArgs... Args) {
  using TSlot = TResult(KELO_CALL*)(void*, TArgs...);
  TSlot* Table = *static_cast<TSlot**>(Interface);
  return Table[Index](Interface, Args...);
}

// UTF-8 of a UTF-16 text, for messages.
std::string Narrow(std::u16string_view Text);

// Bytes written for Windows-1252 (its undefined bytes as the C1 controls of the same value) in the
// ANSI code page the tests run under: unchanged on a Windows-1252 system, UTF-8 natively.
std::string AnsiOfWindows1252(std::string_view Bytes);
