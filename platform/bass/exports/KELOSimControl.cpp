// The control API: thin C entries over the engine; nothing thrown inside gets out.
#include "platform/bass/exports/KELOSimControl.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/bass/simulated/KELOSimDescription.h"
#include "platform/bass/emulation/KELOSimEngine.h"
#if KELOSIM_WITH_CDIO
#include "platform/bass/sources/KELOSimImageDrive.h"
#include "platform/bass/sources/KELOSimTOCDisc.h"
#endif

namespace {

TKELOSimEngine& Engine() { return TKELOSimEngine::Instance(); }

// Runs Body on the emulation and returns its result by value, since plain auto drops references.
// What a caller needs afterwards must therefore be part of that result or copied out inside Body.
template <class TBody>
auto Emulation(TBody&& Body) {
  return Engine().WithEmulation(std::forward<TBody>(Body));
}

// The same for the recorder, which holds the counters, the logs and the failure switches.
template <class TBody>
auto Recorder(TBody&& Body) {
  return Engine().WithRecorder(std::forward<TBody>(Body));
}

// Copies entry Index of a log out; false when there is none.
template <class TEntry, class TCopy>
bool CopyEntry(const std::vector<TEntry>& Log, int32_t Index, TCopy&& Copy) {
  // Log positions come straight from the caller, so both ends are checked and Copy does not run
  // for a bad one. Callers run this inside a Recorder body, because Log is a reference into the
  // recorder.
  if (Index < 0 || static_cast<size_t>(Index) >= Log.size()) return false;
  Copy(Log[static_cast<size_t>(Index)]);
  return true;
}

// TResult is deduced from FailureValue alone and Body's result is converted to it, which is why
// the unsigned answers pass 0u and not 0. Callers in C cannot handle an exception, so whatever
// Body throws, a failed allocation included, becomes FailureValue. Entries without an answer
// return a dummy 0 to fit this shape.
template <class TResult, class TBody>
TResult Guarded(TResult FailureValue, TBody&& Body) noexcept {
  try {
    return Body();
  } catch (...) {
    return FailureValue;
  }
}

int32_t AsResult(bool Value) { return Value ? 1 : 0; }

// Copies Text into a caller's buffer, cut to fit but never inside a UTF-8 character.
void CopyOut(const std::string& Text, char* Buffer, int32_t BufferSize) {
  // Without room for even the NUL nothing is written, so callers may pass null when they do not
  // want the text.
  if (!Buffer || BufferSize <= 0) return;
  // One byte is kept back for the NUL. Text[Length] is then the first byte left out; while it is a
  // continuation byte, the cut lies inside a character and moves back. With "a" followed by C3 A9
  // and BufferSize 3, Length goes from 2 to 1 and only "a" is copied.
  size_t Length = std::min(Text.size(), static_cast<size_t>(BufferSize) - 1);
  if (Length < Text.size())
    while (Length > 0 && (static_cast<unsigned char>(Text[Length]) & 0xC0) == 0x80) --Length;
  std::memcpy(Buffer, Text.data(), Length);
  Buffer[Length] = '\0';
}

// Shared end of both loading entries. Each step reports through Message, and its text reaches the
// caller's buffer only here. If a step throws, Guarded answers 0 and the buffer stays as the
// caller left it.
int32_t LoadDescription(std::string_view Text, const std::string& Name, char* ErrorBuffer, int32_t ErrorSize) {
  std::vector<TKELOSimDriveDescription> Drives;
  std::string Message;
  // The order matters: parsing fills Drives, and the engine is asked to add them only when the
  // whole text was parsed.
  if (!ParseKELOSimDescription(Text, Name, Drives, Message) || !Engine().AddDrives(Drives, Name, Message)) {
    CopyOut(Message, ErrorBuffer, ErrorSize);
    return 0;
  }
  // Success empties the buffer, so a message from an earlier load cannot be taken for a new one.
  CopyOut("", ErrorBuffer, ErrorSize);
  return 1;
}

}  // namespace

