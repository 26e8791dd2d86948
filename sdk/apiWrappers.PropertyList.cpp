/*
 * Turns each call of the host on a property list into a call of an overridable operation, inside a
 * common frame that asks for access and catches exceptions. The typed reads and writes meet in
 * ReadVariantValue and WriteVariantValue, which answer E_NOTIMPL here until a subclass overrides
 * them. Property 0 is the exception among object values: it is a stored object, shared between
 * threads under a lock. Null out-pointers are refused before the frame starts, so the operations
 * can take references.
 */
#include "sdk/apiWrappers.PropertyList.h"

#include "sdk/apiWrappers.Boundary.h"
#include "sdk/apiWrappers.Core.h"

template <class TForward>
HRESULT TKELOPropertyList::RunFrame(TForward&& Forward) noexcept {
  // Forward runs inside the guard, so an exception from an overridden operation ends here and
  // cannot leave the noexcept slot.
  return KELOGuard([&] {
    HRESULT Result = S_OK;
    if (!CanAccess(Result)) return Result;
    // CanAccess may have changed Result and still granted access; without this reset its leftover
    // would become the result of an operation that reports nothing.
    Result = S_OK;
    Forward(Result);
    return Result;
  });
}

void KELO_CALL TKELOPropertyList::BeginUpdate() noexcept {
  // The slot has no result to give back, so a refusal or an exception here goes unnoticed by the
  // caller.
  RunFrame([&](HRESULT&) { UpdateStarted(); });
}

void KELO_CALL TKELOPropertyList::EndUpdate() noexcept {
  RunFrame([&](HRESULT&) { UpdateFinished(); });
}

HRESULT KELO_CALL TKELOPropertyList::Reset() noexcept {
  return RunFrame([&](HRESULT& Result) { Result = ResetValues(); });
}

HRESULT KELO_CALL TKELOPropertyList::GetValueAsFloat(int32_t PropertyID, double* Value) noexcept {
  if (!Value) return E_POINTER;
  // The operation writes straight into the caller's variable. When a read fails in
  // ReadThroughVariant, that variable keeps its former content.
  return RunFrame([&](HRESULT& Result) { ReadFloatValue(PropertyID, *Value, Result); });
}

HRESULT KELO_CALL TKELOPropertyList::GetValueAsInt32(int32_t PropertyID, int32_t* Value) noexcept {
  if (!Value) return E_POINTER;
  return RunFrame([&](HRESULT& Result) { ReadInt32Value(PropertyID, *Value, Result); });
}

HRESULT KELO_CALL TKELOPropertyList::GetValueAsInt64(int32_t PropertyID, int64_t* Value) noexcept {
  if (!Value) return E_POINTER;
  return RunFrame([&](HRESULT& Result) { ReadInt64Value(PropertyID, *Value, Result); });
}

HRESULT KELO_CALL TKELOPropertyList::GetValueAsObject(int32_t PropertyID, const TGUID& IID, void** Value) noexcept {
  if (!Value) return E_POINTER;
  *Value = nullptr;
  return RunFrame([&](HRESULT& Result) {
    TKELOPtr<IUnknown> Object;
    ReadObjectValue(PropertyID, Object);
    // QueryInterface hands the caller its own reference, while Object drops its reference at the
    // end of the lambda. ReadObjectValue has no result parameter, so a null Object is the one sign
    // of failure and becomes E_INVALIDARG.
    Result = Object ? Object->QueryInterface(IID, Value) : E_INVALIDARG;
  });
}

HRESULT KELO_CALL TKELOPropertyList::SetValueAsFloat(int32_t PropertyID, double Value) noexcept {
  return RunFrame([&](HRESULT& Result) { WriteFloatValue(PropertyID, Value, Result); });
}

HRESULT KELO_CALL TKELOPropertyList::SetValueAsInt32(int32_t PropertyID, int32_t Value) noexcept {
  return RunFrame([&](HRESULT& Result) { WriteInt32Value(PropertyID, Value, Result); });
}

HRESULT KELO_CALL TKELOPropertyList::SetValueAsInt64(int32_t PropertyID, int64_t Value) noexcept {
  return RunFrame([&](HRESULT& Result) { WriteInt64Value(PropertyID, Value, Result); });
}

HRESULT KELO_CALL TKELOPropertyList::SetValueAsObject(int32_t PropertyID, IUnknown* Value) noexcept {
  // Keeps Value alive until the operation has returned, whatever that operation releases on the
  // way.
  const TKELOPtr<IUnknown> HeldForTheCall(Value);
  return RunFrame([&](HRESULT& Result) { WriteObjectValue(PropertyID, Value, Result); });
}

HRESULT KELO_CALL TKELOPropertyList::GetValueAsVariant(int32_t PropertyID, TKELOVariant* Value) noexcept {
  if (!Value) return E_POINTER;
  // The caller's record may hold anything: it is emptied, not freed.
  VariantInit(*Value);
  return RunFrame([&](HRESULT& Result) {
    TKELOVariantValue Read;
    ReadVariantValue(PropertyID, Read, Result);
    // Copies even when Result is a failure: with the base operation the caller gets an empty
    // record together with E_NOTIMPL. The copy is deep, so Read can free its own text afterwards.
    VariantCopy(*Value, Read.Raw());
  });
}

