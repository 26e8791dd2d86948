// A second connection to a cache file, as another program holding it would have.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>

inline std::string PathUTF8(const std::filesystem::path& Path) {
  // SQLite takes file names as UTF-8 in plain char, so the char8_t units are copied over one by
  // one.
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

class TOtherConnection {
 public:
  explicit TOtherConnection(const std::filesystem::path& File) {
    // Without SQLITE_OPEN_CREATE a missing file fails this expectation instead of becoming a new,
    // empty database.
    EXPECT_EQ(sqlite3_open_v2(PathUTF8(File).c_str(), &FDatabase, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  }
  // Closing rolls back a transaction still open.
  ~TOtherConnection() { sqlite3_close(FDatabase); }
  TOtherConnection(const TOtherConnection&) = delete;
  TOtherConnection& operator=(const TOtherConnection&) = delete;
  int Execute(const char* SQL) { return sqlite3_exec(FDatabase, SQL, nullptr, nullptr, nullptr); }

 private:
  sqlite3* FDatabase = nullptr;
};
