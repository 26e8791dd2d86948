// Decoding a track through the plugin's decoder into a WAV file, with a bar on the terminal.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "sdk/apiDecoders.h"
#include "tools/kelo-host/KeloHost.h"

namespace {

// What the player asks for in one ReadData: a whole number of 16-bit stereo frames.
constexpr int32_t ReadBufferSize = 16384;

bool StderrIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

std::string Bar(int Percent, int Width) {
  const int Filled = Percent * Width / 100;
  return "[" + std::string(Filled, '#') + std::string(Width - Filled, '.') + "]";
}

// Characters of UTF-8 text (bytes that start one).
size_t Width(const std::string& UTF8) {
  return static_cast<size_t>(
      std::count_if(UTF8.begin(), UTF8.end(), [](char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0) != 0x80; }));
}

int PercentOf(int64_t Done, int64_t Total) {
  return Total > 0 ? static_cast<int>(std::clamp<int64_t>(Done * 100 / Total, 0, 100)) : 0;
}

uint32_t BytesPerSample(int32_t SampleFormat) {
  switch (SampleFormat) {
    case KELO_SAMPLE_FORMAT_INT8: return 1;
    case KELO_SAMPLE_FORMAT_FLOAT32: return 4;
    default: return 2;
  }
}

void PutLE(std::vector<uint8_t>& Out, uint32_t Value, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out.push_back(static_cast<uint8_t>(Value >> (8 * i)));
}

// The 44-byte header of a canonical WAV file with DataBytes of samples.
std::vector<uint8_t> WAVHeader(int32_t SampleRate, int32_t Channels, int32_t SampleFormat, uint32_t DataBytes) {
  const uint32_t Bits = 8 * BytesPerSample(SampleFormat);
  const uint32_t FormatTag = SampleFormat == KELO_SAMPLE_FORMAT_FLOAT32 ? 3 : 1;  // IEEE float or PCM
  const uint32_t BlockAlign = static_cast<uint32_t>(Channels) * Bits / 8;
  std::vector<uint8_t> Header;
  const auto Tag = [&](const char* Text) { Header.insert(Header.end(), Text, Text + 4); };
  Tag("RIFF");
  PutLE(Header, 36 + DataBytes, 4);
  Tag("WAVE");
  Tag("fmt ");
  PutLE(Header, 16, 4);
  PutLE(Header, FormatTag, 2);
  PutLE(Header, static_cast<uint32_t>(Channels), 2);
  PutLE(Header, static_cast<uint32_t>(SampleRate), 4);
  PutLE(Header, static_cast<uint32_t>(SampleRate) * BlockAlign, 4);
  PutLE(Header, BlockAlign, 2);
  PutLE(Header, Bits, 2);
  Tag("data");
  PutLE(Header, DataBytes, 4);
  return Header;
}

// Why a URI the decoder factory refused cannot be played, in the user's terms.
std::string WhyNotPlayable(TKeloHostSession& Session, const std::u16string& URI) {
  const std::optional<char16_t> Letter = URI.size() >= 2 && URI[1] == u':'
                                             ? DriveLetterArgument(HostText(URI.substr(0, 2)))
                                             : std::nullopt;
  if (!Letter) return "it is no track URI (a track URI looks like D:\\AudioCD:01.cda)";
  try {
    const TKeloHostDrive Drive = FindDrive(Session, *Letter);
    DiscTrackURIs(Session, Drive);
    return "it is no audio track of the disc in drive " + HostText(std::u16string{*Letter}) +
           ": (kelo-host tracks " + HostText(std::u16string{*Letter}) + " lists them)";
  } catch (const EKeloHostFailure& Failure) {
    return Failure.Message;
  }
}

// What the decoder reported through the player's error object, e.g. " [BASS Decoder: ... (17)]".
std::string DecoderReport(TPlayerErrorInfo& ErrorInfo) {
  std::string Text;
  for (const TPlayerRecordedError& Error : ErrorInfo.Errors())
    Text += " [" + HostText(Error.Message) + " (" + std::to_string(Error.Code) + ")]";
  return Text;
}

std::FILE* OpenForWriting(const std::filesystem::path& Path) {
#if defined(_WIN32)
  return _wfopen(Path.c_str(), L"wb");
#else
  return std::fopen(Path.c_str(), "wb");
#endif
}

