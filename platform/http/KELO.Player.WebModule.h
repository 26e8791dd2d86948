// The entry of the web transport module (kelo_host_web), which the command-line player loads
// only when it makes its first web request.
#pragma once

#include "platform/player/KELO.Player.HTTPTransport.h"

// The exported entry's name and type: a new libcurl transport sending every URL to Origin
// (UTF-8, empty: where the URL points), owned by the caller; null when it cannot be made.
constexpr const char* PlayerWebModuleEntry = "KeloHostNewWebTransport";
using TPlayerNewWebTransport = IPlayerHTTPTransport* (*)(const char* Origin) noexcept;
