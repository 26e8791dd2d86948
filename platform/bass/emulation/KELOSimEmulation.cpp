/*
 * Answers BASS and BASSCD calls from state held in memory: a table of drives, streams keyed by
 * handle, and configuration values. A call first finds its drive, disc or stream through helpers
 * that put the error code into the answer when they fail, then works on what they returned.
 * Creating a stream needs a started device and ties the stream to one drive and one disc; reading
 * then goes on from the stream's position and converts 16-bit disc samples to the format asked
 * for. The set-up functions at the end change what later calls meet.
 */
#include "platform/bass/emulation/KELOSimEmulation.h"

#include <algorithm>
#include <cstring>

namespace {

// The error code of the calling thread's last BASS/BASSCD call, as BASS_ErrorGetCode answers it.
thread_local int32_t LastError = 0;

// All bits set means failure where a count is returned, because 0 can be a valid answer there.
constexpr DWORD FailedCount = 0xFFFFFFFFu;
constexpr QWORD FailedLength = ~QWORD{0};
constexpr uint32_t Channels = 2;

// The general attributes every channel has; any other (an add-on's, a music's) is no attribute
// of a CD stream.
constexpr DWORD ChannelAttributes[] = {
    1,   // BASS_ATTRIB_FREQ
    2,   // BASS_ATTRIB_VOL
    3,   // BASS_ATTRIB_PAN
    4,   // BASS_ATTRIB_EAXMIX
    5,   // BASS_ATTRIB_NOBUFFER
    7,   // BASS_ATTRIB_CPU
    8,   // BASS_ATTRIB_SRC
    11,  // BASS_ATTRIB_NORAMP
};

// A record the caller gives to be filled: cleared whole, padding included, so a caller's short
// declaration is overwritten visibly.
template <class TRecord>
bool ClearRecord(TRecord* Record, TKELOSimAnswer& Answer) {
  if (!Record) {
    Answer.ErrorCode = BASS_ERROR_ILLPARAM;
    return false;
  }
  std::memset(Record, 0, sizeof *Record);
  return true;
}

// Joins two little-endian bytes without needing an aligned source; the step through uint16_t keeps
// the sign bit, so 00 80 becomes -32768.
int16_t SampleAt(const uint8_t* Source) {
  return static_cast<int16_t>(static_cast<uint16_t>(Source[0] | (Source[1] << 8)));
}

// Gives -1.0 up to just below 1.0: -32768 becomes -1.0 and 16384 becomes 0.5.
float SampleAsFloat(const uint8_t* Source) { return static_cast<float>(SampleAt(Source)) / 32768.0f; }

// 8.24 fixed point: 1.0 is 1 << 24.
int32_t SampleAsFixed(const uint8_t* Source) { return static_cast<int32_t>(SampleAt(Source)) * (1 << 9); }

}  // namespace

// The engine calls this after each vendor call, so a successful one, whose answer still holds 0,
// clears the thread's earlier error.
void TKELOSimEmulation::SetLastError(int32_t Code) noexcept { LastError = Code; }

// ---- BASS ----------------------------------------------------------------------------------------

BOOL TKELOSimEmulation::BASS_Init(TKELOSimAnswer& Answer, int32_t Device, DWORD, DWORD, void*, const void*) {
  // -1 is the default output, which is device 1, the one output the stand-in pretends to have;
  // 0 is "no sound". Each device is started once, and both may be.
  const int32_t Chosen = Device == -1 ? 1 : Device;
  if (Chosen < 0 || Chosen > 1) {
    Answer.ErrorCode = BASS_ERROR_DEVICE;
    return 0;
  }
  // Devices -1 and 1 share one entry, so starting one after the other ends in BASS_ERROR_ALREADY.
  if (!FStartedDevices.insert(Chosen).second) {
    Answer.ErrorCode = BASS_ERROR_ALREADY;
    return 0;
  }
  return 1;
}

int32_t TKELOSimEmulation::BASS_ErrorGetCode(TKELOSimAnswer& Answer) {
  // The engine stores the answer's code as the thread's error after this call too; without the
  // copy, the default 0 would wipe it.
  Answer.ErrorCode = LastError;  // reading the code is no call that changes it
  return LastError;
}

// Takes any option unchecked. The retry and skip options are read when a stream is created, so a
// later change does not reach streams already open.
BOOL TKELOSimEmulation::BASS_SetConfig(TKELOSimAnswer&, DWORD Option, DWORD Value) {
  FConfig[Option] = Value;
  return 1;
}

