/*
 * Answers BASS and BASSCD calls from a list of drives, and lets a control side change drives and
 * discs, inject failures and read back what was called. Except for ErrorGetCode, those calls run
 * through Call, which takes FLock, counts, lets a fail switch answer instead of the body, stores
 * the thread's error code and logs. A stream shares ownership of its drive and disc, so it
 * survives their removal but then refuses to read. The lookup helpers take no lock themselves and
 * rely on the caller holding it. Init must succeed before CDStreamCreate; drives and discs can be
 * queried without it.
 */
#include "platform/bass/KELOSimEngine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#if KELOSIM_WITH_CDIO
#include "platform/bass/KELOSimCdioDrive.h"
#endif

namespace {

// The error code of the calling thread's last BASS/BASSCD call, as BASS_ErrorGetCode answers it.
thread_local int32_t LastError = 0;

// Failure values with all bits set, since 0 is a valid count, length or position.
constexpr DWORD FailedCount = 0xFFFFFFFFu;
constexpr QWORD FailedLength = ~QWORD{0};
constexpr int32_t LetterD = 3;

// Turns a result into the call log's 64-bit field. A pointer becomes 1 or 0, so the log does not
// depend on addresses, and FailedCount widens to 0x00000000FFFFFFFF rather than to 64 set bits.
template <class TResult>
uint64_t ResultBits(TResult Result) {
  if constexpr (std::is_pointer_v<TResult>)
    return Result ? 1 : 0;
  else
    return static_cast<uint64_t>(Result);
}

// Logs the exact bit pattern instead of a rounded number: 1.0f becomes 0x3F800000. Copying with
// memcpy avoids reading a float through an integer pointer.
uint64_t FloatBits(float Value) {
  uint32_t Bits;
  std::memcpy(&Bits, &Value, sizeof Bits);
  return Bits;
}

// 16-bit little-endian samples of the disc to what the stream delivers.
void ConvertTo8Bit(const uint8_t* Source, uint8_t* Target, uint32_t Samples) {
  // Keeps the high byte of each sample and flips its top bit, because 8-bit audio is unsigned:
  // 0x0000 (silence) becomes 0x80, 0x8000 becomes 0x00 and 0x7FFF becomes 0xFF.
  for (uint32_t Index = 0; Index < Samples; ++Index) Target[Index] = static_cast<uint8_t>(Source[2 * Index + 1] ^ 0x80);
}

// A record the caller gives to be filled: cleared whole, padding included, so a caller's short
// declaration is overwritten visibly.
template <class TRecord>
bool ClearRecord(TRecord* Record, int32_t& ErrorCode) {
  // Callers look up the stream or drive first, so a bad handle together with a null record is
  // reported as the bad handle.
  if (!Record) {
    ErrorCode = BASS_ERROR_ILLPARAM;
    return false;
  }
  std::memset(Record, 0, sizeof *Record);
  return true;
}

// Joins the two bytes by hand, so the host's byte order does not matter. Bytes 00 80 give -32768
// and thus -1.0; FF 7F give 32767, just below 1.0.
float SampleAsFloat(const uint8_t* Source) {
  const auto Sample = static_cast<int16_t>(static_cast<uint16_t>(Source[0] | (Source[1] << 8)));
  return static_cast<float>(Sample) / 32768.0f;
}

}  // namespace

TKELOSimEngine& TKELOSimEngine::Instance() {
  static TKELOSimEngine Engine;
  return Engine;
}

// ---- The common path of every call ---------------------------------------------------------------

template <class TResult, class TBody, class TAfter>
TResult TKELOSimEngine::Call(KELOSimFunction Function, TResult FailureValue, uint64_t Argument0, uint64_t Argument1,
                             uint64_t Argument2, TBody&& Body, TAfter&& After) {
  // Held through the body, disc reads included, so calls from different threads run one after
  // another.
  std::lock_guard Guard(FLock);
  ++FCallCounts[Function];
  int32_t ErrorCode = BASS_OK;
  // Set beforehand so that a firing switch, which skips the body, still returns this function's
  // own failure value.
  TResult Result = FailureValue;
  try {
    if (!SwitchFires(Function, ErrorCode)) Result = Body(ErrorCode);
    // Runs after a switched failure too, which is how the config and attribute logs and the
    // identifier counts come to include failed calls.
    After(Result);
  } catch (...) {  // nothing may leave an export; allocation is all that can fail here
    Result = FailureValue;
    ErrorCode = BASS_ERROR_MEM;
  }
  // Stored on success as well, so a good call resets the thread's code to BASS_OK.
  LastError = ErrorCode;
  Record(Function, ErrorCode, Argument0, Argument1, Argument2, ResultBits(Result));
  return Result;
}

template <class TResult, class TBody>
TResult TKELOSimEngine::Call(KELOSimFunction Function, TResult FailureValue, uint64_t Argument0, uint64_t Argument1,
                             uint64_t Argument2, TBody&& Body) {
  return Call(Function, FailureValue, Argument0, Argument1, Argument2, std::forward<TBody>(Body), [](TResult) {});
}

// Decides whether this call is made to fail, using up the switch as it goes. With Skip 2 and Count
// 1 the first two calls pass, the third fails and later ones pass again because Count has reached
// 0.
bool TKELOSimEngine::SwitchFires(KELOSimFunction Function, int32_t& ErrorCode) {
  TFailSwitch& Switch = FSwitches[Function];
  if (Switch.Count == 0) return false;
  if (Switch.Skip > 0) {
    --Switch.Skip;
    return false;
  }
  // A Count of -1 is not counted down, so the failure lasts until the switch is replaced or
  // cleared.
  if (Switch.Count > 0) --Switch.Count;
  ErrorCode = Switch.ErrorCode;
  return true;
}

