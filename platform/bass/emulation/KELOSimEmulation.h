// The emulation of the vendor's BASS and BASSCD: streams and settings over the drives of its drive
// table, answering each of the fifteen functions as the vendor documents it, and the calling
// thread's error code.
// A drive serves one stream; a newer one frees it (BASS_CONFIG_CD_FREEOLD) or is refused. Byte
// positions are set in whole sample frames. Not locked: the engine holds its lock around it.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bass/exports/KELOSimBASS.h"
#include "platform/bass/emulation/KELOSimDrive.h"
#include "platform/bass/emulation/KELOSimDriveTable.h"
#include "platform/bass/recorder/KELOSimRecorder.h"

// How one call ended besides its result: the error code BASS_ErrorGetCode answers afterwards and
// what the recorder counts.
struct TKELOSimAnswer {
  int32_t ErrorCode = 0;
  TKELOSimEffects Effects;
};

class TKELOSimEmulation {
 public:
  // ---- The vendor's functions, by their own names
  BOOL BASS_Init(TKELOSimAnswer& Answer, int32_t Device, DWORD Freq, DWORD Flags, void* Win, const void* Clsid);
  int32_t BASS_ErrorGetCode(TKELOSimAnswer& Answer);
  BOOL BASS_SetConfig(TKELOSimAnswer& Answer, DWORD Option, DWORD Value);
  BOOL BASS_ChannelSetAttribute(TKELOSimAnswer& Answer, DWORD Handle, DWORD Attribute, float Value);
  BOOL BASS_ChannelGetInfo(TKELOSimAnswer& Answer, DWORD Handle, BASS_CHANNELINFO* Info);
  QWORD BASS_ChannelGetLength(TKELOSimAnswer& Answer, DWORD Handle, DWORD Mode);
  QWORD BASS_ChannelGetPosition(TKELOSimAnswer& Answer, DWORD Handle, DWORD Mode);
  BOOL BASS_ChannelSetPosition(TKELOSimAnswer& Answer, DWORD Handle, QWORD Position, DWORD Mode);
  DWORD BASS_ChannelGetData(TKELOSimAnswer& Answer, DWORD Handle, void* Buffer, DWORD Length);
  BOOL BASS_StreamFree(TKELOSimAnswer& Answer, DWORD Handle);
  BOOL BASS_CD_GetInfo(TKELOSimAnswer& Answer, DWORD Drive, BASS_CD_INFO* Info);
  DWORD BASS_CD_GetTracks(TKELOSimAnswer& Answer, DWORD Drive);
  DWORD BASS_CD_GetTrackLength(TKELOSimAnswer& Answer, DWORD Drive, DWORD Track);
  const char* BASS_CD_GetID(TKELOSimAnswer& Answer, DWORD Drive, DWORD Kind);
  DWORD BASS_CD_StreamCreate(TKELOSimAnswer& Answer, DWORD Drive, DWORD Track, DWORD Flags);

  // The code BASS_ErrorGetCode answers on this thread from now on.
  static void SetLastError(int32_t Code) noexcept;

  // ---- Set-up
  void Reset();
  bool Initialized() const { return !FStartedDevices.empty(); }
  // The drives the functions answer for, as the control API sets them up.
  TKELOSimDriveTable& DriveTable() { return FDriveTable; }
  const TKELOSimDriveTable& DriveTable() const { return FDriveTable; }

  // ---- Faults a disc can show, and leniency
  void OverrideLength(bool Enabled, uint64_t Length);
  void FailReadAt(uint64_t Offset, int32_t ErrorCode);
  void ClearFaults();
  void AllowManyStreamsPerDrive(bool Enabled) { FManyStreamsPerDrive = Enabled; }

  // ---- State
  int32_t LiveStreams() const { return static_cast<int32_t>(FStreams.size()); }
  uint32_t LastStreamHandle() const { return FLastHandle; }
  std::optional<uint32_t> ConfigValue(uint32_t Option) const;
  // Bit N for each device BASS_Init started.
  uint32_t StartedDevices() const;

 private:
  struct TStream {
    std::shared_ptr<const TKELOSimDrive> Drive;
    std::shared_ptr<const TKELOSimDisc> Disc;
    std::unique_ptr<TKELOSimTrackReader> Reader;
    DWORD Flags = 0;
    uint32_t BytesPerSample = 2;  // 2 as read from the disc, 1 with BASS_SAMPLE_8BITS, 4 with BASS_SAMPLE_FLOAT
    uint64_t Length = 0;          // bytes delivered
    uint64_t Position = 0;
  };
  // What BASS_ChannelGetData writes: the stream's own samples, or those its length's flags ask for.
  enum class TOutput { Own, Float, Fixed };

  TKELOSimDrive* DriveOrFail(DWORD Index, TKELOSimAnswer& Answer) const;
  static std::shared_ptr<const TKELOSimDisc> DiscOrFail(const TKELOSimDrive& Drive, TKELOSimAnswer& Answer);
  static int64_t AudioTrackLength(const TKELOSimDisc& Disc, DWORD Track, TKELOSimAnswer& Answer);
  TStream* StreamOrFail(DWORD Handle, TKELOSimAnswer& Answer);
  bool StreamStillReadable(const TStream& Stream) const;
  // Frees the drive's stream for a new one, or refuses; false with the error set.
  bool MakeRoomOn(const TKELOSimDrive& Drive, TKELOSimAnswer& Answer);
  // Bytes of the stream from its position on that one call may deliver, after the injected faults;
  // none, with the error set, when the read fails at once.
  std::optional<uint64_t> ReadableBytes(const TStream& Stream, uint64_t Wanted, TKELOSimAnswer& Answer) const;
  static bool ReadOwn(TStream& Stream, void* Buffer, uint32_t Count, int32_t& ErrorCode);
  static bool ReadConverted(TStream& Stream, TOutput Output, void* Buffer, uint32_t Samples, int32_t& ErrorCode);
  const char* HandOut(const std::shared_ptr<const std::string>& Text);
  uint32_t NewHandle();
  TKELOSimReadSettings ReadSettings() const;

  std::set<int32_t> FStartedDevices;
  TKELOSimDriveTable FDriveTable;
  std::unordered_map<DWORD, TStream> FStreams;
  uint32_t FNextHandle = 0x00010000;
  uint32_t FLastHandle = 0;
  std::map<DWORD, DWORD> FConfig;

  bool FLengthOverridden = false;
  uint64_t FLengthOverride = 0;
  uint64_t FFailReadOffset = UINT64_MAX;
  int32_t FFailReadError = 0;
  bool FManyStreamsPerDrive = false;

  // Every text whose pointer went out, kept until unload: callers may read it after the disc or the
  // drive is long gone, as the vendor's buffers stay valid for them.
  std::unordered_map<const std::string*, std::shared_ptr<const std::string>> FHandedOut;
};
