// The libcurl transport against servers on 127.0.0.1: answers through the client service, how
// statuses and failures become outcomes, the headers sent, pacing and the proxy variables.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "runtime/KELO.Runtime.Error.h"
#include "tests/web_lookup/CurlTestSupport.h"
#include "tests/web_lookup/LoopbackServer.h"
#include "tests/web_lookup/LoopbackTLS.h"

namespace {

using namespace std::chrono_literals;

// The leading slash makes these usable as URL paths. For a file name the tests write BigRelease +
// 1 to skip it, because joining a filesystem path with an absolute one would discard the fixtures
// folder.
constexpr char BigRelease[] = "/release/mbngs_9ce41d09-40e4-4d33-af0c-7fed1e558dba-recordings.xml";
constexpr char DiscAnswer[] = "/discid/mbngs_xp5tz6rE4OHrBafj0bLfDRMGK48-.xml";

// Members are built in the order written and destroyed in reverse: the proxy variables are cleared
// first, the server then gets its port, and the transport needs that port for its origin.
// Reordering them would hand Server.Origin() to the transport before the server exists.
class HTTPCurl : public ::testing::Test {
 protected:
  std::string ErrorEvent(int32_t Code, const std::string& Message, const std::string& Path) const {
    return "complete " + std::to_string(Code) + " " + Message + " | " + Server.Origin() + Path + " 0";
  }

  TProxyEnvironment Environment;  // before anything talks to the network
  TLoopbackServer Server{MusicBrainzFixtures()};
  std::shared_ptr<TPlayerCurlTransport> Transport = LoopbackTransport(Server.Origin());
};

TEST_F(HTTPCurl, FixtureArrivesByteForByteThroughTheClientService) {
  const std::string Expected = ReadFileBytes(MusicBrainzFixtures() / (BigRelease + 1));
  // ReadFileBytes returns an empty string when it cannot read a file, so this stops the test
  // before an empty expectation is compared with an empty body.
  ASSERT_GT(Expected.size(), 40'000u);
  const std::string Query = "?fmt=xml&inc=recordings+labels+artists";

  const TDownloadResult Download =
      DownloadThroughClient(Transport, ServiceAddress + PlayerUTF16(BigRelease + Query));

  EXPECT_EQ(Download.Result, S_OK);
  const std::string Size = std::to_string(Expected.size());
  // The whole body is reported in one progress event, with done equal to total, between accept and
  // complete. A transport that delivered it in pieces would fail here.
  EXPECT_EQ(Download.Events, (std::vector<std::string>{"accept application/xml; charset=utf-8 " + Size,
                                                       "progress " + Size + "/" + Size, "complete none 0"}));
  // Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of over 40,000 bytes.
  EXPECT_TRUE(Download.Bytes == Expected) << "the body differs from the fixture";
  const auto Requests = Server.Requests();
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].Target, BigRelease + Query);  // path and query kept, origin replaced
}

