// The same storage faults as the player meets them, through the built module: the request that
// meets the fault answers E_UNEXPECTED (or start-up does, for a file that is no database), the
// cache keeps its earlier rows and no partial tracks, and the next request after the fault is
// gone names the track, going on line again since a storage fault is no failed lookup.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/bass/KELOSimControl.h"
#include "runtime/KELO.Runtime.SQLite.h"
#include "tests/storage_faults/OtherConnection.h"
#include "tests/sweep/CacheFile.h"
#include "tests/sweep/PlayerFlow.h"
#include "tests/sweep/SimulatedDiscs.h"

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

  TTemporaryFolder FProfile{"kelo-storage-provider"};
  TCacheContents FSeeded;
  std::unique_ptr<TPlayerSession> FSession;
  int64_t FLiveObjects = 0;
};

// The technical properties, written before the cache is reached.
const std::vector<int32_t> TechnicalOnly = {27, 18, 7, 9, 24, 19, 17};

// Another program holds "CDDB.db" in a write transaction while the online disc is first named:
// the cache's insert waits the cache's busy timeout (five seconds, the runtime's setting) and
// the request fails. Cached discs are read meanwhile.
TEST_F(TProviderStorageFaults, ACacheLockedPastTheBusyTimeoutFailsTheRequestAndTheNextOneWorks) {
  ASSERT_EQ(Start(), S_OK);
  TOtherConnection Other(File());
  ASSERT_EQ(Other.Execute("BEGIN IMMEDIATE;"), SQLITE_OK);
  EXPECT_EQ(Ask(CachedDisc(), 1).Title, u"Stored One");

  const auto Started = std::chrono::steady_clock::now();
  const TAnswer Locked = Ask(OnlineDisc(), 1);
  const auto Waited = std::chrono::steady_clock::now() - Started;
  EXPECT_EQ(Locked.Result, E_UNEXPECTED);
  EXPECT_EQ(Locked.Written, TechnicalOnly);
  EXPECT_GE(Waited, std::chrono::milliseconds(TKELOSQLiteDatabase::BusyTimeoutMilliseconds - 500));
  EXPECT_EQ(Requests(), 2u);

  ASSERT_EQ(Other.Execute("ROLLBACK;"), SQLITE_OK);
  const TCacheContents AfterFault = ReadCacheFile(File());
  EXPECT_EQ(AfterFault.Discs, FSeeded.Discs);
  EXPECT_EQ(AfterFault.Tracks, FSeeded.Tracks);
  EXPECT_EQ(AfterFault.Unknowns, FSeeded.Unknowns);

  const TAnswer Next = Ask(OnlineDisc(), 1);
  EXPECT_EQ(Next.Result, S_OK);
  EXPECT_EQ(Next.Title, u"Canned One");
  EXPECT_EQ(Requests(), 4u);  // on line again: the failed store did not take the provider off line
  EXPECT_EQ(Ask(OnlineDisc(), 2).Title, u"Canned 'Two'");
  EXPECT_EQ(Requests(), 4u);  // and from the cache from then on
  EXPECT_EQ(ReadCacheFile(File()).TrackRows, FSeeded.TrackRows + 3);
}

// A track insert fails in the middle of the transaction (a trigger stands in for the full disk:
// the page limit that makes a database full belongs to one connection, and the plugin's own
// cannot be reached from outside). The disc row written before the transaction stays; none of
// the disc's tracks do; each request goes on line again until the fault is gone.
TEST_F(TProviderStorageFaults, ATrackInsertFailingMidTransactionLeavesNoTracksAndTheNextRequestWorks) {
  {
    TOtherConnection Other(File());
    ASSERT_EQ(Other.Execute("CREATE TRIGGER NoRoom BEFORE INSERT ON TRACKS WHEN NEW.sTITLE = 'Canned ''Two''' "
                            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"),
              SQLITE_OK);
  }
  ASSERT_EQ(Start(), S_OK);
  for (int32_t Attempt = 1; Attempt <= 2; ++Attempt) {
    SCOPED_TRACE(Attempt);
    const TAnswer Failed = Ask(OnlineDisc(), 1);
    EXPECT_EQ(Failed.Result, E_UNEXPECTED);
    EXPECT_EQ(Failed.Written, TechnicalOnly);
    EXPECT_EQ(Requests(), 2u * static_cast<size_t>(Attempt));
    const TCacheContents Now = ReadCacheFile(File());
    EXPECT_EQ(Now.Tracks, FSeeded.Tracks);
    EXPECT_EQ(Now.DiscRows, FSeeded.DiscRows + static_cast<size_t>(Attempt));
  }
  // The cached disc is named all the while.
  EXPECT_EQ(Ask(CachedDisc(), 2).Title, u"Stored Two");

  {
    TOtherConnection Other(File());
    ASSERT_EQ(Other.Execute("DROP TRIGGER NoRoom;"), SQLITE_OK);
  }
  EXPECT_EQ(Ask(OnlineDisc(), 1).Title, u"Canned One");
  EXPECT_EQ(Ask(OnlineDisc(), 2).Title, u"Canned 'Two'");
  EXPECT_EQ(Ask(OnlineDisc(), 3).Result, S_OK);
  EXPECT_EQ(Requests(), 6u);
  const TCacheContents After = ReadCacheFile(File());
  EXPECT_EQ(After.TrackRows, FSeeded.TrackRows + 3);
  EXPECT_EQ(After.Unknowns, FSeeded.Unknowns);
  for (const std::string& Row : FSeeded.Tracks) EXPECT_EQ(After.Tracks.count(Row), 1u) << Row;
}

// "CDDB.db" is no database at start-up: the provider cannot be made, so start-up answers
// E_UNEXPECTED after registering what comes before the provider, and the file is left alone.
// With a database there again, the next start-up names tracks from it.
TEST_F(TProviderStorageFaults, ACacheFileThatIsNoDatabaseFailsStartupAndTheNextStartupWorks) {
  const std::filesystem::path Good = FProfile.Path() / "good.db";
  std::filesystem::rename(File(), Good);
  const std::string Garbage(4096, 'Z');
  {
    std::ofstream Out(File(), std::ios::binary);
    Out << Garbage;
  }
  EXPECT_EQ(Start(), E_UNEXPECTED);
  EXPECT_TRUE(FSession->Factory());
  EXPECT_FALSE(FSession->Provider());
  EXPECT_FALSE(FSession->Expander());
  std::ifstream In(File(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>()), Garbage);
  In.close();
  Stop();

  std::filesystem::rename(Good, File());
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Ask(CachedDisc(), 1).Title, u"Stored One");
  EXPECT_EQ(Ask(OnlineDisc(), 3).Result, S_OK);
}

}  // namespace
