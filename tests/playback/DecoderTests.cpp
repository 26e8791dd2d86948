// The CD track decoder and its factory over simulated drives, as the player drives them.
#include "bass/BASSAPI.h"
#include "bass/KELO.CDDA.BassCD.h"
#include "cdda/KELO.CDDA.Plugin.AudioDecoder.h"
#include "sdk/apiWrappers.Core.h"
#include "tests/playback/AudioTestSupport.h"

namespace {

// Not a whole number of read buffers, so the last read is short.
constexpr int32_t FirstTrackBytes = 3 * CDSecond + CDSector;

// Drive E holds three tracks: 531552 bytes of audio, a data track, and 4704 bytes of audio. File
// names count tracks from 1, while the pattern functions and BASSCD count from 0, so
// "AudioCD:03.cda" is checked as track 2.
class TDecoderTest : public TAudioTest {
 protected:
  void SetUp() override {
    TAudioTest::SetUp();
    AddDriveWithDisc(LetterE, {FirstTrackBytes, DataTrack, 2 * CDSector});
  }

  // Opens track 1 of drive E and checks that it worked.
  TKELOPtr<IKELOAudioDecoder> OpenFirstTrack(uint32_t Flags = 0) {
    TKELOPtr<IKELOAudioDecoder> Decoder;
    // EXPECT and not ASSERT, because the fatal checks of GoogleTest need a function that returns
    // void. Callers therefore test the returned pointer before they use it.
    EXPECT_EQ(CreateDecoder(u"E:\\AudioCD:01.cda", Flags, nullptr, Decoder), S_OK);
    EXPECT_TRUE(Decoder);
    return Decoder;
  }

  // The last logged call of a BASS function.
  static KELOSimCall LastCall(int32_t Function) {
    KELOSimCall Entry{};
    // Walks from the newest entry back, so the first match is the latest call.
    for (int32_t i = KELOSim_GetCallLogCount() - 1; i >= 0; --i) {
      KELOSim_GetCallLogEntry(i, &Entry);
      if (Entry.Function == Function) return Entry;
    }
    // Reached only without a match. The entry returned then belongs to some other function or is
    // all zeros, and the added failure keeps the test from passing on it.
    ADD_FAILURE() << "no call of BASS function " << Function;
    return Entry;
  }
};

// A fresh decoder stands at byte 0, so the available bytes equal the total of 531552.
TEST_F(TDecoderTest, OpenedTrackReportsCDFormatSizeAndSeekability) {
  const TKELOPtr<IKELOAudioDecoder> Decoder = OpenFirstTrack();
  ASSERT_TRUE(Decoder);
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 1);
  int32_t Rate = 0, Channels = 0, Format = 0;
  EXPECT_NE(Decoder->QueryStreamFormat(&Rate, &Channels, &Format), 0);
  EXPECT_EQ(Rate, 44100);
  EXPECT_EQ(Channels, 2);
  EXPECT_EQ(Format, KELO_SAMPLE_FORMAT_INT16);
  EXPECT_EQ(Decoder->CanSeek(), KELO_TRUE);
  EXPECT_EQ(Decoder->IsLiveSource(), KELO_FALSE);
  EXPECT_EQ(Decoder->QueryTotalBytes(), FirstTrackBytes);
  EXPECT_EQ(Decoder->QueryBytePosition(), 0);
  EXPECT_EQ(Decoder->QueryAvailableBytes(), FirstTrackBytes);
  const TKELOPtr<TPlayerFileInfo> Info = Core->NewFileInfo();
  EXPECT_EQ(Decoder->QueryFileInfo(Info.Get()), KELO_FALSE);
}

