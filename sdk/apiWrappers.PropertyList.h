// The property-list base. It answers every slot of the host's property-list interfaces and
// dispatches each call to an overridable operation, so a subclass supplies only the
// properties it has.
//
// Every slot runs one frame: CanAccess (a refusal returns its result and calls nothing else),
// then the forward with the result preset to S_OK; anything raised gives E_UNEXPECTED.
// The typed reads and writes of the base go through the variant operations, so a subclass
// that serves ReadVariantValue and WriteVariantValue serves every typed slot.
#pragma once

#include <mutex>

#include "sdk/apiObjects.h"
#include "sdk/apiWrappers.Object.h"
#include "sdk/apiWrappers.Variant.h"

class TKELOPropertyList : public TKELOImplements<TInterfacedObjectEx, IKELOPropertyList2> {
 public:
  void KELO_CALL BeginUpdate() noexcept override;                                                        // 3
  void KELO_CALL EndUpdate() noexcept override;                                                          // 4
  HRESULT KELO_CALL Reset() noexcept override;                                                           // 5
  HRESULT KELO_CALL GetValueAsFloat(int32_t PropertyID, double* Value) noexcept override;                // 6
  HRESULT KELO_CALL GetValueAsInt32(int32_t PropertyID, int32_t* Value) noexcept override;               // 7
  HRESULT KELO_CALL GetValueAsInt64(int32_t PropertyID, int64_t* Value) noexcept override;               // 8
  HRESULT KELO_CALL GetValueAsObject(int32_t PropertyID, const TGUID& IID, void** Value) noexcept override;  // 9
  HRESULT KELO_CALL SetValueAsFloat(int32_t PropertyID, double Value) noexcept override;                 // 10
  HRESULT KELO_CALL SetValueAsInt32(int32_t PropertyID, int32_t Value) noexcept override;                // 11
  HRESULT KELO_CALL SetValueAsInt64(int32_t PropertyID, int64_t Value) noexcept override;                // 12
  HRESULT KELO_CALL SetValueAsObject(int32_t PropertyID, IUnknown* Value) noexcept override;             // 13
  HRESULT KELO_CALL GetValueAsVariant(int32_t PropertyID, TKELOVariant* Value) noexcept override;        // 14
  HRESULT KELO_CALL SetValueAsVariant(int32_t PropertyID, const TKELOVariant* Value) noexcept override;  // 15

 protected:
  ~TKELOPropertyList() override = default;

  // The overridable operations, in table order. Result is the slot's result, preset to S_OK.
  virtual bool CanAccess(HRESULT& Result);
  virtual void UpdateStarted() {}
  virtual void UpdateFinished() {}
  virtual void ReadFloatValue(int32_t PropertyID, double& Value, HRESULT& Result);
  virtual void ReadInt32Value(int32_t PropertyID, int32_t& Value, HRESULT& Result);
  virtual void ReadInt64Value(int32_t PropertyID, int64_t& Value, HRESULT& Result);
  // Property 0 is the custom object; others travel as text in a new host string.
  virtual void ReadObjectValue(int32_t PropertyID, TKELOPtr<IUnknown>& Value);
  virtual void ReadVariantValue(int32_t PropertyID, TKELOVariantValue& Value, HRESULT& Result);
  virtual void WriteFloatValue(int32_t PropertyID, double Value, HRESULT& Result);
  virtual void WriteInt32Value(int32_t PropertyID, int32_t Value, HRESULT& Result);
  virtual void WriteInt64Value(int32_t PropertyID, int64_t Value, HRESULT& Result);
  virtual void WriteObjectValue(int32_t PropertyID, IUnknown* Value, HRESULT& Result);
  virtual void WriteVariantValue(int32_t PropertyID, const TKELOVariantValue& Value, HRESULT& Result);
  virtual HRESULT ResetValues();

  TKELOPtr<IUnknown> CustomObject() const;
  void SetCustomObject(IUnknown* Value);

 private:
  template <class TForward>
  HRESULT RunFrame(TForward&& Forward) noexcept;
  template <class TValue>
  void ReadThroughVariant(int32_t PropertyID, TValue& Value, HRESULT& Result);

  mutable std::mutex FCustomObjectLock;  // the host may call from several threads
  TKELOPtr<IUnknown> FCustomObject;
};

// Serves the property-list slots (3 to 13) of a further interface that continues the
// property-list table (such as IKELOVirtualFile) with the same operations, so
// `class TFile : public TKELOPropertyListExtension<TKELOPropertyList, IKELOVirtualFile>` only
// adds that interface's own slots.
template <class TBase, class TInterface>
class TKELOPropertyListExtension : public TKELOImplements<TBase, TInterface> {
 public:
  using TKELOImplements<TBase, TInterface>::TKELOImplements;

  void KELO_CALL BeginUpdate() noexcept override { TBase::BeginUpdate(); }
  void KELO_CALL EndUpdate() noexcept override { TBase::EndUpdate(); }
  HRESULT KELO_CALL Reset() noexcept override { return TBase::Reset(); }
  HRESULT KELO_CALL GetValueAsFloat(int32_t PropertyID, double* Value) noexcept override {
    return TBase::GetValueAsFloat(PropertyID, Value);
  }
  HRESULT KELO_CALL GetValueAsInt32(int32_t PropertyID, int32_t* Value) noexcept override {
    return TBase::GetValueAsInt32(PropertyID, Value);
  }
  HRESULT KELO_CALL GetValueAsInt64(int32_t PropertyID, int64_t* Value) noexcept override {
    return TBase::GetValueAsInt64(PropertyID, Value);
  }
  HRESULT KELO_CALL GetValueAsObject(int32_t PropertyID, const TGUID& IID, void** Value) noexcept override {
    return TBase::GetValueAsObject(PropertyID, IID, Value);
  }
  HRESULT KELO_CALL SetValueAsFloat(int32_t PropertyID, double Value) noexcept override {
    return TBase::SetValueAsFloat(PropertyID, Value);
  }
  HRESULT KELO_CALL SetValueAsInt32(int32_t PropertyID, int32_t Value) noexcept override {
    return TBase::SetValueAsInt32(PropertyID, Value);
  }
  HRESULT KELO_CALL SetValueAsInt64(int32_t PropertyID, int64_t Value) noexcept override {
    return TBase::SetValueAsInt64(PropertyID, Value);
  }
  HRESULT KELO_CALL SetValueAsObject(int32_t PropertyID, IUnknown* Value) noexcept override {
    return TBase::SetValueAsObject(PropertyID, Value);
  }
};
