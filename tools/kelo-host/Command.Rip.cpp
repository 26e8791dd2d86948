// kelo-host rip URI FILE / rip D DIR: decodes tracks through the plugin's registered decoder
// factory exactly as the player does and writes them as WAV (or FLAC) files, tagged with the
// names the track-info provider gives; a whole disc goes into one file a track, named after the
// --name template. A track that fails does not stop the disc: the others are ripped, and the
// exit status says that one failed.
#include "runtime/KELO.Runtime.Text.h"
#include "tools/kelo-host/KeloHost.Commands.h"
#include "tools/kelo-host/KeloHost.CueWriter.h"
#include "tools/kelo-host/KeloHost.DiscLayout.h"
#include "tools/kelo-host/KeloHost.Discs.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.FileNames.h"
#include "tools/kelo-host/KeloHost.Files.h"
#include "tools/kelo-host/KeloHost.Progress.h"
#include "tools/kelo-host/KeloHost.Rip.h"
#include "tools/kelo-host/KeloHost.RipLog.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

void CheckFormatBuilt(TKeloHostFormat Format) {
  if (Format == TKeloHostFormat::FLAC && !HasFLAC())
    throw EKeloHostFailure{"FLAC: this build writes WAV only", KeloHostExitUsage};
}

void PrintSummary(const std::filesystem::path& Output, const TKeloHostRipResult& Result) {
  std::FILE* Out = ReportOutput();
  std::fprintf(Out, "%s\n", RipSummary(Output, Result).c_str());
  // A closed pipe ends the disc here, before the next track.
  if (Out == stdout) FinishStandardOutput();
  std::fflush(Out);
}

std::string TrackCount(size_t Count) { return std::to_string(Count) + (Count == 1 ? " track" : " tracks"); }

// What the disc tells of a track beside its names: the track total, its identifiers, its ISRC,
// and which disc of a set it is when the web service's answer said so.
void AddDiscTags(TKeloHostSession& Session, TKeloHostTags& Tags, const TKeloHostDiscLayout& Disc, int32_t Number) {
  const std::map<std::string, TKeloHostDiscSet> Sets = Session.WebReport().DiscSets;
  if (const auto Set = Sets.find(Disc.MusicBrainz); Set != Sets.end() && !Disc.MusicBrainz.empty()) {
    Tags.DiscNumber = UTF8ToText(std::to_string(Set->second.Number));
    Tags.DiscTotal = UTF8ToText(std::to_string(Set->second.Total));
  }
  if (Disc.LastAudio > 0) Tags.TrackTotal = UTF8ToText(std::to_string(Disc.LastAudio));
  Tags.CDDBID = UTF8ToText(Disc.CDDB);
  Tags.MusicBrainzDiscID = UTF8ToText(Disc.MusicBrainz);
  for (const TKeloHostLayoutTrack& Track : Disc.Tracks)
    if (Track.Number == Number) Tags.ISRC = UTF8ToText(Track.ISRC);
}

// The layout of the disc a track URI names, empty when it names none.
TKeloHostDiscLayout LayoutOfURI(TKeloHostSession& Session, const std::u16string& URI) {
  const std::optional<char16_t> Letter = LeadingDriveLetter(URI);
  if (!Letter) return {};
  for (const TKeloHostDrive& Drive : ListDrives(Session))
    if (Drive.Letter == *Letter) return ReadDiscLayout(Drive);
  return {};
}

int RipOne(TKeloHostSession& Session, const std::string& URI, const std::string& Output) {
  const std::u16string TrackURI = UTF8ToText(URI);
  const TKeloHostFormat Format = ChosenFormat(Session.Options().Format, UTF8ToText(Output));
  CheckFormatBuilt(Format);
  TKeloHostTags Tags;
  // A URI the provider does not know is still ripped (or refused by the decoder, which says why).
  const TKeloHostTrackInfo Track = ReadTrackInfo(Session, TrackURI);
  if (Succeeded(Track.Result)) {
    Tags = TagsOf(Track);
    AddDiscTags(Session, Tags, LayoutOfURI(Session, TrackURI), StrToIntDef(Track.Number, 0));
  }
  TKeloHostProgress Progress(Session.Options().Quiet);
  const std::filesystem::path Path = PathOf(Output);
  const TKeloHostRipResult Result = RipTrack(Session, TrackURI, Path, Format, Tags, Progress);
  // Written to standard output, the summary is a note (on standard error), which -q silences.
  if (Output != "-" || !Session.Options().Quiet) PrintSummary(Path, Result);
  return KeloHostExitOK;
}