void TKELOSimEngine::Record(KELOSimFunction Function, int32_t ErrorCode, uint64_t Argument0, uint64_t Argument1,
                            uint64_t Argument2, uint64_t Result) {
  // The log keeps the earliest entries and drops later ones; FCallCounts still counts the calls
  // that are dropped.
  if (FCallLog.size() >= MaxCallLog) return;
  try {
    FCallLog.push_back(KELOSimCall{Function, ErrorCode, Argument0, Argument1, Argument2, Result});
  } catch (...) {  // a full log loses entries, never the call
  }
}

// ---- BASS ----------------------------------------------------------------------------------------

BOOL TKELOSimEngine::Init(int32_t Device, DWORD Freq, DWORD Flags) {
  // The cast to uint32_t logs device -1 as 0xFFFFFFFF; widening the signed value directly would
  // set all 64 bits.
  return Call(KELOSimFn_BASS_Init, BOOL{0}, static_cast<uint32_t>(Device), Freq, Flags, [&](int32_t& ErrorCode) {
    // -1 is the default output, 0 "no sound", 1 the one output device the stand-in pretends to have.
    if (Device < -1 || Device > 1) {
      ErrorCode = BASS_ERROR_DEVICE;
      return BOOL{0};
    }
    // Only Reset sets this back, so a second Init fails until then. The device range is checked
    // first and wins when both are wrong.
    if (FInitialized) {
      ErrorCode = BASS_ERROR_ALREADY;
      return BOOL{0};
    }
    FInitialized = true;
    return BOOL{1};
  });
}

// Does not go through Call, which would overwrite the very code being asked for. It therefore has
// no fail switch, and FailCall refuses one for it.
int32_t TKELOSimEngine::ErrorGetCode() {
  std::lock_guard Guard(FLock);
  ++FCallCounts[KELOSimFn_BASS_ErrorGetCode];
  const int32_t Code = LastError;  // reading the code is no call that changes it
  Record(KELOSimFn_BASS_ErrorGetCode, Code, 0, 0, 0, static_cast<uint32_t>(Code));
  return Code;
}

BOOL TKELOSimEngine::SetConfig(DWORD Option, DWORD Value) {
  return Call(
      KELOSimFn_BASS_SetConfig, BOOL{0}, Option, Value, 0,
      [&](int32_t&) {
        // Any option number is accepted and the last value wins. A new retry or skip value reaches
        // only streams created afterwards, because CDStreamCreate hands the settings to the reader
        // once.
        FConfig[Option] = Value;
        return BOOL{1};
      },
      [&](BOOL Result) {
        // The log also holds attempts that failed, whose values did not get into FConfig.
        FConfigLog.push_back(TConfigCall{Option, Value, Result != 0});
      });
}

BOOL TKELOSimEngine::ChannelSetAttribute(DWORD Handle, DWORD Attribute, float Value) {
  return Call(
      KELOSimFn_BASS_ChannelSetAttribute, BOOL{0}, Handle, Attribute, FloatBits(Value),
      [&](int32_t& ErrorCode) {
        // Only the handle is checked. The attribute is logged but changes nothing about the
        // samples delivered.
        return StreamOrFail(Handle, ErrorCode) ? BOOL{1} : BOOL{0};
      },
      [&](BOOL Result) {
        FAttributeLog.push_back(TAttributeCall{Handle, Attribute, Value, Result != 0});
      });
}

BOOL TKELOSimEngine::ChannelGetInfo(DWORD Handle, BASS_CHANNELINFO* Info) {
  return Call(KELOSimFn_BASS_ChannelGetInfo, BOOL{0}, Handle, 0, 0, [&](int32_t& ErrorCode) {
    const TStream* Stream = StreamOrFail(Handle, ErrorCode);
    if (!Stream) return BOOL{0};
    if (!ClearRecord(Info, ErrorCode)) return BOOL{0};
    Info->freq = 44100;
    Info->chans = 2;
    Info->flags = Stream->Flags;
    Info->ctype = BASS_CTYPE_STREAM_CD;
    // The resolution on the disc, so it stays 16 for streams that deliver 8-bit or float samples.
    Info->origres = 16;
    Info->plugin = 0;
    Info->sample = 0;
    Info->filename = nullptr;
    return BOOL{1};
  });
}

QWORD TKELOSimEngine::ChannelGetLength(DWORD Handle, DWORD Mode) {
  return Call(KELOSimFn_BASS_ChannelGetLength, FailedLength, Handle, Mode, 0, [&](int32_t& ErrorCode) {
    const TStream* Stream = StreamOrFail(Handle, ErrorCode);
    if (!Stream) return FailedLength;
    if (Mode != BASS_POS_BYTE) {
      ErrorCode = BASS_ERROR_NOTAVAIL;
      return FailedLength;
    }
    // The override changes only the length reported here. Reading and seeking go on using
    // Stream->Length, so the two can be made to disagree.
    return FLengthOverridden ? FLengthOverride : Stream->Length;
  });
}

QWORD TKELOSimEngine::ChannelGetPosition(DWORD Handle, DWORD Mode) {
  return Call(KELOSimFn_BASS_ChannelGetPosition, FailedLength, Handle, Mode, 0, [&](int32_t& ErrorCode) {
    const TStream* Stream = StreamOrFail(Handle, ErrorCode);
    if (!Stream) return FailedLength;
    // The decode bit is accepted but makes no difference: there is one position, where the next
    // read starts. It is still answered after the disc has gone.
    if ((Mode & ~BASS_POS_DECODE) != BASS_POS_BYTE) {
      ErrorCode = BASS_ERROR_NOTAVAIL;
      return FailedLength;
    }
    return Stream->Position;
  });
}

