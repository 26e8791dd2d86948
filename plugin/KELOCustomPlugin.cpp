/*
 * Startup checks Core before storing it, so a refused call leaves the stored core as it was.
 */
#include "plugin/KELOCustomPlugin.h"

#include "sdk/apiWrappers.Core.h"

HRESULT KELO_CALL TKELOCustomPlugin::Startup(IKELOCore* Core) noexcept {
  if (!Core) return E_INVALIDARG;
  TKELOAPIWrappers::Initialize(Core);
  return S_OK;
}

void KELO_CALL TKELOCustomPlugin::Shutdown() noexcept { TKELOAPIWrappers::Finalize(); }