// Two rounds, because the options must be set again for each creation and not just for the first
// one in the process.
TEST_F(TDecoderTest, EveryCreationSetsTheCDOptionsInOrderAndTheChannelAttribute) {
  for (int Round = 0; Round < 2; ++Round) {
    // Empties the logs so that this round's entries start at index 0. The decoder of the previous
    // round is already released, so no force flag is needed.
    KELOSim_ClearLog();
    TKELOPtr<IKELOAudioDecoder> Decoder = OpenFirstTrack();
    ASSERT_EQ(KELOSim_GetConfigLogCount(), 3);
    const uint32_t Expected[3][2] = {{0x10200, 1}, {0x10201, 0}, {0x10203, 1}};
    for (int32_t i = 0; i < 3; ++i) {
      // The start values differ from what is expected, so an entry that was never filled in cannot
      // pass: 99 is neither 0 nor 1, and the float below starts at 1 where 0 is expected.
      uint32_t Option = 0, Value = 99;
      int32_t Succeeded = 0;
      ASSERT_EQ(KELOSim_GetConfigLogEntry(i, &Option, &Value, &Succeeded), 1);
      EXPECT_EQ(Option, Expected[i][0]);
      EXPECT_EQ(Value, Expected[i][1]);
    }
    ASSERT_EQ(KELOSim_GetAttributeLogCount(), 1);
    uint32_t Handle = 0, Attribute = 0;
    float Value = 1.0f;
    int32_t Succeeded = 0;
    ASSERT_EQ(KELOSim_GetAttributeLogEntry(0, &Handle, &Attribute, &Value, &Succeeded), 1);
    EXPECT_EQ(Handle, KELOSim_GetLastStreamHandle());
    EXPECT_EQ(Attribute, 0x13001u);
    EXPECT_EQ(Value, 0.0f);
    // The stream was opened for decoding.
    const KELOSimCall Create = LastCall(KELOSimFn_BASS_CD_StreamCreate);
    // Drive E is the first one added, so its index is 0, and the name's track 01 becomes track
    // index 0.
    EXPECT_EQ(Create.Argument0, 0u);
    EXPECT_EQ(Create.Argument1, 0u);
    EXPECT_EQ(Create.Argument2, 0x200000u);
  }
}

// With 16384-byte reads the track takes 32 full blocks and a last one of 7264 bytes. The read
// after that gets 0 and puts the decoder into its finished state, which only a successful seek
// ends.
TEST_F(TDecoderTest, ReadingToTheEndDeliversThePatternThenFinishes) {
  const TKELOPtr<IKELOAudioDecoder> Decoder = OpenFirstTrack();
  ASSERT_TRUE(Decoder);
  EXPECT_EQ(ReadAndCheck(Decoder.Get(), 0, 0, 16384), FirstTrackBytes);
  // Finished: nothing available, and further reads answer 0 without asking BASS.
  EXPECT_EQ(Decoder->QueryAvailableBytes(), 0);
  // Counted after the end was reached, so one more call into BASS would show as a difference.
  const int32_t Reads = KELOSim_GetCallCount(KELOSimFn_BASS_ChannelGetData);
  uint8_t Byte = 0;
  EXPECT_EQ(Decoder->ReadData(&Byte, 1), 0);
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_ChannelGetData), Reads);
  // A successful seek starts over.
  EXPECT_NE(Decoder->SeekToBytePosition(0), 0);
  EXPECT_EQ(Decoder->QueryAvailableBytes(), FirstTrackBytes);
  EXPECT_EQ(ReadAndCheck(Decoder.Get(), 0, 0, 65536), FirstTrackBytes);
}

TEST_F(TDecoderTest, SeeksPassTheScanFlagAndReadOnFromThere) {
  const TKELOPtr<IKELOAudioDecoder> Decoder = OpenFirstTrack();
  ASSERT_TRUE(Decoder);
  std::vector<uint8_t> Buffer(5000);
  ASSERT_EQ(Decoder->ReadData(Buffer.data(), 5000), 5000);
  // The targets go forward to 352800, back to 1000, and to 531548, the last sample frame.
  for (const int64_t Target : {int64_t{2 * CDSecond}, int64_t{1000}, int64_t{FirstTrackBytes - 4}}) {
    SCOPED_TRACE(Target);
    ASSERT_NE(Decoder->SeekToBytePosition(Target), 0);
    const KELOSimCall Seek = LastCall(KELOSimFn_BASS_ChannelSetPosition);
    EXPECT_EQ(Seek.Argument1, static_cast<uint64_t>(Target));
    EXPECT_EQ(Seek.Argument2, 0x40000000u);
    EXPECT_EQ(Decoder->QueryBytePosition(), Target);
    // Halfway through, what is available is what is left.
    EXPECT_EQ(Decoder->QueryAvailableBytes(), FirstTrackBytes - Target);
    const int32_t Read = Decoder->ReadData(Buffer.data(), 5000);
    // At the last target only 4 bytes are left, so min(5000, 4) expects a short read.
    ASSERT_EQ(Read, std::min<int64_t>(5000, FirstTrackBytes - Target));
    EXPECT_TRUE(MatchesPattern(0, static_cast<uint64_t>(Target), Buffer.data(), static_cast<size_t>(Read)));
  }
}

