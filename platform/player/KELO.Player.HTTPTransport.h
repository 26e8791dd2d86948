// What carries the HTTP client service's transfers: canned answers for tests, a real
// transport for the command-line player. Transports are called from many threads at once.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/apiCore.h"

enum class TPlayerHTTPOutcome : int32_t {
  Completed,  // the body arrived: OnAccept, OnProgress, OnComplete(no error, not canceled)
  Failed,     // Download answers Code; no event is called, nothing is written
  Error,      // OnComplete with an error object (Code, Message, Details); nothing is written
  Canceled,   // the body so far is written; OnComplete(no error, canceled)
};

struct TPlayerHTTPAnswer {
  TPlayerHTTPOutcome Outcome = TPlayerHTTPOutcome::Completed;
  std::string Body;
  std::u16string ContentType = u"application/xml";
  HRESULT Code = S_OK;        // Failed: Download's result; Error: the error object's code
  std::u16string Message;     // Error: the error object's message and details
  std::u16string Details;
};

class IPlayerHTTPTransport {
 public:
  virtual ~IPlayerHTTPTransport() = default;
  // Carries one transfer; never raises.
  virtual TPlayerHTTPAnswer Fetch(const std::u16string& URL) noexcept = 0;
};

// Answers keyed by the exact URL. An unknown URL completes with an error object, as a 404
// would: code 404, message "Not Found", details the URL.
class TPlayerCannedHTTP : public IPlayerHTTPTransport {
 public:
  void SetAnswer(const std::u16string& URL, std::string Body, std::u16string ContentType = u"application/xml");
  // The file's bytes; raises EKELOError when it cannot be read.
  void SetAnswerFromFile(const std::u16string& URL, const std::filesystem::path& File);
  void SetFailure(const std::u16string& URL, HRESULT Code = E_FAIL);
  void SetError(const std::u16string& URL, HRESULT Code, std::u16string Message, std::u16string Details = {});
  void SetCanceled(const std::u16string& URL, std::string PartialBody = {});
  void Set(const std::u16string& URL, TPlayerHTTPAnswer Answer);
  void Remove(const std::u16string& URL);
  void Clear();

  TPlayerHTTPAnswer Fetch(const std::u16string& URL) noexcept override;

 private:
  mutable std::mutex FLock;
  std::map<std::u16string, TPlayerHTTPAnswer> FAnswers;
};
