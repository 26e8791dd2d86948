/*
 * Carries out one fetch at a time per call: it rewrites the URL, waits its turn at the rate
 * limiter, runs the transfer and turns the result into an outcome. The settings share one lock and
 * are copied before the wait, so setters are not held up by a running transfer and affect later
 * fetches. An exception on the way becomes a Failed outcome, since Fetch must not throw.
 */
#include "platform/http/KELO.Player.CurlTransport.h"

#include <algorithm>
#include <ctime>

#include "platform/http/KELO.Player.CurlTransfer.h"
#include "platform/http/KELO.Player.URLOrigin.h"
#include "platform/player/KELO.Player.Text.h"
#include "runtime/KELO.Runtime.Error.h"

namespace {

constexpr int32_t HTTPNotFound = 404;
constexpr long HTTPTooManyRequests = 429;
constexpr long HTTPServiceUnavailable = 503;

bool IsDelivered(long Status) { return (Status >= 200 && Status < 300) || Status == HTTPNotFound; }

TPlayerHTTPAnswer ErrorAnswer(HRESULT Code, const std::string& Message, const std::string& URL) {
  TPlayerHTTPAnswer Answer;
  Answer.Outcome = TPlayerHTTPOutcome::Error;
  Answer.Code = Code;
  Answer.Message = PlayerUTF16(Message);
  Answer.Details = PlayerUTF16(URL);
  return Answer;
}

TPlayerHTTPAnswer AnswerOf(TPlayerCurlResult& Result, const std::string& URL, size_t MaxBodySize) {
  if (Result.Code == CURLE_FILESIZE_EXCEEDED)
    return ErrorAnswer(PlayerCurlErrorCode(Result.Code),
                       "The answer is larger than " + std::to_string(MaxBodySize) + " bytes", URL);
  // A transfer error takes precedence over a status already received: a time-out (libcurl's 28) is
  // reported as 0x8004021C even if a 200 had arrived before it.
  if (Result.Code != CURLE_OK) return ErrorAnswer(PlayerCurlErrorCode(Result.Code), Result.ErrorText, URL);
  if (!IsDelivered(Result.Status)) {
    const std::string Message = Result.StatusLine.empty() ? "HTTP " + std::to_string(Result.Status) : Result.StatusLine;
    // The bare status serves as the code. 503 is positive and so no failure by the HRESULT sign;
    // callers have to go by Outcome.
    return ErrorAnswer(static_cast<HRESULT>(Result.Status), Message, URL);
  }
  TPlayerHTTPAnswer Answer;
  Answer.Outcome = TPlayerHTTPOutcome::Completed;
  // Moved, as a body can be as large as the size bound; Result.Body must not be used afterwards.
  Answer.Body = std::move(Result.Body);
  Answer.ContentType = PlayerUTF16(Result.ContentType);
  return Answer;
}

}  // namespace

std::optional<std::chrono::seconds> TPlayerCurlTransport::RetryDelay(std::string_view AValue) {
  if (AValue.empty()) return std::nullopt;
  std::chrono::seconds Delay{0};
  if (std::all_of(AValue.begin(), AValue.end(), [](char Character) { return Character >= '0' && Character <= '9'; })) {
    // More digits than any plausible delay: the cap, without overflowing on the way.
    Delay = AValue.size() > 6 ? MaxRetryAfter : std::chrono::seconds(std::stol(std::string(AValue)));
  } else {
    // Gives -1 for text that is not a date, which the check below turns into no delay.
    const time_t When = curl_getdate(std::string(AValue).c_str(), nullptr);
    const time_t Now = std::time(nullptr);
    if (When < 0 || When <= Now) return std::nullopt;
    // Bounded while still a time_t: a date 90 seconds ahead gives 60.
    Delay = std::chrono::seconds(std::min<time_t>(When - Now, MaxRetryAfter.count()));
  }
  // Needed for short digit strings, which are not capped above: "120" becomes 60 seconds, "5"
  // stays 5.
  return std::min(Delay, MaxRetryAfter);
}

std::string TPlayerCurlTransport::UserAgent() {
  return std::string("kelo-host/") + KELO_PROJECT_VERSION + " ( https://example.invalid/kelo-cdda )";
}

TPlayerCurlTransport::TPlayerCurlTransport() : FLimiter(TPlayerRateLimiter::Shared()) {}

void TPlayerCurlTransport::SetOriginOverride(std::u16string_view AOrigin) {
  std::string Origin = PlayerUTF8(AOrigin);
  // Checked before anything is stored, so a rejected origin leaves the previous one in force.
  if (!Origin.empty() && !PlayerIsOrigin(Origin))
    throw EKELOError("Not a web origin (http://host[:port] or https://host[:port]): " + Origin);
  std::lock_guard Guard(FLock);
  FOrigin = std::move(Origin);
}

void TPlayerCurlTransport::SetTimeouts(std::chrono::milliseconds AConnect, std::chrono::milliseconds ATotal) {
  std::lock_guard Guard(FLock);
  FConnectTimeout = AConnect;
  FTotalTimeout = ATotal;
}

void TPlayerCurlTransport::SetMaxBodySize(size_t ABytes) {
  std::lock_guard Guard(FLock);
  FMaxBodySize = ABytes;
}

void TPlayerCurlTransport::SetRateLimiter(std::shared_ptr<TPlayerRateLimiter> ALimiter) {
  std::lock_guard Guard(FLock);
  FLimiter = ALimiter ? std::move(ALimiter) : TPlayerRateLimiter::Shared();
}

std::string TPlayerCurlTransport::TargetOf(const std::u16string& AURL) const {
  std::lock_guard Guard(FLock);
  const std::string Text = PlayerUTF8(AURL);
  return FOrigin.empty() ? Text : PlayerReplaceOrigin(Text, FOrigin);
}

TPlayerHTTPAnswer TPlayerCurlTransport::Fetch(const std::u16string& URL) noexcept {
  try {
    TPlayerCurlRequest Request;
    std::shared_ptr<TPlayerRateLimiter> Limiter;
    // TargetOf takes FLock itself, so it must be called outside the block below; locking the mutex
    // twice on one thread would deadlock.
    Request.URL = TargetOf(URL);
    {
      // The lock covers only the copying, not the wait or the transfer. The copied pointer keeps
      // the limiter alive if SetRateLimiter replaces it meanwhile.
      std::lock_guard Guard(FLock);
      Request.ConnectTimeout = FConnectTimeout;
      Request.TotalTimeout = FTotalTimeout;
      Request.MaxBodySize = FMaxBodySize;
      Limiter = FLimiter;
    }
    Request.UserAgent = UserAgent();
    Request.Accept = Accept;
    Request.MaxRedirects = MaxRedirects;

    // Any wait here comes before the transfer starts, so it does not use up the connect or total
    // time-out.
    Limiter->Acquire();
    TPlayerCurlResult Result = PlayerCurlGet(Request);
    // Nothing is retried here: the delay only holds back later requests, and this answer is still
    // returned as an error.
    if (Result.Status == HTTPServiceUnavailable || Result.Status == HTTPTooManyRequests)
      if (const auto Delay = RetryDelay(Result.RetryAfter)) Limiter->Postpone(*Delay);
    // The URL passed on is the rewritten one, so the error details name the address actually
    // requested.
    return AnswerOf(Result, Request.URL, Request.MaxBodySize);
  } catch (...) {
    // No handle, no memory: the service call itself fails, as it does without a network stack.
    TPlayerHTTPAnswer Broken;
    Broken.Outcome = TPlayerHTTPOutcome::Failed;
    Broken.Code = E_UNEXPECTED;
    return Broken;
  }
}
