// The real transport of the player stand-in's HTTP client service, over libcurl (native builds;
// on Windows the command-line player keeps the canned client).
//
// How answers become outcomes, as the plugin relies on them:
// - 2xx: Completed, with the body and its content type;
// - 404: Completed as well, with the answer's body and no error: for the web service this is
//   the definitive "no such disc", which the plugin records as not found;
// - anything else (no connection, time-out, 5xx including 503 rate limiting, 400 and the other
//   4xx, an answer over the size bound, too many redirects): Error, with the HTTP status or a
//   libcurl code as the error's code, the status line or libcurl's message, and the URL as
//   details. The plugin then goes off line and records nothing.
// A 503 or 429 with Retry-After also holds back the next request of every process that shares
// the limiter's pacing, by the delay asked for (at most MaxRetryAfter).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/KELO.Player.RateLimiter.h"
#include "platform/player/KELO.Player.HTTPTransport.h"

// The error code of a transfer that libcurl ended with ACode (no HTTP status to report):
// an interface-specific failure carrying libcurl's number.
constexpr HRESULT PlayerCurlErrorCode(int32_t ACode) noexcept {
  return static_cast<HRESULT>(0x80040200u | static_cast<uint32_t>(ACode & 0xFF));
}

class TPlayerCurlTransport : public IPlayerHTTPTransport {
 public:
  static constexpr std::chrono::milliseconds DefaultConnectTimeout{10'000};
  static constexpr std::chrono::milliseconds DefaultTotalTimeout{30'000};
  static constexpr size_t DefaultMaxBodySize = 16u << 20;
  static constexpr long MaxRedirects = 5;
  static constexpr std::string_view Accept = "application/xml";
  // The longest wait a Retry-After header may impose.
  static constexpr std::chrono::seconds MaxRetryAfter{60};
  // "kelo-host/<project version> ( https://example.invalid/kelo-cdda )".
  static std::string UserAgent();

  // Paced by the process-wide limiter (one request per second).
  TPlayerCurlTransport();

  // Sends every URL to AOrigin ("http://127.0.0.1:8080") in place of its own scheme and
  // host; empty text sends URLs where they point. Raises EKELOError for text that is no origin.
  void SetOriginOverride(std::u16string_view AOrigin);
  void SetTimeouts(std::chrono::milliseconds AConnect, std::chrono::milliseconds ATotal);
  void SetMaxBodySize(size_t ABytes);
  // Tests pace their own transports; empty goes back to the process-wide limiter.
  void SetRateLimiter(std::shared_ptr<TPlayerRateLimiter> ALimiter);

  // The URL as it goes out: rewritten when an origin override is set.
  std::string TargetOf(const std::u16string& AURL) const;

  TPlayerHTTPAnswer Fetch(const std::u16string& URL) noexcept override;

  // The wait a Retry-After value asks for (delay-seconds or an HTTP date), at most
  // MaxRetryAfter; none for a value that is neither, or a date already past.
  static std::optional<std::chrono::seconds> RetryDelay(std::string_view AValue);

 private:
  mutable std::mutex FLock;
  std::string FOrigin;  // UTF-8; empty: none
  std::chrono::milliseconds FConnectTimeout = DefaultConnectTimeout;
  std::chrono::milliseconds FTotalTimeout = DefaultTotalTimeout;
  size_t FMaxBodySize = DefaultMaxBodySize;
  std::shared_ptr<TPlayerRateLimiter> FLimiter;
};
