// The host's property lists (file-info objects; menu items share the same store): every write
// recorded in order with its type and value, reads back through the typed slots.
#include <gtest/gtest.h>

#include <memory>

#include "platform/player/KELO.Player.h"
#include "sdk/apiActions.h"
#include "tests/player_standin/PlayerTestFixtures.h"
#include "tests/support/KeloTestSupport.h"

namespace {

using FileInfo = TPlayerLiveObjectsTest;

// Slots 10, 11, 12 and 13 write a float, an int32, an int64 and an object. Property 7 is written
// twice, 1411 and then 2, so the log must show both writes while the store holds only the later
// one.
TEST_F(FileInfo, RecordsEveryWriteInOrderThroughSlots10To13) {
  auto Info = TPlayerFileInfo::Create();
  IKELOFileInfo* I = Info.Get();
  auto Title = TPlayerString::Create(u"Intro");
  auto NotAString = TPlayerObjectList::Create();

  // The cast goes through IKELOString to IUnknown, and the check on Writes[0] takes the same path,
  // so the two addresses can be compared.
  EXPECT_EQ((CallSlot<HRESULT>(I, 13, int32_t{25}, static_cast<IUnknown*>(static_cast<IKELOString*>(Title.Get())))), S_OK);
  EXPECT_EQ((CallSlot<HRESULT>(I, 11, int32_t{7}, int32_t{1411})), S_OK);
  EXPECT_EQ((CallSlot<HRESULT>(I, 12, int32_t{19}, int64_t{176400})), S_OK);
  EXPECT_EQ((CallSlot<HRESULT>(I, 10, int32_t{17}, 1.0)), S_OK);
  // An object that is not a string, so its log entry must have IsString false.
  EXPECT_EQ((CallSlot<HRESULT>(I, 13, int32_t{40}, static_cast<IUnknown*>(static_cast<IKELOObjectList*>(NotAString.Get())))), S_OK);
  EXPECT_EQ((CallSlot<HRESULT>(I, 11, int32_t{7}, int32_t{2})), S_OK);
  Title->SetData(u"Changed", 7);  // the log keeps the text as it was written

  const auto Writes = Info->Writes();
  ASSERT_EQ(Writes.size(), 6u);
  EXPECT_EQ(Writes[0].PropertyID, 25);
  EXPECT_EQ(Writes[0].Value.Type, TPlayerValueType::Object);
  EXPECT_TRUE(Writes[0].Value.IsString);
  EXPECT_EQ(Writes[0].Value.Text, u"Intro");
  EXPECT_EQ(Writes[0].Value.Object.Get(), static_cast<IUnknown*>(static_cast<IKELOString*>(Title.Get())));
  EXPECT_EQ(Writes[1].Value.Type, TPlayerValueType::Int32);
  EXPECT_EQ(Writes[1].Value.Int32, 1411);
  EXPECT_EQ(Writes[2].Value.Type, TPlayerValueType::Int64);
  EXPECT_EQ(Writes[2].Value.Int64, 176400);
  EXPECT_EQ(Writes[3].Value.Type, TPlayerValueType::Float);
  EXPECT_EQ(Writes[3].Value.Float, 1.0);
  EXPECT_FALSE(Writes[4].Value.IsString);
  EXPECT_EQ(Writes[5].Value.Int32, 2);
  EXPECT_EQ(Info->Properties().Int32(7), 2) << "the value held is the last one written";
}

// Slots 6, 7, 8 and 9 read a float, an int32, an int64 and an object, the counterparts of the
// writing slots 10 to 13.
TEST_F(FileInfo, TypedReadsThroughSlots6To9) {
  auto Info = TPlayerFileInfo::Create();
  IKELOFileInfo* I = Info.Get();
  auto Name = TPlayerString::Create(u"E:\\AudioCD:05.cda");
  I->SetValueAsInt32(9, 2);
  I->SetValueAsFloat(17, 2.5);
  // 2 to the power 40 is far above the int32 maximum of 2147483647, so the int32 read of property
  // 19 below has to fail. The int64_t operand makes the shift a 64-bit one.
  I->SetValueAsInt64(19, int64_t{1} << 40);
  I->SetValueAsObject(18, static_cast<IKELOString*>(Name.Get()));

  double F = 0;
  int32_t N = 0;
  int64_t L = 0;
  EXPECT_EQ((CallSlot<HRESULT>(I, 6, int32_t{17}, &F)), S_OK);
  EXPECT_EQ(F, 2.5);
  EXPECT_EQ((CallSlot<HRESULT>(I, 7, int32_t{9}, &N)), S_OK);
  EXPECT_EQ(N, 2);
  // Property 9 was written as an int32 and is read here as an int64; the widened value is still 2.
  EXPECT_EQ((CallSlot<HRESULT>(I, 8, int32_t{9}, &L)), S_OK) << "numbers convert";
  EXPECT_EQ(L, 2);
  EXPECT_EQ((CallSlot<HRESULT>(I, 7, int32_t{19}, &N)), E_INVALIDARG) << "out of int32's range";
  EXPECT_EQ((CallSlot<HRESULT>(I, 7, int32_t{99}, &N)), E_INVALIDARG) << "absent";
  EXPECT_EQ((CallSlot<HRESULT>(I, 7, int32_t{18}, &N)), E_INVALIDARG) << "an object is no number";

  void* Obj = nullptr;
  EXPECT_EQ((CallSlot<HRESULT>(I, 9, int32_t{18}, &IKELOString::IID, &Obj)), S_OK);
  EXPECT_EQ(Obj, static_cast<void*>(static_cast<IKELOString*>(Name.Get())));
  // The read handed out a reference with the interface, and Obj is a raw pointer, so the reference
  // must be given back by hand or the string would leak.
  static_cast<IKELOString*>(Obj)->Release();
  // Two different failures: property 18 holds an object that lacks the interface asked for, giving
  // E_NOINTERFACE, while property 9 holds a number and gives E_INVALIDARG. Obj still has the
  // released string's address before these reads, so the null at the end shows it was cleared.
  EXPECT_EQ((CallSlot<HRESULT>(I, 9, int32_t{18}, &IKELOMenuItem::IID, &Obj)), E_NOINTERFACE);
  EXPECT_EQ((CallSlot<HRESULT>(I, 9, int32_t{9}, &IKELOString::IID, &Obj)), E_INVALIDARG);
  EXPECT_EQ(Obj, nullptr);
}

// The order matters: the clone is taken before Reset, so it still holds 44100 when Assign copies
// the values back into the emptied original.
TEST_F(FileInfo, UpdatesResetAssignAndClone) {
  auto Info = TPlayerFileInfo::Create();
  IKELOFileInfo* I = Info.Get();
  CallSlot<void>(I, 3);  // BeginUpdate
  I->SetValueAsInt32(24, 44100);
  CallSlot<void>(I, 4);  // EndUpdate
  EXPECT_EQ(Info->Properties().BeginUpdates(), 1);
  EXPECT_EQ(Info->Properties().EndUpdates(), 1);

  TKELOPtr<IKELOFileInfo> Copy;
  EXPECT_EQ(CallSlot<HRESULT>(I, 15, Copy.Put()), S_OK);  // Clone
  // Clone returns only the interface. CopyImpl borrows the object that Copy owns, so it must not
  // be used after Copy lets go.
  auto* CopyImpl = dynamic_cast<TPlayerFileInfo*>(Copy.Get());
  ASSERT_NE(CopyImpl, nullptr);
  EXPECT_EQ(CopyImpl->Properties().Int32(24), 44100);
  EXPECT_TRUE(CopyImpl->Writes().empty()) << "values are copied, not the log";

  EXPECT_EQ(CallSlot<HRESULT>(I, 5), S_OK);  // Reset
  EXPECT_FALSE(Info->Properties().Has(24));
  EXPECT_EQ(CallSlot<HRESULT>(I, 14, Copy.Get()), S_OK);  // Assign
  EXPECT_EQ(Info->Properties().Int32(24), 44100);
  EXPECT_EQ(I->Assign(nullptr), E_INVALIDARG);

  // The file-info object also answers IKELOPropertyList, whose table it continues.
  TKELOPtr<IKELOPropertyList> AsList;
  EXPECT_EQ(I->QueryInterface(IKELOPropertyList::IID, AsList.PutVoid()), S_OK);
  // Equal addresses mean one table serves both interfaces, so the property list's slot numbers
  // hold through either pointer.
  EXPECT_EQ(static_cast<void*>(AsList.Get()), static_cast<void*>(I));
}

TEST_F(FileInfo, AFailedWriteIsLoggedAndNotStored) {
  auto Core = TPlayerCore::Create();
  // The object is made by the core, not by TPlayerFileInfo::Create, so that its writes pass the
  // fault switches set on that core.
  auto Info = Core->NewFileInfo();
  // The second property write from here on fails, and only that one: property 7 is stored, 9 is
  // refused, 24 is stored.
  Core->Faults().FailNth(TPlayerCallSite::PropertyWrite, 2);
  EXPECT_EQ(Info->SetValueAsInt32(7, 1411), S_OK);
  EXPECT_EQ(Info->SetValueAsInt32(9, 2), E_FAIL);
  EXPECT_EQ(Info->SetValueAsInt32(24, 44100), S_OK);
  const auto Writes = Info->Writes();
  ASSERT_EQ(Writes.size(), 3u);
  EXPECT_EQ(Writes[1].Result, E_FAIL);
  EXPECT_FALSE(Info->Properties().Has(9));
  EXPECT_TRUE(Info->Properties().Has(24));
}

// An object without reference counting, as the plugin's menu controller is: its owner ends
// its life, and it answers 0xFFFFFFFF for AddRef and Release.
struct TUncountedAction final : IKELOActionEvent {
  // Hands out this without AddRef, as there is no count to raise. For other interfaces the output
  // is set to null along with E_NOINTERFACE.
  HRESULT KELO_CALL QueryInterface(const TGUID& IID, void** Obj) noexcept override {
    *Obj = (IID == IUnknown::IID || IID == IKELOActionEvent::IID) ? this : nullptr;
    return *Obj ? S_OK : E_NOINTERFACE;
  }
  // The tallies let a test see the calls; they do not govern the object's life, and Release never
  // deletes.
  uint32_t KELO_CALL AddRef() noexcept override { ++AddRefs; return 0xFFFFFFFFu; }
  uint32_t KELO_CALL Release() noexcept override { ++Releases; return 0xFFFFFFFFu; }
  void KELO_CALL OnExecute(IUnknown*) noexcept override {}
  int AddRefs = 0;
  int Releases = 0;
};

TEST_F(FileInfo, AnUncountedObjectIsHeldWithoutAReferenceAndNeverReleased) {
  auto Controller = std::make_unique<TUncountedAction>();
  auto Item = TPlayerMenuItem::Create();
  // The item only borrows the pointer; the unique_ptr stays the owner.
  Item->SetValueAsObject(KELOMenuItemProperty::ShowHandler, Controller.get());
  ASSERT_TRUE(Item->ShowHandler());
  EXPECT_FALSE(Item->Writes().back().Value.Object.IsCounted());
  // The baseline is read after the store, so calls made while storing are left out. Only a Release
  // during Clear or the end of the item would change the count.
  const int ReleasesWhileHeld = Controller->Releases;
  // Taken down after the plugin shut down: the dead controller must not be called.
  Item->Properties().Clear();
  Item.Reset();
  EXPECT_EQ(Controller->Releases, ReleasesWhileHeld);
  // The controller goes last, so its counter could still be read once the item was gone.
  Controller.reset();
}

}  // namespace
