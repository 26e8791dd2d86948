// The HTTP client service: synchronous transfers from canned answers, their events in order,
// the failures on demand, and a transport of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/player/KELO.Player.h"
#include "tests/player_standin/PlayerTestFixtures.h"
#include "tests/player_standin/PlayerTestObjects.h"
#include "tests/support/KeloTestSupport.h"

namespace {

// The invalid top-level domain is reserved and never resolves. The tests use this address as the
// key under which an answer is stored.
const std::u16string KDisc = u"https://example.invalid/ws/2/discid/abc";

class HTTPClient : public TPlayerCoreTest {
 protected:
  void SetUp() override {
    TPlayerCoreTest::SetUp();
    C->QueryInterface(IKELOServiceHTTPClient::IID, Client.PutVoid());
  }
  void TearDown() override {
    // Fixture members live on past TearDown, so this reference is dropped by hand before the base
    // class cleans up.
    Client.Reset();
    TPlayerCoreTest::TearDown();
  }

  // Code tells whether the call itself was accepted. An HTTP error or a cancellation arrives in
  // Events while Code stays S_OK.
  struct TResult {
    HRESULT Code;
    std::vector<std::string> Events;
    std::string Body;
  };
  // One transfer as the plugin makes it: a host string URL, flag 1, a new memory stream.
  TResult Download(const std::u16string& URL, uint32_t Flags = KELO_HTTP_FLAG_SYNCHRONOUS, bool Refuse = false) {
    TKELOPtr<IKELOString> Address;
    C->NewObject(IKELOString::IID, Address.PutVoid());
    Address->SetData(URL.data(), static_cast<int32_t>(URL.size()));
    TKELOPtr<IKELOMemoryStream> Stream;
    C->NewObject(IKELOMemoryStream::IID, Stream.PutVoid());
    auto Events = Make<TRecordingHTTPEvents>();
    Events->Refuse = Refuse;
    // Starts non-null so that the check after the call proves it was cleared, which is expected on
    // refused and failed calls too.
    void* TaskID = reinterpret_cast<void*>(1);
    // Slot 3 is Download, the first method after IUnknown's three. A call by number has no
    // declared parameters to convert to, so each pointer is cast to its interface beforehand.
    const HRESULT Code = CallSlot<HRESULT>(Client.Get(), 3, Address.Get(), Flags, static_cast<IKELOStream*>(Stream.Get()),
                                           static_cast<IKELOHTTPClientEvents*>(Events.Get()),
                                           static_cast<IUnknown*>(nullptr), &TaskID);
    EXPECT_EQ(TaskID, nullptr);
    // The transfer is synchronous, so events and stream are final once the call has returned. The
    // body is copied by size and needs no terminating zero.
    return {Code, Events->Events(),
            std::string(static_cast<const char*>(Stream->GetData()), static_cast<size_t>(Stream->GetSize()))};
  }