// The web service's "no such disc" is an answer; everything else that is not 2xx is an error.
TEST_F(HTTPCurl, NotFoundIsDeliveredAsTheBodyAndOtherStatusesAsErrors) {
  const std::string NotFound = ReadFileBytes(MusicBrainzFixtures() / "error/yambs_error_404_not_found.xml");
  const std::string Disc = ReadFileBytes(MusicBrainzFixtures() / (DiscAnswer + 1));
  Server.RouteFile("/ws/2/discid/unknown-", MusicBrainzFixtures() / "error/yambs_error_404_not_found.xml", 404,
                   "Not Found");
  Server.RouteFile("/ws/2/discid/-", MusicBrainzFixtures() / "error/mbserver_error_400_invalid_discid.xml", 400,
                   "Bad Request");
  Server.Route("/busy", Answering(503, "Service Unavailable", "Your requests are exceeding the allowable rate"));
  Server.Route("/broken", Answering(500, "Internal Server Error", "oops"));
  Server.Route("/forbidden", Answering(403, "Forbidden", "no"));
  // Neither body nor content type. The expected event is therefore "accept  0" with two blanks,
  // since nothing stands between them.
  Server.Route("/empty", Answering(204, "No Content", "", ""));
  // The target is a path without a host, so the client resolves it against this server, which then
  // serves the fixture file.
  Server.Route("/moved", RedirectTo(301, "Moved Permanently", DiscAnswer));
  Server.Route("/loop", RedirectTo(302, "Found", "/loop"));

  // Events is the full expected sequence. The error cases expect a single complete event: no
  // accept, no progress and no bytes, so the error page's own body never reaches the stream.
  struct TCase {
    const char* Path;
    std::vector<std::string> Events;
    std::string Bytes;
  } Cases[] = {
      {"/ws/2/discid/unknown-",
       {"accept application/xml; charset=utf-8 " + std::to_string(NotFound.size()),
        "progress " + std::to_string(NotFound.size()) + "/" + std::to_string(NotFound.size()), "complete none 0"},
       NotFound},
      {"/moved",
       {"accept application/xml; charset=utf-8 " + std::to_string(Disc.size()),
        "progress " + std::to_string(Disc.size()) + "/" + std::to_string(Disc.size()), "complete none 0"},
       Disc},
      {"/empty", {"accept  0", "progress 0/0", "complete none 0"}, ""},
      {"/ws/2/discid/-", {ErrorEvent(400, "HTTP/1.1 400 Bad Request", "/ws/2/discid/-")}, ""},
      {"/busy", {ErrorEvent(503, "HTTP/1.1 503 Service Unavailable", "/busy")}, ""},
      {"/broken", {ErrorEvent(500, "HTTP/1.1 500 Internal Server Error", "/broken")}, ""},
      {"/forbidden", {ErrorEvent(403, "HTTP/1.1 403 Forbidden", "/forbidden")}, ""},
  };
  for (const TCase& Case : Cases) {
    const TDownloadResult Download = DownloadThroughClient(Transport, ServiceAddress + PlayerUTF16(Case.Path));
    // S_OK even for the error statuses. The return value tells that the download ran; how it ended
    // is told through OnComplete.
    EXPECT_EQ(Download.Result, S_OK) << Case.Path;
    EXPECT_EQ(Download.Events, Case.Events) << Case.Path;
    EXPECT_TRUE(Download.Bytes == Case.Bytes) << Case.Path;
  }

  // Redirects are followed, but not for ever.
  const TPlayerHTTPAnswer Loop = Transport->Fetch(ServiceAddress + std::u16string(u"/loop"));
  EXPECT_EQ(Loop.Outcome, TPlayerHTTPOutcome::Error);
  EXPECT_EQ(Loop.Code, PlayerCurlErrorCode(CURLE_TOO_MANY_REDIRECTS));
  const auto Requests = Server.Requests();
  // The first request plus one for each redirect followed. With a limit of 3 the server would see
  // 4 requests, and the fourth answer, again a redirect, ends the transfer.
  EXPECT_EQ(std::count_if(Requests.begin(), Requests.end(), [](const auto& Request) { return Request.Target == "/loop"; }),
            1 + TPlayerCurlTransport::MaxRedirects);
}

