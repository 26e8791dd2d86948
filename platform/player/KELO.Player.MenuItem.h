// The host menu item: a property list (caption 3, execute handler 6, show handler 7,
// parent 11, availability 12, any other) with children. An item joins its parent's children
// when it is registered with the menu manager (IKELOCore.AddExtension), not when property 11
// is written.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/player/KELO.Player.PropertyList.h"
#include "sdk/apiMenu.h"

class TPlayerMenuItem : public TPlayerPropertyListOf<IKELOMenuItem> {
 public:
  // ABuiltIn: a built-in menu, owned by the menu manager and not counted as alive.
  explicit TPlayerMenuItem(std::shared_ptr<TPlayerFaults> AFaults = nullptr, bool ABuiltIn = false);
  static TKELOPtr<TPlayerMenuItem> Create();

  bool IsBuiltIn() const noexcept { return FBuiltIn; }
  std::u16string Caption() const { return FStore.Text(KELOMenuItemProperty::Caption); }
  std::optional<int32_t> Availability() const { return FStore.Int32(KELOMenuItemProperty::Availability); }
  TKELOPtr<IUnknown> ExecuteHandler() const { return FStore.Object(KELOMenuItemProperty::ExecuteHandler); }
  TKELOPtr<IUnknown> ShowHandler() const { return FStore.Object(KELOMenuItemProperty::ShowHandler); }
  // The stand-in item written as property 11; empty when none or a foreign object.
  TKELOPtr<TPlayerMenuItem> Parent() const;
  std::vector<TKELOPtr<TPlayerMenuItem>> Children() const;
  // How often DeleteChildren was called on this item.
  int32_t DeleteChildrenCalls() const;

  // Tree maintenance by the menu manager.
  void AppendChild(const TKELOPtr<TPlayerMenuItem>& AChild);
  // Removes every child, and theirs in turn; the removed items are released.
  void RemoveChildren();

  // IKELOMenuItem
  HRESULT KELO_CALL DeleteChildren() noexcept override;  // 14

  // A stand-in menu item behind an interface pointer, or null.
  static TPlayerMenuItem* From(IUnknown* AObj) noexcept;

 protected:
  ~TPlayerMenuItem() override = default;

 private:
  bool FBuiltIn;
  mutable std::mutex FTreeLock;
  std::vector<TKELOPtr<TPlayerMenuItem>> FChildren;
  int32_t FDeleteChildrenCalls = 0;
};
