// The failure switches and the record of calls.
#include <functional>

#include "tests/bass_standin/BassStandInTest.h"

namespace {

using Failures = BassStandIn;

// One second of CD audio: 44100 sample frames of 4 bytes, which is also 75 sectors of 2352 bytes.
// Being a multiple of 4, it ends on a whole frame.
constexpr int32_t TrackBytes = 176400;

// Turns a returned pointer into a number so that a function answering text fits the same table as
// the others: null becomes 0, the failure value of its row.
uint64_t Bits(const char* Pointer) { return Pointer ? 1 : 0; }

// One row per function that can be made to fail. The calls differ in signature and return type, so
// each is wrapped to take a stream handle, which some ignore, and to answer 64 bits.
struct SwitchCase {
  KELOSimFunction Function;
  const char* Name;
  std::function<uint64_t(DWORD Handle)> Call;
  // Compared after widening. A 32-bit answer is unsigned and gains zero bits, so it must be
  // matched with AllBits, while the two functions that answer 64 bits need AllBits64.
  uint64_t Failure;
};

// Every function that can fail, called with arguments that succeed without a switch.
std::vector<SwitchCase> SwitchCases() {
  // These are static because the lambdas run after this function has returned and still write
  // here. It also lets the lambdas name them without a capture.
  static BASS_CHANNELINFO Info;
  static BASS_CD_INFO DriveInfo;
  static uint8_t Buffer[64];
  return {
      {KELOSimFn_BASS_Init, "BASS_Init", [](DWORD) { return uint64_t(BASS_Init(0, 44100, 0, nullptr, nullptr)); }, 0},
      {KELOSimFn_BASS_SetConfig, "BASS_SetConfig", [](DWORD) { return uint64_t(BASS_SetConfig(0x10200, 1)); }, 0},
      {KELOSimFn_BASS_ChannelSetAttribute, "BASS_ChannelSetAttribute",
       [](DWORD Handle) { return uint64_t(BASS_ChannelSetAttribute(Handle, 0x2, 0.5f)); }, 0},
      {KELOSimFn_BASS_ChannelGetInfo, "BASS_ChannelGetInfo",
       [](DWORD Handle) { return uint64_t(BASS_ChannelGetInfo(Handle, &Info)); }, 0},
      {KELOSimFn_BASS_ChannelGetLength, "BASS_ChannelGetLength",
       [](DWORD Handle) { return BASS_ChannelGetLength(Handle, BASS_POS_BYTE); }, AllBits64},
      {KELOSimFn_BASS_ChannelGetPosition, "BASS_ChannelGetPosition",
       [](DWORD Handle) { return BASS_ChannelGetPosition(Handle, BASS_POS_BYTE); }, AllBits64},
      {KELOSimFn_BASS_ChannelSetPosition, "BASS_ChannelSetPosition",
       [](DWORD Handle) { return uint64_t(BASS_ChannelSetPosition(Handle, 4, BASS_POS_SCAN)); }, 0},
      {KELOSimFn_BASS_ChannelGetData, "BASS_ChannelGetData",
       [](DWORD Handle) { return uint64_t(BASS_ChannelGetData(Handle, Buffer, sizeof Buffer)); }, AllBits},
      {KELOSimFn_BASS_StreamFree, "BASS_StreamFree", [](DWORD Handle) { return uint64_t(BASS_StreamFree(Handle)); }, 0},
      {KELOSimFn_BASS_CD_GetInfo, "BASS_CD_GetInfo", [](DWORD) { return uint64_t(BASS_CD_GetInfo(0, &DriveInfo)); }, 0},
      {KELOSimFn_BASS_CD_GetTracks, "BASS_CD_GetTracks", [](DWORD) { return uint64_t(BASS_CD_GetTracks(0)); }, AllBits},
      {KELOSimFn_BASS_CD_GetTrackLength, "BASS_CD_GetTrackLength",
       [](DWORD) { return uint64_t(BASS_CD_GetTrackLength(0, 0)); }, AllBits},
      {KELOSimFn_BASS_CD_GetID, "BASS_CD_GetID", [](DWORD) { return Bits(BASS_CD_GetID(0, BASS_CDID_CDDB)); }, 0},
      {KELOSimFn_BASS_CD_StreamCreate, "BASS_CD_StreamCreate",
       [](DWORD) { return uint64_t(BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE)); }, 0},
  };
}

