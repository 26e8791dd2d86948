// The CD-Text cache under threads asking at the same moment: each disc is read once, every
// request is answered, and a drive that is slow to answer holds up requests for its own disc only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bass/KELO.CDDA.BassCD.h"
#include "cdda/KELO.CDDA.DiskInfo.CDText.h"
#include "platform/bass/exports/KELOSimControl.h"
#include "runtime/KELO.Runtime.Text.h"

namespace {

// Sets up a simulated drive with one disc, its CDDB identifier and its CD-Text. A failed ASSERT
// returns from this helper only; the calling test goes on.
void AddDisc(int32_t Letter, const char* CDDB, const std::string& Prefix, int32_t Tracks) {
  ASSERT_GE(KELOSim_AddDrive(Letter, "ACME", "CD", "1.0"), 0);
  const std::vector<int32_t> Lengths(static_cast<size_t>(Tracks), 176400);
  ASSERT_EQ(KELOSim_InsertDisc(Letter, Tracks, Lengths.data()), 1);
  ASSERT_EQ(KELOSim_SetDiscID(Letter, BASS_CDID_CDDB, CDDB), 1);
  std::string Text = "TITLE0=" + Prefix + " album";
  // Each entry ends with its own NUL, so the text's length is passed instead of relying on a
  // terminator. Prefix "D" with 10 tracks gives "TITLE0=D album", "TITLE1=D 1" and so on up to
  // "TITLE10=D 10".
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
    Threads.emplace_back([&, Thread] {
      // Start gate: no thread asks before all eight are running, so the first requests for an
      // unread disc fall close together.
      ++Ready;
      while (Ready.load() < 8) std::this_thread::yield();
      for (int Round = 0; Round < 50; ++Round) {
        const bool OnD = (Thread + Round) % 2 == 0;
        // Zero-based and kept within the disc by the remainder. Thread 3 in round 1 asks disc D
        // for (21 + 1) % 10 = 2, whose title is "D 3".
        const int32_t Track = (Thread * 7 + Round) % (OnD ? 10 : 12);
        const auto Info = Reader.GetTrackInfo(OnD ? u"aaaa0010" : u"bbbb0012", OnD ? 0 : 1, Track);
        // An empty answer is left uncounted and shows up below as fewer than 400 answers.
        if (!Info) continue;
        ++Answered;
        const std::u16string Prefix = OnD ? u"D" : u"E";
        if (Info->Title != Prefix + u" " + IntToText(Track + 1) || Info->Album != Prefix + u" album") ++Wrong;
      }
    });
  }
  for (std::thread& Thread : Threads) Thread.join();
  EXPECT_EQ(Answered.load(), 8 * 50);
  EXPECT_EQ(Wrong.load(), 0);
  // 400 requests may cost two text reads, one for each disc.
  EXPECT_EQ(KELOSim_GetIDCallCount(BASS_CDID_TEXT), 2);
  KELOSim_Reset();
}

// Drive 0 spins up until the test lets it go; drive 1 answers at once. Each request runs on a
// thread of its own and says when it has its answer.
class TSlowDriveTest : public ::testing::Test {
 protected:
  ~TSlowDriveTest() override {
    // Must come before the joins: a thread still waiting in Read would otherwise never end, for
    // instance after a failed ASSERT.
    LetTheSlowDriveAnswer();
    for (std::thread& Thread : FThreads) Thread.join();
  }

  const char* Read(int32_t ADisk) {
    // The written NUL ends the entry and the literal's own terminator follows it, so the list
    // closes with an empty string. Static storage keeps the pointer valid after Read returns.
    static const char FastText[] = "TITLE1=Fast one\0";
    static const char SlowText[] = "TITLE1=Slow one\0";
    if (ADisk == 1) return FastText;
    std::unique_lock<std::mutex> Guard(FLock);
    ++FSlowReads;
    FSlowReading = true;
    FChanged.notify_all();
    // Waiting gives FLock up, so other threads can report their answers meanwhile. Once FReleased
    // is set, later reads pass straight through.
    FChanged.wait(Guard, [this] { return FReleased; });
    return SlowText;
  }

  // The title of track 1 lands in ATitle, then ADone is set.
  void Ask(const char16_t* ACDDB, int32_t ADisk, std::u16string& ATitle, bool& ADone) {
    // ATitle and ADone are references into the caller and have to outlive the thread.
    FThreads.emplace_back([this, ACDDB, ADisk, &ATitle, &ADone] {
      const auto Info = FReader.GetTrackInfo(ACDDB, ADisk, 0);
      // Taken only after the lookup, because Read locks FLock itself on this same thread.
      const std::lock_guard<std::mutex> Guard(FLock);
      if (Info) ATitle = Info->Title;
      ADone = true;
      FChanged.notify_all();
    });
  }

  // Whether AFlag was set within the time.
  bool WaitFor(const bool& AFlag, std::chrono::milliseconds ATime) {
    // The flag is read under FLock, the lock it is set under.
    std::unique_lock<std::mutex> Guard(FLock);
    return FChanged.wait_for(Guard, ATime, [&AFlag] { return AFlag; });
  }

  void LetTheSlowDriveAnswer() {
    const std::lock_guard<std::mutex> Guard(FLock);
    FReleased = true;
    FChanged.notify_all();
  }

  std::mutex FLock;
  std::condition_variable FChanged;
  bool FSlowReading = false;
  bool FReleased = false;
  int FSlowReads = 0;
  // Declared after the lock and the flags that Read uses, so it is built after them and destroyed
  // before them.
  TKELOCDTextProvider FReader{[this](int32_t ADisk) { return Read(ADisk); }};
  std::vector<std::thread> FThreads;
};

TEST_F(TSlowDriveTest, ASlowDriveHoldsUpRequestsForItsOwnDiscOnly) {
  std::u16string SlowTitle, SameDiscTitle, OtherTitle;
  bool SlowDone = false, SameDiscDone = false, OtherDone = false;
  Ask(u"aaaa0001", 0, SlowTitle, SlowDone);
  // The second request for this disc must find the first one already inside the drive read.
  ASSERT_TRUE(WaitFor(FSlowReading, std::chrono::seconds(10)));
  Ask(u"aaaa0001", 0, SameDiscTitle, SameDiscDone);
  Ask(u"bbbb0001", 1, OtherTitle, OtherDone);

  EXPECT_TRUE(WaitFor(OtherDone, std::chrono::seconds(10))) << "a lookup on drive 1 waited for drive 0";
  // Expected to run out: a passing test spends the full 50 ms here.
  EXPECT_FALSE(WaitFor(SameDiscDone, std::chrono::milliseconds(50))) << "the same disc was answered unread";
  LetTheSlowDriveAnswer();
  ASSERT_TRUE(WaitFor(SlowDone, std::chrono::seconds(10)));
  ASSERT_TRUE(WaitFor(SameDiscDone, std::chrono::seconds(10)));

  const std::lock_guard<std::mutex> Guard(FLock);
  EXPECT_EQ(OtherTitle, u"Fast one");
  EXPECT_EQ(SlowTitle, u"Slow one");
  EXPECT_EQ(SameDiscTitle, u"Slow one");
  // The waiting request shared the first one's read instead of starting another.
  EXPECT_EQ(FSlowReads, 1);
}

}  // namespace
