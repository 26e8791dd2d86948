// The CD-Text reader: reads a disc's CD-Text through BASSCD once, builds a disc from it and
// keeps that disc, keyed by the disc's CDDB identifier, for the reader's whole life.
//
// CD-Text comes as BASSCD's tag list (entries "TAG<number>=value", each ended by a NUL, the list
// by an empty entry; values in the ANSI code page) or, when that yields no track, as a CUE sheet
// in UTF-8 up to the first NUL. In the tag list only TITLE and PERFORMER make tracks; the disc's
// TITLE, PERFORMER and any GENRE name the disc; every other tag (ISRC, SONGWRITER, ...) is left.
//
// Track entries carry the disc's own track numbers, which start above 1 on the later discs of a
// set numbered through. When the entries' numbers run exactly from k to k + n - 1 for a disc of
// n tracks, entry k names the first track; otherwise numbers count from 1. When an entry lies
// above n, those above n name no track; and unless an entry 1 shows the disc is numbered from 1,
// no entry names a track at all, since its first track's number is not known and a title must
// never land on another track.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "cdda/KELO.CDDA.Classes.h"

// Reads the raw CD-Text of a drive (null when it has none); the text stays valid until the next
// read of that drive. The reader's default asks BASSCD.
using TKELOCDTextSource = std::function<const char*(int32_t ADiskNumber)>;
// The number of tracks of the disc in a drive, data tracks included; 0 or less when not known.
using TKELOCDTrackCountSource = std::function<int32_t(int32_t ADiskNumber)>;

class TKELOCDTextProvider {
 public:
  // Track numbers above this change nothing: an Audio CD holds at most 99 tracks.
  static constexpr int32_t MaxTrackNumber = 99;

  // BASSCD's CD-Text of the drive, and its count of the disc's tracks.
  static const char* ReadDriveCDText(int32_t ADiskNumber);
  static int32_t ReadDriveTrackCount(int32_t ADiskNumber);

  explicit TKELOCDTextProvider(TKELOCDTextSource ASource = ReadDriveCDText,
                               TKELOCDTrackCountSource ATrackCount = ReadDriveTrackCount)
      : FSource(std::move(ASource)), FTrackCount(std::move(ATrackCount)) {}
  TKELOCDTextProvider(const TKELOCDTextProvider&) = delete;
  TKELOCDTextProvider& operator=(const TKELOCDTextProvider&) = delete;

  // The tags of track ATrackNumber (0-based) of the disc ACDDB in drive ADiskNumber. The drive is
  // read only when the disc is not cached yet; a disc without CD-Text is remembered as such.
  // An empty ACDDB names no disc: the drive is read for each such request and nothing is cached.
  // None when the CD-Text has no such track. An error while reading or parsing passes on and
  // nothing is stored, so the next request reads the drive again.
  std::optional<TKELOCompactDiskTrackSummary> GetTrackInfo(const std::u16string& ACDDB, int32_t ADiskNumber,
                                                           int32_t ATrackNumber);
  // What the CD-Text says of the disc as a whole (album, disc artist, genre, a CUE sheet's date),
  // with empty track texts, from the same cache; none when it says nothing of the disc.
  std::optional<TKELOCompactDiskTrackSummary> GetDiscInfo(const std::u16string& ACDDB, int32_t ADiskNumber);

  // Fills ADiskInfo from raw CD-Text (the tag list, else the CUE sheet) of a disc of ATrackCount
  // tracks (0 or less: not known, numbers then count from 1). True when one of the two forms
  // yielded a track. ACDText must end with two NUL bytes, as BASSCD delivers it.
  static bool Load(TKELOCompactDisk& ADiskInfo, const char* ACDText, int32_t ATrackCount = 0);
  // The same with the CD-Text and track count of drive ADiskNumber; takes no lock and touches no
  // cache.
  static bool Load(TKELOCompactDisk& ADiskInfo, int32_t ADiskNumber);

 private:
  struct TEntry {
    std::string_view Name;
    int64_t Number = 0;  // 0 for the disc; beyond MaxTrackNumber when the digits say so
    std::string_view Value;
  };
  static TEntry ParseEntry(std::string_view AEntry);
  static bool LoadTagList(const char* AData, TKELOCompactDisk& ADiskInfo, int32_t ATrackCount);
  static bool LoadCueSheet(const char* AData, TKELOCompactDisk& ADiskInfo);

  // One disc's place in the cache: its lock is held across the one drive read for that disc, so
  // concurrent requests for it wait for that read and requests for other discs do not.
  struct TDiscCell {
    std::mutex Lock;
    bool Read = false;                       // the drive was read and parsed without error
    std::unique_ptr<TKELOCompactDisk> Disc;  // none for a disc whose drive gave no CD-Text
  };
  TDiscCell& CellOf(const std::u16string& ACDDB);
  // AAnswer applied to the disc built from the drive's CD-Text (read once per CDDB identifier);
  // none without CD-Text.
  std::optional<TKELOCompactDiskTrackSummary> Answer(
      const std::u16string& ACDDB, int32_t ADiskNumber,
      const std::function<std::optional<TKELOCompactDiskTrackSummary>(const TKELOCompactDisk&)>& AAnswer);
  std::unique_ptr<TKELOCompactDisk> ReadDisc(int32_t ADiskNumber) const;

  const TKELOCDTextSource FSource;
  const TKELOCDTrackCountSource FTrackCount;
  // Cells are made once and never removed; the lock covers the map only, never a drive call.
  std::unordered_map<std::u16string, std::unique_ptr<TDiscCell>> FCache;
  std::mutex FCacheLock;
};
