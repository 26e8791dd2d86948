// The plugin object the player receives from KELOPluginGetHeader.
#pragma once

#include "sdk/apiCore.h"

struct IKELOPlugin : IUnknown {
  static constexpr TGUID IID = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
  // Zero-terminated UTF-16 text owned by the plugin, valid while the module is loaded; null
  // for an index without a text.
  virtual const char16_t* KELO_CALL GetInfoText(int32_t Index) noexcept = 0;        // 3
  virtual uint32_t KELO_CALL GetCategoryMask() noexcept = 0;                        // 4
  virtual HRESULT KELO_CALL Startup(IKELOCore* Core) noexcept = 0;                  // 5
  virtual void KELO_CALL Shutdown() noexcept = 0;                                   // 6
  virtual void KELO_CALL Notify(int32_t Notification, IUnknown* Data) noexcept = 0;  // 7
};

// The module's one export.
using TKELOPluginGetHeader = HRESULT(KELO_CALL*)(IKELOPlugin** Header);