// Runs each row twice on a fresh set-up: once with a one-call switch, which must give the failure
// value and leave the state alone, and once without, which must succeed. The second call proves
// that the first failed because of the switch and not because of bad arguments.
TEST_F(Failures, EveryFunctionAnswersItsFailureValueWithTheChosenCodeAndChangesNothing) {
  const auto Cases = SwitchCases();
  // A function added to the enumeration without a row here makes the sizes differ, so it can't go
  // untested.
  ASSERT_EQ(Cases.size(), size_t{KELOSimFn_Count - 1});  // all but BASS_ErrorGetCode
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // All rows share one fixture, so the drives, streams, settings and switches of the previous
    // row have to go first.
    KELOSim_Reset();
    AddDiscDrive(LetterD, {TrackBytes});
    KELOSim_SetDiscID(LetterD, BASS_CDID_CDDB, "02000102");
    DWORD Handle = 0;
    // BASS_Init is tried on a library not yet started. After StartBass even an unswitched call for
    // the same device would answer 0, and the second call below could not succeed.
    if (Case.Function != KELOSimFn_BASS_Init) {
      StartBass();
      BASS_SetConfig(BASS_CONFIG_CD_FREEOLD, 1);  // so that a second stream on the drive is made
      Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
      ASSERT_NE(Handle, 0u);
    }
    // The set-up made calls of its own. With them cleared, log entry 0 and a count of 1 can belong
    // only to the call under test.
    KELOSim_ClearLog();
    // A different code for each function, so that a switch set for one function but taken by
    // another shows up as a wrong code.
    const int32_t Code = 1000 + Case.Function;
    ASSERT_EQ(KELOSim_FailCall(Case.Function, 0, 1, Code), 1);

    EXPECT_EQ(Case.Call(Handle), Case.Failure);
    // Asked straight after the call, before another function can replace the code. This query is
    // logged too, but behind the failed call, which stays entry 0.
    EXPECT_EQ(BASS_ErrorGetCode(), Code);
    EXPECT_EQ(KELOSim_GetCallCount(Case.Function), 1);
    KELOSimCall Logged{};
    ASSERT_EQ(KELOSim_GetCallLogEntry(0, &Logged), 1);
    EXPECT_EQ(Logged.Function, Case.Function);
    EXPECT_EQ(Logged.ErrorCode, Code);
    // Nothing happened: no start-up, no stream freed or made, no move.
    EXPECT_EQ(KELOSim_IsInitialized(), Case.Function == KELOSimFn_BASS_Init ? 0 : 1);
    // One live stream proves two things: a failed BASS_StreamFree kept it, and a failed
    // BASS_CD_StreamCreate did not free it although FREEOLD is on.
    EXPECT_EQ(KELOSim_GetLiveStreams(), Case.Function == KELOSimFn_BASS_Init ? 0 : 1);
    if (Handle) {
      // A seek to 4 or a read of 64 bytes would have moved the position away from 0. In the row
      // for BASS_ChannelGetPosition itself the switch is already used up, so this call works.
      EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), 0u);
    }

    // The switch was for one call: the next one does its work.
    const uint64_t Again = Case.Call(Handle);
    EXPECT_NE(Again, Case.Failure);
    // Success sets the code back to 0, so the switched code doesn't linger.
    EXPECT_EQ(BASS_ErrorGetCode(), 0);
  }
}

