// The local cache when its storage fails under it: a database that is full in the middle of
// Add's track transaction, a file that another connection holds locked for writing, a file that
// is not a database. Each time the failing call raises, nothing of the failed Add's tracks
// stays, the rows stored before stay, and the cache works again once the fault is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "cdda/KELO.CDDA.DiskInfo.LocalDB.h"
#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tests/storage_faults/OtherConnection.h"
#include "tests/support/KeloRaisedMessage.h"
#include "tests/sweep/CacheFile.h"
#include "tests/sweep/SimulatedDiscs.h"
#include "tests/support/KeloTestFiles.h"

namespace {

using namespace std::chrono_literals;

std::unique_ptr<TKELOCompactDisk> MakeDisc(std::u16string CDDB, const std::vector<std::u16string>& Titles) {
  auto Disc = std::make_unique<TKELOCompactDisk>();
  Disc->ID = {std::move(CDDB), u""};
  Disc->Artist = u"Artist";
  Disc->Album = u"Album";
  Disc->Year = u"1999";
  for (const auto& Title : Titles) Disc->Tracks.Add(u"", Title);
  return Disc;
}


class TLocalCacheFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    FCache = Open();
    // Rows stored before the fault.
    FCache->Add(*MakeDisc(u"earlier1", {u"Kept One", u"Kept Two"}));
    FCache->Add(*MakeDisc(u"unknown1", {}));
    FBefore = ReadCacheFile(File());
    ASSERT_TRUE(FBefore.Readable) << FBefore.Problem;
  }

  std::filesystem::path File() const { return FFolder.Path() / "CDDB.db"; }
  std::unique_ptr<TKELOLocalCDDB> Open() const {
    return std::make_unique<TKELOLocalCDDB>(ProfileText(FFolder.Path()) + u"CDDB.db");
  }

  std::u16string TitleOf(const std::u16string& CDDB, int32_t Track) {
    const auto Info = FCache->GetTrackInfo({CDDB, u""}, Track);
    return Info ? Info->Title : u"-";
  }

  // The earlier rows are all there, and nothing else but Extra's rows.
  void ExpectEarlierRowsOnlyAnd(const std::set<std::string>& ExtraDiscs, const std::set<std::string>& ExtraTracks) {
    const TCacheContents Now = ReadCacheFile(File());
    ASSERT_TRUE(Now.Readable) << Now.Problem;
    EXPECT_EQ(Now.Schema, FBefore.Schema);
    std::set<std::string> Discs = FBefore.Discs, Tracks = FBefore.Tracks;
    Discs.insert(ExtraDiscs.begin(), ExtraDiscs.end());
    Tracks.insert(ExtraTracks.begin(), ExtraTracks.end());
    EXPECT_EQ(Now.Discs, Discs);
    EXPECT_EQ(Now.Tracks, Tracks);
    EXPECT_EQ(Now.Unknowns, FBefore.Unknowns);
    EXPECT_EQ(TitleOf(u"earlier1", 1), u"Kept Two");
    EXPECT_TRUE(FCache->IsUnknownDisk({u"unknown1", u""}));
  }

  TTempFolder FFolder{"kelo-storage"};
  std::unique_ptr<TKELOLocalCDDB> FCache;
  TCacheContents FBefore;
};

// The page limit holds the disc row and a few short tracks, not a track of 200 KB: the
// transaction fails at its sixth track insert, after the disc row and five tracks have gone in.
TEST_F(TLocalCacheFaults, AFullDatabaseRollsTheTracksBackAndWorksOnceThereIsRoom) {
  const int64_t Pages = FCache->Connection().ExecuteInt64(u"PRAGMA page_count;");
  FCache->Connection().Execute(u"PRAGMA max_page_count = " + IntToText(Pages + 8) + u";");
  const std::u16string Huge(200 * 1024, u'x');
  const auto Disc = MakeDisc(u"fulldisc", {u"S1", u"S2", u"S3", u"S4", u"S5", Huge, u"S7"});
  EXPECT_EQ(RaisedMessage([&] { FCache->Add(*Disc); }), "database or disk is full");

  // Nothing of the disc stayed, neither its row nor any of its tracks, seen through the cache's
  // own connection and through another.
  EXPECT_EQ(FCache->Connection().ExecuteInt64(u"SELECT COUNT(*) FROM TRACKS WHERE sTITLE LIKE 'S%';"), 0);
  EXPECT_EQ(TitleOf(u"fulldisc", 0), u"-");
  EXPECT_FALSE(FCache->HoldsDisk({u"fulldisc", u""}));
  ExpectEarlierRowsOnlyAnd({}, {});

  // Still full: a short disc fits, a long one fails again the same way.
  FCache->Add(*MakeDisc(u"small", {u"Tiny"}));
  EXPECT_EQ(TitleOf(u"small", 0), u"Tiny");
  EXPECT_EQ(RaisedMessage([&] { FCache->Add(*Disc); }), "database or disk is full");

  // Room again: the same disc is stored.
  FCache->Connection().Execute(u"PRAGMA max_page_count = 1073741823;");
  FCache->Add(*Disc);
  EXPECT_EQ(TitleOf(u"fulldisc", 0), u"S1");
  EXPECT_EQ(TitleOf(u"fulldisc", 5), Huge);
  EXPECT_EQ(TitleOf(u"fulldisc", 6), u"S7");
  EXPECT_EQ(FCache->Connection().ExecuteInt64(
                u"SELECT COUNT(*) FROM TRACKS t, DISCS d WHERE t.DISKID = d.ID AND d.sCDDB = 'fulldisc';"),
            7);
}