// Checks only the handle and the attribute's number; the value is neither checked nor kept.
BOOL TKELOSimEmulation::BASS_ChannelSetAttribute(TKELOSimAnswer& Answer, DWORD Handle, DWORD Attribute, float) {
  if (!StreamOrFail(Handle, Answer)) return 0;
  if (std::find(std::begin(ChannelAttributes), std::end(ChannelAttributes), Attribute) == std::end(ChannelAttributes)) {
    Answer.ErrorCode = BASS_ERROR_ILLTYPE;
    return 0;
  }
  return 1;
}

BOOL TKELOSimEmulation::BASS_ChannelGetInfo(TKELOSimAnswer& Answer, DWORD Handle, BASS_CHANNELINFO* Info) {
  const TStream* Stream = StreamOrFail(Handle, Answer);
  // The handle is checked first, so with a bad one the caller's record stays untouched.
  if (!Stream || !ClearRecord(Info, Answer)) return 0;
  // Rate, channels and original resolution describe the disc's audio and are the same for every
  // stream; an 8-bit or float stream shows only in its flags.
  Info->freq = 44100;
  Info->chans = Channels;
  Info->flags = Stream->Flags;
  Info->ctype = BASS_CTYPE_STREAM_CD;
  Info->origres = 16;
  return 1;
}

QWORD TKELOSimEmulation::BASS_ChannelGetLength(TKELOSimAnswer& Answer, DWORD Handle, DWORD Mode) {
  const TStream* Stream = StreamOrFail(Handle, Answer);
  if (!Stream) return FailedLength;
  if (Mode != BASS_POS_BYTE) {
    Answer.ErrorCode = BASS_ERROR_NOTAVAIL;
    return FailedLength;
  }
  // The override changes only this answer. Seeking and reading still go by the stream's real
  // length, so the two can disagree on purpose.
  return FLengthOverridden ? FLengthOverride : Stream->Length;
}

QWORD TKELOSimEmulation::BASS_ChannelGetPosition(TKELOSimAnswer& Answer, DWORD Handle, DWORD Mode) {
  const TStream* Stream = StreamOrFail(Handle, Answer);
  if (!Stream) return FailedLength;
  if ((Mode & ~BASS_POS_DECODE) != BASS_POS_BYTE) {
    Answer.ErrorCode = BASS_ERROR_NOTAVAIL;
    return FailedLength;
  }
  return Stream->Position;
}

BOOL TKELOSimEmulation::BASS_ChannelSetPosition(TKELOSimAnswer& Answer, DWORD Handle, QWORD Position, DWORD Mode) {
  TStream* Stream = StreamOrFail(Handle, Answer);
  if (!Stream) return 0;
  if ((Mode & ~(BASS_POS_SCAN | BASS_POS_DECODE)) != BASS_POS_BYTE) {
    Answer.ErrorCode = BASS_ERROR_NOTAVAIL;
    return 0;
  }
  // A stream that lost its disc can no longer seek, though its length and position are still
  // answered.
  if (!StreamStillReadable(*Stream)) {
    Answer.ErrorCode = BASS_ERROR_NOCD;
    return 0;
  }
  // A position equal to the length is accepted, since it marks the end and not a place beyond it.
  if (Position > Stream->Length) {
    Answer.ErrorCode = BASS_ERROR_POSITION;
    return 0;
  }
  // Down to a whole sample frame (every channel's sample), where decoding can go on.
  const uint64_t Frame = uint64_t{Channels} * Stream->BytesPerSample;
  // A frame is 4 bytes in a 16-bit stream, so 1003 becomes 1000; it is 2 bytes with 8-bit samples
  // and 8 with float.
  Stream->Position = Position / Frame * Frame;
  return 1;
}

