// The plugin object: its information strings, and the start-up that registers the objects
// through which the player reaches everything else.
#pragma once

#include <memory>

#include "plugin/KELOCustomPlugin.h"

class TKELOCDDAMenuController;

class TKELOCDDAPlugin : public TKELOCustomPlugin {
 public:
  TKELOCDDAPlugin();

  const char16_t* KELO_CALL GetInfoText(int32_t Index) noexcept override;
  uint32_t KELO_CALL GetCategoryMask() noexcept override;
  HRESULT KELO_CALL Startup(IKELOCore* Core) noexcept override;
  void KELO_CALL Shutdown() noexcept override;

 protected:
  ~TKELOCDDAPlugin() override;

 private:
  void RegisterObjects(IKELOCore* Core);

  std::unique_ptr<TKELOCDDAMenuController> FMenuController;
};
