// The counting rule, the interface table and the smart pointer.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sdk/apiCore.h"
#include "sdk/apiObjects.h"
#include "sdk/apiWrappers.Object.h"

namespace {

// Living TProbe objects, shared by the tests below. Several of them expect 0 at their end, so a
// probe leaked by one test also upsets the later ones.
std::atomic<int> Alive{0};

struct IProbe : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOProbe");
  virtual int32_t KELO_CALL Value() noexcept = 0;
};

// TParent names the interface this one continues. TProbe lists IProbe2 and not IProbe, yet a query
// for IProbe must succeed.
struct IProbe2 : IProbe {
  static constexpr TGUID IID = KELOIID("KELOProbe2");
  using TParent = IProbe;
  virtual int32_t KELO_CALL Twice() noexcept = 0;
};

// Implements two unrelated interfaces, so the object has more than one IUnknown base and the
// identity rule has something to get wrong. The destructor is protected because a counted object
// ends through Release; Make refuses a class whose destructor is public.
class TProbe : public TKELOImplements<TInterfacedObjectEx, IProbe2, IKELOStream> {
 public:
  // Starts at a value no count takes, so a constructor that did not get to store one is noticed.
  int32_t CountSeenByConstructor = -1;

  TProbe() {
    ++Alive;
    // A reference taken and dropped by the constructor must not destroy the object.
    { TKELOPtr<IProbe> Self(static_cast<IProbe*>(this)); }
    // Self took the count from 1 to 2 and back to 1. Had the object been born with 0, dropping
    // Self would have reached 0 and destroyed it during construction.
    CountSeenByConstructor = RefCount();
  }
  int32_t KELO_CALL Value() noexcept override { return 7; }
  // Differs from Value's 7, so a result tells which method a queried pointer really reached.
  int32_t KELO_CALL Twice() noexcept override { return 14; }
  // The stream methods are stubs that make the class complete; the tests use IKELOStream for
  // queries and identity, not for data.
  int64_t KELO_CALL GetSize() noexcept override { return 0; }
  HRESULT KELO_CALL SetSize(int64_t) noexcept override { return E_NOTIMPL; }
  int64_t KELO_CALL GetPosition() noexcept override { return 0; }
  HRESULT KELO_CALL Seek(int64_t, int32_t) noexcept override { return E_NOTIMPL; }
  int32_t KELO_CALL Read(void*, uint32_t) noexcept override { return 0; }
  HRESULT KELO_CALL Write(void*, uint32_t, uint32_t*) noexcept override { return E_NOTIMPL; }

 protected:
  ~TProbe() override { --Alive; }
};

// Takes and drops a reference to itself in its destructor, as an object does that hands itself to
// one last call. It lives in a buffer of its own and counts its destructions and deletions, so a
// second destruction shows as a count instead of a crash.
class TSelfReferencingOnDestruction : public TKELOImplements<TInterfacedObjectEx, IProbe> {
 public:
  static void* operator new(std::size_t Size);
  // Frees nothing, as the storage is static. The memory stays valid after the deletion, which is
  // what lets a faulty second destruction be counted.
  static void operator delete(void*) noexcept { ++Deletions; }
  int32_t KELO_CALL Value() noexcept override { return 7; }

  static inline int Destructions = 0;
  static inline int Deletions = 0;

 protected:
  ~TSelfReferencingOnDestruction() override {
    // Takes the reference in the first run alone. If dropping Self started the destructor again,
    // an unguarded body would repeat that without end.
    if (++Destructions == 1) {
      TKELOPtr<IProbe> Self(static_cast<IProbe*>(this));
    }
  }
};

// Stands after the class because sizeof and alignas need the complete type. There is room for one
// object, so two must not live at once.
alignas(TSelfReferencingOnDestruction) unsigned char SelfReferencingStorage[sizeof(TSelfReferencingOnDestruction)];

void* TSelfReferencingOnDestruction::operator new(std::size_t Size) {
  EXPECT_EQ(Size, sizeof(SelfReferencingStorage));
  return SelfReferencingStorage;
}

