// bass: the channel functions, forwarded to the engine in kelo_cdda_basscd.
#include "platform/bass/KELOSimChannelEntries.h"

extern "C" {

// The public name has the KELOSIM_STDCALL convention and the entry behind it the default one, so
// this wrapper is also where the two meet. It keeps no state of its own.
BOOL KELOSIM_STDCALL BASS_Init(int32_t device, DWORD freq, DWORD flags, void* win, const void* clsid) {
  return KELOSimChannel_Init(device, freq, flags, win, clsid);
}

// Forwarding sets no error code here, so the answer is the one the engine stored for the calling
// thread.
int32_t KELOSIM_STDCALL BASS_ErrorGetCode(void) { return KELOSimChannel_ErrorGetCode(); }

BOOL KELOSIM_STDCALL BASS_SetConfig(DWORD option, DWORD value) { return KELOSimChannel_SetConfig(option, value); }

BOOL KELOSIM_STDCALL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
  return KELOSimChannel_SetAttribute(handle, attrib, value);
}

BOOL KELOSIM_STDCALL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
  return KELOSimChannel_GetInfo(handle, info);
}

QWORD KELOSIM_STDCALL BASS_ChannelGetLength(DWORD handle, DWORD mode) { return KELOSimChannel_GetLength(handle, mode); }

QWORD KELOSIM_STDCALL BASS_ChannelGetPosition(DWORD handle, DWORD mode) {
  return KELOSimChannel_GetPosition(handle, mode);
}

BOOL KELOSIM_STDCALL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
  return KELOSimChannel_SetPosition(handle, pos, mode);
}

// The caller's buffer goes through as it is and the engine writes into it directly, with no copy
// made here.
DWORD KELOSIM_STDCALL BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
  return KELOSimChannel_GetData(handle, buffer, length);
}

BOOL KELOSIM_STDCALL BASS_StreamFree(DWORD handle) { return KELOSimChannel_StreamFree(handle); }

}  // extern "C"
