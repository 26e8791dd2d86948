// The host file-info object: a property list that records every write in order.
#pragma once

#include "platform/player/KELO.Player.PropertyList.h"
#include "sdk/apiFileManager.h"

class TPlayerFileInfo : public TPlayerPropertyListOf<IKELOFileInfo> {
 public:
  explicit TPlayerFileInfo(std::shared_ptr<TPlayerFaults> AFaults = nullptr);
  static TKELOPtr<TPlayerFileInfo> Create();

  // Assign copies the values (not the log) of another stand-in file-info object; another
  // kind of object gives E_INVALIDARG. Clone makes a new one with the same values.
  HRESULT KELO_CALL Assign(IKELOFileInfo* Source) noexcept override;  // 14
  HRESULT KELO_CALL Clone(IKELOFileInfo** Copy) noexcept override;    // 15

 protected:
  ~TPlayerFileInfo() override = default;
};
