// The player's HTTP client service as kelo-host offers it to the plugin.
#include <fstream>
#include <mutex>

#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tools/kelo-host/KeloHost.h"

#if defined(KELO_HOST_CURL)
#include "platform/http/KELO.Player.CurlTransport.h"
#include "platform/http/KELO.Player.URLOrigin.h"
#endif

namespace {

// Answers web requests from local files an index names, and says so on the output, so nobody
// takes a demo's answer for one from the network. The index has one "URL FILE" a line (FILE
// relative to the index's folder; blank lines and lines starting with "#" are skipped). A URL
// it does not list fails as an unreachable service would.
class TKeloHostAnswerFiles : public IPlayerHTTPTransport {
 public:
  explicit TKeloHostAnswerFiles(const std::filesystem::path& AIndex) {
    std::ifstream Index(AIndex, std::ios::binary);
    if (!Index) throw EKELOError("cannot read the web answers " + PathText(AIndex));
    std::string Line;
    for (int Number = 1; std::getline(Index, Line); ++Number) {
      const std::string Where = PathText(AIndex) + ":" + std::to_string(Number) + ": ";
      if (!Line.empty() && Line.back() == '\r') Line.pop_back();
      const size_t Start = Line.find_first_not_of(" \t");
      if (Start == std::string::npos || Line[Start] == '#') continue;
      const size_t URLEnd = Line.find_first_of(" \t", Start);
      const size_t FileStart = URLEnd == std::string::npos ? URLEnd : Line.find_first_not_of(" \t", URLEnd);
      if (FileStart == std::string::npos) throw EKELOError(Where + "a URL and a file, separated by blanks");
      const std::u16string URL = UTF8ToText(Line.substr(Start, URLEnd - Start));
      const std::filesystem::path File = (AIndex.parent_path() / PathOf(Line.substr(FileStart))).lexically_normal();
      try {
        FAnswers.SetAnswerFromFile(URL, File);
      } catch (const EKELOError&) {
        throw EKELOError(Where + "cannot read " + PathText(File));
      }
      FFiles.emplace_back(URL, File);
    }
  }

  TPlayerHTTPAnswer Fetch(const std::u16string& URL) noexcept override {
    try {
      std::lock_guard Guard(FLock);
      for (const auto& [Known, File] : FFiles)
        if (Known == URL) {
          std::printf("web: %s\n     answered from the local file %s\n", HostText(URL).c_str(), PathText(File).c_str());
          return FAnswers.Fetch(URL);
        }
      std::printf("web: %s\n     no local answer: the request fails as if the service were unreachable\n",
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
  std::mutex FLock;  // keeps the two lines of one report together
  TPlayerCannedHTTP FAnswers;
  std::vector<std::pair<std::u16string, std::filesystem::path>> FFiles;
};

}  // namespace

bool HasNetworkTransport() {
#if defined(KELO_HOST_CURL)
  return true;
#else
  return false;
#endif
}

void ConfigureWeb(TPlayerCore& Core, const TKeloHostOptions& Options) {
  if (Options.Offline) {
    Core.SetServiceOffered(IKELOServiceHTTPClient::IID, false);
    return;
  }
  if (!Options.WebAnswers.empty()) {
    Core.HTTPClient().SetTransport(std::make_shared<TKeloHostAnswerFiles>(PathOf(Options.WebAnswers)));
    return;
  }
#if defined(KELO_HOST_CURL)
  auto Transport = std::make_shared<TPlayerCurlTransport>();
  if (!Options.WebOrigin.empty()) {
    if (!PlayerIsOrigin(Options.WebOrigin))
      throw EKELOError("--web-origin needs a scheme and a host, such as http://127.0.0.1:8080, not " +
                       Options.WebOrigin);
    Transport->SetOriginOverride(UTF8ToText(Options.WebOrigin));
  }
  Core.HTTPClient().SetTransport(std::move(Transport));
#else
  // The canned client knows no answer: every request fails and the plugin goes off line.
  if (!Options.WebOrigin.empty()) throw EKELOError("--web-origin: this build has no network transport");
#endif
}