// The --name template without an extension of its own (which chose the format).
std::u16string NameTemplate(const TKeloHostOptions& Options) {
  if (Options.NameTemplate.empty()) return std::u16string(DefaultNameTemplate);
  std::u16string Template = UTF8ToText(Options.NameTemplate);
  if (const std::optional<TKeloHostFormat> Named = FormatOfName(Template))
    Template.resize(Template.size() - FormatExtension(*Named).size());
  CheckNameTemplate(Template);
  return Template;
}

// Where a disc's tracks go: its folder, the --name template, the extension and the names taken.
struct TDiscFolder {
  std::filesystem::path Into;
  std::u16string Template;
  std::u16string Extension;
  TKeloHostFileNames Names;

  // Where a track goes: the folders the template names (made here) and the file, each part cut
  // to the file system's limit, the file's name one no earlier track took in its folder.
  std::filesystem::path TrackPath(int32_t Number, const TKeloHostTags& Fields) {
    std::vector<std::u16string> Parts = TrackFileParts(Template, Number, Fields);
    std::filesystem::path Folder = Into;
    for (size_t Index = 0; Index + 1 < Parts.size(); ++Index)
      Folder /= PathOf(TextToUTF8(FittedFileName(Parts[Index], u"", FileNameLimit(Folder))));
    if (Folder != Into) MakeFolder(Folder);
    return Folder / Names.Take(Folder, Parts.back(), Extension, FileNameLimit(Folder));
  }
};

// What became of the tracks of a disc.
struct TDiscOutcome {
  size_t Ripped = 0, Kept = 0, Failed = 0;
};

// One track of a disc into its file, noted in Ripped for the log; a file that is there is kept
// (unless --force), and a failure is reported and counted, not raised (an interruption is).
void RipDiscTrack(TKeloHostSession& Session, const TKeloHostTrackInfo& Track, TKeloHostFormat Format,
                  TDiscFolder& Folder, TKeloHostProgress& Progress, TKeloHostRippedTrack& Ripped,
                  TDiscOutcome& Outcome) {
  // The name keeps today's "NN - AudioTrack N" for a track no source knew.
  TKeloHostTags NameFields = Ripped.Tags;
  NameFields.Title = Track.Title;
  std::filesystem::path Output;
  TKeloHostRipResult Result{};
  try {
    Output = Folder.TrackPath(Ripped.Number, NameFields);
    Ripped.File = Output.lexically_relative(Folder.Into);
    if (!Session.Options().Force && IsFinishedFile(Output)) {
      Progress.SkipTrack(Track.Bytes);
      std::fprintf(ReportOutput(), "%s: kept, it is already there (--force rips it again)\n",
                   HostText(PathText(Output)).c_str());
      Ripped.Kept = true;
      ++Outcome.Kept;
      return;
    }
    Result = RipTrack(Session, Track.URI, Output, Format, Ripped.Tags, Progress, &Ripped.Record);
  } catch (const EKeloHostFailure& Failure) {
    if (InterruptSignal()) throw;
    Progress.AbandonTrack();
    Fail("track " + std::to_string(Ripped.Number) + ": " + Failure.Message);
    Ripped.Failure = Failure.Message;
    ++Outcome.Failed;
    return;
  }
  PrintSummary(Output, Result);
  ++Outcome.Ripped;
}

// rip.log, and disc.cue when every audio track is there for it to name; false (and said) when
// one cannot be written, such as one left by an earlier rip without --force. Both are written as
// a track's file is: complete or not at all, never through a link or into a FIFO.
bool WriteRipFiles(TKeloHostSession& Session, const std::filesystem::path& Into, const TKeloHostRipSummary& Rip) {
  const auto Write = [&](const char* Name, const std::string& Text) {
    try {
      TKeloHostOutput File(Into / Name, Session.Options().Force);
      File.Write(Text.data(), Text.size());
      File.Commit();
      return true;
    } catch (const EKeloHostFailure& Failure) {
      Fail(Failure.Message);
      return false;
    }
  };
  bool Written = Write("rip.log", RipLogText(Rip));
  bool AllThere = !Rip.Tracks.empty();
  for (const TKeloHostRippedTrack& Track : Rip.Tracks) AllThere = AllThere && (Track.Record.Written || Track.Kept);
  if (AllThere) Written = Write("disc.cue", CueSheetText(Rip)) && Written;
  return Written;
}

