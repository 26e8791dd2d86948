// GetFileInfo of one track, per call: a disc whose CD-Text is cached, and a disc named from the
// local cache (no CD-Text; stored there by an earlier online answer). The file-info object is
// the stand-in player's, emptied between calls.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace std::string_literals;

#include "bass/KELO.CDDA.BassCD.h"
#include "cdda/KELO.CDDA.Plugin.FileInfoProvider.h"
#include "platform/bass/exports/KELOSimControl.h"
#include "platform/player/KELO.Player.h"
#include "sdk/apiWrappers.Core.h"

namespace {

constexpr int32_t Tracks = 12;

struct TBench {
  TKELOPtr<TPlayerCore> Core;
  TKELOPtr<TKELOCDDAFileInfoProvider> Provider;
  TKELOPtr<TPlayerString> CDTextTrack;
  TKELOPtr<TPlayerString> CachedTrack;
  TKELOPtr<TPlayerFileInfo> Info;
};

// Letters count from 0 for A, so 3 is D: and 4 is E:, matching the track addresses requested
// below. Each track is 3 * 60 * 176400 = 31,752,000 bytes, three minutes of CD audio.
void AddDisc(int32_t Letter, const char* CDDB, const char* MusicBrainz) {
  const std::vector<int32_t> Lengths(Tracks, 3 * 60 * 176400);
  KELOSim_AddDrive(Letter, "ACME", "Bench", "1.00");
  KELOSim_InsertDisc(Letter, Tracks, Lengths.data());
  KELOSim_SetDiscID(Letter, BASS_CDID_CDDB, CDDB);
  KELOSim_SetDiscID(Letter, BASS_CDID_MUSICBRAINZ, MusicBrainz);
}

// Builds the shared state on the first call, be it from a benchmark or from main when none ran,
// and returns the same object afterwards. One provider therefore serves both benchmarks and every
// repetition.
TBench& Bench() {
  static TBench Made = [] {
    TBench Result;
    KELOSim_Reset();
    AddDisc(3, "a10c5b0c", "cdtext-disc-");
    // The s suffix keeps the embedded NULs; as a plain C string the text would end after TITLE0.
    // For the same reason its size is passed along below.
    std::string Text = "TITLE0=Album\0PERFORMER0=Artist\0GENRE0=Rock"s;
    for (int32_t Number = 1; Number <= Tracks; ++Number) {
      Text += '\0';
      Text += "TITLE" + std::to_string(Number) + "=Track title " + std::to_string(Number);
    }
    KELOSim_SetCDText(3, Text.data(), static_cast<int32_t>(Text.size()));
    // This disc gets no CD-Text, so its tags have to come from the online answer set up below.
    AddDisc(4, "b20d6c0c", "cached-disc-");

    Result.Core = TPlayerCore::Create();
    TKELOAPIWrappers::Initialize(Result.Core.Get());
    std::string Release = "<metadata><release><title>Album</title><date>2001</date><artist-credit><name-credit>"
                          "<artist><name>Artist</name></artist></name-credit></artist-credit><medium-list><medium>"
                          "<track-list>";
    // Titles carry their 1-based number, so the fifth recording is the "Track title 5" expected
    // for track 05.
    for (int32_t Number = 1; Number <= Tracks; ++Number)
      Release += "<track><recording><title>Track title " + std::to_string(Number) + "</title></recording></track>";
    Release += "</track-list></medium></medium-list></release></metadata>";
    auto& Canned = Result.Core->HTTPClient().Canned();
    // The lookup takes two steps: the answer for the disc identifier names release r, and the
    // second address asks for that release. These are the two requests main counts.
    Canned.SetAnswer(u"https://musicbrainz.org/ws/2/discid/cached-disc-",
                     "<metadata><disc><release-list><release id=\"r\"/></release-list></disc></metadata>");
    Canned.SetAnswer(u"https://musicbrainz.org/ws/2/release/r?fmt=xml&inc=recordings+labels+artists", Release);

    Result.Provider = Make<TKELOCDDAFileInfoProvider>();
    Result.CDTextTrack = Result.Core->NewString(u"D:\\AudioCD:05.cda");
    Result.CachedTrack = Result.Core->NewString(u"E:\\AudioCD:05.cda");
    Result.Info = Result.Core->NewFileInfo();
    // The first requests read the CD-Text and store the online answer.
    Result.Provider->GetFileInfo(Result.CDTextTrack.Get(), Result.Info.Get());
    Result.Provider->GetFileInfo(Result.CachedTrack.Get(), Result.Info.Get());
    return Result;
  }();
  return Made;
}

// The title is compared once, after the loop, so that the comparison is not timed; clearing the
// properties is. As each pass clears them first, the title checked comes from the last call and
// cannot be left over from an earlier one.
void Run(benchmark::State& State, TPlayerString* URI, const char16_t* Title) {
  TBench& Made = Bench();
  for (auto _ : State) {
    Made.Info->Properties().Clear();
    if (Made.Provider->GetFileInfo(URI, Made.Info.Get()) != S_OK) State.SkipWithError("GetFileInfo failed");
  }
  if (Made.Info->Properties().Text(25) != Title) State.SkipWithError("wrong title");
}

void BM_GetFileInfo_CDTextCached(benchmark::State& State) { Run(State, Bench().CDTextTrack.Get(), u"Track title 5"); }
void BM_GetFileInfo_LocalCache(benchmark::State& State) { Run(State, Bench().CachedTrack.Get(), u"Track title 5"); }

BENCHMARK(BM_GetFileInfo_CDTextCached)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_GetFileInfo_LocalCache)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int ArgCount, char** ArgValues) {
  benchmark::Initialize(&ArgCount, ArgValues);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The count includes the setup's requests. A timed call that went online again would raise it
  // above 2 and turn the exit code to 1.
  const int Online = static_cast<int>(Bench().Core->HTTPClient().URLs().size());
  std::printf("online requests during the run: %d (the two of the first lookup)\n", Online);
  // The object in Bench() is static and outlives main, so its provider reference is dropped here;
  // otherwise it would still be held after Finalize.
  Bench().Provider = nullptr;
  TKELOAPIWrappers::Finalize();
  return Online == 2 ? 0 : 1;
}
