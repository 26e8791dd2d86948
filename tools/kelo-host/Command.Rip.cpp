// kelo-host rip URI FILE / rip D DIR: decodes tracks through the plugin's registered decoder
// factory exactly as the player does and writes them as WAV (or FLAC) files, tagged with the
// names the track-info provider gives; a whole disc goes into one file a track, named after the
// --name template. A track that fails does not stop the disc: the others are ripped, and the
// exit status says that one failed.
#include "runtime/KELO.Runtime.Text.h"
#include "tools/kelo-host/KeloHost.Commands.h"
#include "tools/kelo-host/KeloHost.Discs.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.FileNames.h"
#include "tools/kelo-host/KeloHost.Files.h"
#include "tools/kelo-host/KeloHost.Progress.h"
#include "tools/kelo-host/KeloHost.Rip.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

void PrintSummary(const std::filesystem::path& Output, const TKeloHostRipResult& Result) {
  std::FILE* Out = ReportOutput();
  std::fprintf(Out, "%s\n", RipSummary(Output, Result).c_str());
  // A closed pipe ends the disc here, before the next track.
  if (Out == stdout) FinishStandardOutput();
  std::fflush(Out);
}

std::string TrackCount(size_t Count) { return std::to_string(Count) + (Count == 1 ? " track" : " tracks"); }

int RipOne(TKeloHostSession& Session, const std::string& URI, const std::string& Output) {
  const std::u16string TrackURI = UTF8ToText(URI);
  TKeloHostTags Tags;
  // A URI the provider does not know is still ripped (or refused by the decoder, which says why).
  const TKeloHostTrackInfo Track = ReadTrackInfo(Session, TrackURI);
  if (Succeeded(Track.Result)) Tags = TagsOf(Track);
  TKeloHostProgress Progress(Session.Options().Quiet);
  const std::filesystem::path Path = PathOf(Output);
  const TKeloHostRipResult Result = RipTrack(Session, TrackURI, Path, Tags, Progress);
  // Written to standard output, the summary is a note (on standard error), which -q silences.
  if (Output != "-" || !Session.Options().Quiet) PrintSummary(Path, Result);
  return KeloHostExitOK;
}

std::u16string NameTemplate(const TKeloHostOptions& Options) {
  if (Options.NameTemplate.empty()) return std::u16string(DefaultNameTemplate);
  const std::u16string Template = UTF8ToText(Options.NameTemplate);
  CheckNameTemplate(Template);
  return Template;
}

// What became of the tracks of a disc.
struct TDiscOutcome {
  size_t Ripped = 0, Kept = 0, Failed = 0;
};

// One track of a disc into its file; a file that is there is kept (unless --force), and a
// failure is reported and counted, not raised (an interruption is).
void RipDiscTrack(TKeloHostSession& Session, const TKeloHostTrackInfo& Track, int32_t Number,
                  const std::filesystem::path& Output, TKeloHostProgress& Progress, TDiscOutcome& Outcome) {
  if (!Session.Options().Force && IsFinishedFile(Output)) {
    Progress.SkipTrack(Track.Bytes);
    std::fprintf(ReportOutput(), "%s: kept, it is already there (--force rips it again)\n",
                 HostText(PathText(Output)).c_str());
    ++Outcome.Kept;
    return;
  }
  TKeloHostRipResult Result{};
  try {
    Result = RipTrack(Session, Track.URI, Output, TagsOf(Track), Progress);
  } catch (const EKeloHostFailure& Failure) {
    if (InterruptSignal()) throw;
    Progress.AbandonTrack();
    Fail("track " + std::to_string(Number) + ": " + Failure.Message);
    ++Outcome.Failed;
    return;
  }
  PrintSummary(Output, Result);
  ++Outcome.Ripped;
}

int RipDisc(TKeloHostSession& Session, char16_t Letter, const std::string& Folder) {
  const std::u16string Template = NameTemplate(Session.Options());
  const TKeloHostDrive Drive = FindDrive(Session, Letter);
  std::vector<TKeloHostTrackInfo> Tracks;
  int64_t DiscBytes = 0;
  for (const std::u16string& URI : DiscTrackURIs(Session, Drive)) {
    Tracks.push_back(ReadTrackInfo(Session, URI));
    DiscBytes += Tracks.back().Bytes;
  }
  const std::filesystem::path Into = PathOf(Folder);
  MakeFolder(Into);
  const size_t NameLimit = FileNameLimit(Into);
  const std::u16string Extension = FormatExtension(Session.Options().Format);

  TKeloHostProgress Progress(Session.Options().Quiet, DiscBytes);
  TKeloHostFileNames Names;
  TDiscOutcome Outcome;
  for (size_t Index = 0; Index < Tracks.size(); ++Index) {
    const TKeloHostTrackInfo& Track = Tracks[Index];
    const int32_t Number = StrToIntDef(Track.Number, static_cast<int32_t>(Index + 1));
    // The name keeps today's "NN - AudioTrack N" for a track no source knew.
    TKeloHostTags NameFields = TagsOf(Track);
    NameFields.Title = Track.Title;
    const std::filesystem::path Output = Into / Names.Take(TrackFileStem(Template, Number, NameFields), Extension, NameLimit);
    RipDiscTrack(Session, Track, Number, Output, Progress, Outcome);
  }
  const std::string Done = Outcome.Failed == 0 ? TrackCount(Tracks.size())
                                               : std::to_string(Tracks.size() - Outcome.Failed) + " of " +
                                                     TrackCount(Tracks.size());
  const std::string Kept = Outcome.Kept == 0 ? "" : " (" + std::to_string(Outcome.Kept) + " kept as they were)";
  std::printf("%s of drive %s: in %s%s\n", Done.c_str(), HostText(std::u16string{Letter}).c_str(),
              HostText(PathText(Into)).c_str(), Kept.c_str());
  if (Outcome.Failed == 0) return KeloHostExitOK;
  return Fail(TrackCount(Outcome.Failed) + " failed");
}

int RunRip(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  if (Args.size() != 2 || Args[1].empty())
    return Fail("rip needs a track URI and a file, or a drive letter and a folder", KeloHostExitUsage);
  if (Session.Options().Format == TKeloHostFormat::FLAC && !HasFLAC())
    return Fail("--format flac: this build writes WAV only", KeloHostExitUsage);
  if (const std::optional<char16_t> Letter = DriveLetterArgument(Args[0])) {
    if (Args[1] == "-")
      return Fail("rip D -: a disc goes into a folder, one file a track, not to standard output "
                  "(rip URI - sends one track there)",
                  KeloHostExitUsage);
    return RipDisc(Session, *Letter, Args[1]);
  }
  // Nothing but the audio goes there, not even the reports of the lookups before it.
  if (Args[1] == "-") ReserveStandardOutputForAudio();
  return RipOne(Session, Args[0], Args[1]);
}

}  // namespace

KELO_HOST_COMMAND("rip", "URI FILE | D DIR",
                  "a track into FILE (-: stdout), disc D into DIR", RunRip,
                  "  A file appears under its name only once complete (it is written as NAME.part\n"
                  "  first); a file that is there is kept unless --force is given (rip D DIR\n"
                  "  reports it as kept, and a FIFO or device there is never written through).\n"
                  "  Files are WAV with a LIST/INFO chunk of the track's names, or FLAC with\n"
                  "  Vorbis comments (--format flac).\n"
                  "  rip D DIR names the files after --name (default \"%n - %t\"); a track that fails\n"
                  "  does not stop the others, and the exit status is then 1.\n");