// The run wrote some track's file: there is something new to log.
bool WroteAny(const TKeloHostRipSummary& Rip) {
  for (const TKeloHostRippedTrack& Track : Rip.Tracks)
    if (Track.Record.Written) return true;
  return false;
}

// A track of the disc as far as it is known before its rip: its number, tags and layout.
TKeloHostRippedTrack TrackToRip(TKeloHostSession& Session, const TKeloHostTrackInfo& Track, int32_t Number,
                                const TKeloHostDiscLayout& Disc) {
  TKeloHostRippedTrack Ripped;
  Ripped.Number = Number;
  Ripped.Tags = TagsOf(Track);
  AddDiscTags(Session, Ripped.Tags, Disc, Ripped.Number);
  for (const TKeloHostLayoutTrack& Layout : Disc.Tracks)
    if (Layout.Number == Ripped.Number) Ripped.Layout = &Layout;
  Ripped.Record.FirstTrack = Ripped.Number == Disc.FirstAudio;
  Ripped.Record.LastTrack = Ripped.Number == Disc.LastAudio;
  return Ripped;
}

int RipDisc(TKeloHostSession& Session, char16_t Letter, const std::string& Folder) {
  TDiscFolder Target{PathOf(Folder), NameTemplate(Session.Options()), {}, {}};
  const TKeloHostFormat Format = ChosenFormat(Session.Options().Format, UTF8ToText(Session.Options().NameTemplate));
  CheckFormatBuilt(Format);
  Target.Extension = FormatExtension(Format);
  const TKeloHostDrive Drive = FindDrive(Session, Letter);
  TKeloHostRipSummary Rip;
  Rip.Drive = HostText(std::u16string{Letter, u':'}) + " " + HostText(Drive.Name);
  Rip.Plugin = Session.ModulePath();
  Rip.Format = Format;
  Rip.Disc = ReadDiscLayout(Drive);
  std::vector<TKeloHostTrackInfo> Tracks;
  int64_t DiscBytes = 0;
  for (const std::u16string& URI : DiscTrackURIs(Session, Drive)) {
    Tracks.push_back(ReadTrackInfo(Session, URI));
    DiscBytes += Tracks.back().Bytes;
  }
  MakeFolder(Target.Into);

  TKeloHostProgress Progress(Session.Options().Quiet, DiscBytes);
  TDiscOutcome Outcome;
  for (size_t Index = 0; Index < Tracks.size(); ++Index) {
    const TKeloHostTrackInfo& Track = Tracks[Index];
    const int32_t Number = StrToIntDef(Track.Number, static_cast<int32_t>(Index + 1));
    TKeloHostRippedTrack Ripped = TrackToRip(Session, Track, Number, Rip.Disc);
    RipDiscTrack(Session, Track, Format, Target, Progress, Ripped, Outcome);
    if (Index == 0) Rip.Album = Ripped.Tags;
    Rip.Tracks.push_back(std::move(Ripped));
  }
  const std::string Done = Outcome.Failed == 0 ? TrackCount(Tracks.size())
                                               : std::to_string(Tracks.size() - Outcome.Failed) + " of " +
                                                     TrackCount(Tracks.size());
  const std::string Kept = Outcome.Kept == 0 ? "" : " (" + std::to_string(Outcome.Kept) + " kept as they were)";
  // Nothing written, nothing to log: a second run into the same folder leaves the first one's log.
  const bool Logged = !WroteAny(Rip) || WriteRipFiles(Session, Target.Into, Rip);
  std::printf("%s of drive %s: in %s%s\n", Done.c_str(), HostText(std::u16string{Letter}).c_str(),
              HostText(PathText(Target.Into)).c_str(), Kept.c_str());
  if (Outcome.Failed == 0) return Logged ? KeloHostExitOK : KeloHostExitFailed;
  return Fail(TrackCount(Outcome.Failed) + " failed");
}

int RunRip(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  if (Args.size() != 2 || Args[1].empty())
    return Fail("rip needs a track URI and a file, or a drive letter and a folder", KeloHostExitUsage);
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
                  "  Vorbis comments, as FILE's extension (.wav, .flac) or --format says.\n"
                  "  rip D DIR names the files after --name (default \"%n - %t\"); a track that fails\n"
                  "  does not stop the others, and the exit status is then 1. Beside the files it\n"
                  "  writes rip.log (the disc's ids, each track's CRC32 and AccurateRip checksums)\n"
                  "  and disc.cue (which --image mounts as the same disc).\n");