// Only a seek that BASS accepts may clear the finished state. Otherwise the player would start
// reading again from a position it never asked for.
TEST_F(TDecoderTest, AFailedSeekKeepsTheFinishedState) {
  // Finished in the middle of the track, so that a wrongly cleared state would show.
  KELOSim_FailReadAt(CDSecond, 12);
  const TKELOPtr<IKELOAudioDecoder> Decoder = OpenFirstTrack();
  ASSERT_TRUE(Decoder);
  // The injected read error at byte 176400 looks like an early end to the caller: one second of
  // data, then 0.
  ASSERT_EQ(ReadAndCheck(Decoder.Get(), 0, 0, 65536), CDSecond);
  ASSERT_EQ(KELOSim_FailCall(KELOSimFn_BASS_ChannelSetPosition, 0, 1, 7), 1);
  EXPECT_EQ(Decoder->SeekToBytePosition(0), 0);
  // BASS still stands in mid-track, so a cleared state would show up here as 531552 - 176400 =
  // 355152 bytes.
  EXPECT_EQ(Decoder->QueryAvailableBytes(), 0);
  const int32_t Reads = KELOSim_GetCallCount(KELOSimFn_BASS_ChannelGetData);
  uint8_t Byte = 0;
  EXPECT_EQ(Decoder->ReadData(&Byte, 1), 0);
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_ChannelGetData), Reads);
}

// Such counts must be stopped before they reach BASS, which takes the length as an unsigned value
// with flags in its upper bits. Passed on, -1 would set all of those flags, and 0 would be a query
// and not a read.
TEST_F(TDecoderTest, CountsOfZeroOrLessReadNothingAndChangeNothing) {
  const TKELOPtr<IKELOAudioDecoder> Decoder = OpenFirstTrack();
  ASSERT_TRUE(Decoder);
  uint8_t Buffer[16] = {};
  for (const int32_t Count : {0, -1, INT32_MIN}) EXPECT_EQ(Decoder->ReadData(Buffer, Count), 0) << Count;
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_ChannelGetData), 0);
  // Not finished by them: the track still reads from its start.
  EXPECT_EQ(Decoder->QueryAvailableBytes(), FirstTrackBytes);
  ASSERT_EQ(Decoder->ReadData(Buffer, 16), 16);
  EXPECT_TRUE(MatchesPattern(0, 0, Buffer, 16));
}

// The bytes before the bad spot must all arrive: the failure is at 176400 + 1234 = 177634, which
// is also the total that ReadAndCheck returns.
TEST_F(TDecoderTest, AReadFailingInTheMiddleFinishesUntilASeekGoesOn) {
  const uint64_t FailAt = CDSecond + 1234;
  KELOSim_FailReadAt(FailAt, 12);
  const TKELOPtr<IKELOAudioDecoder> Decoder = OpenFirstTrack();
  ASSERT_TRUE(Decoder);
  EXPECT_EQ(ReadAndCheck(Decoder.Get(), 0, 0, 16384), static_cast<int64_t>(FailAt));
  EXPECT_EQ(Decoder->QueryAvailableBytes(), 0);
  // The player may seek past the bad spot and go on, from the sample frame BASS lands on.
  const uint64_t Resume = (FailAt + CDSector) / 4 * 4;
  // The request is 177634 + 2352 = 179986, in the middle of a 4-byte sample frame. BASS lands on
  // 179984, and the position and the pattern offset must follow that, not the request. The rest of
  // the track is then 351568 bytes.
  ASSERT_NE(Decoder->SeekToBytePosition(static_cast<int64_t>(FailAt) + CDSector), 0);
  EXPECT_EQ(Decoder->QueryBytePosition(), static_cast<int64_t>(Resume));
  EXPECT_EQ(ReadAndCheck(Decoder.Get(), 0, Resume, 16384), FirstTrackBytes - int64_t(Resume));
}

