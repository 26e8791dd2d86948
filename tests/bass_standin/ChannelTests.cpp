// Start-up, stream creation and the channel functions on CD streams.
#include <cstddef>
#include <set>

#include "tests/bass_standin/BassStandInTest.h"

namespace {

using Channels = BassStandIn;

// Runs the BASS calls against simulated drives and checks the returned values together with the
// error codes they leave behind. The tests start from a reset engine, add drives with discs, open
// decoding streams by drive and track number, then read, seek or query through the handle.
// Expected audio comes from Pattern, asked for the same track and offset, so a wrong position
// shows up as wrong bytes. The engine holds one current error code, so it is read before the next
// BASS call replaces it. Drives are numbered in letter order: with D and E present, D is 0 and E
// is 1.
constexpr int32_t TrackBytes = 3 * 176400 + 6;  // not a whole number of frames: the end is exact too

// The order of the three BASS_Init calls matters. The refused device has to leave the engine
// unstarted, or the next call would answer BASS_ERROR_ALREADY instead of succeeding.
TEST_F(Channels, StartUpAnswersAsTheVendorsDoes) {
  // Drives can be set up before the engine starts. This one holds a playable track, so the missing
  // start-up is the only reason left for the refusal below.
  AddDiscDrive(LetterD, {TrackBytes});
  EXPECT_EQ(BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
  EXPECT_EQ(BASS_Init(7, 44100, 0, nullptr, nullptr), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
  EXPECT_EQ(KELOSim_IsInitialized(), 0);

  EXPECT_NE(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), 0);
  EXPECT_EQ(KELOSim_IsInitialized(), 1);
  EXPECT_EQ(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
  // Refused calls count too: device 7, the success and the repeat make 3.
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_Init), 3);
}

TEST_F(Channels, StreamCreationRefusesWhatCannotBePlayed) {
  StartBass();
  // D becomes drive 0 and E drive 1, so 2 is the first number without a drive. D's tracks are 0
  // (audio) and 1 (data), so track 2 is the first past the end.
  AddDiscDrive(LetterD, {TrackBytes, -1});
  KELOSim_AddDrive(LetterE, "ACME", "Empty", "");
  // Each row spoils one thing and keeps the rest valid, so the error code can be traced to a
  // single cause.
  struct Case {
    const char* Name;
    DWORD Drive, Track, Flags;
    int32_t Error;
  } const Cases[] = {
      {"no such drive", 2, 0, BASS_STREAM_DECODE, BASS_ERROR_DEVICE},
      {"no disc", 1, 0, BASS_STREAM_DECODE, BASS_ERROR_NOCD},
      {"track past the end", 0, 2, BASS_STREAM_DECODE, BASS_ERROR_CDTRACK},
      {"data track", 0, 1, BASS_STREAM_DECODE, BASS_ERROR_NOTAUDIO},
      {"8-bit and float at once", 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_8BITS | BASS_SAMPLE_FLOAT,
       BASS_ERROR_ILLPARAM},
  };
  for (const auto& Each : Cases) {
    SCOPED_TRACE(Each.Name);
    EXPECT_EQ(BASS_CD_StreamCreate(Each.Drive, Each.Track, Each.Flags), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), Each.Error);
  }
  // A refused creation leaves no trace: neither the count nor the last handle moves, so both
  // describe real streams only.
  EXPECT_EQ(KELOSim_GetStreamsCreated(), 0);
  EXPECT_EQ(KELOSim_GetLastStreamHandle(), 0u);

  // The earlier refusals must not have claimed drive 0. Success also has to clear the error that
  // the last row left behind.
  const DWORD Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  EXPECT_NE(Handle, 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), 0);
  EXPECT_EQ(KELOSim_GetLastStreamHandle(), Handle);
  EXPECT_EQ(KELOSim_GetLiveStreams(), 1);
}

