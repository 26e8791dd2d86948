// The in-memory disc model: the two disc identifiers, a disc with its album tags and its owned
// track list, and the flat record of one track's tags that every metadata source delivers.
// Data only: nothing here reads a drive, a file or the network, and nothing takes a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The identifiers BASSCD computes from the table of contents; empty text when not available.
struct TKELOCompactDiskID {
  std::u16string CDDB;
  std::u16string MusicBrainz;
};

// One track's tags as a source reports them. Sources empty it first, so a failing source
// leaves nothing behind.
struct TKELOCompactDiskTrackSummary {
  std::u16string Album;
  std::u16string AlbumArtist;
  std::u16string Artist;
  std::u16string Date;
  std::u16string Genre;
  std::u16string Title;
};

struct TKELOCompactDiskTrack {
  std::u16string Artist;
  std::u16string Title;
};

// The disc's tracks in disc order: position i is track index i. The list owns its tracks; a
// track that leaves it (removal, clearing, the list's end) is destroyed.
class TKELOCompactDiskTracks {
 public:
  TKELOCompactDiskTracks() = default;
  TKELOCompactDiskTracks(const TKELOCompactDiskTracks&) = delete;
  TKELOCompactDiskTracks& operator=(const TKELOCompactDiskTracks&) = delete;

  // Appends a new track and returns it; the list keeps ownership.
  TKELOCompactDiskTrack& Add(std::u16string AArtist, std::u16string ATitle);

  int32_t Count() const noexcept { return static_cast<int32_t>(FItems.size()); }
  // Raises EKELOError for a position outside 0 .. Count - 1.
  TKELOCompactDiskTrack& Items(int32_t AIndex);
  const TKELOCompactDiskTrack& Items(int32_t AIndex) const;
  // Raises EKELOError when the list is empty.
  TKELOCompactDiskTrack& First();
  const TKELOCompactDiskTrack& First() const;

  // Destroys the track at AIndex (EKELOError outside 0 .. Count - 1); later tracks move up.
  void Delete(int32_t AIndex);
  void Clear() noexcept { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TKELOCompactDiskTrack>> FItems;
};

// One disc; its owner holds it in a std::unique_ptr. The track list lives exactly as long as
// the disc and is never replaced.
struct TKELOCompactDisk {
  std::u16string Album;
  // The disc's artist, reported as album artist.
  std::u16string Artist;
  std::u16string Genre;
  TKELOCompactDiskID ID;
  TKELOCompactDiskTracks Tracks;
  // The release date text (a year or a full date), reported as date.
  std::u16string Year;
};

// The tags of the disc's track at ATrackNumber (0-based) as the disc holds them: the disc's
// album, artist (as album artist), genre and date with the track's artist and title; none when
// the disc has no such track.
std::optional<TKELOCompactDiskTrackSummary> TrackSummaryOf(const TKELOCompactDisk& ADisk, int32_t ATrackNumber);
// The tags the disc holds for all of its tracks (album, artist as album artist, genre and date),
// with empty track texts; none when the disc holds none of them.
std::optional<TKELOCompactDiskTrackSummary> DiscSummaryOf(const TKELOCompactDisk& ADisk);