BOOL TKELOSimEngine::ChannelSetPosition(DWORD Handle, QWORD Position, DWORD Mode) {
  return Call(KELOSimFn_BASS_ChannelSetPosition, BOOL{0}, Handle, Position, Mode, [&](int32_t& ErrorCode) {
    TStream* Stream = StreamOrFail(Handle, ErrorCode);
    if (!Stream) return BOOL{0};
    if ((Mode & ~(BASS_POS_SCAN | BASS_POS_DECODE)) != BASS_POS_BYTE) {
      ErrorCode = BASS_ERROR_NOTAVAIL;
      return BOOL{0};
    }
    if (!StreamStillReadable(*Stream)) {
      ErrorCode = BASS_ERROR_NOCD;
      return BOOL{0};
    }
    // A position equal to the length is allowed; the next ChannelGetData then reports
    // BASS_ERROR_ENDED.
    if (Position > Stream->Length) {
      ErrorCode = BASS_ERROR_POSITION;
      return BOOL{0};
    }
    Stream->Position = Position;
    return BOOL{1};
  });
}

DWORD TKELOSimEngine::ChannelGetData(DWORD Handle, void* Buffer, DWORD Length) {
  return Call(KELOSimFn_BASS_ChannelGetData, FailedCount, Handle, 0, Length, [&](int32_t& ErrorCode) {
    TStream* Stream = StreamOrFail(Handle, ErrorCode);
    if (!Stream) return FailedCount;
    // Length 0 is BASS_DATA_AVAILABLE, which a decoding channel has not; the high bits ask for FFT
    // and other analyses the stand-in does not make.
    if (Length == 0) {
      ErrorCode = BASS_ERROR_NOTAVAIL;
      return FailedCount;
    }
    // With the top four bits reserved for flags, the largest request is 0x0FFFFFFF bytes.
    if ((Length & 0xF0000000u) != 0 || !Buffer) {
      ErrorCode = BASS_ERROR_ILLPARAM;
      return FailedCount;
    }
    if (!StreamStillReadable(*Stream)) {
      ErrorCode = BASS_ERROR_NOCD;
      return FailedCount;
    }
    // Reported only when nothing is left. A request running past the end first gets the remaining
    // bytes as a short read.
    if (Stream->Position >= Stream->Length) {
      ErrorCode = BASS_ERROR_ENDED;
      return FailedCount;
    }
    uint64_t Count = std::min<uint64_t>(Length, Stream->Length - Stream->Position);
    // The position does not move, so repeating the read fails again until the caller seeks
    // elsewhere or the injected failure is cleared.
    if (Stream->Position == FFailReadOffset) {
      ErrorCode = FFailReadError;
      return FailedCount;
    }
    // Cuts the read short so that the next one starts exactly at the failing offset. With the
    // offset at 5000, a 4096-byte read from 4096 returns 904 bytes and the following call fails.
    // The first comparison keeps the subtraction from wrapping.
    if (Stream->Position < FFailReadOffset && FFailReadOffset - Stream->Position < Count)
      Count = FFailReadOffset - Stream->Position;
    if (!ReadStream(*Stream, Buffer, static_cast<uint32_t>(Count), ErrorCode)) return FailedCount;
    // Moved only after a successful read, so a failed one can be tried again from the same place.
    Stream->Position += Count;
    return static_cast<DWORD>(Count);
  });
}

BOOL TKELOSimEngine::StreamFree(DWORD Handle) {
  return Call(KELOSimFn_BASS_StreamFree, BOOL{0}, Handle, 0, 0, [&](int32_t& ErrorCode) {
    // Erasing the entry also drops the stream's hold on its reader, disc and drive. Freeing the
    // same handle twice gives BASS_ERROR_HANDLE.
    if (FStreams.erase(Handle) == 0) {
      ErrorCode = BASS_ERROR_HANDLE;
      return BOOL{0};
    }
    ++FStreamsFreed;
    return BOOL{1};
  });
}

// ---- BASSCD --------------------------------------------------------------------------------------

BOOL TKELOSimEngine::CDGetInfo(DWORD Drive, BASS_CD_INFO* Info) {
  // Needs a drive but no disc, so an empty drive is described too.
  return Call(KELOSimFn_BASS_CD_GetInfo, BOOL{0}, Drive, 0, 0, [&](int32_t& ErrorCode) {
    const TKELOSimDrive* Found = DriveOrFail(Drive, ErrorCode);
    if (!Found) return BOOL{0};
    if (!ClearRecord(Info, ErrorCode)) return BOOL{0};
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
    return BOOL{1};
  });
}

DWORD TKELOSimEngine::CDGetTracks(DWORD Drive) {
  return Call(KELOSimFn_BASS_CD_GetTracks, FailedCount, Drive, 0, 0, [&](int32_t& ErrorCode) {
    const TKELOSimDrive* Found = DriveOrFail(Drive, ErrorCode);
    if (!Found) return FailedCount;
    const auto Disc = DiscOrFail(*Found, ErrorCode);
    if (!Disc) return FailedCount;
    return static_cast<DWORD>(Disc->TrackCount());
  });
}

