// Files of a test's own: a temporary folder, the texts the player and the plugin use for paths,
// and a file's bytes written and read back.
#pragma once

#include <filesystem>
#include <string>

// A new empty folder, removed with everything in it at the end. Its name starts with Prefix, so
// a folder that a crashed run left behind says which suite made it.
class TTempFolder {
 public:
  explicit TTempFolder(const std::string& Prefix = "kelo-test");
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // A path inside the folder, as the narrow text file and image routines take.
  std::string operator/(const std::string& Name) const { return (FPath / Name).string(); }
  // The folder as the player reports a profile folder: UTF-16, ending in a separator.
  std::u16string ProfileText() const;
  // The UTF-16 text of a path inside the folder.
  std::u16string FileText(const std::string& Name) const;

 private:
  std::filesystem::path FPath;
};

// The UTF-16 text of a path.
std::u16string PathText(const std::filesystem::path& Path);
// A folder as the player reports a profile folder: UTF-16, ending in one separator.
std::u16string ProfileText(const std::filesystem::path& Folder);

// A file's bytes; fails the running test (and answers empty) when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& File);
// Writes Bytes as the whole file; fails the running test when it cannot be written.
void WriteFileBytes(const std::filesystem::path& File, const std::string& Bytes);
