#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/KELO.Runtime.VolumeTitle.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

TEST(VolumeTitle, NonLettersGiveTheDefault) {
  EXPECT_EQ(GetVolumeTitle(u'1', u"Drive"), u"Drive");
  EXPECT_EQ(GetVolumeTitle(u'\0', u"AudioCD"), u"AudioCD");
  EXPECT_EQ(GetVolumeTitle(u'\u00C4', u"Drive"), u"Drive");
}

#if defined(_WIN32)

TEST(VolumeTitle, ALetterWithoutADriveGivesTheDefault) {
  const DWORD Drives = GetLogicalDrives();
  char16_t Unused = 0;
  for (char16_t Letter = u'Z'; Letter >= u'D' && !Unused; --Letter)
    if (!(Drives & (1u << (Letter - u'A')))) Unused = Letter;
  ASSERT_NE(Unused, 0) << "every drive letter is taken";
  EXPECT_EQ(GetVolumeTitle(Unused, u"Drive"), u"Drive");
  EXPECT_EQ(GetVolumeTitle(static_cast<char16_t>(Unused - u'A' + u'a'), u"AudioCD"), u"AudioCD");
}

#else

// This runs before anything in the process has loaded the stand-in (tests run in file order,
// and the stand-in test below is the only one that loads it).
TEST(VolumeTitle, WithoutTheStandInEveryDriveHasTheDefault) {
  ASSERT_EQ(dlopen("libkelo_cdda_basscd.so", RTLD_NOW | RTLD_NOLOAD), nullptr) << "the stand-in is loaded already";
  EXPECT_EQ(GetVolumeTitle(u'D', u"Drive"), u"Drive");
  EXPECT_EQ(GetVolumeTitle(u'e', u"AudioCD"), u"AudioCD");
}

#if defined(KELO_BASSCD_STANDIN)

// The stand-in's control functions, found in the library this test loads.
class TStandIn {
 public:
  TStandIn() : FLibrary(dlopen(KELO_BASSCD_STANDIN, RTLD_NOW | RTLD_LOCAL)) {}
  ~TStandIn() {
    if (FLibrary) {
      Function<void (*)()>("KELOSim_Reset")();
      dlclose(FLibrary);
    }
  }
  bool Loaded() const { return FLibrary != nullptr; }

  template <typename TFunction>
  TFunction Function(const char* Name) const {
    auto Found = reinterpret_cast<TFunction>(dlsym(FLibrary, Name));
    if (!Found) throw std::runtime_error(std::string("the stand-in lacks ") + Name);
    return Found;
  }

  void AddDriveWithDisc(int32_t Letter, const char* Label) const {
    ASSERT_GE(Function<int32_t (*)(int32_t, const char*, const char*, const char*)>("KELOSim_AddDrive")(
                  Letter, "ACME", "CD", "1.0"),
              0);
    const int32_t Lengths[] = {176400};
    ASSERT_EQ(Function<int32_t (*)(int32_t, int32_t, const int32_t*)>("KELOSim_InsertDisc")(Letter, 1, Lengths), 1);
    if (Label)
      ASSERT_EQ(Function<int32_t (*)(int32_t, const char*)>("KELOSim_SetVolumeLabel")(Letter, Label), 1);
  }

 private:
  void* FLibrary;
};

TEST(VolumeTitle, TheStandInsLabelWhenThereIsOne) {
  TStandIn StandIn;
  ASSERT_TRUE(StandIn.Loaded()) << dlerror();
  // Loaded into a scope of its own, as the player loads the plugin with its dependencies.
  ASSERT_EQ(dlsym(RTLD_DEFAULT, "KELOSim_GetVolumeLabel"), nullptr);
  StandIn.Function<void (*)()>("KELOSim_Reset")();

  const std::string LongLabel(300, 'x');
  StandIn.AddDriveWithDisc(3, "MY DISC");                           // D
  StandIn.AddDriveWithDisc(4, "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9");  // E, not Latin
  StandIn.AddDriveWithDisc(5, nullptr);                             // F, no label
  StandIn.AddDriveWithDisc(6, "");                                  // G, an empty label
  StandIn.AddDriveWithDisc(7, LongLabel.c_str());                   // H, longer than a first try reads
  ASSERT_GE(StandIn.Function<int32_t (*)(int32_t, const char*, const char*, const char*)>("KELOSim_AddDrive")(
                8, "ACME", "CD", "1.0"),
            0);  // I, no disc

  EXPECT_EQ(GetVolumeTitle(u'D', u"Drive"), u"MY DISC");
  EXPECT_EQ(GetVolumeTitle(u'd', u"AudioCD"), u"MY DISC");
  EXPECT_EQ(GetVolumeTitle(u'E', u"Drive"), u"\u65E5\u672C \u00E9");
  EXPECT_EQ(GetVolumeTitle(u'F', u"Drive"), u"Drive");
  EXPECT_EQ(GetVolumeTitle(u'G', u"AudioCD"), u"AudioCD");
  EXPECT_EQ(GetVolumeTitle(u'H', u"Drive"), std::u16string(300, u'x'));
  EXPECT_EQ(GetVolumeTitle(u'I', u"Drive"), u"Drive");
  EXPECT_EQ(GetVolumeTitle(u'Z', u"Drive"), u"Drive");  // no such drive

  ASSERT_EQ(StandIn.Function<int32_t (*)(int32_t)>("KELOSim_EjectDisc")(3), 1);
  EXPECT_EQ(GetVolumeTitle(u'D', u"Drive"), u"Drive");
}

#endif
#endif

}  // namespace
