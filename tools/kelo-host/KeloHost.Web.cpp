#include "tools/kelo-host/KeloHost.Web.h"

#include <fstream>
#include <mutex>

#include "platform/player/KELO.Player.h"
#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Files.h"
#include "tools/kelo-host/KeloHost.Text.h"

#if defined(KELO_HOST_CURL)
#include "platform/http/KELO.Player.URLOrigin.h"
#include "platform/http/KELO.Player.WebModule.h"
#include "platform/loader/KeloModule.h"
#endif

namespace {

constexpr int HTTPNotFound = 404;

// "URL FILE" or "URL STATUS FILE": a status is three digits followed by the file.
struct TAnswerLine {
  std::string URL;
  int Status = 200;
  std::string File;
};

std::optional<TAnswerLine> ParseAnswerLine(const std::string& Line) {
  const auto Word = [&](size_t From, size_t& End) {
    const size_t Start = Line.find_first_not_of(" \t", From);
    if (Start == std::string::npos) return std::string::npos;
    End = Line.find_first_of(" \t", Start);
    return Start;
  };
  size_t URLEnd = 0;
  const size_t URLStart = Word(0, URLEnd);
  if (URLStart == std::string::npos || URLEnd == std::string::npos) return std::nullopt;
  TAnswerLine Answer;
  Answer.URL = Line.substr(URLStart, URLEnd - URLStart);
  size_t SecondEnd = 0;
  size_t Rest = Word(URLEnd, SecondEnd);
  if (Rest == std::string::npos) return std::nullopt;
  const std::string Second = Line.substr(Rest, SecondEnd == std::string::npos ? std::string::npos : SecondEnd - Rest);
  const bool IsStatus = Second.size() == 3 && Second.find_first_not_of("0123456789") == std::string::npos &&
                        SecondEnd != std::string::npos && Line.find_first_not_of(" \t", SecondEnd) != std::string::npos;
  if (IsStatus) {
    Answer.Status = std::stoi(Second);
    Rest = Line.find_first_not_of(" \t", SecondEnd);
  }
  Answer.File = Line.substr(Rest);
  return Answer;
}

// Answers web requests from local files an index names, and says so on standard error (unless
// quiet), so nobody takes a demo's answer for one from the network. The index has one "URL [STATUS] FILE" a line
// (FILE relative to the index's folder; blank lines and lines starting with "#" are skipped).
// An answer arrives as the player's client delivers one: a success or the service's "not found"
// (404) as its body, any other status as an error carrying the status. A URL the index does not
// list fails as an unreachable service would.
class TKeloHostAnswerFiles : public IPlayerHTTPTransport {
 public:
  TKeloHostAnswerFiles(const std::filesystem::path& AIndex, bool AQuiet) : FQuiet(AQuiet) {
    // A file that is missing or no file (a FIFO would block) is refused like any file at fault.
    CheckInputFile(AIndex, "cannot read the web answers");
    std::ifstream Index(AIndex, std::ios::binary);
    if (!Index) throw EKeloHostFailure{"cannot read the web answers " + PathText(AIndex)};
    std::string Line;
    for (int Number = 1; std::getline(Index, Line); ++Number) {
      const std::string Where = PathText(AIndex) + ":" + std::to_string(Number) + ": ";
      if (!Line.empty() && Line.back() == '\r') Line.pop_back();
      const size_t Start = Line.find_first_not_of(" \t");
      if (Start == std::string::npos || Line[Start] == '#') continue;
      const std::optional<TAnswerLine> Answer = ParseAnswerLine(Line);
      if (!Answer) throw EKeloHostFailure{Where + "a URL, a status if not 200, and a file, separated by blanks"};
      if (Answer->Status < 100) throw EKeloHostFailure{Where + "a status is a number from 100 to 999"};
      const std::u16string URL = UTF8ToText(Answer->URL);
      const std::filesystem::path File = (AIndex.parent_path() / PathOf(Answer->File)).lexically_normal();
      try {
        FAnswers.SetAnswerFromFile(URL, File);
      } catch (const EKELOError&) {
        throw EKeloHostFailure{Where + "cannot read " + PathText(File)};
      }
      const bool Delivered = (Answer->Status >= 200 && Answer->Status < 300) || Answer->Status == HTTPNotFound;
      if (!Delivered) {
        const std::u16string Status = UTF8ToText("HTTP " + std::to_string(Answer->Status));
        FAnswers.SetError(URL, static_cast<HRESULT>(Answer->Status), Status, URL);
      }
      FFiles.push_back({URL, File, Answer->Status});
    }
  }

