// The property-list base: every slot's frame and base behaviour, through the slots by number.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/interfaces/FrameTestSupport.h"
#include "sdk/apiFileManager.h"
#include "sdk/apiWrappers.Core.h"
#include "sdk/apiWrappers.PropertyList.h"
#include "tests/support/KeloTestSupport.h"

namespace {

// Slot numbers of the property-list table.
enum : int {
  // The enumerators run on from 3, after the three IUnknown slots, so SlotReset is 5,
  // SlotSetObject 13, SlotGetVariant 14 and SlotSetVariant 15. Their order must follow the table's
  // order, because CallSlot reaches a method by its number alone. The two variant slots lie beyond
  // the end of the IKELOPropertyList table and are called here on IKELOPropertyList2 pointers
  // only.
  SlotBeginUpdate = 3, SlotEndUpdate, SlotReset, SlotGetFloat, SlotGetInt32, SlotGetInt64, SlotGetObject,
  SlotSetFloat, SlotSetInt32, SlotSetInt64, SlotSetObject, SlotGetVariant, SlotSetVariant
};

// A list that refuses access, recording whether anything else was called.
class TRefusingList : public TKELOPropertyList {
 public:
  // Public, so that a test can read the log through its owning pointer after calling the slots.
  std::vector<std::string> Calls;

 protected:
  // Protected, because Make refuses a counted class whose destructor is public; the object goes
  // away through its reference count.
  ~TRefusingList() override = default;

  // E_PENDING differs from the E_NOTIMPL a plain list answers, so a test can tell a refusal from a
  // slot that is merely not served.
  bool CanAccess(HRESULT& Result) override {
    Result = E_PENDING;
    return false;
  }
  void UpdateStarted() override { Calls.push_back("UpdateStarted"); }
  void ReadVariantValue(int32_t, TKELOVariantValue&, HRESULT&) override { Calls.push_back("Read"); }
  void WriteVariantValue(int32_t, const TKELOVariantValue&, HRESULT&) override { Calls.push_back("Write"); }
  void ReadObjectValue(int32_t, TKELOPtr<IUnknown>&) override { Calls.push_back("ReadObject"); }
  HRESULT ResetValues() override {
    Calls.push_back("Reset");
    return S_OK;
  }
};

// A list that keeps variants by number: serving the two variant operations serves every slot.
class TVariantList : public TKELOPropertyList {
 public:
  // Counts UpdateStarted calls, so that a test can see that BeginUpdate reached the hook.
  int Updates = 0;

 protected:
  ~TVariantList() override = default;

  void UpdateStarted() override { ++Updates; }
  // Raises on purpose: EndUpdate has no result to report an error with, and the exception must not
  // leave the slot.
  void UpdateFinished() override { throw EKELOError("raised by a hook"); }
  // A missing number sets E_INVALIDARG and leaves Value alone. On success Result is not touched,
  // so the caller's initial value stands as the answer.
  void ReadVariantValue(int32_t PropertyID, TKELOVariantValue& Value, HRESULT& Result) override {
    const auto Found = FValues.find(PropertyID);
    if (Found == FValues.end()) {
      Result = E_INVALIDARG;
      return;
    }
    Value = Found->second;
  }
  void WriteVariantValue(int32_t PropertyID, const TKELOVariantValue& Value, HRESULT& Result) override {
    // Number 99 stands for a failing write. It raises before the map is touched, so nothing is
    // stored under it.
    if (PropertyID == 99) throw EKELOError("raised by a write");
    FValues[PropertyID] = Value;
  }

 private:
  // Each value keeps the type it was written with; no conversion happens in this class, so reading
  // it as another type is left to the base.
  std::map<int32_t, TKELOVariantValue> FValues;
};

// An interface continuing the property-list table with a slot of its own.
struct IProbeFile : IKELOPropertyList {
  static constexpr TGUID IID = KELOIID("KELOProbeFile");
  using TParent = IKELOPropertyList;
  // The inherited table ends with SlotSetObject at 13, which puts this method at 14, the number
  // SlotGetVariant has in IKELOPropertyList2.
  virtual int32_t KELO_CALL Own() noexcept = 0;  // 14
};

// Takes its storage and hooks from TVariantList and adds only the slot that IProbeFile declares;
// the property slots of IProbeFile therefore work on the same map.
class TProbeFile : public TKELOPropertyListExtension<TVariantList, IProbeFile> {
 public:
  int32_t KELO_CALL Own() noexcept override { return 42; }

