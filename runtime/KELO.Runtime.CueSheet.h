// A small CUE sheet reader for the names a sheet carries: sheet-level TITLE, PERFORMER,
// REM ALBUMARTIST, REM DATE and REM GENRE, and per track (in sheet order) TITLE and PERFORMER.
//
// Each line is one command; its first word names it, letters compared without case. A value is
// the rest of the line without surrounding blanks; when it starts with a quote, what stands
// between that quote and a quote ending the line (quotes inside are kept), else up to the next
// quote, else (a quote left open) up to the line's end. A quote never spans lines. Lines end in
// CR, LF or CR LF; a leading byte-order mark is skipped. Commands before the first TRACK
// describe the sheet; TITLE and PERFORMER after it describe the latest track, and REM lines
// inside a track are ignored. A later value replaces an earlier one. Everything else (FILE,
// INDEX, FLAGS, unknown words) is skipped. At most 99 tracks are kept (an Audio CD holds no
// more); later ones are ignored with their commands. It never raises on malformed text: what
// cannot be read is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TKELOCueSheetTrack {
  std::u16string Performer;
  std::u16string Title;
};

class TKELOCueSheet {
 public:
  static constexpr int32_t MaxTracks = 99;

  // Replaces what was read before with the sheet in AText.
  void LoadFromText(std::u16string_view AText);

  int32_t TrackCount() const noexcept { return static_cast<int32_t>(FTracks.size()); }
  // Raises EKELOError for an index outside 0 .. TrackCount - 1.
  const TKELOCueSheetTrack& Track(int32_t AIndex) const;

  const std::u16string& Title() const noexcept { return FTitle; }
  // The sheet's PERFORMER.
  const std::u16string& Performer() const noexcept { return FPerformer; }
  // REM ALBUMARTIST.
  const std::u16string& AlbumArtist() const noexcept { return FAlbumArtist; }
  // REM DATE.
  const std::u16string& Date() const noexcept { return FDate; }
  // REM GENRE.
  const std::u16string& Genre() const noexcept { return FGenre; }

 private:
  void ReadLine(std::u16string_view ALine);

  std::u16string FTitle;
  std::u16string FPerformer;
  std::u16string FAlbumArtist;
  std::u16string FDate;
  std::u16string FGenre;
  std::vector<TKELOCueSheetTrack> FTracks;
  // Set once a TRACK beyond MaxTracks is met: its commands and all later ones are dropped.
  bool FPastLimit = false;
};
