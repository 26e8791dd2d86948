// The stored core and the helpers built on it, against the player stand-in.
#include <gtest/gtest.h>

#include <functional>

#include "tests/frame/FrameTestSupport.h"
#include "sdk/apiInternet.h"
#include "sdk/apiWrappers.Core.h"

namespace {

// Copies the message out before the exception object dies. An exception type other than EKELOError
// passes through and fails the calling test, and the fixed text for a quiet return cannot be
// confused with an empty message.
std::string RaisedBy(const std::function<void()>& Body) {
  try {
    Body();
  } catch (const EKELOError& Error) {
    return Error.what();
  }
  return "(nothing raised)";
}

using StoredCore = TStoredCoreTest;

// Failure is decided by the sign of the code: S_FALSE (1) and 0x7FFFFFFF, the largest positive
// value, pass. E_FAIL is 0x80004005, which %d prints as the signed -2147467259.
TEST(EnsureSucceeded, RaisesOnlyForFailuresWithTheSignedCode) {
  EXPECT_EQ(RaisedBy([] { EnsureSucceeded(S_OK, "Cannot create object (%d)"); }), "(nothing raised)");
  EXPECT_EQ(RaisedBy([] { EnsureSucceeded(S_FALSE, "Cannot create object (%d)"); }), "(nothing raised)");
  EXPECT_EQ(RaisedBy([] { EnsureSucceeded(0x7FFFFFFF, "Cannot create object (%d)"); }), "(nothing raised)");
  EXPECT_EQ(RaisedBy([] { EnsureSucceeded(E_FAIL, "Cannot create object (%d)"); }),
            "Cannot create object (-2147467259)");
  EXPECT_EQ(RaisedBy([] { EnsureSucceeded(E_UNEXPECTED, "Cannot set data to IKELOString (%d)"); }),
            "Cannot set data to IKELOString (-2147418113)");
}

TEST(NoStoredCore, ServicesAreAbsentAndHostObjectsRefused) {
  // The stored core is shared by the whole process, so this test, which has no fixture, empties it
  // first.
  TKELOAPIWrappers::Finalize();
  EXPECT_FALSE(FindHostService<IKELOServiceHTTPClient>());
  EXPECT_EQ(RaisedBy([] { CreateHostObject<IKELOString>(); }), "Plugin was not initialized");
  EXPECT_EQ(RaisedBy([] { NewHostString(u"x"); }), "Plugin was not initialized");
  EXPECT_EQ(RaisedBy([] { GetProfileFolder(); }), "Plugin was not initialized");
  EXPECT_EQ(HostStringToText(nullptr), u"");
}

TEST_F(StoredCore, FindsTheHostsServicesOnly) {
  EXPECT_TRUE(FindHostService<IKELOServiceHTTPClient>());
  Core->SetServiceOffered(IKELOServiceHTTPClient::IID, false);
  EXPECT_FALSE(FindHostService<IKELOServiceHTTPClient>());
  EXPECT_FALSE(FindHostService<IKELOString>());
}

TEST_F(StoredCore, HostStringsCarryTheirTextExactly) {
  // The last text starts with a NUL and has length 2; a conversion that stops at a terminator
  // would give 0. The empty text must still give an object.
  const std::u16string Texts[] = {u"", u"a", u"Gr\u00e4u\u00dfch \u8702\u6c17\u697c", std::u16string(1, u'\0') + u"x"};
  for (const std::u16string& Text : Texts) {
    TKELOPtr<IKELOString> S = NewHostString(Text);
    ASSERT_TRUE(S);
    EXPECT_EQ(S->GetLength(), static_cast<int32_t>(Text.size()));
    EXPECT_EQ(HostStringToText(S.Get()), Text);
  }
}

TEST_F(StoredCore, HostFailuresBecomeTheirMessages) {
  Core->Faults().FailAlways(TPlayerCallSite::NewObject, IKELOString::IID);
  EXPECT_EQ(RaisedBy([] { NewHostString(u"x"); }), "Cannot create object (-2147467259)");
  // Creation has to work again, or the next case would stop there and never reach the setting of
  // the data.
  Core->Faults().ClearSwitches();

  Core->Faults().FailAlways(TPlayerCallSite::StringSetData);
  EXPECT_EQ(RaisedBy([] { NewHostString(u"x"); }), "Cannot set data to IKELOString (-2147467259)");
  Core->Faults().ClearSwitches();

  // E_NOINTERFACE differs from the code in the cases above, so the message must carry the host's
  // own code rather than a constant.
  Core->Faults().SetFailureCode(TPlayerCallSite::NewObject, E_NOINTERFACE);
  Core->Faults().FailAlways(TPlayerCallSite::NewObject);
  EXPECT_EQ(RaisedBy([] { CreateHostObject<IKELOObjectList>(); }), "Cannot create object (-2147467262)");
}

TEST_F(StoredCore, ProfileFolderIsTheHostsTextAsItIs) {
  Core->SetProfileFolder(u"C:\\Users\\K\u00e9lo\\Profile\\");
  EXPECT_EQ(GetProfileFolder(), u"C:\\Users\\K\u00e9lo\\Profile\\");
  // An empty answer reads as empty text; only a failing call raises, and its message carries no
  // code.
  Core->SetProfileAnswer(TPlayerProfileAnswer::EmptyReference);
  EXPECT_EQ(GetProfileFolder(), u"");
  Core->SetProfileAnswer(TPlayerProfileAnswer::Fail);
  EXPECT_EQ(RaisedBy([] { GetProfileFolder(); }), "Profile path is not found");
}

TEST_F(StoredCore, InitializeReplacesAndFinalizeReleases) {
  TKELOPtr<TPlayerCore> Second = TPlayerCore::Create();
  TKELOAPIWrappers::Initialize(Second.Get());
  // Only the fixture's pointer is left, so storing the second core released the first. The 2 below
  // is the local pointer plus the stored one.
  EXPECT_EQ(Core->RefCount(), 1);
  EXPECT_EQ(Second->RefCount(), 2);
  // The fixture's TearDown calls Finalize again, so a repeated call with nothing stored has to be
  // harmless.
  TKELOAPIWrappers::Finalize();
  EXPECT_EQ(Second->RefCount(), 1);
  EXPECT_FALSE(FindHostService<IKELOServiceHTTPClient>());
}

}  // namespace
