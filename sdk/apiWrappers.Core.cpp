/*
 * Keeps one counted reference to the host's core in an atomic pointer and builds the module's host
 * calls on it. Initialize must run before the helpers that create objects or read the profile
 * path, since they raise without a core, while FindHostService just answers false. Objects travel
 * in TKELOPtr until they are complete, so an error on the way releases them.
 */
#include "sdk/apiWrappers.Core.h"

#include <atomic>
#include <limits>

namespace {

// Written only by Startup and Shutdown (and module unload); read by every helper on any thread.
std::atomic<IKELOCore*> StoredCore{nullptr};

// Drops the stored core when the module unloads without a Shutdown.
struct TStoredCoreAtUnload {
  // Defined after StoredCore in this file, so it is destroyed before it.
  ~TStoredCoreAtUnload() { TKELOAPIWrappers::Finalize(); }
} StoredCoreAtUnload;

}  // namespace

void TKELOAPIWrappers::Initialize(IKELOCore* Core) noexcept {
  // The new reference is taken before the old one is dropped, so storing the same core again
  // cannot bring its count to zero in between.
  if (Core) Core->AddRef();
  if (IKELOCore* Old = StoredCore.exchange(Core, std::memory_order_acq_rel)) Old->Release();
}

void TKELOAPIWrappers::Finalize() noexcept {
  if (IKELOCore* Old = StoredCore.exchange(nullptr, std::memory_order_acq_rel)) Old->Release();
}

void EnsureSucceeded(HRESULT Code, std::string_view Format) {
  if (!Failed(Code)) return;
  std::string Message(Format);
  // Only the first "%d" is replaced. E_POINTER, for example, turns "Cannot create object (%d)"
  // into "Cannot create object (-2147467261)".
  if (const auto At = Message.find("%d"); At != std::string::npos)
    Message.replace(At, 2, std::to_string(Code));
  throw EKELOError(Message);
}

TKELOPtr<IKELOCore> RequireCore() {
  TKELOPtr<IKELOCore> Core(StoredCore.load(std::memory_order_acquire));
  if (!Core) throw EKELOError("Plugin was not initialized");
  return Core;
}

void CreateHostObject(const TGUID& IID, void** Obj) {
  *Obj = nullptr;
  const TKELOPtr<IKELOCore> Core = RequireCore();
  // Held as IUnknown, though it is the IID's interface: only its count is touched here.
  TKELOPtr<IUnknown> Made;
  // If this raises, Made releases what it holds and the caller's pointer stays null.
  EnsureSucceeded(ResultWithObject(Core->NewObject(IID, Made.PutVoid()), Made), "Cannot create object (%d)");
  *Obj = Made.Detach();
}

bool FindHostService(const TGUID& IID, void** Service) noexcept {
  *Service = nullptr;
  const TKELOPtr<IKELOCore> Core(StoredCore.load(std::memory_order_acquire));
  if (!Core) return false;
  TKELOPtr<IUnknown> Found;
  // Services are found by asking the core itself for their interface.
  if (Failed(ResultWithObject(Core->QueryInterface(IID, Found.PutVoid()), Found))) return false;
  *Service = Found.Detach();
  return true;
}

std::u16string GetProfileFolder() {
  const TKELOPtr<IKELOCore> Core = RequireCore();
  TKELOPtr<IKELOString> Path;
  if (Failed(Core->QueryPath(KELO_PATH_PROFILE, Path.Put()))) throw EKELOError("Profile path is not found");
  return HostStringToText(Path.Get());
}

std::u16string HostStringToText(IKELOString* S) {
  if (!S) return {};
  const int32_t Length = S->GetLength();
  const char16_t* Chars = S->GetData();
  // The length comes from the host and not from a terminator, so zero characters inside the text
  // survive.
  if (Length <= 0 || !Chars) return {};
  return std::u16string(Chars, static_cast<size_t>(Length));
}

void NewHostString(const char16_t* Chars, int32_t Length, TKELOPtr<IKELOString>& S) {
  S.Reset();
  CreateHostObject(IKELOString::IID, S.PutVoid());
  // When this raises, S still holds the new string object.
  EnsureSucceeded(S->SetData(Chars, Length), "Cannot set data to IKELOString (%d)");
}

TKELOPtr<IKELOString> NewHostString(std::u16string_view Text) {
  // Checked before the cast to int32_t below, which could otherwise yield a negative or wrong
  // length.
  if (Text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EKELOError("Text too long for IKELOString");
  static constexpr char16_t Empty[] = u"";
  TKELOPtr<IKELOString> S;
  // An empty view may have a null data pointer, so SetData gets a real address with length 0.
  NewHostString(Text.empty() ? Empty : Text.data(), static_cast<int32_t>(Text.size()), S);
  return S;
}
