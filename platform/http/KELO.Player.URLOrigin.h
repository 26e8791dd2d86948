// Pointing a fixed web address at another origin (scheme, host and port), as a player's network
// settings would: the plugin keeps its own address and the transport rewrites it.
#pragma once

#include <string>
#include <string_view>

// True for "http://" or "https://" (either case) followed by a host, an optional ":port" and
// at most a trailing "/": no user name, path, query or fragment.
bool PlayerIsOrigin(std::string_view AOrigin);

// AURL with everything before its path (scheme and authority) replaced by AOrigin, whose
// trailing "/" is dropped. A URL without "scheme://" is answered unchanged.
std::string PlayerReplaceOrigin(std::string_view AURL, std::string_view AOrigin);
