// The fault sweep: the player's whole flow run once cleanly to count every host call and every
// BASS/BASSCD call it makes, then once per call with exactly that call failing. Each run starts
// from a fresh module, core, set of simulated drives and copy of the profile folder, and must
// end with defined results only, within its time budget, with every host object released, no
// stream left open, no decoder counted, and a "CDDB.db" that opens with its schema, holds only
// rows the clean run writes, and still holds every row written before the failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "sdk/apiInternet.h"
#include "tests/sweep/PlayerFlow.h"
#include "tests/sweep/RunWatchdog.h"
#include "tests/sweep/SimulatedDiscs.h"

namespace {

using namespace std::chrono_literals;

// Generous: a clean run takes milliseconds natively; sanitizers and Wine are slower.
constexpr auto RunBudget = 60s;

// One failing call: none, the host's k-th checked call, or the n-th call of a BASS function.
struct TFault {
  enum class TKind { None, Host, BASS } Kind = TKind::None;
  uint64_t HostCall = 0;
  int32_t Function = 0;
  int32_t Nth = 0;
  int32_t ErrorCode = 0;

  std::string Describe() const {
    switch (Kind) {
      case TKind::None: return "clean run";
      case TKind::Host: return "host call " + std::to_string(HostCall) + " failing";
      case TKind::BASS:
        return "BASS function " + std::to_string(Function) + " call " + std::to_string(Nth) + " failing with " +
               std::to_string(ErrorCode);
    }
    return "?";
  }
};

// The error a BASS or BASSCD function plausibly reports when it fails.
int32_t PlausibleErrorCode(int32_t Function) {
  switch (Function) {
    case KELOSimFn_BASS_Init: return 23;                // illegal device
    case KELOSimFn_BASS_SetConfig: return 20;           // illegal parameter
    case KELOSimFn_BASS_ChannelSetAttribute: return 19; // illegal type
    case KELOSimFn_BASS_ChannelGetInfo: return 5;       // invalid handle
    case KELOSimFn_BASS_ChannelGetLength: return 37;    // not available
    case KELOSimFn_BASS_ChannelGetPosition: return 37;
    case KELOSimFn_BASS_ChannelSetPosition: return 7;   // invalid position
    case KELOSimFn_BASS_ChannelGetData: return 12;      // the disc went away
    case KELOSimFn_BASS_StreamFree: return 5;
    case KELOSimFn_BASS_CD_GetInfo: return 23;
    case KELOSimFn_BASS_CD_GetTracks: return 12;
    case KELOSimFn_BASS_CD_GetTrackLength: return 13;   // invalid track
    case KELOSimFn_BASS_CD_GetID: return 37;
    case KELOSimFn_BASS_CD_StreamCreate: return 17;     // not an audio track
  }
  return 1;
}

struct TRunOutcome {
  TFlowRecord Flow;
  uint64_t HostCalls = 0;
  uint64_t FailedHostCalls = 0;
  TBASSCallCounts BASSCalls{};
  int32_t FailedBASSCode = -1;  // the error code the stand-in logged for the failing BASS call
  HRESULT LaterDecoder = S_OK;  // a creation without the force flag once the run is over
  bool HadFactory = false;
  int64_t LiveObjectsLeft = 0;
  int32_t LiveStreams = 0;
  TCacheContents Cache;
  std::string SetupProblem;
  std::vector<TPlayerCall> HostLog;  // of an observed run
};

class TFaultSweep : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FTemplate.emplace("kelo-sweep-template");
    WriteSeededProfile(FTemplate->Path());
    FWatchdog.emplace();
    FClean = Run({}, true);
  }
  static void TearDownTestSuite() {
    FWatchdog.reset();
    FClean.reset();
    FTemplate.reset();
  }

  // One run of the flow on everything fresh, with at most one call failing. An observed run
  // also logs the host calls and reads "CDDB.db" after every step.
  static TRunOutcome Run(const TFault& Fault, bool Observe = false) {
    TRunOutcome Outcome;
    FWatchdog->Arm(Fault.Describe(), RunBudget);
    KELOSim_Reset();
    const TTempFolder Profile("kelo-sweep-run");
    const std::filesystem::path CacheFile = Profile.Path() / "CDDB.db";
    std::filesystem::copy_file(FTemplate->Path() / "CDDB.db", CacheFile);
    if (!InsertAllDiscs()) Outcome.SetupProblem = "the stand-in refused the drives";
    const int64_t LiveBefore = TPlayerLiveObjects::Count();
    {
      TPlayerSession Session(ProfileText(Profile.Path()));
      if (!Session.Loaded()) Outcome.SetupProblem = "module not loaded: " + Session.LoadError();
      OfferOnlineAnswers(Session.Core().HTTPClient().Canned());
      if (Fault.Kind == TFault::TKind::Host) Session.Core().Faults().FailCall(Fault.HostCall);
      if (Fault.Kind == TFault::TKind::BASS) KELOSim_FailCall(Fault.Function, Fault.Nth - 1, 1, Fault.ErrorCode);
      Session.Core().Faults().SetLogging(Observe);

      Outcome.Flow = RunPlayerFlow(Session, Observe ? &CacheFile : nullptr);
      Outcome.HostCalls = Session.Core().Faults().TotalCalls();
      Outcome.HostLog = Session.Core().Faults().Log();
      Outcome.FailedHostCalls = Session.Core().Faults().FailedCalls();
      Outcome.BASSCalls = BASSCallCounts();
      if (Fault.Kind == TFault::TKind::BASS) Outcome.FailedBASSCode = LoggedErrorCode(Fault);

      // With nothing failing any more, a creation without the force flag succeeds only when no
      // decoder is counted as open.
      Session.Core().Faults().SetCounting(false);
      KELOSim_ClearFailures();
      if (const auto Factory = Session.Factory()) {
        Outcome.HadFactory = true;
        const auto Name = Session.Core().NewString(TrackURI(u'D', 1));
        TKELOPtr<IKELOAudioDecoder> Decoder;
        Outcome.LaterDecoder = Factory->CreateDecoder(Name.Get(), 0, nullptr, Decoder.Put());
      }
      Session.ReleaseAll();
    }
    Outcome.LiveObjectsLeft = TPlayerLiveObjects::Count() - LiveBefore;
    Outcome.LiveStreams = KELOSim_GetLiveStreams();
    Outcome.Cache = ReadCacheFile(CacheFile);
    FWatchdog->Disarm();
    return Outcome;
  }

  // The error code of the failing BASS call as the stand-in logged it; -1 when no such call.
  static int32_t LoggedErrorCode(const TFault& Fault) {
    int32_t Seen = 0;
    KELOSimCall Call{};
    for (int32_t Index = 0; Index < KELOSim_GetCallLogCount(); ++Index)
      if (KELOSim_GetCallLogEntry(Index, &Call) == 1 && Call.Function == Fault.Function && ++Seen == Fault.Nth)
        return Call.ErrorCode;
    return -1;
  }

  // The rows the clean run had written when its last step that ended before the failing call
  // had ended: the failed run went through the same steps up to there.
  static const TCacheContents& RowsWrittenBefore(const TFault& Fault) {
    const auto& Points = FClean->Flow.Checkpoints;
    const TFlowCheckpoint* Last = &Points.front();
    for (const TFlowCheckpoint& Point : Points) {
      const bool Before = Fault.Kind == TFault::TKind::Host ? Point.HostCalls < Fault.HostCall
                                                            : Point.BASSCalls[Fault.Function] < Fault.Nth;
      if (Before) Last = &Point;
    }
    return Last->Cache;
  }

  // Everything a run must end with; empty when it did.
  static std::vector<std::string> Problems(const TFault& Fault, const TRunOutcome& Outcome) {
    std::vector<std::string> Found;
    if (!Outcome.SetupProblem.empty()) Found.push_back(Outcome.SetupProblem);
    for (const std::string& Violation : Outcome.Flow.Violations) Found.push_back(Violation);
    if (Fault.Kind == TFault::TKind::Host && Outcome.FailedHostCalls != 1) Found.push_back("the fault never fired");
    if (Fault.Kind == TFault::TKind::BASS && Outcome.FailedBASSCode != Fault.ErrorCode)
      Found.push_back("the fault never fired");
    // The one stream creation of the flow refused: the player hears why.
    if (Fault.Kind == TFault::TKind::BASS && Fault.Function == KELOSimFn_BASS_CD_StreamCreate &&
        std::find(Outcome.Flow.Results.begin(), Outcome.Flow.Results.end(),
                  "CreateDecoder D:\\AudioCD:01.cda: E_FAIL error 17 \"BASS Decoder: Its not an audio track\"") ==
            Outcome.Flow.Results.end())
      Found.push_back("the refused stream was not reported as \"BASS Decoder: Its not an audio track\" (17)");
    if (Outcome.LiveObjectsLeft != 0)
      Found.push_back(std::to_string(Outcome.LiveObjectsLeft) + " host objects left alive");
    // A free that BASS refused leaves that one stream to BASS, until the later creation on its
    // drive takes the drive's one stream over.
    const bool TakenOver = Outcome.HadFactory && Outcome.LaterDecoder == S_OK;
    const int32_t RefusedFrees =
        Fault.Kind == TFault::TKind::BASS && Fault.Function == KELOSimFn_BASS_StreamFree && !TakenOver ? 1 : 0;
    if (Outcome.LiveStreams != RefusedFrees) Found.push_back(std::to_string(Outcome.LiveStreams) + " streams left open");
    if (Outcome.HadFactory && Outcome.LaterDecoder != S_OK)
      Found.push_back("a later decoder creation answered " + ResultName(Outcome.LaterDecoder) + ": a decoder is still counted");
    const TCacheContents& Clean = FClean->Cache;
    if (!Outcome.Cache.Readable) {
      Found.push_back("CDDB.db: " + Outcome.Cache.Problem);
      return Found;
    }
    if (Outcome.Cache.Schema != Clean.Schema) Found.push_back("CDDB.db: the schema changed");
    for (const std::string& Row : Outcome.Cache.RowsNotIn(Clean))
      Found.push_back("CDDB.db: a row the clean run never writes: " + Row);
    for (const std::string& Row : Outcome.Cache.MissingRowsOf(RowsWrittenBefore(Fault)))
      Found.push_back("CDDB.db: lost a row written before the failure: " + Row);
    return Found;
  }

  // Runs every fault; answers how many ran.
  static size_t Sweep(const std::vector<TFault>& Faults) {
    size_t Ran = 0;
    for (const TFault& Fault : Faults) {
      const auto Found = Problems(Fault, Run(Fault));
      ++Ran;
      if (Found.empty()) continue;
      std::string Text;
      for (const std::string& Problem : Found) Text += "\n    " + Problem;
      ADD_FAILURE() << Fault.Describe() << ":" << Text;
    }
    return Ran;
  }


  static std::optional<TTempFolder> FTemplate;
  static std::optional<TRunWatchdog> FWatchdog;
  static std::optional<TRunOutcome> FClean;
};