TEST_F(Failures, SkipAndCountChooseWhichCallsFail) {
  AddDiscDrive(LetterD, {TrackBytes});
  // Two calls pass, the next two fail, and the switch is then spent: of the five answers, the
  // third and fourth are AllBits and the others give the disc's one track.
  ASSERT_EQ(KELOSim_FailCall(KELOSimFn_BASS_CD_GetTracks, 2, 2, BASS_ERROR_NOCD), 1);
  std::vector<DWORD> Answers;
  for (int Call = 0; Call < 5; ++Call) Answers.push_back(BASS_CD_GetTracks(0));
  EXPECT_EQ(Answers, (std::vector<DWORD>{1, 1, AllBits, AllBits, 1}));

  // A count of -1 has no limit: the switch holds until it is cleared. Code 3 coming back five
  // times also shows that no failed attempt left the device started.
  ASSERT_EQ(KELOSim_FailCall(KELOSimFn_BASS_Init, 0, -1, 3), 1);
  for (int Call = 0; Call < 5; ++Call) {
    EXPECT_EQ(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), 3);
  }
  KELOSim_ClearFailures();
  // Succeeds only because the five failed attempts did not start the device.
  EXPECT_NE(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);

  ASSERT_EQ(KELOSim_FailCall(KELOSimFn_BASS_CD_GetTracks, 0, -1, 12), 1);
  ASSERT_EQ(KELOSim_FailCall(KELOSimFn_BASS_CD_GetTracks, 0, 0, 12), 1);  // Count 0 clears it
  EXPECT_EQ(BASS_CD_GetTracks(0), 1u);

  // Arguments that are refused with 0: a function number below or at the end of the range, the
  // error query itself, a negative skip, and a count below -1.
  EXPECT_EQ(KELOSim_FailCall(-1, 0, 1, 5), 0);
  EXPECT_EQ(KELOSim_FailCall(KELOSimFn_Count, 0, 1, 5), 0);
  EXPECT_EQ(KELOSim_FailCall(KELOSimFn_BASS_ErrorGetCode, 0, 1, 5), 0);
  EXPECT_EQ(KELOSim_FailCall(KELOSimFn_BASS_Init, -1, 1, 5), 0);
  EXPECT_EQ(KELOSim_FailCall(KELOSimFn_BASS_Init, 0, -2, 5), 0);
}

TEST_F(Failures, AReadFailsAtTheChosenByteUntilASeekPassesIt) {
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes});
  const DWORD Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  // The failing byte lies well inside the track, so the loop below can't be stopped by the end of
  // the track instead.
  KELOSim_FailReadAt(10000, 37);

  uint64_t Position = 0;
  while (true) {
    // The reads give 4096, 4096 and then 1808 bytes, which makes 10000. The third is cut short
    // instead of failing, and only the fourth, starting on the bad byte, comes back empty.
    const auto Got = Read(Handle, 4096);
    if (Got.empty()) break;
    ASSERT_EQ(Got, Pattern(0, Position, static_cast<uint32_t>(Got.size())));
    Position += Got.size();
  }
  EXPECT_EQ(Position, 10000u);  // the bytes before it all came
  EXPECT_EQ(BASS_ErrorGetCode(), 37);
  EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), 10000u);
  EXPECT_EQ(Read(Handle, 1).size(), 0u);  // and stays failing there

  // One frame past the failing byte. A read is stopped only when it would reach that byte from
  // before, so data beyond it is still delivered.
  ASSERT_NE(BASS_ChannelSetPosition(Handle, 10004, BASS_POS_SCAN), 0);
  EXPECT_EQ(Read(Handle, 4096), Pattern(0, 10004, 4096));
  ASSERT_NE(BASS_ChannelSetPosition(Handle, 9996, BASS_POS_SCAN), 0);
  // From 9996 there are 4 good bytes left before 10000, and the position now rests on the failing
  // byte again.
  EXPECT_EQ(Read(Handle, 4096).size(), 4u);

  // AllBits64 puts the failing byte out of reach, which switches the failure off. The next read
  // goes on from 10000 without a seek.
  KELOSim_FailReadAt(AllBits64, 0);
  EXPECT_EQ(Read(Handle, 4096), Pattern(0, 10000, 4096));
}

TEST_F(Failures, LengthCanBeReportedAsZeroOrAsUnknown) {
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes});
  const DWORD Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);

  // The first argument turns the override on and the second is the length to report. A reported 0
  // is a successful answer, so the error code is 0.
  KELOSim_OverrideLength(1, 0);
  EXPECT_EQ(BASS_ChannelGetLength(Handle, BASS_POS_BYTE), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), 0);
  uint64_t Total = 0;  // the data still ends where the track does
  // Reads of 65536, 65536 and 45328 bytes add up to 176400. The fourth is empty, and its code
  // tells the end of the track from a failure.
  for (auto Got = Read(Handle, 65536); !Got.empty(); Got = Read(Handle, 65536)) Total += Got.size();
  EXPECT_EQ(Total, uint64_t{TrackBytes});
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ENDED);

  KELOSim_OverrideLength(0, 0);
  EXPECT_EQ(BASS_ChannelGetLength(Handle, BASS_POS_BYTE), uint64_t{TrackBytes});
  KELOSim_FailCall(KELOSimFn_BASS_ChannelGetLength, 0, -1, BASS_ERROR_NOTAVAIL);
  KELOSim_FailCall(KELOSimFn_BASS_ChannelGetPosition, 0, -1, BASS_ERROR_NOTAVAIL);
  EXPECT_EQ(BASS_ChannelGetLength(Handle, BASS_POS_BYTE), AllBits64);
  EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), AllBits64);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
}

