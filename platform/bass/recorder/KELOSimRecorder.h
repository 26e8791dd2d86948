// What the tests see of the stand-in beside the emulation: the failure switches, the holds, the
// counters and the logs of every BASS/BASSCD call. Each log keeps its first entries up to a bound,
// so a long run costs bounded memory; the counters go on counting. Not locked: the engine holds
// its lock.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/bass/exports/KELOSimControl.h"

// What a call did besides its answer, for the counters.
struct TKELOSimEffects {
  int32_t StreamsFreed = 0;  // streams the emulation freed on its own (a newer stream on the drive)
};

class TKELOSimRecorder {
 public:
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
  static constexpr size_t MaxSettingLog = 4096;
  static constexpr size_t MaxIDKinds = 64;

  // Whether Function's switch makes this call fail; ErrorCode is then the switch's code.
  bool SwitchFires(int32_t Function, int32_t& ErrorCode);
  bool SetSwitch(int32_t Function, int32_t Skip, int32_t Count, int32_t ErrorCode);
  // Turns every failure switch and every hold off.
  void ClearSwitches();

  // A held function's callers wait at its entry until the hold is lifted (the engine does the
  // waiting); the recorder keeps which functions are held and how many callers wait in each.
  bool SetHold(int32_t Function, bool Held);
  bool Holds(int32_t Function) const;
  int32_t HeldCallers(int32_t Function) const;
  void CountHeldCaller(int32_t Function, int32_t Change);

  void Record(const KELOSimCall& Call, const TKELOSimEffects& Effects);
  void Clear();

  int32_t CallCount(int32_t Function) const;
  int32_t IDCallCount(uint32_t Kind) const;
  int32_t StreamsCreated() const { return FStreamsCreated; }
  int32_t StreamsFreed() const { return FStreamsFreed; }
  const std::vector<KELOSimCall>& Calls() const { return FCalls.Entries(); }
  const std::vector<TConfigCall>& ConfigCalls() const { return FConfigCalls.Entries(); }
  const std::vector<TAttributeCall>& AttributeCalls() const { return FAttributeCalls.Entries(); }

 private:
  // The first Bound entries; later ones are dropped, as is one that finds no memory.
  template <class TEntry, size_t Bound>
  class TBoundedLog {
   public:
    void Add(const TEntry& Entry) noexcept {
      if (FEntries.size() >= Bound) return;
      try {
        FEntries.push_back(Entry);
      } catch (...) {  // a full log loses entries, never the call
      }
    }
    void Clear() noexcept { FEntries.clear(); }
    const std::vector<TEntry>& Entries() const noexcept { return FEntries; }

   private:
    std::vector<TEntry> FEntries;
  };

  void CountIDCall(uint32_t Kind);

  struct TSwitch {
    int32_t Skip = 0;
    int32_t Count = 0;  // -1: for ever
    int32_t ErrorCode = 0;
  };

  std::array<TSwitch, KELOSimFn_Count> FSwitches{};
  std::array<bool, KELOSimFn_Count> FHolds{};
  std::array<int32_t, KELOSimFn_Count> FHeldCallers{};
  std::array<int32_t, KELOSimFn_Count> FCallCounts{};
  std::map<uint32_t, int32_t> FIDCallCounts;
  int32_t FStreamsCreated = 0;
  int32_t FStreamsFreed = 0;
  TBoundedLog<KELOSimCall, MaxCallLog> FCalls;
  TBoundedLog<TConfigCall, MaxSettingLog> FConfigCalls;
  TBoundedLog<TAttributeCall, MaxSettingLog> FAttributeCalls;
};
