// The host object list: counted references in order. GetObject asks the entry for the IID.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/player/KELO.Player.LiveObjects.h"
#include "sdk/apiObjects.h"

class TPlayerObjectList : public TKELOImplements<TPlayerHostObject, IKELOObjectList> {
 public:
  explicit TPlayerObjectList(std::shared_ptr<TPlayerFaults> AFaults = nullptr);
  static TKELOPtr<TPlayerObjectList> Create();

  // Test access: the entries as stored, and the text of each (empty for a non-string).
  std::vector<TKELOPtr<IUnknown>> Entries() const;
  std::vector<std::u16string> Texts() const;
  void Append(IUnknown* AObj);

  // IKELOObjectList. Empty references are refused (E_POINTER); indexes out of range give
  // E_INVALIDARG.
  HRESULT KELO_CALL Add(IUnknown* Obj) noexcept override;                                      // 3
  HRESULT KELO_CALL Clear() noexcept override;                                                 // 4
  HRESULT KELO_CALL Delete(int32_t Index) noexcept override;                                   // 5
  HRESULT KELO_CALL Insert(int32_t Index, IUnknown* Obj) noexcept override;                    // 6
  int32_t KELO_CALL GetCount() noexcept override;                                              // 7
  HRESULT KELO_CALL GetObject(int32_t Index, const TGUID& IID, void** Obj) noexcept override;  // 8
  HRESULT KELO_CALL SetObject(int32_t Index, IUnknown* Obj) noexcept override;                 // 9

 protected:
  ~TPlayerObjectList() override = default;

 private:
  mutable std::mutex FLock;
  std::vector<TKELOPtr<IUnknown>> FItems;
};
