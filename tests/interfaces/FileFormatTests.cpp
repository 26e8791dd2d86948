// The ready-made file-format object, through its slots by number.
#include <gtest/gtest.h>

#include "tests/interfaces/FrameTestSupport.h"
#include "sdk/apiWrappers.Core.h"
#include "sdk/apiWrappers.FileFormat.h"
#include "tests/support/KeloTestSupport.h"

namespace {

class FileFormat : public TStoredCoreTest {
 protected:
  // Calls the getter by its place in the virtual table, so the binary layout is tested and not
  // just the declaration. The returned reference is adopted without counting it again, and
  // "(none)" keeps a null string apart from an empty one.
  static std::u16string TextOfSlot(IKELOExtensionFileFormat* Format, int Slot, HRESULT& Result) {
    // Starts as an invalid address, so a failing getter has to write null itself; otherwise Adopt
    // would take over address 1.
    IKELOString* S = reinterpret_cast<IKELOString*>(1);
    Result = CallSlot<HRESULT>(Format, Slot, &S);
    TKELOPtr<IKELOString> Held = TKELOPtr<IKELOString>::Adopt(S);
    return Held ? HostStringToText(Held.Get()) : u"(none)";
  }
};

TEST_F(FileFormat, AnswersItsDescriptionExtensionsAndFlags) {
  TKELOPtr<IKELOExtensionFileFormat> Format(
      Make<TKELOExtensionFileFormat>(u"Compact Disk Digital Audio (CDDA)", u"*.cda;", 1).Get());
  HRESULT Result = E_FAIL;
  // Slots 0 to 2 belong to IUnknown, so the format's own methods begin at 3: description,
  // extensions, flags.
  EXPECT_EQ(TextOfSlot(Format.Get(), 3, Result), u"Compact Disk Digital Audio (CDDA)");
  EXPECT_EQ(Result, S_OK);
  EXPECT_EQ(TextOfSlot(Format.Get(), 4, Result), u"*.cda;");
  EXPECT_EQ(Result, S_OK);
  uint32_t Flags = 0;
  EXPECT_EQ(CallSlot<HRESULT>(Format.Get(), 5, &Flags), S_OK);
  EXPECT_EQ(Flags, 1u);
}

TEST_F(FileFormat, EmptyDescriptionIsAnEmptyHostString) {
  TKELOPtr<IKELOExtensionFileFormat> Format(Make<TKELOExtensionFileFormat>(u"", u"", 0).Get());
  HRESULT Result = E_FAIL;
  // Empty text still has to produce a string object; a null one would read as "(none)".
  EXPECT_EQ(TextOfSlot(Format.Get(), 3, Result), u"");
  EXPECT_EQ(Result, S_OK);
}

TEST_F(FileFormat, HostFailureGivesUnexpectedAndNoString) {
  TKELOPtr<IKELOExtensionFileFormat> Format(Make<TKELOExtensionFileFormat>(u"D", u"*.x;", 0).Get());
  // The string is created but cannot be filled, so the getter has to drop it and turn the raised
  // error into a result code.
  Core->Faults().FailAlways(TPlayerCallSite::StringSetData);
  HRESULT Result = S_OK;
  EXPECT_EQ(TextOfSlot(Format.Get(), 4, Result), u"(none)");
  EXPECT_EQ(Result, E_UNEXPECTED);
  // The format object outlives the stored core and can still be called; it then fails in the same
  // way.
  TKELOAPIWrappers::Finalize();
  EXPECT_EQ(TextOfSlot(Format.Get(), 3, Result), u"(none)");
  EXPECT_EQ(Result, E_UNEXPECTED);
}

}  // namespace
