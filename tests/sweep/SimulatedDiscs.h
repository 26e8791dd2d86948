// Three simulated discs whose tracks are named by the three sources: drive D through its
// CD-Text, drive E through the web service (canned answers), drive F from a cache file written
// by an earlier session. Shared by the fault sweep, the storage faults and the stress run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/player/KELO.Player.h"
#include "tests/support/KeloTestFiles.h"
#include "tests/support/KeloTestSupport.h"

constexpr int32_t CDSecond = 176400;
constexpr int32_t DataTrackLength = -1;

// Letters as BASSCD numbers them.
constexpr int32_t SimLetterD = 3;
constexpr int32_t SimLetterE = 4;
constexpr int32_t SimLetterF = 5;

// What a source knows of one track, as the provider writes it.
struct TTrackNames {
  std::u16string Album;
  std::u16string AlbumArtist;
  std::u16string Artist;
  std::u16string Date;
  std::u16string Genre;
  std::u16string Title;
};

struct TSimulatedDisc {
  char16_t Letter;                      // 'D'
  std::vector<int32_t> TrackLengths;    // DataTrackLength for a data track
  const char* CDDB;
  const char* MusicBrainz;
  const char* VolumeLabel;              // null: none
  std::vector<std::string> CDText;      // tag-list entries; empty: none
  std::vector<TTrackNames> Names;       // per audio track, in order
};

// D: three audio tracks and a data track, CD-Text for every audio track.
const TSimulatedDisc& CDTextDisc();
// E: three audio tracks, no CD-Text; the web service knows it.
const TSimulatedDisc& OnlineDisc();
// F: two audio tracks stored in the seeded cache.
const TSimulatedDisc& CachedDisc();
const std::vector<const TSimulatedDisc*>& AllDiscs();

// The drive's letter number for the stand-in (3 for 'D').
int32_t SimLetter(char16_t Letter);
// Adds the disc's drive and disc with ids, CD-Text and label to the BASS stand-in; false when
// the stand-in refused any of it.
bool InsertSimulatedDisc(const TSimulatedDisc& Disc);
bool InsertAllDiscs();

// The URIs of the disc's audio tracks, in order.
std::vector<std::u16string> AudioTrackURIs(const TSimulatedDisc& Disc);
// The track numbers (1-based) of the disc's audio tracks.
std::vector<int32_t> AudioTrackNumbers(const TSimulatedDisc& Disc);

// The web service's answers for the online disc: the disc answer is a real answer from the
// fixtures; the release answer is ours (no fixture release matches it).
void OfferOnlineAnswers(TPlayerCannedHTTP& Canned);

// A profile folder holding a "CDDB.db" written by an earlier session: the cached disc with its
// tracks and one disc marked as unknown (the schema as first created, without indexes).
void WriteSeededProfile(const std::filesystem::path& Folder);