DWORD TKELOSimEmulation::BASS_ChannelGetData(TKELOSimAnswer& Answer, DWORD Handle, void* Buffer, DWORD Length) {
  TStream* Stream = StreamOrFail(Handle, Answer);
  if (!Stream) return FailedCount;
  // Length 0 is BASS_DATA_AVAILABLE, which a decoding channel has not; the stand-in makes no FFT.
  if (Length == 0 || (Length & BASS_DATA_FFT256)) {
    Answer.ErrorCode = BASS_ERROR_NOTAVAIL;
    return FailedCount;
  }
  if (!Buffer) {
    Answer.ErrorCode = BASS_ERROR_ILLPARAM;
    return FailedCount;
  }
  if (!StreamStillReadable(*Stream)) {
    Answer.ErrorCode = BASS_ERROR_NOCD;
    return FailedCount;
  }
  if (Stream->Position >= Stream->Length) {
    Answer.ErrorCode = BASS_ERROR_ENDED;
    return FailedCount;
  }
  // Float wins when both conversion flags are set.
  const TOutput Output = (Length & BASS_DATA_FLOAT)   ? TOutput::Float
                         : (Length & BASS_DATA_FIXED) ? TOutput::Fixed
                                                      : TOutput::Own;
  // Flags and byte count share one DWORD, so the count is masked out. It counts output bytes: 4096
  // with BASS_DATA_FLOAT means 1024 samples, which are 2048 bytes of a 16-bit stream.
  const DWORD Bytes = Length & BASS_DATA_BYTES;
  // Converted data comes in whole samples of 4 bytes, each standing for one sample of the stream.
  const uint64_t Wanted = Output == TOutput::Own ? Bytes : uint64_t{Bytes / 4} * Stream->BytesPerSample;
  const auto Readable = ReadableBytes(*Stream, Wanted, Answer);
  if (!Readable) return FailedCount;
  uint64_t Count = *Readable;
  // The stream's end or an injected fault can cut a sample in two, and conversion needs whole
  // ones: 2047 bytes of a 16-bit stream become 2046.
  if (Output != TOutput::Own) Count = Count / Stream->BytesPerSample * Stream->BytesPerSample;
  // Less than one sample is an empty success, not an error. ReadOwn also relies on this, as it
  // subtracts 1 from the count.
  if (Count == 0) return 0;
  const bool Read = Output == TOutput::Own
                        ? ReadOwn(*Stream, Buffer, static_cast<uint32_t>(Count), Answer.ErrorCode)
                        : ReadConverted(*Stream, Output, Buffer, static_cast<uint32_t>(Count / Stream->BytesPerSample),
                                        Answer.ErrorCode);
  // The position has not moved yet, so after a failed read the same bytes can be asked for again.
  if (!Read) return FailedCount;
  // The position moves in stream bytes while the result counts output bytes: 2048 bytes of a
  // 16-bit stream read as float return 4096. With BASS_DATA_NOREMOVE the next call starts at the
  // same place.
  if (!(Length & BASS_DATA_NOREMOVE)) Stream->Position += Count;
  return static_cast<DWORD>(Output == TOutput::Own ? Count : Count / Stream->BytesPerSample * 4);
}

BOOL TKELOSimEmulation::BASS_StreamFree(TKELOSimAnswer& Answer, DWORD Handle) {
  // Erasing the entry also destroys the stream's reader and gives up its hold on the drive and the
  // disc.
  if (FStreams.erase(Handle) == 0) {
    Answer.ErrorCode = BASS_ERROR_HANDLE;
    return 0;
  }
  return 1;
}

// ---- BASSCD --------------------------------------------------------------------------------------

BOOL TKELOSimEmulation::BASS_CD_GetInfo(TKELOSimAnswer& Answer, DWORD Drive, BASS_CD_INFO* Info) {
  const TKELOSimDrive* Found = DriveOrFail(Drive, Answer);
  // No disc is looked for, so an empty drive answers as well.
  if (!Found || !ClearRecord(Info, Answer)) return 0;
  Info->vendor = HandOut(Found->Vendor());
  Info->product = HandOut(Found->Product());
  Info->rev = HandOut(Found->Revision());
  Info->letter = Found->Letter();
  Info->rwflags = 0x7;  // reads CD-R, CD-RW and CD-ROM
  Info->canopen = 1;
  Info->canlock = 1;
  Info->maxspeed = 7056;  // 40 x 176.4 KB/s
  Info->cache = 2048;
  Info->cdtext = 1;
  return 1;
}

// Never answers 0, because a disc without tracks already fails as no CD.
DWORD TKELOSimEmulation::BASS_CD_GetTracks(TKELOSimAnswer& Answer, DWORD Drive) {
  const TKELOSimDrive* Found = DriveOrFail(Drive, Answer);
  if (!Found) return FailedCount;
  const auto Disc = DiscOrFail(*Found, Answer);
  return Disc ? static_cast<DWORD>(Disc->TrackCount()) : FailedCount;
}

