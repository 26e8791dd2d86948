// kelo-host rip URI FILE.wav: decodes a track through the plugin's registered decoder factory
// exactly as the player does (format, size, reads until 0) and writes it as a WAV file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "runtime/KELO.Runtime.Text.h"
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

// A one-line bar on the terminal, redrawn when the shown value changes.
class TProgressBar {
 public:
  TProgressBar(int64_t ATotal, bool AEnabled) : FTotal(ATotal), FEnabled(AEnabled) {}

  void Show(int64_t ADone) {
    if (!FEnabled) return;
    constexpr int Width = 40;
    if (FTotal > 0) {
      const int Percent = static_cast<int>(std::min<int64_t>(100, ADone * 100 / FTotal));
      if (Percent == FShown) return;
      FShown = Percent;
      const int Filled = Percent * Width / 100;
      std::fprintf(stderr, "\r[%s%s] %3d%%  %.1f of %.1f MB", std::string(Filled, '#').c_str(),
                   std::string(Width - Filled, '.').c_str(), Percent, ADone / 1e6, FTotal / 1e6);
    } else {
      // Size unknown: the bytes so far, every tenth of a megabyte.
      const int Tenths = static_cast<int>(ADone / 100000);
      if (Tenths == FShown) return;
      FShown = Tenths;
      std::fprintf(stderr, "\r%.1f MB", ADone / 1e6);
    }
    std::fflush(stderr);
  }

  void Finish() {
    if (FEnabled && FShown >= 0) std::fprintf(stderr, "\n");
  }

 private:
  const int64_t FTotal;
  const bool FEnabled;
  int FShown = -1;
};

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

std::string DescribeFailure(HRESULT Result, TPlayerErrorInfo* ErrorInfo) {
  char Code[16];
  std::snprintf(Code, sizeof Code, "0x%08X", static_cast<uint32_t>(Result));
  std::string Text = std::string("the decoder factory answered ") + Code;
  if (Result == E_PENDING) Text += " (another CD decoder is open)";
  for (const TPlayerRecordedError& Error : ErrorInfo->Errors())
    Text += "; " + HostText(Error.Message) + " (" + std::to_string(Error.Code) + ")";
  return Text;
}

int RunRip(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  if (Args.size() != 2) return Fail("rip needs a track URI and an output file", KeloHostExitUsage);
  const std::string& URI = Args[0];
  const std::filesystem::path OutputPath(std::u8string(Args[1].begin(), Args[1].end()));

  const TKELOPtr<IKELOExtensionAudioDecoderOld> Factory =
      Session.Extension<IKELOExtensionAudioDecoderOld>(IKELOServiceAudioDecoders::IID);
  if (!Factory) return Fail("the plugin registered no audio decoder factory");

  const TKELOPtr<TPlayerString> FileName = Session.Core().NewString(UTF8ToText(URI));
  const TKELOPtr<TPlayerErrorInfo> ErrorInfo = Session.Core().NewErrorInfo();
  TKELOPtr<IKELOAudioDecoder> Decoder;
  const HRESULT Result = Factory->CreateDecoder(FileName.Get(), 0, ErrorInfo.Get(), Decoder.Put());
  if (Failed(Result) || !Decoder) return Fail("cannot open " + URI + ": " + DescribeFailure(Result, ErrorInfo.Get()));

  int32_t SampleRate = 0, Channels = 0, SampleFormat = 0;
  if (!Decoder->QueryStreamFormat(&SampleRate, &Channels, &SampleFormat))
    return Fail("the decoder cannot tell the stream format of " + URI);
  const int64_t Total = Decoder->QueryTotalBytes();

  std::ofstream Output(OutputPath, std::ios::binary | std::ios::trunc);
  if (!Output) return Fail("cannot create " + Args[1]);
  // The sizes are patched in once the data is known; a size the decoder reported is only a hint.
  const std::vector<uint8_t> Placeholder = WAVHeader(SampleRate, Channels, SampleFormat, 0);
  Output.write(reinterpret_cast<const char*>(Placeholder.data()), static_cast<std::streamsize>(Placeholder.size()));

  TProgressBar Progress(Total, StderrIsTerminal());
  std::vector<uint8_t> Buffer(ReadBufferSize);
  int64_t Done = 0;
  for (;;) {
    const int32_t Read = Decoder->ReadData(Buffer.data(), ReadBufferSize);
    if (Read <= 0) break;
    Output.write(reinterpret_cast<const char*>(Buffer.data()), Read);
    Done += Read;
    if (Done > int64_t{0xFFFFFFFF} - 36) {
      Progress.Finish();
      return Fail("the track is too long for a WAV file");
    }
    Progress.Show(Done);
  }
  Progress.Show(Done);
  Progress.Finish();
  Decoder = nullptr;

  const std::vector<uint8_t> Header = WAVHeader(SampleRate, Channels, SampleFormat, static_cast<uint32_t>(Done));
  Output.seekp(0);
  Output.write(reinterpret_cast<const char*>(Header.data()), static_cast<std::streamsize>(Header.size()));
  Output.close();
  if (!Output) return Fail("cannot write " + Args[1]);

  const int64_t BytesPerSecond = int64_t{SampleRate} * Channels * BytesPerSample(SampleFormat);
  const double Seconds = BytesPerSecond > 0 ? static_cast<double>(Done) / static_cast<double>(BytesPerSecond) : 0.0;
  std::printf("%s: %lld bytes of audio, %d Hz, %d channels, format %d, %.2f s\n", Args[1].c_str(),
              static_cast<long long>(Done), SampleRate, Channels, SampleFormat, Seconds);
  if (Total > 0 && Done != Total)
    std::fprintf(stderr, "kelo-host: the decoder reported %lld bytes but delivered %lld\n",
                 static_cast<long long>(Total), static_cast<long long>(Done));
  return KeloHostExitOK;
}

}  // namespace

KELO_HOST_COMMAND("rip", "URI FILE.wav", "decode a track through the plugin's decoder into a WAV file", RunRip);
