// Image drives used from several threads at once, as the player's threads use BASSCD: streams on
// different drives read while other threads ask for tracks and identifiers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/bass/exports/KELOSimBASS.h"
#include "platform/bass/exports/KELOSimControl.h"
#include "tests/image_drives/ImageDriveTestSupport.h"

namespace {

// Drive numbers run from 0 to 3, and each one gets a reading thread and a querying thread, eight
// in all.
constexpr int32_t Drives = 4;
// Length of both tracks on every disc, so each bin holds 800 sectors and track 2 starts at sector
// 400.
constexpr int32_t TrackSectors = 400;

TEST(ImageDriveThreads, ReadersAndQueriesAtOnce) {
  KELOSim_Reset();
  ASSERT_NE(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
  TTempFolder Folder;
  for (int32_t Drive = 0; Drive < Drives; ++Drive) {
    const std::string Name = Folder / ("disc" + std::to_string(Drive));
    WriteBin(Name + ".bin", 2 * TrackSectors);
    WriteText(Name + ".cue", "TITLE \"Disc\"\nFILE \"disc" + std::to_string(Drive) +
                                 ".bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                             "  TRACK 02 AUDIO\n    INDEX 01 " + MSF(TrackSectors) + "\n");
    Mount(LetterD + Drive, Name + ".cue");
  }
  // Read before the threads start. The sheets all lay out their tracks alike, so drive 0's
  // identifier is the expected one for every drive.
  const std::string CDDB = BASS_CD_GetID(0, BASS_CDID_CDDB);

  std::atomic<int32_t> Failures{0};
  std::vector<std::thread> Threads;
  for (int32_t Drive = 0; Drive < Drives; ++Drive) {
    // Drive is captured by value because the loop changes it while the thread runs; what is
    // captured by reference outlives the threads, which are joined below.
    Threads.emplace_back([&, Drive] {
      for (int32_t Round = 0; Round < 3; ++Round) {
        const DWORD Track = static_cast<DWORD>(Round % 2);
        const DWORD Handle = BASS_CD_StreamCreate(static_cast<DWORD>(Drive), Track, BASS_STREAM_DECODE);
        if (!Handle) {
          ++Failures;
          continue;
        }
        const std::vector<uint8_t> Data = ReadToEnd(Handle, 5000 + 1000 * static_cast<uint32_t>(Drive));
        // Track counts from 0, so track 1 must match the image from byte 400 * Sector on. The size
        // is compared first, so a short read fails without its content being looked at.
        if (Data.size() != size_t{TrackSectors} * Sector ||
            !MatchesImage(uint64_t{Track} * TrackSectors * Sector, Data.data(), Data.size()))
          ++Failures;
        BASS_StreamFree(Handle);
      }
    });
    Threads.emplace_back([&, Drive] {
      for (int32_t Round = 0; Round < 200; ++Round) {
        const auto Index = static_cast<DWORD>(Drive);
        const char* ID = BASS_CD_GetID(Index, BASS_CDID_CDDB);
        if (BASS_CD_GetTracks(Index) != 2 || BASS_CD_GetTrackLength(Index, 1) != DWORD{TrackSectors} * Sector ||
            !ID || CDDB != ID || !TagList(Index))
          ++Failures;
      }
    });
  }
  // The failure and live stream counts are final only once every thread has ended.
  for (std::thread& Thread : Threads) Thread.join();
  EXPECT_EQ(Failures.load(), 0);
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
  KELOSim_Reset();
}

}  // namespace
