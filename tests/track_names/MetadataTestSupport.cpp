/*
 * Gives tests scratch folders, whole-file reads and writes, and sorted lists of fixture files. A
 * scratch folder is made under a fresh name when its object is built and removed when the object
 * goes, so paths taken from it are good only during its life. Text forms of paths go through
 * PathText, which the folder's own text methods use too.
 */
#include "tests/track_names/MetadataTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

#include "runtime/KELO.Runtime.Text.h"

namespace {

std::string UniqueName() {
  // The counter keeps names apart within one process; the random and clock parts do so between
  // processes.
  static std::atomic<uint32_t> Counter{0};
  std::random_device Random;
  const auto Clock = std::chrono::steady_clock::now().time_since_epoch().count();
  return "kelo-metadata-" + std::to_string(Random()) + "-" + std::to_string(Clock & 0xFFFFFF) + "-" +
         std::to_string(Counter++);
}

}  // namespace

TScratchFolder::TScratchFolder() : FPath(std::filesystem::temp_directory_path() / UniqueName()) {
  std::filesystem::create_directories(FPath);
}

TScratchFolder::~TScratchFolder() {
  // The overload with an error code reports a failed removal there instead of throwing out of the
  // destructor, which would end the program.
  std::error_code Ignored;
  std::filesystem::remove_all(FPath, Ignored);
}

std::u16string TScratchFolder::ProfileText() const {
  return PathText(FPath) + static_cast<char16_t>(std::filesystem::path::preferred_separator);
}

std::u16string TScratchFolder::FileText(const std::string& Name) const { return PathText(FPath / Name); }

std::string ReadFileBytes(const std::filesystem::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  // EXPECT, not ASSERT: gtest's ASSERT can only be used in functions that return void.
  EXPECT_TRUE(Stream.good()) << "cannot read " << File.string();
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& File, const std::string& Bytes) {
  std::ofstream Stream(File, std::ios::binary | std::ios::trunc);
  Stream.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  ASSERT_TRUE(Stream.good()) << "cannot write " << File.string();
}

std::filesystem::path FixturePath(const std::string& Relative) {
  return std::filesystem::path(KELO_FIXTURES_DIR) / std::filesystem::path(Relative);
}

std::vector<std::filesystem::path> FixtureFiles(const std::string& Folder, const std::string& Extension) {
  std::vector<std::filesystem::path> Files;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(FixturePath(Folder)))
    if (Entry.is_regular_file() && Entry.path().extension() == Extension) Files.push_back(Entry.path());
  // Directory iteration has no set order, so sorting makes runs repeatable.
  std::sort(Files.begin(), Files.end());
  return Files;
}

std::u16string PathText(const std::filesystem::path& Path) {
  // In C++20 u8string holds char8_t, hence the copy into a plain string.
  const std::u8string Text = Path.u8string();
  return UTF8ToText(std::string(Text.begin(), Text.end()));
}