DWORD TKELOSimEngine::CDGetTrackLength(DWORD Drive, DWORD Track) {
  return Call(KELOSimFn_BASS_CD_GetTrackLength, FailedCount, Drive, Track, 0, [&](int32_t& ErrorCode) {
    const TKELOSimDrive* Found = DriveOrFail(Drive, ErrorCode);
    if (!Found) return FailedCount;
    const auto Disc = DiscOrFail(*Found, ErrorCode);
    if (!Disc) return FailedCount;
    const int64_t Length = AudioTrackLength(*Disc, Track, ErrorCode);
    if (Length < 0) return FailedCount;
    // The length is in bytes and fits: even a whole 80-minute disc is 80 x 60 x 75 sectors of 2352
    // bytes, or 846,720,000.
    return static_cast<DWORD>(Length);
  });
}

// Counts requests per Kind as well as per function. The count is made in the step after the body,
// so requests that fail are included.
const char* TKELOSimEngine::CDGetID(DWORD Drive, DWORD Kind) {
  return Call(
      KELOSimFn_BASS_CD_GetID, static_cast<const char*>(nullptr), Drive, Kind, 0,
      [&](int32_t& ErrorCode) -> const char* {
        const TKELOSimDrive* Found = DriveOrFail(Drive, ErrorCode);
        if (!Found) return nullptr;
        const auto Disc = DiscOrFail(*Found, ErrorCode);
        if (!Disc) return nullptr;
        const auto Text = Disc->ID(Kind);
        if (!Text) {
          ErrorCode = BASS_ERROR_NOTAVAIL;
          return nullptr;
        }
        return HandOut(Text);
      },
      [&](const char*) { ++FIDCallCounts[Kind]; });
}

DWORD TKELOSimEngine::CDStreamCreate(DWORD Drive, DWORD Track, DWORD Flags) {
  return Call(KELOSimFn_BASS_CD_StreamCreate, DWORD{0}, Drive, Track, Flags, [&](int32_t& ErrorCode) {
    if (!FInitialized) {
      ErrorCode = BASS_ERROR_INIT;
      return DWORD{0};
    }
    const TKELOSimDrive* Found = DriveOrFail(Drive, ErrorCode);
    if (!Found) return DWORD{0};
    auto Disc = DiscOrFail(*Found, ErrorCode);
    if (!Disc) return DWORD{0};
    const int64_t SourceLength = AudioTrackLength(*Disc, Track, ErrorCode);
    if (SourceLength < 0) return DWORD{0};
    if ((Flags & BASS_SAMPLE_8BITS) && (Flags & BASS_SAMPLE_FLOAT)) {
      ErrorCode = BASS_ERROR_ILLPARAM;
      return DWORD{0};
    }
    // Either the engine-wide setting or the drive's own rule is enough to limit the drive to one
    // stream.
    if (FOneStreamPerDrive || Found->OneStreamAtATime()) {
      auto Existing = std::find_if(FStreams.begin(), FStreams.end(),
                                   [&](const auto& Entry) { return Entry.second.Drive.get() == Found; });
      if (Existing != FStreams.end()) {
        const auto FreeOld = FConfig.find(BASS_CONFIG_CD_FREEOLD);
        // An option that was never set counts as off, and the new stream is refused. When it is
        // on, the old stream is closed and its handle becomes invalid.
        if (FreeOld == FConfig.end() || FreeOld->second == 0) {
          ErrorCode = BASS_ERROR_ALREADY;
          return DWORD{0};
        }
        // Drive, disc, track and flags were checked above, so a request refused for one of them
        // leaves the old stream open.
        FStreams.erase(Existing);
        ++FStreamsFreed;
      }
    }
    TStream Stream;
    // Found is a plain pointer, so the list is searched for the shared one. Holding that keeps the
    // drive object alive after RemoveDrive.
    Stream.Drive = *std::find_if(FDrives.begin(), FDrives.end(), [&](const auto& Each) { return Each.get() == Found; });
    Stream.Reader = Disc->OpenTrack(static_cast<int32_t>(Track));
    Stream.Reader->UseSettings(ReadSettings());
    // Moved only now, since OpenTrack above still needs Disc. StreamStillReadable later compares
    // this pointer with the drive's current disc.
    Stream.Disc = std::move(Disc);
    Stream.Flags = Flags;
    Stream.BytesPerSample = (Flags & BASS_SAMPLE_8BITS) ? 1 : (Flags & BASS_SAMPLE_FLOAT) ? 4 : 2;
    Stream.SourceLength = static_cast<uint64_t>(SourceLength);
    // Counts in delivered bytes: a 2352-byte sector is 1176 samples, which makes 1176 bytes at 8
    // bits, 2352 at 16 and 4704 as float.
    Stream.Length = Stream.SourceLength / 2 * Stream.BytesPerSample;
    const uint32_t Handle = NewHandle();
    FStreams.emplace(Handle, std::move(Stream));
    FLastHandle = Handle;
    ++FStreamsCreated;
    return DWORD{Handle};
  });
}

// ---- Helpers -------------------------------------------------------------------------------------

TKELOSimDrive* TKELOSimEngine::DriveAt(DWORD Index) const {
  // Index is the place in letter order, not the letter, so adding or removing a drive with a lower
  // letter shifts it.
  return Index < FDrives.size() ? FDrives[Index].get() : nullptr;
}

// The cast gives null for a drive of another kind, so the control functions that change discs
// answer false for image and system drives.
TKELOSimulatedDrive* TKELOSimEngine::SimulatedDrive(int32_t Letter) const {
  for (const auto& Drive : FDrives)
    if (Drive->Letter() == Letter) return dynamic_cast<TKELOSimulatedDrive*>(Drive.get());
  return nullptr;
}