DWORD TKELOSimEmulation::BASS_CD_GetTrackLength(TKELOSimAnswer& Answer, DWORD Drive, DWORD Track) {
  const TKELOSimDrive* Found = DriveOrFail(Drive, Answer);
  if (!Found) return FailedCount;
  const auto Disc = DiscOrFail(*Found, Answer);
  if (!Disc) return FailedCount;
  const int64_t Length = AudioTrackLength(*Disc, Track, Answer);
  return Length < 0 ? FailedCount : static_cast<DWORD>(Length);
}

const char* TKELOSimEmulation::BASS_CD_GetID(TKELOSimAnswer& Answer, DWORD Drive, DWORD Kind) {
  const TKELOSimDrive* Found = DriveOrFail(Drive, Answer);
  if (!Found) return nullptr;
  const auto Disc = DiscOrFail(*Found, Answer);
  if (!Disc) return nullptr;
  const auto Text = Disc->ID(Kind);
  // A null text means the disc has nothing of this kind; it must be caught here because HandOut
  // dereferences its argument.
  if (!Text) {
    Answer.ErrorCode = BASS_ERROR_NOTAVAIL;
    return nullptr;
  }
  return HandOut(Text);
}

DWORD TKELOSimEmulation::BASS_CD_StreamCreate(TKELOSimAnswer& Answer, DWORD Drive, DWORD Track, DWORD Flags) {
  if (!Initialized()) {
    Answer.ErrorCode = BASS_ERROR_INIT;
    return 0;
  }
  TKELOSimDrive* Found = DriveOrFail(Drive, Answer);
  if (!Found) return 0;
  auto Disc = DiscOrFail(*Found, Answer);
  if (!Disc) return 0;
  const int64_t SourceLength = AudioTrackLength(*Disc, Track, Answer);
  if (SourceLength < 0) return 0;
  if ((Flags & BASS_SAMPLE_8BITS) && (Flags & BASS_SAMPLE_FLOAT)) {
    Answer.ErrorCode = BASS_ERROR_ILLPARAM;
    return 0;
  }
  // Comes after every other check because it may free the drive's old stream; a request refused
  // for another reason must not cost the caller that stream.
  if (!MakeRoomOn(*Found, Answer)) return 0;
  TStream Stream;
  // Copies the shared pointer, so the drive outlives its removal from the table and
  // StreamStillReadable can still ask about it.
  Stream.Drive = FDriveTable.Drives()[Drive];
  // The reader must be opened before the disc pointer is moved into the stream below.
  Stream.Reader = Disc->OpenTrack(static_cast<int32_t>(Track));
  Stream.Reader->UseSettings(ReadSettings());
  Stream.Disc = std::move(Disc);
  Stream.Flags = Flags;
  Stream.BytesPerSample = (Flags & BASS_SAMPLE_8BITS) ? 1 : (Flags & BASS_SAMPLE_FLOAT) ? 4 : 2;
  // The source length is in bytes of 16-bit samples. One second of stereo, 176400 bytes, is 88200
  // samples: 88200 bytes as 8-bit, 352800 as float.
  Stream.Length = static_cast<uint64_t>(SourceLength) / 2 * Stream.BytesPerSample;
  const uint32_t Handle = NewHandle();
  FStreams.emplace(Handle, std::move(Stream));
  FLastHandle = Handle;
  return Handle;
}

// ---- Helpers -------------------------------------------------------------------------------------

TKELOSimDrive* TKELOSimEmulation::DriveOrFail(DWORD Index, TKELOSimAnswer& Answer) const {
  // The pointer is borrowed from the table; whoever keeps the drive beyond the call must copy the
  // table's shared pointer instead.
  if (Index < FDriveTable.Drives().size()) return FDriveTable.Drives()[Index].get();
  Answer.ErrorCode = BASS_ERROR_DEVICE;
  return nullptr;
}

// An empty drive and one whose disc has no tracks are both "no CD" to BASSCD.
std::shared_ptr<const TKELOSimDisc> TKELOSimEmulation::DiscOrFail(const TKELOSimDrive& Drive, TKELOSimAnswer& Answer) {
  auto Disc = Drive.Disc();
  if (Disc && Disc->TrackCount() != 0) return Disc;
  Answer.ErrorCode = BASS_ERROR_NOCD;
  return nullptr;
}

