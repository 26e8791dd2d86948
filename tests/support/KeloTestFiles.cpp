/*
 * Creates a uniquely named folder under the system's temporary directory and deletes it with its
 * object, so paths taken from it are good only during that lifetime. Path texts go through UTF-8
 * to UTF-16 in PathText. Files are read and written in binary mode, which keeps line ends
 * unchanged.
 */
#include "tests/support/KeloTestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

#include "runtime/KELO.Runtime.Text.h"

namespace {

// Unique across the threads of a run (the counter) and across runs at the same time (the
// random number and the clock).
std::string UniqueName(const std::string& Prefix) {
  static std::atomic<uint32_t> Counter{0};
  const auto Clock = std::chrono::steady_clock::now().time_since_epoch().count();
  return Prefix + "-" + std::to_string(std::random_device()()) + "-" + std::to_string(Clock & 0xFFFFFF) + "-" +
         std::to_string(Counter++);
}

}  // namespace

TTempFolder::TTempFolder(const std::string& Prefix)
    : FPath(std::filesystem::temp_directory_path() / UniqueName(Prefix)) {
  std::filesystem::create_directories(FPath);
}

TTempFolder::~TTempFolder() {
  // The overload with an error code reports a failed removal instead of throwing; an exception
  // leaving this destructor would end the test program.
  std::error_code Ignored;
  std::filesystem::remove_all(FPath, Ignored);
}

std::u16string TTempFolder::ProfileText() const { return ::ProfileText(FPath); }

std::u16string TTempFolder::FileText(const std::string& Name) const { return PathText(FPath / Name); }

std::u16string PathText(const std::filesystem::path& Path) {
  const std::u8string Text = Path.u8string();
  return UTF8ToText(std::string(Text.begin(), Text.end()));
}

std::u16string ProfileText(const std::filesystem::path& Folder) {
  // An empty path becomes a lone separator, and a text already ending in either slash stays as it
  // is.
  std::u16string Text = PathText(Folder);
  if (Text.empty() || (Text.back() != u'/' && Text.back() != u'\\'))
    Text += static_cast<char16_t>(std::filesystem::path::preferred_separator);
  return Text;
}

std::string ReadFileBytes(const std::filesystem::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  EXPECT_TRUE(Stream.good()) << "cannot read " << File.string();
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& File, const std::string& Bytes) {
  std::ofstream Stream(File, std::ios::binary | std::ios::trunc);
  Stream.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  // A failed ASSERT returns from this function only, so the calling test goes on unless it checks
  // for the failure.
  ASSERT_TRUE(Stream.good()) << "cannot write " << File.string();
}