  TKELOPtr<IKELOServiceHTTPClient> Client;
};

TEST_F(HTTPClient, OutcomesOfTheCannedAnswers) {
  auto& Canned = C->HTTPClient().Canned();
  Canned.SetAnswer(u"u:ok", "<metadata/>");
  Canned.SetFailure(u"u:fail", static_cast<HRESULT>(0x80004004u));
  Canned.SetError(u"u:error", 503, u"Service Unavailable");
  Canned.SetCanceled(u"u:cancel", "<meta");
  Canned.SetAnswer(u"u:empty", "");
  struct TCase {
    std::u16string URL;
    HRESULT Code;
    std::vector<std::string> Events;
    std::string Body;
  };
  // An accept entry gives content type and size, progress gives bytes done and total, and complete
  // gives the error, or none, and then 1 if canceled. The 11 bytes of the first body thus make
  // 11/11. A failure of the call itself brings no events, whereas an unknown URL completes with a
  // 404. An empty body still reports progress once.
  const TCase Cases[] = {
      {u"u:ok", S_OK, {"accept application/xml 11", "progress 11/11", "complete none 0"}, "<metadata/>"},
      {u"u:fail", static_cast<HRESULT>(0x80004004u), {}, ""},
      {u"u:error", S_OK, {"complete 503 Service Unavailable 0"}, ""},
      {u"u:cancel", S_OK, {"accept application/xml 5", "progress 5/5", "complete none 1"}, "<meta"},
      {u"u:empty", S_OK, {"accept application/xml 0", "progress 0/0", "complete none 0"}, ""},
      {u"u:unknown", S_OK, {"complete 404 Not Found 0"}, ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(PlayerUTF8(Case.URL));
    const TResult R = Download(Case.URL);
    EXPECT_EQ(R.Code, Case.Code);
    EXPECT_EQ(R.Events, Case.Events);
    EXPECT_EQ(R.Body, Case.Body);
  }
  std::vector<std::u16string> Asked;
  for (const auto& Case : Cases) Asked.push_back(Case.URL);
  // The failed and the unknown URL are recorded like the rest, and each record keeps the result of
  // its call.
  EXPECT_EQ(C->HTTPClient().URLs(), Asked) << "every URL asked, in order";
  EXPECT_EQ(C->HTTPClient().Requests()[1].Result, static_cast<HRESULT>(0x80004004u));
}

TEST_F(HTTPClient, ALargeAnswerArrivesInPieces) {
  // Progress advances in steps of 65536 bytes: two full pieces reach 131072 and the last one
  // brings the remaining 18928.
  const std::string Body(150000, 'x');
  C->HTTPClient().Canned().SetAnswer(KDisc, Body, u"text/xml");
  const TResult R = Download(KDisc);
  EXPECT_EQ(R.Events, (std::vector<std::string>{"accept text/xml 150000", "progress 65536/150000",
                                                "progress 131072/150000", "progress 150000/150000", "complete none 0"}));
  EXPECT_EQ(R.Body, Body);
}

TEST_F(HTTPClient, RefusingInOnAcceptCancelsWithNothingWritten) {
  C->HTTPClient().Canned().SetAnswer(KDisc, "<metadata/>");
  const TResult R = Download(KDisc, KELO_HTTP_FLAG_SYNCHRONOUS, true);
  // No progress entry appears between the two, and the cancellation is not reported as an error.
  EXPECT_EQ(R.Events, (std::vector<std::string>{"accept application/xml 11", "complete none 1"}));
  EXPECT_EQ(R.Body, "");
}

TEST_F(HTTPClient, AnswersFromAFileAndFromTheTestsOwnTransport) {
  const auto File = std::filesystem::path(C->ProfileFolder()) / "answer.xml";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read. The two escaped bytes are one UTF-8 character and must come through unchanged.
  std::ofstream(File, std::ios::binary) << "<metadata>\xC3\xA9</metadata>";
  C->HTTPClient().Canned().SetAnswerFromFile(KDisc, File);
  EXPECT_EQ(Download(KDisc).Body, "<metadata>\xC3\xA9</metadata>");
  // A missing file is reported when the answer is set up, not later by a download.
  EXPECT_THROW(C->HTTPClient().Canned().SetAnswerFromFile(KDisc, File.string() + ".missing"), EKELOError);

  struct TEcho : IPlayerHTTPTransport {
    TPlayerHTTPAnswer Fetch(const std::u16string& URL) noexcept override {
      TPlayerHTTPAnswer Answer;
      Answer.Body = PlayerUTF8(URL);
      return Answer;
    }
  };
  C->HTTPClient().SetTransport(std::make_shared<TEcho>());
  EXPECT_EQ(Download(u"u:echo").Body, "u:echo");
  // A null transport brings the canned answers back. None is stored for this URL, so it gets a 404
  // instead of its echo.
  C->HTTPClient().SetTransport(nullptr);
  EXPECT_EQ(Download(u"u:echo").Events, (std::vector<std::string>{"complete 404 Not Found 0"}));
}

TEST_F(HTTPClient, RefusesWhatItCannotCarry) {
  EXPECT_EQ(Download(KDisc, 0).Code, E_NOTIMPL) << "asynchronous transfers are not offered";
  EXPECT_EQ(Client->Download(nullptr, 1, nullptr, nullptr, nullptr, nullptr), E_POINTER);
  // Refused calls are recorded as well, even the one without a URL.
  EXPECT_EQ(C->HTTPClient().Requests().size(), 2u);
}

TEST_F(HTTPClient, TheSwitchesFailTheTransferOrCompleteItWithAnError) {
  C->HTTPClient().Canned().SetAnswer(KDisc, "<metadata/>");
  C->Faults().FailNth(TPlayerCallSite::HTTPDownload, 1);
  TResult R = Download(KDisc);
  EXPECT_EQ(R.Code, E_FAIL);
  EXPECT_TRUE(R.Events.empty());
  // Unlike the switch above, this one lets the call succeed and puts the error into the complete
  // event, with no accept before it and nothing written. The number expected there is E_UNEXPECTED
  // as a signed decimal.
  C->Faults().SetFailureCode(TPlayerCallSite::HTTPComplete, E_UNEXPECTED);
  C->Faults().FailNth(TPlayerCallSite::HTTPComplete, 1);
  R = Download(KDisc);
  EXPECT_EQ(R.Code, S_OK);
  EXPECT_EQ(R.Events, (std::vector<std::string>{"complete -2147418113 Transfer failed 0"}));
  EXPECT_EQ(R.Body, "");
  EXPECT_EQ(Download(KDisc).Body, "<metadata/>") << "each switch fired once";
}

}  // namespace
