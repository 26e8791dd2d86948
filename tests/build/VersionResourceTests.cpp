// The released plugin module's version resource, read through the same calls Windows' file
// properties use: its numbers and texts are the build's version, and nothing marks it a debug
// build.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeloVersion.h"

namespace {

// The first call only measures: given -1, it counts the terminating null too, so "1.2" gives
// length 4 and a string of 3 characters. A failed conversion gives 0 and ends as an empty string.
std::wstring Widen(const char* AText) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, AText, -1, nullptr, 0);
  std::wstring result(length > 0 ? length - 1 : 0, L'\0');
  if (length > 1) {
    // The full length is passed again, so the null is converted as well and lands on the string's
    // own terminator.
    MultiByteToWideChar(CP_UTF8, 0, AText, -1, result.data(), length);
  }
  return result;
}

class ReleaseModuleVersion : public ::testing::Test {
protected:
  void SetUp() override {
    const std::wstring path = Widen(KELO_RELEASE_MODULE);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_NE(size, 0u) << KELO_RELEASE_MODULE << " has no version resource (error " << GetLastError() << ")";
    FData.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, FData.data()));
  }

  // The pointer leads into FData and is good only while that buffer stays as it is. A missing or
  // too short root block gives null, which callers must check before reading a field.
  const VS_FIXEDFILEINFO* FixedInfo() {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(FData.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
      return nullptr;
    }
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }

  // A text of the string table the resource's first translation names, as Explorer finds it.
  std::wstring Text(const wchar_t* AName) {
    // The members follow the order of the resource's translation entry: language word first, then
    // code page.
    struct TTranslation {
      WORD Language;
      WORD CodePage;
    };
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(FData.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
        length < sizeof(TTranslation)) {
      ADD_FAILURE() << "no translation table";
      return {};
    }
    const auto* translation = static_cast<const TTranslation*>(value);
    wchar_t key[96];
    // The table's name is exactly eight hex digits, hence the zero padding: language 0x0409 with
    // code page 0x04B0 gives \StringFileInfo\040904b0\FileVersion.
    swprintf(key, 96, L"\\StringFileInfo\\%04x%04x\\%ls", translation->Language, translation->CodePage, AName);
    // A missing text comes back empty without a failure of its own; the caller's expectation
    // reports it.
    if (!VerQueryValueW(FData.data(), key, &value, &length) || length == 0) {
      return {};
    }
    return std::wstring(static_cast<const wchar_t*>(value));
  }

  std::vector<unsigned char> FData;
};

TEST_F(ReleaseModuleVersion, NumbersAreTheBuildsVersionAndNoDebugFlag) {
  const VS_FIXEDFILEINFO* info = FixedInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
  // Each DWORD packs two 16-bit numbers, the higher-ranking one in the upper half: version 2.5.1
  // gives 0x00020005 here and 0x00010000 below, its last part being zero.
  const DWORD most = (KELO_CDDA_VERSION_MAJOR << 16) | KELO_CDDA_VERSION_MINOR;
  const DWORD least = KELO_CDDA_VERSION_PATCH << 16;
  EXPECT_EQ(info->dwFileVersionMS, most);
  EXPECT_EQ(info->dwFileVersionLS, least);
  EXPECT_EQ(info->dwProductVersionMS, most);
  EXPECT_EQ(info->dwProductVersionLS, least);
  // A flag bit counts only where the mask declares it valid, so both are applied before the debug
  // bit is tested.
  EXPECT_EQ(info->dwFileFlags & info->dwFileFlagsMask & VS_FF_DEBUG, 0u);
  EXPECT_EQ(info->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(ReleaseModuleVersion, TextsShowVersionNameDescriptionAndCopyright) {
  EXPECT_EQ(Text(L"FileVersion"), Widen(KELO_CDDA_VERSION_TEXT));
  EXPECT_EQ(Text(L"ProductVersion"), Widen(KELO_CDDA_VERSION_TEXT));
  EXPECT_EQ(Text(L"LegalCopyright"), Widen(KELO_CDDA_COPYRIGHT));
  EXPECT_EQ(Text(L"CompanyName"), Widen(KELO_CDDA_MAKER));
  EXPECT_EQ(Text(L"OriginalFilename"), L"kelo_cdda.dll");
  for (const wchar_t* name : {L"ProductName", L"FileDescription"}) {
    EXPECT_FALSE(Text(name).empty()) << "no " << name;
  }
}

}  // namespace
