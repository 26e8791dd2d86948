/*
 * Lists and prunes the SQLite database in which looked-up discs, their tracks and the identifiers
 * recorded as unknown are kept. The object holds just a path: listing and forgetting each open the
 * database anew through one gate, which refuses whatever is not a regular file, and close it on
 * return. Database errors leave as host failures, and those from opening or listing also carry the
 * bare reason beside the full message.
 */
#include "tools/kelo-host/KeloHost.Cache.h"

#include <memory>

#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.SQLite.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Files.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

constexpr std::u16string_view DatabaseFileName = u"CDDB.db";

std::u16string Quoted(std::u16string_view Text) { return TKELOSQLiteDatabase::QuotedStr(Text); }

// The rows of a disc: its identifier exactly, or its first word followed by a blank.
std::u16string DiscMatch(const std::u16string& CDDB) {
  // The blank counts in the comparison, so a longer word is no match: for "abc" the first four
  // characters must be "abc ", which takes "abc def" but not "abcd". Unlike LIKE, substr gives %
  // and _ in the identifier no special meaning.
  return u"(sCDDB = " + Quoted(CDDB) + u" OR substr(sCDDB, 1, length(" + Quoted(CDDB) + u") + 1) = " +
         Quoted(CDDB + u" ") + u")";
}

// What stands at the cache's name when it is no file, in words: "a folder".
std::string KindOf(const std::filesystem::path& File, std::filesystem::file_type Type) {
  if (Type != std::filesystem::file_type::symlink) return KindText(Type);
  // A link whose target cannot be read is still described, just without the target.
  std::error_code Unreadable;
  const std::filesystem::path Target = std::filesystem::read_symlink(File, Unreadable);
  return KindText(Type) + (Unreadable ? std::string() : " (to " + PathText(Target) + ")");
}

// The cache file itself: what is there is never followed, nor opened unless it is a file.
std::unique_ptr<TKELOSQLiteDatabase> OpenExisting(const std::filesystem::path& File) {
  std::error_code Ignored;
  // Looks at the link itself, so even a link to a good database is refused below. A status that
  // cannot be read is neither not_found nor regular, and ends in the second refusal.
  const std::filesystem::file_type Type = std::filesystem::symlink_status(File, Ignored).type();
  if (Type == std::filesystem::file_type::not_found)
    throw EKeloHostFailure{"there is no cache yet: " + PathText(File) + " is made by the first lookup"};
  if (Type != std::filesystem::file_type::regular)
    throw EKeloHostFailure{"cannot open the cache " + PathText(File) + ": " + KindOf(File, Type) +
                           " is there, not a cache file"};
  try {
    return std::make_unique<TKELOSQLiteDatabase>(File.u16string());
  } catch (const EKELOError& Error) {
    throw EKeloHostCacheUnreadable{{"cannot open the cache " + PathText(File) + ": " + Error.what()}, Error.what()};
  }
}

// Counting in a subquery keeps a disc without tracks in the list, with nTRACKS 0; an inner join
// would drop it.
constexpr std::u16string_view ListDiscsStatement =
    u"SELECT d.ID AS ID, d.sCDDB AS sCDDB, d.sALBUMARTIST AS sALBUMARTIST, d.sALBUM AS sALBUM, "
    u"d.sYEAR AS sYEAR, d.sGenre AS sGenre, "
    u"(SELECT COUNT(*) FROM TRACKS t WHERE t.DISKID = d.ID) AS nTRACKS FROM DISCS d ORDER BY d.ID;";
constexpr std::u16string_view ListUnknownsStatement = u"SELECT sCDDB FROM UNKNOWNS ORDER BY ID;";

}  // namespace

std::filesystem::path TKeloHostCache::FileIn(const std::filesystem::path& ProfileFolder) {
  return ProfileFolder / std::filesystem::path(std::u16string(DatabaseFileName));
}

TKeloHostCache::TKeloHostCache(const std::filesystem::path& File) : FFile(File) {}

// True for a folder or a dangling link too, so List and Forget can still refuse what this reports.
bool TKeloHostCache::Exists() const {
  std::error_code Ignored;
  return std::filesystem::symlink_status(FFile, Ignored).type() != std::filesystem::file_type::not_found;
}

TKeloHostCacheContents TKeloHostCache::List() {
  const std::unique_ptr<TKELOSQLiteDatabase> Database = OpenExisting(FFile);
  TKeloHostCacheContents Contents;
  try {
    // A null result counts as no rows.
    if (const std::unique_ptr<TKELOSQLiteTable> Rows = Database->Query(ListDiscsStatement))
      for (; !Rows->Eof(); Rows->Next())
        Contents.Discs.push_back({Rows->FieldAsInt64("ID"), Rows->FieldAsText("sCDDB"),
                                  Rows->FieldAsText("sALBUMARTIST"), Rows->FieldAsText("sALBUM"),
                                  Rows->FieldAsText("sYEAR"), Rows->FieldAsText("sGenre"),
                                  Rows->FieldAsInt64("nTRACKS")});
    if (const std::unique_ptr<TKELOSQLiteTable> Rows = Database->Query(ListUnknownsStatement))
      for (; !Rows->Eof(); Rows->Next()) Contents.Unknowns.push_back(Rows->FieldAsText("sCDDB"));
  } catch (const EKELOError& Error) {
    throw EKeloHostCacheUnreadable{{"cannot read the cache " + PathText(FFile) + ": " + Error.what()}, Error.what()};
  }
  return Contents;
}

TKeloHostForgotten TKeloHostCache::Forget(const std::u16string& CDDB) {
  const std::unique_ptr<TKELOSQLiteDatabase> Database = OpenExisting(FFile);
  TKeloHostForgotten Forgotten;
  try {
    Database->Transaction([&] {
      const std::u16string Discs = u"SELECT ID FROM DISCS WHERE " + DiscMatch(CDDB);
      // Counted before the deletes, while the rows are still there; an identifier that matches
      // nothing gives three zeros, not a failure.
      Forgotten.Discs = Database->ExecuteInt64(u"SELECT COUNT(*) FROM DISCS WHERE " + DiscMatch(CDDB) + u";");
      Forgotten.Tracks = Database->ExecuteInt64(u"SELECT COUNT(*) FROM TRACKS WHERE DISKID IN (" + Discs + u");");
      Forgotten.Unknowns =
          Database->ExecuteInt64(u"SELECT COUNT(*) FROM UNKNOWNS WHERE " + DiscMatch(CDDB) + u";");
      // Tracks go first because their subquery finds them through DISCS; with the discs already
      // gone it would match none and leave the tracks behind.
      Database->Execute(u"DELETE FROM TRACKS WHERE DISKID IN (" + Discs + u");");
      Database->Execute(u"DELETE FROM DISCS WHERE " + DiscMatch(CDDB) + u";");
      Database->Execute(u"DELETE FROM UNKNOWNS WHERE " + DiscMatch(CDDB) + u";");
    });
  } catch (const EKELOError& Error) {
    throw EKeloHostFailure{"cannot change the cache " + PathText(FFile) + ": " + Error.what()};
  }
  return Forgotten;
}
