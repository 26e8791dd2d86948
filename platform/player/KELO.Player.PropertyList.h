// Slots 3 to 13 of the property-list table for the host's own property lists. TInterface
// continues IKELOPropertyList (IKELOFileInfo, IKELOMenuItem); the class adds its own slots.
#pragma once

#include "platform/player/KELO.Player.LiveObjects.h"
#include "platform/player/KELO.Player.PropertyStore.h"

// Translates the property slots into calls on one TPlayerPropertyStore, which does the locking,
// converting and logging. Setters pack their argument into a TPlayerValue and pass it on together
// with the result of CheckCall; getters go straight to the store. Each slot body runs inside
// Answer or Guard, which keep exceptions from leaving the noexcept slot.
template <class TInterface>
class TPlayerPropertyListOf : public TKELOImplements<TPlayerHostObject, TInterface> {
 public:
  using TKELOImplements<TPlayerHostObject, TInterface>::TKELOImplements;

  // Gives direct access to the store behind the slots. Its Put changes what the getters return
  // without a CheckCall and without an entry in the write log.
  TPlayerPropertyStore& Properties() noexcept { return FStore; }
  const TPlayerPropertyStore& Properties() const noexcept { return FStore; }
  // Shorthand for Properties().Writes().
  std::vector<TPlayerPropertyWrite> Writes() const { return FStore.Writes(); }

  void KELO_CALL BeginUpdate() noexcept override { Guard([&] { FStore.NoteBeginUpdate(); }); }  // 3
  void KELO_CALL EndUpdate() noexcept override { Guard([&] { FStore.NoteEndUpdate(); }); }      // 4
  // Drops the values but keeps the write log, so Writes still shows what was set before the reset.
  HRESULT KELO_CALL Reset() noexcept override {                                                 // 5
    return Answer([&] { FStore.Reset(); return S_OK; });
  }
  HRESULT KELO_CALL GetValueAsFloat(int32_t PropertyID, double* Value) noexcept override {  // 6
    return Answer([&] { return FStore.ReadFloat(PropertyID, Value); });
  }
  HRESULT KELO_CALL GetValueAsInt32(int32_t PropertyID, int32_t* Value) noexcept override {  // 7
    return Answer([&] { return FStore.ReadInt32(PropertyID, Value); });
  }
  HRESULT KELO_CALL GetValueAsInt64(int32_t PropertyID, int64_t* Value) noexcept override {  // 8
    return Answer([&] { return FStore.ReadInt64(PropertyID, Value); });
  }
  // The reference handed out comes from the stored object's own QueryInterface, so an interface
  // the object lacks gives that object's failure code.
  HRESULT KELO_CALL GetValueAsObject(int32_t PropertyID, const TGUID& IID, void** Value) noexcept override {  // 9
    return Answer([&] { return FStore.ReadObject(PropertyID, IID, Value); });
  }
  HRESULT KELO_CALL SetValueAsFloat(int32_t PropertyID, double Value) noexcept override {  // 10
    return Answer([&] {
      TPlayerValue V;
      V.Type = TPlayerValueType::Float;
      V.Float = Value;
      // The CheckCall result is passed on instead of returned at once, so a refused write still
      // reaches the log. The this-> is needed because CheckCall comes from a base that depends on
      // the template parameter.
      return FStore.Write(PropertyID, std::move(V), this->CheckCall(TPlayerCallSite::PropertyWrite));
    });
  }
  HRESULT KELO_CALL SetValueAsInt32(int32_t PropertyID, int32_t Value) noexcept override {  // 11
    return Answer([&] {
      TPlayerValue V;
      V.Type = TPlayerValueType::Int32;
      V.Int32 = Value;
      return FStore.Write(PropertyID, std::move(V), this->CheckCall(TPlayerCallSite::PropertyWrite));
    });
  }
  // The type set here is kept: a later GetValueAsInt32 converts and refuses a value such as
  // 3000000000, which doesn't fit.
  HRESULT KELO_CALL SetValueAsInt64(int32_t PropertyID, int64_t Value) noexcept override {  // 12
    return Answer([&] {
      TPlayerValue V;
      V.Type = TPlayerValueType::Int64;
      V.Int64 = Value;
      return FStore.Write(PropertyID, std::move(V), this->CheckCall(TPlayerCallSite::PropertyWrite));
    });
  }
  HRESULT KELO_CALL SetValueAsObject(int32_t PropertyID, IUnknown* Value) noexcept override {  // 13
    return Answer([&] {
      // ObjectValue queries the object for its text while the arguments are built, before Write
      // takes the store's lock.
      return FStore.Write(PropertyID, TPlayerPropertyStore::ObjectValue(Value),
                          this->CheckCall(TPlayerCallSite::PropertyWrite));
    });
  }

 protected:
  // An exception that left a noexcept slot would end the process, so one such as a failed
  // allocation becomes E_UNEXPECTED.
  template <class F>
  static HRESULT Answer(F&& Body) noexcept {
    try {
      return Body();
    } catch (...) {
      return E_UNEXPECTED;
    }
  }
  // The counterpart of Answer for slots without a result: the exception is dropped, as there is no
  // code to report it with.
  template <class F>
  static void Guard(F&& Body) noexcept {
    try {
      Body();
    } catch (...) {
    }
  }

  TPlayerPropertyStore FStore;
};
