#include "platform/player/KELO.Player.MenuItem.h"

#include "sdk/apiWrappers.Boundary.h"

TPlayerMenuItem::TPlayerMenuItem(std::shared_ptr<TPlayerFaults> AFaults, bool ABuiltIn)
    : TPlayerPropertyListOf(TPlayerObjectKind::MenuItem, std::move(AFaults), !ABuiltIn), FBuiltIn(ABuiltIn) {}

TKELOPtr<TPlayerMenuItem> TPlayerMenuItem::Create() { return Make<TPlayerMenuItem>(); }

TPlayerMenuItem* TPlayerMenuItem::From(IUnknown* AObj) noexcept {
  if (!AObj) return nullptr;
  TKELOPtr<IKELOMenuItem> Item;
  if (Failed(AObj->QueryInterface(IKELOMenuItem::IID, Item.PutVoid())) || !Item) return nullptr;
  // The item stays alive through the caller's reference to AObj.
  return dynamic_cast<TPlayerMenuItem*>(Item.Get());
}

TKELOPtr<TPlayerMenuItem> TPlayerMenuItem::Parent() const {
  TKELOPtr<IUnknown> Obj = FStore.Object(KELOMenuItemProperty::Parent);
  return TKELOPtr<TPlayerMenuItem>(From(Obj.Get()));
}

std::vector<TKELOPtr<TPlayerMenuItem>> TPlayerMenuItem::Children() const {
  std::lock_guard Guard(FTreeLock);
  return FChildren;
}

int32_t TPlayerMenuItem::DeleteChildrenCalls() const {
  std::lock_guard Guard(FTreeLock);
  return FDeleteChildrenCalls;
}

void TPlayerMenuItem::AppendChild(const TKELOPtr<TPlayerMenuItem>& AChild) {
  std::lock_guard Guard(FTreeLock);
  FChildren.push_back(AChild);
}

void TPlayerMenuItem::RemoveChildren() {
  std::vector<TKELOPtr<TPlayerMenuItem>> Removed;
  {
    std::lock_guard Guard(FTreeLock);
    Removed.swap(FChildren);
  }
  // A removed item leaves the menu with its whole subtree; this also breaks the cycle of a
  // child holding its parent (property 11) while the parent holds the child.
  for (auto& Child : Removed) Child->RemoveChildren();
}

HRESULT KELO_CALL TPlayerMenuItem::DeleteChildren() noexcept {
  if (const HRESULT Fault = CheckCall(TPlayerCallSite::MenuDeleteChildren); Failed(Fault)) return Fault;
  return KELOGuard([&]() -> HRESULT {
    {
      std::lock_guard Guard(FTreeLock);
      ++FDeleteChildrenCalls;
    }
    RemoveChildren();
    return S_OK;
  });
}
