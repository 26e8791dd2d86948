// Decoder creation from many player threads at once: one CD decoder at a time unless forced (a
// released one counts until its stream is freed), and the open-decoder count always back to 0.
#include <atomic>
#include <latch>
#include <thread>

#include "cdda/KELO.CDDA.Plugin.AudioDecoder.h"
#include "tests/playback/AudioTestSupport.h"

namespace {

constexpr int ThreadCount = 8;

class TConcurrencyTest : public TAudioTest {
 protected:
  void SetUp() override {
    TAudioTest::SetUp();
    AddDriveWithDisc(LetterE, {CDSecond, CDSecond});
  }

  // Runs Body(ThreadIndex) on ThreadCount threads released at the same moment.
  template <class TBody>
  static void RunTogether(TBody Body) {
    std::latch Start(ThreadCount);
    std::vector<std::thread> Threads;
    for (int i = 0; i < ThreadCount; ++i)
      Threads.emplace_back([&, i] {
        Start.arrive_and_wait();
        Body(i);
      });
    for (std::thread& Thread : Threads) Thread.join();
  }
};

// Also guards the per-drive creation lock of OpenCDStream: without it the forced creations below
// race on the drive's record of its current stream, which only ThreadSanitizer reports.
TEST_F(TConcurrencyTest, WhileOneDecoderLivesOnlyForcedCreationsSucceed) {
  TKELOPtr<IKELOAudioDecoder> First;
  ASSERT_EQ(CreateDecoder(u"E:\\AudioCD:01.cda", 0, nullptr, First), S_OK);

  std::atomic<int> Pending{0};
  RunTogether([&](int) {
    for (int Round = 0; Round < 20; ++Round) {
      TKELOPtr<IKELOAudioDecoder> Decoder;
      if (CreateDecoder(u"E:\\AudioCD:02.cda", 0, nullptr, Decoder) == E_PENDING && !Decoder) ++Pending;
    }
  });
  EXPECT_EQ(Pending.load(), ThreadCount * 20);
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 1);

  std::vector<TKELOPtr<IKELOAudioDecoder>> Forced(ThreadCount);
  std::atomic<int> Succeeded{0};
  RunTogether([&](int Index) {
    if (CreateDecoder(u"E:\\AudioCD:02.cda", KELO_DECODER_FLAG_FORCE_CREATE, nullptr, Forced[Index]) == S_OK &&
        Forced[Index])
      ++Succeeded;
  });
  EXPECT_EQ(Succeeded.load(), ThreadCount);
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), ThreadCount + 1);
  // The drive serves one stream: the creation that came last holds it, every other decoder
  // is finished and gives nothing back twice.
  EXPECT_EQ(KELOSim_GetLiveStreams(), 1);
  int Playing = 0;
  for (const auto& Decoder : Forced) Playing += Decoder->QueryAvailableBytes() > 0;
  EXPECT_EQ(Playing + (First->QueryAvailableBytes() > 0), 1);

  // Released on the threads that made them.
  const int32_t FreeCalls = KELOSim_GetCallCount(KELOSimFn_BASS_StreamFree);
  RunTogether([&](int Index) { Forced[Index] = nullptr; });
  First = nullptr;
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 0);
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_StreamFree), FreeCalls + 1);
  TKELOPtr<IKELOAudioDecoder> Later;
  EXPECT_EQ(CreateDecoder(u"E:\\AudioCD:01.cda", 0, nullptr, Later), S_OK);
}

// A released decoder keeps its place until BASS has freed its stream: a creation in between
// would put a second stream on the drive while the first is still open.
TEST_F(TConcurrencyTest, AReleasedDecoderHoldsItsPlaceUntilItsStreamIsFreed) {
  TKELOPtr<IKELOAudioDecoder> First;
  ASSERT_EQ(CreateDecoder(u"E:\\AudioCD:01.cda", 0, nullptr, First), S_OK);
  const uint32_t FirstStream = KELOSim_GetLastStreamHandle();

  ASSERT_EQ(KELOSim_HoldCalls(KELOSimFn_BASS_StreamFree, 1), 1);
  std::thread Releaser([&] { First = nullptr; });
  const bool Held = KELOSim_AwaitHeldCall(KELOSimFn_BASS_StreamFree, 10000) == 1;
  TKELOPtr<IKELOAudioDecoder> Meanwhile;
  const HRESULT Result = Held ? CreateDecoder(u"E:\\AudioCD:02.cda", 0, nullptr, Meanwhile) : E_UNEXPECTED;
  const uint32_t LastStream = KELOSim_GetLastStreamHandle();
  KELOSim_HoldCalls(KELOSimFn_BASS_StreamFree, 0);
  Releaser.join();

  ASSERT_TRUE(Held) << "the release never reached BASS_StreamFree";
  EXPECT_EQ(Result, E_PENDING);
  EXPECT_FALSE(Meanwhile);
  EXPECT_EQ(LastStream, FirstStream) << "a stream was opened while the first was being freed";
  Meanwhile = nullptr;
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 0);
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);

  // Once the stream is gone the place is free again.
  TKELOPtr<IKELOAudioDecoder> Later;
  EXPECT_EQ(CreateDecoder(u"E:\\AudioCD:02.cda", 0, nullptr, Later), S_OK);
}

TEST_F(TConcurrencyTest, RacingCreationsNeverOverlapAndLeaveTheCountAtZero) {
  std::atomic<int> Alive{0};
  std::atomic<int> MostAlive{0};
  std::atomic<int> Created{0};
  std::atomic<int> Other{0};
  RunTogether([&](int Index) {
    for (int Round = 0; Round < 200; ++Round) {
      TKELOPtr<IKELOAudioDecoder> Decoder;
      const HRESULT Result = CreateDecoder(Index % 2 ? u"E:\\AudioCD:01.cda" : u"E:\\AudioCD:02.cda", 0, nullptr, Decoder);
      if (Result == S_OK && Decoder) {
        ++Created;
        const int Now = ++Alive;
        int Most = MostAlive.load();
        while (Now > Most && !MostAlive.compare_exchange_weak(Most, Now)) {
        }
        uint8_t Buffer[256];
        Decoder->ReadData(Buffer, sizeof Buffer);
        --Alive;
        Decoder = nullptr;
      } else if (Result != E_PENDING || Decoder) {
        ++Other;
      }
    }
  });
  EXPECT_GT(Created.load(), 0);
  EXPECT_EQ(Other.load(), 0);
  // Without the force flag no two CD decoders ever lived at once.
  EXPECT_EQ(MostAlive.load(), 1);
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 0);
  EXPECT_EQ(KELOSim_GetStreamsCreated(), Created.load());
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
}

TEST_F(TConcurrencyTest, FailingCreationsOnManyThreadsReleaseTheirReservations) {
  // Track 3 does not exist: every creation that gets the reservation fails inside it.
  std::atomic<int> Unexpected{0};
  RunTogether([&](int) {
    for (int Round = 0; Round < 100; ++Round) {
      TKELOPtr<IKELOAudioDecoder> Decoder;
      const HRESULT Result = CreateDecoder(u"E:\\AudioCD:03.cda", 0, nullptr, Decoder);
      if (!(Result == E_FAIL || Result == E_PENDING) || Decoder) ++Unexpected;
    }
  });
  EXPECT_EQ(Unexpected.load(), 0);
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 0);
  TKELOPtr<IKELOAudioDecoder> Later;
  EXPECT_EQ(CreateDecoder(u"E:\\AudioCD:01.cda", 0, nullptr, Later), S_OK);
}

}  // namespace
