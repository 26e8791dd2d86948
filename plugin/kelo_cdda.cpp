// The module's one export. Nothing else of the plugin runs at load.
#include "plugin/KELO.CDDA.Plugin.h"
#include "sdk/apiWrappers.Boundary.h"

#if defined(_WIN32)
#define KELO_EXPORT
#else
#define KELO_EXPORT __attribute__((visibility("default")))
#endif

extern "C" KELO_EXPORT HRESULT KELO_CALL KELOPluginGetHeader(IKELOPlugin** Header) noexcept {
  if (!Header) return E_UNEXPECTED;
  *Header = nullptr;
  return KELOGuard([&] {
    // The object's first reference is the host's.
    *Header = Make<TKELOCDDAPlugin>().Detach();
    return S_OK;
  });
}
