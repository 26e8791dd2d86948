/*
 * Checks web origins and swaps them into URLs by plain text scanning, without decoding or
 * normalising anything. PlayerIsOrigin is the strict half; PlayerReplaceOrigin does not check
 * AOrigin, so callers validate it first.
 */
#include "platform/http/KELO.Player.URLOrigin.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view SchemeEnd = "://";

bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
  return Text.size() >= Prefix.size() &&
         std::equal(Prefix.begin(), Prefix.end(), Text.begin(), [](char A, char B) {
           return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B));
         });
}

// Host names, IPv4 and bracketed IPv6 addresses, and the port.
bool IsAuthorityCharacter(char Character) {
  const auto Byte = static_cast<unsigned char>(Character);
  return std::isalnum(Byte) || Character == '-' || Character == '.' || Character == '_' || Character == ':' ||
         Character == '[' || Character == ']';
}

// A URL scheme: a letter, then letters, digits, "+", "-" or ".".
bool IsScheme(std::string_view Text) {
  if (Text.empty() || !std::isalpha(static_cast<unsigned char>(Text.front()))) return false;
  return std::all_of(Text.begin(), Text.end(), [](char Character) {
    return std::isalnum(static_cast<unsigned char>(Character)) || Character == '+' || Character == '-' ||
           Character == '.';
  });
}

}  // namespace

bool PlayerIsOrigin(std::string_view AOrigin) {
  std::string_view Authority;
  if (StartsWithNoCase(AOrigin, "http://"))
    Authority = AOrigin.substr(7);
  else if (StartsWithNoCase(AOrigin, "https://"))
    Authority = AOrigin.substr(8);
  else
    return false;
  // One slash at most is dropped; a second one fails the character test below, as do "@", "?" and
  // "#".
  if (!Authority.empty() && Authority.back() == '/') Authority.remove_suffix(1);
  if (Authority.empty() || Authority.front() == ':') return false;
  return std::all_of(Authority.begin(), Authority.end(), IsAuthorityCharacter);
}

std::string PlayerReplaceOrigin(std::string_view AURL, std::string_view AOrigin) {
  const size_t Scheme = AURL.find(SchemeEnd);
  // The text before "://" must be a scheme, so a relative URL that merely carries an address in
  // its query is left alone.
  if (Scheme == std::string_view::npos || !IsScheme(AURL.substr(0, Scheme))) return std::string(AURL);
  // Starts past "://" so that its slashes are not taken for the path. A query or fragment directly
  // after the host is kept too.
  const size_t PathStart = AURL.find_first_of("/?#", Scheme + SchemeEnd.size());
  // The kept part usually brings its own "/", which would otherwise be doubled.
  if (!AOrigin.empty() && AOrigin.back() == '/') AOrigin.remove_suffix(1);
  std::string Result(AOrigin);
  if (PathStart != std::string_view::npos) Result += AURL.substr(PathStart);
  return Result;
}