std::optional<TTempFolder> TFaultSweep::FTemplate;
std::optional<TRunWatchdog> TFaultSweep::FWatchdog;
std::optional<TRunOutcome> TFaultSweep::FClean;

TEST_F(TFaultSweep, TheCleanFlowAnswersEverythingAndRunsTheSameTwice) {
  const TRunOutcome& Clean = *FClean;
  EXPECT_TRUE(Problems({}, Clean).empty());
  for (const auto& Violation : Clean.Flow.Violations) ADD_FAILURE() << Violation;
  // The plugin sees no label of the stand-in's drives: the default texts with the letter.
  const std::string LabelD = "Drive (D:)", LabelF = "Drive (F:)", PlaylistD = "AudioCD (D:)";
  const std::string D1 = "D:\\AudioCD:01.cda", D2 = "D:\\AudioCD:02.cda", D3 = "D:\\AudioCD:03.cda";
  const std::string E1 = "E:\\AudioCD:01.cda", E2 = "E:\\AudioCD:02.cda", E3 = "E:\\AudioCD:03.cda";
  const std::string F1 = "F:\\AudioCD:01.cda", F2 = "F:\\AudioCD:02.cda";
  auto Technical = [](const std::string& Number, const std::string& URI, int64_t Length, const char* Seconds) {
    return " 27=\"" + Number + "\" 18=\"" + URI + "\" 7=1411 9=2 24=44100 19=" + std::to_string(Length) + " 17=" + Seconds;
  };
  const std::string Harbour = " 1=\"Harbour Lights\" 3=\"The Quay Singers\"";
  const std::string Tales = " 1=\"Tales of Ephidrina\" 3=\"Canned Artist\" 6=\"Canned Artist\" 14=\"1993-07-05\" 20=\"\"";
  const std::string Cached = " 1=\"Cached Album\" 3=\"Cached Artist\"";
  const std::vector<std::string> OnlineE = {
      "GetFileInfo " + E1 + ": S_OK" + Technical("1", E1, 88200, "0.500000") + Tales + " 25=\"Canned One\"",
      "GetFileInfo " + E2 + ": S_OK" + Technical("2", E2, 176400, "1.000000") + Tales + " 25=\"Canned 'Two'\"",
      "GetFileInfo " + E3 + ": S_OK" + Technical("3", E3, 264600, "1.500000") + Tales +
          " 25=\"Canned Drei \xE2\x80\x93 \xC3\xBC\""};
  std::vector<std::string> Expected = {
      "GetHeader: S_OK",
      "Startup: S_OK",
      "PopulateDrives: S_OK [D:] KELO: Sweep Drive [E:] KELO: Sweep Drive [F:] KELO: Sweep Drive",
      "PopulateFiles2 e: S_OK " + E1 + " " + E2 + " " + E3,
      "Expand D:\\AudioCD: S_OK " + D1 + "/CDA/exists " + D2 + "/CDA/exists " + D3 + "/CDA/exists",
      "GetFileInfo " + D1 + ": S_OK" + Technical("1", D1, 176400, "1.000000") + Harbour +
          " 6=\"\" 14=\"\" 20=\"Folk\" 25=\"Low Tide\"",
      "GetFileInfo " + D2 + ": S_OK" + Technical("2", D2, 352800, "2.000000") + Harbour +
          " 6=\"\" 14=\"\" 20=\"Folk\" 25=\"Gulls\"",
      "GetFileInfo " + D3 + ": S_OK" + Technical("3", D3, 88200, "0.500000") + Harbour +
          " 6=\"Guest Fiddler\" 14=\"\" 20=\"Folk\" 25=\"Night Ferry\""};
  Expected.insert(Expected.end(), OnlineE.begin(), OnlineE.end());
  Expected.push_back("GetFileInfo " + F1 + ": S_OK" + Technical("1", F1, 176400, "1.000000") + Cached +
                     " 6=\"Cached Artist\" 14=\"2001\" 20=\"\" 25=\"Stored One\"");
  Expected.push_back("GetFileInfo " + F2 + ": S_OK" + Technical("2", F2, 44100, "0.250000") + Cached +
                     " 6=\"Guest Singer\" 14=\"2001\" 20=\"\" 25=\"Stored Two\"");
  Expected.insert(Expected.end(), OnlineE.begin(), OnlineE.end());  // now from the cache
  // 176400 bytes: ten full reads and a short one; from the middle five full and a short one.
  Expected.push_back("CreateDecoder " + D1 + ": S_OK 44100/2/16 size 176400 seekable read 176400 in 11 reads sought read 88200 in 6 reads");
  Expected.push_back("menu: \"CD/DVD\" \"" + LabelD + "\" \"Drive (E:)\" \"" + LabelF + "\" availability 3");
  Expected.push_back("choose first item: playlist \"" + PlaylistD + "\" " + D1 + " " + D2 + " " + D3 + " plays \"" +
                     PlaylistD + "\" " + D1 + " " + D2 + " " + D3);
  // One online lookup: the disc, then its release; the second round came from the cache.
  Expected.push_back("requests: https://musicbrainz.org/ws/2/discid/xp5tz6rE4OHrBafj0bLfDRMGK48- "
                     "https://musicbrainz.org/ws/2/release/68c27a13-97a9-3614-b482-5e6e780bd230"
                     "?fmt=xml&inc=recordings+labels+artists");
  EXPECT_EQ(Clean.Flow.Results, Expected);

  // The cache: the seeded rows stay, the online disc is added with its tracks, once.
  EXPECT_EQ(Clean.Cache.Discs, (std::set<std::string>{"5c0d1e02|Cached Artist|Cached Album|2001|",
                                                      "8a0b9c03|Canned Artist|Tales of Ephidrina|1993-07-05|"}));
  EXPECT_EQ(Clean.Cache.Tracks,
            (std::set<std::string>{"5c0d1e02|0||Stored One", "5c0d1e02|1|Guest Singer|Stored Two",
                                   "8a0b9c03|0|Canned Artist|Canned One", "8a0b9c03|1|Canned Artist|Canned 'Two'",
                                   "8a0b9c03|2|Canned Artist|Canned Drei \xE2\x80\x93 \xC3\xBC"}));
  EXPECT_EQ(Clean.Cache.Unknowns, std::set<std::string>{"feedf00d"});
  EXPECT_EQ(Clean.Cache.DiscRows, 2u);
  EXPECT_EQ(Clean.Cache.TrackRows, 5u);
  // The rows appear at the step that writes them: the first lookup of the online disc.
  const auto& Points = Clean.Flow.Checkpoints;
  for (const TFlowCheckpoint& Point : Points) {
    const bool Written = Point.Cache.DiscRows == 2;
    EXPECT_TRUE(Point.Cache.Readable) << Point.Step;
    EXPECT_EQ(Point.Cache.TrackRows, Written ? 5u : 2u) << Point.Step;
  }
  const auto FirstWritten = std::find_if(Points.begin(), Points.end(), [](const auto& P) { return P.Cache.DiscRows == 2; });
  ASSERT_NE(FirstWritten, Points.end());
  EXPECT_EQ(FirstWritten->Step, "GetFileInfo " + E1);

  // Determinism, which the sweep rests on: the same calls and answers again, and BASS started
  // once per module, so the module is really unloaded between runs.
  const TRunOutcome Again = Run({});
  EXPECT_EQ(Again.Flow.Results, Clean.Flow.Results);
  EXPECT_EQ(Again.HostCalls, Clean.HostCalls);
  EXPECT_EQ(Again.BASSCalls, Clean.BASSCalls);
  EXPECT_EQ(Clean.BASSCalls[KELOSimFn_BASS_Init], 1);
}

