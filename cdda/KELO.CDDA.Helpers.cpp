/*
 * Translates between track URIs and BASSCD's drive and track indexes, and asks BASSCD for a
 * drive's audio tracks and disc identifiers. Decoding walks the drives to turn a letter into an
 * index, while making a URI only joins text and consults no drive. EnumTracks builds its URIs in
 * the form DecodeFileURI reads back, so the two must change together.
 */
#include "cdda/KELO.CDDA.Helpers.h"

#include "bass/KELO.CDDA.BassCD.h"
#include "runtime/KELO.Runtime.FileNames.h"
#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiWrappers.Boundary.h"

namespace {

constexpr std::u16string_view TrackURIFolder = u":\\AudioCD:";
constexpr std::u16string_view TrackURIExtension = u".cda";

// The 0-based track index from the digits of the file name, wherever they stand; none when
// the number is missing, 0 or too large for 32 bits.
std::optional<int32_t> ParseTrackNumber(std::u16string_view AFileURI) {
  std::u16string Digits;
  // Digits are joined even when other characters stand between them: "05" gives index 4, but
  // "1-02" reads as 102 and gives index 101.
  for (const char16_t Character : ExtractFileNameWithoutExt(AFileURI))
    if (Character >= u'0' && Character <= u'9') Digits += Character;
  // The default of 0 sends a missing or oversized number the same way as "00": to -1, which is
  // refused below.
  const int32_t Track = StrToIntDef(Digits, 0) - 1;
  if (Track < 0) return std::nullopt;
  return Track;
}

std::u16string AnsiIdentifier(const char* AText) { return AText ? AnsiToText(AText) : std::u16string(); }

}  // namespace

std::optional<TKELOCDDATrackAddress> TKELOCDDAHelper::DecodeFileURI(std::u16string_view AFileURI) {
  if (AFileURI.empty()) return std::nullopt;
  if (!MatchesExtensionList(AFileURI, FileExtList)) return std::nullopt;
  const std::optional<int32_t> Disk = GetDriveIndex(AFileURI.front());
  if (!Disk) return std::nullopt;
  const std::optional<int32_t> Track = ParseTrackNumber(AFileURI);
  if (!Track) return std::nullopt;
  // The track is not checked against the disc, so a number past its end still decodes; callers
  // learn that from the track length.
  return TKELOCDDATrackAddress{*Disk, *Track};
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
  // BASSCD's failure value becomes -1 through the cast, so one test covers both an error and an
  // empty disc.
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
      // Skipped tracks keep their number: when track 1 is data, the first URI made is number 02.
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

std::optional<int32_t> TKELOCDDAHelper::GetDriveIndex(char16_t ADrive) {
  const char16_t Wanted = UpperCaseASCII(ADrive);
  TBASSCDInfo Info{};
  for (int32_t Index = 0; BASS_CD_GetInfo(static_cast<uint32_t>(Index), &Info) != 0; ++Index) {
    if (DriveLetterOf(Info) == Wanted) return Index;
    // Cleared so that nothing of the previous drive remains when the next one is read.
    Info = {};
  }
  return std::nullopt;
}