TKELOSimulatedDisc* TKELOSimEngine::SimulatedDisc(int32_t Letter) const {
  const TKELOSimulatedDrive* Drive = SimulatedDrive(Letter);
  return Drive ? Drive->SimulatedDisc() : nullptr;
}

// The pointer goes straight into FStreams: use it under the lock and not after the entry is
// erased.
TKELOSimEngine::TStream* TKELOSimEngine::FindStream(DWORD Handle) {
  auto Found = FStreams.find(Handle);
  return Found == FStreams.end() ? nullptr : &Found->second;
}

TKELOSimEngine::TStream* TKELOSimEngine::StreamOrFail(DWORD Handle, int32_t& ErrorCode) {
  TStream* Stream = FindStream(Handle);
  if (!Stream) ErrorCode = BASS_ERROR_HANDLE;
  return Stream;
}

TKELOSimDrive* TKELOSimEngine::DriveOrFail(DWORD Index, int32_t& ErrorCode) const {
  TKELOSimDrive* Drive = DriveAt(Index);
  if (!Drive) ErrorCode = BASS_ERROR_DEVICE;
  return Drive;
}

// An empty drive and one whose disc has no tracks are both "no CD" to BASSCD.
std::shared_ptr<const TKELOSimDisc> TKELOSimEngine::DiscOrFail(const TKELOSimDrive& Drive, int32_t& ErrorCode) {
  auto Disc = Drive.Disc();
  if (Disc && Disc->TrackCount() != 0) return Disc;
  ErrorCode = BASS_ERROR_NOCD;
  return nullptr;
}

int64_t TKELOSimEngine::AudioTrackLength(const TKELOSimDisc& Disc, DWORD Track, int32_t& ErrorCode) {
  // Tracks count from 0, so a disc with 10 tracks accepts 0 to 9.
  if (Track >= static_cast<DWORD>(Disc.TrackCount())) {
    ErrorCode = BASS_ERROR_CDTRACK;
    return -1;
  }
  const int64_t Length = Disc.TrackLength(static_cast<int32_t>(Track));
  // A negative length marks a track that is not audio; callers test for it and return their own
  // failure value.
  if (Length < 0) ErrorCode = BASS_ERROR_NOTAUDIO;
  return Length;
}

bool TKELOSimEngine::StreamStillReadable(const TStream& Stream) const {
  // The stream's own reference keeps a removed drive alive, so only the list can tell whether it
  // is still attached.
  const bool DriveThere =
      std::any_of(FDrives.begin(), FDrives.end(), [&](const auto& Drive) { return Drive.get() == Stream.Drive.get(); });
  // Compares disc objects, not contents. Inserting the same content again makes a new object, and
  // streams opened before stay unreadable.
  return DriveThere && Stream.Drive->Disc() == Stream.Disc;
}

bool TKELOSimEngine::ReadStream(TStream& Stream, void* Buffer, uint32_t Count, int32_t& ErrorCode) {
  if (Stream.BytesPerSample == 2) return Stream.Reader->Read(Stream.Position, Buffer, Count, ErrorCode);
  // Converted formats: read the 16-bit samples behind the requested bytes, then convert.
  const uint64_t First = Stream.Position / Stream.BytesPerSample;
  // Count must be at least 1, which ChannelGetData ensures. For float, Position 6 and Count 5 give
  // First 1 and Last 10 / 4 = 2: two samples, read as 4 bytes from source offset 2.
  const uint64_t Last = (Stream.Position + Count - 1) / Stream.BytesPerSample;
  const auto Samples = static_cast<uint32_t>(Last - First + 1);
  std::vector<uint8_t> Source(static_cast<size_t>(Samples) * 2);
  if (!Stream.Reader->Read(First * 2, Source.data(), Samples * 2, ErrorCode)) return false;
  auto* Target = static_cast<uint8_t*>(Buffer);
  // At one byte per sample Samples equals Count, so the conversion fills exactly the bytes asked
  // for.
  if (Stream.BytesPerSample == 1) {
    ConvertTo8Bit(Source.data(), Target, Count);
    return true;
  }
  std::vector<float> Converted(Samples);
  for (uint32_t Index = 0; Index < Samples; ++Index) Converted[Index] = SampleAsFloat(&Source[2 * Index]);
  // A request may start or end inside a float, so whole samples are converted aside and only the
  // wanted bytes copied. In the example above that is 5 bytes from offset 6 % 4 = 2.
  std::memcpy(Target, reinterpret_cast<const uint8_t*>(Converted.data()) + Stream.Position % 4, Count);
  return true;
}

// Keeps a reference to the text so the plain pointer stays valid for the caller after the disc is
// ejected, or even after Reset. Entries are keyed by the string's address, so handing out the same
// string again adds nothing.
const char* TKELOSimEngine::HandOut(const std::shared_ptr<const std::string>& Text) {
  FHandedOut.emplace(Text.get(), Text);
  return Text->c_str();
}

uint32_t TKELOSimEngine::NewHandle() {
  // Handles count up and are never reused, so a stale handle is always rejected.
  do {
    // Zero is skipped because CDStreamCreate returns it for failure. Reset leaves the counter
    // alone, so handles from before it stay unknown afterwards.
    ++FNextHandle;
  } while (FNextHandle == 0 || FStreams.count(FNextHandle) != 0);
  return FNextHandle;
}

