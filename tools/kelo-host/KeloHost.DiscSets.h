// Which disc of a set a disc is, as the web service's answer about it says: the position of the
// medium that lists the disc id in the answer's first release that lists it, and the number of
// media of that release. The plugin does not pass this on to the player, so kelo-host reads it
// from the answer that went through its own HTTP client.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TKeloHostDiscSet {
  int32_t Number = 0, Total = 0;
};

// From a disc lookup's answer (the XML body) for the disc id; none when it does not say.
std::optional<TKeloHostDiscSet> DiscSetOfAnswer(std::string_view Body, const std::string& DiscID);

// The disc id a disc lookup's address asks for ("https://.../ws/2/discid/ID?..."); empty for any
// other address.
std::string DiscIDOfLookup(std::string_view URL);
