/*
 * Makes file-info objects and copies their property values from one to another through FStore.
 * Clone hands its copy the same failure switches, while Assign leaves the target's own in place.
 */
#include "platform/player/KELO.Player.FileInfo.h"

TPlayerFileInfo::TPlayerFileInfo(std::shared_ptr<TPlayerFaults> AFaults)
    : TPlayerPropertyListOf(TPlayerObjectKind::FileInfo, std::move(AFaults)) {}

TKELOPtr<TPlayerFileInfo> TPlayerFileInfo::Create() { return Make<TPlayerFileInfo>(); }

HRESULT KELO_CALL TPlayerFileInfo::Assign(IKELOFileInfo* Source) noexcept {
  return KELOGuard([&] {
    // The cast gives null for a null Source as well as for a foreign implementation, so both end
    // in E_INVALIDARG.
    auto* From = dynamic_cast<TPlayerFileInfo*>(Source);
    if (!From) return E_INVALIDARG;
    FStore.CopyValuesFrom(From->FStore);
    return S_OK;
  });
}

HRESULT KELO_CALL TPlayerFileInfo::Clone(IKELOFileInfo** Copy) noexcept {
  if (!Copy) return E_POINTER;
  *Copy = nullptr;
  return KELOGuard([&] {
    auto Made = Make<TPlayerFileInfo>(Faults());
    Made->FStore.CopyValuesFrom(FStore);
    HandOut(Made, Copy);
    return S_OK;
  });
}