TEST_F(Channels, ChannelInfoWritesTheWholePublishedRecord) {
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes});
  const DWORD Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  ASSERT_NE(Handle, 0u);

  BASS_CHANNELINFO Info;
  // With this filling, a field the call forgets reads as 0xCCCCCCCC and cannot pass for a zero
  // that was really written.
  std::memset(&Info, 0xCC, sizeof Info);
  ASSERT_NE(BASS_ChannelGetInfo(Handle, &Info), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), 0);
  // Read back by offset, as a caller with its own declaration sees it.
  const auto* Bytes = reinterpret_cast<const uint8_t*>(&Info);
  // Copying four bytes out avoids reading the record through a pointer of another type, and works
  // at any offset.
  auto Word = [&](size_t Offset) {
    DWORD Value;
    std::memcpy(&Value, Bytes + Offset, sizeof Value);
    return Value;
  };
  EXPECT_EQ(Word(0), 44100u);
  EXPECT_EQ(Word(4), 2u);
  EXPECT_EQ(Word(8), BASS_STREAM_DECODE);
  EXPECT_EQ(Word(12), BASS_CTYPE_STREAM_CD);
  EXPECT_EQ(Word(16), 16u);
  EXPECT_EQ(Word(20), 0u);  // plugin
  EXPECT_EQ(Word(24), 0u);  // sample
  EXPECT_EQ(Info.filename, nullptr);
  // Everything after the last DWORD (padding on 64-bit, then the pointer) is written too.
  for (size_t Offset = 28; Offset < sizeof Info; ++Offset) EXPECT_EQ(Bytes[Offset], 0) << Offset;
#if defined(_WIN32) && !defined(_WIN64)
  // Seven DWORDs take 28 bytes and a 32-bit pointer 4 more. With 64-bit pointers the padding and
  // the wider pointer make it 40, hence the condition.
  EXPECT_EQ(sizeof Info, 32u);
#endif

  // The handle is still valid here, so the null record alone causes the refusal.
  EXPECT_EQ(BASS_ChannelGetInfo(Handle, nullptr), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

TEST_F(Channels, ReadingDeliversThePatternToTheExactEnd) {
  StartBass();
  // The stream is opened on the second track, behind a much shorter one. Code that took the first
  // track's length or pattern would fail at once.
  AddDiscDrive(LetterD, {2352, TrackBytes});
  const DWORD Handle = BASS_CD_StreamCreate(0, 1, BASS_STREAM_DECODE);
  ASSERT_NE(Handle, 0u);
  EXPECT_EQ(BASS_ChannelGetLength(Handle, BASS_POS_BYTE), QWORD{TrackBytes});

  uint64_t Position = 0;
  // One round of all five sizes is 70633 bytes. Seven rounds reach 494431, the next three reads
  // 498528, and the following request for 65536 gets just the 30678 bytes that are left.
  const uint32_t Chunks[] = {1, 3, 4093, 65536, 1000};  // odd sizes cut frames and samples
  for (size_t Round = 0; Position < TrackBytes; ++Round) {
    const uint32_t Want = Chunks[Round % std::size(Chunks)];
    const auto Got = Read(Handle, Want);
    // A request that crosses the end is cut to what remains and still counts as a success.
    const uint64_t Expected = std::min<uint64_t>(Want, TrackBytes - Position);
    ASSERT_EQ(Got.size(), Expected) << "at " << Position;
    ASSERT_EQ(Got, Pattern(1, Position, static_cast<uint32_t>(Expected))) << "at " << Position;
    Position += Got.size();
    EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), Position);
  }
  // The end is an error only once nothing is left to deliver, and the failed read must leave the
  // position where it was.
  uint8_t Byte;
  EXPECT_EQ(BASS_ChannelGetData(Handle, &Byte, 1), AllBits);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
  EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), QWORD{TrackBytes});
}

