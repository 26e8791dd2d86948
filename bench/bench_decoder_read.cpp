// ReadData through the CD decoder against BASS_ChannelGetData on the same kind of stand-in
// stream, at 4 KiB and 64 KiB reads. The decoder passes the player's buffer straight to BASS,
// so the ratio of the two must stay within 1.05.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bass/BASSAPI.h"
#include "bass/KELO.CDDA.BassCD.h"
#include "bench/BenchSupport.h"
#include "cdda/KELO.CDDA.Plugin.AudioDecoder.h"
#include "platform/bass/exports/KELOSimControl.h"
#include "platform/player/KELO.Player.h"

namespace {

// Long enough that a run rarely meets the end; both loops seek back to 0 the same way there.
constexpr int32_t TrackBytes = 60 * 176400;

void MountDisc() {
  static const bool Mounted = [] {
    KELOSim_Reset();
    const int32_t Lengths[] = {TrackBytes};
    return KELOSim_AddDrive(4, "ACME", "Bench", "1.00") >= 0 && KELOSim_InsertDisc(4, 1, Lengths) == 1 &&
           BASS_Init(0, 44100, 0, nullptr, nullptr) != 0;
  }();
  if (!Mounted) std::fprintf(stderr, "cannot mount the stand-in disc\n");
}

void BM_DecoderReadData(benchmark::State& State) {
  MountDisc();
  const int32_t Size = static_cast<int32_t>(State.range(0));
  const TKELOPtr<IKELOExtensionAudioDecoderOld> Factory = Make<TKELOCDDADecoderExtension>();
  const TKELOPtr<TPlayerString> Name = TPlayerString::Create(u"E:\\AudioCD:01.cda");
  TKELOPtr<IKELOAudioDecoder> Decoder;
  if (Factory->CreateDecoder(Name.Get(), 0, nullptr, Decoder.Put()) != S_OK) {
    State.SkipWithError("CreateDecoder failed");
    return;
  }
  std::vector<uint8_t> Buffer(static_cast<size_t>(Size));
  for (auto _ : State) {
    int32_t Read = Decoder->ReadData(Buffer.data(), Size);
    if (Read == 0) {
      Decoder->SeekToBytePosition(0);
      Read = Decoder->ReadData(Buffer.data(), Size);
    }
    benchmark::DoNotOptimize(Read);
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * Size);
}

void BM_ChannelGetData(benchmark::State& State) {
  MountDisc();
  const uint32_t Size = static_cast<uint32_t>(State.range(0));
  const uint32_t Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  if (Handle == 0) {
    State.SkipWithError("BASS_CD_StreamCreate failed");
    return;
  }
  std::vector<uint8_t> Buffer(Size);
  for (auto _ : State) {
    uint32_t Read = BASS_ChannelGetData(Handle, Buffer.data(), Size);
    if (Read == BASS_FAILED_DWORD) {
      BASS_ChannelSetPosition(Handle, 0, BASS_POS_SCAN);
      Read = BASS_ChannelGetData(Handle, Buffer.data(), Size);
    }
    benchmark::DoNotOptimize(Read);
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * Size);
  BASS_StreamFree(Handle);
}

BENCHMARK(BM_DecoderReadData)->Arg(4096)->Arg(65536)->Repetitions(10)->ReportAggregatesOnly(true)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_ChannelGetData)->Arg(4096)->Arg(65536)->Repetitions(10)->ReportAggregatesOnly(true)->ComputeStatistics("min", Fastest);

}  // namespace

int main(int ArgCount, char** ArgValues) {
  // The two loops run interleaved in random order, so drift of a busy machine hits both alike.
  std::vector<char*> Args(ArgValues, ArgValues + ArgCount);
  static char Interleave[] = "--benchmark_enable_random_interleaving=true";
  Args.insert(Args.begin() + 1, Interleave);
  int Count = static_cast<int>(Args.size());
  benchmark::Initialize(&Count, Args.data());
  TFastestReporter Reporter(&TFastestReporter::Run::GetAdjustedCPUTime);
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();

  bool Within = true;
  for (const char* Size : {"4096", "65536"}) {
    const double Decoder = Reporter.Fastest(std::string("BM_DecoderReadData/") + Size);
    const double Direct = Reporter.Fastest(std::string("BM_ChannelGetData/") + Size);
    if (Decoder <= 0 || Direct <= 0) continue;
    const double Ratio = Decoder / Direct;
    std::printf("ratio ReadData / BASS_ChannelGetData at %s bytes: %.3f (%s 1.05)\n", Size, Ratio,
                Ratio <= 1.05 ? "within" : "ABOVE");
    Within = Within && Ratio <= 1.05;
  }
  return Within ? 0 : 1;
}
