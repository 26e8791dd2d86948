// The web service's pacing across processes: separate processes with the real transport, their
// pacing file in a scratch runtime folder, against the loopback server, which notes when each
// request arrived. Also what a Retry-After asks for, and pacing files that cannot be trusted.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include "platform/http/KELO.Player.PacingFile.h"
#include "tests/support/KeloTestFiles.h"
#include "tests/web_lookup/CurlTestSupport.h"
#include "tests/web_lookup/LoopbackServer.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A request reaches the server a little after its turn, after the connection is made: two
// requests one interval apart may arrive that much less than an interval apart.
constexpr auto ArrivalJitter = 100ms;

class CrossProcessPacing : public ::testing::Test {
 protected:
  CrossProcessPacing() { Server.Route("/ok", Answering(200, "OK", "<metadata/>", "application/xml")); }

  // PacedClient with these arguments, its runtime folder the scratch one.
  pid_t Spawn(const std::vector<std::string>& AArguments) {
    std::vector<std::string> Environment = {"XDG_RUNTIME_DIR=" + FRuntime.string()};
    for (char** Entry = environ; *Entry; ++Entry)
      if (std::string_view(*Entry).rfind("XDG_RUNTIME_DIR=", 0) != 0) Environment.emplace_back(*Entry);
    std::vector<std::string> Arguments = {KELO_PACED_CLIENT};
    Arguments.insert(Arguments.end(), AArguments.begin(), AArguments.end());
    const auto Pointers = [](std::vector<std::string>& Texts) {
      std::vector<char*> Result;
      for (std::string& Text : Texts) Result.push_back(Text.data());
      Result.push_back(nullptr);
      return Result;
    };
    std::vector<char*> Argv = Pointers(Arguments), Envp = Pointers(Environment);
    pid_t Child = -1;
    EXPECT_EQ(::posix_spawn(&Child, KELO_PACED_CLIENT, nullptr, nullptr, Argv.data(), Envp.data()), 0);
    return Child;
  }
  pid_t Fetch(const std::string& APath) { return Spawn({"fetch", Server.Origin() + APath}); }
  static int ExitCode(pid_t AChild) {
    int Status = 0;
    if (::waitpid(AChild, &Status, 0) != AChild) return -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }

  // The arrival times of the requests so far, in order.
  std::vector<std::chrono::steady_clock::time_point> Arrivals() const {
    std::vector<std::chrono::steady_clock::time_point> Times;
    for (const TLoopbackRequest& Request : Server.Requests()) Times.push_back(Request.Received);
    std::sort(Times.begin(), Times.end());
    return Times;
  }

  TProxyEnvironment Environment;
  TLoopbackServer Server;
  const TTempFolder FRuntimeFolder{"kelo-pacing"};
  const std::filesystem::path FRuntime = FRuntimeFolder.Path();
};

TEST_F(CrossProcessPacing, ProcessesTogetherAndOneAfterAnotherAreAtLeastOneSecondApart) {
  std::vector<pid_t> Together;
  for (int Index = 0; Index < 4; ++Index) Together.push_back(Fetch("/ok"));
  for (const pid_t Child : Together) EXPECT_EQ(ExitCode(Child), 0);
  EXPECT_EQ(ExitCode(Fetch("/ok")), 0);  // a run after the others

  const auto Times = Arrivals();
  ASSERT_EQ(Times.size(), 5u);
  for (size_t Index = 1; Index < Times.size(); ++Index)
    EXPECT_GE(Times[Index] - Times[Index - 1], 1s - ArrivalJitter) << "requests " << Index - 1 << " and " << Index;
  EXPECT_TRUE(std::filesystem::exists(FRuntime / "kelo-host" / "web-pacing"));
}

