/*
 * Exports one C entry that builds a curl transport, passes ownership out through release() and
 * turns exceptions into null.
 */
#include "platform/http/KELO.Player.WebModule.h"

#include "platform/http/KELO.Player.CurlTransport.h"
#include "platform/http/KELO.Player.RateLimiter.h"
#include "runtime/KELO.Runtime.Text.h"

extern "C" __attribute__((visibility("default"))) IPlayerHTTPTransport* KeloHostNewWebTransport(
    const char* Origin, TPlayerWebNotice Notice) noexcept {
  try {
    auto Transport = std::make_unique<TPlayerCurlTransport>();
    if (Origin && *Origin) Transport->SetOriginOverride(UTF8ToText(Origin));
    // The limiter is process-wide, so a later non-null Notice replaces the earlier one for all
    // transports.
    if (Notice)
      TPlayerRateLimiter::Shared()->SetPacingNotice([Notice](const std::string& Text) { Notice(Text.c_str()); });
    return Transport.release();
  } catch (...) {
    return nullptr;
  }
}
