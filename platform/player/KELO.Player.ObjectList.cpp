/*
 * Stores reference-counted objects in a vector, with FLock taken around each access to it. Add and
 * Insert share one path and one fault site, while Append goes round both. Releasing an entry can
 * run its destructor, so the methods that remove or replace entries carry the old reference out of
 * the locked scope before dropping it.
 */
#include "platform/player/KELO.Player.ObjectList.h"

#include "platform/player/KELO.Player.Text.h"
#include "sdk/apiWrappers.Boundary.h"

TPlayerObjectList::TPlayerObjectList(std::shared_ptr<TPlayerFaults> AFaults)
    : TKELOImplements(TPlayerObjectKind::ObjectList, std::move(AFaults)) {}

TKELOPtr<TPlayerObjectList> TPlayerObjectList::Create() { return Make<TPlayerObjectList>(); }

std::vector<TKELOPtr<IUnknown>> TPlayerObjectList::Entries() const {
  std::lock_guard Guard(FLock);
  return FItems;
}

std::vector<std::u16string> TPlayerObjectList::Texts() const {
  std::vector<std::u16string> Result;
  for (const auto& Item : Entries()) Result.push_back(PlayerTextOf(Item.Get()));
  return Result;
}

void TPlayerObjectList::Append(IUnknown* AObj) {
  std::lock_guard Guard(FLock);
  FItems.emplace_back(AObj);
}

HRESULT KELO_CALL TPlayerObjectList::Add(IUnknown* Obj) noexcept { return Insert(GetCount(), Obj); }

HRESULT KELO_CALL TPlayerObjectList::Clear() noexcept {
  std::vector<TKELOPtr<IUnknown>> Dropped;
  {
    std::lock_guard Guard(FLock);
    Dropped.swap(FItems);
  }
  return S_OK;  // the entries are released outside the lock
}

HRESULT KELO_CALL TPlayerObjectList::Delete(int32_t Index) noexcept {
  // Declared before Guard and therefore destroyed after the unlock; swapping the two declarations
  // would release the entry under the lock.
  TKELOPtr<IUnknown> Dropped;
  std::lock_guard Guard(FLock);
  if (Index < 0 || static_cast<size_t>(Index) >= FItems.size()) return E_INVALIDARG;
  Dropped = std::move(FItems[static_cast<size_t>(Index)]);
  FItems.erase(FItems.begin() + Index);
  return S_OK;
}

HRESULT KELO_CALL TPlayerObjectList::Insert(int32_t Index, IUnknown* Obj) noexcept {
  if (!Obj) return E_POINTER;
  if (const HRESULT Fault = CheckCall(TPlayerCallSite::ObjectListAdd); Failed(Fault)) return Fault;
  return KELOGuard([&]() -> HRESULT {
    std::lock_guard Guard(FLock);
    // The count itself is a valid index here: with three entries, 3 appends and 4 gives
    // E_INVALIDARG.
    if (Index < 0 || static_cast<size_t>(Index) > FItems.size()) return E_INVALIDARG;
    FItems.insert(FItems.begin() + Index, TKELOPtr<IUnknown>(Obj));
    return S_OK;
  });
}

int32_t KELO_CALL TPlayerObjectList::GetCount() noexcept {
  std::lock_guard Guard(FLock);
  return static_cast<int32_t>(FItems.size());
}

HRESULT KELO_CALL TPlayerObjectList::GetObject(int32_t Index, const TGUID& IID, void** Obj) noexcept {
  if (!Obj) return E_POINTER;
  *Obj = nullptr;
  TKELOPtr<IUnknown> Item;
  {
    std::lock_guard Guard(FLock);
    if (Index < 0 || static_cast<size_t>(Index) >= FItems.size()) return E_INVALIDARG;
    // The copy holds its own reference, so the entry survives a concurrent Delete while its
    // QueryInterface runs without the lock.
    Item = FItems[static_cast<size_t>(Index)];
  }
  return Item->QueryInterface(IID, Obj);
}

HRESULT KELO_CALL TPlayerObjectList::SetObject(int32_t Index, IUnknown* Obj) noexcept {
  if (!Obj) return E_POINTER;
  // Takes the new reference first; after the swap it holds the old entry, which is released once
  // Guard has unlocked.
  TKELOPtr<IUnknown> Replaced(Obj);
  std::lock_guard Guard(FLock);
  if (Index < 0 || static_cast<size_t>(Index) >= FItems.size()) return E_INVALIDARG;
  FItems[static_cast<size_t>(Index)].Swap(Replaced);
  return S_OK;
}
