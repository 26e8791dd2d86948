/*
 * Implements the track list's checked access and turns a disc into flat tag records. Lookups by
 * position, First included, end in one Items overload, and Delete applies the same bounds test, so
 * a bad index raises EKELOError before the vector is touched. Both summary functions build on
 * DiscTags and answer nullopt instead of raising.
 */
#include "cdda/KELO.CDDA.Classes.h"

#include <string>

#include "runtime/KELO.Runtime.Error.h"

namespace {

[[noreturn]] void RaiseIndexError(int32_t AIndex) {
  throw EKELOError("List index out of bounds (" + std::to_string(AIndex) + ")");
}

// The disc's own tags as every one of its tracks reports them.
TKELOCompactDiskTrackSummary DiscTags(const TKELOCompactDisk& ADisk) {
  TKELOCompactDiskTrackSummary Info;
  Info.Album = ADisk.Album;
  Info.AlbumArtist = ADisk.Artist;
  Info.Date = ADisk.Year;
  Info.Genre = ADisk.Genre;
  return Info;
}

}  // namespace

TKELOCompactDiskTrack& TKELOCompactDiskTracks::Add(std::u16string AArtist, std::u16string ATitle) {
  // Each track has its own heap block, so the returned reference stays valid when the vector
  // grows, until that track is removed.
  FItems.push_back(
      std::make_unique<TKELOCompactDiskTrack>(TKELOCompactDiskTrack{std::move(AArtist), std::move(ATitle)}));
  return *FItems.back();
}

TKELOCompactDiskTrack& TKELOCompactDiskTracks::Items(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndexError(AIndex);
  return *FItems[static_cast<size_t>(AIndex)];
}

const TKELOCompactDiskTrack& TKELOCompactDiskTracks::Items(int32_t AIndex) const {
  return const_cast<TKELOCompactDiskTracks*>(this)->Items(AIndex);
}

TKELOCompactDiskTrack& TKELOCompactDiskTracks::First() { return Items(0); }

const TKELOCompactDiskTrack& TKELOCompactDiskTracks::First() const { return Items(0); }

void TKELOCompactDiskTracks::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

std::optional<TKELOCompactDiskTrackSummary> DiscSummaryOf(const TKELOCompactDisk& ADisk) {
  // Identifiers and tracks do not count: a disc holding only track titles yields none.
  if (ADisk.Album.empty() && ADisk.Artist.empty() && ADisk.Genre.empty() && ADisk.Year.empty()) return std::nullopt;
  return DiscTags(ADisk);
}

std::optional<TKELOCompactDiskTrackSummary> TrackSummaryOf(const TKELOCompactDisk& ADisk, int32_t ATrackNumber) {
  // Tested before Items, which would raise: with 12 tracks, 0 to 11 pass and 12 yields none.
  if (ATrackNumber < 0 || ATrackNumber >= ADisk.Tracks.Count()) return std::nullopt;
  const TKELOCompactDiskTrack& Track = ADisk.Tracks.Items(ATrackNumber);
  TKELOCompactDiskTrackSummary Info = DiscTags(ADisk);
  Info.Artist = Track.Artist;
  Info.Title = Track.Title;
  return Info;
}
