// A whole simulated track played through the plugin module's registered decoder factory, as
// the player plays it: load, start, find the factory, open, ask format and size, read, seek.
#include <gtest/gtest.h>

#include "platform/bass/exports/KELOSimBASS.h"
#include "platform/bass/exports/KELOSimControl.h"
#include "platform/player/KELO.Player.h"
#include "sdk/apiDecoders.h"
#include "tests/playback/AudioTestSupport.h"
#include "tests/support/KeloPluginTest.h"

namespace {

// Four seconds and a bit: the last player-sized read is short.
constexpr int32_t TrackBytes = 4 * CDSecond + 7 * CDSector;
constexpr int32_t PlayerBufferSize = 16384;

class TPlaybackTest : public TKeloPluginTest {
 protected:
  void SetUp() override {
    TKeloPluginTest::SetUp();
    ASSERT_GE(KELOSim_AddDrive(LetterD, "ACME", "DVD-RW X1", "1.00"), 0);
    const int32_t Lengths[] = {CDSecond, DataTrack, TrackBytes};
    ASSERT_EQ(KELOSim_InsertDisc(LetterD, 3, Lengths), 1);
    ASSERT_EQ(StartPlugin(), S_OK);
  }
};

TEST_F(TPlaybackTest, DecoderFactoryAndFileFormatAreTheFirstRegistrations) {
  const std::vector<TPlayerRegistration> Registrations = Core->Registrations();
  ASSERT_GE(Registrations.size(), 2u);
  EXPECT_EQ(Registrations[0].ServiceIID, IKELOServiceAudioDecoders::IID);
  EXPECT_TRUE(Registrations[0].Object.Query<IKELOExtensionAudioDecoderOld>());
  EXPECT_EQ(Registrations[1].ServiceIID, IKELOServiceFileFormats::IID);
  const TKELOPtr<IKELOExtensionFileFormat> Format = Registrations[1].Object.Query<IKELOExtensionFileFormat>();
  ASSERT_TRUE(Format);
  TKELOPtr<IKELOString> Text;
  ASSERT_EQ(Format->GetExtList(Text.Put()), S_OK);
  EXPECT_EQ(PlayerTextOf(Text.Get()), u"*.cda;");
}

TEST_F(TPlaybackTest, AWholeTrackPlaysByteForByteAfterSeeksToo) {
  const auto Factory = Registered<IKELOExtensionAudioDecoderOld>(IKELOServiceAudioDecoders::IID);
  ASSERT_TRUE(Factory);
  const TKELOPtr<TPlayerString> Name = Core->NewString(u"D:\\AudioCD:03.cda");
  const TKELOPtr<TPlayerErrorInfo> ErrorInfo = Core->NewErrorInfo();
  TKELOPtr<IKELOAudioDecoder> Decoder;
  ASSERT_EQ(Factory->CreateDecoder(Name.Get(), 0, ErrorInfo.Get(), Decoder.Put()), S_OK);
  ASSERT_TRUE(Decoder);
  EXPECT_TRUE(ErrorInfo->Errors().empty());

  int32_t Rate = 0, Channels = 0, Format = 0;
  ASSERT_NE(Decoder->QueryStreamFormat(&Rate, &Channels, &Format), 0);
  EXPECT_EQ(Rate, 44100);
  EXPECT_EQ(Channels, 2);
  EXPECT_EQ(Format, KELO_SAMPLE_FORMAT_INT16);
  EXPECT_EQ(Decoder->QueryTotalBytes(), TrackBytes);
  EXPECT_EQ(Decoder->CanSeek(), KELO_TRUE);

  // Track index 2 is the third track, the one after the data track.
  EXPECT_EQ(ReadAndCheck(Decoder.Get(), 2, 0, PlayerBufferSize), TrackBytes);
  EXPECT_EQ(Decoder->QueryAvailableBytes(), 0);

  // The player seeks back (a whole frame, an odd byte, the start) and plays on to the end, from
  // the sample frame BASS lands on.
  for (const int64_t Asked : {int64_t{2 * CDSecond}, int64_t{TrackBytes / 3 + 1}, int64_t{0}}) {
    SCOPED_TRACE(Asked);
    const int64_t Target = Asked / 4 * 4;
    ASSERT_NE(Decoder->SeekToBytePosition(Asked), 0);
    EXPECT_EQ(Decoder->QueryBytePosition(), Target);
    EXPECT_EQ(ReadAndCheck(Decoder.Get(), 2, static_cast<uint64_t>(Target), PlayerBufferSize), TrackBytes - Target);
  }

  // While it plays, a second decoder waits unless forced.
  TKELOPtr<IKELOAudioDecoder> Second;
  EXPECT_EQ(Factory->CreateDecoder(Name.Get(), 0, ErrorInfo.Get(), Second.Put()), E_PENDING);
  Decoder = nullptr;
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
  EXPECT_EQ(Factory->CreateDecoder(Name.Get(), 0, ErrorInfo.Get(), Second.Put()), S_OK);
}

// The plugin decodes only, so it starts BASS on "no sound" and leaves the sound output to the
// player, whose own start of the default device must still succeed.
TEST_F(TPlaybackTest, BASSIsStartedOnNoSoundAndThePlayersOutputStaysFree) {
  const auto Factory = Registered<IKELOExtensionAudioDecoderOld>(IKELOServiceAudioDecoders::IID);
  ASSERT_TRUE(Factory);
  EXPECT_EQ(KELOSim_GetStartedDevices(), 0u);
  const TKELOPtr<TPlayerString> Name = Core->NewString(u"D:\\AudioCD:01.cda");
  TKELOPtr<IKELOAudioDecoder> Decoder;
  ASSERT_EQ(Factory->CreateDecoder(Name.Get(), 0, nullptr, Decoder.Put()), S_OK);

  EXPECT_EQ(KELOSim_GetStartedDevices(), 1u << 0);
  EXPECT_NE(BASS_Init(-1, 44100, 0, nullptr, nullptr), 0) << "BASS_ErrorGetCode " << BASS_ErrorGetCode();
}

}  // namespace
