// Storage faults as the player meets them, through the built module: a request that meets a
// store that fails still names its track from what was fetched, the provider keeps that for the
// disc's other tracks (the service is asked once per disc), the cache keeps its earlier rows and
// nothing partial, and a cache file that is no database leaves the rest of the plugin working.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/bass/exports/KELOSimControl.h"
#include "runtime/KELO.Runtime.SQLite.h"
#include "tests/storage_faults/OtherConnection.h"
#include "tests/sweep/CacheFile.h"
#include "tests/sweep/PlayerFlow.h"
#include "tests/sweep/SimulatedDiscs.h"
#include "tests/support/KeloTestFiles.h"

namespace {

struct TAnswer {
  HRESULT Result;
  std::vector<int32_t> Written;  // property numbers, in order
  std::u16string Title;
};

class TProviderStorageFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    KELOSim_Reset();
    ASSERT_TRUE(InsertAllDiscs());
    WriteSeededProfile(FProfile.Path());
    FSeeded = ReadCacheFile(File());
    ASSERT_TRUE(FSeeded.Readable) << FSeeded.Problem;
    FLiveObjects = TPlayerLiveObjects::Count();
  }
  void TearDown() override {
    Stop();
    EXPECT_EQ(TPlayerLiveObjects::Count(), FLiveObjects) << "host objects left alive";
    EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
    KELOSim_Reset();
  }

  std::filesystem::path File() const { return FProfile.Path() / "CDDB.db"; }

  // Shut-down as the player does it, then the module is unloaded.
  void Stop() {
    if (FSession) FSession->Shutdown();
    FSession.reset();
  }

  HRESULT Start() {
    Stop();
    FSession = std::make_unique<TPlayerSession>(ProfileText(FProfile.Path()));
    EXPECT_TRUE(FSession->Loaded()) << FSession->LoadError();
    OfferOnlineAnswers(FSession->Core().HTTPClient().Canned());
    EXPECT_EQ(FSession->GetHeader(), S_OK);
    return FSession->Startup();
  }

  TAnswer Ask(const TSimulatedDisc& Disc, int32_t Number) {
    const auto Provider = FSession->Provider();
    EXPECT_TRUE(Provider);
    if (!Provider) return {E_POINTER, {}, {}};
    const auto Name = FSession->Core().NewString(TrackURI(Disc.Letter, Number));
    const auto Info = FSession->Core().NewFileInfo();
    TAnswer Answer{Provider->GetFileInfo(Name.Get(), Info.Get()), {}, {}};
    for (const TPlayerPropertyWrite& Write : Info->Writes()) Answer.Written.push_back(Write.PropertyID);
    Answer.Title = Info->Properties().Text(KELOFileInfoProperty::Title);
    return Answer;
  }

  size_t Requests() const { return FSession->Core().HTTPClient().URLs().size(); }

  // Changes "CDDB.db" as another program would, through a connection of its own.
  void ChangeTheFile(const char* SQL) const {
    TOtherConnection Other(File());
    ASSERT_EQ(Other.Execute(SQL), SQLITE_OK) << SQL;
  }

  TTempFolder FProfile{"kelo-storage-provider"};
  TCacheContents FSeeded;
  std::unique_ptr<TPlayerSession> FSession;
  int64_t FLiveObjects = 0;
};

// The properties of a track named from a source: the technical ones, the five tags, the title.
const std::vector<int32_t> Named = {27, 18, 7, 9, 24, 19, 17, 1, 3, 6, 14, 20, 25};

// Another program holds "CDDB.db" in a write transaction while the online disc is first named:
// the cache's insert waits the cache's busy timeout (five seconds, the runtime's setting) and
// fails, but the names fetched are delivered, and the disc's other tracks come from what the
// provider kept: the service is asked once. Cached discs are read meanwhile; the cache holds
// nothing of the disc.
TEST_F(TProviderStorageFaults, ACacheLockedPastTheBusyTimeoutStillNamesTheDiscAndAsksOnce) {
  ASSERT_EQ(Start(), S_OK);
  TOtherConnection Other(File());
  ASSERT_EQ(Other.Execute("BEGIN IMMEDIATE;"), SQLITE_OK);
  EXPECT_EQ(Ask(CachedDisc(), 1).Title, u"Stored One");

  const auto Started = std::chrono::steady_clock::now();
  const TAnswer Locked = Ask(OnlineDisc(), 1);
  const auto Waited = std::chrono::steady_clock::now() - Started;
  EXPECT_EQ(Locked.Result, S_OK);
  EXPECT_EQ(Locked.Title, u"Canned One");
  EXPECT_EQ(Locked.Written, Named);
  EXPECT_GE(Waited, std::chrono::milliseconds(TKELOSQLiteDatabase::BusyTimeoutMilliseconds - 500));
  EXPECT_EQ(Requests(), 2u);

  ASSERT_EQ(Other.Execute("ROLLBACK;"), SQLITE_OK);
  EXPECT_EQ(Ask(OnlineDisc(), 2).Title, u"Canned 'Two'");
  EXPECT_EQ(Ask(OnlineDisc(), 1).Title, u"Canned One");
  EXPECT_EQ(Requests(), 2u);
  const TCacheContents After = ReadCacheFile(File());
  EXPECT_EQ(After.Discs, FSeeded.Discs);
  EXPECT_EQ(After.Tracks, FSeeded.Tracks);
  EXPECT_EQ(After.Unknowns, FSeeded.Unknowns);
}