  TPlayerHTTPAnswer Fetch(const std::u16string& URL) noexcept override {
    try {
      std::lock_guard Guard(FLock);
      for (const TKnown& Known : FFiles)
        if (Known.URL == URL) {
          const std::string Status = Known.Status == 200 ? "" : " (status " + std::to_string(Known.Status) + ")";
          if (!FQuiet)
            std::fprintf(stderr, "web: %s\n     answered from the local file %s%s\n", HostText(URL).c_str(),
                         HostText(PathText(Known.File)).c_str(), Status.c_str());
          return FAnswers.Fetch(URL);
        }
      if (!FQuiet)
        std::fprintf(stderr, "web: %s\n     no local answer: the request fails as if the service were unreachable\n",
                     HostText(URL).c_str());
    } catch (...) {
    }
    TPlayerHTTPAnswer Failure;
    Failure.Outcome = TPlayerHTTPOutcome::Error;
    Failure.Code = E_FAIL;
    Failure.Message = u"No local answer";
    Failure.Details = URL;
    return Failure;
  }

 private:
  struct TKnown {
    std::u16string URL;
    std::filesystem::path File;
    int Status;
  };
  bool FQuiet;
  std::mutex FLock;  // keeps the two lines of one report together
  TPlayerCannedHTTP FAnswers;
  std::vector<TKnown> FFiles;
};

}  // namespace

// Carries every request to the transport the options chose, saying first that one goes out (it
// may take a while) and noting how it ended.
class TKeloHostWeb::TRecorder : public IPlayerHTTPTransport {
 public:
  // AOrigin: the server the transport sends every request to in place of the URL's own.
  TRecorder(std::shared_ptr<IPlayerHTTPTransport> ATransport, bool AQuiet, std::string AOrigin)
      : FTransport(std::move(ATransport)), FQuiet(AQuiet), FOrigin(std::move(AOrigin)) {}

  TPlayerHTTPAnswer Fetch(const std::u16string& URL) noexcept override {
    if (!FQuiet) {
      try {
        Note("looking up " + AskedURL(URL) + " ...");
      } catch (...) {
      }
    }
    TPlayerHTTPAnswer Answer = FTransport->Fetch(URL);
    try {
      std::lock_guard Guard(FLock);
      ++FReport.Requests;
      FReport.LastFailed = Answer.Outcome != TPlayerHTTPOutcome::Completed;
      FReport.LastReason = Answer.Outcome == TPlayerHTTPOutcome::Failed
                               ? "the transfer did not start (" + ResultText(Answer.Code) + ")"
                               : HostText(Answer.Message);
      const std::string DiscID = DiscIDOfLookup(TextToUTF8(URL));
      if (Answer.Outcome == TPlayerHTTPOutcome::Completed && !DiscID.empty())
        if (const auto Set = DiscSetOfAnswer(Answer.Body, DiscID)) FReport.DiscSets[DiscID] = *Set;
    } catch (...) {
    }
    return Answer;
  }

  TKeloHostWebReport Report() {
    std::lock_guard Guard(FLock);
    return FReport;
  }

 private:
  // The address the request actually goes to.
  std::string AskedURL(const std::u16string& URL) const {
#if defined(KELO_HOST_CURL)
    if (!FOrigin.empty()) return PlayerReplaceOrigin(TextToUTF8(URL), FOrigin);
#endif
    return TextToUTF8(URL);
  }

  std::shared_ptr<IPlayerHTTPTransport> FTransport;
  bool FQuiet;
  std::string FOrigin;
  std::mutex FLock;
  TKeloHostWebReport FReport;
};

// The canned client that knows no answer: every request fails and the plugin goes off line.
class TKeloHostNoTransport : public IPlayerHTTPTransport {
 public:
  TPlayerHTTPAnswer Fetch(const std::u16string& URL) noexcept override {
    TPlayerHTTPAnswer Failure;
    Failure.Outcome = TPlayerHTTPOutcome::Error;
    Failure.Code = E_FAIL;
    Failure.Message = u"this build has no network transport";
    try {
      Failure.Details = URL;
    } catch (...) {
    }
    return Failure;
  }
};

