// The local disc cache at 1,000, 10,000 and 100,000 stored discs (ten tracks each, and as many
// discs marked unknown), with its indexes and without them: GetTrackInfo of a stored track,
// IsUnknownDisk of a disc not marked, and Add of a new disc. The indexed lookup must stay flat:
// within 2x from 1,000 to 100,000 discs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "cdda/KELO.CDDA.DiskInfo.LocalDB.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

constexpr int64_t TracksPerDisc = 10;

// The random suffix keeps runs apart that happen at the same time. The path is chosen once, so
// main removes the same folder the caches were written to.
std::filesystem::path BenchFolder() {
  static const std::filesystem::path Folder = [] {
    const auto Path = std::filesystem::temp_directory_path() / ("kelo-bench-localdb-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(Path);
    return Path;
  }();
  return Folder;
}

// Eight lower-case hex digits, the same form as printf('%08x') in CacheOf, or the lookups would
// miss: disc 1000 is "000003e8" in both.
std::u16string CDDBOf(int64_t Disc) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "%08llx", static_cast<unsigned long long>(Disc));
  return ASCIIToText(Text);
}

// A cache file of Discs stored discs, filled the way Add fills it (one DISCS row, its track rows
// with 0-based numbers), then opened as the plugin opens it; without indexes when asked.
std::map<std::pair<int64_t, bool>, std::unique_ptr<TKELOLocalCDDB>>& Caches() {
  // Keeps each cache open between benchmarks and repetitions, so a file is filled once per size
  // and index choice.
  static std::map<std::pair<int64_t, bool>, std::unique_ptr<TKELOLocalCDDB>> Opened;
  return Opened;
}

TKELOLocalCDDB& CacheOf(int64_t Discs, bool Indexed) {
  // The subscript adds an empty pointer for a new key, and the reference stays valid while the map
  // grows; the pointer is filled further down.
  auto& Cache = Caches()[{Discs, Indexed}];
  if (Cache) return *Cache;
  const auto File = BenchFolder() / ("CDDB-" + std::to_string(Discs) + (Indexed ? "-indexed" : "-plain") + ".db");
  {
    // Fills the tables with plain SQL instead of 100,000 calls of Add. The inner block destroys
    // this connection before the cache opens the same file.
    TKELOSQLiteDatabase Raw(UTF8ToText(File.string()));
    Raw.Execute(TKELOLocalCDDBQueryBuilder::CreateDisksTable);
    Raw.Execute(TKELOLocalCDDBQueryBuilder::CreateTracksTable);
    Raw.Execute(TKELOLocalCDDBQueryBuilder::CreateUnknownsTable);
    const std::u16string Count = IntToText(Discs);
    Raw.Transaction([&] {
      Raw.Execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + Count +
                  u") INSERT INTO DISCS SELECT i, printf('%08x', i), 'Artist ' || i, 'Album ' || i, '2001', '' FROM n;");
      // Row i belongs to disc i / 10 + 1 and has track number i % 10: i = 25 is track 5 of disc 3.
      // For 1,000 discs the last row, 9999, is track 9 of disc 1000.
      Raw.Execute(u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  IntToText(Discs * TracksPerDisc - 1) + u") INSERT INTO TRACKS SELECT i / " + IntToText(TracksPerDisc) +
                  u" + 1, i % " + IntToText(TracksPerDisc) + u", '', 'Title ' || i FROM n;");
      // The leading "u" is no hex digit, so none of these IDs equals one from CDDBOf: the table is
      // full, yet a stored disc is never found in it.
      Raw.Execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + Count +
                  u") INSERT INTO UNKNOWNS SELECT i, printf('u%07x', i) FROM n;");
    });
  }
  Cache = std::make_unique<TKELOLocalCDDB>(UTF8ToText(File.string()));
  // The indexes are there once the cache has opened the file, so they can be dropped only
  // afterwards. A DROP INDEX without IF EXISTS fails when the name is unknown.
  if (!Indexed)
    Cache->Connection().Execute(
        u"DROP INDEX IDX_DISCS_CDDB; DROP INDEX IDX_TRACKS_DISKID_TRACK; DROP INDEX IDX_UNKNOWNS_CDDB;");
  return *Cache;
}

