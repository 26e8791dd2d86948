#include "tools/kelo-host/KeloHost.Rip.h"

#include <memory>
#include <new>
#include <optional>

#include "sdk/apiDecoders.h"
#include "tools/kelo-host/KeloHost.Discs.h"
#include "tools/kelo-host/KeloHost.DriveSources.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Files.h"
#include "tools/kelo-host/KeloHost.Progress.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// What one ReadData asks for: 448 CD sectors, a whole number of frames in every sample format.
// Whole sectors are read straight into the buffer, and as it is no smaller than the output's own
// buffer, each read goes to the file in one write without being copied again.
constexpr int32_t ReadBufferSize = 448 * 2352;
// The read buffer starts on a page: the system copies into it at full speed.
constexpr std::align_val_t ReadBufferAlignment{4096};
constexpr int ExitInterrupted = 128;  // plus the signal's number, as shells report it

// What the decoder reported through the player's error object, e.g. " [BASS Decoder: ... (17)]".
std::string DecoderReport(TPlayerErrorInfo& ErrorInfo) {
  std::string Text;
  for (const TPlayerRecordedError& Error : ErrorInfo.Errors())
    Text += " [" + HostText(Error.Message) + " (" + std::to_string(Error.Code) + ")]";
  return Text;
}

void StopWhenInterrupted() {
  if (const int Signal = InterruptSignal())
    throw EKeloHostFailure{"interrupted: the unfinished file is removed", ExitInterrupted + Signal};
}

struct TReadBufferFree {
  void operator()(uint8_t* Buffer) const { ::operator delete[](Buffer, ReadBufferAlignment); }
};
using TReadBuffer = std::unique_ptr<uint8_t[], TReadBufferFree>;

TReadBuffer NewReadBuffer() {
  return TReadBuffer(static_cast<uint8_t*>(::operator new[](ReadBufferSize, ReadBufferAlignment)));
}

std::unique_ptr<TKeloHostAudioWriter> MakeWriter(TKeloHostFormat Format, TKeloHostOutput& Output,
                                                 const TKeloHostAudioFormat& Stream, const TKeloHostTags& Tags,
                                                 int64_t Total) {
  return Format == TKeloHostFormat::FLAC ? MakeFLACWriter(Output, Stream, Tags, Total)
                                         : MakeWAVWriter(Output, Stream, Tags, Total);
}

}  // namespace

