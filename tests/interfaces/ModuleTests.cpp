// The built module as the player sees it: the export, the plugin slots by number, start-up
// and shut-down against the player stand-in.
#include <gtest/gtest.h>

#include "platform/player/KELO.Player.h"
#include "sdk/apiCDDA.h"
#include "sdk/apiDecoders.h"
#include "sdk/apiFileManager.h"
#include "sdk/apiMenu.h"
#include "tests/support/KeloPluginTest.h"
#include "tests/support/KeloTestSupport.h"

namespace {

// Positions in the plugin's method table, for calls by number instead of by name. Slot 0 is
// QueryInterface, as in any COM interface, so the count starts at 1 and ends with SlotNotify at 7.
// A method that moves in the interface breaks these tests even where calls by name still compile.
enum : int { SlotAddRef = 1, SlotRelease, SlotGetInfoText, SlotGetCategoryMask, SlotStartup, SlotShutdown, SlotNotify };

class PluginModule : public TKeloPluginTest {
 protected:
  // The export hands over an object that already carries one reference. Adopt takes that reference
  // without adding another, so the count stays 1 and the returned pointer's end releases the
  // plugin.
  TKELOPtr<IKELOPlugin> NewPlugin() {
    IKELOPlugin* Plugin = nullptr;
    EXPECT_EQ(GetHeader()(&Plugin), S_OK);
    return TKELOPtr<IKELOPlugin>::Adopt(Plugin);
  }

