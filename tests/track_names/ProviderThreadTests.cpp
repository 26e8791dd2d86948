// Eight threads naming the tracks of two discs at once through the built plugin, through all
// three sources: every request is answered with the right names.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runtime/KELO.Runtime.Text.h"
#include "tests/track_names/ProviderTestSupport.h"

namespace {

using ProviderThreadTest = TProviderTest;

TEST_F(ProviderThreadTest, EightThreadsNameTwoDiscs) {
  // Disc D: CD-Text for tracks 1 to 3 of 6, the rest from the web service through the cache.
  // Disc E: no CD-Text, every track from the web service through the cache.
  constexpr int32_t TracksD = 6, TracksE = 8;
  AddDisc(LetterD, std::vector<int32_t>(TracksD, OneSecond), "d0d0d006", "disc-d-",
          {"TITLE0=Text album", "TITLE1=Text 1", "TITLE2=Text 2", "TITLE3=Text 3"});
  AddDisc(LetterE, std::vector<int32_t>(TracksE, OneSecond), "e0e0e008", "disc-e-");
  std::vector<std::string> WebD, WebE;
  for (int32_t Number = 1; Number <= TracksD; ++Number) WebD.push_back("Web D " + std::to_string(Number));
  for (int32_t Number = 1; Number <= TracksE; ++Number) WebE.push_back("Web E " + std::to_string(Number));
  Canned().SetAnswer(DiscURL(u"disc-d-"), DiscAnswer(ReleaseOne));
  Canned().SetAnswer(ReleaseURL(ReleaseOne), ReleaseAnswer("Artist D", "Album D", "2001", WebD));
  Canned().SetAnswer(DiscURL(u"disc-e-"), DiscAnswer(ReleaseTwo));
  Canned().SetAnswer(ReleaseURL(ReleaseTwo), ReleaseAnswer("Artist E", "Album E", "2002", WebE));
  ASSERT_EQ(StartPlugin(), S_OK);
  const auto Found = Provider();
  ASSERT_TRUE(Found);

  constexpr int Threads = 8, Rounds = 6;
  std::atomic<int> Ready{0}, Answered{0}, Wrong{0};
  std::vector<std::thread> Workers;
  for (int Thread = 0; Thread < Threads; ++Thread) {
    Workers.emplace_back([&, Thread] {
      ++Ready;
      while (Ready.load() < Threads) std::this_thread::yield();
      for (int Round = 0; Round < Rounds; ++Round) {
        for (int32_t Step = 0; Step < TracksD + TracksE; ++Step) {
          const int32_t Index = (Step + Thread * 3 + Round) % (TracksD + TracksE);
          const bool OnD = Index < TracksD;
          const int32_t Number = OnD ? Index + 1 : Index - TracksD + 1;
          const auto URI = Core->NewString(TrackURI(OnD ? u'D' : u'E', Number));
          const auto Info = Core->NewFileInfo();
          const HRESULT Result = CallSlot<HRESULT>(Found.Get(), 3, static_cast<IKELOString*>(URI.Get()),
                                                   static_cast<IKELOFileInfo*>(Info.Get()));
          if (Result != S_OK) continue;
          ++Answered;
          std::u16string Expected;
          if (OnD && Number <= 3)
            Expected = u"Text " + IntToText(Number);
          else
            Expected = (OnD ? u"Web D " : u"Web E ") + IntToText(Number);
          if (Info->Properties().Text(KELOFileInfoProperty::Title) != Expected) ++Wrong;
        }
      }
    });
  }
  for (std::thread& Worker : Workers) Worker.join();
  EXPECT_EQ(Answered.load(), Threads * Rounds * (TracksD + TracksE));
  EXPECT_EQ(Wrong.load(), 0);
  EXPECT_EQ(KELOSim_GetIDCallCount(4), 2);  // each disc's CD-Text read once

  // Requests for one disc may overlap and store it twice; every stored copy is whole.
  const TRows Stored = Discs();
  ASSERT_GE(Stored.size(), 2u);
  const TRows Rows = Tracks();
  size_t RowsD = 0, RowsE = 0;
  for (const TRows::value_type& Disc : Stored) (Disc[1] == u"d0d0d006" ? RowsD : RowsE) += 1;
  EXPECT_EQ(Rows.size(), RowsD * TracksD + RowsE * TracksE);
}

}  // namespace