TEST(InterfaceIdentifier, IsSpelledFromItsText) {
  constexpr TGUID Core = KELOIID("KELOCore");
  // The text fills the identifier from the front, high byte first: "KELO" is 4B 45 4C 4F, "Co" is
  // 43 6F and "re" is 72 65. Eight characters use up D1 to D3, and D4 stays zero.
  static_assert(Core.D1 == 0x4B454C4F && Core.D2 == 0x436F && Core.D3 == 0x7265);
  for (uint8_t Byte : Core.D4) EXPECT_EQ(Byte, 0);
  constexpr TGUID Full = KELOIID("KELOExtAudioDecO");  // 16 characters: no padding
  EXPECT_EQ(Full.D4[7], 'O');
  // The first eight characters, "KELOExtA", fill D1 to D3, so D4 begins with the ninth, 'u'.
  EXPECT_EQ(Full.D4[0], 'u');
  // Equal up to the twelfth character; the difference is in D4[4], which is 0 in one and '2' in
  // the other.
  EXPECT_FALSE(KELOIID("KELOPropList") == KELOIID("KELOPropList2"));
}

TEST(CountedObject, IsBornWithCountOneWhichMakeHandsOver) {
  TKELOPtr<TProbe> Probe = Make<TProbe>();
  EXPECT_EQ(Probe->CountSeenByConstructor, 1);
  EXPECT_EQ(Probe->RefCount(), 1);
  EXPECT_EQ(Alive, 1);
  TProbe* Raw = Probe.Get();
  EXPECT_EQ(Raw->AddRef(), 2u);
  EXPECT_EQ(Raw->AddRef(), 3u);
  EXPECT_EQ(Raw->Release(), 2u);
  EXPECT_EQ(Raw->Release(), 1u);
  // Detach gives up the pointer without releasing it, so this Release drops the last reference and
  // the probe is destroyed here.
  EXPECT_EQ(Probe.Detach()->Release(), 0u);
  EXPECT_EQ(Alive, 0);
}

TEST(CountedObject, ADestructorTakingAReferenceToItsObjectDestroysItOnce) {
  TSelfReferencingOnDestruction::Destructions = 0;
  TSelfReferencingOnDestruction::Deletions = 0;
  // The result must be 0 although the destructor moves the count while Release is still running.
  EXPECT_EQ(Make<TSelfReferencingOnDestruction>().Detach()->Release(), 0u);
  EXPECT_EQ(TSelfReferencingOnDestruction::Destructions, 1);
  EXPECT_EQ(TSelfReferencingOnDestruction::Deletions, 1);
}

TEST(CountedObject, AnswersItsInterfacesAndTheOnesTheyContinue) {
  TKELOPtr<TProbe> Probe = Make<TProbe>();
  // Borrowed: GetUnknown adds no reference, as the count of 1 after the loop confirms.
  IUnknown* Identity = Probe->GetUnknown();

  struct TCase {
    TGUID IID;
    bool Answers;
  };
  const TCase Cases[] = {{IUnknown::IID, true},     {IProbe::IID, true},      {IProbe2::IID, true},
                         {IKELOStream::IID, true},  {IKELOMemoryStream::IID, false},
                         {IKELOString::IID, false}, {KELOIID("KELOCore"), false}};
  for (const TCase& Case : Cases) {
    // Starts as a non-null value, so a refused query passes only if it writes null itself.
    void* Found = reinterpret_cast<void*>(1);
    const HRESULT Result = Identity->QueryInterface(Case.IID, &Found);
    if (Case.Answers) {
      EXPECT_EQ(Result, S_OK);
      ASSERT_NE(Found, nullptr);
      // A successful query adds a reference for the caller. Without this release the count after
      // the loop would be above 1.
      static_cast<IUnknown*>(Found)->Release();
    } else {
      EXPECT_EQ(Result, E_NOINTERFACE);
      EXPECT_EQ(Found, nullptr);
    }
  }
  EXPECT_EQ(Probe->RefCount(), 1);

  // Every interface leads back to the same identity.
  TKELOPtr<IKELOStream> Stream = TKELOPtr<IUnknown>(Identity).Query<IKELOStream>();
  ASSERT_TRUE(Stream);
  // The stream pointer may have another address than the probe's other interfaces, but a query for
  // IUnknown must give the same pointer from each. COM compares objects by that pointer.
  EXPECT_EQ(Stream.Query<IUnknown>().Get(), Identity);
  EXPECT_EQ(Stream.Query<IProbe2>()->Twice(), 14);
  EXPECT_EQ(Stream.Query<IProbe>()->Value(), 7);
  EXPECT_EQ(Identity->QueryInterface(IProbe::IID, nullptr), E_POINTER);
}

