/*
 * Runs a download on the calling thread: it takes a whole answer from a transport and replays it
 * to the caller as stream writes and events. Download logs the request, checks the arguments, lets
 * Transfer do the work and then stores the result in the log entry. Transfer asks the failure
 * switches first, then fetches, and turns the outcome into either a failing result or an
 * OnComplete event. FLock guards the transport pointer and the request log, and is not held while
 * the transport, the stream or the events run.
 */
#include "platform/player/KELO.Player.HTTPClient.h"

#include <algorithm>

#include "platform/player/KELO.Player.ErrorInfo.h"
#include "platform/player/KELO.Player.String.h"
#include "platform/player/KELO.Player.Text.h"
#include "sdk/apiWrappers.Boundary.h"

namespace {

// Bytes per Write and OnProgress: large answers arrive in pieces, as over a network.
constexpr size_t KChunk = 64 * 1024;

TKELOPtr<TPlayerErrorInfo> MakeError(const std::shared_ptr<TPlayerFaults>& Faults, HRESULT Code,
                                     const std::u16string& Message, const std::u16string& Details) {
  auto Error = Make<TPlayerErrorInfo>(Faults);
  auto MessageText = Make<TPlayerString>(Faults, Message);
  auto DetailsText = Make<TPlayerString>(Faults, Details);
  Error->RecordError(Code, MessageText.Get(), DetailsText.Get());
  return Error;
}

// Writes Body into the stream piece by piece, reporting progress; false when the stream
// refuses a piece.
bool WriteBody(const std::string& Body, IKELOStream& Stream, IKELOHTTPClientEvents* Events) {
  // A body of 150000 bytes goes out as 65536, 65536 and 18928 bytes, with progress reported after
  // each piece. The loop tests at its end, so an empty body writes nothing but still reports
  // progress once, with 0 of 0.
  const auto Total = static_cast<int64_t>(Body.size());
  size_t Done = 0;
  do {
    const size_t Piece = std::min(KChunk, Body.size() - Done);
    uint32_t Written = 0;
    if (Piece > 0) {
      // The const_cast is there because Write takes a non-const pointer. A short write counts as a
      // refusal, even when the stream answers success.
      if (Failed(Stream.Write(const_cast<char*>(Body.data() + Done), static_cast<uint32_t>(Piece), &Written)) ||
          Written != Piece)
        return false;
    }
    Done += Piece;
    if (Events) Events->OnProgress(static_cast<int64_t>(Done), Total);
  } while (Done < Body.size());
  return true;
}

}  // namespace

TPlayerHTTPClient::TPlayerHTTPClient(std::shared_ptr<TPlayerFaults> AFaults)
    : FFaults(std::move(AFaults)), FCanned(std::make_shared<TPlayerCannedHTTP>()), FTransport(FCanned) {}

void TPlayerHTTPClient::SetTransport(std::shared_ptr<IPlayerHTTPTransport> ATransport) {
  std::lock_guard Guard(FLock);
  FTransport = ATransport ? std::move(ATransport) : FCanned;
}

std::shared_ptr<IPlayerHTTPTransport> TPlayerHTTPClient::Transport() const {
  std::lock_guard Guard(FLock);
  // Handing out a shared pointer keeps the transport alive for a running transfer, even if
  // SetTransport replaces it meanwhile.
  return FTransport;
}

std::vector<TPlayerHTTPRequest> TPlayerHTTPClient::Requests() const {
  std::lock_guard Guard(FLock);
  return FRequests;
}

std::vector<std::u16string> TPlayerHTTPClient::URLs() const {
  std::vector<std::u16string> Result;
  // Requests returns a copy made under the lock, so the loop itself needs none.
  for (const auto& Request : Requests()) Result.push_back(Request.URL);
  return Result;
}

void TPlayerHTTPClient::ClearRequests() {
  std::lock_guard Guard(FLock);
  FRequests.clear();
}

size_t TPlayerHTTPClient::Record(const std::u16string& AURL, uint32_t AFlags) {
  std::lock_guard Guard(FLock);
  // E_PENDING marks the entry as running until Download overwrites it.
  FRequests.push_back({AURL, AFlags, E_PENDING});
  return FRequests.size() - 1;
}