TEST_F(Failures, SettingsAttributesAndCallsAreRecordedInOrder) {
  // The -1 makes the second track a data track, needed further down for the NOTAUDIO answer.
  AddDiscDrive(LetterD, {TrackBytes, -1});
  StartBass();
  KELOSim_ClearLog();

  BASS_SetConfig(0x10200, 1);
  BASS_SetConfig(0x10201, 0);
  // Placed between the calls so that just the third one fails. It is expected in the log all the
  // same, marked as not succeeded.
  KELOSim_FailCall(KELOSimFn_BASS_SetConfig, 0, 1, 20);
  BASS_SetConfig(0x10203, 7);
  BASS_SetConfig(0x10203, 1);
  struct Setting {
    uint32_t Option, Value;
    int32_t Succeeded;
  } const Settings[] = {{0x10200, 1, 1}, {0x10201, 0, 1}, {0x10203, 7, 0}, {0x10203, 1, 1}};
  ASSERT_EQ(KELOSim_GetConfigLogCount(), 4);
  for (int32_t Index = 0; Index < 4; ++Index) {
    uint32_t Option = 0, Value = 0;
    // Starts at a value that is neither 0 nor 1, so an output left unwritten can't pass for a
    // result.
    int32_t Succeeded = -1;
    ASSERT_EQ(KELOSim_GetConfigLogEntry(Index, &Option, &Value, &Succeeded), 1);
    EXPECT_EQ(Option, Settings[Index].Option);
    EXPECT_EQ(Value, Settings[Index].Value);
    EXPECT_EQ(Succeeded, Settings[Index].Succeeded);
  }
  EXPECT_EQ(KELOSim_GetConfigLogEntry(4, nullptr, nullptr, nullptr), 0);
  uint32_t Value = 99;
  EXPECT_EQ(KELOSim_GetConfigValue(0x10201, &Value), 1);
  EXPECT_EQ(Value, 0u);
  EXPECT_EQ(KELOSim_GetConfigValue(0x10203, &Value), 1);
  EXPECT_EQ(Value, 1u);  // the failed call stored nothing
  // An option that was never set answers 0, which differs from an option stored with the value 0,
  // such as 0x10201 above.
  EXPECT_EQ(KELOSim_GetConfigValue(0x10202, &Value), 0);

  const DWORD Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  BASS_ChannelSetAttribute(Handle, 0x13001, 0.0f);
  BASS_ChannelSetAttribute(Handle, 0x2, 0.5f);
  // Both calls are recorded, including the first, whose attribute a CD stream refuses.
  ASSERT_EQ(KELOSim_GetAttributeLogCount(), 2);
  uint32_t LoggedHandle = 0, Attribute = 0;
  float AttributeValue = -1;
  int32_t Succeeded = 0;
  ASSERT_EQ(KELOSim_GetAttributeLogEntry(1, &LoggedHandle, &Attribute, &AttributeValue, &Succeeded), 1);
  EXPECT_EQ(LoggedHandle, Handle);
  EXPECT_EQ(Attribute, 0x2u);
  EXPECT_EQ(AttributeValue, 0.5f);
  EXPECT_EQ(Succeeded, 1);

  KELOSim_ClearLog();
  BASS_CD_GetTrackLength(0, 1);
  // Must come before the next call, which replaces the code. The query also takes a place of its
  // own in the log, so the three calls here fill entries 0 to 2.
  const int32_t Code = BASS_ErrorGetCode();
  BASS_ChannelSetAttribute(Handle, 0x13001, 1.0f);
  ASSERT_EQ(KELOSim_GetCallLogCount(), 3);
  KELOSimCall Entry{};
  KELOSim_GetCallLogEntry(0, &Entry);
  EXPECT_EQ(Entry.Function, KELOSimFn_BASS_CD_GetTrackLength);
  EXPECT_EQ(Entry.Argument0, 0u);
  EXPECT_EQ(Entry.Argument1, 1u);
  EXPECT_EQ(Entry.Result, uint64_t{AllBits});
  EXPECT_EQ(Entry.ErrorCode, BASS_ERROR_NOTAUDIO);
  KELOSim_GetCallLogEntry(1, &Entry);
  EXPECT_EQ(Entry.Function, KELOSimFn_BASS_ErrorGetCode);
  EXPECT_EQ(static_cast<int32_t>(Entry.Result), Code);
  KELOSim_GetCallLogEntry(2, &Entry);
  EXPECT_EQ(Entry.Function, KELOSimFn_BASS_ChannelSetAttribute);
  EXPECT_EQ(Entry.Argument2, 0x3F800000u);  // the bits of 1.0f
  EXPECT_EQ(Entry.Result, 0u);  // no attribute of a CD stream
  EXPECT_EQ(Entry.ErrorCode, BASS_ERROR_ILLTYPE);
  EXPECT_EQ(KELOSim_GetCallLogEntry(3, &Entry), 0);
}

