// "CDDB.db" read straight through SQLite's C API, beside whatever the plugin did to it: whether
// it opens and passes SQLite's integrity check, the three tables' schema, and their rows.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct TCacheContents {
  bool Readable = false;  // opened, integrity "ok", every table read
  std::string Problem;    // why not
  // "NAME: CREATE TABLE ..." of DISCS, TRACKS and UNKNOWNS, in that order (absent ones left out).
  std::vector<std::string> Schema;
  // Rows as "a|b|c" texts. Row identifiers that SQLite assigns are left out, and a track's disc
  // row is named by its CDDB identifier, so rows compare by what they say: a disc stored again
  // after a failure reads as the same row.
  std::set<std::string> Discs;
  std::set<std::string> Tracks;
  std::set<std::string> Unknowns;
  // Row counts, duplicates included.
  size_t DiscRows = 0;
  size_t TrackRows = 0;
  size_t UnknownRows = 0;

  // Every row of this one is also a row of Other.
  bool RowsWithin(const TCacheContents& Other) const;
  // The rows of Other that this one lacks, for messages; empty when none.
  std::vector<std::string> MissingRowsOf(const TCacheContents& Other) const;
  // The rows of this one that Other lacks.
  std::vector<std::string> RowsNotIn(const TCacheContents& Other) const;
};

TCacheContents ReadCacheFile(const std::filesystem::path& File);