// The output file: removed again unless Keep() was called, so a failed rip leaves no half file.
class TWAVFile {
 public:
  explicit TWAVFile(const std::filesystem::path& APath) : FPath(APath), FFile(OpenForWriting(APath)) {
    if (!FFile) throw EKeloHostFailure{"cannot create " + PathText(FPath) + ": " + std::strerror(errno)};
  }
  ~TWAVFile() {
    if (FFile) std::fclose(FFile);
    // Only a file of our own goes: the output may be a device such as /dev/null.
    std::error_code Ignored;
    if (!FKept && std::filesystem::is_regular_file(FPath, Ignored)) std::filesystem::remove(FPath, Ignored);
  }
  void Write(const void* Data, size_t Size) {
    if (std::fwrite(Data, 1, Size, FFile) != Size) Failed();
  }
  void Rewind() {
    if (std::fseek(FFile, 0, SEEK_SET) != 0) Failed();
  }
  void Close() {
    std::FILE* File = std::exchange(FFile, nullptr);
    if (std::fclose(File) != 0) Failed();
    FKept = true;
  }

 private:
  [[noreturn]] void Failed() { throw EKeloHostFailure{"cannot write " + PathText(FPath) + ": " + std::strerror(errno)}; }
  std::filesystem::path FPath;
  std::FILE* FFile;
  bool FKept = false;
};

}  // namespace

TKeloHostProgress::TKeloHostProgress(int64_t ADiscBytes) : FEnabled(StderrIsTerminal()), FDiscBytes(ADiscBytes) {}

void TKeloHostProgress::StartTrack(const std::string& AName, int64_t ABytes) {
  FTrackName = AName;
  FTrackBytes = ABytes;
  FShown = -1;
  Show(0);
}

void TKeloHostProgress::Show(int64_t ATrackDone) {
  if (!FEnabled) return;
  const int Shown = PercentOf(ATrackDone, FTrackBytes) * 101 + PercentOf(FDiscDone + ATrackDone, FDiscBytes);
  if (Shown == FShown) return;
  FShown = Shown;
  Draw(ATrackDone);
}

void TKeloHostProgress::Draw(int64_t ATrackDone) {
  constexpr size_t NameWidth = 28;
  // The name cut to its column, at a character boundary of its UTF-8.
  size_t Cut = std::min(FTrackName.size(), NameWidth);
  while (Cut > 0 && Cut < FTrackName.size() && (static_cast<unsigned char>(FTrackName[Cut]) & 0xC0) == 0x80) --Cut;
  std::string Line = FTrackName.substr(0, Cut);
  Line += std::string(NameWidth - std::min(NameWidth, Width(Line)), ' ');
  char Percent[8];
  const int TrackPercent = PercentOf(ATrackDone, FTrackBytes);
  std::snprintf(Percent, sizeof Percent, "%3d%%", TrackPercent);
  Line += " " + Bar(TrackPercent, 24) + " " + Percent;
  if (FDiscBytes > 0) {
    const int DiscPercent = PercentOf(FDiscDone + ATrackDone, FDiscBytes);
    std::snprintf(Percent, sizeof Percent, "%3d%%", DiscPercent);
    Line += "   disc " + Bar(DiscPercent, 16) + " " + Percent;
  }
  std::fprintf(stderr, "\r%s\033[K", Line.c_str());
  std::fflush(stderr);
}

void TKeloHostProgress::FinishTrack() {
  Show(FTrackBytes);
  if (FEnabled) std::fprintf(stderr, "\n");
  FDiscDone += FTrackBytes;
}

