// The HTTP client service. Download with flag 1 runs the transfer on the calling thread and
// calls the events (OnAccept, OnProgress, OnComplete, in that order) before it returns; the
// body goes into the given stream at its position, through IKELOStream.Write.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/player/KELO.Player.Faults.h"
#include "platform/player/KELO.Player.HTTPTransport.h"
#include "sdk/apiInternet.h"
#include "sdk/apiWrappers.Object.h"

struct TPlayerHTTPRequest {
  std::u16string URL;
  uint32_t Flags;
  HRESULT Result;  // what Download answered (E_PENDING while it runs)
};

class TPlayerHTTPClient : public TKELOImplements<TInterfacedObjectEx, IKELOServiceHTTPClient> {
 public:
  // Starts with its own canned transport.
  explicit TPlayerHTTPClient(std::shared_ptr<TPlayerFaults> AFaults);

  // The canned transport the client started with (still there after SetTransport).
  TPlayerCannedHTTP& Canned() noexcept { return *FCanned; }
  // Replaces the transport (empty: back to the canned one).
  void SetTransport(std::shared_ptr<IPlayerHTTPTransport> ATransport);

  // Every Download call, in order, with its URL text (failed ones too).
  std::vector<TPlayerHTTPRequest> Requests() const;
  std::vector<std::u16string> URLs() const;
  void ClearRequests();

  // IKELOServiceHTTPClient. Flags without bit 1 (asynchronous transfers) give E_NOTIMPL;
  // an empty URL or stream gives E_POINTER; TaskID, when given, is set to null. Params is
  // not used. A handler that clears Allow in OnAccept cancels: nothing is written and
  // OnComplete reports the transfer canceled.
  HRESULT KELO_CALL Download(IKELOString* URL, uint32_t Flags, IKELOStream* AnswerData, IKELOHTTPClientEvents* EventsHandler,
                             IUnknown* Params, void** TaskID) noexcept override;  // 3

 protected:
  ~TPlayerHTTPClient() override = default;

 private:
  std::shared_ptr<IPlayerHTTPTransport> Transport() const;
  HRESULT Transfer(const std::u16string& AURL, IKELOStream* AAnswerData, IKELOHTTPClientEvents* AEvents);
  size_t Record(const std::u16string& AURL, uint32_t AFlags);  // its index in FRequests

  std::shared_ptr<TPlayerFaults> FFaults;
  std::shared_ptr<TPlayerCannedHTTP> FCanned;
  mutable std::mutex FLock;
  std::shared_ptr<IPlayerHTTPTransport> FTransport;
  std::vector<TPlayerHTTPRequest> FRequests;
};