TKeloHostRipResult RipTrack(TKeloHostSession& Session, const std::u16string& URI, const std::filesystem::path& Output,
                            TKeloHostFormat Format, const TKeloHostTags& Tags, TKeloHostProgress& Progress,
                            TKeloHostRipRecord* Record) {
  // From here on an interruption ends the rip cleanly; before, nothing needed cleaning up.
  CatchInterrupts();
  StopWhenInterrupted();
  const auto Factory = Session.Extension<IKELOExtensionAudioDecoderOld>(IKELOServiceAudioDecoders::IID);
  if (!Factory) throw EKeloHostFailure{"the plugin registered no audio decoder factory"};

  const TKELOPtr<TPlayerString> FileName = Session.Core().NewString(URI);
  const TKELOPtr<TPlayerErrorInfo> ErrorInfo = Session.Core().NewErrorInfo();
  TKELOPtr<IKELOAudioDecoder> Decoder;
  const HRESULT Opened = Factory->CreateDecoder(FileName.Get(), 0, ErrorInfo.Get(), Decoder.Put());
  if (Failed(Opened) || !Decoder)
    throw EKeloHostFailure{"cannot play " + HostText(URI) + ": " +
                           (Opened == E_PENDING ? "another CD decoder is open" : WhyNoTrack(Session, URI)) +
                           DecoderReport(*ErrorInfo.Get())};

  TKeloHostRipResult Result{0, {0, 0, 0}};
  if (!Decoder->QueryStreamFormat(&Result.Format.SampleRate, &Result.Format.Channels, &Result.Format.SampleFormat))
    throw EKeloHostFailure{"the decoder cannot tell the stream format of " + HostText(URI)};
  const int64_t Total = Decoder->QueryTotalBytes();

  TKeloHostOutput File(Output, Session.Options().Force);
  const std::unique_ptr<TKeloHostAudioWriter> Writer =
      MakeWriter(Format, File, Result.Format, Tags, Total);
  std::optional<TKeloHostChecksummer> Sums;
  if (Record) Sums.emplace(Total / 4, Record->FirstTrack, Record->LastTrack);
  const int64_t SkippedBefore = SkippedSectors();
  // Played to nowhere, a track is known by its URI.
  const bool ToNowhere = Output == KeloHostNullDevice;
  Progress.StartTrack(ToNowhere                  ? HostText(URI)
                      : File.IsStandardOutput() ? std::string("standard output")
                                                : HostText(PathText(Output.filename())),
                      Total, ToNowhere ? "played" : "ripped");
  const TReadBuffer Buffer = NewReadBuffer();
  for (;;) {
    StopWhenInterrupted();
    const int32_t Read = Decoder->ReadData(Buffer.get(), ReadBufferSize);
    if (Read <= 0) break;
    Writer->Write(Buffer.get(), static_cast<size_t>(Read));
    if (Sums) Sums->Add(Buffer.get(), static_cast<size_t>(Read));
    Result.Bytes += Read;
    Progress.Show(Result.Bytes);
  }
  StopWhenInterrupted();
  Decoder = nullptr;
  Writer->Finish(Result.Bytes);
  File.Commit();
  Progress.FinishTrack();
  const int64_t Skipped = SkippedSectors() - SkippedBefore;
  if (Record) *Record = {Record->FirstTrack, Record->LastTrack, true, Result.Bytes, Skipped, Sums->Result()};
  // The audio is kept (a user may want what could be read), but the rip failed.
  const std::string Where = File.IsStandardOutput() ? "standard output" : HostText(PathText(Output));
  if (Total > 0 && Result.Bytes != Total)
    throw EKeloHostFailure{"the decoder reported " + std::to_string(Total) + " bytes but delivered " +
                           std::to_string(Result.Bytes) + ": " + Where + " is short" +
                           (File.Seekable() ? "" : " (its header, written first, announced the reported size)")};
  if (Skipped > 0)
    throw EKeloHostFailure{std::to_string(Skipped) + (Skipped == 1 ? " sector" : " sectors") +
                           " of the disc could not be read: silence in their place in " + Where};
  return Result;
}

TKeloHostTags TagsOf(const TKeloHostTrackInfo& Track) {
  // "AudioTrack N" of a track no source knew is a placeholder, not a name to keep in the file.
  if (!Track.Named) {
    TKeloHostTags Number;
    Number.TrackNumber = Track.Number;
    return Number;
  }
  TKeloHostTags Tags;
  Tags.Title = Track.Title;
  Tags.Artist = Track.Artist.empty() ? Track.AlbumArtist : Track.Artist;
  Tags.Album = Track.Album;
  Tags.AlbumArtist = Track.AlbumArtist;
  Tags.TrackNumber = Track.Number;
  Tags.Date = Track.Date;
  Tags.Genre = Track.Genre;
  return Tags;
}

std::string AudioSummary(const TKeloHostRipResult& Result) {
  const char* Format = Result.Format.SampleFormat == KELO_SAMPLE_FORMAT_INT8      ? "8-bit"
                       : Result.Format.SampleFormat == KELO_SAMPLE_FORMAT_FLOAT32 ? "32-bit float"
                                                                                  : "16-bit";
  return std::to_string(Result.Bytes) + " bytes of audio, " + std::to_string(Result.Format.SampleRate) + " Hz, " +
         std::to_string(Result.Format.Channels) + " channels, " + Format + ", " + DurationText(Result.Bytes);
}

std::string RipSummary(const std::filesystem::path& Output, const TKeloHostRipResult& Result) {
  return (Output == "-" ? std::string("standard output") : HostText(PathText(Output))) + ": " + AudioSummary(Result);
}