// Byte positions go down to a whole sample frame (4 bytes of 16-bit stereo) in both modes, and
// reading goes on from there.
TEST_F(Channels, SeeksLandOnWholeSampleFramesInBothModes) {
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes});
  const DWORD Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  // The targets cover a frame's start, its inside and the track's tail. 4097 lands on 4096;
  // TrackBytes - 777 lands one byte lower and leaves 778, enough for a full read; TrackBytes - 1
  // (529205) lands on 529204 and leaves 2.
  const QWORD Targets[] = {0, 1, 3, 4097, 176399, TrackBytes - 777, TrackBytes - 1};
  for (DWORD Mode : {BASS_POS_BYTE, BASS_POS_SCAN}) {
    for (QWORD Target : Targets) {
      SCOPED_TRACE(testing::Message() << "mode " << Mode << " to " << Target);
      ASSERT_NE(BASS_ChannelSetPosition(Handle, Target, Mode), 0);
      EXPECT_EQ(BASS_ErrorGetCode(), 0);
      // Integer division drops the remainder, so a target never moves forward: 176399 / 4 * 4 is
      // 176396.
      const QWORD Landed = Target / 4 * 4;
      EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), Landed);
      const auto Expected = static_cast<uint32_t>(std::min<QWORD>(777, TrackBytes - Landed));
      EXPECT_EQ(Read(Handle, 777), Pattern(0, Landed, Expected));
    }
  }
  // At the end (which lands on the last whole frame before it), past it, and in a unit the
  // stand-in has not.
  EXPECT_NE(BASS_ChannelSetPosition(Handle, TrackBytes, BASS_POS_SCAN), 0);
  // The track is 529206 bytes long, so its last frame starts at 529204 and just 2 of the 10 bytes
  // asked for exist.
  EXPECT_EQ(Read(Handle, 10).size(), size_t{TrackBytes % 4});
  EXPECT_EQ(BASS_ChannelSetPosition(Handle, TrackBytes + 1, BASS_POS_SCAN), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
  EXPECT_EQ(BASS_ChannelSetPosition(Handle, 0, 1), 0);  // BASS_POS_MUSIC_ORDER
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
  // The short read moved the position to the very end, past the last whole frame, and the two
  // refused seeks must not have moved it since.
  EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), QWORD{TrackBytes});
  // After the end a seek back lets reading go on.
  ASSERT_NE(BASS_ChannelSetPosition(Handle, 5, BASS_POS_SCAN), 0);
  // The seek to 5 went down to 4, which is why the pattern is taken from offset 4.
  EXPECT_EQ(Read(Handle, 64), Pattern(0, 4, 64));
}

TEST_F(Channels, RequestsOutsideTheBytesAndDataFunctionsFail) {
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes});
  const DWORD Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  // Failure is all bits set and not 0, because 0 is a valid length and a valid position.
  EXPECT_EQ(BASS_ChannelGetLength(Handle, 1), AllBits64);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
  EXPECT_EQ(BASS_ChannelGetPosition(Handle, 1), AllBits64);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
  EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_DECODE), 0u);  // same as bytes on a decoding channel
  uint8_t Buffer[16];
  EXPECT_EQ(BASS_ChannelGetData(Handle, Buffer, 0), AllBits);  // BASS_DATA_AVAILABLE
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
  EXPECT_EQ(BASS_ChannelGetData(Handle, Buffer, 0x80000000u), AllBits);  // an FFT, which the stand-in makes not
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
  EXPECT_EQ(BASS_ChannelGetData(Handle, nullptr, 16), AllBits);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
  // None of the refused reads may have used up any bytes.
  EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), 0u);
}

TEST_F(Channels, EveryChannelFunctionRejectsUnknownAndFreedHandles) {
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes});
  const DWORD Freed = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  ASSERT_NE(BASS_StreamFree(Freed), 0);
  EXPECT_EQ(KELOSim_GetStreamsFreed(), 1);
  // Zero is what a failed creation returns, the second was valid until a moment ago, and the third
  // lies far from the one handle this test received. All three must get the same answer.
  for (DWORD Handle : {DWORD{0}, Freed, Freed + 1000}) {
    SCOPED_TRACE(Handle);
    // Both stay unset because no call may get as far as filling them; the test never looks inside.
    BASS_CHANNELINFO Info;
    uint8_t Buffer[4];
    EXPECT_EQ(BASS_ChannelSetAttribute(Handle, 0x13001, 0.0f), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelGetInfo(Handle, &Info), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    // Failure values differ by function: lengths, positions and reads answer all bits set, the
    // others 0. A caller that tests for 0 everywhere would miss these.
    EXPECT_EQ(BASS_ChannelGetLength(Handle, BASS_POS_BYTE), AllBits64);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), AllBits64);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelSetPosition(Handle, 0, BASS_POS_BYTE), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelGetData(Handle, Buffer, 4), AllBits);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_StreamFree(Handle), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  }
  // The refused frees above must not be counted; only the first, real one is.
  EXPECT_EQ(KELOSim_GetStreamsFreed(), 1);
}

