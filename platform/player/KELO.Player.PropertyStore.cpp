/*
 * Maps property numbers to typed values and keeps a separate log of writes. Write logs first and
 * stores only if its failure code allows it, while Put stores without logging. The Read methods
 * convert between numeric types, whereas Int32, Int64 and Float answer only for the exact stored
 * type. One mutex guards values, log and counters. Replaced values are moved into locals declared
 * before the lock guard, so held objects are released after the unlock, when their code may call
 * back into the store.
 */
#include "platform/player/KELO.Player.PropertyStore.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/player/KELO.Player.Text.h"

namespace {

// The numeric value as the asked type; false for objects.
template <class T>
bool NumberAs(const TPlayerValue& V, T& Out) {
  switch (V.Type) {
    case TPlayerValueType::Float:
      // The upper bound is written as minus the minimum because the int64 maximum has no exact
      // double, while 2^63 has. For int32 2147483647.5 passes and is cut to 2147483647, but
      // 2147483648.0 fails. The negated condition also rejects NaN, for which both comparisons are
      // false. Fractions are cut towards zero: -3.9 gives -3.
      if constexpr (std::is_integral_v<T>) {
        // Out of range would be undefined: such a float is not an integer of that type.
        if (!(V.Float >= double(std::numeric_limits<T>::min()) && V.Float < -double(std::numeric_limits<T>::min())))
          return false;
      }
      Out = static_cast<T>(V.Float);
      return true;
    case TPlayerValueType::Int32: Out = static_cast<T>(V.Int32); return true;
    case TPlayerValueType::Int64:
      if constexpr (std::is_same_v<T, int32_t>) {
        if (V.Int64 < std::numeric_limits<int32_t>::min() || V.Int64 > std::numeric_limits<int32_t>::max()) return false;
      }
      // As a double, an int64 beyond 2^53 may be rounded: 9007199254740993 reads as
      // 9007199254740992.
      Out = static_cast<T>(V.Int64);
      return true;
    case TPlayerValueType::Object: return false;
  }
  return false;
}

}  // namespace

TPlayerHeldObject::TPlayerHeldObject(IUnknown* Obj) noexcept {
  if (!Obj) return;
  // One AddRef both tests the object and provides the reference: Adopt takes it over without
  // adding another. The answer 0xFFFFFFFF means there is nothing to release, so only the bare
  // pointer is kept.
  if (Obj->AddRef() == 0xFFFFFFFFu)
    FUncounted = Obj;
  else
    FCounted = TKELOPtr<IUnknown>::Adopt(Obj);
}

TPlayerValue TPlayerPropertyStore::ObjectValue(IUnknown* Obj) {
  TPlayerValue V;
  V.Type = TPlayerValueType::Object;
  V.Object = TPlayerHeldObject(Obj);
  // A null object is still a value of type Object, so Has answers true for it while ReadObject
  // gives E_INVALIDARG. The text is copied now, so later changes to the string don't show.
  if (Obj) {
    TKELOPtr<IKELOString> S;
    if (Succeeded(Obj->QueryInterface(IKELOString::IID, S.PutVoid())) && S) {
      V.IsString = true;
      V.Text = PlayerTextOf(S.Get());
    }
  }
  return V;
}

std::vector<TPlayerPropertyWrite> TPlayerPropertyStore::Writes() const {
  std::lock_guard Guard(FLock);
  return FWrites;
}

std::optional<TPlayerValue> TPlayerPropertyStore::Value(int32_t PropertyID) const {
  std::lock_guard Guard(FLock);
  auto Found = FValues.find(PropertyID);
  if (Found == FValues.end()) return std::nullopt;
  return Found->second;
}

std::map<int32_t, TPlayerValue> TPlayerPropertyStore::Values() const {
  std::lock_guard Guard(FLock);
  return FValues;
}

bool TPlayerPropertyStore::Has(int32_t PropertyID) const { return Value(PropertyID).has_value(); }

std::u16string TPlayerPropertyStore::Text(int32_t PropertyID) const {
  auto V = Value(PropertyID);
  // A property that holds an empty string and one that is absent both give an empty text here;
  // Value tells them apart.
  return V && V->IsString ? V->Text : std::u16string();
}

std::optional<int32_t> TPlayerPropertyStore::Int32(int32_t PropertyID) const {
  auto V = Value(PropertyID);
  // No conversion: a property written as Int64 5 gives nothing here, though ReadInt32 would return
  // 5.
  if (!V || V->Type != TPlayerValueType::Int32) return std::nullopt;
  return V->Int32;
}

std::optional<int64_t> TPlayerPropertyStore::Int64(int32_t PropertyID) const {
  auto V = Value(PropertyID);
  if (!V || V->Type != TPlayerValueType::Int64) return std::nullopt;
  return V->Int64;
}