 protected:
  ~TProbeFile() override = default;
};

using PropertyList = TStoredCoreTest;

TEST_F(PropertyList, PlainListServesNothingButTheCustomObject) {
  TKELOPtr<TKELOPropertyList> Owner = Make<TKELOPropertyList>();
  IKELOPropertyList2* List = Owner.Get();
  double Float = 0;
  int32_t Int32 = 0;
  int64_t Int64 = 0;
  TKELOVariant Variant;
  // A junk type beforehand, so that finding KELO_VT_EMPTY afterwards proves the failing slot reset
  // the record.
  Variant.VarType = 0xFFFF;
  TKELOPtr<TPlayerString> Text = TPlayerString::Create(u"12");
  TKELOVariantValue Number(int32_t(5));

  EXPECT_EQ(CallSlot<HRESULT>(List, SlotGetInt32, 7, &Int32), E_NOTIMPL);
  EXPECT_EQ(CallSlot<HRESULT>(List, SlotGetFloat, 7, &Float), E_NOTIMPL);
  EXPECT_EQ(CallSlot<HRESULT>(List, SlotGetInt64, 7, &Int64), E_NOTIMPL);
  EXPECT_EQ(CallSlot<HRESULT>(List, SlotGetVariant, 7, &Variant), E_NOTIMPL);
  EXPECT_EQ(Variant.VarType, KELO_VT_EMPTY);
  EXPECT_EQ(CallSlot<HRESULT>(List, SlotSetFloat, 7, 1.5), E_NOTIMPL);
  EXPECT_EQ(CallSlot<HRESULT>(List, SlotSetInt32, 7, int32_t(1)), E_NOTIMPL);
  EXPECT_EQ(CallSlot<HRESULT>(List, SlotSetInt64, 7, int64_t(1)), E_NOTIMPL);
  EXPECT_EQ(CallSlot<HRESULT>(List, SlotSetVariant, 7, &Number.Raw()), E_NOTIMPL);
  EXPECT_EQ(CallSlot<HRESULT>(List, SlotSetObject, 5, static_cast<IUnknown*>(static_cast<IKELOString*>(Text.Get()))),
            E_NOTIMPL);
  EXPECT_EQ(CallSlot<HRESULT>(List, SlotReset), E_NOTIMPL);
  // Starts as a non-null junk pointer, so the null check below shows that a failing call clears
  // the out-parameter.
  void* Object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CallSlot<HRESULT>(List, SlotGetObject, 1, &IKELOString::IID, &Object), E_INVALIDARG);
  EXPECT_EQ(Object, nullptr);
  // Property 0 fails in the same way as long as no custom object has been set.
  EXPECT_EQ(CallSlot<HRESULT>(List, SlotGetObject, 0, &IKELOString::IID, &Object), E_INVALIDARG);
  // With the default hooks there is nothing to observe; the two calls only have to return.
  CallSlot<void>(List, SlotBeginUpdate);
  CallSlot<void>(List, SlotEndUpdate);
}

