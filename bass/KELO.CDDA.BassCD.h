// The plugin's declarations of the BASSCD operations (imported from kelo_cdda_basscd.dll /
// libkelo_cdda_basscd.so), BASSCD's drive record and the two routines that read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bass/BASSAPI.h"

// BASS_CD_GetInfo's record (the vendor's BASS_CD_INFO). The texts belong to BASSCD: copy what
// is needed at once and keep no pointer.
struct TBASSCDInfo {
  const char* Vendor;
  const char* Product;
  const char* Revision;
  int32_t Letter;  // 0 for A, 1 for B, 3 for D
  uint32_t RWFlags;
  int32_t CanOpen;
  int32_t CanLock;
  uint32_t MaxSpeed;
  uint32_t Cache;
  int32_t CanReadText;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TBASSCDInfo) == 40);
static_assert(offsetof(TBASSCDInfo, Vendor) == 0);
static_assert(offsetof(TBASSCDInfo, Product) == 4);
static_assert(offsetof(TBASSCDInfo, Revision) == 8);
static_assert(offsetof(TBASSCDInfo, Letter) == 12);
static_assert(offsetof(TBASSCDInfo, RWFlags) == 16);
static_assert(offsetof(TBASSCDInfo, CanOpen) == 20);
static_assert(offsetof(TBASSCDInfo, CanLock) == 24);
static_assert(offsetof(TBASSCDInfo, MaxSpeed) == 28);
static_assert(offsetof(TBASSCDInfo, Cache) == 32);
static_assert(offsetof(TBASSCDInfo, CanReadText) == 36);
#endif

// Identifier kinds of BASS_CD_GetID.
constexpr uint32_t BASS_CDID_CDDB = 2;
constexpr uint32_t BASS_CDID_TEXT = 4;
constexpr uint32_t BASS_CDID_MUSICBRAINZ = 6;

// Error codes BASSCD answers for drives and tracks.
constexpr int32_t BASS_ERROR_HANDLE = 5;
constexpr int32_t BASS_ERROR_NOCD = 12;
constexpr int32_t BASS_ERROR_CDTRACK = 13;
constexpr int32_t BASS_ERROR_NOTAUDIO = 17;

extern "C" {
int32_t BASSDEF_CALL BASS_CD_GetInfo(uint32_t drive, TBASSCDInfo* info);
uint32_t BASSDEF_CALL BASS_CD_GetTracks(uint32_t drive);
uint32_t BASSDEF_CALL BASS_CD_GetTrackLength(uint32_t drive, uint32_t track);
const char* BASSDEF_CALL BASS_CD_GetID(uint32_t drive, uint32_t id);
uint32_t BASSDEF_CALL BASS_CD_StreamCreate(uint32_t drive, uint32_t track, uint32_t flags);
}

// "A" plus the low byte of Letter, modulo 256: "A" to "Z" for the letters BASSCD reports.
char16_t DriveLetterOf(const TBASSCDInfo& Info) noexcept;

// "[%s:] %s: %s" with the drive letter, the vendor text and the product text, the two texts
// converted from the ANSI code page (a null text counts as empty).
std::u16string DriveDisplayName(const TBASSCDInfo& Info);