TEST_F(Failures, StreamCountersFollowCreationAndFreeingAndSurviveOnlyUntilClearLog) {
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes});
  AddDiscDrive(LetterE, {TrackBytes});
  AddDiscDrive(LetterF, {TrackBytes});
  DWORD Handles[3];
  // Drives are numbered from 0 in the order they were added. One stream on each avoids the limit
  // of one stream per drive.
  for (DWORD Drive = 0; Drive < 3; ++Drive) Handles[Drive] = BASS_CD_StreamCreate(Drive, 0, BASS_STREAM_DECODE);
  BASS_StreamFree(Handles[0]);
  BASS_StreamFree(Handles[2]);
  BASS_StreamFree(Handles[2]);  // freed already: no count
  EXPECT_EQ(KELOSim_GetStreamsCreated(), 3);
  EXPECT_EQ(KELOSim_GetStreamsFreed(), 2);
  EXPECT_EQ(KELOSim_GetLiveStreams(), 1);
  // Calls are counted whether they succeed or not: three attempts, of which two freed something.
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_StreamFree), 3);

  KELOSim_ClearLog();
  EXPECT_EQ(KELOSim_GetStreamsCreated(), 0);
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_StreamFree), 0);
  // The live count is not created minus freed: both counters are 0 now, yet one stream remains and
  // still reads.
  EXPECT_EQ(KELOSim_GetLiveStreams(), 1);  // the stream and the drive stay
  EXPECT_EQ(Read(Handles[1], 16), Pattern(0, 0, 16));
}

// A long run keeps memory bounded: each log keeps its first entries, the counters go on.
TEST_F(Failures, LogsKeepTheirFirstEntriesAndCountersGoOn) {
  StartBass();
  AddDiscDrive(LetterD, {TrackBytes});
  const DWORD Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
  KELOSim_ClearLog();
  // Above the 65536 entries the call log holds, as 5000 is above the 4096 of the other two logs
  // and 100 above the 64 identifier kinds that are counted.
  constexpr int32_t Calls = 70000;
  for (int32_t Call = 0; Call < Calls; ++Call) {
    BASS_CD_GetTracks(0);
    if (Call < 5000) BASS_SetConfig(BASS_CONFIG_CD_RETRY, static_cast<DWORD>(Call));
    if (Call < 5000) BASS_ChannelSetAttribute(Handle, 0x2, 0.5f);
    if (Call < 100) BASS_CD_GetID(0, static_cast<DWORD>(1000 + Call));
  }
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_CD_GetTracks), Calls);
  EXPECT_EQ(KELOSim_GetCallLogCount(), 65536);
  EXPECT_EQ(KELOSim_GetConfigLogCount(), 4096);
  EXPECT_EQ(KELOSim_GetAttributeLogCount(), 4096);
  uint32_t Value = 0;
  ASSERT_EQ(KELOSim_GetConfigLogEntry(4095, nullptr, &Value, nullptr), 1);
  // Each value equals the number of its call, so 4095 in the last place shows that the first 4096
  // calls were kept and the later 904 dropped.
  EXPECT_EQ(Value, 4095u);
  ASSERT_EQ(KELOSim_GetConfigValue(BASS_CONFIG_CD_RETRY, &Value), 1);
  EXPECT_EQ(Value, 4999u);  // the setting itself is never lost
  EXPECT_EQ(KELOSim_GetIDCallCount(1000), 1);
  EXPECT_EQ(KELOSim_GetIDCallCount(1063), 1);
  EXPECT_EQ(KELOSim_GetIDCallCount(1064), 0);  // beyond the kinds counted
}

}  // namespace
