// The CD-Text cache under eight threads asking at the same moment: each disc is read once and
// every request is answered.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bass/KELO.CDDA.BassCD.h"
#include "cdda/KELO.CDDA.DiskInfo.CDText.h"
#include "platform/bass/KELOSimControl.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

// Sets up one simulated drive with its disc, ID and text. A failing ASSERT leaves only this
// helper, not the test that called it.
void AddDisc(int32_t Letter, const char* CDDB, const std::string& Prefix, int32_t Tracks) {
  ASSERT_GE(KELOSim_AddDrive(Letter, "ACME", "CD", "1.0"), 0);
  const std::vector<int32_t> Lengths(static_cast<size_t>(Tracks), 176400);
  ASSERT_EQ(KELOSim_InsertDisc(Letter, Tracks, Lengths.data()), 1);
  ASSERT_EQ(KELOSim_SetDiscID(Letter, BASS_CDID_CDDB, CDDB), 1);
  // Entries are nul-terminated "NAME=value" strings; number 0 carries the album and tracks count
  // from 1. For prefix D the text begins "TITLE0=D album", then "TITLE1=D 1". The nuls inside are
  // why the size is passed along.
  std::string Text = "TITLE0=" + Prefix + " album";
  Text += '\0';
  for (int32_t Number = 1; Number <= Tracks; ++Number) {
    Text += "TITLE" + std::to_string(Number) + "=" + Prefix + " " + std::to_string(Number);
    Text += '\0';
  }
  ASSERT_EQ(KELOSim_SetCDText(Letter, Text.data(), static_cast<int32_t>(Text.size())), 1);
}

TEST(CDTextThreads, EightThreadsReadEachDiscOnce) {
  KELOSim_Reset();
  AddDisc(3, "aaaa0010", "D", 10);
  AddDisc(4, "bbbb0012", "E", 12);
  TKELOCDTextProvider Reader;

  std::atomic<int> Ready{0};
  std::atomic<int> Answered{0};
  std::atomic<int> Wrong{0};
  std::vector<std::thread> Threads;
  for (int Thread = 0; Thread < 8; ++Thread) {
    // Thread is captured by value because the loop changes it while earlier threads are running.
    Threads.emplace_back([&, Thread] {
      ++Ready;
      while (Ready.load() < 8) std::this_thread::yield();
      for (int Round = 0; Round < 50; ++Round) {
        // Neighbouring threads ask for different discs in the same round. Thread 3 in round 2 asks
        // for the second disc and track (21 + 2) % 12 = 11, whose title is "E 12", since tracks
        // are asked for from 0.
        const bool OnD = (Thread + Round) % 2 == 0;
        const int32_t Track = (Thread * 7 + Round) % (OnD ? 10 : 12);
        TKELOCompactDiskTrackSummary Info;
        // A failed request is not counted, so it shows as a total below 400.
        if (!Reader.GetTrackInfo(OnD ? u"aaaa0010" : u"bbbb0012", OnD ? 0 : 1, Track, Info)) continue;
        ++Answered;
        const std::u16string Prefix = OnD ? u"D" : u"E";
        if (Info.Title != Prefix + u" " + IntToText(Track + 1) || Info.Album != Prefix + u" album") ++Wrong;
      }
    });
  }
  for (std::thread& Thread : Threads) Thread.join();
  EXPECT_EQ(Answered.load(), 8 * 50);
  EXPECT_EQ(Wrong.load(), 0);
  // One text read per disc, however many of the 400 requests arrived at once.
  EXPECT_EQ(KELOSim_GetIDCallCount(BASS_CDID_TEXT), 2);
  KELOSim_Reset();
}

}  // namespace