HRESULT TPlayerHTTPClient::Transfer(const std::u16string& AURL, IKELOStream* AAnswerData, IKELOHTTPClientEvents* AEvents) {
  // The order matters for the counters: when the HTTPDownload switch fires, HTTPComplete is not
  // counted for this request.
  if (const HRESULT Fault = FFaults->CheckCall(TPlayerCallSite::HTTPDownload); Failed(Fault)) return Fault;
  if (const HRESULT Fault = FFaults->CheckCall(TPlayerCallSite::HTTPComplete); Failed(Fault)) {
    auto Error = MakeError(FFaults, Fault, u"Transfer failed", AURL);
    if (AEvents) AEvents->OnComplete(Error.Get(), KELO_FALSE);
    // S_OK although the transfer failed: the request was accepted, and the failure travels in the
    // error object. Without a handler the caller does not learn of it.
    return S_OK;
  }
  const TPlayerHTTPAnswer Answer = Transport()->Fetch(AURL);
  switch (Answer.Outcome) {
    case TPlayerHTTPOutcome::Failed:
      // A transport that reports Failed with a success code, such as the default S_OK, must still
      // give a failing result, so E_FAIL stands in.
      return Failed(Answer.Code) ? Answer.Code : E_FAIL;
    case TPlayerHTTPOutcome::Error: {
      auto Error = MakeError(FFaults, Answer.Code, Answer.Message, Answer.Details);
      if (AEvents) AEvents->OnComplete(Error.Get(), KELO_FALSE);
      return S_OK;
    }
    case TPlayerHTTPOutcome::Completed:
    // A canceled answer takes the same path as a complete one, so its partial body is offered and
    // written; only the last OnComplete differs.
    case TPlayerHTTPOutcome::Canceled:
      break;
  }
  // Starts true, so a transfer without a handler, or with one that leaves the flag alone, goes
  // ahead.
  KELOBool Allow = KELO_TRUE;
  if (AEvents) {
    auto ContentType = Make<TPlayerString>(FFaults, Answer.ContentType);
    AEvents->OnAccept(ContentType.Get(), static_cast<int64_t>(Answer.Body.size()), &Allow);
  }
  if (!Allow) {
    if (AEvents) AEvents->OnComplete(nullptr, KELO_TRUE);
    return S_OK;
  }
  if (!WriteBody(Answer.Body, *AAnswerData, AEvents)) {
    // Pieces written before the refusal stay in the stream; nothing rolls them back.
    auto Error = MakeError(FFaults, E_FAIL, u"Cannot write the answer", AURL);
    if (AEvents) AEvents->OnComplete(Error.Get(), KELO_FALSE);
    return S_OK;
  }
  if (AEvents) AEvents->OnComplete(nullptr, Answer.Outcome == TPlayerHTTPOutcome::Canceled ? KELO_TRUE : KELO_FALSE);
  return S_OK;
}

HRESULT KELO_CALL TPlayerHTTPClient::Download(IKELOString* URL, uint32_t Flags, IKELOStream* AnswerData,
                                              IKELOHTTPClientEvents* EventsHandler, IUnknown* Params,
                                              void** TaskID) noexcept {
  return KELOGuard([&]() -> HRESULT {
    if (TaskID) *TaskID = nullptr;
    const std::u16string Address = PlayerTextOf(URL);
    // Recorded before the transfer, so the events already see their request in the log.
    const size_t Index = Record(Address, Flags);
    HRESULT Result = S_OK;
    // Checked after Record, so refused calls show up in the log with their result.
    if (!URL || !AnswerData) {
      Result = E_POINTER;
    } else if (!(Flags & KELO_HTTP_FLAG_SYNCHRONOUS)) {
      Result = E_NOTIMPL;
    } else {
      TKELOPtr<IKELOHTTPClientEvents> Events(EventsHandler);  // held for the whole transfer
      Result = Transfer(Address, AnswerData, Events.Get());
    }
    // Locked only now: a handler may call Requests or start another Download during the transfer,
    // which would deadlock if FLock were held.
    std::lock_guard Guard(FLock);
    if (Index < FRequests.size()) FRequests[Index].Result = Result;
    return Result;
  });
}