TEST_F(TFaultSweep, EveryHostCallFailingInTurn) {
  const uint64_t Calls = FClean->HostCalls;
  ASSERT_GT(Calls, 0u);
  std::vector<TFault> Faults;
  for (uint64_t Call = 1; Call <= Calls; ++Call) Faults.push_back({TFault::TKind::Host, Call});
  const auto Started = std::chrono::steady_clock::now();
  const size_t Ran = Sweep(Faults);
  const auto Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
  std::printf("host calls in the flow: %llu; swept %zu of them in %.1f s\n", static_cast<unsigned long long>(Calls), Ran,
              Seconds);
  RecordProperty("host_calls", std::to_string(Calls));
  RecordProperty("host_calls_swept", std::to_string(Ran));
}

TEST_F(TFaultSweep, EveryBASSCallFailingInTurn) {
  std::vector<TFault> Faults;
  std::string PerFunction;
  int32_t Calls = 0;
  for (int32_t Function = 0; Function < KELOSimFn_Count; ++Function) {
    const int32_t Count = FClean->BASSCalls[Function];
    PerFunction += " " + std::to_string(Function) + ":" + std::to_string(Count);
    if (Function == KELOSimFn_BASS_ErrorGetCode) continue;  // cannot fail
    Calls += Count;
    for (int32_t Nth = 1; Nth <= Count; ++Nth)
      Faults.push_back({TFault::TKind::BASS, 0, Function, Nth, PlausibleErrorCode(Function)});
  }
  ASSERT_GT(Calls, 0);
  const auto Started = std::chrono::steady_clock::now();
  const size_t Ran = Sweep(Faults);
  const auto Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
  std::printf("BASS calls in the flow (function:count):%s; swept %zu of %d failable ones in %.1f s\n", PerFunction.c_str(),
              Ran, Calls, Seconds);
  RecordProperty("bass_calls", std::to_string(Calls));
  RecordProperty("bass_calls_swept", std::to_string(Ran));
}

}  // namespace