int64_t TKELOSimEmulation::AudioTrackLength(const TKELOSimDisc& Disc, DWORD Track, TKELOSimAnswer& Answer) {
  // Compared as unsigned before the cast below, so a huge number cannot turn into a negative track
  // index.
  if (Track >= static_cast<DWORD>(Disc.TrackCount())) {
    Answer.ErrorCode = BASS_ERROR_CDTRACK;
    return -1;
  }
  const int64_t Length = Disc.TrackLength(static_cast<int32_t>(Track));
  // A negative length is how the disc marks a track that is not audio; it is passed on, and
  // callers test for less than 0.
  if (Length < 0) Answer.ErrorCode = BASS_ERROR_NOTAUDIO;
  return Length;
}

TKELOSimEmulation::TStream* TKELOSimEmulation::StreamOrFail(DWORD Handle, TKELOSimAnswer& Answer) {
  const auto Found = FStreams.find(Handle);
  // The pointer stays valid while other streams come and go, but not once this entry is erased.
  if (Found != FStreams.end()) return &Found->second;
  Answer.ErrorCode = BASS_ERROR_HANDLE;
  return nullptr;
}

bool TKELOSimEmulation::StreamStillReadable(const TStream& Stream) const {
  // Compares the disc object, not its content: an equal disc inserted later does not revive the
  // stream. The stream's own reference keeps the old object alive, so a new disc cannot appear at
  // its address.
  return FDriveTable.Holds(*Stream.Drive) && Stream.Drive->Disc() == Stream.Disc;
}

bool TKELOSimEmulation::MakeRoomOn(const TKELOSimDrive& Drive, TKELOSimAnswer& Answer) {
  if (FManyStreamsPerDrive) return true;
  const auto Existing =
      std::find_if(FStreams.begin(), FStreams.end(), [&](const auto& Entry) { return Entry.second.Drive.get() == &Drive; });
  if (Existing == FStreams.end()) return true;
  const auto FreeOld = FConfig.find(BASS_CONFIG_CD_FREEOLD);
  // An option never set counts as off, so the second stream is refused.
  if (FreeOld == FConfig.end() || FreeOld->second == 0) {
    Answer.ErrorCode = BASS_ERROR_ALREADY;
    return false;
  }
  FStreams.erase(Existing);
  // Reported in the answer's effects so that the recorder learns of a stream freed without a call
  // to BASS_StreamFree.
  ++Answer.Effects.StreamsFreed;
  return true;
}

std::optional<uint64_t> TKELOSimEmulation::ReadableBytes(const TStream& Stream, uint64_t Wanted,
                                                         TKELOSimAnswer& Answer) const {
  // The position must not lie beyond the length, or the unsigned subtraction wraps;
  // BASS_ChannelGetData checks this first.
  const uint64_t Count = std::min<uint64_t>(Wanted, Stream.Length - Stream.Position);
  if (Stream.Position == FFailReadOffset) {
    Answer.ErrorCode = FFailReadError;
    return std::nullopt;
  }
  // Delivers the bytes before the fault and lets the next call fail: at position 4096 with the
  // fault at 5000, a request for 2048 gets 904. Testing the order first keeps the subtraction from
  // wrapping.
  if (Stream.Position < FFailReadOffset && FFailReadOffset - Stream.Position < Count)
    return FFailReadOffset - Stream.Position;
  return Count;
}

bool TKELOSimEmulation::ReadOwn(TStream& Stream, void* Buffer, uint32_t Count, int32_t& ErrorCode) {
  // Stream bytes equal disc bytes here, so no conversion or intermediate buffer is needed.
  if (Stream.BytesPerSample == 2) return Stream.Reader->Read(Stream.Position, Buffer, Count, ErrorCode);
  // Converted formats: read the 16-bit samples behind the requested bytes, then convert.
  const uint64_t First = Stream.Position / Stream.BytesPerSample;
  const uint64_t Last = (Stream.Position + Count - 1) / Stream.BytesPerSample;
  const auto Samples = static_cast<uint32_t>(Last - First + 1);
  std::vector<uint8_t> Source(size_t{Samples} * 2);
  if (!Stream.Reader->Read(First * 2, Source.data(), Samples * 2, ErrorCode)) return false;
  auto* Target = static_cast<uint8_t*>(Buffer);
  if (Stream.BytesPerSample == 1) {
    // Keeps the high byte and flips its top bit, as 8-bit samples are unsigned: silence 0x00
    // becomes 0x80, the lowest value 0x80 becomes 0x00.
    for (uint32_t Index = 0; Index < Count; ++Index) Target[Index] = static_cast<uint8_t>(Source[2 * Index + 1] ^ 0x80);
    return true;
  }
  std::vector<float> Converted(Samples);
  for (uint32_t Index = 0; Index < Samples; ++Index) Converted[Index] = SampleAsFloat(&Source[2 * Index]);
  std::memcpy(Target, reinterpret_cast<const uint8_t*>(Converted.data()) + Stream.Position % 4, Count);
  return true;
}