TEST_F(HTTPCurl, TransferFailuresAreErrorsNamingTheURL) {
  TLoopbackAnswer Slow = Answering(200, "OK", "<late/>");
  // Far beyond both the 300 ms limit set for this case and the 2 s checked below, so a transfer
  // that waited for the answer could not pass. The server's destructor cuts the delay short.
  Slow.Delay = 3000ms;
  Server.Route("/slow", Slow);
  Server.Route("/to-file", RedirectTo(302, "Found", "file:///etc/hostname"));
  // One byte over the 1024 set below, while /at-limit sends exactly 1024: together they pin the
  // bound as inclusive.
  TLoopbackAnswer Unbounded = Answering(200, "OK", std::string(1025, 'x'));
  Unbounded.SendLength = false;  // the bound must hold while the body streams in, not only up front
  Server.Route("/unbounded", Unbounded);
  Server.Route("/at-limit", Answering(200, "OK", std::string(1024, 'y')));
  const std::string Closed = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());

  // Setup runs on a fresh loopback transport, after its default origin and time-outs are in place,
  // so each case states just what it changes. For the redirect to a file, Sent is the URL first
  // asked for, not the file address it led to.
  struct TCase {
    const char* Name;
    std::function<void(TPlayerCurlTransport&)> Setup;
    std::u16string URL;
    std::string Sent;  // the URL that goes out, which the error names
    HRESULT Code;      // S_OK: completes
  } Cases[] = {
      {"closed port", [&](TPlayerCurlTransport& T) { T.SetOriginOverride(PlayerUTF16(Closed)); },
       ServiceAddress + std::u16string(u"/ws/2/discid/x"), Closed + "/ws/2/discid/x",
       PlayerCurlErrorCode(CURLE_COULDNT_CONNECT)},
      {"slow answer", [](TPlayerCurlTransport& T) { T.SetTimeouts(1s, 300ms); },
       ServiceAddress + std::u16string(u"/slow"), Server.Origin() + "/slow", PlayerCurlErrorCode(CURLE_OPERATION_TIMEDOUT)},
      {"too large, length announced", [](TPlayerCurlTransport& T) { T.SetMaxBodySize(1024); },
       ServiceAddress + PlayerUTF16(BigRelease), Server.Origin() + BigRelease,
       PlayerCurlErrorCode(CURLE_FILESIZE_EXCEEDED)},
      {"too large, length not announced", [](TPlayerCurlTransport& T) { T.SetMaxBodySize(1024); },
       ServiceAddress + std::u16string(u"/unbounded"), Server.Origin() + "/unbounded",
       PlayerCurlErrorCode(CURLE_FILESIZE_EXCEEDED)},
      {"exactly at the bound", [](TPlayerCurlTransport& T) { T.SetMaxBodySize(1024); },
       ServiceAddress + std::u16string(u"/at-limit"), Server.Origin() + "/at-limit", S_OK},
      {"redirect to a file", [](TPlayerCurlTransport&) {}, ServiceAddress + std::u16string(u"/to-file"),
       Server.Origin() + "/to-file", PlayerCurlErrorCode(CURLE_UNSUPPORTED_PROTOCOL)},
      {"not a web URL", [](TPlayerCurlTransport& T) { T.SetOriginOverride(u""); }, u"file:///etc/hostname",
       "file:///etc/hostname", PlayerCurlErrorCode(CURLE_UNSUPPORTED_PROTOCOL)},
  };
  for (const TCase& Case : Cases) {
    // Hides the fixture's Transport on purpose: a size bound or time-out set by one case must not
    // carry over into the next.
    const auto Transport = LoopbackTransport(Server.Origin());
    Case.Setup(*Transport);
    const auto Started = std::chrono::steady_clock::now();
    const TPlayerHTTPAnswer Answer = Transport->Fetch(Case.URL);
    EXPECT_LT(std::chrono::steady_clock::now() - Started, 2s) << Case.Name;
    // S_OK marks the case that must complete, and the size check is written for the 1024 bytes of
    // /at-limit. Another completing case would need its own expected size.
    if (Case.Code == S_OK) {
      EXPECT_EQ(Answer.Outcome, TPlayerHTTPOutcome::Completed) << Case.Name;
      EXPECT_EQ(Answer.Body.size(), 1024u) << Case.Name;
      continue;
    }
    EXPECT_EQ(Answer.Outcome, TPlayerHTTPOutcome::Error) << Case.Name;
    EXPECT_EQ(Answer.Code, Case.Code) << Case.Name << ": " << PlayerUTF8(Answer.Message);
    EXPECT_FALSE(Answer.Message.empty()) << Case.Name;
    EXPECT_EQ(PlayerUTF8(Answer.Details), Case.Sent) << Case.Name;
    // Also holds for /unbounded, where bytes had already arrived before the bound was passed: a
    // partial body is dropped, not handed out.
    EXPECT_TRUE(Answer.Body.empty()) << Case.Name;
  }
}

TEST_F(HTTPCurl, ErrorsReachTheHandlerAsTheErrorObject) {
  // Lower than the size of the disc fixture, so the transfer fails. The number comes back in the
  // expected message, which has to change along with it.
  Transport->SetMaxBodySize(100);
  const TDownloadResult Download = DownloadThroughClient(Transport, ServiceAddress + PlayerUTF16(DiscAnswer));
  EXPECT_EQ(Download.Result, S_OK);
  EXPECT_EQ(Download.Events, (std::vector<std::string>{ErrorEvent(PlayerCurlErrorCode(CURLE_FILESIZE_EXCEEDED),
                                                                  "The answer is larger than 100 bytes", DiscAnswer)}));
  EXPECT_TRUE(Download.Bytes.empty());
}