TEST_F(TDecoderTest, UnknownLengthMeansNoSizeNoSeekingAndAMegabyteAvailable) {
  // A stream that reports length 0, and one whose length BASS cannot tell.
  for (const bool Fails : {false, true}) {
    SCOPED_TRACE(Fails ? "length fails" : "length 0");
    if (Fails)
      ASSERT_EQ(KELOSim_FailCall(KELOSimFn_BASS_ChannelGetLength, 0, -1, 37), 1);
    else
      KELOSim_OverrideLength(1, 0);
    {
      // The inner block releases the decoder before the next round, which opens one without the
      // force flag and would get E_PENDING otherwise.
      const TKELOPtr<IKELOAudioDecoder> Decoder = OpenFirstTrack();
      ASSERT_TRUE(Decoder);
      EXPECT_EQ(Decoder->QueryTotalBytes(), 0);
      EXPECT_EQ(Decoder->CanSeek(), KELO_FALSE);
      // With no length to subtract from, the decoder answers a fixed 1048576 bytes until a read
      // meets the end.
      EXPECT_EQ(Decoder->QueryAvailableBytes(), 0x100000);
      // The data still ends where the track does.
      EXPECT_EQ(ReadAndCheck(Decoder.Get(), 0, 0, 16384), FirstTrackBytes);
      EXPECT_EQ(Decoder->QueryAvailableBytes(), 0);
    }
    KELOSim_ClearFailures();
  }
}

// BASS reports a failed position query with all bits set, which reads as -1 when signed. The
// available bytes are the total minus the position, so 531552 - (-1) gives 531553, one more than
// the track holds.
TEST_F(TDecoderTest, UnknownPositionIsPassedOnUnclamped) {
  const TKELOPtr<IKELOAudioDecoder> Decoder = OpenFirstTrack();
  ASSERT_TRUE(Decoder);
  ASSERT_EQ(KELOSim_FailCall(KELOSimFn_BASS_ChannelGetPosition, 0, -1, 5), 1);
  EXPECT_EQ(Decoder->QueryBytePosition(), -1);
  EXPECT_EQ(Decoder->QueryAvailableBytes(), FirstTrackBytes + 1);
}

TEST_F(TDecoderTest, FormatFailureWritesNothing) {
  const TKELOPtr<IKELOAudioDecoder> Decoder = OpenFirstTrack();
  ASSERT_TRUE(Decoder);
  ASSERT_EQ(KELOSim_FailCall(KELOSimFn_BASS_ChannelGetInfo, 0, 1, 5), 1);
  // -5 is no valid answer for any of the three, so a write on the failure path would show.
  int32_t Rate = -5, Channels = -5, Format = -5;
  EXPECT_EQ(Decoder->QueryStreamFormat(&Rate, &Channels, &Format), 0);
  EXPECT_EQ(Rate, -5);
  EXPECT_EQ(Channels, -5);
  EXPECT_EQ(Format, -5);
}

// The decoder owns its stream: dropping the last reference must free the very handle that the
// creation received, and lower the open-decoder count.
TEST_F(TDecoderTest, ReleasingTheDecoderFreesItsStreamThenTheCount) {
  TKELOPtr<IKELOAudioDecoder> Decoder = OpenFirstTrack();
  ASSERT_TRUE(Decoder);
  const uint32_t Handle = KELOSim_GetLastStreamHandle();
  EXPECT_EQ(KELOSim_GetLiveStreams(), 1);
  Decoder = nullptr;
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
  EXPECT_EQ(KELOSim_GetStreamsFreed(), 1);
  EXPECT_EQ(LastCall(KELOSimFn_BASS_StreamFree).Argument0, Handle);
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 0);
}

