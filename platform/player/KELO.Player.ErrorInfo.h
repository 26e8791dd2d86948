// The host error object: records every RecordError call; GetInfo answers the last one.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/player/KELO.Player.LiveObjects.h"
#include "sdk/apiObjects.h"

struct TPlayerRecordedError {
  int32_t Code;
  std::u16string Message;  // empty for an empty reference
  std::u16string Details;
};

class TPlayerErrorInfo : public TKELOImplements<TPlayerHostObject, IKELOErrorInfo> {
 public:
  explicit TPlayerErrorInfo(std::shared_ptr<TPlayerFaults> AFaults = nullptr);
  static TKELOPtr<TPlayerErrorInfo> Create();

  std::vector<TPlayerRecordedError> Errors() const;

  // IKELOErrorInfo. GetInfo and GetInfoFormatted answer E_FAIL while nothing is recorded;
  // the formatted text is the message, then ": " and the details when there are any.
  HRESULT KELO_CALL GetInfo(int32_t* ErrorCode, IKELOString** Message, IKELOString** Details) noexcept override;  // 3
  HRESULT KELO_CALL GetInfoFormatted(IKELOString** S) noexcept override;                                        // 4
  HRESULT KELO_CALL RecordError(int32_t ErrorCode, IKELOString* Message, IKELOString* Details) noexcept override;  // 5

 protected:
  ~TPlayerErrorInfo() override = default;

 private:
  mutable std::mutex FLock;
  std::vector<TPlayerRecordedError> FErrors;
};
