// The entry of the web transport module (kelo_host_web), which the command-line player loads
// only when it makes its first web request.
#pragma once

#include "platform/player/KELO.Player.HTTPTransport.h"

// Told (UTF-8) what the user should know of the transport's pacing, such as a pacing file it
// does not use.
using TPlayerWebNotice = void (*)(const char* Notice) noexcept;

// The exported entry's name and type: a new libcurl transport sending every URL to Origin
// (UTF-8, empty: where the URL points), owned by the caller, whose pacing tells Notice (when
// not null); null when it cannot be made.
constexpr const char* PlayerWebModuleEntry = "KeloHostNewWebTransport";
using TPlayerNewWebTransport = IPlayerHTTPTransport* (*)(const char* Origin, TPlayerWebNotice Notice) noexcept;