TEST_F(TDecoderTest, OneDecoderAtATimeUnlessForced) {
  TKELOPtr<IKELOAudioDecoder> First = OpenFirstTrack();
  ASSERT_TRUE(First);
  const TKELOPtr<TPlayerErrorInfo> ErrorInfo = Core->NewErrorInfo();
  TKELOPtr<IKELOAudioDecoder> Second;
  // Only bit 0x1000 forces; other bits do not.
  EXPECT_EQ(CreateDecoder(u"E:\\AudioCD:03.cda", ~KELO_DECODER_FLAG_FORCE_CREATE, ErrorInfo.Get(), Second), E_PENDING);
  EXPECT_FALSE(Second);
  // The refusal comes before BASS is asked for a stream: one stream was created in all, the error
  // object stays empty, and E_PENDING is the only sign.
  EXPECT_EQ(KELOSim_GetStreamsCreated(), 1);
  EXPECT_TRUE(ErrorInfo->Errors().empty());
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 1);

  EXPECT_EQ(CreateDecoder(u"E:\\AudioCD:03.cda", KELO_DECODER_FLAG_FORCE_CREATE, ErrorInfo.Get(), Second), S_OK);
  ASSERT_TRUE(Second);
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 2);
  // Track 3 holds 4704 bytes, so this takes one read of 4096 and one of 608.
  EXPECT_EQ(ReadAndCheck(Second.Get(), 2, 0, 4096), 2 * CDSector);

  // Both must go: a creation without the force flag works again only when the count is back to 0,
  // as the last line checks.
  First = nullptr;
  Second = nullptr;
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 0);
  EXPECT_TRUE(OpenFirstTrack());
}

// The drive serves one stream: a forced decoder on it takes the stream of the live one, which
// answers as a failed stream from then on and frees nothing when released. On another drive both play.
TEST_F(TDecoderTest, AForcedDecoderOnTheSameDriveTakesTheOlderOnesStream) {
  // Drive D gets a single track of 176400 bytes for the round in which both decoders play.
  AddDriveWithDisc(LetterD, {CDSecond});
  for (const bool SameDrive : {true, false}) {
    SCOPED_TRACE(SameDrive ? "same drive" : "other drive");
    TKELOPtr<IKELOAudioDecoder> First = OpenFirstTrack();
    ASSERT_TRUE(First);
    std::vector<uint8_t> Buffer(4096);
    // Moves the first decoder to byte 4096. On separate drives it must go on from there
    // undisturbed and deliver the other 527456 bytes.
    ASSERT_EQ(First->ReadData(Buffer.data(), 4096), 4096);

    TKELOPtr<IKELOAudioDecoder> Second;
    ASSERT_EQ(CreateDecoder(SameDrive ? u"E:\\AudioCD:03.cda" : u"D:\\AudioCD:01.cda", KELO_DECODER_FLAG_FORCE_CREATE,
                            nullptr, Second),
              S_OK);
    EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 2);
    if (SameDrive) {
      // The loss shows at once, without a read in between. The failed seek must not revive the
      // decoder, so the read after it still answers 0.
      EXPECT_EQ(First->QueryAvailableBytes(), 0);
      EXPECT_EQ(First->ReadData(Buffer.data(), 4096), 0);
      EXPECT_EQ(First->QueryTotalBytes(), 0);
      EXPECT_EQ(First->QueryBytePosition(), -1);
      EXPECT_EQ(First->SeekToBytePosition(0), KELO_FALSE);
      EXPECT_EQ(First->ReadData(Buffer.data(), 4096), 0);
      EXPECT_EQ(ReadAndCheck(Second.Get(), 2, 0, 4096), 2 * CDSector);
    } else {
      EXPECT_EQ(ReadAndCheck(First.Get(), 0, 4096, 4096), FirstTrackBytes - 4096);
      EXPECT_EQ(ReadAndCheck(Second.Get(), 0, 0, 4096), CDSecond);
    }

    // Released, the older decoder frees what it still has (nothing when its stream is gone).
    const int32_t FreeCalls = KELOSim_GetCallCount(KELOSimFn_BASS_StreamFree);
    First = nullptr;
    EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_StreamFree), FreeCalls + (SameDrive ? 0 : 1));
    EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 1);
    // In both rounds the one stream left is the second decoder's: releasing the first must not
    // free it.
    EXPECT_EQ(KELOSim_GetLiveStreams(), 1);
    Second = nullptr;
    EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
    EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 0);
  }
}