#if defined(KELO_HOST_CURL)
// The real transport, loaded from the module beside the program at the first request (libcurl
// and what it needs take longer to load than the plugin itself).
class TKeloHostLoadedTransport : public IPlayerHTTPTransport {
 public:
  // ANotice (null: none) hears of the pacing, such as a pacing file that is not used.
  TKeloHostLoadedTransport(std::string AOrigin, TPlayerWebNotice ANotice)
      : FOrigin(std::move(AOrigin)), FNotice(ANotice) {}

  TPlayerHTTPAnswer Fetch(const std::u16string& URL) noexcept override {
    IPlayerHTTPTransport* Transport = Loaded();
    if (Transport) return Transport->Fetch(URL);
    TPlayerHTTPAnswer Failure;
    Failure.Outcome = TPlayerHTTPOutcome::Error;
    Failure.Code = E_FAIL;
    try {
      Failure.Message = UTF8ToText("the web transport cannot be loaded: " + FError);
      Failure.Details = URL;
    } catch (...) {
    }
    return Failure;
  }

 private:
  IPlayerHTTPTransport* Loaded() noexcept {
    std::lock_guard Guard(FLock);
    if (FTransport || !FError.empty()) return FTransport.get();
    try {
      const TKeloModule& Module = WebModule();
      const auto Entry = Module.Loaded() ? reinterpret_cast<TPlayerNewWebTransport>(Module.Symbol(PlayerWebModuleEntry))
                                         : nullptr;
      FTransport.reset(Entry ? Entry(FOrigin.c_str(), FNotice) : nullptr);
      if (!FTransport) FError = Module.Loaded() ? "its module made no transport" : Module.Error();
    } catch (const std::exception& Error) {
      FError = Error.what();
    }
    return FTransport.get();
  }

  // Loaded once and never unloaded: libcurl and the TLS libraries behind it keep thread-local
  // state and handlers that must not vanish before the process ends.
  static const TKeloModule& WebModule() {
    static const TKeloModule* const Module = new TKeloModule(TKeloModule::ProgramFolder() + "kelo_host_web.so");
    return *Module;
  }

  std::string FOrigin;
  TPlayerWebNotice FNotice;
  std::mutex FLock;
  std::unique_ptr<IPlayerHTTPTransport> FTransport;
  std::string FError;
};

namespace {

// What the transport's pacing has to say, as a note on standard error.
void PrintPacingNotice(const char* Notice) noexcept {
  try {
    Note(Notice);
  } catch (...) {
  }
}

}  // namespace
#endif

TKeloHostWeb::TKeloHostWeb(TPlayerCore& Core, const TKeloHostOptions& Options) {
  if (Options.Offline) {
    Core.SetServiceOffered(IKELOServiceHTTPClient::IID, false);
    return;
  }
  std::shared_ptr<IPlayerHTTPTransport> Transport;
  if (!Options.WebAnswers.empty()) {
    Transport = std::make_shared<TKeloHostAnswerFiles>(PathOf(Options.WebAnswers), Options.Quiet);
  } else {
#if defined(KELO_HOST_CURL)
    if (!Options.WebOrigin.empty() && !PlayerIsOrigin(Options.WebOrigin))
      throw EKELOError("--web-origin needs a scheme and a host, such as http://127.0.0.1:8080, not " +
                       Options.WebOrigin);
    Transport =
        std::make_shared<TKeloHostLoadedTransport>(Options.WebOrigin, Options.Quiet ? nullptr : &PrintPacingNotice);
#else
    if (!Options.WebOrigin.empty()) throw EKELOError("--web-origin: this build has no network transport");
    Transport = std::make_shared<TKeloHostNoTransport>();
#endif
  }
  FRecorder = std::make_shared<TRecorder>(std::move(Transport), Options.Quiet,
                                          Options.WebAnswers.empty() ? Options.WebOrigin : std::string());
  Core.HTTPClient().SetTransport(FRecorder);
}

TKeloHostWebReport TKeloHostWeb::Report() const { return FRecorder ? FRecorder->Report() : TKeloHostWebReport{}; }

bool HasNetworkTransport() {
#if defined(KELO_HOST_CURL)
  return true;
#else
  return false;
#endif
}
