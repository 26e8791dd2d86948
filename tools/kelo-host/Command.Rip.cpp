// kelo-host rip URI FILE.wav / rip D DIR: decodes tracks through the plugin's registered decoder
// factory exactly as the player does and writes them as WAV files; a whole disc goes into one
// file a track, named after number and title as the track-info provider gives them.
#include "runtime/KELO.Runtime.Text.h"
#include "tools/kelo-host/KeloHost.h"

namespace {

int RipOne(TKeloHostSession& Session, const std::string& URI, const std::string& Output) {
  TKeloHostProgress Progress;
  const std::filesystem::path Path = PathOf(Output);
  const TKeloHostRipResult Result = RipTrack(Session, UTF8ToText(URI), Path, Progress);
  std::printf("%s\n", RipSummary(Path, Result).c_str());
  return KeloHostExitOK;
}

int RipDisc(TKeloHostSession& Session, char16_t Letter, const std::string& Folder) {
  const TKeloHostDrive Drive = FindDrive(Session, Letter);
  std::vector<TKeloHostTrackInfo> Tracks;
  int64_t DiscBytes = 0;
  for (const std::u16string& URI : DiscTrackURIs(Session, Drive)) {
    Tracks.push_back(ReadTrackInfo(Session, URI));
    DiscBytes += Tracks.back().Bytes;
  }
  const std::filesystem::path Into = PathOf(Folder);
  MakeFolder(Into);

  TKeloHostProgress Progress(DiscBytes);
  for (size_t Index = 0; Index < Tracks.size(); ++Index) {
    const TKeloHostTrackInfo& Track = Tracks[Index];
    const int32_t Number = StrToIntDef(Track.Number, static_cast<int32_t>(Index + 1));
    const std::filesystem::path Output = Into / TrackFileName(Number, Track.Title);
    const TKeloHostRipResult Result = RipTrack(Session, Track.URI, Output, Progress);
    std::printf("%s\n", RipSummary(Output, Result).c_str());
    std::fflush(stdout);
  }
  std::printf("%zu tracks of drive %s: in %s\n", Tracks.size(), HostText(std::u16string{Letter}).c_str(),
              PathText(Into).c_str());
  return KeloHostExitOK;
}

int RunRip(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  if (Args.size() != 2 || Args[1].empty())
    return Fail("rip needs a track URI and a WAV file, or a drive letter and a folder", KeloHostExitUsage);
  if (const std::optional<char16_t> Letter = DriveLetterArgument(Args[0])) return RipDisc(Session, *Letter, Args[1]);
  return RipOne(Session, Args[0], Args[1]);
}

}  // namespace

KELO_HOST_COMMAND("rip", "URI FILE.wav | D DIR",
                  "decode a track into a WAV file, or the whole disc in drive D into DIR", RunRip);
