// The two identifiers BASSCD computes from a disc's table of contents, and the end of the audio
// session they (and the track lengths) depend on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A table of contents as a drive reports it. Addresses are frames (sectors) counted from MSF
// 00:00:00, so they include the 2-second lead-in: the first track of most discs starts at 150.
struct TKELOSimTOC {
  int32_t FirstTrack = 1;            // the number of the first track
  std::vector<int32_t> TrackStarts;  // one per track, in disc order
  std::vector<bool> DataTracks;      // as many as TrackStarts
  int32_t LeadOut = 0;
  friend bool operator==(const TKELOSimTOC&, const TKELOSimTOC&) = default;
};

// Between the audio session of an Enhanced CD and its data session lie the session's lead-out,
// the next lead-in and the data track's pregap: 2:32 in all.
constexpr int32_t KELOSimSessionGap = 11400;

// Whether the TOC can be a disc's: 1 to 99 tracks, numbers within 1..99, starts rising from 0 on
// and the lead-out after the last start.
bool KELOSimValidTOC(const TKELOSimTOC& TOC);

// The audio session: every track up to the last audio track before a trailing run of data tracks,
// which ends where the session gap before the first of them begins (at the data track itself when
// it lies too close for a gap). Without such a run it is the whole disc. LastTrack is an index
// into the TOC's tracks.
struct TKELOSimAudioSession {
  size_t LastTrack = 0;
  int32_t LeadOut = 0;
};
TKELOSimAudioSession KELOSimAudioSessionOf(const TKELOSimTOC& TOC);

// The CDDB identifier as the service defines it, over the whole TOC (data tracks and the real
// lead-out included): 8 lower-case hex digits; empty for a TOC that is not valid.
std::string KELOSimCDDBID(const TKELOSimTOC& TOC);

// What BASS_CD_GetID answers for the CDDB kind: the text a CDDB "query" command takes, the
// identifier, the number of tracks, each track's start frame and the disc's length in whole
// seconds (the lead-out's frame over 75), separated by single blanks; empty for a TOC that is not
// valid.
std::string KELOSimCDDBQuery(const TKELOSimTOC& TOC);

// The MusicBrainz disc identifier of the audio session (28 characters, computed by libdiscid);
// empty for a TOC that is not valid or that libdiscid refuses.
std::string KELOSimMusicBrainzID(const TKELOSimTOC& TOC);
