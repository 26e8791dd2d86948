// kelo-host cache list | forget D|ID | path: the plugin's local disc cache, CDDB.db in the
// profile folder. Forgetting a disc removes its names and its unknown mark, so that the next
// lookup asks the web service again.
#include "runtime/KELO.Runtime.Text.h"
#include "tools/kelo-host/KeloHost.Cache.h"
#include "tools/kelo-host/KeloHost.Commands.h"
#include "tools/kelo-host/KeloHost.Discs.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// Reports on the cache file and removes discs from it through TKeloHostCache. RunCache works out
// the file's path from the session's options, then picks the subcommand by its name and argument
// count: it prints the path itself and passes the rest to ListCache or ForgetDisc. Both ask Exists
// before they go on, and a missing cache ends as success, not as a failure. Plural words the
// counts in their reports, so that 1 gives "1 disc" and 0 gives "0 discs".
std::string Plural(int64_t Count, const char* One, const char* Many) {
  return std::to_string(Count) + " " + (Count == 1 ? One : Many);
}

int ListCache(const std::filesystem::path& File) {
  TKeloHostCache Cache(File);
  if (!Cache.Exists()) {
    std::printf("%s: 0 discs, 0 unknown discs (there is no cache yet: the first lookup makes it)\n",
                HostText(PathText(File)).c_str());
    return KeloHostExitOK;
  }
  const TKeloHostCacheContents Contents = Cache.List();
  std::printf("%s: %s, %s\n", HostText(PathText(File)).c_str(), Plural(Contents.Discs.size(), "disc", "discs").c_str(),
              Plural(Contents.Unknowns.size(), "unknown disc", "unknown discs").c_str());
  for (const TKeloHostCachedDisc& Disc : Contents.Discs) {
    std::string Line = "disc     " + HostText(Disc.CDDB) + "  " + HostText(Disc.Album.empty() ? u"(no album title)" : Disc.Album);
    if (!Disc.AlbumArtist.empty()) Line += "  by " + HostText(Disc.AlbumArtist);
    if (!Disc.Year.empty()) Line += "  (" + HostText(Disc.Year) + ")";
    std::printf("%s, %s\n", Line.c_str(), Plural(Disc.Tracks, "track", "tracks").c_str());
  }
  for (const std::u16string& Unknown : Contents.Unknowns)
    std::printf("unknown  %s  (the web service knew no such disc)\n", HostText(Unknown).c_str());
  return KeloHostExitOK;
}

// Which is tried as a drive letter first; text that DriveLetterArgument does not accept goes to
// Forget as the identifier itself. The check for a cache comes before either, so with no cache
// even "forget D" returns without starting the plugin or reading a drive.
int ForgetDisc(TKeloHostSession& Session, const std::filesystem::path& File, const std::string& Which) {
  if (!TKeloHostCache(File).Exists()) {
    std::printf("there is no cache yet (%s): nothing to forget\n", HostText(PathText(File)).c_str());
    return KeloHostExitOK;
  }
  std::u16string CDDB = UTF8ToText(Which);
  if (const std::optional<char16_t> Letter = DriveLetterArgument(Which)) {
    // The plugin names the drive's disc; a failed start-up still leaves its drives to ask.
    if (!Session.Start()) return Fail(Session.Error(), KeloHostExitModule);
    const TKeloHostDrive Drive = FindDrive(Session, *Letter);
    CDDB = UTF8ToText(DiscIdentifiers(Drive).CDDB);
    // A disc without an identifier ends here, before Forget is called with an empty key. The
    // message rebuilds the drive's name from the parsed letter, as in "D:".
    if (CDDB.empty()) return Fail("the disc in drive " + HostText(std::u16string{*Letter, u':'}) + " has no CDDB identifier");
  }
  const TKeloHostForgotten Forgotten = TKeloHostCache(File).Forget(CDDB);
  // Discs and unknown marks are added up because either alone counts as something forgotten: 0
  // discs and 1 unknown mark still prints the "forgot" line. Finding nothing is reported, but it
  // is not a failure.
  if (Forgotten.Discs + Forgotten.Unknowns == 0) {
    std::printf("the cache holds nothing for %s\n", HostText(CDDB).c_str());
    return KeloHostExitOK;
  }
  std::printf("forgot %s: %s, %s, %s; the next lookup asks the web service\n", HostText(CDDB).c_str(),
              Plural(Forgotten.Discs, "disc", "discs").c_str(), Plural(Forgotten.Tracks, "track", "tracks").c_str(),
              Plural(Forgotten.Unknowns, "unknown mark", "unknown marks").c_str());
  return KeloHostExitOK;
}

int RunCache(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  const std::string What = Args.empty() ? "" : Args[0];
  // Only "forget D" starts the plugin: a query makes neither the profile folder nor the cache.
  const std::filesystem::path File = TKeloHostCache::FileIn(ProfileFolderOf(Session.Options()));
  // The argument count is part of each match, so "list" or "path" with an extra word, and "forget"
  // with an empty or missing disc, fall through to the usage failure below.
  if (What == "path" && Args.size() == 1) {
    std::printf("%s\n", HostText(PathText(File)).c_str());
    return KeloHostExitOK;
  }
  if (What == "list" && Args.size() == 1) return ListCache(File);
  if (What == "forget" && Args.size() == 2 && !Args[1].empty()) return ForgetDisc(Session, File, Args[1]);
  return Fail("cache needs list, forget D|ID or path", KeloHostExitUsage);
}

}  // namespace

KELO_HOST_COMMAND("cache", "list | forget D|ID | path",
                  "the disc cache: its discs, forget one, its path",
                  RunCache,
                  "  list           the discs the cache names, and those it holds as unknown to the\n"
                  "                 web service\n"
                  "  forget D|ID    removes the disc in drive D (or with the CDDB identifier ID, or\n"
                  "                 its first word) with its tracks and its unknown mark: the next\n"
                  "                 lookup asks again\n"
                  "  path           where CDDB.db is (in the profile folder)\n"
                  "  None of them makes the profile folder or the cache.\n",
                  true);
