// Progress of a rip on standard error. On a terminal one line, redrawn in place and fitted to
// the terminal's width: the track's bar, speed and time left, and the disc's share when several
// tracks go. Elsewhere (a log, a pipe) one line per finished track.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class TKeloHostProgress {
 public:
  // Quiet draws nothing. Total bytes of all tracks (0: one track, no disc share).
  explicit TKeloHostProgress(bool AQuiet, int64_t ADiscBytes = 0);
  // AVerb ends the track's line without a terminal: "ripped NAME (...)".
  void StartTrack(const std::string& AName, int64_t ABytes, const char* AVerb = "ripped");
  void Show(int64_t ATrackDone);
  void FinishTrack();
  // A track that failed: the line ends and the disc's share moves past it.
  void AbandonTrack();
  // A track not ripped at all (its file is there): the disc's share moves past it.
  void SkipTrack(int64_t ABytes) { FDiscDone += ABytes; }

 private:
  using TClock = std::chrono::steady_clock;
  std::string Line(int64_t ATrackDone, int AColumns) const;
  bool FQuiet;
  bool FTerminal;
  int64_t FDiscBytes;
  int64_t FDiscDone = 0;
  int64_t FTrackBytes = 0;
  int64_t FTrackDone = 0;
  int64_t FDrawnDone = -1;
  std::string FTrackName;
  const char* FVerb = "ripped";
  TClock::time_point FStarted;
  TClock::time_point FDrawn;
  bool FOpenLine = false;
};