extern "C" {

void KELOSim_Reset(void) {
  Guarded(0, [] {
    Engine().Reset();
    return 0;
  });
}

void KELOSim_ClearLog(void) {
  Guarded(0, [] {
    Recorder([](TKELOSimRecorder& Log) { Log.Clear(); });
    return 0;
  });
}

int32_t KELOSim_IsInitialized(void) {
  return Guarded(0, [] { return Emulation([](TKELOSimEmulation& Sim) { return AsResult(Sim.Initialized()); }); });
}

uint32_t KELOSim_GetStartedDevices(void) {
  // The answer is a bit mask: after devices 0 and 1 were started it is 3.
  return Guarded(0u, [] { return Emulation([](TKELOSimEmulation& Sim) { return Sim.StartedDevices(); }); });
}

int32_t KELOSim_AddDrive(int32_t Letter, const char* Vendor, const char* Product, const char* Revision) {
  return Guarded(-1, [&] {
    return Emulation([&](TKELOSimEmulation& Sim) { return Sim.DriveTable().AddDrive(Letter, Vendor, Product, Revision); });
  });
}

int32_t KELOSim_RemoveDrive(int32_t Letter) {
  return Guarded(0, [&] { return Emulation([&](TKELOSimEmulation& Sim) { return AsResult(Sim.DriveTable().RemoveDrive(Letter)); }); });
}

int32_t KELOSim_GetDriveCount(void) {
  return Guarded(0, [] { return Emulation([](TKELOSimEmulation& Sim) { return Sim.DriveTable().DriveCount(); }); });
}

int32_t KELOSim_AddImageDrive(int32_t Letter, const char* Path, char* ErrorBuffer, int32_t ErrorSize) {
  return Guarded(-1, [&] {
    std::string Message;
    // A null Path never reaches the engine; it answers -1 with a reason of its own.
    const int32_t Index = Path ? Engine().AddImageDrive(Letter, Path, Message) : -1;
    // This runs on success too, so a reused buffer does not keep the reason of an earlier call.
    CopyOut(Path ? Message : "no path given", ErrorBuffer, ErrorSize);
    return Index;
  });
}

void KELOSim_SetNoteHandler(KELOSimNoteHandler Handler, void* User) {
#if KELOSIM_WITH_CDIO
  Guarded(0, [&] {
    // The sink captures User as a bare pointer, so what it points to must outlive the handler's
    // registration. The note's characters belong to the string passed in, so a handler that keeps
    // them must copy them. A null Handler installs an empty sink.
    SetKELOSimNoteSink(Handler ? TKELOSimNoteSink([Handler, User](const std::string& Note) { Handler(Note.c_str(), User); })
                               : TKELOSimNoteSink());
    return 0;
  });
#else
  (void)Handler;  // this build mounts no image, so it makes no notes
  (void)User;
#endif
}

int32_t KELOSim_AddSystemDrives(void) {
  return Guarded(0, [] { return Engine().AddSystemDrives(); });
}

int64_t KELOSim_GetSkippedSectors(void) {
#if KELOSIM_WITH_CDIO
  return KELOSimSkippedSectors();
#else
  return 0;
#endif
}

int32_t KELOSim_InsertDisc(int32_t Letter, int32_t TrackCount, const int32_t* TrackLengths) {
  return Guarded(0, [&] {
    // A null array is accepted only with TrackCount 0, where the assign below gets an empty range.
    if (TrackCount < 0 || (TrackCount > 0 && !TrackLengths)) return 0;
    TKELOSimDiscContent Content;
    Content.TrackLengths.assign(TrackLengths, TrackLengths + TrackCount);
    return Emulation([&](TKELOSimEmulation& Sim) { return AsResult(Sim.DriveTable().InsertDisc(Letter, Content)); });
  });
}

int32_t KELOSim_EjectDisc(int32_t Letter) {
  return Guarded(0, [&] { return Emulation([&](TKELOSimEmulation& Sim) { return AsResult(Sim.DriveTable().EjectDisc(Letter)); }); });
}

int32_t KELOSim_SetDiscID(int32_t Letter, uint32_t Kind, const char* Text) {
  return Guarded(0, [&] {
    return Emulation([&](TKELOSimEmulation& Sim) { return AsResult(Sim.DriveTable().SetDiscID(Letter, Kind, Text)); });
  });
}

int32_t KELOSim_SetCDText(int32_t Letter, const void* Bytes, int32_t Size) {
  return Guarded(0, [&] {
    return Emulation([&](TKELOSimEmulation& Sim) { return AsResult(Sim.DriveTable().SetCDText(Letter, Bytes, Size)); });
  });
}

int32_t KELOSim_SetVolumeLabel(int32_t Letter, const char* Label) {
  return Guarded(0, [&] {
    return Emulation([&](TKELOSimEmulation& Sim) { return AsResult(Sim.DriveTable().SetVolumeLabel(Letter, Label)); });
  });
}

int32_t KELOSim_GetTrackPregap(int32_t Letter, int32_t Track) {
  return Guarded(-1, [&] {
    // An empty optional becomes -1, which keeps a missing track apart from a pregap of 0 sectors.
    return Emulation([&](TKELOSimEmulation& Sim) { return Sim.DriveTable().TrackPregap(Letter, Track).value_or(-1); });
  });
}

int32_t KELOSim_GetVolumeLabel(int32_t Letter, char* Buffer, int32_t BufferSize) {
  return Guarded(-1, [&] {
    // Label is a copy of its own, so it can be written out after the emulation body has ended.
    const auto Label = Emulation([&](TKELOSimEmulation& Sim) { return Sim.DriveTable().VolumeLabel(Letter); });
    if (!Label) return -1;
    CopyOut(*Label, Buffer, BufferSize);
    // The full size is answered even when the copy was cut: an 11-letter ASCII label in a buffer
    // of 8 writes 7 letters and answers 11. A caller can pass a null Buffer to learn the size,
    // then allocate one byte more.
    return static_cast<int32_t>(Label->size());
  });
}

int32_t KELOSim_FailCall(int32_t Function, int32_t Skip, int32_t Count, int32_t ErrorCode) {
  return Guarded(0, [&] {
    return Recorder([&](TKELOSimRecorder& Log) { return AsResult(Log.SetSwitch(Function, Skip, Count, ErrorCode)); });
  });
}

void KELOSim_ClearFailures(void) {
  Guarded(0, [] {
    // The switches are set on the recorder, the holds on the engine, and the read failure and
    // length override on the emulation, so clearing them all goes through the engine and not
    // through one of its parts.
    Engine().ClearFailures();
    return 0;
  });
}

// A test sets the hold, makes the call on another thread, waits with KELOSim_AwaitHeldCall, acts,
// then releases it with Held 0. Made on the test's own thread, the call would block the very code
// that has to release it.
int32_t KELOSim_HoldCalls(int32_t Function, int32_t Held) {
  return Guarded(0, [&] { return AsResult(Engine().SetHold(Function, Held != 0)); });
}

int32_t KELOSim_AwaitHeldCall(int32_t Function, int32_t TimeoutMs) {
  return Guarded(0, [&] {
    // A negative timeout counts as 0.
    return AsResult(Engine().AwaitHeldCaller(Function, std::chrono::milliseconds(std::max(TimeoutMs, 0))));
  });
}

void KELOSim_OverrideLength(int32_t Enabled, uint64_t Length) {
  Guarded(0, [&] {
    Emulation([&](TKELOSimEmulation& Sim) { Sim.OverrideLength(Enabled != 0, Length); });
    return 0;
  });
}

void KELOSim_FailReadAt(uint64_t Offset, int32_t ErrorCode) {
  Guarded(0, [&] {
    Emulation([&](TKELOSimEmulation& Sim) { Sim.FailReadAt(Offset, ErrorCode); });
    return 0;
  });
}

void KELOSim_AllowManyStreamsPerDrive(int32_t Enabled) {
  Guarded(0, [&] {
    Emulation([&](TKELOSimEmulation& Sim) { Sim.AllowManyStreamsPerDrive(Enabled != 0); });
    return 0;
  });
}

int32_t KELOSim_GetCallCount(int32_t Function) {
  return Guarded(0, [&] { return Recorder([&](TKELOSimRecorder& Log) { return Log.CallCount(Function); }); });
}

int32_t KELOSim_GetIDCallCount(uint32_t Kind) {
  return Guarded(0, [&] { return Recorder([&](TKELOSimRecorder& Log) { return Log.IDCallCount(Kind); }); });
}

int32_t KELOSim_GetStreamsCreated(void) {
  return Guarded(0, [] { return Recorder([](TKELOSimRecorder& Log) { return Log.StreamsCreated(); }); });
}

int32_t KELOSim_GetStreamsFreed(void) {
  return Guarded(0, [] { return Recorder([](TKELOSimRecorder& Log) { return Log.StreamsFreed(); }); });
}

// Asked of the emulation, not worked out from the two counters above: after three creations, one
// free and a KELOSim_ClearLog, the counters are 0 while two streams still live.
int32_t KELOSim_GetLiveStreams(void) {
  return Guarded(0, [] { return Emulation([](TKELOSimEmulation& Sim) { return Sim.LiveStreams(); }); });
}

uint32_t KELOSim_GetLastStreamHandle(void) {
  return Guarded(0u, [] { return Emulation([](TKELOSimEmulation& Sim) { return Sim.LastStreamHandle(); }); });
}

int32_t KELOSim_GetConfigLogCount(void) {
  return Guarded(0, [] {
    return Recorder([](TKELOSimRecorder& Log) { return static_cast<int32_t>(Log.ConfigCalls().size()); });
  });
}

// The return value says whether the entry exists, while *Succeeded says whether the logged call
// worked. Null outputs are skipped, and with a bad Index nothing is written. Counting and reading
// are separate calls, so a log cleared in between makes an Index that was valid answer 0.
int32_t KELOSim_GetConfigLogEntry(int32_t Index, uint32_t* Option, uint32_t* Value, int32_t* Succeeded) {
  return Guarded(0, [&] {
    return Recorder([&](TKELOSimRecorder& Log) {
      return AsResult(CopyEntry(Log.ConfigCalls(), Index, [&](const TKELOSimRecorder::TConfigCall& Entry) {
        if (Option) *Option = Entry.Option;
        if (Value) *Value = Entry.Value;
        if (Succeeded) *Succeeded = AsResult(Entry.Succeeded);
      }));
    });
  });
}

int32_t KELOSim_GetConfigValue(uint32_t Option, uint32_t* Value) {
  return Guarded(0, [&] {
    // The optional tells an option set to 0 (answer 1, *Value 0) from one never set (answer 0,
    // *Value untouched).
    const auto Held = Emulation([&](TKELOSimEmulation& Sim) { return Sim.ConfigValue(Option); });
    if (Held && Value) *Value = *Held;
    return AsResult(Held.has_value());
  });
}

int32_t KELOSim_GetAttributeLogCount(void) {
  return Guarded(0, [] {
    return Recorder([](TKELOSimRecorder& Log) { return static_cast<int32_t>(Log.AttributeCalls().size()); });
  });
}

int32_t KELOSim_GetAttributeLogEntry(int32_t Index, uint32_t* Handle, uint32_t* Attribute, float* Value,
                                     int32_t* Succeeded) {
  return Guarded(0, [&] {
    return Recorder([&](TKELOSimRecorder& Log) {
      return AsResult(CopyEntry(Log.AttributeCalls(), Index, [&](const TKELOSimRecorder::TAttributeCall& Entry) {
        if (Handle) *Handle = Entry.Handle;
        if (Attribute) *Attribute = Entry.Attribute;
        if (Value) *Value = Entry.Value;
        if (Succeeded) *Succeeded = AsResult(Entry.Succeeded);
      }));
    });
  });
}

int32_t KELOSim_GetCallLogCount(void) {
  return Guarded(0, [] { return Recorder([](TKELOSimRecorder& Log) { return static_cast<int32_t>(Log.Calls().size()); }); });
}

int32_t KELOSim_GetCallLogEntry(int32_t Index, KELOSimCall* Entry) {
  return Guarded(0, [&] {
    if (!Entry) return 0;
    return Recorder([&](TKELOSimRecorder& Log) {
      // The record holds plain numbers only, so the caller's copy stays valid after the log is
      // cleared.
      return AsResult(CopyEntry(Log.Calls(), Index, [&](const KELOSimCall& Kept) { *Entry = Kept; }));
    });
  });
}

int32_t KELOSim_LoadDescriptionFile(const char* Path, char* ErrorBuffer, int32_t ErrorSize) {
  return Guarded(0, [&] {
    // A std::string must not be built from a null pointer, so a missing path becomes an empty
    // name.
    const std::string Name = Path ? Path : "";
    std::string Text, Message;
    // A file that cannot be read ends here with the reader's own message, before parsing and
    // before the engine is touched.
    if (!ReadKELOSimDescriptionFile(Name, Text, Message)) {
      CopyOut(Message, ErrorBuffer, ErrorSize);
      return 0;
    }
    return LoadDescription(Text, Name, ErrorBuffer, ErrorSize);
  });
}

int32_t KELOSim_LoadDescriptionText(const char* Text, const char* Name, char* ErrorBuffer, int32_t ErrorSize) {
  // Null Text is parsed as an empty description, and a null Name leaves the name in messages
  // empty.
  return Guarded(0, [&] { return LoadDescription(Text ? Text : "", Name ? Name : "", ErrorBuffer, ErrorSize); });
}

}  // extern "C"