// Another program holds a write transaction open past the busy timeout. The cache's own
// timeout is five seconds; this test shortens it on the cache's connection so it runs fast
// (the provider test waits out the real one).
TEST_F(TLocalCacheFaults, AFileLockedForWritingFailsTheAddAndWorksOnceReleased) {
  FCache->Connection().Execute(u"PRAGMA busy_timeout = 200;");
  TOtherConnection Other(File());
  ASSERT_EQ(Other.Execute("BEGIN IMMEDIATE;"), SQLITE_OK);
  const auto Disc = MakeDisc(u"lockdisc", {u"L1", u"L2"});
  EXPECT_EQ(RaisedMessage([&] { FCache->Add(*Disc); }), "database is locked");
  EXPECT_EQ(RaisedMessage([&] { FCache->Add(*MakeDisc(u"lockunknown", {})); }), "database is locked");
  // Reading goes on while the other program writes.
  EXPECT_EQ(TitleOf(u"earlier1", 0), u"Kept One");
  EXPECT_FALSE(FCache->IsUnknownDisk({u"lockunknown", u""}));

  ASSERT_EQ(Other.Execute("ROLLBACK;"), SQLITE_OK);
  ExpectEarlierRowsOnlyAnd({}, {});
  FCache->Add(*Disc);
  EXPECT_EQ(TitleOf(u"lockdisc", 1), u"L2");
}

// A lock held shorter than the cache's own busy timeout is waited out.
TEST_F(TLocalCacheFaults, ALockReleasedWithinTheBusyTimeoutIsWaitedFor) {
  TOtherConnection Other(File());
  ASSERT_EQ(Other.Execute("BEGIN IMMEDIATE;"), SQLITE_OK);
  std::thread Releaser([&] {
    std::this_thread::sleep_for(300ms);
    Other.Execute("COMMIT;");
  });
  const auto Started = std::chrono::steady_clock::now();
  FCache->Add(*MakeDisc(u"waitdisc", {u"W1"}));
  const auto Waited = std::chrono::steady_clock::now() - Started;
  Releaser.join();
  EXPECT_GE(Waited, 250ms);
  EXPECT_EQ(TitleOf(u"waitdisc", 0), u"W1");
}

// Something overwrote the file's header while the cache had it open: every statement fails
// until the header is back, and nothing of the earlier rows is lost.
TEST_F(TLocalCacheFaults, AFileThatIsNoDatabaseFailsEveryRequestUntilItIsRepaired) {
  std::string Header(100, '\0');
  {
    std::ifstream In(File(), std::ios::binary);
    In.read(Header.data(), static_cast<std::streamsize>(Header.size()));
  }
  auto WriteHeader = [&](const std::string& Bytes) {
    std::fstream Out(File(), std::ios::binary | std::ios::in | std::ios::out);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  };
  WriteHeader(std::string(100, 'Z'));
  const auto Disc = MakeDisc(u"baddisc", {u"B1"});
  EXPECT_EQ(RaisedMessage([&] { FCache->Add(*Disc); }), "file is not a database");
  EXPECT_EQ(RaisedMessage([&] { TitleOf(u"earlier1", 0); }), "file is not a database");
  EXPECT_EQ(RaisedMessage([&] { FCache->IsUnknownDisk({u"unknown1", u""}); }), "file is not a database");
  EXPECT_FALSE(ReadCacheFile(File()).Readable);

  WriteHeader(Header);
  ExpectEarlierRowsOnlyAnd({}, {});
  FCache->Add(*Disc);
  EXPECT_EQ(TitleOf(u"baddisc", 0), u"B1");
}

// A file that is no database from the start cannot be opened as the cache; it is left as it
// is, and the cache opens once a database stands there.
TEST(TLocalCacheOpenFaults, AFileThatIsNoDatabaseFailsTheOpenAndIsLeftAlone) {
  const TTempFolder Folder("kelo-storage-open");
  const auto File = Folder.Path() / "CDDB.db";
  const std::string Garbage = "These bytes were never a database, and a cache must not take them for one.\n";
  WriteFileBytes(File, Garbage + Garbage);
  const std::u16string Name = ProfileText(Folder.Path()) + u"CDDB.db";
  EXPECT_EQ(RaisedMessage([&] { std::make_unique<TKELOLocalCDDB>(Name); }), "file is not a database");
  EXPECT_EQ(ReadFileBytes(File), Garbage + Garbage);

  WriteSeededProfile(Folder.Path() / "repaired");
  std::filesystem::remove(File);
  std::filesystem::rename(Folder.Path() / "repaired" / "CDDB.db", File);
  const auto Cache = std::make_unique<TKELOLocalCDDB>(Name);
  const auto Info = Cache->GetTrackInfo({u"5c0d1e02", u""}, 1);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->Title, u"Stored Two");
}

}  // namespace
