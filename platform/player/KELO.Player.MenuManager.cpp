/*
 * Keeps a tree of menu items and plays the user's part in it by running the handlers stored in an
 * item's property list. Register hangs an item under its parent or in FTopLevel; Show and Choose
 * go through RunHandler, which looks the handler up at the time of the call. FLock guards
 * FTopLevel alone, as each item locks its own children. ReleaseAll has to unlink the children
 * because parent and child hold references to each other.
 */
#include "platform/player/KELO.Player.MenuManager.h"

#include "sdk/apiActions.h"

TPlayerMenuManager::TPlayerMenuManager(std::shared_ptr<TPlayerFaults> AFaults) : FFaults(std::move(AFaults)) {
  FBuiltIn[KELO_BUILTIN_MENU_CDDA] = Make<TPlayerMenuItem>(FFaults, true);
}

TKELOPtr<TPlayerMenuItem> TPlayerMenuManager::BuiltInMenu(int32_t AID) const {
  // No lock is needed: FBuiltIn is filled in the constructor and its entries are not replaced
  // afterwards.
  auto Found = FBuiltIn.find(AID);
  return Found == FBuiltIn.end() ? nullptr : Found->second;
}

std::vector<TKELOPtr<TPlayerMenuItem>> TPlayerMenuManager::TopLevelItems() const {
  std::lock_guard Guard(FLock);
  return FTopLevel;
}

namespace {

// Calls the handler stored under PropertyID, with the item as data; false when there is none.
bool RunHandler(TPlayerMenuItem& Item, int32_t PropertyID) {
  TKELOPtr<IUnknown> Stored = Item.Properties().Object(PropertyID);
  if (!Stored) return false;
  TKELOPtr<IKELOActionEvent> Handler;
  if (Failed(Stored->QueryInterface(IKELOActionEvent::IID, Handler.PutVoid())) || !Handler) return false;
  TKELOPtr<TPlayerMenuItem> KeepAlive(&Item);  // the handler may delete the item from its menu
  Handler->OnExecute(static_cast<IKELOMenuItem*>(&Item));
  return true;
}

}  // namespace

std::vector<TKELOPtr<TPlayerMenuItem>> TPlayerMenuManager::Show(TPlayerMenuItem& AItem, bool* AShownHandler) {
  const bool Ran = RunHandler(AItem, KELOMenuItemProperty::ShowHandler);
  if (AShownHandler) *AShownHandler = Ran;
  // Read after the handler has run, so the answer reflects children it added or deleted.
  return AItem.Children();
}

bool TPlayerMenuManager::Choose(TPlayerMenuItem& AItem) { return RunHandler(AItem, KELOMenuItemProperty::ExecuteHandler); }

bool TPlayerMenuManager::Register(IUnknown* AExtension) {
  TKELOPtr<TPlayerMenuItem> Item(TPlayerMenuItem::From(AExtension));
  if (!Item) return false;
  if (TKELOPtr<TPlayerMenuItem> Parent = Item->Parent()) {
    Parent->AppendChild(Item);
  } else {
    std::lock_guard Guard(FLock);
    FTopLevel.push_back(Item);
  }
  return true;
}

void TPlayerMenuManager::ReleaseAll() {
  // The list is moved out first so that the items are unlinked and released without FLock held.
  std::vector<TKELOPtr<TPlayerMenuItem>> TopLevel;
  {
    std::lock_guard Guard(FLock);
    TopLevel.swap(FTopLevel);
  }
  for (auto& Item : TopLevel) Item->RemoveChildren();
  for (auto& [ID, Menu] : FBuiltIn) Menu->RemoveChildren();
}

HRESULT KELO_CALL TPlayerMenuManager::GetBuiltInMenu(int32_t ID, IKELOMenuItem** Item) noexcept {
  if (!Item) return E_POINTER;
  *Item = nullptr;
  if (const HRESULT Fault = FFaults->CheckCall(TPlayerCallSite::MenuGetBuiltIn); Failed(Fault)) return Fault;
  auto Found = FBuiltIn.find(ID);
  if (Found == FBuiltIn.end()) return E_INVALIDARG;
  HandOut(Found->second, Item);
  return S_OK;
}
