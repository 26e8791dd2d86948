/*
 * Derives a disc's CDDB and MusicBrainz texts from its table of contents. Each text starts from
 * the validity check, directly or through KELOSimCDDBID, because the arithmetic after it relies on
 * at least one track and rising starts. The CDDB texts cover the whole disc, while the MusicBrainz
 * identifier covers only the audio session, so a trailing data track changes just the former.
 */
#include "platform/bass/sources/KELOSimDiscID.h"

#include <discid/discid.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int32_t FramesPerSecond = 75;

int32_t DigitSum(int32_t Value) {
  int32_t Sum = 0;
  for (; Value > 0; Value /= 10) Sum += Value % 10;
  return Sum;
}

struct TDiscIdDeleter {
  void operator()(DiscId* Disc) const { discid_free(Disc); }
};

}  // namespace

bool KELOSimValidTOC(const TKELOSimTOC& TOC) {
  const size_t Count = TOC.TrackStarts.size();
  if (Count == 0 || Count > 99 || TOC.DataTracks.size() != Count) return false;
  // Three tracks from number 98 would end at 100 and are refused. This also keeps the track
  // numbers within the 100 offsets of KELOSimMusicBrainzID.
  if (TOC.FirstTrack < 1 || TOC.FirstTrack + static_cast<int32_t>(Count) - 1 > 99) return false;
  if (TOC.TrackStarts[0] < 0) return false;
  for (size_t Index = 1; Index < Count; ++Index)
    if (TOC.TrackStarts[Index] <= TOC.TrackStarts[Index - 1]) return false;
  return TOC.LeadOut > TOC.TrackStarts.back();
}

// Needs at least one track, or Count - 1 wraps around.
TKELOSimAudioSession KELOSimAudioSessionOf(const TKELOSimTOC& TOC) {
  const size_t Count = TOC.TrackStarts.size();
  size_t FirstTrailingData = Count;
  while (FirstTrailingData > 0 && TOC.DataTracks[FirstTrailingData - 1]) --FirstTrailingData;
  // Zero means data tracks only, Count means no data at the end; both take the whole disc.
  if (FirstTrailingData == 0 || FirstTrailingData == Count) return {Count - 1, TOC.LeadOut};
  // With audio at 150 and 20000 and data at 200000, the session ends at 188600; with data at
  // 30000, 18600 would precede the last audio start, so it ends at 30000.
  const int32_t DataStart = TOC.TrackStarts[FirstTrailingData];
  // A data track too close for a session gap shares the audio's session: the audio ends at it.
  const bool Gap = DataStart - KELOSimSessionGap > TOC.TrackStarts[FirstTrailingData - 1];
  return {FirstTrailingData - 1, Gap ? DataStart - KELOSimSessionGap : DataStart};
}

std::string KELOSimCDDBID(const TKELOSimTOC& TOC) {
  if (!KELOSimValidTOC(TOC)) return {};
  int32_t Sum = 0;
  for (int32_t Start : TOC.TrackStarts) Sum += DigitSum(Start / FramesPerSecond);
  // Each address is cut to whole seconds before subtracting: 300 and 149 give 4 - 1 = 3, though
  // 151 frames are only 2 seconds.
  const int32_t Seconds = TOC.LeadOut / FramesPerSecond - TOC.TrackStarts[0] / FramesPerSecond;
  // Starts 150 and 15000 with lead-out 30000 give digit sums 2 + 2, 398 seconds and 2 tracks:
  // 04018e02.
  const uint32_t ID = static_cast<uint32_t>(Sum % 255) << 24 | static_cast<uint32_t>(Seconds) << 8 |
                      static_cast<uint32_t>(TOC.TrackStarts.size());
  char Text[9];
  std::snprintf(Text, sizeof Text, "%08x", ID);
  return Text;
}

std::string KELOSimCDDBQuery(const TKELOSimTOC& TOC) {
  std::string Query = KELOSimCDDBID(TOC);
  if (Query.empty()) return Query;
  Query += ' ' + std::to_string(TOC.TrackStarts.size());
  for (int32_t Start : TOC.TrackStarts) Query += ' ' + std::to_string(Start);
  return Query + ' ' + std::to_string(TOC.LeadOut / FramesPerSecond);
}

std::string KELOSimMusicBrainzID(const TKELOSimTOC& TOC) {
  if (!KELOSimValidTOC(TOC)) return {};
  const TKELOSimAudioSession Session = KELOSimAudioSessionOf(TOC);
  // libdiscid takes the lead-out at [0] and each track's start at [its number].
  int Offsets[100] = {};
  Offsets[0] = Session.LeadOut;
  for (size_t Index = 0; Index <= Session.LastTrack; ++Index)
    Offsets[TOC.FirstTrack + static_cast<int32_t>(Index)] = TOC.TrackStarts[Index];
  const std::unique_ptr<DiscId, TDiscIdDeleter> Disc(discid_new());
  const int Last = TOC.FirstTrack + static_cast<int32_t>(Session.LastTrack);
  if (!Disc || !discid_put(Disc.get(), TOC.FirstTrack, Last, Offsets)) return {};
  // The text belongs to Disc, so it is copied into the result before Disc is freed.
  const char* ID = discid_get_id(Disc.get());
  return ID ? ID : "";
}
