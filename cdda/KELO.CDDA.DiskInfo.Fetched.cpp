#include "cdda/KELO.CDDA.DiskInfo.Fetched.h"

#include <algorithm>

void TKELOFetchedDisks::Keep(std::unique_ptr<TKELOCompactDisk> ADisk) {
  if (!ADisk) return;
  const std::lock_guard<std::mutex> Lock(FLock);
  if (const auto Found = Find(ADisk->ID); Found != FDisks.end()) FDisks.erase(Found);
  if (FDisks.size() >= Capacity) FDisks.pop_front();
  FDisks.push_back(std::move(ADisk));
}

bool TKELOFetchedDisks::Holds(const TKELOCompactDiskID& ID) const {
  const std::lock_guard<std::mutex> Lock(FLock);
  return Find(ID) != FDisks.end();
}

std::optional<TKELOCompactDiskTrackSummary> TKELOFetchedDisks::GetTrackInfo(const TKELOCompactDiskID& ID,
                                                                            int32_t ATrackNumber) const {
  const std::lock_guard<std::mutex> Lock(FLock);
  const auto Found = Find(ID);
  if (Found == FDisks.end()) return std::nullopt;
  const TKELOCompactDisk& Disk = **Found;
  if (ATrackNumber < 0 || ATrackNumber >= Disk.Tracks.Count()) return std::nullopt;
  const TKELOCompactDiskTrack& Track = Disk.Tracks.Items(ATrackNumber);
  TKELOCompactDiskTrackSummary Info;
  Info.Album = Disk.Album;
  Info.AlbumArtist = Disk.Artist;
  Info.Artist = Track.Artist.empty() ? Disk.Artist : Track.Artist;
  Info.Date = Disk.Year;
  Info.Genre = Disk.Genre;
  Info.Title = Track.Title;
  return Info;
}

TKELOFetchedDisks::TDisks::const_iterator TKELOFetchedDisks::Find(const TKELOCompactDiskID& ID) const {
  return std::find_if(FDisks.begin(), FDisks.end(),
                      [&ID](const std::unique_ptr<TKELOCompactDisk>& Disk) { return Disk->ID.CDDB == ID.CDDB; });
}
