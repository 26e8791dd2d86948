#include "tests/track_names/MetadataTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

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
  std::sort(Files.begin(), Files.end());
  return Files;
}
