// The one simulated BASS/BASSCD engine of the process: drives, streams, settings, failure switches
// and the record of every call, all behind one lock, since the player calls from many threads.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bass/KELOSimBASS.h"
#include "platform/bass/KELOSimDrive.h"
#include "platform/bass/KELOSimSimulatedDrive.h"

// A drive to add, as the description file or the control API gives it.
struct TKELOSimDriveDescription {
  int32_t Line = 0;  // where the description file named it, for messages
  int32_t Letter = 0;
  std::string Vendor;
  std::string Product;
  std::string Revision;
  std::optional<TKELOSimDiscContent> Disc;
  std::string ImagePath;  // not empty: a drive holding this disc image, without Disc or texts
};

class TKELOSimEngine {
 public:
  static TKELOSimEngine& Instance();

  // ---- BASS and BASSCD, answering as the vendor's libraries do
  BOOL Init(int32_t Device, DWORD Freq, DWORD Flags);
  int32_t ErrorGetCode();
  BOOL SetConfig(DWORD Option, DWORD Value);
  BOOL ChannelSetAttribute(DWORD Handle, DWORD Attribute, float Value);
  BOOL ChannelGetInfo(DWORD Handle, BASS_CHANNELINFO* Info);
  QWORD ChannelGetLength(DWORD Handle, DWORD Mode);
  QWORD ChannelGetPosition(DWORD Handle, DWORD Mode);
  BOOL ChannelSetPosition(DWORD Handle, QWORD Position, DWORD Mode);
  DWORD ChannelGetData(DWORD Handle, void* Buffer, DWORD Length);
  BOOL StreamFree(DWORD Handle);
  BOOL CDGetInfo(DWORD Drive, BASS_CD_INFO* Info);
  DWORD CDGetTracks(DWORD Drive);
  DWORD CDGetTrackLength(DWORD Drive, DWORD Track);
  const char* CDGetID(DWORD Drive, DWORD Kind);
  DWORD CDStreamCreate(DWORD Drive, DWORD Track, DWORD Flags);

  // ---- Control
  void Reset();
  void ClearLog();
  bool IsInitialized();
  int32_t AddDrive(int32_t Letter, const char* Vendor, const char* Product, const char* Revision);
  bool RemoveDrive(int32_t Letter);
  int32_t DriveCount();
  bool InsertDisc(int32_t Letter, const TKELOSimDiscContent& Content);
  bool EjectDisc(int32_t Letter);
  bool SetDiscID(int32_t Letter, uint32_t Kind, const char* Text);
  bool SetCDText(int32_t Letter, const void* Bytes, int32_t Size);
  bool SetVolumeLabel(int32_t Letter, const char* Label);
  std::optional<std::string> VolumeLabel(int32_t Letter);
  // Adds all of them or, when a letter is taken or an image cannot be opened, none; Message then
  // says which.
  bool AddDrives(const std::vector<TKELOSimDriveDescription>& Drives, const std::string& Name, std::string& Message);
  // A drive holding a disc image; Letter -1 takes the first free letter from D on. Answers the
  // drive's index, or -1 with the reason in Message.
  int32_t AddImageDrive(int32_t Letter, const std::string& Path, std::string& Message);
  // The machine's drives not added yet, each at the first free letter from D on; answers how many.
  int32_t AddSystemDrives();

  bool FailCall(int32_t Function, int32_t Skip, int32_t Count, int32_t ErrorCode);
  void ClearFailures();
  void OverrideLength(bool Enabled, uint64_t Length);
  void FailReadAt(uint64_t Offset, int32_t ErrorCode);
  void SetOneStreamPerDrive(bool Enabled);

  int32_t CallCount(int32_t Function);
  int32_t IDCallCount(uint32_t Kind);
  int32_t StreamsCreated();
  int32_t StreamsFreed();
  int32_t LiveStreams();
  uint32_t LastStreamHandle();
  int32_t ConfigLogCount();
  bool ConfigLogEntry(int32_t Index, uint32_t* Option, uint32_t* Value, int32_t* Succeeded);
  bool ConfigValue(uint32_t Option, uint32_t* Value);
  int32_t AttributeLogCount();
  bool AttributeLogEntry(int32_t Index, uint32_t* Handle, uint32_t* Attribute, float* Value, int32_t* Succeeded);
  int32_t CallLogCount();
  bool CallLogEntry(int32_t Index, KELOSimCall* Entry);

