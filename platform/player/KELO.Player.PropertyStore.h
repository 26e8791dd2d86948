// Numbered properties of the host's own property lists (file-info objects, menu items):
// the values held now and the log of every write, in order.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/apiObjects.h"
#include "sdk/apiWrappers.Object.h"

enum class TPlayerValueType : int32_t { Float, Int32, Int64, Object };

// An object a property holds. A counted object is held by a reference; an object without
// reference counting (its AddRef answers 0xFFFFFFFF, like the plugin's menu controller) by
// its bare pointer: its owner ends its life, the player must not call into it afterwards, and
// releasing it when the menu is taken down after the plugin's Shutdown would be such a call.
class TPlayerHeldObject {
 public:
  TPlayerHeldObject() noexcept = default;
  explicit TPlayerHeldObject(IUnknown* Obj) noexcept;

  IUnknown* Get() const noexcept { return FUncounted ? FUncounted : FCounted.Get(); }
  IUnknown* operator->() const noexcept { return Get(); }
  explicit operator bool() const noexcept { return Get() != nullptr; }
  bool IsCounted() const noexcept { return !FUncounted; }
  template <class I>
  TKELOPtr<I> Query() const noexcept {
    TKELOPtr<I> Result;
    if (IUnknown* Obj = Get()) Obj->QueryInterface(I::IID, Result.PutVoid());
    return Result;
  }

 private:
  TKELOPtr<IUnknown> FCounted;
  IUnknown* FUncounted = nullptr;
};

struct TPlayerValue {
  TPlayerValueType Type = TPlayerValueType::Int32;
  double Float = 0;
  int32_t Int32 = 0;
  int64_t Int64 = 0;
  TPlayerHeldObject Object;   // the very object written (may be empty)
  bool IsString = false;      // the object answered IKELOString at the time of the write
  std::u16string Text;        // its text then
};

struct TPlayerPropertyWrite {
  int32_t PropertyID;
  TPlayerValue Value;
  HRESULT Result;  // what the slot answered (a failure: the value was not stored)
};

class TPlayerPropertyStore {
 public:
  // The writes, in order, whatever they answered.
  std::vector<TPlayerPropertyWrite> Writes() const;
  std::optional<TPlayerValue> Value(int32_t PropertyID) const;
  std::map<int32_t, TPlayerValue> Values() const;
  bool Has(int32_t PropertyID) const;
  // Conveniences over Value: empty when the property is absent or of another type.
  std::u16string Text(int32_t PropertyID) const;
  std::optional<int32_t> Int32(int32_t PropertyID) const;
  std::optional<int64_t> Int64(int32_t PropertyID) const;
  std::optional<double> Float(int32_t PropertyID) const;
  TKELOPtr<IUnknown> Object(int32_t PropertyID) const;

  int32_t BeginUpdates() const;
  int32_t EndUpdates() const;
  int32_t Resets() const;

  // Test-side write: stored and not logged.
  void Put(int32_t PropertyID, TPlayerValue Value);
  // Replaces the values with another store's (not its log).
  void CopyValuesFrom(const TPlayerPropertyStore& Source);
  // Drops every value and the log (releases the objects held).
  void Clear();

  // The slots' work. Write: Failure is S_OK or the failure code of the switches; the write is
  // logged either way and stored only when it is S_OK.
  void NoteBeginUpdate();
  void NoteEndUpdate();
  void Reset();
  HRESULT Write(int32_t PropertyID, TPlayerValue Value, HRESULT Failure);
  // Numbers convert among the three numeric types; an absent property or an object gives
  // E_INVALIDARG.
  HRESULT ReadFloat(int32_t PropertyID, double* Value) const;
  HRESULT ReadInt32(int32_t PropertyID, int32_t* Value) const;
  HRESULT ReadInt64(int32_t PropertyID, int64_t* Value) const;
  // The stored object's answer for IID; E_INVALIDARG when the property holds no object.
  HRESULT ReadObject(int32_t PropertyID, const TGUID& IID, void** Value) const;

  // A value for an object written through SetValueAsObject (its text noted if a string).
  static TPlayerValue ObjectValue(IUnknown* Obj);

 private:
  mutable std::mutex FLock;
  std::map<int32_t, TPlayerValue> FValues;
  std::vector<TPlayerPropertyWrite> FWrites;
  int32_t FBeginUpdates = 0;
  int32_t FEndUpdates = 0;
  int32_t FResets = 0;
};
