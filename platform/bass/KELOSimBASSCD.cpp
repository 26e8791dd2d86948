// The BASSCD functions, and the engine's channel entries that bass forwards to.
#include "platform/bass/KELOSimChannelEntries.h"
#include "platform/bass/KELOSimEngine.h"

namespace {
// Both groups of functions below go through this one instance, so a stream made by
// BASS_CD_StreamCreate is found by the channel entries.
TKELOSimEngine& Engine() { return TKELOSimEngine::Instance(); }
}  // namespace

extern "C" {

BOOL KELOSIM_STDCALL BASS_CD_GetInfo(DWORD drive, BASS_CD_INFO* info) { return Engine().CDGetInfo(drive, info); }

DWORD KELOSIM_STDCALL BASS_CD_GetTracks(DWORD drive) { return Engine().CDGetTracks(drive); }

DWORD KELOSIM_STDCALL BASS_CD_GetTrackLength(DWORD drive, DWORD track) {
  return Engine().CDGetTrackLength(drive, track);
}

// The text stays the engine's, which keeps a reference to it; the caller must not free it.
const char* KELOSIM_STDCALL BASS_CD_GetID(DWORD drive, DWORD id) { return Engine().CDGetID(drive, id); }

DWORD KELOSIM_STDCALL BASS_CD_StreamCreate(DWORD drive, DWORD track, DWORD flags) {
  return Engine().CDStreamCreate(drive, track, flags);
}

// The window and the class identifier stop here: the engine's Init has no parameter for them, so
// they do not reach the call log either.
BOOL KELOSimChannel_Init(int32_t Device, DWORD Freq, DWORD Flags, void*, const void*) {
  return Engine().Init(Device, Freq, Flags);
}

// The code is kept per thread, so this must be asked on the thread that made the failed call.
int32_t KELOSimChannel_ErrorGetCode(void) { return Engine().ErrorGetCode(); }

BOOL KELOSimChannel_SetConfig(DWORD Option, DWORD Value) { return Engine().SetConfig(Option, Value); }

BOOL KELOSimChannel_SetAttribute(DWORD Handle, DWORD Attribute, float Value) {
  return Engine().ChannelSetAttribute(Handle, Attribute, Value);
}

BOOL KELOSimChannel_GetInfo(DWORD Handle, BASS_CHANNELINFO* Info) { return Engine().ChannelGetInfo(Handle, Info); }

QWORD KELOSimChannel_GetLength(DWORD Handle, DWORD Mode) { return Engine().ChannelGetLength(Handle, Mode); }

QWORD KELOSimChannel_GetPosition(DWORD Handle, DWORD Mode) { return Engine().ChannelGetPosition(Handle, Mode); }

BOOL KELOSimChannel_SetPosition(DWORD Handle, QWORD Position, DWORD Mode) {
  return Engine().ChannelSetPosition(Handle, Position, Mode);
}

// Like the other channel entries it has the compiler's default calling convention, not
// KELOSIM_STDCALL, and must match its declaration in the shared header.
DWORD KELOSimChannel_GetData(DWORD Handle, void* Buffer, DWORD Length) {
  return Engine().ChannelGetData(Handle, Buffer, Length);
}

BOOL KELOSimChannel_StreamFree(DWORD Handle) { return Engine().StreamFree(Handle); }

}  // extern "C"
