/*
 * Serves fetched discs from a queue, matched by CDDB identifier alone. Each public method holds
 * the lock for its whole search and use of the result, since Find takes none itself.
 */
#include "cdda/KELO.CDDA.DiskInfo.Fetched.h"

#include <algorithm>

void TKELOFetchedDisks::Keep(std::unique_ptr<TKELOCompactDisk> ADisk) {
  if (!ADisk) return;
  const std::lock_guard<std::mutex> Lock(FLock);
  // Dropping the earlier disc first frees its place: with 64 kept, a replacement leaves 63 and
  // pushes out no other disc. The replacement then counts as the newest.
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
  // A copy made under the lock, so the caller's tags outlive the disc's removal.
  std::optional<TKELOCompactDiskTrackSummary> Info = TrackSummaryOf(**Found, ATrackNumber);
  // As the local cache answers: a track without its own artist has the disc's.
  if (Info && Info->Artist.empty()) Info->Artist = Info->AlbumArtist;
  return Info;
}

TKELOFetchedDisks::TDisks::const_iterator TKELOFetchedDisks::Find(const TKELOCompactDiskID& ID) const {
  return std::find_if(FDisks.begin(), FDisks.end(),
                      [&ID](const std::unique_ptr<TKELOCompactDisk>& Disk) { return Disk->ID.CDDB == ID.CDDB; });
}
