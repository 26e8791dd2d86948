// The stand-in's own declaration of the vendor's published BASS and BASSCD interface: the types,
// records, constants and functions it answers. Deliberately independent of the plugin's binding, so a
// mistake there (a short record, a wrong convention) shows up against this one.
#ifndef KELO_PLATFORM_BASS_KELOSIMBASS_H
#define KELO_PLATFORM_BASS_KELOSIMBASS_H

#include <stdint.h>

#include "platform/bass/exports/KELOSimControl.h"
#include "platform/bass/exports/KELOSimFunctions.h"

#if defined(_WIN32)
#define KELOSIM_STDCALL __stdcall
#else
#define KELOSIM_STDCALL
#endif

typedef int32_t BOOL;
typedef uint32_t DWORD;
typedef uint64_t QWORD;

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
  BASS_POS_DECODE = 0x10000000,
  BASS_POS_SCAN = 0x40000000,
  BASS_CTYPE_STREAM_CD = 0x10200,
  BASS_CONFIG_CD_FREEOLD = 0x10200,
  BASS_CONFIG_CD_RETRY = 0x10201,
  BASS_CONFIG_CD_SKIPERROR = 0x10203,
  BASS_CDID_CDDB = 2,
  BASS_CDID_TEXT = 4,
  BASS_CDID_MUSICBRAINZ = 6,
  BASS_CDID_ISRC = 0x100,  // plus the track index: that track's ISRC
  // BASS_ChannelGetData's length: the low 28 bits count bytes, the high four are flags.
  BASS_DATA_BYTES = 0x0FFFFFFF,
  BASS_DATA_NOREMOVE = 0x10000000,
  BASS_DATA_FIXED = 0x20000000,
  BASS_DATA_FLOAT = 0x40000000,
  BASS_DATA_FFT256 = 0x80000000,
};

#ifdef __cplusplus
extern "C" {
#endif

#define KELOSIM_PROTOTYPE(Library, Result, Name, Stack, Failure, Parameters, Arguments) \
  KELOSIM_API Result KELOSIM_STDCALL Name Parameters;
KELOSIM_VENDOR_FUNCTIONS(KELOSIM_PROTOTYPE)
#undef KELOSIM_PROTOTYPE

#ifdef __cplusplus
}
#endif

#endif
