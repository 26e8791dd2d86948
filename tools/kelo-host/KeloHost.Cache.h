// The plugin's local disc cache CDDB.db as its user sees it: what it holds, and forgetting a
// disc so that the next lookup asks the web service again. It is read and changed as the
// plugin does: its tables as the plugin made them, SQLite's lock with the plugin's busy wait,
// every text through the quoting operation, a change in one transaction.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/kelo-host/KeloHost.Failure.h"

struct TKeloHostCachedDisc {
  int64_t ID;
  std::u16string CDDB, AlbumArtist, Album, Year, Genre;
  int64_t Tracks;
};

struct TKeloHostCacheContents {
  std::vector<TKeloHostCachedDisc> Discs;
  std::vector<std::u16string> Unknowns;  // the CDDB identifiers marked as unknown to the service
};

// What forgetting removed.
struct TKeloHostForgotten {
  int64_t Discs = 0, Tracks = 0, Unknowns = 0;
};

// The cache file is there but cannot be read: the message for the user, and SQLite's reason.
struct EKeloHostCacheUnreadable : EKeloHostFailure {
  std::string Reason;
};

class TKeloHostCache {
 public:
  // The file in the profile folder, as the plugin names it.
  static std::filesystem::path FileIn(const std::filesystem::path& ProfileFolder);

  // List and Forget raise EKeloHostFailure when the name holds no file (saying what is there),
  // EKeloHostCacheUnreadable when it is no cache the plugin made or cannot be read (a damaged
  // file; SQLite's reason).
  explicit TKeloHostCache(const std::filesystem::path& File);
  // Anything is at the file's name (a link counts). Nothing is made by asking.
  bool Exists() const;
  TKeloHostCacheContents List();
  // Removes the disc's rows, its tracks and its unknown mark. CDDB is the identifier as stored,
  // or its first word (the eight hex digits of the disc id) for every disc that starts with it.
  TKeloHostForgotten Forget(const std::u16string& CDDB);

 private:
  std::filesystem::path FFile;
};
