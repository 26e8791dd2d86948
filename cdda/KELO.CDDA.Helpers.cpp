#include "cdda/KELO.CDDA.Helpers.h"

#include "bass/KELO.CDDA.BassCD.h"
#include "runtime/KELO.Runtime.FileNames.h"
#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiWrappers.Boundary.h"

namespace {

constexpr std::u16string_view TrackURIFolder = u":\\AudioCD:";
constexpr std::u16string_view TrackURIExtension = u".cda";

// The 0-based track index from the digits of the file name, wherever they stand; false when
// the number is missing, 0 or too large for 32 bits.
bool ParseTrackNumber(std::u16string_view AFileURI, int32_t& ATrack) {
  std::u16string Digits;
  for (const char16_t Character : ExtractFileNameWithoutExt(AFileURI))
    if (Character >= u'0' && Character <= u'9') Digits += Character;
  ATrack = StrToIntDef(Digits, 0) - 1;
  return ATrack >= 0;
}

std::u16string AnsiIdentifier(const char* AText) { return AText ? AnsiToText(AText) : std::u16string(); }

}  // namespace

bool TKELOCDDAHelper::DecodeFileURI(std::u16string_view AFileURI, int32_t& ADisk, int32_t& ATrack) {
  if (AFileURI.empty()) return false;
  if (!MatchesExtensionList(AFileURI, FileExtList)) return false;
  if (!GetDriveIndex(AFileURI.front(), ADisk)) return false;
  return ParseTrackNumber(AFileURI, ATrack);
}

std::u16string TKELOCDDAHelper::MakeFileURI(std::u16string_view ADrive, int32_t ATrackNumber) {
  std::u16string URI(ADrive);
  URI += TrackURIFolder;
  URI += FormatTrackNumber(ATrackNumber + 1);
  URI += TrackURIExtension;
  return URI;
}

HRESULT TKELOCDDAHelper::EnumTracks(int32_t ADriveIndex, const TKELOCDDAHelperEnumProcRef& AProc) noexcept {
  const uint32_t Drive = static_cast<uint32_t>(ADriveIndex);
  const int32_t Count = static_cast<int32_t>(BASS_CD_GetTracks(Drive));
  if (Count <= 0) return E_FAIL;
  TBASSCDInfo Info{};
  if (BASS_CD_GetInfo(Drive, &Info) == 0) return E_FAIL;
  const char16_t Letter[] = {DriveLetterOf(Info), u'\0'};

  return KELOGuard([&] {
    HRESULT Result = E_FAIL;
    for (int32_t Track = 0; Track < Count; ++Track) {
      // BASSCD answers -1 for data tracks and for tracks it cannot read.
      if (static_cast<int32_t>(BASS_CD_GetTrackLength(Drive, static_cast<uint32_t>(Track))) <= 0) continue;
      AProc(MakeFileURI(Letter, Track));
      Result = S_OK;
    }
    return Result;
  });
}

TKELOCompactDiskID TKELOCDDAHelper::GetID(int32_t ADiskNumber) {
  const uint32_t Drive = static_cast<uint32_t>(ADiskNumber);
  TKELOCompactDiskID ID;
  ID.CDDB = AnsiIdentifier(BASS_CD_GetID(Drive, BASS_CDID_CDDB));
  ID.MusicBrainz = AnsiIdentifier(BASS_CD_GetID(Drive, BASS_CDID_MUSICBRAINZ));
  return ID;
}

bool TKELOCDDAHelper::GetDriveIndex(char16_t ADrive, int32_t& AIndex) {
  const char16_t Wanted = UpperCaseASCII(ADrive);
  TBASSCDInfo Info{};
  for (AIndex = 0; BASS_CD_GetInfo(static_cast<uint32_t>(AIndex), &Info) != 0; ++AIndex) {
    if (DriveLetterOf(Info) == Wanted) return true;
    Info = {};
  }
  return false;
}
