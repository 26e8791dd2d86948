// One process of the pacing tests, with the real transport and its process-wide limiter, so its
// pacing file comes from the environment as kelo-host's does.
//   PacedClient fetch URL    one request; exit 0 when an answer was delivered, 1 otherwise
//   PacedClient hold MARKER  take the pacing file's lock, create MARKER, and wait to be killed
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/http/KELO.Player.CurlTransport.h"
#include "platform/http/KELO.Player.PacingFile.h"
#include "platform/player/KELO.Player.Text.h"

namespace {

int Fetch(const std::string& AURL) {
  TPlayerCurlTransport Transport;
  Transport.SetTimeouts(std::chrono::seconds(5), std::chrono::seconds(10));
  const TPlayerHTTPAnswer Answer = Transport.Fetch(PlayerUTF16(AURL));
  return Answer.Outcome == TPlayerHTTPOutcome::Completed ? 0 : 1;
}

int Hold(const std::string& AMarker) {
  const std::filesystem::path Path = TPlayerPacingFile::DefaultPath();
  std::filesystem::create_directories(Path.parent_path());
  const int Handle = ::open(Path.c_str(), O_RDWR | O_CREAT, 0600);
  if (Handle < 0 || ::flock(Handle, LOCK_EX) != 0) return 1;
  std::ofstream(AMarker) << "held\n";
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "fetch") return Fetch(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "hold") return Hold(argv[2]);
  std::fprintf(stderr, "usage: PacedClient fetch URL | hold MARKER\n");
  return 2;
}
