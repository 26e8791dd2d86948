/*
 * Turns names relative to the KELO_FIXTURES_DIR folder into paths and collects the files of one
 * type below a subfolder of it.
 */
#include "tests/track_names/MetadataTestSupport.h"

#include <algorithm>

std::filesystem::path FixturePath(const std::string& Relative) {
  return std::filesystem::path(KELO_FIXTURES_DIR) / std::filesystem::path(Relative);
}

// The extension is compared with its leading dot and in exact case.
std::vector<std::filesystem::path> FixtureFiles(const std::string& Folder, const std::string& Extension) {
  std::vector<std::filesystem::path> Files;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(FixturePath(Folder)))
    if (Entry.is_regular_file() && Entry.path().extension() == Extension) Files.push_back(Entry.path());
  // Directories are listed in no fixed order; sorting gives each run the same one.
  std::sort(Files.begin(), Files.end());
  return Files;
}
