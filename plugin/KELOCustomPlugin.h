// The base of plugin objects: the IKELOPlugin slots with the frame's own start-up and
// shut-down (storing and dropping the core). A plugin overrides the slots it changes and
// calls these for the base behaviour.
#pragma once

#include "sdk/apiPlugin.h"
#include "sdk/apiWrappers.Object.h"

class TKELOCustomPlugin : public TKELOImplements<TInterfacedObjectEx, IKELOPlugin> {
 public:
  // Makes Core the stored core. A missing core is refused with E_INVALIDARG, since nothing
  // the plugin registers could reach the host without it.
  HRESULT KELO_CALL Startup(IKELOCore* Core) noexcept override;
  // Drops the stored core.
  void KELO_CALL Shutdown() noexcept override;
  void KELO_CALL Notify(int32_t Notification, IUnknown* Data) noexcept override {}

 protected:
  ~TKELOCustomPlugin() override = default;
};
