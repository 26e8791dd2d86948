/*
 * Turns byte counts of a rip into a status line on standard error. StartTrack resets the state of
 * one track and draws at once, Show redraws in place when enough has changed, and Line composes
 * text that fits the width. FinishTrack or AbandonTrack then closes the line and adds the track's
 * whole size to the disc's running total, so one of them has to follow each StartTrack before the
 * next. Without a terminal nothing is drawn while a track runs.
 */
#include "tools/kelo-host/KeloHost.Progress.h"

#include <algorithm>
#include <cstdio>

#include "tools/kelo-host/KeloHost.Terminal.h"

namespace {

// 44100 frames a second of 2 channels with 2 bytes each; speed and times are reckoned in this rate
// whatever the stream's format.
constexpr double CDBytesPerSecond = 176400;
constexpr auto RedrawEvery = std::chrono::milliseconds(100);
constexpr size_t NameColumnsAtLeast = 12;
constexpr size_t BarColumnsAtMost = 30;
constexpr size_t BarColumnsAtLeast = 5;

// Characters of UTF-8 text (bytes that start one).
size_t Columns(const std::string& UTF8) {
  return static_cast<size_t>(std::count_if(
      UTF8.begin(), UTF8.end(), [](char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0) != 0x80; }));
}

// The text cut to at most Wanted characters, at a character boundary of its UTF-8.
std::string CutTo(const std::string& UTF8, size_t Wanted) {
  size_t Seen = 0;
  for (size_t At = 0; At < UTF8.size(); ++At) {
    if ((static_cast<unsigned char>(UTF8[At]) & 0xC0) == 0x80) continue;
    // The count is compared before it grows: with Wanted 3, the fourth starting byte finds Seen at
    // 3 and the cut falls just before it, so the third character keeps its continuation bytes.
    if (Seen++ == Wanted) return UTF8.substr(0, At);
  }
  return UTF8;
}

int PercentOf(int64_t Done, int64_t Total) {
  // The clamp matters to Bar, where a percentage above 100 would make Width - Filled wrap around.
  return Total > 0 ? static_cast<int>(std::clamp<int64_t>(Done * 100 / Total, 0, 100)) : 0;
}

std::string Bar(int Percent, size_t Width) {
  // Rounds down, so the last cell fills only at 100: 99 percent of 30 cells is 29.
  const size_t Filled = static_cast<size_t>(Percent) * Width / 100;
  return " [" + std::string(Filled, '#') + std::string(Width - Filled, '.') + "]";
}

std::string Formatted(const char* Format, double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, Format, Value);
  return Text;
}

std::string MinutesText(double Seconds) {
  // Rounds to the nearest second before splitting, so 59.6 becomes 60 and shows as 1:00, not 0:60.
  const long long Whole = static_cast<long long>(std::max(Seconds, 0.0) + 0.5);
  char Text[32];
  std::snprintf(Text, sizeof Text, "%lld:%02lld", Whole / 60, Whole % 60);
  return Text;
}

}  // namespace

TKeloHostProgress::TKeloHostProgress(bool AQuiet, int64_t ADiscBytes)
    : FQuiet(AQuiet), FTerminal(!AQuiet && StandardErrorIsTerminal()), FDiscBytes(ADiscBytes) {}

void TKeloHostProgress::StartTrack(const std::string& AName, int64_t ABytes, const char* AVerb) {
  FTrackName = AName;
  FVerb = AVerb;
  FTrackBytes = ABytes;
  FTrackDone = 0;
  FStarted = TClock::now();
  FDrawn = TClock::time_point();
  Show(0);
}

void TKeloHostProgress::Show(int64_t ATrackDone) {
  FTrackDone = ATrackDone;
  if (!FTerminal) return;
  const TClock::time_point Now = TClock::now();
  // A count that has reached the track's size passes the time limit, so the full bar is not lost
  // to a redraw made just before. With no line open the first draw always goes through.
  if (FOpenLine && (ATrackDone == FDrawnDone || (Now - FDrawn < RedrawEvery && ATrackDone < FTrackBytes))) return;
  FDrawn = Now;
  FDrawnDone = ATrackDone;
  // The carriage return goes back to the start of the line and the escape sequence erases to its
  // end, so a shorter text leaves nothing of a longer one behind.
  std::fprintf(stderr, "\r%s\033[K", Line(ATrackDone, TerminalColumns()).c_str());
  std::fflush(stderr);
  FOpenLine = true;
}

