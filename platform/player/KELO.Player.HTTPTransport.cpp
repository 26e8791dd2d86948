/*
 * Serves stored answers by URL in place of a network. The setters each build a complete answer and
 * pass it to Set, which stores it under the lock; Fetch looks it up and returns a copy. A URL
 * nobody has set gives a "Not Found" error answer, so a lookup does not fail for lack of an entry.
 */
#include "platform/player/KELO.Player.HTTPTransport.h"

#include <fstream>
#include <iterator>

#include "runtime/KELO.Runtime.Error.h"
#include "sdk/apiWrappers.Boundary.h"

void TPlayerCannedHTTP::Set(const std::u16string& URL, TPlayerHTTPAnswer Answer) {
  std::lock_guard Guard(FLock);
  // A second answer for the same URL replaces the first.
  FAnswers[URL] = std::move(Answer);
}

void TPlayerCannedHTTP::SetAnswer(const std::u16string& URL, std::string Body, std::u16string ContentType) {
  TPlayerHTTPAnswer Answer;
  Answer.Body = std::move(Body);
  Answer.ContentType = std::move(ContentType);
  Set(URL, std::move(Answer));
}

void TPlayerCannedHTTP::SetAnswerFromFile(const std::u16string& URL, const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  // Raised before SetAnswer is reached, so a file that cannot be opened leaves an earlier answer
  // for the URL in place.
  if (!In) throw EKELOError("Cannot read " + File.string());
  std::string Body((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (In.bad()) throw EKELOError("Cannot read " + File.string());
  SetAnswer(URL, std::move(Body));
}

void TPlayerCannedHTTP::SetFailure(const std::u16string& URL, HRESULT Code) {
  TPlayerHTTPAnswer Answer;
  Answer.Outcome = TPlayerHTTPOutcome::Failed;
  // Code should be a failure value, because the HTTP client answers E_FAIL in place of a success
  // code.
  Answer.Code = Code;
  Set(URL, std::move(Answer));
}

void TPlayerCannedHTTP::SetError(const std::u16string& URL, HRESULT Code, std::u16string Message, std::u16string Details) {
  TPlayerHTTPAnswer Answer;
  Answer.Outcome = TPlayerHTTPOutcome::Error;
  Answer.Code = Code;
  Answer.Message = std::move(Message);
  Answer.Details = std::move(Details);
  Set(URL, std::move(Answer));
}

void TPlayerCannedHTTP::SetCanceled(const std::u16string& URL, std::string PartialBody) {
  TPlayerHTTPAnswer Answer;
  Answer.Outcome = TPlayerHTTPOutcome::Canceled;
  Answer.Body = std::move(PartialBody);
  Set(URL, std::move(Answer));
}

void TPlayerCannedHTTP::Remove(const std::u16string& URL) {
  std::lock_guard Guard(FLock);
  FAnswers.erase(URL);
}

void TPlayerCannedHTTP::Clear() {
  std::lock_guard Guard(FLock);
  FAnswers.clear();
}

TPlayerHTTPAnswer TPlayerCannedHTTP::Fetch(const std::u16string& URL) noexcept {
  // Out of memory while answering: the transfer fails as a broken transport's would.
  TPlayerHTTPAnswer Broken;
  Broken.Outcome = TPlayerHTTPOutcome::Failed;
  Broken.Code = E_UNEXPECTED;
  return KELOGuardOr(std::move(Broken), [&]() -> TPlayerHTTPAnswer {
    std::lock_guard Guard(FLock);
    auto Found = FAnswers.find(URL);
    // The copy is made while the lock is held, so a later Set or Remove cannot change an answer
    // already being transferred.
    if (Found != FAnswers.end()) return Found->second;
    TPlayerHTTPAnswer NotFound;
    NotFound.Outcome = TPlayerHTTPOutcome::Error;
    // As an HRESULT 404 is not negative, but with the outcome Error the client only passes it on
    // as the error object's code and does not test it.
    NotFound.Code = 404;
    NotFound.Message = u"Not Found";
    NotFound.Details = URL;
    return NotFound;
  });
}