TKeloHostRipResult RipTrack(TKeloHostSession& Session, const std::u16string& URI, const std::filesystem::path& Output,
                            TKeloHostProgress& Progress) {
  const auto Factory = Session.Extension<IKELOExtensionAudioDecoderOld>(IKELOServiceAudioDecoders::IID);
  if (!Factory) throw EKeloHostFailure{"the plugin registered no audio decoder factory"};

  const TKELOPtr<TPlayerString> FileName = Session.Core().NewString(URI);
  const TKELOPtr<TPlayerErrorInfo> ErrorInfo = Session.Core().NewErrorInfo();
  TKELOPtr<IKELOAudioDecoder> Decoder;
  const HRESULT Opened = Factory->CreateDecoder(FileName.Get(), 0, ErrorInfo.Get(), Decoder.Put());
  if (Failed(Opened) || !Decoder)
    throw EKeloHostFailure{"cannot play " + HostText(URI) + ": " +
                           (Opened == E_PENDING ? "another CD decoder is open" : WhyNotPlayable(Session, URI)) +
                           DecoderReport(*ErrorInfo.Get())};

  TKeloHostRipResult Result{0, 0, 0, 0};
  if (!Decoder->QueryStreamFormat(&Result.SampleRate, &Result.Channels, &Result.SampleFormat))
    throw EKeloHostFailure{"the decoder cannot tell the stream format of " + HostText(URI)};
  const int64_t Total = Decoder->QueryTotalBytes();

  TWAVFile File(Output);
  // The sizes are patched in once the data is known; a size the decoder reported is only a hint.
  const std::vector<uint8_t> Placeholder = WAVHeader(Result.SampleRate, Result.Channels, Result.SampleFormat, 0);
  File.Write(Placeholder.data(), Placeholder.size());

  Progress.StartTrack(PathText(Output.filename()), Total);
  std::vector<uint8_t> Buffer(ReadBufferSize);
  for (;;) {
    const int32_t Read = Decoder->ReadData(Buffer.data(), ReadBufferSize);
    if (Read <= 0) break;
    File.Write(Buffer.data(), static_cast<size_t>(Read));
    Result.Bytes += Read;
    if (Result.Bytes > int64_t{0xFFFFFFFF} - 36) throw EKeloHostFailure{"the track is too long for a WAV file"};
    Progress.Show(Result.Bytes);
  }
  Progress.FinishTrack();
  Decoder = nullptr;

  const std::vector<uint8_t> Header =
      WAVHeader(Result.SampleRate, Result.Channels, Result.SampleFormat, static_cast<uint32_t>(Result.Bytes));
  File.Rewind();
  File.Write(Header.data(), Header.size());
  File.Close();
  if (Total > 0 && Result.Bytes != Total)
    Fail("the decoder reported " + std::to_string(Total) + " bytes but delivered " + std::to_string(Result.Bytes));
  return Result;
}

std::string RipSummary(const std::filesystem::path& Output, const TKeloHostRipResult& Result) {
  const char* Format = Result.SampleFormat == KELO_SAMPLE_FORMAT_INT8      ? "8-bit"
                       : Result.SampleFormat == KELO_SAMPLE_FORMAT_FLOAT32 ? "32-bit float"
                                                                           : "16-bit";
  return PathText(Output) + ": " + std::to_string(Result.Bytes) + " bytes of audio, " +
         std::to_string(Result.SampleRate) + " Hz, " + std::to_string(Result.Channels) + " channels, " + Format +
         ", " + DurationText(Result.Bytes);
}

void MakeFolder(const std::filesystem::path& Folder) {
  std::error_code Error;
  std::filesystem::create_directories(Folder, Error);
  if (!std::filesystem::is_directory(Folder))
    throw EKeloHostFailure{"cannot make the folder " + PathText(Folder) + ": " +
                           (Error ? Error.message() : std::string("a file of that name is in the way"))};
}

std::u16string TrackFileName(int32_t Number, std::u16string_view Title) {
  std::u16string Name;
  for (const char16_t Character : Title) {
    const bool Refused = Character < 0x20 || Character == 0x7F || std::u16string_view(u"\\/:*?\"<>|").find(Character) !=
                                                                       std::u16string_view::npos;
    Name += Refused ? u'_' : Character;
  }
  // Windows drops trailing dots and blanks, so a name ending in them would not be the one asked for.
  while (!Name.empty() && (Name.back() == u'.' || Name.back() == u' ')) Name.pop_back();
  while (!Name.empty() && Name.front() == u' ') Name.erase(Name.begin());
  char Digits[16];
  std::snprintf(Digits, sizeof Digits, "%02d", Number);
  const std::u16string Prefix(Digits, Digits + std::strlen(Digits));
  return Prefix + (Name.empty() ? u"" : u" - " + Name) + u".wav";
}