// Keeps FDrives sorted by letter, which sets the drive numbers callers use: adding E between D and
// F moves F from 1 to 2. Callers check first that the letter is free.
void TKELOSimEngine::InsertDrive(std::shared_ptr<TKELOSimDrive> Drive) {
  auto Place =
      std::find_if(FDrives.begin(), FDrives.end(), [&](const auto& Each) { return Each->Letter() > Drive->Letter(); });
  FDrives.insert(Place, std::move(Drive));
}

bool TKELOSimEngine::LetterTaken(int32_t Letter) const {
  return std::any_of(FDrives.begin(), FDrives.end(), [&](const auto& Drive) { return Drive->Letter() == Letter; });
}

// Drives of the machine and images take letters from D on, as CD drives get them.
int32_t TKELOSimEngine::FreeLetter() const {
  for (int32_t Letter = LetterD; Letter <= 25; ++Letter)
    if (!LetterTaken(Letter)) return Letter;
  return -1;
}

int32_t TKELOSimEngine::IndexOf(int32_t Letter) const {
  // Needed after an insertion, because sorting by letter decides where the new drive ends up.
  for (size_t Index = 0; Index < FDrives.size(); ++Index)
    if (FDrives[Index]->Letter() == Letter) return static_cast<int32_t>(Index);
  return -1;
}

// BASSCD's defaults until the caller sets them: two retries, read errors fail.
TKELOSimReadSettings TKELOSimEngine::ReadSettings() const {
  TKELOSimReadSettings Settings;
  if (const auto Retry = FConfig.find(BASS_CONFIG_CD_RETRY); Retry != FConfig.end()) Settings.Retries = Retry->second;
  if (const auto Skip = FConfig.find(BASS_CONFIG_CD_SKIPERROR); Skip != FConfig.end())
    Settings.SkipErrors = Skip->second != 0;
  return Settings;
}

// ---- Control -------------------------------------------------------------------------------------

void TKELOSimEngine::Reset() {
  std::lock_guard Guard(FLock);
  FInitialized = false;
  FDrives.clear();
  FStreams.clear();
  FLastHandle = 0;
  FConfig.clear();
  FOneStreamPerDrive = false;
  ClearFailuresLocked();
  ClearLogLocked();
}

void TKELOSimEngine::ClearLog() {
  std::lock_guard Guard(FLock);
  ClearLogLocked();
}

// Clears the records of past calls, not the streams. With one stream open, a clear followed by
// StreamFree leaves 0 created and 1 freed.
void TKELOSimEngine::ClearLogLocked() {
  FCallCounts.fill(0);
  FIDCallCounts.clear();
  FStreamsCreated = 0;
  FStreamsFreed = 0;
  FConfigLog.clear();
  FAttributeLog.clear();
  FCallLog.clear();
}

bool TKELOSimEngine::IsInitialized() {
  std::lock_guard Guard(FLock);
  return FInitialized;
}

// Returns the drive's index in letter order, not its letter, or -1 when the letter is out of range
// or in use.
int32_t TKELOSimEngine::AddDrive(int32_t Letter, const char* Vendor, const char* Product, const char* Revision) {
  std::lock_guard Guard(FLock);
  if (Letter < 0 || Letter > 25 || LetterTaken(Letter)) return -1;
  InsertDrive(std::make_shared<TKELOSimulatedDrive>(Letter, Vendor, Product, Revision));
  return IndexOf(Letter);
}

bool TKELOSimEngine::RemoveDrive(int32_t Letter) {
  std::lock_guard Guard(FLock);
  auto Found =
      std::find_if(FDrives.begin(), FDrives.end(), [&](const auto& Drive) { return Drive->Letter() == Letter; });
  if (Found == FDrives.end()) return false;
  // Streams opened on the drive stay in FStreams and report BASS_ERROR_NOCD when read or moved.
  FDrives.erase(Found);
  return true;
}

int32_t TKELOSimEngine::DriveCount() {
  std::lock_guard Guard(FLock);
  return static_cast<int32_t>(FDrives.size());
}

bool TKELOSimEngine::InsertDisc(int32_t Letter, const TKELOSimDiscContent& Content) {
  std::lock_guard Guard(FLock);
  TKELOSimulatedDrive* Drive = SimulatedDrive(Letter);
  if (!Drive) return false;
  Drive->Insert(std::make_shared<TKELOSimulatedDisc>(Content));
  return true;
}

bool TKELOSimEngine::EjectDisc(int32_t Letter) {
  std::lock_guard Guard(FLock);
  TKELOSimulatedDrive* Drive = SimulatedDrive(Letter);
  if (!Drive || !Drive->SimulatedDisc()) return false;
  Drive->Eject();
  return true;
}

bool TKELOSimEngine::SetDiscID(int32_t Letter, uint32_t Kind, const char* Text) {
  std::lock_guard Guard(FLock);
  TKELOSimulatedDisc* Disc = SimulatedDisc(Letter);
  // CD-Text is refused here because SetCDText sets it, from bytes with a size rather than a
  // string.
  if (!Disc || Kind == BASS_CDID_TEXT) return false;
  Disc->SetID(Kind, Text);
  return true;
}

bool TKELOSimEngine::SetCDText(int32_t Letter, const void* Bytes, int32_t Size) {
  std::lock_guard Guard(FLock);
  TKELOSimulatedDisc* Disc = SimulatedDisc(Letter);
  if (!Disc || (Bytes && Size < 0)) return false;
  Disc->SetCDText(Bytes, Size);
  return true;
}

bool TKELOSimEngine::SetVolumeLabel(int32_t Letter, const char* Label) {
  std::lock_guard Guard(FLock);
  TKELOSimulatedDisc* Disc = SimulatedDisc(Letter);
  if (!Disc) return false;
  Disc->SetVolumeLabel(Label);
  return true;
}

