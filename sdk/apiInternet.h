// The player's HTTP client service.
#pragma once

#include "sdk/apiObjects.h"

// Allow: in and out, true on entry; the handler writes false to refuse the body.
struct IKELOHTTPClientEvents : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOHttpCltEvts");
  virtual void KELO_CALL OnAccept(IKELOString* ContentType, int64_t ContentSize, KELOBool* Allow) noexcept = 0;  // 3
  virtual void KELO_CALL OnComplete(IKELOErrorInfo* ErrorInfo, KELOBool Canceled) noexcept = 0;                 // 4
  virtual void KELO_CALL OnProgress(int64_t Downloaded, int64_t Total) noexcept = 0;                            // 5
};

// Download flag: return only after the transfer has ended and OnComplete has been called.
constexpr uint32_t KELO_HTTP_FLAG_SYNCHRONOUS = 1;

// AnswerData: in, the stream the body is written to. TaskID: out, a handle naming the transfer,
// not a counted object.
struct IKELOServiceHTTPClient : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOSrvHttpClt");
  virtual HRESULT KELO_CALL Download(IKELOString* URL, uint32_t Flags, IKELOStream* AnswerData,
                                     IKELOHTTPClientEvents* EventsHandler, IUnknown* Params,
                                     void** TaskID) noexcept = 0;  // 3
};