TEST_F(HTTPCurl, SendsItsUserAgentAndAsksForXML) {
  // Nothing is routed at this path. A 404 counts as an answer, so the outcome is Completed and the
  // request can be inspected. It is an assertion because Requests[0] is read below.
  ASSERT_EQ(Transport->Fetch(ServiceAddress + std::u16string(u"/ws/2/discid/abc")).Outcome,
            TPlayerHTTPOutcome::Completed);  // the server's plain 404
  const auto Requests = Server.Requests();
  ASSERT_EQ(Requests.size(), 1u);
  const TLoopbackRequest& Request = Requests[0];
  EXPECT_EQ(Request.Method, "GET");
  EXPECT_EQ(Request.Target, "/ws/2/discid/abc");
  // The server stores header names in lower case, hence the lower-case keys. A header that was not
  // sent makes at() throw, which fails the test.
  EXPECT_EQ(Request.Headers.at("user-agent"), "kelo-host/" KELO_PROJECT_VERSION " ( https://example.invalid/kelo-cdda )");
  EXPECT_EQ(Request.Headers.at("accept"), "application/xml");
  // The Host header follows the replaced origin and not the service address the URL was built
  // with.
  EXPECT_EQ(Request.Headers.at("host"), "127.0.0.1:" + std::to_string(Server.Port()));
}

TEST(HTTPCurlTLS, RefusesACertificateNoBundleTrusts) {
  TLoopbackTLSServer Untrusted;
  const auto Transport = LoopbackTransport(Untrusted.Origin());
  const TPlayerHTTPAnswer Answer = Transport->Fetch(ServiceAddress + std::u16string(u"/ws/2/discid/x"));
  EXPECT_EQ(Answer.Outcome, TPlayerHTTPOutcome::Error);
  EXPECT_EQ(Answer.Code, PlayerCurlErrorCode(CURLE_PEER_FAILED_VERIFICATION)) << PlayerUTF8(Answer.Message);
  // Shows that the refusal came out of a TLS handshake; a transfer that failed earlier would have
  // proved nothing about certificates.
  EXPECT_GE(Untrusted.Handshakes(), 1) << "the transfer never reached the handshake";
}

TEST(HTTPCurlOrigin, RefusesTextThatIsNoOrigin) {
  TPlayerCurlTransport Transport;
  // An origin needs a scheme, and the next line shows that it may not carry a path. A lone closing
  // slash is accepted and not doubled: the target below has a single slash before ws. Empty text
  // removes the override again.
  EXPECT_THROW(Transport.SetOriginOverride(u"127.0.0.1:8080"), EKELOError);
  EXPECT_THROW(Transport.SetOriginOverride(u"http://127.0.0.1:8080/ws/2"), EKELOError);
  Transport.SetOriginOverride(u"http://127.0.0.1:8080/");
  EXPECT_EQ(Transport.TargetOf(u"https://musicbrainz.org/ws/2/discid/x"), "http://127.0.0.1:8080/ws/2/discid/x");
  Transport.SetOriginOverride(u"");
  EXPECT_EQ(Transport.TargetOf(u"https://musicbrainz.org/ws/2/discid/x"), "https://musicbrainz.org/ws/2/discid/x");
}

// The only case that uses the process-wide limiter, so its first request finds it idle.
TEST(HTTPCurlPacing, TransportsOnSeveralThreadsShareOneRequestPerSecond) {
  TProxyEnvironment Environment;
  TLoopbackServer Server(MusicBrainzFixtures());
  const auto Started = std::chrono::steady_clock::now();
  std::vector<std::thread> Threads;
  // Sized before the threads start. Each thread writes its own element and the vector never grows,
  // so no lock is needed.
  std::vector<TPlayerHTTPOutcome> Outcomes(3);
  for (size_t Index = 0; Index < Outcomes.size(); ++Index) {
    // Index is captured by value because the loop changes it while threads run. Everything else is
    // captured by reference and outlives them, since they are joined below before any of it is
    // read.
    Threads.emplace_back([&, Index] {
      TPlayerCurlTransport Transport;  // each its own, with the default limiter
      Transport.SetOriginOverride(PlayerUTF16(Server.Origin()));
      Outcomes[Index] = Transport.Fetch(ServiceAddress + PlayerUTF16(DiscAnswer)).Outcome;
    });
  }
  for (std::thread& Thread : Threads) Thread.join();
  const auto Elapsed = std::chrono::steady_clock::now() - Started;

  for (TPlayerHTTPOutcome Outcome : Outcomes) EXPECT_EQ(Outcome, TPlayerHTTPOutcome::Completed);
  // Three requests take turns at about 0, 1 and 2 seconds, so the last cannot start before 2 s.
  // With a limiter for each transport all three would go out at once.
  EXPECT_GE(Elapsed, 2s);
  std::vector<std::chrono::steady_clock::time_point> Times;
  for (const TLoopbackRequest& Request : Server.Requests()) Times.push_back(Request.Received);
  ASSERT_EQ(Times.size(), 3u);
  // The server records requests in the order its connection threads get to them, which need not be
  // the order of arrival times.
  std::sort(Times.begin(), Times.end());
  EXPECT_LT(Times[0] - Started, 500ms) << "the first request waits for nothing";
  // Turns are exactly a second apart; the server sees them after connection set-up.
  EXPECT_GE(Times[1] - Times[0], 900ms);
  // The tolerance covers uneven set-up: if one request needs 60 ms to connect and the next 10 ms,
  // a gap of one second between turns is seen as 950 ms.
  EXPECT_GE(Times[2] - Times[1], 900ms);
}