// Asks through the common disc interface, so it works for every kind of drive. Nothing is returned
// for an unknown letter, an empty drive or a disc without a label.
std::optional<std::string> TKELOSimEngine::VolumeLabel(int32_t Letter) {
  std::lock_guard Guard(FLock);
  for (const auto& Drive : FDrives) {
    if (Drive->Letter() != Letter) continue;
    const auto Disc = Drive->Disc();
    return Disc ? Disc->VolumeLabel() : std::nullopt;
  }
  return std::nullopt;
}

namespace {

#if KELOSIM_WITH_CDIO
std::shared_ptr<const TKELOSimCdioDisc> OpenImage(const std::string& Path, std::string& Message) {
  return OpenKELOSimImage(Path, Message);
}
#else
// Disc images are read through libcdio, which the Win32 build does without.
std::shared_ptr<const TKELOSimDisc> OpenImage(const std::string& Path, std::string& Message) {
  Message = Path + ": disc images are not supported by this build";
  return nullptr;
}
#endif

// Opens what a drive needs before it is added: nothing for a simulated drive, its image otherwise.
std::shared_ptr<TKELOSimDrive> MadeDrive(const TKELOSimDriveDescription& Description, std::string& Message) {
  if (!Description.ImagePath.empty()) {
    auto Image = OpenImage(Description.ImagePath, Message);
    // In a build without libcdio the image is null every time, so the function ends here with the
    // message and does not fall through to a simulated drive.
    if (!Image) return nullptr;
#if KELOSIM_WITH_CDIO
    return std::make_shared<TKELOSimCdioDrive>(Description.Letter, Description.ImagePath, std::move(Image));
#endif
  }
  auto Drive = std::make_shared<TKELOSimulatedDrive>(Description.Letter, Description.Vendor.c_str(),
                                                     Description.Product.c_str(), Description.Revision.c_str());
  // A description without a disc gives an empty drive.
  if (Description.Disc) Drive->Insert(std::make_shared<TKELOSimulatedDisc>(*Description.Disc));
  return Drive;
}

}  // namespace

bool TKELOSimEngine::AddDrives(const std::vector<TKELOSimDriveDescription>& Drives, const std::string& Name,
                               std::string& Message) {
  // Images are opened first and without the lock: a bad one leaves the engine as it was, and
  // reading a sheet does not hold up the other calls.
  std::vector<std::shared_ptr<TKELOSimDrive>> Made;
  for (const auto& Description : Drives) {
    std::string Reason;
    auto Drive = MadeDrive(Description, Reason);
    if (!Drive) {
      Message = Name + ":" + std::to_string(Description.Line) + ": " + Reason;
      return false;
    }
    Made.push_back(std::move(Drive));
  }
  std::lock_guard Guard(FLock);
  // All letters are compared with the existing drives before the first insertion, so a clash adds
  // none of them.
  for (const auto& Description : Drives) {
    if (LetterTaken(Description.Letter)) {
      Message = Name + ":" + std::to_string(Description.Line) + ": drive " +
                static_cast<char>('A' + Description.Letter) + " exists already";
      return false;
    }
  }
  for (auto& Drive : Made) InsertDrive(std::move(Drive));
  return true;
}

int32_t TKELOSimEngine::AddImageDrive(int32_t Letter, const std::string& Path, std::string& Message) {
  if (Letter < -1 || Letter > 25) {
    Message = "drive letters are 0 (A) to 25 (Z), or -1 for the first free one";
    return -1;
  }
  auto Image = OpenImage(Path, Message);
  if (!Image) return -1;
  std::lock_guard Guard(FLock);
  // Chosen under the lock that also covers the insertion, so no other call can take the letter in
  // between.
  const int32_t Chosen = Letter >= 0 ? Letter : FreeLetter();
  if (Chosen < 0 || LetterTaken(Chosen)) {
    Message = Chosen < 0 ? std::string("no drive letter is free") : std::string("drive ") + static_cast<char>('A' + Chosen) + " exists already";
    return -1;
  }
#if KELOSIM_WITH_CDIO
  InsertDrive(std::make_shared<TKELOSimCdioDrive>(Chosen, Path, std::move(Image)));
#endif
  return IndexOf(Chosen);
}

int32_t TKELOSimEngine::AddSystemDrives() {
#if KELOSIM_WITH_CDIO
  // The devices are listed before the lock is taken, so other calls need not wait for it.
  const std::vector<std::string> Devices = KELOSimSystemDevices();
  std::lock_guard Guard(FLock);
  int32_t Added = 0;
  for (const std::string& Device : Devices) {
    // Drives are recognized by device path, so calling this again adds only devices not yet
    // present.
    const bool Known = std::any_of(FDrives.begin(), FDrives.end(), [&](const auto& Drive) {
      const auto* Real = dynamic_cast<const TKELOSimCdioDrive*>(Drive.get());
      return Real && Real->Source() == Device;
    });
    const int32_t Letter = FreeLetter();
    if (Known || Letter < 0) continue;
    InsertDrive(std::make_shared<TKELOSimCdioDrive>(Letter, Device));
    ++Added;
  }
  return Added;
#else
  return 0;
#endif
}