std::optional<double> TPlayerPropertyStore::Float(int32_t PropertyID) const {
  auto V = Value(PropertyID);
  if (!V || V->Type != TPlayerValueType::Float) return std::nullopt;
  return V->Float;
}

TKELOPtr<IUnknown> TPlayerPropertyStore::Object(int32_t PropertyID) const {
  auto V = Value(PropertyID);
  if (!V || V->Type != TPlayerValueType::Object) return nullptr;
  return TKELOPtr<IUnknown>(V->Object.Get());
}

int32_t TPlayerPropertyStore::BeginUpdates() const {
  std::lock_guard Guard(FLock);
  return FBeginUpdates;
}

int32_t TPlayerPropertyStore::EndUpdates() const {
  std::lock_guard Guard(FLock);
  return FEndUpdates;
}

int32_t TPlayerPropertyStore::Resets() const {
  std::lock_guard Guard(FLock);
  return FResets;
}

void TPlayerPropertyStore::Put(int32_t PropertyID, TPlayerValue Value) {
  // Receives the replaced value and, being declared before Guard, releases its object after the
  // unlock.
  TPlayerValue Old;
  std::lock_guard Guard(FLock);
  auto& Slot = FValues[PropertyID];
  Old = std::move(Slot);
  Slot = std::move(Value);
}

void TPlayerPropertyStore::CopyValuesFrom(const TPlayerPropertyStore& Source) {
  if (&Source == this) return;
  // Values locks the source only while copying, so the two locks are not held together and two
  // stores copying from each other can't deadlock.
  std::map<int32_t, TPlayerValue> Copy = Source.Values();
  std::lock_guard Guard(FLock);
  FValues.swap(Copy);  // the old values are released with Copy, after the lock
}

void TPlayerPropertyStore::Clear() {
  // Values and log entries hold separate references to a written object, so both must go to let it
  // be released. The three counters keep their numbers.
  std::map<int32_t, TPlayerValue> Values;
  std::vector<TPlayerPropertyWrite> Writes;
  std::lock_guard Guard(FLock);
  FValues.swap(Values);
  FWrites.swap(Writes);
}

void TPlayerPropertyStore::NoteBeginUpdate() {
  std::lock_guard Guard(FLock);
  ++FBeginUpdates;
}

void TPlayerPropertyStore::NoteEndUpdate() {
  std::lock_guard Guard(FLock);
  ++FEndUpdates;
}

void TPlayerPropertyStore::Reset() {
  std::map<int32_t, TPlayerValue> Values;
  std::lock_guard Guard(FLock);
  ++FResets;
  FValues.swap(Values);
}

HRESULT TPlayerPropertyStore::Write(int32_t PropertyID, TPlayerValue Value, HRESULT Failure) {
  TPlayerValue Old;
  std::lock_guard Guard(FLock);
  // The log takes a copy before the value is moved into its slot. If 1 is stored and a write of 2
  // fails, the log ends with the 2 and its failure code while the property still reads 1.
  FWrites.push_back({PropertyID, Value, Failure});
  if (Failed(Failure)) return Failure;
  auto& Slot = FValues[PropertyID];
  Old = std::move(Slot);
  Slot = std::move(Value);
  return S_OK;
}

HRESULT TPlayerPropertyStore::ReadFloat(int32_t PropertyID, double* Value) const {
  if (!Value) return E_POINTER;
  std::lock_guard Guard(FLock);
  auto Found = FValues.find(PropertyID);
  // NumberAs assigns only when it succeeds, so on E_INVALIDARG the caller's variable keeps its old
  // content.
  return Found != FValues.end() && NumberAs(Found->second, *Value) ? S_OK : E_INVALIDARG;
}

HRESULT TPlayerPropertyStore::ReadInt32(int32_t PropertyID, int32_t* Value) const {
  if (!Value) return E_POINTER;
  std::lock_guard Guard(FLock);
  auto Found = FValues.find(PropertyID);
  return Found != FValues.end() && NumberAs(Found->second, *Value) ? S_OK : E_INVALIDARG;
}

HRESULT TPlayerPropertyStore::ReadInt64(int32_t PropertyID, int64_t* Value) const {
  if (!Value) return E_POINTER;
  std::lock_guard Guard(FLock);
  auto Found = FValues.find(PropertyID);
  return Found != FValues.end() && NumberAs(Found->second, *Value) ? S_OK : E_INVALIDARG;
}

HRESULT TPlayerPropertyStore::ReadObject(int32_t PropertyID, const TGUID& IID, void** Value) const {
  if (!Value) return E_POINTER;
  *Value = nullptr;
  // Object returns a counted pointer and has released the lock by then, so the object stays alive
  // for the query even if another thread replaces the property.
  TKELOPtr<IUnknown> Obj = Object(PropertyID);
  if (!Obj) return E_INVALIDARG;
  return Obj->QueryInterface(IID, Value);  // asked outside the lock: the object may be the plugin's
}