std::string TKeloHostProgress::Line(int64_t ATrackDone, int AColumns) const {
  const double Seconds = std::chrono::duration<double>(TClock::now() - FStarted).count();
  // Seconds of audio per second of time: 1764000 bytes are 10 s of audio, and read in 2 s they
  // give 5.0x. In the first 0.05 s the speed stays 0, which also hides the time left.
  const double Speed = Seconds > 0.05 ? static_cast<double>(ATrackDone) / CDBytesPerSecond / Seconds : 0;
  const int Percent = PercentOf(ATrackDone, FTrackBytes);

  // What is shown, most wanted first: percent, bar, speed, time left, the disc's share.
  std::string PercentText = Formatted(" %3.0f%%", Percent);
  std::string SpeedText = Speed > 0 ? Formatted("  %.1fx", Speed) : "";
  std::string LeftText;
  if (Speed > 0 && FTrackBytes > ATrackDone)
    LeftText = "  " + MinutesText(static_cast<double>(FTrackBytes - ATrackDone) / CDBytesPerSecond / Speed) + " left";
  std::string DiscText = FDiscBytes > 0 ? Formatted("  disc %3.0f%%", PercentOf(FDiscDone + ATrackDone, FDiscBytes))
                                        : "";
  // The last column stays free: a line that fills it wraps on some terminals.
  const size_t Available = AColumns > 1 ? static_cast<size_t>(AColumns - 1) : 0;
  const auto Tail = [&] { return Columns(PercentText + SpeedText + LeftText + DiscText); };
  // Drops the least wanted part first and measures again each time; the 3 are the bar's space and
  // brackets. With a tail of 33 columns, 11 of them the disc's share, the line needs 53: at 49
  // available the disc's share goes, and the remaining 42 fit.
  for (std::string* Dropped : {&DiscText, &LeftText, &SpeedText})
    if (NameColumnsAtLeast + BarColumnsAtLeast + 3 + Tail() > Available) Dropped->clear();
  size_t BarWidth = 0;
  // Compared before subtracting, because the sizes are unsigned. At 49 available and a tail of 22,
  // the bar gets 12 cells.
  if (Available > NameColumnsAtLeast + Tail() + 3)
    BarWidth = std::min(BarColumnsAtMost, Available - NameColumnsAtLeast - Tail() - 3);
  const std::string BarText = BarWidth >= BarColumnsAtLeast ? Bar(Percent, BarWidth) : "";
  const size_t Used = Columns(BarText) + Tail();
  const size_t NameWidth = Available > Used ? Available - Used : 0;
  std::string Name = CutTo(FTrackName, NameWidth);
  // Padding the name pushes the bar and figures to the right edge, so they stay put from track to
  // track.
  Name += std::string(NameWidth - Columns(Name), ' ');
  return CutTo(Name + BarText + PercentText + SpeedText + LeftText + DiscText, Available);
}

void TKeloHostProgress::FinishTrack() {
  const double Seconds = std::chrono::duration<double>(TClock::now() - FStarted).count();
  if (FTerminal) {
    // Draws the completed state unless this very count is on the line already.
    Show(FTrackBytes);
    std::fprintf(stderr, "\n");
  } else if (!FQuiet) {
    std::fprintf(stderr, "%s %s (%s of audio in %.1f s)\n", FVerb, FTrackName.c_str(),
                 MinutesText(static_cast<double>(FTrackBytes) / CDBytesPerSecond).c_str(), Seconds);
  }
  std::fflush(stderr);
  FOpenLine = false;
  // Adds the announced size, not the bytes delivered, so the disc's share stays in step with
  // FDiscBytes.
  FDiscDone += FTrackBytes;
}

void TKeloHostProgress::AbandonTrack() {
  if (FOpenLine) std::fprintf(stderr, "\n");
  FOpenLine = false;
  FDiscDone += FTrackBytes;
}
