// The player's menus.
#pragma once

#include "sdk/apiObjects.h"

// A menu item is a property list with one slot of its own.
struct IKELOMenuItem : IKELOPropertyList {
  static constexpr TGUID IID = KELOIID("KELOMenuItem");
  using TParent = IKELOPropertyList;
  virtual HRESULT KELO_CALL DeleteChildren() noexcept = 0;  // 14
};

// Menu item property numbers.
namespace KELOMenuItemProperty {
constexpr int32_t Caption = 3;           // IKELOString
constexpr int32_t ExecuteHandler = 6;    // IKELOActionEvent
constexpr int32_t ShowHandler = 7;       // IKELOActionEvent
constexpr int32_t Parent = 11;           // IKELOMenuItem
constexpr int32_t Availability = 12;     // Int32
}  // namespace KELOMenuItemProperty

// The built-in menu that carries the "CD/DVD" entry.
constexpr int32_t KELO_BUILTIN_MENU_CDDA = 20;

struct IKELOServiceMenuManager : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOSrvMenuMngr");
  virtual HRESULT KELO_CALL GetBuiltInMenu(int32_t ID, IKELOMenuItem** Item) noexcept = 0;  // 3
};
