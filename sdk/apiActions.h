// Event handlers the host calls.
#pragma once

#include "sdk/apiCore.h"

struct IKELOActionEvent : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOActionEvent");
  virtual void KELO_CALL OnExecute(IUnknown* Data) noexcept = 0;  // 3
};
