/*
 * Keeps a growing list of errors, each a code with two texts, and answers queries from its newest
 * entry. RecordError appends, GetInfo and GetInfoFormatted read the last entry, and Errors copies
 * the whole list. One mutex covers the list, so the calls may come from different threads.
 */
#include "platform/player/KELO.Player.ErrorInfo.h"

#include "platform/player/KELO.Player.String.h"
#include "platform/player/KELO.Player.Text.h"
#include "sdk/apiWrappers.Boundary.h"

TPlayerErrorInfo::TPlayerErrorInfo(std::shared_ptr<TPlayerFaults> AFaults)
    : TKELOImplements(TPlayerObjectKind::ErrorInfo, std::move(AFaults)) {}

TKELOPtr<TPlayerErrorInfo> TPlayerErrorInfo::Create() { return Make<TPlayerErrorInfo>(); }

std::vector<TPlayerRecordedError> TPlayerErrorInfo::Errors() const {
  std::lock_guard Guard(FLock);
  return FErrors;
}

HRESULT KELO_CALL TPlayerErrorInfo::GetInfo(int32_t* ErrorCode, IKELOString** Message, IKELOString** Details) noexcept {
  // The outputs are cleared before the lookup, so a caller that gets E_FAIL finds null in them;
  // ErrorCode is left untouched in that case.
  if (Message) *Message = nullptr;
  if (Details) *Details = nullptr;
  return KELOGuard([&]() -> HRESULT {
    std::lock_guard Guard(FLock);
    if (FErrors.empty()) return E_FAIL;
    const TPlayerRecordedError& Last = FErrors.back();
    if (ErrorCode) *ErrorCode = Last.Code;
    if (Message) HandOut(Make<TPlayerString>(Faults(), Last.Message), Message);
    if (Details) HandOut(Make<TPlayerString>(Faults(), Last.Details), Details);
    return S_OK;
  });
}

HRESULT KELO_CALL TPlayerErrorInfo::GetInfoFormatted(IKELOString** S) noexcept {
  if (!S) return E_POINTER;
  *S = nullptr;
  return KELOGuard([&]() -> HRESULT {
    std::lock_guard Guard(FLock);
    if (FErrors.empty()) return E_FAIL;
    const TPlayerRecordedError& Last = FErrors.back();
    std::u16string Text = Last.Message;
    // Message "Not Found" with details "x" gives "Not Found: x"; without details the separator is
    // left out too.
    if (!Last.Details.empty()) Text += u": " + Last.Details;
    HandOut(Make<TPlayerString>(Faults(), std::move(Text)), S);
    return S_OK;
  });
}

HRESULT KELO_CALL TPlayerErrorInfo::RecordError(int32_t ErrorCode, IKELOString* Message, IKELOString* Details) noexcept {
  return KELOGuard([&]() -> HRESULT {
    // The texts are read from the caller's string objects before the lock is taken, so no foreign
    // code runs under FLock.
    TPlayerRecordedError Entry{ErrorCode, PlayerTextOf(Message), PlayerTextOf(Details)};
    std::lock_guard Guard(FLock);
    FErrors.push_back(std::move(Entry));
    return S_OK;
  });
}
