// The stored core and the helpers built on it, against the player stand-in.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/interfaces/FrameTestSupport.h"
#include "tests/support/KeloRaisedMessage.h"
#include "sdk/apiInternet.h"
#include "sdk/apiWrappers.Core.h"

namespace {

// While not 0, an allocation of exactly this many bytes fails: the one the test aims at.
std::atomic<std::size_t> FailingAllocationSize{0};

}  // namespace

// Replaces the allocator for the whole program, so an armed size hits any allocation of that size
// on any thread. A request for 0 bytes is never made to fail, as 0 means disarmed, and it asks
// malloc for 1 byte because malloc(0) may return null.
void* operator new(std::size_t Size) {
  if (Size != 0 && Size == FailingAllocationSize.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* Block = std::malloc(Size ? Size : 1)) return Block;
  throw std::bad_alloc();
}
// Both forms must hand blocks back with free, since the operator new above takes them from malloc.
void operator delete(void* Block) noexcept { std::free(Block); }
void operator delete(void* Block, std::size_t) noexcept { std::free(Block); }

namespace {

using StoredCore = TStoredCoreTest;

// The sign bit alone decides: S_FALSE and 0x7FFFFFFF pass, being non-negative. The code is printed
// as a signed decimal, so E_FAIL, 0x80004005, reads -2147467259.
TEST(EnsureSucceeded, RaisesOnlyForFailuresWithTheSignedCode) {
  EXPECT_EQ(RaisedMessage([] { EnsureSucceeded(S_OK, "Cannot create object (%d)"); }), "(nothing raised)");
  EXPECT_EQ(RaisedMessage([] { EnsureSucceeded(S_FALSE, "Cannot create object (%d)"); }), "(nothing raised)");
  EXPECT_EQ(RaisedMessage([] { EnsureSucceeded(0x7FFFFFFF, "Cannot create object (%d)"); }), "(nothing raised)");
  EXPECT_EQ(RaisedMessage([] { EnsureSucceeded(E_FAIL, "Cannot create object (%d)"); }),
            "Cannot create object (-2147467259)");
  EXPECT_EQ(RaisedMessage([] { EnsureSucceeded(E_UNEXPECTED, "Cannot set data to IKELOString (%d)"); }),
            "Cannot set data to IKELOString (-2147418113)");
}

// Finalize comes first so that no core stored earlier can answer. Looking up a service then just
// finds nothing, while making an object raises; turning a null string into text needs no core and
// gives empty text.
TEST(NoStoredCore, ServicesAreAbsentAndHostObjectsRefused) {
  TKELOAPIWrappers::Finalize();
  EXPECT_FALSE(FindHostService<IKELOServiceHTTPClient>());
  EXPECT_EQ(RaisedMessage([] { CreateHostObject<IKELOString>(); }), "Plugin was not initialized");
  EXPECT_EQ(RaisedMessage([] { NewHostString(u"x"); }), "Plugin was not initialized");
  EXPECT_EQ(RaisedMessage([] { GetProfileFolder(); }), "Plugin was not initialized");
  EXPECT_EQ(HostStringToText(nullptr), u"");
}

TEST_F(StoredCore, FindsTheHostsServicesOnly) {
  EXPECT_TRUE(FindHostService<IKELOServiceHTTPClient>());
  Core->SetServiceOffered(IKELOServiceHTTPClient::IID, false);
  EXPECT_FALSE(FindHostService<IKELOServiceHTTPClient>());
  EXPECT_FALSE(FindHostService<IKELOString>());
}

// The last text is a NUL followed by x, built from two pieces because a plain literal would end at
// the NUL. It must come back with length 2, so neither direction may stop at a terminator.
TEST_F(StoredCore, HostStringsCarryTheirTextExactly) {
  const std::u16string Texts[] = {u"", u"a", u"Gr\u00e4u\u00dfch \u8702\u6c17\u697c", std::u16string(1, u'\0') + u"x"};
  for (const std::u16string& Text : Texts) {
    TKELOPtr<IKELOString> S = NewHostString(Text);
    ASSERT_TRUE(S);
    EXPECT_EQ(S->GetLength(), static_cast<int32_t>(Text.size()));
    EXPECT_EQ(HostStringToText(S.Get()), Text);
  }
}

// Making a string takes two host calls, creating the object and setting its data, and each has its
// own message. The switches are cleared in between, or the creation fault would hide the one in
// setting the data.
TEST_F(StoredCore, HostFailuresBecomeTheirMessages) {
  Core->Faults().FailAlways(TPlayerCallSite::NewObject, IKELOString::IID);
  EXPECT_EQ(RaisedMessage([] { NewHostString(u"x"); }), "Cannot create object (-2147467259)");
  Core->Faults().ClearSwitches();

  Core->Faults().FailAlways(TPlayerCallSite::StringSetData);
  EXPECT_EQ(RaisedMessage([] { NewHostString(u"x"); }), "Cannot set data to IKELOString (-2147467259)");
  Core->Faults().ClearSwitches();

  // A code other than the E_FAIL seen above shows that the message carries the host's own result:
  // E_NOINTERFACE, 0x80004002, reads -2147467262.
  Core->Faults().SetFailureCode(TPlayerCallSite::NewObject, E_NOINTERFACE);
  Core->Faults().FailAlways(TPlayerCallSite::NewObject);
  EXPECT_EQ(RaisedMessage([] { CreateHostObject<IKELOObjectList>(); }), "Cannot create object (-2147467262)");
}

TEST(HostString, TextThatCannotBeCopiedRaisesInsteadOfComingBackEmpty) {
  const std::u16string Text(300, u'x');
  const TKELOPtr<TPlayerString> S = TPlayerString::Create(Text);
  // Aims at the copy's buffer: 300 characters and a terminator at 2 bytes each make 602 bytes. It
  // is armed only after the source strings exist, so their own allocations are not hit.
  FailingAllocationSize = (Text.size() + 1) * sizeof(char16_t);
  EXPECT_THROW(HostStringToText(S.Get()), std::bad_alloc);
  // Disarmed before the next call, which repeats the copy and must now succeed.
  FailingAllocationSize = 0;
  EXPECT_EQ(HostStringToText(S.Get()), Text);
}

// A host whose NewObject, and whose answer for the HTTP client service, is one fixed result,
// handing out a string with it or nothing.
class TFixedAnswerCore : public TKELOImplements<TInterfacedObjectEx, IKELOCore> {
 public:
  TFixedAnswerCore(HRESULT ACode, bool AHandsOut) : FCode(ACode), FHandsOut(AHandsOut) {}

