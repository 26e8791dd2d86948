#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "runtime/KELO.Runtime.VolumeTitle.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Labels as a test gives them, by drive letter.
std::map<char16_t, std::u16string> Labels;

std::u16string TestLabel(char16_t Drive) {
  const auto Found = Labels.find(Drive);
  return Found == Labels.end() ? std::u16string() : Found->second;
}

class VolumeTitle : public ::testing::Test {
 protected:
  void TearDown() override {
    SetVolumeLabelSource(nullptr);
    Labels.clear();
  }
};

TEST_F(VolumeTitle, TheLabelOrTheDefaultWithTheLetter) {
  Labels = {{u'D', u"MY DISC"}, {u'E', u"\u65E5\u672C \u00E9"}, {u'G', u""}, {u'H', std::u16string(300, u'x')}};
  EXPECT_EQ(SetVolumeLabelSource(&TestLabel), &SystemVolumeLabel);
  const struct {
    char16_t Drive;
    const char16_t* Default;
    std::u16string Expected;
  } Cases[] = {
      {u'D', u"Drive", u"MY DISC (D:)"},
      {u'd', u"AudioCD", u"MY DISC (D:)"},  // the letter is asked and shown in upper case
      {u'E', u"Drive", u"\u65E5\u672C \u00E9 (E:)"},
      {u'F', u"Drive", u"Drive (F:)"},  // no label
      {u'G', u"AudioCD", u"AudioCD (G:)"},  // an empty label
      {u'H', u"Drive", std::u16string(300, u'x') + u" (H:)"},
      {u'1', u"Drive", u"Drive"},  // no letter: nothing to add
      {u'\0', u"AudioCD", u"AudioCD"},
      {u'@', u"Drive", u"Drive"},  // what the letter of a drive BASSCD cannot name becomes
      {u'\u00C4', u"Drive", u"Drive"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(static_cast<int>(Case.Drive));
    EXPECT_EQ(GetVolumeTitle(Case.Drive, Case.Default), Case.Expected);
  }
  // Back to the system's labels.
  EXPECT_EQ(SetVolumeLabelSource(nullptr), &TestLabel);
  Labels.clear();
}

#if defined(_WIN32)

TEST_F(VolumeTitle, ALetterWithoutADriveGivesTheDefaultAndTheLetter) {
  const DWORD Drives = GetLogicalDrives();
  char16_t Unused = 0;
  for (char16_t Letter = u'Z'; Letter >= u'D' && !Unused; --Letter)
    if (!(Drives & (1u << (Letter - u'A')))) Unused = Letter;
  ASSERT_NE(Unused, 0) << "every drive letter is taken";
  const std::u16string Suffix = std::u16string(u" (") + Unused + u":)";
  EXPECT_EQ(GetVolumeTitle(Unused, u"Drive"), u"Drive" + Suffix);
  EXPECT_EQ(GetVolumeTitle(static_cast<char16_t>(Unused - u'A' + u'a'), u"AudioCD"), u"AudioCD" + Suffix);
}

#else

// No system here names volumes by drive letter: every drive has the default text.
TEST_F(VolumeTitle, WithoutASourceEveryDriveHasTheDefault) {
  EXPECT_EQ(GetVolumeTitle(u'D', u"Drive"), u"Drive (D:)");
  EXPECT_EQ(GetVolumeTitle(u'e', u"AudioCD"), u"AudioCD (E:)");
}

#endif

}  // namespace
