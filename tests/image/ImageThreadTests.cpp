// One mounted image read from several threads at once: every read gives the bytes of its own
// place, whether the sectors come from raw files or from a sound file's one decoder.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <random>
#include <thread>

#include "tests/image/ImageTestSupport.h"

namespace {

TEST(ImageThreads, ReadsFromManyThreadsAtOnceEachGetTheirOwnBytes) {
  TTempFolder Folder;
  const std::vector<uint8_t> First = PatternPCM(11, 600), Second = PatternPCM(12, 600);
  WriteBytes(Folder / "one.bin", First);
  WriteSound(Folder / "two.flac", SF_FORMAT_FLAC, Second);
  WriteText(Folder / "disc.cue",
            "FILE one.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
            "FILE two.flac FLAC\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n");
  const auto Image = Mount(Folder / "disc.cue");
  ASSERT_TRUE(Image);
  std::vector<uint8_t> Disc = First;
  Disc.insert(Disc.end(), Second.begin(), Second.end());

  std::atomic<int32_t> Wrong{0}, Failed{0};
  std::vector<std::thread> Readers;
  for (uint32_t Seed = 0; Seed < 8; ++Seed) {
    Readers.emplace_back([&, Seed] {
      std::mt19937 Random(Seed);
      std::vector<uint8_t> Buffer(40 * Sector);
      for (int32_t Round = 0; Round < 150; ++Round) {
        const auto Count = static_cast<uint32_t>(Random() % 40 + 1);
        const auto From = static_cast<int32_t>(Random() % (1200 - Count + 1));
        if (Image->Read(From, Count, Buffer.data()) != TKELOImageReadResult::Done) {
          ++Failed;
          continue;
        }
        if (!std::equal(Buffer.begin(), Buffer.begin() + Count * Sector, Disc.begin() + size_t(From) * Sector)) ++Wrong;
      }
    });
  }
  for (std::thread& Reader : Readers) Reader.join();
  EXPECT_EQ(Failed.load(), 0);
  EXPECT_EQ(Wrong.load(), 0);
}

}  // namespace