  // Only the HTTP client's identifier gets the fixed answer; other interfaces are resolved as
  // usual, so the object still works as a core.
  HRESULT KELO_CALL QueryInterface(const TGUID& IID, void** Obj) noexcept override {
    if (IID == IKELOServiceHTTPClient::IID) return Answer(Obj);
    return TKELOImplements::QueryInterface(IID, Obj);
  }
  HRESULT KELO_CALL NewObject(const TGUID&, void** Obj) noexcept override { return Answer(Obj); }
  HRESULT KELO_CALL QueryPath(int32_t, IKELOString** Value) noexcept override { return E_NOTIMPL; }
  HRESULT KELO_CALL AddExtension(const TGUID&, IUnknown*) noexcept override { return E_NOTIMPL; }
  HRESULT KELO_CALL AddService(IUnknown*) noexcept override { return E_NOTIMPL; }

 protected:
  ~TFixedAnswerCore() override = default;

 private:
  // The result code and the object are independent, which allows success with null and failure
  // with an object. Detach gives the string's reference to the caller, who has to release it even
  // when the code is a failure.
  HRESULT Answer(void** Obj) noexcept {
    *Obj = FHandsOut ? static_cast<IKELOString*>(TPlayerString::Create().Detach()) : nullptr;
    return FCode;
  }

  const HRESULT FCode;
  const bool FHandsOut;
};

// Runs lookup and creation against both contradictory answers. Success without an object is
// reported as E_POINTER, -2147467261, while a failure keeps its own code and the object that came
// with it must be released.
TEST(HostAnswer, CountsAsSuccessOnlyWithItsObject) {
  struct TCase {
    const char* Name;
    HRESULT Code;
    bool HandsOut;
    const char* Raised;
  };
  const TCase Cases[] = {
      {"success without an object", S_OK, false, "Cannot create object (-2147467261)"},
      {"failure that still hands out an object", E_FAIL, true, "Cannot create object (-2147467259)"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Baseline taken before any call can hand out a string, so one left unreleased by the helpers
    // shows up as a higher count at the end of the case.
    const int64_t LiveAtStart = TPlayerLiveObjects::Count();
    const TKELOPtr<TFixedAnswerCore> Core = Make<TFixedAnswerCore>(Case.Code, Case.HandsOut);
    TKELOAPIWrappers::Initialize(Core.Get());
    // Starts as a non-null dummy, so the null check below proves that a failed lookup clears the
    // caller's pointer.
    void* Service = reinterpret_cast<void*>(1);
    EXPECT_FALSE(FindHostService(IKELOServiceHTTPClient::IID, &Service));
    EXPECT_EQ(Service, nullptr);
    EXPECT_FALSE(FindHostService<IKELOServiceHTTPClient>());
    EXPECT_EQ(RaisedMessage([] { CreateHostObject<IKELOString>(); }), Case.Raised);
    EXPECT_EQ(RaisedMessage([] { NewHostString(u"x"); }), Case.Raised);
    TKELOAPIWrappers::Finalize();
    EXPECT_EQ(TPlayerLiveObjects::Count(), LiveAtStart) << "a string handed out with a failure was kept";
  }
}

// An empty reference as the answer counts as an empty path and does not raise; only a failing call
// does, with a message that carries no code.
TEST_F(StoredCore, ProfileFolderIsTheHostsTextAsItIs) {
  Core->SetProfileFolder(u"C:\\Users\\K\u00e9lo\\Profile\\");
  EXPECT_EQ(GetProfileFolder(), u"C:\\Users\\K\u00e9lo\\Profile\\");
  Core->SetProfileAnswer(TPlayerProfileAnswer::EmptyReference);
  EXPECT_EQ(GetProfileFolder(), u"");
  Core->SetProfileAnswer(TPlayerProfileAnswer::Fail);
  EXPECT_EQ(RaisedMessage([] { GetProfileFolder(); }), "Profile path is not found");
}

TEST_F(StoredCore, InitializeReplacesAndFinalizeReleases) {
  TKELOPtr<TPlayerCore> Second = TPlayerCore::Create();
  TKELOAPIWrappers::Initialize(Second.Get());
  // One reference is the test's own and storing a core adds another. Replacing the first core
  // drops it back to 1, the second stands at 2 while stored, and Finalize returns it to 1.
  EXPECT_EQ(Core->RefCount(), 1);
  EXPECT_EQ(Second->RefCount(), 2);
  TKELOAPIWrappers::Finalize();
  EXPECT_EQ(Second->RefCount(), 1);
  EXPECT_FALSE(FindHostService<IKELOServiceHTTPClient>());
}

}  // namespace
