// Track URIs ("E:\AudioCD:05.cda"), drives by letter, the audio tracks of a drive and the disc
// identifiers. No state: every answer comes fresh from BASSCD, so any thread may call.
//
// Drive index and track index count from 0; only the URI carries the 1-based track number.
// "Disk" in the name of a number (TKELOCDDATrackAddress::Disk, the ADiskNumber parameters here
// and in the metadata sources) is that drive index: BASSCD numbers drives, and a disc is reached
// through the drive it is in. A TKELOCompactDisk is the disc itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cdda/KELO.CDDA.Classes.h"
#include "sdk/apiCore.h"

// The drive index and track index a track URI names.
struct TKELOCDDATrackAddress {
  int32_t Disk;   // the drive index
  int32_t Track;  // the track index
};

// Called once per audio track with its URI; may raise.
using TKELOCDDAHelperEnumProcRef = std::function<void(const std::u16string& AFileURI)>;

class TKELOCDDAHelper {
 public:
  TKELOCDDAHelper() = delete;

  // The extension list that identifies track URIs.
  static constexpr std::u16string_view FileExtList = u"*.cda;";

  // The track AFileURI names when it names a track of a known drive: its extension is in
  // "*.cda;", its first character is a drive's letter and the digits of its file name form a
  // number of at least 1. None otherwise.
  static std::optional<TKELOCDDATrackAddress> DecodeFileURI(std::u16string_view AFileURI);

  // The URI of track index ATrackNumber on the drive lettered ADrive (used unchanged).
  static std::u16string MakeFileURI(std::u16string_view ADrive, int32_t ATrackNumber);

  // Calls AProc with the URI of every audio track of the drive, in disc order. S_OK: called at
  // least once, always returned; E_FAIL: never called (no drive, no disc, no audio track);
  // E_UNEXPECTED: AProc raised, and the enumeration stopped there.
  static HRESULT EnumTracks(int32_t ADriveIndex, const TKELOCDDAHelperEnumProcRef& AProc) noexcept;

  // The CDDB and MusicBrainz identifiers of the disc in drive index ADiskNumber as BASSCD writes
  // them; empty when unavailable.
  static TKELOCompactDiskID GetID(int32_t ADiskNumber);

  // The drive index of the drive lettered ADrive (either case); none when no drive has it.
  static std::optional<int32_t> GetDriveIndex(char16_t ADrive);
};
