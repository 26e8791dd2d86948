// The plugin's declarations of the BASS operations it calls (imported from bass.dll /
// libbass.so by their undecorated names), BASS start-up and BASS's error texts.
//
// The vendor's BOOL, DWORD and QWORD are written as int32_t, uint32_t and uint64_t so that
// these declarations never clash with the Windows headers' own DWORD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#if defined(_WIN32)
#define BASSDEF_CALL __stdcall
#else
#define BASSDEF_CALL
#endif

using HSTREAM = uint32_t;

// BASS_ChannelGetInfo's record at the vendor's full published size: the library writes all
// of it, so a shorter declaration would be overrun.
struct BASS_CHANNELINFO {
  uint32_t freq;
  uint32_t chans;
  uint32_t flags;
  uint32_t ctype;
  uint32_t origres;
  uint32_t plugin;
  uint32_t sample;
  const char* filename;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(BASS_CHANNELINFO) == 32);
static_assert(offsetof(BASS_CHANNELINFO, freq) == 0);
static_assert(offsetof(BASS_CHANNELINFO, chans) == 4);
static_assert(offsetof(BASS_CHANNELINFO, flags) == 8);
static_assert(offsetof(BASS_CHANNELINFO, sample) == 24);
static_assert(offsetof(BASS_CHANNELINFO, filename) == 28);
#endif

// Channel flags read from BASS_CHANNELINFO.flags.
constexpr uint32_t BASS_SAMPLE_8BITS = 1;
constexpr uint32_t BASS_SAMPLE_FLOAT = 256;
constexpr uint32_t BASS_STREAM_DECODE = 0x200000;

// Position modes.
constexpr uint32_t BASS_POS_BYTE = 0;
constexpr uint32_t BASS_POS_SCAN = 0x40000000;

// BASSCD's settings, set through BASS_SetConfig.
constexpr uint32_t BASS_CONFIG_CD_FREEOLD = 0x10200;
constexpr uint32_t BASS_CONFIG_CD_RETRY = 0x10201;
constexpr uint32_t BASS_CONFIG_CD_SKIPERROR = 0x10203;

// The channel attribute every decoder sets to 0.0 when it takes a channel; what it means is
// BASS's business, and the answer is not examined.
constexpr uint32_t BASS_ATTRIB_13001 = 0x13001;

// What BASS answers for a failed count or length: all bits set.
constexpr uint32_t BASS_FAILED_DWORD = 0xFFFFFFFFu;
constexpr uint64_t BASS_FAILED_QWORD = 0xFFFFFFFFFFFFFFFFull;

// Error codes the plugin treats specially.
constexpr int32_t BASS_ERROR_FILEOPEN = 2;
constexpr int32_t BASS_ERROR_FILEFORM = 41;

extern "C" {
int32_t BASSDEF_CALL BASS_Init(int32_t device, uint32_t freq, uint32_t flags, void* win, const void* clsid);
int32_t BASSDEF_CALL BASS_ErrorGetCode(void);
int32_t BASSDEF_CALL BASS_SetConfig(uint32_t option, uint32_t value);
int32_t BASSDEF_CALL BASS_ChannelSetAttribute(uint32_t handle, uint32_t attrib, float value);
int32_t BASSDEF_CALL BASS_ChannelGetInfo(uint32_t handle, BASS_CHANNELINFO* info);
uint64_t BASSDEF_CALL BASS_ChannelGetLength(uint32_t handle, uint32_t mode);
uint64_t BASSDEF_CALL BASS_ChannelGetPosition(uint32_t handle, uint32_t mode);
int32_t BASSDEF_CALL BASS_ChannelSetPosition(uint32_t handle, uint64_t pos, uint32_t mode);
uint32_t BASSDEF_CALL BASS_ChannelGetData(uint32_t handle, void* buffer, uint32_t length);
int32_t BASSDEF_CALL BASS_StreamFree(uint32_t handle);
}

// Starts BASS (no sound output, decoding only) once per module, under the start-up lock.
// A failure is not reported and is retried at the next call; it shows up at the next
// stream creation as BASS's own error code.
void EnsureBASSStarted();

// The English text of a BASS error code; "Unknown Error" for every code without one.
std::u16string BASSErrorText(int32_t Code);
