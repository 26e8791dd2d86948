// What the transport's suites share: the fixtures folder, a clean proxy environment, and a
// client-service download that records its events.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/KELO.Player.CurlTransport.h"
#include "platform/player/KELO.Player.h"
#include "sdk/apiInternet.h"
#include "tests/support/KeloRecordingHTTPEvents.h"

inline std::filesystem::path MusicBrainzFixtures() { return std::filesystem::path(KELO_FIXTURES_DIR) / "musicbrainz"; }

// Clears the proxy variables libcurl reads, so the machine's own settings never reach a test,
// and puts the old values back at the end. Set() changes one for the test.
class TProxyEnvironment {
 public:
  TProxyEnvironment() {
    for (const char* Name : Names) {
      const char* Value = std::getenv(Name);
      FSaved.push_back(Value ? std::optional<std::string>(Value) : std::nullopt);
      ::unsetenv(Name);
    }
  }
  ~TProxyEnvironment() {
    for (size_t Index = 0; Index < std::size(Names); ++Index) {
      if (FSaved[Index])
        ::setenv(Names[Index], FSaved[Index]->c_str(), 1);
      else
        ::unsetenv(Names[Index]);
    }
  }
  TProxyEnvironment(const TProxyEnvironment&) = delete;
  TProxyEnvironment& operator=(const TProxyEnvironment&) = delete;
  void Set(const char* Name, const std::string& Value) { ::setenv(Name, Value.c_str(), 1); }

 private:
  static constexpr const char* Names[] = {"http_proxy", "https_proxy", "all_proxy", "no_proxy",
                                          "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"};
  std::vector<std::optional<std::string>> FSaved;
};

struct TDownloadResult {
  HRESULT Result = E_PENDING;
  std::vector<std::string> Events;  // as TRecordingHTTPEvents records them, with the details
  std::string Bytes;  // what arrived in the memory stream
};

// One synchronous Download (flag 1) through the player stand-in's HTTP client service, carried
// by ATransport, into a fresh memory stream.
inline TDownloadResult DownloadThroughClient(const std::shared_ptr<IPlayerHTTPTransport>& ATransport,
                                             const std::u16string& AURL) {
  const TKELOPtr<TPlayerCore> Core = TPlayerCore::Create();
  Core->HTTPClient().SetTransport(ATransport);
  const auto Stream = Core->NewMemoryStream();
  const auto Events = Make<TRecordingHTTPEvents>();
  Events->WithDetails = true;
  const auto URL = Core->NewString(AURL);
  void* TaskID = nullptr;
  TDownloadResult Download;
  Download.Result = Core->HTTPClient().Download(URL.Get(), KELO_HTTP_FLAG_SYNCHRONOUS, Stream.Get(), Events.Get(),
                                                nullptr, &TaskID);
  Download.Events = Events->Events();
  Download.Bytes = Stream->Bytes();
  return Download;
}

// A limiter that never waits, for the suites that do not test pacing.
inline std::shared_ptr<TPlayerRateLimiter> Unpaced() { return std::make_shared<TPlayerRateLimiter>(std::chrono::seconds(0)); }

// A transport for the loopback server at AOrigin: the fixed service address is rewritten, no
// pacing, short time-outs.
inline std::shared_ptr<TPlayerCurlTransport> LoopbackTransport(const std::string& AOrigin) {
  auto Transport = std::make_shared<TPlayerCurlTransport>();
  if (!AOrigin.empty()) Transport->SetOriginOverride(PlayerUTF16(AOrigin));
  Transport->SetRateLimiter(Unpaced());
  Transport->SetTimeouts(std::chrono::seconds(2), std::chrono::seconds(5));
  return Transport;
}

// The service's own address, as the plugin builds its requests.
constexpr char16_t ServiceAddress[] = u"https://musicbrainz.org";