TEST_F(PropertyList, CustomObjectIsPropertyZero) {
  TKELOPtr<TKELOPropertyList> List = Make<TKELOPropertyList>();
  TKELOPtr<TPlayerString> Text = TPlayerString::Create(u"custom");
  IUnknown* TextUnknown = static_cast<IKELOString*>(Text.Get());

  EXPECT_EQ(List->SetValueAsObject(0, TextUnknown), S_OK);
  // One reference is held by Text and one by the list; the successful read below adds a third
  // through Back.
  EXPECT_EQ(Text->RefCount(), 2);
  TKELOPtr<IKELOString> Back;
  EXPECT_EQ(List->GetValueAsObject(0, IKELOString::IID, Back.PutVoid()), S_OK);
  EXPECT_EQ(Back.Get(), Text.Get());
  EXPECT_EQ(Text->RefCount(), 3);
  // Gives up the third reference, so that the count can fall to 1 once the list lets go.
  Back.Reset();
  TKELOPtr<IKELOObjectList> Wrong;
  // The object is there but lacks the interface asked for, which is told apart from having no
  // object at all (E_INVALIDARG below).
  EXPECT_EQ(List->GetValueAsObject(0, IKELOObjectList::IID, Wrong.PutVoid()), E_NOINTERFACE);
  EXPECT_FALSE(Wrong);

  // Setting null succeeds and releases the stored object; afterwards property 0 reads as if it had
  // never been set.
  EXPECT_EQ(List->SetValueAsObject(0, nullptr), S_OK);
  EXPECT_EQ(Text->RefCount(), 1);
  EXPECT_EQ(List->GetValueAsObject(0, IKELOString::IID, Back.PutVoid()), E_INVALIDARG);

  // A non-string object under another property is not served.
  TKELOPtr<TPlayerObjectList> NotText = Core->NewObjectList();
  EXPECT_EQ(List->SetValueAsObject(5, static_cast<IKELOObjectList*>(NotText.Get())), E_NOTIMPL);

  // The custom object is released with the list.
  List->SetValueAsObject(0, TextUnknown);
  // Drops the only reference to the list, so its destruction has to bring the text back from 2
  // references to 1.
  List.Reset();
  EXPECT_EQ(Text->RefCount(), 1);
}

TEST_F(PropertyList, RefusedAccessAnswersItsCodeAndCallsNothing) {
  TKELOPtr<TRefusingList> Owner = Make<TRefusingList>();
  IKELOPropertyList2* List = Owner.Get();
  double Float;
  int32_t Int32;
  int64_t Int64;
  TKELOVariant Variant;
  void* Object;
  TKELOVariantValue Number(int32_t(5));
  // Holds every slot that returns a code. Setting property 0 to null would answer S_OK on a list
  // that grants access, so E_PENDING there shows that access is checked first.
  const HRESULT Results[] = {
      CallSlot<HRESULT>(List, SlotReset),
      CallSlot<HRESULT>(List, SlotGetFloat, 1, &Float),
      CallSlot<HRESULT>(List, SlotGetInt32, 1, &Int32),
      CallSlot<HRESULT>(List, SlotGetInt64, 1, &Int64),
      CallSlot<HRESULT>(List, SlotGetObject, 1, &IKELOString::IID, &Object),
      CallSlot<HRESULT>(List, SlotSetFloat, 1, 1.0),
      CallSlot<HRESULT>(List, SlotSetInt32, 1, int32_t(1)),
      CallSlot<HRESULT>(List, SlotSetInt64, 1, int64_t(1)),
      CallSlot<HRESULT>(List, SlotSetObject, 0, static_cast<IUnknown*>(nullptr)),
      CallSlot<HRESULT>(List, SlotGetVariant, 1, &Variant),
      CallSlot<HRESULT>(List, SlotSetVariant, 1, &Number.Raw()),
  };
  for (HRESULT Result : Results) EXPECT_EQ(Result, E_PENDING);
  // These two return nothing, so only the empty log can show that UpdateStarted was not called.
  CallSlot<void>(List, SlotBeginUpdate);
  CallSlot<void>(List, SlotEndUpdate);
  // The streamed message is evaluated only when the check fails, so front() is not reached on an
  // empty vector.
  EXPECT_TRUE(Owner->Calls.empty()) << Owner->Calls.front();
}

