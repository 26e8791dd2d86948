// Pointing the web service's fixed address at another origin.
#include <gtest/gtest.h>

#include "platform/http/KELO.Player.URLOrigin.h"

namespace {

TEST(URLOrigin, ReplacesSchemeAndAuthorityKeepingPathAndQuery) {
  struct TCase {
    const char* URL;
    const char* Origin;
    const char* Expected;
  } Cases[] = {
      {"https://musicbrainz.org/ws/2/discid/ab.c_-", "http://127.0.0.1:8080",
       "http://127.0.0.1:8080/ws/2/discid/ab.c_-"},
      {"https://musicbrainz.org/ws/2/release/x?fmt=xml&inc=recordings+labels+artists", "http://127.0.0.1:8080/",
       "http://127.0.0.1:8080/ws/2/release/x?fmt=xml&inc=recordings+labels+artists"},
      {"https://user@musicbrainz.org:443?q=http://x", "https://mirror.example", "https://mirror.example?q=http://x"},
      {"https://musicbrainz.org", "http://[::1]:9", "http://[::1]:9"},
      // No scheme, or "://" only inside the query: nothing to replace.
      {"/ws/2/discid/x", "http://127.0.0.1:1", "/ws/2/discid/x"},
      {"/ws?u=http://musicbrainz.org/", "http://127.0.0.1:1", "/ws?u=http://musicbrainz.org/"},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(PlayerReplaceOrigin(Case.URL, Case.Origin), Case.Expected) << Case.URL;
}

TEST(URLOrigin, AcceptsOnlySchemeHostAndPort) {
  // The scheme may be in capitals, one closing slash is accepted, and an IPv6 host stands in
  // brackets.
  for (const char* Good : {"http://127.0.0.1:8080", "HTTPS://musicbrainz.org/", "http://[::1]:80", "http://mb.test"})
    EXPECT_TRUE(PlayerIsOrigin(Good)) << Good;
  // These lack a scheme or a host, use a scheme other than http and https, or carry a path, user,
  // query or space.
  for (const char* Bad : {"", "127.0.0.1:8080", "ftp://host", "file:///etc/passwd", "http://", "http:///",
                          "http://:80", "http://host/ws/2", "http://user@host", "http://host?x", "http://ho st"})
    EXPECT_FALSE(PlayerIsOrigin(Bad)) << Bad;
}

}  // namespace
