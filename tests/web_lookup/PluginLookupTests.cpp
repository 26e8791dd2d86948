// The plugin's MusicBrainz lookup over the real transport, its fixed address pointed at the
// loopback server: what each kind of answer means to the plugin (named, not found, off line).
#include <gtest/gtest.h>

#include <functional>

#include "cdda/KELO.CDDA.DiskInfo.MusicBrainz.h"
#include "sdk/apiWrappers.Core.h"
#include "tests/web_lookup/CurlTestSupport.h"
#include "tests/web_lookup/LoopbackServer.h"

namespace {

constexpr char16_t DiscID[] = u"xp5tz6rE4OHrBafj0bLfDRMGK48-";
constexpr char DiscPath[] = "/ws/2/discid/xp5tz6rE4OHrBafj0bLfDRMGK48-";
constexpr char ReleasePath[] = "/ws/2/release/68c27a13-97a9-3614-b482-5e6e780bd230";  // the answer's first release

class PluginLookup : public ::testing::Test {
 protected:
  PluginLookup() {
    Core->HTTPClient().SetTransport(Transport);
    TKELOAPIWrappers::Initialize(Core.Get());
  }
  ~PluginLookup() override { TKELOAPIWrappers::Finalize(); }

  // The lookup's answer and the disc it filled.
  bool Fetch(TKELOCompactDisk& Disc) {
    Disc.ID = {u"", DiscID};
    return TKELOMusicBrainzDB().FetchDiskInfo(Disc);
  }

  TProxyEnvironment Environment;
  TLoopbackServer Server{MusicBrainzFixtures()};
  std::shared_ptr<TPlayerCurlTransport> Transport = LoopbackTransport(Server.Origin());
  TKELOPtr<TPlayerCore> Core = TPlayerCore::Create();
};

TEST_F(PluginLookup, AKnownDiscIsNamedFromBothAnswers) {
  Server.RouteFile(DiscPath, MusicBrainzFixtures() / "discid/mbngs_xp5tz6rE4OHrBafj0bLfDRMGK48-.xml");
  Server.RouteFile(ReleasePath, MusicBrainzFixtures() / "release/mbngs_8eb2b179-643d-3507-b64c-29fcc6745156-recordings.xml");
  TKELOCompactDisk Disc;
  ASSERT_TRUE(Fetch(Disc));
  EXPECT_EQ(Disc.Album, u"Sea of Cowards");
  ASSERT_EQ(Disc.Tracks.Count(), 11);
  EXPECT_EQ(Disc.Tracks.First().Title, u"Blue Blood Blues");

  const auto Requests = Server.Requests();
  ASSERT_EQ(Requests.size(), 2u);
  EXPECT_EQ(Requests[0].Target, DiscPath);
  EXPECT_EQ(Requests[1].Target, std::string(ReleasePath) + "?fmt=xml&inc=recordings+labels+artists");
}

// The lookup answers true for a disc the service does not know (the provider then records it
// as not found) and false for every failure (the provider goes off line, recording nothing).
TEST_F(PluginLookup, NotFoundIsAnAnswerAndEveryFailureIsNot) {
  const auto ErrorFile = [](const char* Name) { return MusicBrainzFixtures() / "error" / Name; };
  struct TCase {
    const char* Name;
    std::function<void()> Setup;
    bool Answered;
  } Cases[] = {
      {"404, the service's not-found body",
       [&] { Server.RouteFile(DiscPath, ErrorFile("yambs_error_404_not_found.xml"), 404, "Not Found"); }, true},
      {"503, rate limited",
       [&] { Server.Route(DiscPath, Answering(503, "Service Unavailable", "slow down")); }, false},
      {"400, invalid disc identifier",
       [&] { Server.RouteFile(DiscPath, ErrorFile("mbserver_error_400_invalid_discid.xml"), 400, "Bad Request"); },
       false},
      {"no server",
       [&] { Transport->SetOriginOverride(PlayerUTF16("http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()))); },
       false},
  };
  for (const TCase& Case : Cases) {
    Case.Setup();
    TKELOCompactDisk Disc;
    EXPECT_EQ(Fetch(Disc), Case.Answered) << Case.Name;
    EXPECT_EQ(Disc.Tracks.Count(), 0) << Case.Name;
  }
}

}  // namespace
