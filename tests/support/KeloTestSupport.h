// Helpers shared by the test suites: the built module loaded, slots called by number, a
// registered object found, the texts the player and the web service use to name tracks and discs,
// and bytes as the tests' ANSI code page holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/loader/KeloModule.h"
#include "sdk/apiPlugin.h"
#include "sdk/apiWrappers.Object.h"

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

// The first of Objects (say, what the plugin registered for a service) that has TInterface;
// empty when none has.
template <class TInterface>
TKELOPtr<TInterface> FirstWith(const std::vector<TKELOPtr<IUnknown>>& Objects) {
  for (const TKELOPtr<IUnknown>& Object : Objects)
    if (TKELOPtr<TInterface> Found = Object.Query<TInterface>()) return Found;
  return {};
}

// UTF-8 of a UTF-16 text, for messages.
std::string Narrow(std::u16string_view Text);

// The track URI of track number Number (1-based) on the drive lettered Letter ('D').
std::u16string TrackURI(char16_t Letter, int32_t Number);

// The web service's addresses of a disc and of a release, as the plugin asks for them.
std::u16string DiscURL(const std::u16string& DiscID);
std::u16string ReleaseURL(const std::u16string& ReleaseID);

// Bytes written for Windows-1252 (its undefined bytes as the C1 controls of the same value) in the
// ANSI code page the tests run under: unchanged on a Windows-1252 system, UTF-8 natively.
std::string AnsiOfWindows1252(std::string_view Bytes);