  std::vector<TGUID> RegisteredIIDs() const {
    std::vector<TGUID> IIDs;
    for (const TPlayerRegistration& Registration : Core->Registrations())
      IIDs.push_back(Registration.IsService ? IUnknown::IID : Registration.ServiceIID);
    return IIDs;
  }
};

TEST_F(PluginModule, InformationStringsAndMask) {
  TKELOPtr<IKELOPlugin> Plugin = NewPlugin();
  const auto Text = [&](int32_t Index) { return CallSlot<const char16_t*>(Plugin.Get(), SlotGetInfoText, Index); };
  EXPECT_EQ(std::u16string(Text(0)), u"Compact Disk Digital Audio");
  EXPECT_FALSE(std::u16string(Text(1)).empty());
  EXPECT_EQ(std::u16string(Text(2)), u"CDDA and CDDB support for KELO (based on BASSCD)");
  // Compares addresses, not characters: asking twice for the same index must give the same
  // pointer, so a caller need not free or copy the text.
  for (int32_t Index : {0, 1, 2}) EXPECT_EQ(Text(Index), Text(Index)) << "index " << Index;
  EXPECT_EQ(Text(3), nullptr);
  EXPECT_EQ(Text(-1), nullptr);
  EXPECT_EQ(CallSlot<uint32_t>(Plugin.Get(), SlotGetCategoryMask), 3u);
  // There is nothing to compare after this call; the test asks that the slot accepts a null data
  // pointer and returns.
  CallSlot<void>(Plugin.Get(), SlotNotify, int32_t(1), static_cast<IUnknown*>(nullptr));
}

TEST_F(PluginModule, EveryExportCallMakesAnObjectWithOneReference) {
  IKELOPlugin* First = nullptr;
  IKELOPlugin* Second = nullptr;
  ASSERT_EQ(GetHeader()(&First), S_OK);
  ASSERT_EQ(GetHeader()(&Second), S_OK);
  EXPECT_NE(First, Second);
  // Raw pointers let the counts be followed by hand: born with 1, AddRef gives 2, the two releases
  // give 1 and 0. The second object goes through this after the first is gone, so it cannot depend
  // on it.
  for (IKELOPlugin* Plugin : {First, Second}) {
    EXPECT_EQ(CallSlot<uint32_t>(Plugin, SlotAddRef), 2u);
    EXPECT_EQ(CallSlot<uint32_t>(Plugin, SlotRelease), 1u);
    EXPECT_EQ(CallSlot<uint32_t>(Plugin, SlotRelease), 0u);
  }
  EXPECT_EQ(GetHeader()(nullptr), E_UNEXPECTED);
}

TEST_F(PluginModule, ShutdownWithoutStartupDoesNothing) {
  TKELOPtr<IKELOPlugin> Plugin = NewPlugin();
  CallSlot<void>(Plugin.Get(), SlotShutdown);
  EXPECT_TRUE(Core->Registrations().empty());
}

TEST_F(PluginModule, StartupStoresTheCoreAndRegistersInOrder) {
  TKELOPtr<IKELOPlugin> Plugin = NewPlugin();
  // Read after the plugin exists, so a later difference comes from Startup alone.
  const int32_t CoreCountBefore = Core->RefCount();
  ASSERT_EQ(CallSlot<HRESULT>(Plugin.Get(), SlotStartup, static_cast<IKELOCore*>(Core.Get())), S_OK);
  EXPECT_GT(Core->RefCount(), CoreCountBefore) << "the core is not stored";

  // The vector comparison checks number and order together: a missing, additional or swapped
  // registration fails it.
  const std::vector<TGUID> Expected = {IKELOServiceAudioDecoders::IID, IKELOServiceFileFormats::IID,
                                       IKELOServiceFileInfo::IID,      IKELOServiceFileManager::IID,
                                       IUnknown::IID /* AddService */, IKELOServiceMenuManager::IID};
  EXPECT_EQ(RegisteredIIDs(), Expected);

  // Each object answers what its registration promises.
  EXPECT_TRUE(Core->Extensions(IKELOServiceAudioDecoders::IID).at(0).Query<IKELOExtensionAudioDecoderOld>());
  EXPECT_TRUE(Core->Extensions(IKELOServiceFileFormats::IID).at(0).Query<IKELOExtensionFileFormat>());
  EXPECT_TRUE(Core->Extensions(IKELOServiceFileInfo::IID).at(0).Query<IKELOExtensionFileInfoProvider>());
  EXPECT_TRUE(Core->Extensions(IKELOServiceFileManager::IID).at(0).Query<IKELOExtensionFileExpander>());
  EXPECT_TRUE(Core->Services().at(0).Query<IKELOServiceCompactDiskAudio>());

  // The plugin keeps no reference to what it registered.
  for (const TKELOPtr<IUnknown>& Object : Core->Extensions(IKELOServiceFileFormats::IID)) {
    // Release returns the count that remains, which makes it a way to read the count through
    // IUnknown: AddRef raises 2 to 3 and Release reports 2 again.
    Object->AddRef();
    EXPECT_EQ(Object->Release(), 2u);  // the host's registration and this test's copy
  }

  CallSlot<void>(Plugin.Get(), SlotShutdown);
  // The registrations are still in place at this point, so the equal count also shows that the
  // registered objects hold no reference to the core.
  EXPECT_EQ(Core->RefCount(), CoreCountBefore) << "the stored core was not dropped";

  // Without a stored core, the registered objects can no longer make host objects.
  TKELOPtr<IKELOExtensionFileFormat> Format =
      Core->Extensions(IKELOServiceFileFormats::IID).at(0).Query<IKELOExtensionFileFormat>();
  TKELOPtr<IKELOString> Description;
  EXPECT_EQ(Format->GetDescription(Description.Put()), E_UNEXPECTED);
  EXPECT_FALSE(Description);
}

// A refusal by the host for one extension is not a failed step: Startup still returns S_OK and
// goes on to the registrations after it.
TEST_F(PluginModule, RefusedRegistrationStopsNoLaterOne) {
  Core->Faults().FailAlways(TPlayerCallSite::AddExtension, IKELOServiceFileFormats::IID);
  TKELOPtr<IKELOPlugin> Plugin = NewPlugin();
  ASSERT_EQ(Plugin->Startup(Core.Get()), S_OK);
  EXPECT_TRUE(Core->Extensions(IKELOServiceFileFormats::IID).empty());
  EXPECT_EQ(Core->Extensions(IKELOServiceFileInfo::IID).size(), 1u);
  EXPECT_EQ(Core->Extensions(IKELOServiceFileManager::IID).size(), 1u);
  EXPECT_EQ(Core->Services().size(), 1u);
  Plugin->Shutdown();
}

TEST_F(PluginModule, FailingStepEndsStartupAndKeepsWhatCameBefore) {
  // The menu is the last step: a host that cannot make menu items fails it.
  Core->Faults().FailAlways(TPlayerCallSite::NewObject, IKELOMenuItem::IID);
  TKELOPtr<IKELOPlugin> Plugin = NewPlugin();
  const int32_t CoreCountBefore = Core->RefCount();
  EXPECT_EQ(Plugin->Startup(Core.Get()), E_UNEXPECTED);
  EXPECT_EQ(Core->Extensions(IKELOServiceAudioDecoders::IID).size(), 1u);
  EXPECT_EQ(Core->Services().size(), 1u);
  // A failed Startup rolls nothing back, neither registrations nor the stored core. Shutdown is
  // therefore still needed after a failure, and it brings the count back.
  EXPECT_GT(Core->RefCount(), CoreCountBefore) << "the stored core must stay set";
  Plugin->Shutdown();
  EXPECT_EQ(Core->RefCount(), CoreCountBefore);
}

TEST_F(PluginModule, StartupWithoutACoreIsRefused) {
  TKELOPtr<IKELOPlugin> Plugin = NewPlugin();
  EXPECT_EQ(Plugin->Startup(nullptr), E_INVALIDARG);
  // After a refused start no core is stored, and Shutdown must cope with that too.
  Plugin->Shutdown();
}

}  // namespace