// The proxy is a second loopback server that forwards nothing: it drops scheme and host from an
// absolute target and answers from the same fixtures. The steps build on each other, since
// variables stay set and both servers keep counting requests, so their order matters.
TEST_F(HTTPCurl, ProxyVariablesAreHonoured) {
  TLoopbackServer Proxy(MusicBrainzFixtures());
  const auto Direct = LoopbackTransport("");  // URLs go where they point

  // http_proxy: the request goes to the proxy in absolute form.
  Environment.Set("http_proxy", Proxy.Origin());
  // The client passes this name to the proxy instead of resolving it, so the host need not exist.
  const std::string Plain = std::string("http://musicbrainz.test") + DiscAnswer;
  const TPlayerHTTPAnswer ViaProxy = Direct->Fetch(PlayerUTF16(Plain));
  EXPECT_EQ(ViaProxy.Outcome, TPlayerHTTPOutcome::Completed);
  EXPECT_TRUE(ViaProxy.Body == ReadFileBytes(MusicBrainzFixtures() / (DiscAnswer + 1)));
  ASSERT_EQ(Proxy.Requests().size(), 1u);
  EXPECT_EQ(Proxy.Requests()[0].Method, "GET");
  EXPECT_EQ(Proxy.Requests()[0].Target, Plain);
  EXPECT_EQ(Proxy.Requests()[0].Headers.at("host"), "musicbrainz.test");

  // The overridden origin goes through the proxy too: nothing bypasses it on its own...
  const TPlayerHTTPAnswer Loopback = Transport->Fetch(ServiceAddress + PlayerUTF16(DiscAnswer));
  EXPECT_EQ(Loopback.Outcome, TPlayerHTTPOutcome::Completed);
  ASSERT_EQ(Proxy.Requests().size(), 2u);
  // The target is in absolute form and names the other server, whose own request list stays empty:
  // the proxy answered in its place.
  EXPECT_EQ(Proxy.Requests()[1].Target, Server.Origin() + DiscAnswer);
  EXPECT_TRUE(Server.Requests().empty());

  // ...unless no_proxy names it.
  Environment.Set("no_proxy", "127.0.0.1");
  EXPECT_EQ(Transport->Fetch(ServiceAddress + PlayerUTF16(DiscAnswer)).Outcome, TPlayerHTTPOutcome::Completed);
  // Still the two requests from before, so the last fetch went straight to Server, which saw a
  // plain path again.
  EXPECT_EQ(Proxy.Requests().size(), 2u);
  ASSERT_EQ(Server.Requests().size(), 1u);
  EXPECT_EQ(Server.Requests()[0].Target, DiscAnswer);

  // https_proxy: an https URL asks the proxy for a tunnel; this proxy refuses, which is an error.
  Environment.Set("https_proxy", Proxy.Origin());
  // The no_proxy entry is matched against the host of the URL, not that of the proxy, so it does
  // not stop this request. The CONNECT target "musicbrainz.test:443" matches no route or file, the
  // server answers its 404, and without a tunnel the transfer fails.
  const TPlayerHTTPAnswer Tunnel = Direct->Fetch(u"https://musicbrainz.test/ws/2/discid/x");
  EXPECT_EQ(Tunnel.Outcome, TPlayerHTTPOutcome::Error);
  ASSERT_EQ(Proxy.Requests().size(), 3u);
  EXPECT_EQ(Proxy.Requests()[2].Method, "CONNECT");
  EXPECT_EQ(Proxy.Requests()[2].Target, "musicbrainz.test:443");
}

}  // namespace
