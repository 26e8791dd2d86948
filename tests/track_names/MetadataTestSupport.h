// Helpers shared by the metadata suites: scratch folders and the reference files made by
// other projects (read in place, never copied).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A new empty folder under the system's temporary folder, removed with its contents at the end.
class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // The folder as the player reports a profile folder: UTF-16, ending in a separator.
  std::u16string ProfileText() const;
  // The UTF-16 text of a path inside the folder.
  std::u16string FileText(const std::string& Name) const;

 private:
  std::filesystem::path FPath;
};

// A file's bytes; fails the running test (and answers empty) when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& File);
void WriteFileBytes(const std::filesystem::path& File, const std::string& Bytes);

// A path under the reference fixtures folder.
std::filesystem::path FixturePath(const std::string& Relative);
// Every regular file under a fixtures subfolder (recursively) with that extension, sorted.
std::vector<std::filesystem::path> FixtureFiles(const std::string& Folder, const std::string& Extension);

// The UTF-16 text of a path.
std::u16string PathText(const std::filesystem::path& Path);
