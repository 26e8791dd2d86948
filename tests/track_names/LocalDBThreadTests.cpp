// The local disc cache shared by several threads: a rollback on one thread never discards
// what another thread stored, and lookups see whole discs only.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cdda/KELO.CDDA.DiskInfo.LocalDB.h"
#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tests/track_names/LocalDBTestSupport.h"
#include "tests/track_names/MetadataTestSupport.h"

namespace {

// All threads share one cache object and so one connection. A rollback that was not kept apart
// from the other threads' work would take their rows with it, or let the reader see half a disc.
TEST(LocalDBThreads, RollbackOnOneThreadKeepsTheOthersRows) {
  TTempFolder Folder;
  const auto Cache = std::make_unique<TKELOLocalCDDB>(Folder.FileText("CDDB.db"));
  InstallFailingTitle(Cache->Connection(), u"boom");

  // The start gates wait for Writers + 3 = 9 threads: six writers, two failing ones and the
  // reader.
  constexpr int Writers = 6, DiscsEach = 15, TracksEach = 5;
  std::atomic<int> Ready{0}, Failures{0}, Unexpected{0}, PartialReads{0};
  std::vector<std::thread> Threads;
  // Two threads keep adding discs whose last track fails.
  for (int Thread = 0; Thread < 2; ++Thread) {
    Threads.emplace_back([&, Thread] {
      ++Ready;
      while (Ready.load() < Writers + 3) std::this_thread::yield();
      for (int Disc = 0; Disc < DiscsEach; ++Disc) {
        try {
          // With fewer than 100 discs per thread the numbers never meet: thread 1, disc 3 is
          // "bad103". The tracks "a" and "b" go in before "boom" fails, so there is something to
          // roll back.
          Cache->Add(*MakeDisc(u"bad" + IntToText(Thread * 100 + Disc), u"X", u"X", u"",
                               {{u"", u"a"}, {u"", u"b"}, {u"", u"boom"}}));
        } catch (const EKELOError&) {
          ++Failures;
        }
      }
    });
  }
  // Writers of good discs.
  for (int Thread = 0; Thread < Writers; ++Thread) {
    Threads.emplace_back([&, Thread] {
      ++Ready;
      while (Ready.load() < Writers + 3) std::this_thread::yield();
      for (int Disc = 0; Disc < DiscsEach; ++Disc) {
        TTrackNames Tracks;
        for (int Track = 0; Track < TracksEach; ++Track) Tracks.emplace_back(u"", u"t" + IntToText(Track));
        try {
          Cache->Add(*MakeDisc(u"good" + IntToText(Thread * 100 + Disc), u"A", u"B", u"", Tracks));
          Cache->IsUnknownDisk({u"good" + IntToText(Thread * 100 + Disc), u""});
        } catch (const EKELOError&) {
          // No good disc may fail, whatever the failing threads are doing at that moment.
          ++Unexpected;
        }
      }
    });
  }
  // A reader: a disc whose first track is found has all of its tracks.
  Threads.emplace_back([&] {
    ++Ready;
    while (Ready.load() < Writers + 3) std::this_thread::yield();
    for (int Pass = 0; Pass < 200; ++Pass) {
      // Pass 17 asks for writer 17 % 6 = 5 and disc 17 % 15 = 2, which is "good502".
      const std::u16string CDDB = u"good" + IntToText((Pass % Writers) * 100 + Pass % DiscsEach);
      // A disc that isn't stored yet is no error. The first track has to be asked for first: in
      // the other order, a disc stored between the two lookups would count as partial.
      if (Cache->GetTrackInfo({CDDB, u""}, 0) && !Cache->GetTrackInfo({CDDB, u""}, TracksEach - 1))
        ++PartialReads;
    }
  });
  for (std::thread& Thread : Threads) Thread.join();

  EXPECT_EQ(Failures.load(), 2 * DiscsEach);
  EXPECT_EQ(Unexpected.load(), 0);
  EXPECT_EQ(PartialReads.load(), 0);
  EXPECT_EQ(Cache->Connection().ExecuteInt64(u"SELECT COUNT(*) FROM DISCS;"),
            Writers * DiscsEach);  // failed Adds leave none
  // 6 * 15 * 5 = 450 tracks, with none left of the failed discs.
  EXPECT_EQ(Cache->Connection().ExecuteInt64(u"SELECT COUNT(*) FROM TRACKS;"), Writers * DiscsEach * TracksEach);
  for (int Thread = 0; Thread < Writers; ++Thread)
    for (int Disc = 0; Disc < DiscsEach; ++Disc)
      for (int Track = 0; Track < TracksEach; ++Track) {
        const auto Info = Cache->GetTrackInfo({u"good" + IntToText(Thread * 100 + Disc), u""}, Track);
        ASSERT_TRUE(Info);
        EXPECT_EQ(Info->Title, u"t" + IntToText(Track));
      }
}

}  // namespace
