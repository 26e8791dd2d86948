// The discs the online lookup answered that the local cache could not store (no cache, a
// read-only or full one): kept in memory for the provider's life, so their names are still
// delivered and the web service is asked once per disc. Bounded: the oldest disc goes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "cdda/KELO.CDDA.Classes.h"

class TKELOFetchedDisks {
 public:
  // More discs than a session plausibly meets; each holds at most 99 tracks.
  static constexpr size_t Capacity = 64;

  // Keeps the disc, in place of one kept before under the same CDDB identifier. A disc without
  // tracks is kept too: it stands for the service's "not found".
  void Keep(std::unique_ptr<TKELOCompactDisk> ADisk);
  // Whether a disc is kept under AID's CDDB identifier, with or without tracks.
  bool Holds(const TKELOCompactDiskID& AID) const;
  // The tags of track ATrackNumber (0-based) as the local cache reports them: the disc's album,
  // artist and date, the track's artist (the disc's when empty) and title; none when the disc
  // is not kept or has no such track.
  std::optional<TKELOCompactDiskTrackSummary> GetTrackInfo(const TKELOCompactDiskID& AID, int32_t ATrackNumber) const;

 private:
  using TDisks = std::deque<std::unique_ptr<TKELOCompactDisk>>;
  TDisks::const_iterator Find(const TKELOCompactDiskID& AID) const;

  mutable std::mutex FLock;
  TDisks FDisks;  // oldest first
};