// A count above what BASS's length field holds as bytes reads PCM, never the floats or fixed
// point its flag bits would ask for.
TEST_F(TDecoderTest, ACountBeyondTheLengthFieldReadsPlainSamples) {
  const TKELOPtr<IKELOAudioDecoder> Decoder = OpenFirstTrack();
  ASSERT_TRUE(Decoder);
  // The track ends long before any of these counts, so the buffer needs only the track's bytes.
  for (const int32_t Count : {0x0FFFFFFD, 0x10000000, 0x4000FFFF, 0x7FFFFFFF}) {
    SCOPED_TRACE(Count);
    // Each pass runs into the end of the track and finishes the decoder, so the next one needs a
    // seek before it can read.
    ASSERT_NE(Decoder->SeekToBytePosition(0), 0);
    std::vector<uint8_t> Buffer(FirstTrackBytes);
    ASSERT_EQ(Decoder->ReadData(Buffer.data(), Count), FirstTrackBytes);
    EXPECT_TRUE(MatchesPattern(0, 0, Buffer.data(), Buffer.size()));
    // 0x0FFFFFFC is the largest multiple of 4 below the flag bits, and each of these counts is cut
    // down to it. Passed on as it is, 0x4000FFFF would mean float samples and a length of 65535.
    EXPECT_EQ(LastCall(KELOSimFn_BASS_ChannelGetData).Argument2, 0x0FFFFFFCu);
  }
}

TEST_F(TDecoderTest, NamesThatAreNoTrackURIsFailWithoutTouchingAnything) {
  const TKELOPtr<TPlayerErrorInfo> ErrorInfo = Core->NewErrorInfo();
  // An ordinary file, an empty name, track number 0 and a drive letter that does not exist.
  for (const char16_t* Name : {u"C:\\music\\song.mp3", u"", u"E:\\AudioCD:00.cda", u"Q:\\AudioCD:01.cda"}) {
    SCOPED_TRACE(PlayerUTF8(Name));
    TKELOPtr<IKELOAudioDecoder> Decoder;
    EXPECT_EQ(CreateDecoder(Name, 0, ErrorInfo.Get(), Decoder), E_FAIL);
    EXPECT_FALSE(Decoder);
  }
  TKELOPtr<IKELOAudioDecoder> Decoder;
  // Calls the factory directly, because the fixture's CreateDecoder always wraps the name in a
  // string object and so cannot pass null.
  EXPECT_EQ(Factory->CreateDecoder(nullptr, 0, ErrorInfo.Get(), Decoder.Put()), E_FAIL);
  EXPECT_TRUE(ErrorInfo->Errors().empty());
  // SetUp called BASS_Init itself but cleared the log afterwards, so 0 means that the factory made
  // none of these calls.
  for (const int32_t Function : {KELOSimFn_BASS_Init, KELOSimFn_BASS_SetConfig, KELOSimFn_BASS_CD_StreamCreate})
    EXPECT_EQ(KELOSim_GetCallCount(Function), 0) << Function;
}

// These names are valid track names, so the refusal comes from BASSCD and is recorded, unlike the
// names in the test above. Track 4 is past the end of the disc, track 2 holds data, and drive F is
// empty.
TEST_F(TDecoderTest, TracksBASSCDRefusesAreReportedWithBASSCodes) {
  struct TCase {
    const char16_t* Name;
    int32_t Code;
    const char16_t* Message;
  };
  // A drive added without inserting a disc, which gives code 12.
  ASSERT_GE(KELOSim_AddDrive(LetterF, "ACME", "Empty", "1.00"), 0);
  const TCase Cases[] = {
      {u"E:\\AudioCD:04.cda", 13, u"BASS Decoder: Invalid CD track number"},
      {u"E:\\AudioCD:02.cda", 17, u"BASS Decoder: Its not an audio track"},
      {u"F:\\AudioCD:01.cda", 12, u"BASS Decoder: No CD in drive"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(PlayerUTF8(Case.Name));
    // A new object for each case, so the single error counted below belongs to that case.
    const TKELOPtr<TPlayerErrorInfo> ErrorInfo = Core->NewErrorInfo();
    TKELOPtr<IKELOAudioDecoder> Decoder;
    EXPECT_EQ(CreateDecoder(Case.Name, 0, ErrorInfo.Get(), Decoder), E_FAIL);
    EXPECT_FALSE(Decoder);
    const std::vector<TPlayerRecordedError> Errors = ErrorInfo->Errors();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].Code, Case.Code);
    EXPECT_EQ(Errors[0].Message, Case.Message);
    // A refused creation gives its reservation back.
    EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 0);
  }
}

