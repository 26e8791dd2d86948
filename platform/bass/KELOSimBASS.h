// The stand-in's own declaration of the vendor's published BASS and BASSCD interface: the types,
// records, constants and functions it answers. Deliberately independent of the plugin's binding, so a
// mistake there (a short record, a wrong convention) shows up against this one.
#ifndef KELO_PLATFORM_BASS_KELOSIMBASS_H
#define KELO_PLATFORM_BASS_KELOSIMBASS_H

#include <stdint.h>

#include "platform/bass/KELOSimControl.h"

#if defined(_WIN32)
// On 32-bit Windows this convention makes the called function pop its arguments, so a caller
// declaring another one is left with a wrong stack pointer. 64-bit Windows compilers accept the
// word and ignore it.
#define KELOSIM_STDCALL __stdcall
#else
#define KELOSIM_STDCALL
#endif

// Four bytes wide, unlike C++ bool; a one-byte declaration would change the size of the records
// below.
typedef int32_t BOOL;
typedef uint32_t DWORD;
typedef uint64_t QWORD;

// Seven DWORDs put filename at offset 28 on Win32. With 8-byte pointers four bytes of padding move
// it to 32 and the record grows to 40.
typedef struct BASS_CHANNELINFO {
  DWORD freq;
  DWORD chans;
  DWORD flags;
  DWORD ctype;
  DWORD origres;
  DWORD plugin;
  DWORD sample;
  const char* filename;
} BASS_CHANNELINFO;

typedef struct BASS_CD_INFO {
  const char* vendor;
  const char* product;
  const char* rev;
  int32_t letter;
  DWORD rwflags;
  BOOL canopen;
  BOOL canlock;
  DWORD maxspeed;
  DWORD cache;
  BOOL cdtext;
} BASS_CD_INFO;

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(BASS_CHANNELINFO) == 32, "BASS_CHANNELINFO is 32 bytes on Win32");
// Three 4-byte pointers and seven 4-byte fields: 12 + 28 = 40.
static_assert(sizeof(BASS_CD_INFO) == 40, "BASS_CD_INFO is 40 bytes on Win32");
#endif

enum : uint32_t {
  BASS_OK = 0,
  BASS_ERROR_MEM = 1,
  BASS_ERROR_HANDLE = 5,
  BASS_ERROR_FORMAT = 6,
  BASS_ERROR_POSITION = 7,
  BASS_ERROR_INIT = 8,
  BASS_ERROR_NOCD = 12,
  BASS_ERROR_CDTRACK = 13,
  BASS_ERROR_ALREADY = 14,
  BASS_ERROR_NOTAUDIO = 17,
  BASS_ERROR_ILLTYPE = 19,
  BASS_ERROR_ILLPARAM = 20,
  BASS_ERROR_DEVICE = 23,
  BASS_ERROR_NOTAVAIL = 37,
  BASS_ERROR_ENDED = 45,
};

enum : uint32_t {
  BASS_SAMPLE_8BITS = 1,
  BASS_SAMPLE_FLOAT = 256,
  BASS_STREAM_DECODE = 0x200000,
  BASS_POS_BYTE = 0,
  // This bit and BASS_POS_SCAN are modifiers added to a position mode, so the engine masks them
  // off before it compares the mode with BASS_POS_BYTE.
  BASS_POS_DECODE = 0x10000000,
  BASS_POS_SCAN = 0x40000000,
  BASS_CTYPE_STREAM_CD = 0x10200,
  // Shares its value with BASS_CTYPE_STREAM_CD without a clash: one is a BASS_SetConfig option,
  // the other a channel type.
  BASS_CONFIG_CD_FREEOLD = 0x10200,
  BASS_CONFIG_CD_RETRY = 0x10201,
  BASS_CONFIG_CD_SKIPERROR = 0x10203,
  BASS_CDID_CDDB = 2,
  BASS_CDID_TEXT = 4,
  BASS_CDID_MUSICBRAINZ = 6,
};

#ifdef __cplusplus
extern "C" {
#endif

// bass
KELOSIM_API BOOL KELOSIM_STDCALL BASS_Init(int32_t device, DWORD freq, DWORD flags, void* win, const void* clsid);
KELOSIM_API int32_t KELOSIM_STDCALL BASS_ErrorGetCode(void);
KELOSIM_API BOOL KELOSIM_STDCALL BASS_SetConfig(DWORD option, DWORD value);
KELOSIM_API BOOL KELOSIM_STDCALL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
KELOSIM_API BOOL KELOSIM_STDCALL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
// Failure is all 64 bits set, because 0 is a possible length.
KELOSIM_API QWORD KELOSIM_STDCALL BASS_ChannelGetLength(DWORD handle, DWORD mode);
KELOSIM_API QWORD KELOSIM_STDCALL BASS_ChannelGetPosition(DWORD handle, DWORD mode);
KELOSIM_API BOOL KELOSIM_STDCALL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
KELOSIM_API DWORD KELOSIM_STDCALL BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
KELOSIM_API BOOL KELOSIM_STDCALL BASS_StreamFree(DWORD handle);

// kelo_cdda_basscd
KELOSIM_API BOOL KELOSIM_STDCALL BASS_CD_GetInfo(DWORD drive, BASS_CD_INFO* info);
KELOSIM_API DWORD KELOSIM_STDCALL BASS_CD_GetTracks(DWORD drive);
KELOSIM_API DWORD KELOSIM_STDCALL BASS_CD_GetTrackLength(DWORD drive, DWORD track);
KELOSIM_API const char* KELOSIM_STDCALL BASS_CD_GetID(DWORD drive, DWORD id);
// Failure is 0, a value the engine's handle counter skips.
KELOSIM_API DWORD KELOSIM_STDCALL BASS_CD_StreamCreate(DWORD drive, DWORD track, DWORD flags);

#ifdef __cplusplus
}
#endif

#endif