 private:
  struct TStream {
    std::shared_ptr<const TKELOSimDrive> Drive;
    std::shared_ptr<const TKELOSimDisc> Disc;
    std::unique_ptr<TKELOSimTrackReader> Reader;
    DWORD Flags = 0;
    uint32_t BytesPerSample = 2;  // 2 as read from the disc, 1 with BASS_SAMPLE_8BITS, 4 with BASS_SAMPLE_FLOAT
    uint64_t SourceLength = 0;    // bytes of 16-bit PCM on the disc
    uint64_t Length = 0;          // bytes delivered
    uint64_t Position = 0;
  };
  struct TFailSwitch {
    int32_t Skip = 0;
    int32_t Count = 0;  // -1: for ever
    int32_t ErrorCode = 0;
  };
  struct TConfigCall {
    uint32_t Option;
    uint32_t Value;
    bool Succeeded;
  };
  struct TAttributeCall {
    uint32_t Handle;
    uint32_t Attribute;
    float Value;
    bool Succeeded;
  };
  static constexpr size_t MaxCallLog = 65536;

  TKELOSimEngine() = default;

  // Every BASS/BASSCD entry runs through here: counting, the failure switch, the thread's error
  // code, the call log. Body computes the answer and sets the error code.
  // After sees the answer, still under the lock (for the logs that keep failed calls too).
  template <class TResult, class TBody, class TAfter>
  TResult Call(KELOSimFunction Function, TResult FailureValue, uint64_t Argument0, uint64_t Argument1,
               uint64_t Argument2, TBody&& Body, TAfter&& After);
  template <class TResult, class TBody>
  TResult Call(KELOSimFunction Function, TResult FailureValue, uint64_t Argument0, uint64_t Argument1,
               uint64_t Argument2, TBody&& Body);
  bool SwitchFires(KELOSimFunction Function, int32_t& ErrorCode);
  void Record(KELOSimFunction Function, int32_t ErrorCode, uint64_t Argument0, uint64_t Argument1, uint64_t Argument2,
              uint64_t Result);

  TKELOSimDrive* DriveAt(DWORD Index) const;
  TKELOSimulatedDrive* SimulatedDrive(int32_t Letter) const;
  TKELOSimulatedDisc* SimulatedDisc(int32_t Letter) const;
  TStream* FindStream(DWORD Handle);
  // The lookups the entries share: each answers nothing (a negative length) and sets the error
  // code BASS gives for what is missing.
  TStream* StreamOrFail(DWORD Handle, int32_t& ErrorCode);
  TKELOSimDrive* DriveOrFail(DWORD Index, int32_t& ErrorCode) const;
  static std::shared_ptr<const TKELOSimDisc> DiscOrFail(const TKELOSimDrive& Drive, int32_t& ErrorCode);
  static int64_t AudioTrackLength(const TKELOSimDisc& Disc, DWORD Track, int32_t& ErrorCode);
  bool StreamStillReadable(const TStream& Stream) const;
  bool ReadStream(TStream& Stream, void* Buffer, uint32_t Count, int32_t& ErrorCode);
  const char* HandOut(const std::shared_ptr<const std::string>& Text);
  uint32_t NewHandle();
  void InsertDrive(std::shared_ptr<TKELOSimDrive> Drive);
  bool LetterTaken(int32_t Letter) const;
  int32_t FreeLetter() const;
  int32_t IndexOf(int32_t Letter) const;
  TKELOSimReadSettings ReadSettings() const;
  void ClearLogLocked();
  void ClearFailuresLocked();

  std::mutex FLock;
  bool FInitialized = false;
  std::vector<std::shared_ptr<TKELOSimDrive>> FDrives;  // ordered by letter: BASSCD's drive indexes
  std::unordered_map<DWORD, TStream> FStreams;
  uint32_t FNextHandle = 0x00010000;
  uint32_t FLastHandle = 0;
  std::map<DWORD, DWORD> FConfig;

  std::array<TFailSwitch, KELOSimFn_Count> FSwitches{};
  bool FLengthOverridden = false;
  uint64_t FLengthOverride = 0;
  uint64_t FFailReadOffset = UINT64_MAX;
  int32_t FFailReadError = 0;
  bool FOneStreamPerDrive = false;

  std::array<int32_t, KELOSimFn_Count> FCallCounts{};
  std::map<uint32_t, int32_t> FIDCallCounts;
  int32_t FStreamsCreated = 0;
  int32_t FStreamsFreed = 0;
  std::vector<TConfigCall> FConfigLog;
  std::vector<TAttributeCall> FAttributeLog;
  std::vector<KELOSimCall> FCallLog;

  // Every text whose pointer went out, kept until unload: callers may read it after the disc or the
  // drive is long gone, as the vendor's buffers stay valid for them.
  std::unordered_map<const std::string*, std::shared_ptr<const std::string>> FHandedOut;
};