bool TKELOSimEngine::FailCall(int32_t Function, int32_t Skip, int32_t Count, int32_t ErrorCode) {
  // ErrorGetCode is refused because it bypasses Call, where the switches are consulted.
  if (Function < 0 || Function >= KELOSimFn_Count || Function == KELOSimFn_BASS_ErrorGetCode) return false;
  if (Skip < 0 || Count < -1) return false;
  std::lock_guard Guard(FLock);
  // Replaces any earlier switch for the function, along with what was left of its counts. A Count
  // of 0 turns it off.
  FSwitches[Function] = TFailSwitch{Skip, Count, ErrorCode};
  return true;
}

void TKELOSimEngine::ClearFailures() {
  std::lock_guard Guard(FLock);
  ClearFailuresLocked();
}

void TKELOSimEngine::ClearFailuresLocked() {
  FSwitches.fill(TFailSwitch{});
  FLengthOverridden = false;
  FLengthOverride = 0;
  // Means no injected failure: reads start below the stream's length and do not reach this offset.
  FFailReadOffset = UINT64_MAX;
  FFailReadError = 0;
}

void TKELOSimEngine::OverrideLength(bool Enabled, uint64_t Length) {
  std::lock_guard Guard(FLock);
  FLengthOverridden = Enabled;
  FLengthOverride = Length;
}

// The offset counts bytes as delivered and applies to any stream. The spot at 4704 in a 16-bit
// stream is at 2352 in an 8-bit one and 9408 in a float one.
void TKELOSimEngine::FailReadAt(uint64_t Offset, int32_t ErrorCode) {
  std::lock_guard Guard(FLock);
  FFailReadOffset = Offset;
  FFailReadError = ErrorCode;
}

// Applies to streams created from now on and closes none. Turning it off does not lift the limit
// of a drive that sets its own.
void TKELOSimEngine::SetOneStreamPerDrive(bool Enabled) {
  std::lock_guard Guard(FLock);
  FOneStreamPerDrive = Enabled;
}

int32_t TKELOSimEngine::CallCount(int32_t Function) {
  if (Function < 0 || Function >= KELOSimFn_Count) return 0;
  std::lock_guard Guard(FLock);
  return FCallCounts[Function];
}

int32_t TKELOSimEngine::IDCallCount(uint32_t Kind) {
  std::lock_guard Guard(FLock);
  // Looked up with find so that asking about an unused kind adds no entry.
  auto Found = FIDCallCounts.find(Kind);
  return Found == FIDCallCounts.end() ? 0 : Found->second;
}

int32_t TKELOSimEngine::StreamsCreated() {
  std::lock_guard Guard(FLock);
  return FStreamsCreated;
}

int32_t TKELOSimEngine::StreamsFreed() {
  std::lock_guard Guard(FLock);
  return FStreamsFreed;
}

int32_t TKELOSimEngine::LiveStreams() {
  std::lock_guard Guard(FLock);
  return static_cast<int32_t>(FStreams.size());
}

// Still names the last stream created after it is freed; only Reset sets it back to 0.
uint32_t TKELOSimEngine::LastStreamHandle() {
  std::lock_guard Guard(FLock);
  return FLastHandle;
}

int32_t TKELOSimEngine::ConfigLogCount() {
  std::lock_guard Guard(FLock);
  return static_cast<int32_t>(FConfigLog.size());
}

// The output pointers may be null for values the caller does not want. They are left untouched
// when Index is out of range.
bool TKELOSimEngine::ConfigLogEntry(int32_t Index, uint32_t* Option, uint32_t* Value, int32_t* Succeeded) {
  std::lock_guard Guard(FLock);
  if (Index < 0 || static_cast<size_t>(Index) >= FConfigLog.size()) return false;
  const TConfigCall& Entry = FConfigLog[static_cast<size_t>(Index)];
  if (Option) *Option = Entry.Option;
  if (Value) *Value = Entry.Value;
  if (Succeeded) *Succeeded = Entry.Succeeded ? 1 : 0;
  return true;
}

// False means the option was not set since the last Reset, which tells it apart from one set to 0.
bool TKELOSimEngine::ConfigValue(uint32_t Option, uint32_t* Value) {
  std::lock_guard Guard(FLock);
  auto Found = FConfig.find(Option);
  if (Found == FConfig.end()) return false;
  if (Value) *Value = Found->second;
  return true;
}

int32_t TKELOSimEngine::AttributeLogCount() {
  std::lock_guard Guard(FLock);
  return static_cast<int32_t>(FAttributeLog.size());
}

bool TKELOSimEngine::AttributeLogEntry(int32_t Index, uint32_t* Handle, uint32_t* Attribute, float* Value,
                                       int32_t* Succeeded) {
  std::lock_guard Guard(FLock);
  if (Index < 0 || static_cast<size_t>(Index) >= FAttributeLog.size()) return false;
  const TAttributeCall& Entry = FAttributeLog[static_cast<size_t>(Index)];
  if (Handle) *Handle = Entry.Handle;
  if (Attribute) *Attribute = Entry.Attribute;
  if (Value) *Value = Entry.Value;
  if (Succeeded) *Succeeded = Entry.Succeeded ? 1 : 0;
  return true;
}

int32_t TKELOSimEngine::CallLogCount() {
  std::lock_guard Guard(FLock);
  return static_cast<int32_t>(FCallLog.size());
}

// Entries are in call order, and an index keeps its meaning until the log is cleared. Unlike the
// other log readers, this one refuses a null output.
bool TKELOSimEngine::CallLogEntry(int32_t Index, KELOSimCall* Entry) {
  std::lock_guard Guard(FLock);
  if (!Entry || Index < 0 || static_cast<size_t>(Index) >= FCallLog.size()) return false;
  *Entry = FCallLog[static_cast<size_t>(Index)];
  return true;
}