// Storage that cannot store, as the player meets it: a track insert failing in the middle of the
// transaction (a trigger stands in for the full disk: the page limit that makes a database full
// belongs to one connection, and the plugin's own cannot be reached from outside), a read-only
// profile folder. Every track is named, the service is asked once per disc, nothing partial is
// stored; after a restart with storage working again, the disc is fetched once more and stored.
TEST_F(TProviderStorageFaults, StorageThatCannotStoreLosesNoNames) {
  ChangeTheFile("CREATE TRIGGER NoRoom BEFORE INSERT ON TRACKS WHEN NEW.sTITLE = 'Canned ''Two''' "
                "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
  ASSERT_EQ(Start(), S_OK);
  for (int32_t Pass = 1; Pass <= 2; ++Pass) {
    SCOPED_TRACE(Pass);
    for (int32_t Number = 1; Number <= 3; ++Number) {
      const TAnswer Answer = Ask(OnlineDisc(), Number);
      EXPECT_EQ(Answer.Result, S_OK);
      EXPECT_EQ(Answer.Written, Named);
    }
    EXPECT_EQ(Ask(OnlineDisc(), 2).Title, u"Canned 'Two'");
    EXPECT_EQ(Requests(), 2u);
  }
  EXPECT_EQ(Ask(CachedDisc(), 2).Title, u"Stored Two");
  const TCacheContents Now = ReadCacheFile(File());
  EXPECT_EQ(Now.DiscRows, FSeeded.DiscRows);
  EXPECT_EQ(Now.TrackRows, FSeeded.TrackRows);
  EXPECT_EQ(Now.Unknowns, FSeeded.Unknowns);

  ChangeTheFile("DROP TRIGGER NoRoom;");
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Ask(OnlineDisc(), 3).Result, S_OK);
  EXPECT_EQ(Ask(OnlineDisc(), 2).Title, u"Canned 'Two'");
  EXPECT_EQ(Requests(), 2u);
  const TCacheContents After = ReadCacheFile(File());
  EXPECT_EQ(After.DiscRows, FSeeded.DiscRows + 1);
  EXPECT_EQ(After.TrackRows, FSeeded.TrackRows + 3);
  for (const std::string& Row : FSeeded.Tracks) EXPECT_EQ(After.Tracks.count(Row), 1u) << Row;
}

TEST_F(TProviderStorageFaults, AReadOnlyProfileFolderLosesNoNames) {
  std::filesystem::permissions(FProfile.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (std::ofstream(FProfile.Path() / "probe").good()) {
    std::filesystem::remove(FProfile.Path() / "probe");
    std::filesystem::permissions(FProfile.Path(), std::filesystem::perms::owner_all);
    GTEST_SKIP() << "this user may write to a read-only folder";
  }
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Ask(CachedDisc(), 2).Title, u"Stored Two");
  for (int32_t Number : {2, 1, 3, 2}) EXPECT_EQ(Ask(OnlineDisc(), Number).Written, Named);
  EXPECT_EQ(Requests(), 2u);
  Stop();
  std::filesystem::permissions(FProfile.Path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadCacheFile(File()).TrackRows, FSeeded.TrackRows);
}

// A cache written by a later version, whose tables carry more columns: it is read and added to.
TEST_F(TProviderStorageFaults, ACacheWithMoreColumnsIsAddedTo) {
  ChangeTheFile("ALTER TABLE DISCS ADD COLUMN sLABEL TEXT; ALTER TABLE TRACKS ADD COLUMN nLENGTH INTEGER; "
                "ALTER TABLE UNKNOWNS ADD COLUMN tWHEN TEXT;");
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Ask(CachedDisc(), 1).Title, u"Stored One");
  for (int32_t Number : {3, 1, 2}) EXPECT_EQ(Ask(OnlineDisc(), Number).Written, Named);
  EXPECT_EQ(Requests(), 2u);
  const TCacheContents After = ReadCacheFile(File());
  EXPECT_EQ(After.DiscRows, FSeeded.DiscRows + 1);
  EXPECT_EQ(After.TrackRows, FSeeded.TrackRows + 3);
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Ask(OnlineDisc(), 2).Title, u"Canned 'Two'");
  EXPECT_EQ(Requests(), 0u);
}

// "CDDB.db" is no database at start-up: the plugin starts with every registration and names
// tracks without the cache, keeping what it fetched; the file is left alone. With a database
// there again, the next start-up names tracks from it.
TEST_F(TProviderStorageFaults, ACacheFileThatIsNoDatabaseLeavesTheRestWorkingAndIsLeftAlone) {
  const std::filesystem::path Good = FProfile.Path() / "good.db";
  std::filesystem::rename(File(), Good);
  const std::string Garbage(4096, 'Z');
  WriteFileBytes(File(), Garbage);
  EXPECT_EQ(Start(), S_OK);
  EXPECT_TRUE(FSession->Factory());
  EXPECT_TRUE(FSession->Provider());
  EXPECT_TRUE(FSession->Expander());
  for (int32_t Number : {1, 2, 3}) EXPECT_EQ(Ask(OnlineDisc(), Number).Written, Named);
  EXPECT_EQ(Requests(), 2u);
  EXPECT_EQ(Ask(CachedDisc(), 1).Title, u"AudioTrack 1");  // only the cache knew it
  Stop();
  EXPECT_EQ(ReadFileBytes(File()), Garbage);

  std::filesystem::remove(File());
  std::filesystem::rename(Good, File());
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Ask(CachedDisc(), 1).Title, u"Stored One");
  EXPECT_EQ(Ask(OnlineDisc(), 3).Result, S_OK);
}

}  // namespace
