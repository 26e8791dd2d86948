// BASS start-up as a fresh process sees it: the plugin has not started BASS yet. Kept in its
// own program, since BASS is started once per module and never again.
#include <atomic>
#include <latch>
#include <thread>

#include "bass/BASSAPI.h"
#include "cdda/KELO.CDDA.Plugin.AudioDecoder.h"
#include "sdk/apiWrappers.Core.h"
#include "tests/playback/AudioTestSupport.h"

namespace {

TEST(TBASSStartup, AFailedStartIsRetriedAndConcurrentFirstCreationsStartBASSOnce) {
  KELOSim_Reset();
  ASSERT_GE(KELOSim_AddDrive(LetterE, "ACME", "DVD-RW X1", "1.00"), 0);
  const int32_t Lengths[] = {CDSecond};
  ASSERT_EQ(KELOSim_InsertDisc(LetterE, 1, Lengths), 1);
  const TKELOPtr<TPlayerCore> Core = TPlayerCore::Create();
  TKELOAPIWrappers::Initialize(Core.Get());
  const TKELOPtr<IKELOExtensionAudioDecoderOld> Factory = Make<TKELOCDDADecoderExtension>();
  const TKELOPtr<TPlayerString> Name = TPlayerString::Create(u"E:\\AudioCD:01.cda");

  // BASS refuses to start: not reported by the start-up itself, but by the stream creation
  // that follows, with BASS's own code.
  ASSERT_EQ(KELOSim_FailCall(KELOSimFn_BASS_Init, 0, 1, 23), 1);
  const TKELOPtr<TPlayerErrorInfo> ErrorInfo = Core->NewErrorInfo();
  TKELOPtr<IKELOAudioDecoder> Refused;
  EXPECT_EQ(Factory->CreateDecoder(Name.Get(), 0, ErrorInfo.Get(), Refused.Put()), E_FAIL);
  ASSERT_EQ(ErrorInfo->Errors().size(), 1u);
  EXPECT_EQ(ErrorInfo->Errors()[0].Code, 8);
  EXPECT_EQ(ErrorInfo->Errors()[0].Message, u"BASS Decoder: BASS_Init has not been successfully called");
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_Init), 1);
  EXPECT_EQ(KELOSim_IsInitialized(), 0);

  // Eight threads create the first decoder at the same moment: BASS_Init runs once more, and
  // never again after it succeeded.
  KELOSim_ClearLog();
  constexpr int ThreadCount = 8;
  std::latch Start(ThreadCount);
  std::atomic<int> Created{0};
  std::atomic<int> Other{0};
  std::vector<std::thread> Threads;
  for (int i = 0; i < ThreadCount; ++i)
    Threads.emplace_back([&] {
      Start.arrive_and_wait();
      TKELOPtr<IKELOAudioDecoder> Decoder;
      const HRESULT Result = Factory->CreateDecoder(Name.Get(), 0, nullptr, Decoder.Put());
      if (Result == S_OK)
        ++Created;
      else if (Result != E_PENDING)
        ++Other;
    });
  for (std::thread& Thread : Threads) Thread.join();
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_Init), 1);
  EXPECT_EQ(KELOSim_IsInitialized(), 1);
  EXPECT_GE(Created.load(), 1);
  EXPECT_EQ(Other.load(), 0);

  TKELOPtr<IKELOAudioDecoder> Later;
  EXPECT_EQ(Factory->CreateDecoder(Name.Get(), 0, nullptr, Later.Put()), S_OK);
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_Init), 1);
  Later = nullptr;
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 0);
  TKELOAPIWrappers::Finalize();
  KELOSim_Reset();
}

}  // namespace