HRESULT KELO_CALL TKELOPropertyList::SetValueAsVariant(int32_t PropertyID, const TKELOVariant* Value) noexcept {
  if (!Value) return E_POINTER;
  return RunFrame([&](HRESULT& Result) {
    TKELOVariantValue Copy;
    // The operation works on an owned copy and may keep or copy it freely. A record that cannot be
    // copied raises here, before anything is written.
    VariantCopy(*Copy.Put(), *Value);
    WriteVariantValue(PropertyID, Copy, Result);
  });
}

bool TKELOPropertyList::CanAccess(HRESULT& Result) {
  Result = S_OK;
  return true;
}

template <class TValue>
void TKELOPropertyList::ReadThroughVariant(int32_t PropertyID, TValue& Value, HRESULT& Result) {
  TKELOVariantValue Read;
  ReadVariantValue(PropertyID, Read, Result);
  if (Failed(Result)) return;
  // The conversion may raise, for instance when a subclass leaves Read empty but Result at S_OK;
  // the frame then turns it into a failure. Text "2.5" read as an Int32 gives 2, because halves
  // round to the even neighbour.
  if constexpr (std::is_same_v<TValue, double>)
    Value = Read.AsDouble();
  else if constexpr (std::is_same_v<TValue, int32_t>)
    Value = Read.AsInt32();
  else
    Value = Read.AsInt64();
}

void TKELOPropertyList::ReadFloatValue(int32_t PropertyID, double& Value, HRESULT& Result) {
  ReadThroughVariant(PropertyID, Value, Result);
}

void TKELOPropertyList::ReadInt32Value(int32_t PropertyID, int32_t& Value, HRESULT& Result) {
  ReadThroughVariant(PropertyID, Value, Result);
}

void TKELOPropertyList::ReadInt64Value(int32_t PropertyID, int64_t& Value, HRESULT& Result) {
  ReadThroughVariant(PropertyID, Value, Result);
}

void TKELOPropertyList::ReadObjectValue(int32_t PropertyID, TKELOPtr<IUnknown>& Value) {
  Value.Reset();
  if (PropertyID == 0) {
    Value = CustomObject();
    return;
  }
  // The full slot, so CanAccess is asked again.
  TKELOVariantValue Read;
  // A failed read leaves Value null, which GetValueAsObject reports as E_INVALIDARG; the original
  // error code is not passed on.
  if (Failed(GetValueAsVariant(PropertyID, Read.Put()))) return;
  Value = NewHostString(Read.AsText());
}

void TKELOPropertyList::ReadVariantValue(int32_t PropertyID, TKELOVariantValue& Value, HRESULT& Result) {
  Value.Clear();
  Result = E_NOTIMPL;
}

void TKELOPropertyList::WriteFloatValue(int32_t PropertyID, double Value, HRESULT& Result) {
  WriteVariantValue(PropertyID, TKELOVariantValue(Value), Result);
}

void TKELOPropertyList::WriteInt32Value(int32_t PropertyID, int32_t Value, HRESULT& Result) {
  WriteVariantValue(PropertyID, TKELOVariantValue(Value), Result);
}

void TKELOPropertyList::WriteInt64Value(int32_t PropertyID, int64_t Value, HRESULT& Result) {
  WriteVariantValue(PropertyID, TKELOVariantValue(Value), Result);
}

void TKELOPropertyList::WriteObjectValue(int32_t PropertyID, IUnknown* Value, HRESULT& Result) {
  // Null is allowed for property 0 and removes the stored object. Result stays at its preset S_OK.
  if (PropertyID == 0) {
    SetCustomObject(Value);
    return;
  }
  TKELOPtr<IKELOString> Text;
  // Any other property takes only an object that offers IKELOString; null and other objects are
  // refused before WriteVariantValue is reached.
  if (!Value || Failed(ResultWithObject(Value->QueryInterface(IKELOString::IID, Text.PutVoid()), Text))) {
    Result = E_NOTIMPL;
    return;
  }
  // The view needs its text only until the end of this statement, since the variant allocates its
  // own copy.
  WriteVariantValue(PropertyID, TKELOVariantValue(std::u16string_view(HostStringToText(Text.Get()))), Result);
}

void TKELOPropertyList::WriteVariantValue(int32_t PropertyID, const TKELOVariantValue& Value, HRESULT& Result) {
  Result = E_NOTIMPL;
}

HRESULT TKELOPropertyList::ResetValues() { return E_NOTIMPL; }

TKELOPtr<IUnknown> TKELOPropertyList::CustomObject() const {
  // The returned pointer is copied under the lock, so another thread cannot replace and release
  // the object before the caller holds its reference.
  std::lock_guard Lock(FCustomObjectLock);
  return FCustomObject;
}

void TKELOPropertyList::SetCustomObject(IUnknown* Value) {
  TKELOPtr<IUnknown> Replaced(Value);
  {
    std::lock_guard Lock(FCustomObjectLock);
    // After the swap Replaced holds the old object. It is declared outside the inner block, so the
    // lock is gone before its destructor runs.
    FCustomObject.Swap(Replaced);
  }
  // The old object is released outside the lock: its destruction may call back into us.
}