TEST(SmartPointer, CopiesShareAndResetsRelease) {
  TKELOPtr<TProbe> First = Make<TProbe>();
  EXPECT_EQ(First->RefCount(), 1);
  {
    TKELOPtr<TProbe> Copy = First;
    EXPECT_EQ(First->RefCount(), 2);
    TKELOPtr<TProbe> Moved = std::move(Copy);
    EXPECT_FALSE(Copy);
    EXPECT_EQ(First->RefCount(), 2);
    Moved = First;  // self-equal assignment keeps the count
    EXPECT_EQ(First->RefCount(), 2);
  }
  EXPECT_EQ(First->RefCount(), 1);

  TProbe* Raw = First.Detach();
  EXPECT_FALSE(First);
  TKELOPtr<TProbe> Adopted = TKELOPtr<TProbe>::Adopt(Raw);
  EXPECT_EQ(Adopted->RefCount(), 1);

  TKELOPtr<IProbe> Out;
  HandOut(TKELOPtr<IProbe>(static_cast<IProbe*>(Adopted.Get())), Out.Put());
  // One reference is Adopted's, the other Out's: the temporary's reference went to Out and was not
  // counted twice.
  EXPECT_EQ(Adopted->RefCount(), 2);
  *Out.Put() = nullptr;  // Put releases the old value first
  EXPECT_EQ(Adopted->RefCount(), 1);
  Adopted = nullptr;
  EXPECT_EQ(Alive, 0);
}

TEST(HandedOutObject, CountsOnlyWhenTheCallSucceededWithOne) {
  struct TCase {
    const char* Name;
    HRESULT Code;
    bool HandsOut;
    HRESULT Expected;
  };
  // The rule in rows: a success code needs an object, or it becomes E_POINTER; S_FALSE is a
  // success and is kept as it is; a failure code is kept, and an object that came with it is
  // released.
  const TCase Cases[] = {
      {"success with an object", S_OK, true, S_OK},
      {"another success with an object", S_FALSE, true, S_FALSE},
      {"success without an object", S_OK, false, E_POINTER},
      {"failure that still hands out an object", E_FAIL, true, E_FAIL},
      {"failure without an object", E_NOINTERFACE, false, E_NOINTERFACE},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const auto Call = [&](IProbe** Out) {
      if (Case.HandsOut) *Out = Make<TProbe>().Detach();
      return Case.Code;
    };
    TKELOPtr<IProbe> Object;
    EXPECT_EQ(ResultWithObject(Call(Object.Put()), Object), Case.Expected);
    EXPECT_EQ(static_cast<bool>(Object), Succeeded(Case.Expected));
    Object.Reset();
    EXPECT_EQ(Alive, 0) << "a reference handed out with a failure was kept";
  }
}

TEST(CountedObject, CountsFromManyThreads) {
  TKELOPtr<TProbe> Probe = Make<TProbe>();
  std::vector<std::thread> Threads;
  for (int t = 0; t < 8; ++t)
    Threads.emplace_back([&] {
      // Each round takes two references and drops them, 160000 rounds over the 8 threads. A lost
      // update would leave the final count off 1, or destroy the probe while it is in use.
      for (int i = 0; i < 20000; ++i) {
        TKELOPtr<TProbe> Copy = Probe;
        TKELOPtr<IProbe> Other = Copy.Query<IProbe>();
      }
    });
  for (std::thread& Thread : Threads) Thread.join();
  EXPECT_EQ(Probe->RefCount(), 1);
  Probe.Reset();
  EXPECT_EQ(Alive, 0);
}

}  // namespace
