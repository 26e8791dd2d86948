// Host objects the plugin makes or fills: object lists, streams, error objects, property lists.
#pragma once

#include "sdk/apiCore.h"
#include "sdk/apiVariant.h"

// The numbers beside the methods are vtable positions: IUnknown fills 0 to 2, so an interface's
// own slots start at 3 or after its parent's last. Caller and implementer share nothing but this
// order, so adding, removing or moving a method shifts the later calls onto the wrong functions.
struct IKELOObjectList : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOObjList");
  virtual HRESULT KELO_CALL Add(IUnknown* Obj) noexcept = 0;                                     // 3
  virtual HRESULT KELO_CALL Clear() noexcept = 0;                                                // 4
  virtual HRESULT KELO_CALL Delete(int32_t Index) noexcept = 0;                                  // 5
  virtual HRESULT KELO_CALL Insert(int32_t Index, IUnknown* Obj) noexcept = 0;                   // 6
  virtual int32_t KELO_CALL GetCount() noexcept = 0;                                             // 7
  // IID must name the interface type behind Obj, because void** carries no type the compiler could
  // check; passing I::IID with the PutVoid of a TKELOPtr<I> keeps the two together.
  virtual HRESULT KELO_CALL GetObject(int32_t Index, const TGUID& IID, void** Obj) noexcept = 0;  // 8
  virtual HRESULT KELO_CALL SetObject(int32_t Index, IUnknown* Obj) noexcept = 0;                // 9
};

// Sizes and positions are 64-bit while one Read or Write takes a 32-bit Count, so data of 4 GiB or
// more has to move in several calls.
struct IKELOStream : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOStream");
  virtual int64_t KELO_CALL GetSize() noexcept = 0;                                              // 3
  virtual HRESULT KELO_CALL SetSize(int64_t Size) noexcept = 0;                                  // 4
  virtual int64_t KELO_CALL GetPosition() noexcept = 0;                                          // 5
  virtual HRESULT KELO_CALL Seek(int64_t Offset, int32_t Mode) noexcept = 0;                     // 6
  // The result is signed: a Count above 2147483647 could not be reported back as a positive
  // number.
  virtual int32_t KELO_CALL Read(void* Buffer, uint32_t Count) noexcept = 0;                     // 7
  virtual HRESULT KELO_CALL Write(void* Buffer, uint32_t Count, uint32_t* Written) noexcept = 0;  // 8 (Buffer: in)
};

// TParent lets the lookup in TKELOImplements walk on to IKELOStream, so an implementing object
// answers both identifiers.
struct IKELOMemoryStream : IKELOStream {
  static constexpr TGUID IID = KELOIID("KELOMemStream");
  using TParent = IKELOStream;
  virtual void* KELO_CALL GetData() noexcept = 0;  // 9: the stream's own bytes, valid until it changes
};

struct IKELOErrorInfo : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOErrorInfo");
  virtual HRESULT KELO_CALL GetInfo(int32_t* ErrorCode, IKELOString** Message, IKELOString** Details) noexcept = 0;  // 3
  virtual HRESULT KELO_CALL GetInfoFormatted(IKELOString** S) noexcept = 0;                                       // 4
  virtual HRESULT KELO_CALL RecordError(int32_t ErrorCode, IKELOString* Message, IKELOString* Details) noexcept = 0;  // 5
};

// Numbered properties read and written through typed calls, bracketed by update calls.
struct IKELOPropertyList : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOPropList");
  virtual void KELO_CALL BeginUpdate() noexcept = 0;                                                       // 3
  virtual void KELO_CALL EndUpdate() noexcept = 0;                                                         // 4
  virtual HRESULT KELO_CALL Reset() noexcept = 0;                                                          // 5
  virtual HRESULT KELO_CALL GetValueAsFloat(int32_t PropertyID, double* Value) noexcept = 0;               // 6
  virtual HRESULT KELO_CALL GetValueAsInt32(int32_t PropertyID, int32_t* Value) noexcept = 0;              // 7
  virtual HRESULT KELO_CALL GetValueAsInt64(int32_t PropertyID, int64_t* Value) noexcept = 0;              // 8
  // Text has no typed slot of its own: a string property such as a menu item's Caption (3) is an
  // IKELOString and passes through the two object slots.
  virtual HRESULT KELO_CALL GetValueAsObject(int32_t PropertyID, const TGUID& IID, void** Value) noexcept = 0;  // 9
  virtual HRESULT KELO_CALL SetValueAsFloat(int32_t PropertyID, double Value) noexcept = 0;                // 10
  virtual HRESULT KELO_CALL SetValueAsInt32(int32_t PropertyID, int32_t Value) noexcept = 0;               // 11
  virtual HRESULT KELO_CALL SetValueAsInt64(int32_t PropertyID, int64_t Value) noexcept = 0;               // 12
  virtual HRESULT KELO_CALL SetValueAsObject(int32_t PropertyID, IUnknown* Value) noexcept = 0;            // 13
};

// Slot 14 is GetValueAsVariant here but DeleteChildren in IKELOMenuItem, which continues the same
// parent. Reach this interface through QueryInterface, not by casting an IKELOPropertyList
// pointer, or the call may run the other method.
struct IKELOPropertyList2 : IKELOPropertyList {
  static constexpr TGUID IID = KELOIID("KELOPropList2");
  using TParent = IKELOPropertyList;
  // Value: out; emptied first (what it held is not freed), and the caller owns and clears what
  // is written there.
  virtual HRESULT KELO_CALL GetValueAsVariant(int32_t PropertyID, TKELOVariant* Value) noexcept = 0;        // 14
  // Value: in; the list keeps a copy of its own.
  virtual HRESULT KELO_CALL SetValueAsVariant(int32_t PropertyID, const TKELOVariant* Value) noexcept = 0;  // 15
};
