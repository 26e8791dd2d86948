// Slots 3 to 13 of the property-list table for the host's own property lists. TInterface
// continues IKELOPropertyList (IKELOFileInfo, IKELOMenuItem); the class adds its own slots.
#pragma once

#include "platform/player/KELO.Player.LiveObjects.h"
#include "platform/player/KELO.Player.PropertyStore.h"
#include "sdk/apiWrappers.Boundary.h"

// Turns the calls of a property-list interface into operations on one TPlayerPropertyStore, so a
// derived class adds just the slots beyond 13. Reads go straight to the store. Writes first ask
// the host object's failure switches through CheckCall and hand the answer to the store, which can
// then log a refused write without keeping its value. The slots are noexcept and do their work
// inside a guard, because an exception that got out of one would end the process.
template <class TInterface>
class TPlayerPropertyListOf : public TKELOImplements<TPlayerHostObject, TInterface> {
 public:
  using TKELOImplements<TPlayerHostObject, TInterface>::TKELOImplements;

  TPlayerPropertyStore& Properties() noexcept { return FStore; }
  const TPlayerPropertyStore& Properties() const noexcept { return FStore; }
  // Shorthand for Properties().Writes().
  std::vector<TPlayerPropertyWrite> Writes() const { return FStore.Writes(); }

  // These two slots return nothing, so an error in the store cannot be reported to the caller and
  // is swallowed here.
  void KELO_CALL BeginUpdate() noexcept override { KELOGuardQuiet([&] { FStore.NoteBeginUpdate(); }); }  // 3
  void KELO_CALL EndUpdate() noexcept override { KELOGuardQuiet([&] { FStore.NoteEndUpdate(); }); }      // 4
  HRESULT KELO_CALL Reset() noexcept override {                                                         // 5
    return KELOGuard([&] { FStore.Reset(); return S_OK; });
  }
  HRESULT KELO_CALL GetValueAsFloat(int32_t PropertyID, double* Value) noexcept override {  // 6
    return KELOGuard([&] { return FStore.ReadFloat(PropertyID, Value); });
  }
  HRESULT KELO_CALL GetValueAsInt32(int32_t PropertyID, int32_t* Value) noexcept override {  // 7
    return KELOGuard([&] { return FStore.ReadInt32(PropertyID, Value); });
  }
  HRESULT KELO_CALL GetValueAsInt64(int32_t PropertyID, int64_t* Value) noexcept override {  // 8
    return KELOGuard([&] { return FStore.ReadInt64(PropertyID, Value); });
  }
  HRESULT KELO_CALL GetValueAsObject(int32_t PropertyID, const TGUID& IID, void** Value) noexcept override {  // 9
    return KELOGuard([&] { return FStore.ReadObject(PropertyID, IID, Value); });
  }
  HRESULT KELO_CALL SetValueAsFloat(int32_t PropertyID, double Value) noexcept override {  // 10
    // TScalar is deduced from both Field and Value, so the compiler rejects a field of the wrong
    // type. It does not check the tag against the field: a new slot must pair those two by hand.
    return SetScalar(PropertyID, TPlayerValueType::Float, &TPlayerValue::Float, Value);
  }
  HRESULT KELO_CALL SetValueAsInt32(int32_t PropertyID, int32_t Value) noexcept override {  // 11
    return SetScalar(PropertyID, TPlayerValueType::Int32, &TPlayerValue::Int32, Value);
  }
  HRESULT KELO_CALL SetValueAsInt64(int32_t PropertyID, int64_t Value) noexcept override {  // 12
    return SetScalar(PropertyID, TPlayerValueType::Int64, &TPlayerValue::Int64, Value);
  }
  HRESULT KELO_CALL SetValueAsObject(int32_t PropertyID, IUnknown* Value) noexcept override {  // 13
    // ObjectValue runs inside the guard because it calls into the object and copies its text,
    // which may throw.
    return KELOGuard([&] {
      return FStore.Write(PropertyID, TPlayerPropertyStore::ObjectValue(Value),
                          this->CheckCall(TPlayerCallSite::PropertyWrite));
    });
  }

 protected:
  TPlayerPropertyStore FStore;

 private:
  // Slots 10 to 12: the value stored in its type's field, under its type's tag.
  template <class TScalar>
  HRESULT SetScalar(int32_t PropertyID, TPlayerValueType Type, TScalar TPlayerValue::*Field, TScalar Value) noexcept {
    // SetValueAsInt32(7, 42) builds a value tagged Int32 with Int32 = 42, while Float and Int64
    // keep their zero defaults.
    return KELOGuard([&] {
      TPlayerValue Written;
      Written.Type = Type;
      Written.*Field = Value;
      return FStore.Write(PropertyID, std::move(Written), this->CheckCall(TPlayerCallSite::PropertyWrite));
    });
  }
};