bool TKELOSimEmulation::ReadConverted(TStream& Stream, TOutput Output, void* Buffer, uint32_t Samples,
                                      int32_t& ErrorCode) {
  std::vector<uint8_t> Source(size_t{Samples} * 2);
  // Reads the 16-bit source whatever the stream's own format, so float data from an 8-bit stream
  // keeps the full resolution.
  if (!Stream.Reader->Read(Stream.Position / Stream.BytesPerSample * 2, Source.data(), Samples * 2, ErrorCode))
    return false;
  auto* Target = static_cast<uint8_t*>(Buffer);
  for (uint32_t Index = 0; Index < Samples; ++Index) {
    const float AsFloat = SampleAsFloat(&Source[2 * Index]);
    const int32_t AsFixed = SampleAsFixed(&Source[2 * Index]);
    // Both formats take 4 bytes, and copying them asks no alignment of the caller's buffer. In
    // fixed point -32768 becomes -16777216, which is -1.0.
    std::memcpy(Target + size_t{Index} * 4, Output == TOutput::Float ? static_cast<const void*>(&AsFloat) : &AsFixed, 4);
  }
  return true;
}

const char* TKELOSimEmulation::HandOut(const std::shared_ptr<const std::string>& Text) {
  // Keyed by the text's address, so handing out the same text again adds nothing; the stored
  // reference keeps that address from being reused.
  FHandedOut.emplace(Text.get(), Text);
  return Text->c_str();
}

uint32_t TKELOSimEmulation::NewHandle() {
  // Handles count up and are never reused, so a stale handle is always rejected.
  do {
    // The first handle is 0x00010001. After a wrap, 0 is skipped because it means failure, and so
    // are handles still in use.
    ++FNextHandle;
  } while (FNextHandle == 0 || FStreams.count(FNextHandle) != 0);
  return FNextHandle;
}

// BASSCD's defaults until the caller sets them: two retries, read errors fail.
TKELOSimReadSettings TKELOSimEmulation::ReadSettings() const {
  // Options the caller never set leave the defaults of the settings type in place.
  TKELOSimReadSettings Settings;
  if (const auto Retry = FConfig.find(BASS_CONFIG_CD_RETRY); Retry != FConfig.end()) Settings.Retries = Retry->second;
  if (const auto Skip = FConfig.find(BASS_CONFIG_CD_SKIPERROR); Skip != FConfig.end())
    Settings.SkipErrors = Skip->second != 0;
  return Settings;
}

// ---- Set-up --------------------------------------------------------------------------------------

void TKELOSimEmulation::Reset() {
  // The handle counter and the handed-out texts are left alone, so handles from before the reset
  // do not come back at once and old text pointers stay valid.
  FStartedDevices.clear();
  FDriveTable.Clear();
  FStreams.clear();
  FLastHandle = 0;
  FConfig.clear();
  FManyStreamsPerDrive = false;
  ClearFaults();
}

void TKELOSimEmulation::OverrideLength(bool Enabled, uint64_t Length) {
  FLengthOverridden = Enabled;
  FLengthOverride = Length;
}

// The offset counts bytes as the stream delivers them and applies to every stream. There is one
// such fault at a time, and it stays until cleared.
void TKELOSimEmulation::FailReadAt(uint64_t Offset, int32_t ErrorCode) {
  FFailReadOffset = Offset;
  FFailReadError = ErrorCode;
}

void TKELOSimEmulation::ClearFaults() {
  FLengthOverridden = false;
  FLengthOverride = 0;
  // The largest offset stands for no fault, as no stream reaches it.
  FFailReadOffset = UINT64_MAX;
  FFailReadError = 0;
}

std::optional<uint32_t> TKELOSimEmulation::ConfigValue(uint32_t Option) const {
  const auto Found = FConfig.find(Option);
  // Tells an option never set from one set to 0.
  if (Found == FConfig.end()) return std::nullopt;
  return Found->second;
}

uint32_t TKELOSimEmulation::StartedDevices() const {
  uint32_t Devices = 0;
  // With devices 0 and 1 started the result is 3; BASS_Init admits no other numbers, so the shift
  // stays in range.
  for (const int32_t Device : FStartedDevices) Devices |= 1u << Device;
  return Devices;
}
