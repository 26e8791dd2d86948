/*
 * Brackets each audio test with a freshly reset simulated engine and a new decoder factory. Test
 * audio is a pattern computed from track number and byte offset, so no recorded data is needed:
 * ReadAndCheck pulls blocks from a decoder and hands each to MatchesPattern with its position in
 * the track.
 */
#include "tests/playback/AudioTestSupport.h"

#include "bass/BASSAPI.h"
#include "cdda/KELO.CDDA.Plugin.AudioDecoder.h"

void TAudioTest::SetUp() {
  KELOSim_Reset();
  // The plugin's started flag survives the reset; the engine's does not.
  ASSERT_NE(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
  KELOSim_ClearLog();
  TKeloStoredCoreTest::SetUp();
  Factory = Make<TKELOCDDADecoderExtension>();
}

void TAudioTest::TearDown() {
  // The fixture's own reference goes first. The counts are read before the reset at the end, which
  // empties the engine and would hide a stream left open.
  Factory = nullptr;
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 0);
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
  TKeloStoredCoreTest::TearDown();
  KELOSim_Reset();
}

void TAudioTest::AddDriveWithDisc(int32_t Letter, const std::vector<int32_t>& TrackLengths, const char* Vendor,
                                  const char* Product) {
  ASSERT_GE(KELOSim_AddDrive(Letter, Vendor, Product, "1.00"), 0);
  ASSERT_EQ(KELOSim_InsertDisc(Letter, static_cast<int32_t>(TrackLengths.size()), TrackLengths.data()), 1);
}

HRESULT TAudioTest::CreateDecoder(std::u16string_view FileName, uint32_t Flags, IKELOErrorInfo* ErrorInfo,
                                  TKELOPtr<IKELOAudioDecoder>& Decoder) {
  const TKELOPtr<TPlayerString> Name = TPlayerString::Create(std::u16string(FileName));
  return Factory->CreateDecoder(Name.Get(), Flags, ErrorInfo, Decoder.Put());
}

::testing::AssertionResult MatchesPattern(int32_t Track, uint64_t Offset, const uint8_t* Data, size_t Size) {
  std::vector<uint8_t> Expected(Size);
  KELOSim_FillPattern(Track, Offset, Expected.data(), static_cast<uint32_t>(Size));
  for (size_t i = 0; i < Size; ++i)
    if (Data[i] != Expected[i])
      return ::testing::AssertionFailure() << "track " << Track << " differs at byte " << Offset + i << ": read "
                                           << int(Data[i]) << ", pattern " << int(Expected[i]);
  return ::testing::AssertionSuccess();
}

int64_t ReadAndCheck(IKELOAudioDecoder* Decoder, int32_t Track, uint64_t Offset, int32_t BufferSize) {
  std::vector<uint8_t> Buffer(static_cast<size_t>(BufferSize));
  int64_t Total = 0;
  // Bounded, so a decoder that never reports the end fails instead of hanging.
  while (Total < (int64_t{1} << 30)) {
    const int32_t Read = Decoder->ReadData(Buffer.data(), BufferSize);
    // A negative answer also ends the loop, but is recorded as a failure.
    if (Read <= 0) {
      EXPECT_EQ(Read, 0);
      return Total;
    }
    EXPECT_LE(Read, BufferSize);
    // With Offset 2352 and reads of 1000 bytes, the second block is compared from 3352 on.
    EXPECT_TRUE(MatchesPattern(Track, Offset + static_cast<uint64_t>(Total), Buffer.data(), static_cast<size_t>(Read)));
    Total += Read;
  }
  // Reached once Total is 1 GiB, about 101 minutes of CD audio at 176400 bytes per second.
  ADD_FAILURE() << "ReadData never answered 0";
  return Total;
}
