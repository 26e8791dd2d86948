// The stored core (the module's one reference to the host's core) and the helpers built on
// it. Every helper raises EKELOError with the messages below; none catches anything.
#pragma once

#include <string>
#include <string_view>

#include "sdk/apiCore.h"
#include "sdk/apiWrappers.Object.h"

class TKELOAPIWrappers {
 public:
  TKELOAPIWrappers() = delete;
  // Makes Core the stored core, holding one reference and releasing any earlier one.
  static void Initialize(IKELOCore* Core) noexcept;
  // Empties the stored core.
  static void Finalize() noexcept;
};

// Raises Format, with "%d" replaced by Code as a signed decimal, when Code is a failure.
void EnsureSucceeded(HRESULT Code, std::string_view Format);

// A counted copy of the stored core; raises "Plugin was not initialized" when none is stored.
TKELOPtr<IKELOCore> RequireCore();

// IKELOCore.NewObject; a failure raises "Cannot create object (%d)", and so does a success
// without an object (with E_POINTER).
void CreateHostObject(const TGUID& IID, void** Obj);
template <class I>
TKELOPtr<I> CreateHostObject() {
  TKELOPtr<I> Obj;
  CreateHostObject(I::IID, Obj.PutVoid());
  return Obj;
}

// The host's service of that identifier: false (no error) without a stored core or service,
// and when the host answers success without one.
bool FindHostService(const TGUID& IID, void** Service) noexcept;
template <class I>
TKELOPtr<I> FindHostService() noexcept {
  TKELOPtr<I> Service;
  FindHostService(I::IID, Service.PutVoid());
  return Service;
}

// The profile folder exactly as the host reports it (ending in a path separator); a failure
// raises "Profile path is not found".
std::u16string GetProfileFolder();

// The text of a host string; an empty reference gives empty text. Raises only when the text
// cannot be copied (out of memory): no text is ever silently lost.
std::u16string HostStringToText(IKELOString* S);

// A new host string of Length UTF-16 units; a failing SetData raises
// "Cannot set data to IKELOString (%d)".
void NewHostString(const char16_t* Chars, int32_t Length, TKELOPtr<IKELOString>& S);
TKELOPtr<IKELOString> NewHostString(std::u16string_view Text);