// Track 2 is a data track, so the creation is refused and goes on to report it. The report then
// fails itself, which turns E_FAIL into E_UNEXPECTED. If the reservation were kept on this path,
// later creations without the force flag would answer E_PENDING.
TEST_F(TDecoderTest, AnErrorWhileReportingStillReleasesTheReservation) {
  // The host cannot make the message string.
  for (const bool FailSetData : {false, true}) {
    SCOPED_TRACE(FailSetData ? "SetData fails" : "NewObject fails");
    if (FailSetData)
      Core->Faults().FailAlways(TPlayerCallSite::StringSetData);
    else
      Core->Faults().FailAlways(TPlayerCallSite::NewObject, IKELOString::IID);
    const TKELOPtr<TPlayerErrorInfo> ErrorInfo = Core->NewErrorInfo();
    TKELOPtr<IKELOAudioDecoder> Decoder;
    EXPECT_EQ(CreateDecoder(u"E:\\AudioCD:02.cda", 0, ErrorInfo.Get(), Decoder), E_UNEXPECTED);
    EXPECT_FALSE(Decoder);
    EXPECT_TRUE(ErrorInfo->Errors().empty());
    EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 0);
    // These faults last until they are cleared, so they must be switched off before the next round
    // arms its own.
    Core->Faults().ClearSwitches();
    // A creation without the force flag succeeds afterwards.
    EXPECT_TRUE(OpenFirstTrack());
  }
}

TEST_F(TDecoderTest, AnyBASSDecoderSeeksByBytesWithoutTheScanFlag) {
  const uint32_t Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  ASSERT_NE(Handle, 0u);
  // The decoder takes over the raw handle. Nothing here frees it, and TearDown expects no live
  // stream.
  const TKELOPtr<TKELOCustomBASSDecoder> Decoder = Make<TKELOCustomBASSDecoder>(TBASSStream(Handle), false);
  ASSERT_NE(Decoder->SeekToBytePosition(4), 0);
  // The CD decoder passes 0x40000000 at this place; the general one passes no flag.
  EXPECT_EQ(LastCall(KELOSimFn_BASS_ChannelSetPosition).Argument2, 0u);
  // A BASS decoder is no CD decoder: it is not counted.
  EXPECT_EQ(TKELOCDDADecoder::OpenDecoderCount(), 0);
}

// Runs without the fixture, so it has to store a core in the wrappers itself before the format is
// asked for its texts.
TEST(TCDDAFileFormat, AnswersDescriptionExtensionsAndFlags) {
  const TKELOPtr<TPlayerCore> Core = TPlayerCore::Create();
  TKELOAPIWrappers::Initialize(Core.Get());
  const TKELOPtr<TKELOCDDAFileFormat> Format = Make<TKELOCDDAFileFormat>();
  TKELOPtr<IKELOString> Text;
  ASSERT_EQ(Format->GetDescription(Text.Put()), S_OK);
  EXPECT_EQ(PlayerTextOf(Text.Get()), u"Compact Disk Digital Audio (CDDA)");
  ASSERT_EQ(Format->GetExtList(Text.Put()), S_OK);
  EXPECT_EQ(PlayerTextOf(Text.Get()), u"*.cda;");
  uint32_t Flags = 0;
  ASSERT_EQ(Format->GetFlags(&Flags), S_OK);
  EXPECT_EQ(Flags, 1u);
  // The wrappers must drop the core before the local reference to it goes out of scope.
  TKELOAPIWrappers::Finalize();
}

}  // namespace
