#include "platform/http/KELO.Player.WebModule.h"

#include "platform/http/KELO.Player.CurlTransport.h"
#include "runtime/KELO.Runtime.Text.h"

extern "C" __attribute__((visibility("default"))) IPlayerHTTPTransport* KeloHostNewWebTransport(
    const char* Origin) noexcept {
  try {
    auto Transport = std::make_unique<TPlayerCurlTransport>();
    if (Origin && *Origin) Transport->SetOriginOverride(UTF8ToText(Origin));
    return Transport.release();
  } catch (...) {
    return nullptr;
  }
}