TEST_F(Channels, HandlesAreNeverReusedNotEvenAfterAReset) {
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes});
  std::set<DWORD> Seen;
  // Freeing in each round lets the drive accept the next stream, and gives the engine a released
  // number it might be tempted to hand out again.
  for (int Round = 0; Round < 1000; ++Round) {
    const DWORD Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(Handle, 0u);
    ASSERT_TRUE(Seen.insert(Handle).second) << "handle " << Handle << " came twice";
    ASSERT_NE(BASS_StreamFree(Handle), 0);
  }
  // This stream is left open on purpose, so that the reset has to end it.
  const DWORD BeforeReset = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  KELOSim_Reset();
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
  // The reset drops start-up and drives alike, so both are needed again. The new disc has the same
  // layout, yet the old handle must not attach itself to it.
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes});
  EXPECT_EQ(BASS_ChannelGetLength(BeforeReset, BASS_POS_BYTE), AllBits64);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  EXPECT_FALSE(Seen.count(BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE)));
}

TEST_F(Channels, AStreamStopsWorkingWhenItsDiscGoes) {
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes});
  AddDiscDrive(LetterE, {TrackBytes});
  const DWORD OnD = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  const DWORD OnE = BASS_CD_StreamCreate(1, 0, BASS_STREAM_DECODE);
  // A successful read first shows that the stream worked, so the later BASS_ERROR_NOCD comes from
  // the ejected disc.
  ASSERT_EQ(Read(OnD, 100).size(), 100u);

  KELOSim_EjectDisc(LetterD);
  const int32_t Same[] = {TrackBytes};
  KELOSim_InsertDisc(LetterD, 1, Same);  // a new disc does not bring the old stream back
  uint8_t Buffer[8];
  EXPECT_EQ(BASS_ChannelGetData(OnD, Buffer, 8), AllBits);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  EXPECT_EQ(BASS_ChannelSetPosition(OnD, 0, BASS_POS_SCAN), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  // The length is still known after the disc has gone, so it must be kept with the stream and not
  // looked up on the disc.
  EXPECT_EQ(BASS_ChannelGetLength(OnD, BASS_POS_BYTE), QWORD{TrackBytes});

  // Taking the whole drive away gives its stream the same error as an ejected disc, not
  // BASS_ERROR_DEVICE.
  KELOSim_RemoveDrive(LetterE);
  EXPECT_EQ(BASS_ChannelGetData(OnE, Buffer, 8), AllBits);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  // A stream without its disc stays allocated until it is freed, so the caller still has to free
  // it and may do so normally.
  EXPECT_NE(BASS_StreamFree(OnD), 0);
  EXPECT_NE(BASS_StreamFree(OnE), 0);
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
}