void BM_GetTrackInfo(benchmark::State& State) {
  TKELOLocalCDDB& Cache = CacheOf(State.range(0), State.range(1) != 0);
  // The disc stored last: a scan meets it at the very end.
  const TKELOCompactDiskID ID{CDDBOf(State.range(0)), u""};
  for (auto _ : State) {
    const auto Info = Cache.GetTrackInfo(ID, 7);
    if (!Info) State.SkipWithError("track not found");
    benchmark::DoNotOptimize(Info);
  }
}

void BM_IsUnknownDisk(benchmark::State& State) {
  TKELOLocalCDDB& Cache = CacheOf(State.range(0), State.range(1) != 0);
  // With no match to stop at, a search without the index has to read the whole table.
  const TKELOCompactDiskID ID{CDDBOf(State.range(0)), u""};  // stored, so not marked
  for (auto _ : State) {
    if (Cache.IsUnknownDisk(ID)) State.SkipWithError("disc marked unknown");
  }
}

void BM_Add(benchmark::State& State) {
  TKELOLocalCDDB& Cache = CacheOf(State.range(0), State.range(1) != 0);
  // Shared by all sizes and repetitions, so no ID is added twice. It starts at 0x3b9aca00, far
  // above the 100,000 discs stored beforehand.
  static std::atomic<int64_t> Next{1'000'000'000};
  for (auto _ : State) {
    TKELOCompactDisk Disk;
    Disk.ID = {CDDBOf(Next++), u""};
    Disk.Artist = u"New artist";
    Disk.Album = u"New album";
    for (int64_t Track = 0; Track < TracksPerDisc; ++Track) Disk.Tracks.Add(u"", u"New title");
    Cache.Add(Disk);
  }
}

void Sizes(benchmark::internal::Benchmark* Bench) {
  // The names become part of the benchmark's name, as in "discs:1000/indexed:1"; main builds the
  // same text to find the times.
  Bench->ArgNames({"discs", "indexed"})->ArgsProduct({{1000, 10000, 100000}, {1, 0}});
  Bench->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_GetTrackInfo)->Apply(Sizes)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_IsUnknownDisk)->Apply(Sizes)->ComputeStatistics("min", Fastest);
// Registered last: Add makes the shared caches grow, and the lookups should have run on the
// nominal sizes by then.
BENCHMARK(BM_Add)->Apply(Sizes)->ComputeStatistics("min", Fastest)->MinTime(0.2);

}  // namespace

int main(int ArgCount, char** ArgValues) {
  benchmark::Initialize(&ArgCount, ArgValues);
  // Real time, unlike CPU time, includes waiting for the disk.
  TFastestReporter Reporter(&TFastestReporter::Run::GetAdjustedRealTime);
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();

  std::printf("\nfastest time per call, microseconds\n%-18s %8s %12s %12s %12s\n", "operation", "indexes", "1,000",
              "10,000", "100,000");
  bool Flat = true;
  for (const char* Operation : {"BM_GetTrackInfo", "BM_IsUnknownDisk", "BM_Add"}) {
    for (const int Indexed : {1, 0}) {
      // A benchmark left out by a filter has time 0; its growth is then not printed and cannot
      // fail the check.
      double Times[3] = {};
      int Column = 0;
      for (const char* Discs : {"1000", "10000", "100000"})
        Times[Column++] = Reporter.Fastest(std::string(Operation) + "/discs:" + Discs + "/indexed:" + std::to_string(Indexed));
      // The 3 skips "BM_", so "BM_Add" is printed as "Add".
      std::printf("%-18s %8s %12.1f %12.1f %12.1f", Operation + 3, Indexed ? "yes" : "no", Times[0], Times[1], Times[2]);
      if (Times[0] > 0 && Times[2] > 0) std::printf("   x%.2f from 1,000 to 100,000", Times[2] / Times[0]);
      std::printf("\n");
      // Only the indexed track lookup decides the exit code: 10 to 19 microseconds is 1.9 and
      // passes, 10 to 21 is 2.1 and fails.
      if (Indexed && Times[0] > 0 && Times[2] > 0 && std::string(Operation) == "BM_GetTrackInfo")
        Flat = Times[2] / Times[0] <= 2.0;
    }
  }
  std::printf("indexed GetTrackInfo from 1,000 to 100,000 discs: %s 2x\n", Flat ? "within" : "ABOVE");
  // Closes the databases before their folder is removed, since Windows does not normally delete a
  // file that is open.
  Caches().clear();
  std::error_code Ignored;
  // With the error code passed in, a folder that cannot be removed raises nothing and leaves the
  // result as it is.
  std::filesystem::remove_all(BenchFolder(), Ignored);
  return Flat ? 0 : 1;
}