// A process that dies holding the pacing file's lock leaves it free; one that holds it alive
// costs the others the bounded wait, after which they go on pacing themselves.
TEST_F(CrossProcessPacing, ALockHolderNeverStopsTheOthers) {
  const std::filesystem::path Marker = FRuntime / "held";
  const auto HoldLock = [&] {
    std::filesystem::remove(Marker);
    const pid_t Holder = Spawn({"hold", Marker.string()});
    for (int Waited = 0; Waited < 500 && !std::filesystem::exists(Marker); ++Waited) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(std::filesystem::exists(Marker)) << "the holder did not take the lock";
    return Holder;
  };
  const auto Timed = [&] {
    const auto Started = std::chrono::steady_clock::now();
    EXPECT_EQ(ExitCode(Fetch("/ok")), 0);
    return std::chrono::steady_clock::now() - Started;
  };

  const pid_t Dead = HoldLock();
  ::kill(Dead, SIGKILL);
  ExitCode(Dead);
  EXPECT_LT(Timed(), TPlayerPacingFile::LockWait);

  const pid_t Alive = HoldLock();
  const auto Waited = Timed();
  EXPECT_GE(Waited, TPlayerPacingFile::LockWait - 100ms);
  EXPECT_LT(Waited, TPlayerPacingFile::LockWait + 3s);
  ::kill(Alive, SIGKILL);
  ExitCode(Alive);
}

// A 503 with Retry-After holds back the next request of any process by the delay asked for.
TEST_F(CrossProcessPacing, RetryAfterHoldsBackTheNextProcess) {
  TLoopbackAnswer Busy = Answering(503, "Service Unavailable", "slow down");
  Busy.Headers.emplace_back("Retry-After", "3");
  Server.Route("/busy", Busy);
  EXPECT_EQ(ExitCode(Fetch("/busy")), 1);
  EXPECT_EQ(ExitCode(Fetch("/ok")), 0);
  const auto Times = Arrivals();
  ASSERT_EQ(Times.size(), 2u);
  EXPECT_GE(Times[1] - Times[0], 3s - ArrivalJitter);
}

TEST(RetryAfter, DelaysAskedFor) {
  const auto HTTPDate = [](std::time_t AWhen) {
    char Text[64] = {};
    std::tm Parts{};
    ::gmtime_r(&AWhen, &Parts);
    std::strftime(Text, sizeof(Text), "%a, %d %b %Y %H:%M:%S GMT", &Parts);
    return std::string(Text);
  };
  const std::time_t Now = std::time(nullptr);
  struct TCase {
    std::string Value;
    std::optional<std::chrono::seconds> Expected;
  } Cases[] = {
      {"5", 5s},
      {"0", 0s},
      {"120", TPlayerCurlTransport::MaxRetryAfter},
      {"99999999999999999999", TPlayerCurlTransport::MaxRetryAfter},
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"soon", std::nullopt},
      {HTTPDate(Now - 3600), std::nullopt},
      {HTTPDate(Now + 3600), TPlayerCurlTransport::MaxRetryAfter},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(TPlayerCurlTransport::RetryDelay(Case.Value), Case.Expected) << Case.Value;
  // A date a little ahead: the seconds until then (the clock may tick once meanwhile).
  const auto Soon = TPlayerCurlTransport::RetryDelay(HTTPDate(Now + 20));
  ASSERT_TRUE(Soon);
  EXPECT_GE(*Soon, 18s);
  EXPECT_LE(*Soon, 20s);
}

// A pacing file whose content cannot be trusted costs no wait beyond the interval.
TEST(PacingFile, DamagedOrFarAheadContentIsNotWaitedFor) {
  const TTempFolder Folder("kelo-pacing-file");
  const std::filesystem::path Path = Folder.Path() / "web-pacing";
  const TPlayerPacingFile File(Path);
  // The file keeps microseconds.
  const TPlayerPacingFile::TClock::time_point Now(
      std::chrono::duration_cast<std::chrono::microseconds>(TPlayerPacingFile::TClock::now().time_since_epoch()));
  for (const std::string& Content : {std::string("garbage"), std::string("99999999999999999\n"), std::string()}) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Content;
    const auto Turn = File.Reserve(Now, 1s);  // now, not the stored text's time
    EXPECT_GE(Turn, Now) << Content;
    EXPECT_LT(Turn, Now + 500ms) << Content;
  }
  // What it stores is the next turn, which the next caller gets.
  EXPECT_EQ(File.Reserve(Now, 1s), Now + 1s);
  File.Postpone(Now + 10s);
  EXPECT_EQ(File.Reserve(Now, 1s), Now + 10s);
}

}  // namespace
