/*
 * Keeps discs in one queue behind one lock: each public method takes the lock, then searches by
 * CDDB identifier through Find.
 */
#include "cdda/KELO.CDDA.DiskInfo.Fetched.h"

#include <algorithm>

void TKELOFetchedDisks::Keep(std::unique_ptr<TKELOCompactDisk> ADisk) {
  if (!ADisk) return;
  const std::lock_guard<std::mutex> Lock(FLock);
  // Erasing before the capacity check lets a replacement in a full queue (64, then 63) evict no
  // other disc; the new one joins the back as the newest.
  if (const auto Found = Find(ADisk->ID); Found != FDisks.end()) FDisks.erase(Found);
  if (FDisks.size() >= Capacity) FDisks.pop_front();
  FDisks.push_back(std::move(ADisk));
}

bool TKELOFetchedDisks::Holds(const TKELOCompactDiskID& AID) const {
  const std::lock_guard<std::mutex> Lock(FLock);
  return Find(AID) != FDisks.end();
}

std::optional<TKELOCompactDiskTrackSummary> TKELOFetchedDisks::GetTrackInfo(const TKELOCompactDiskID& AID,
                                                                            int32_t ATrackNumber) const {
  const std::lock_guard<std::mutex> Lock(FLock);
  const auto Found = Find(AID);
  if (Found == FDisks.end()) return std::nullopt;
  // Built under the lock, since a concurrent Keep may destroy the disc Found points to.
  std::optional<TKELOCompactDiskTrackSummary> Info = TrackSummaryOf(**Found, ATrackNumber);
  // As the local cache answers: a track without its own artist has the disc's.
  if (Info && Info->Artist.empty()) Info->Artist = Info->AlbumArtist;
  return Info;
}

// The caller must hold FLock, which is not recursive, for as long as it uses the iterator.
TKELOFetchedDisks::TDisks::const_iterator TKELOFetchedDisks::Find(const TKELOCompactDiskID& AID) const {
  return std::find_if(FDisks.begin(), FDisks.end(),
                      [&AID](const std::unique_ptr<TKELOCompactDisk>& Disk) { return Disk->ID.CDDB == AID.CDDB; });
}
