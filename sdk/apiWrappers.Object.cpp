#include "sdk/apiWrappers.Object.h"

namespace {

HRESULT AnswerQuery(void* Found, void** Obj) noexcept {
  if (!Obj) return E_POINTER;
  *Obj = Found;
  if (!Found) return E_NOINTERFACE;
  // Every interface of the object shares slots 1 and 2, so any of them adds the reference.
  static_cast<IUnknown*>(Found)->AddRef();
  return S_OK;
}

}  // namespace

HRESULT KELO_CALL TInterfacedObjectEx::QueryInterface(const TGUID& IID, void** Obj) noexcept {
  return AnswerQuery(FindInterface(IID), Obj);
}

uint32_t TInterfacedObjectEx::AddReference() noexcept {
  return static_cast<uint32_t>(FRefCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32_t TInterfacedObjectEx::ReleaseReference() noexcept {
  // acq_rel: every other thread's last use of the object happens before its destruction
  // (a separate acquire fence would do the same, but ThreadSanitizer does not see fences).
  const int32_t Left = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (Left == 0) {
    // References the destructor takes and drops on the object must not destroy it again.
    FRefCount.store(1, std::memory_order_relaxed);
    delete this;
  }
  return static_cast<uint32_t>(Left);
}
