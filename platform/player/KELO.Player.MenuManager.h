// The menu manager service: the built-in menus (only number 20 exists) and the menu tree
// that items registered under its IID join. Tests "show" an item as the player would (its
// show handler first, then its children) and "choose" one (its execute handler).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/player/KELO.Player.MenuItem.h"

class TPlayerMenuManager : public TKELOImplements<TInterfacedObjectEx, IKELOServiceMenuManager> {
 public:
  explicit TPlayerMenuManager(std::shared_ptr<TPlayerFaults> AFaults);

  // The built-in menu of that number, or empty.
  TKELOPtr<TPlayerMenuItem> BuiltInMenu(int32_t AID) const;
  // Items registered without a stand-in parent, in order.
  std::vector<TKELOPtr<TPlayerMenuItem>> TopLevelItems() const;

  // Calls the item's show handler (property 7, IKELOActionEvent.OnExecute with the item as
  // data), then answers its children. Answers false in AShownHandler when it had none.
  std::vector<TKELOPtr<TPlayerMenuItem>> Show(TPlayerMenuItem& AItem, bool* AShownHandler = nullptr);
  // Calls the item's execute handler (property 6) with the item as data; false when it has none.
  bool Choose(TPlayerMenuItem& AItem);

  // Called by the core for IKELOCore.AddExtension under this service's IID: the item joins
  // its parent (property 11) or the top level. False for an object that is no stand-in item.
  bool Register(IUnknown* AExtension);
  // Empties the tree (every built-in menu's children, the top-level items).
  void ReleaseAll();

  // IKELOServiceMenuManager: an unknown number answers E_INVALIDARG.
  HRESULT KELO_CALL GetBuiltInMenu(int32_t ID, IKELOMenuItem** Item) noexcept override;  // 3

 protected:
  ~TPlayerMenuManager() override = default;

 private:
  std::shared_ptr<TPlayerFaults> FFaults;
  std::map<int32_t, TKELOPtr<TPlayerMenuItem>> FBuiltIn;
  mutable std::mutex FLock;
  std::vector<TKELOPtr<TPlayerMenuItem>> FTopLevel;
};