TEST_F(Channels, EightBitAndFloatStreamsConvertTheDiscsSamples) {
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes});
  AddDiscDrive(LetterE, {TrackBytes});
  const DWORD Bytes8 = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_8BITS);
  const DWORD Floats = BASS_CD_StreamCreate(1, 0, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
  // A 16-bit sample takes 2 bytes, so there are 264603. The 8-bit stream is that many bytes long
  // and the float stream four times as many, 1058412.
  const QWORD Samples = TrackBytes / 2;
  EXPECT_EQ(BASS_ChannelGetLength(Bytes8, BASS_POS_BYTE), Samples);
  EXPECT_EQ(BASS_ChannelGetLength(Floats, BASS_POS_BYTE), Samples * 4);
  BASS_CHANNELINFO Info{};
  BASS_ChannelGetInfo(Floats, &Info);
  EXPECT_EQ(Info.flags, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);

  // The disc stores the low byte first. The detour through uint16_t keeps the bit pattern, so the
  // bytes 00 80 become 32768 and then -32768.
  auto Sample = [](uint64_t Index) {
    const auto Disc = Pattern(0, Index * 2, 2);
    return static_cast<int16_t>(static_cast<uint16_t>(Disc[0] | (Disc[1] << 8)));
  };
  // Seeks land on whole frames of the stream's own format: 2 bytes of 8-bit, 8 of float stereo.
  ASSERT_NE(BASS_ChannelSetPosition(Bytes8, 1001, BASS_POS_SCAN), 0);
  EXPECT_EQ(BASS_ChannelGetPosition(Bytes8, BASS_POS_BYTE), 1000u);
  const auto Got8 = Read(Bytes8, 300);
  ASSERT_EQ(Got8.size(), 300u);
  // One byte of this stream is one sample, so byte 1000 is sample 1000. 8-bit audio is unsigned
  // around 128: -32768 gives 0, silence 128 and 32767 gives 255.
  for (size_t Index = 0; Index < Got8.size(); ++Index)
    ASSERT_EQ(Got8[Index], static_cast<uint8_t>((Sample(1000 + Index) >> 8) + 128)) << Index;

  // A read that ends inside a float delivers that float's first bytes.
  ASSERT_NE(BASS_ChannelSetPosition(Floats, 4 * 500 + 7, BASS_POS_SCAN), 0);
  // The target 2007 goes down to a multiple of 8, which is 2000 and therefore float number 500.
  EXPECT_EQ(BASS_ChannelGetPosition(Floats, BASS_POS_BYTE), 4u * 500);
  const auto GotFloat = Read(Floats, 1 + 4 * 50);
  ASSERT_EQ(GotFloat.size(), 201u);
  std::vector<uint8_t> Expected;
  // The upper bound is included: 51 floats make 204 bytes, and the first 201 of them are 50 whole
  // floats and one byte of the last.
  for (uint64_t Index = 500; Index <= 550; ++Index) {
    // Dividing by a power of two is exact in a float, so the results can be compared byte by byte.
    const float Value = Sample(Index) / 32768.0f;
    uint8_t Raw[4];
    std::memcpy(Raw, &Value, 4);
    Expected.insert(Expected.end(), Raw, Raw + 4);
  }
  EXPECT_EQ(GotFloat, std::vector<uint8_t>(Expected.begin(), Expected.begin() + 201));
}

TEST_F(Channels, ADriveServesOneStreamAndFreesTheOldOneOnlyWhenTold) {
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes, TrackBytes});
  AddDiscDrive(LetterE, {TrackBytes});
  const DWORD First = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  ASSERT_NE(First, 0u);
  EXPECT_NE(BASS_CD_StreamCreate(1, 0, BASS_STREAM_DECODE), 0u);  // another drive is no conflict
  // Choosing another track does not help, since the conflict is about the drive. The refusal
  // leaves the first stream in place.
  EXPECT_EQ(BASS_CD_StreamCreate(0, 1, BASS_STREAM_DECODE), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);

  // With this setting, the same request ends the drive's old stream instead of failing, and the
  // old handle becomes unknown.
  BASS_SetConfig(BASS_CONFIG_CD_FREEOLD, 1);
  const DWORD Second = BASS_CD_StreamCreate(0, 1, BASS_STREAM_DECODE);
  ASSERT_NE(Second, 0u);
  EXPECT_EQ(BASS_ChannelGetPosition(First, BASS_POS_BYTE), AllBits64);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  // The two are the new stream on D and the untouched one on E. The stream that was replaced
  // counts as freed, just as if the caller had freed it.
  EXPECT_EQ(KELOSim_GetLiveStreams(), 2);
  EXPECT_EQ(KELOSim_GetStreamsFreed(), 1);

  // Asked for, the old leniency: the drive serves both.
  KELOSim_AllowManyStreamsPerDrive(1);
  // BASS_CONFIG_CD_FREEOLD is still on, yet the existing stream on D survives: the permission for
  // many streams wins over it.
  EXPECT_NE(BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE), 0u);
  EXPECT_NE(BASS_ChannelGetPosition(Second, BASS_POS_BYTE), AllBits64);
  EXPECT_EQ(KELOSim_GetLiveStreams(), 3);
}

}  // namespace
