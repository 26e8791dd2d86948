/* The fifteen vendor functions the stand-in answers, each described once: the library that
   exports it, its result, its name, the bytes of arguments a stdcall caller pushes (the Win32
   decoration), the value it answers on failure, its parameters and the arguments passed on.
   Everything else follows from this table: the prototypes and exports of both libraries, the
   .def files (read by the build), the function numbers of the failure switches and the call
   log. The order gives the function numbers and must not change. */
#ifndef KELO_PLATFORM_BASS_KELOSIMFUNCTIONS_H
#define KELO_PLATFORM_BASS_KELOSIMFUNCTIONS_H

/* X(LIBRARY, RESULT, NAME, STACK, FAILURE, (PARAMETERS), (ARGUMENTS)), one function per line. */
#define KELOSIM_VENDOR_FUNCTIONS(X) \
  X(bass, BOOL, BASS_Init, 20, 0, (int32_t device, DWORD freq, DWORD flags, void* win, const void* clsid), (device, freq, flags, win, clsid)) \
  X(bass, int32_t, BASS_ErrorGetCode, 0, 0, (void), ()) \
  X(bass, BOOL, BASS_SetConfig, 8, 0, (DWORD option, DWORD value), (option, value)) \
  X(bass, BOOL, BASS_ChannelSetAttribute, 12, 0, (DWORD handle, DWORD attrib, float value), (handle, attrib, value)) \
  X(bass, BOOL, BASS_ChannelGetInfo, 8, 0, (DWORD handle, BASS_CHANNELINFO* info), (handle, info)) \
  X(bass, QWORD, BASS_ChannelGetLength, 8, ~QWORD{0}, (DWORD handle, DWORD mode), (handle, mode)) \
  X(bass, QWORD, BASS_ChannelGetPosition, 8, ~QWORD{0}, (DWORD handle, DWORD mode), (handle, mode)) \
  X(bass, BOOL, BASS_ChannelSetPosition, 16, 0, (DWORD handle, QWORD pos, DWORD mode), (handle, pos, mode)) \
  X(bass, DWORD, BASS_ChannelGetData, 12, 0xFFFFFFFFu, (DWORD handle, void* buffer, DWORD length), (handle, buffer, length)) \
  X(bass, BOOL, BASS_StreamFree, 4, 0, (DWORD handle), (handle)) \
  X(basscd, BOOL, BASS_CD_GetInfo, 8, 0, (DWORD drive, BASS_CD_INFO* info), (drive, info)) \
  X(basscd, DWORD, BASS_CD_GetTracks, 4, 0xFFFFFFFFu, (DWORD drive), (drive)) \
  X(basscd, DWORD, BASS_CD_GetTrackLength, 8, 0xFFFFFFFFu, (DWORD drive, DWORD track), (drive, track)) \
  X(basscd, const char*, BASS_CD_GetID, 8, nullptr, (DWORD drive, DWORD id), (drive, id)) \
  X(basscd, DWORD, BASS_CD_StreamCreate, 12, 0, (DWORD drive, DWORD track, DWORD flags), (drive, track, flags))

/* Unwraps a parenthesised list: KELOSIM_EXPAND (a, b) is a, b. */
#define KELOSIM_EXPAND(...) __VA_ARGS__

#endif