TEST_F(PropertyList, VariantOperationsServeEveryTypedSlot) {
  TKELOPtr<TVariantList> List = Make<TVariantList>();
  // Stored as a 32-bit integer, then read back as the double 5.0 and as a string object holding
  // "5".
  EXPECT_EQ(List->SetValueAsInt32(4, 5), S_OK);
  double Float = 0;
  EXPECT_EQ(List->GetValueAsFloat(4, &Float), S_OK);
  EXPECT_EQ(Float, 5.0);
  TKELOPtr<IKELOString> Text;
  EXPECT_EQ(List->GetValueAsObject(4, IKELOString::IID, Text.PutVoid()), S_OK);
  EXPECT_EQ(HostStringToText(Text.Get()), u"5");

  TKELOPtr<TPlayerString> Twelve = TPlayerString::Create(u"12");
  // A string object under a property other than 0 goes through WriteVariantValue, which is why it
  // can be read as the number 12 afterwards.
  EXPECT_EQ(List->SetValueAsObject(6, static_cast<IKELOString*>(Twelve.Get())), S_OK);
  int64_t Int64 = 0;
  EXPECT_EQ(List->GetValueAsInt64(6, &Int64), S_OK);
  EXPECT_EQ(Int64, 12);

  EXPECT_EQ(List->SetValueAsFloat(7, 2.5), S_OK);
  TKELOVariant Variant;
  EXPECT_EQ(List->GetValueAsVariant(7, &Variant), S_OK);
  EXPECT_EQ(Variant.VarType, KELO_VT_R8);
  EXPECT_EQ(Variant.AsDouble, 2.5);
  // The slot filled a raw record, so the test clears it itself.
  VariantClear(Variant);

  // A missing value keeps the subclass's code; one that cannot convert raises: E_UNEXPECTED.
  EXPECT_EQ(List->GetValueAsInt32(8, nullptr), E_POINTER);
  int32_t Int32 = 0;
  // Number 8 was never written, so the code set by ReadVariantValue comes through unchanged. The
  // null pointer above got E_POINTER for the same number, so the pointer is checked ahead of the
  // missing value.
  EXPECT_EQ(List->GetValueAsInt32(8, &Int32), E_INVALIDARG);
  TKELOPtr<TPlayerString> Word = TPlayerString::Create(u"word");
  List->SetValueAsObject(9, static_cast<IKELOString*>(Word.Get()));
  // Storing "word" works; it is the conversion on reading that raises, and the slot turns the
  // exception into E_UNEXPECTED. The raising write to 99 ends the same way.
  EXPECT_EQ(List->GetValueAsInt32(9, &Int32), E_UNEXPECTED);
  EXPECT_EQ(List->SetValueAsInt32(99, 1), E_UNEXPECTED);
  EXPECT_EQ(List->GetValueAsObject(8, IKELOString::IID, Text.PutVoid()), E_INVALIDARG);

  // Update hooks: a raising one returns quietly.
  List->BeginUpdate();
  // UpdateFinished raises here; the test goes on only if the slot swallows the exception.
  List->EndUpdate();
  EXPECT_EQ(List->Updates, 1);
}

TEST_F(PropertyList, OneTableServesBothInterfacesAndContinuations) {
  TKELOPtr<TProbeFile> File = Make<TProbeFile>();
  IUnknown* Identity = File->GetUnknown();
  TKELOPtr<IKELOPropertyList> List;
  TKELOPtr<IKELOPropertyList2> List2;
  TKELOPtr<IProbeFile> Probe;
  // ASSERT rather than EXPECT, because the calls below go through these pointers and need them
  // filled.
  ASSERT_EQ(Identity->QueryInterface(IKELOPropertyList::IID, List.PutVoid()), S_OK);
  ASSERT_EQ(Identity->QueryInterface(IKELOPropertyList2::IID, List2.PutVoid()), S_OK);
  ASSERT_EQ(Identity->QueryInterface(IProbeFile::IID, Probe.PutVoid()), S_OK);

  // Values written through one table are read through the others.
  EXPECT_EQ(CallSlot<HRESULT>(Probe.Get(), SlotSetInt32, 3, int32_t(77)), S_OK);
  int32_t Value = 0;
  EXPECT_EQ(CallSlot<HRESULT>(List.Get(), SlotGetInt32, 3, &Value), S_OK);
  EXPECT_EQ(Value, 77);
  TKELOVariant Variant;
  EXPECT_EQ(CallSlot<HRESULT>(List2.Get(), SlotGetVariant, 3, &Variant), S_OK);
  EXPECT_EQ(Variant.VarType, KELO_VT_I4);
  // Slot 14 was GetVariant on the IKELOPropertyList2 pointer above and is Own on this one, so the
  // two pointers must lead to different tables over the same stored values.
  EXPECT_EQ(CallSlot<int32_t>(Probe.Get(), 14), 42);
  // COM identity: asking any interface of an object for IUnknown must give the same pointer.
  EXPECT_EQ(TKELOPtr<IUnknown>(Probe.Get()).Query<IUnknown>().Get(), Identity);
}

}  // namespace
