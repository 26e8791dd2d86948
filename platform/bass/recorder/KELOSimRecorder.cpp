/*
 * Decides for each function number whether a call is to fail or be held, and tallies and logs the
 * calls passed to Record. The state sits in arrays indexed by that number. Setters and readers
 * check the number first, while SwitchFires, CountHeldCaller and Record index with it directly and
 * need a valid one. Clear resets what Record gathered and ClearSwitches the switches and holds, so
 * either can run without disturbing the other.
 */
#include "platform/bass/recorder/KELOSimRecorder.h"

#include <cstring>

namespace {

// Only the low 32 bits count, and they are copied, not converted: 0x3F800000 gives 1.0f, where a
// cast would give 1065353216.
float FloatOfBits(uint64_t Bits) {
  const auto Low = static_cast<uint32_t>(Bits);
  float Value;
  std::memcpy(&Value, &Low, sizeof Value);
  return Value;
}

bool IsFunction(int32_t Function) { return Function >= 0 && Function < KELOSimFn_Count; }

}  // namespace

// Uses up the switch as it answers, so ask once per call. With Skip 2 and Count 1, two calls pass,
// the third fails and later ones pass again.
bool TKELOSimRecorder::SwitchFires(int32_t Function, int32_t& ErrorCode) {
  TSwitch& Switch = FSwitches[static_cast<size_t>(Function)];
  if (Switch.Count == 0) return false;
  if (Switch.Skip > 0) {
    --Switch.Skip;
    return false;
  }
  // A Count of -1 is left as it is and so never runs out.
  if (Switch.Count > 0) --Switch.Count;
  ErrorCode = Switch.ErrorCode;
  return true;
}

bool TKELOSimRecorder::SetSwitch(int32_t Function, int32_t Skip, int32_t Count, int32_t ErrorCode) {
  if (!IsFunction(Function) || Function == KELOSimFn_BASS_ErrorGetCode) return false;
  if (Skip < 0 || Count < -1) return false;
  FSwitches[static_cast<size_t>(Function)] = TSwitch{Skip, Count, ErrorCode};
  return true;
}

// FHeldCallers stays: callers still waiting are counted out through CountHeldCaller.
void TKELOSimRecorder::ClearSwitches() {
  FSwitches.fill(TSwitch{});
  FHolds.fill(false);
}

bool TKELOSimRecorder::SetHold(int32_t Function, bool Held) {
  if (!IsFunction(Function)) return false;
  FHolds[static_cast<size_t>(Function)] = Held;
  return true;
}

bool TKELOSimRecorder::Holds(int32_t Function) const {
  return IsFunction(Function) && FHolds[static_cast<size_t>(Function)];
}

int32_t TKELOSimRecorder::HeldCallers(int32_t Function) const {
  return IsFunction(Function) ? FHeldCallers[static_cast<size_t>(Function)] : 0;
}

void TKELOSimRecorder::CountHeldCaller(int32_t Function, int32_t Change) {
  FHeldCallers[static_cast<size_t>(Function)] += Change;
}

void TKELOSimRecorder::Record(const KELOSimCall& Call, const TKELOSimEffects& Effects) {
  ++FCallCounts[static_cast<size_t>(Call.Function)];
  const bool Succeeded = Call.Result != 0;
  switch (Call.Function) {
    case KELOSimFn_BASS_SetConfig:
      FConfigCalls.Add({static_cast<uint32_t>(Call.Argument0), static_cast<uint32_t>(Call.Argument1), Succeeded});
      break;
    case KELOSimFn_BASS_ChannelSetAttribute:
      FAttributeCalls.Add({static_cast<uint32_t>(Call.Argument0), static_cast<uint32_t>(Call.Argument1),
                           FloatOfBits(Call.Argument2), Succeeded});
      break;
    case KELOSimFn_BASS_CD_GetID:
      // Counted by the requested kind, whether or not the call succeeded.
      CountIDCall(static_cast<uint32_t>(Call.Argument1));
      break;
    case KELOSimFn_BASS_CD_StreamCreate:
      FStreamsCreated += Succeeded ? 1 : 0;
      break;
    case KELOSimFn_BASS_StreamFree:
      FStreamsFreed += Succeeded ? 1 : 0;
      break;
    default:
      break;
  }
  // Added for any function, on top of a successful BASS_StreamFree.
  FStreamsFreed += Effects.StreamsFreed;
  FCalls.Add(Call);
}

// Kinds beyond the bound are not counted: a caller passing every number cannot grow the map.
void TKELOSimRecorder::CountIDCall(uint32_t Kind) {
  const auto Found = FIDCallCounts.find(Kind);
  if (Found != FIDCallCounts.end())
    ++Found->second;
  else if (FIDCallCounts.size() < MaxIDKinds)
    FIDCallCounts.emplace(Kind, 1);
}

void TKELOSimRecorder::Clear() {
  FCallCounts.fill(0);
  FIDCallCounts.clear();
  FStreamsCreated = 0;
  FStreamsFreed = 0;
  FCalls.Clear();
  FConfigCalls.Clear();
  FAttributeCalls.Clear();
}

int32_t TKELOSimRecorder::CallCount(int32_t Function) const {
  return IsFunction(Function) ? FCallCounts[static_cast<size_t>(Function)] : 0;
}

int32_t TKELOSimRecorder::IDCallCount(uint32_t Kind) const {
  const auto Found = FIDCallCounts.find(Kind);
  return Found == FIDCallCounts.end() ? 0 : Found->second;
}
