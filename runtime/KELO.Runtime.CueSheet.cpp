#include "runtime/KELO.Runtime.CueSheet.h"

#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.FileNames.h"

// The BASS stand-in's image reader splits cue sheet lines as well, on its own: it may use nothing
// of the plugin (it stands in for the vendor's libraries the plugin is tested against), and it
// refuses a faulty sheet by file and line where this reader keeps what it can read.
namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;

bool IsBlank(char16_t Character) { return Character == u' ' || Character == u'\t'; }

std::u16string_view TrimLeft(std::u16string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  return Text;
}

std::u16string_view Trim(std::u16string_view Text) {
  Text = TrimLeft(Text);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// Splits off the first word of Text (which starts with no blank); Text keeps the rest.
std::u16string_view TakeWord(std::u16string_view& Text) {
  size_t End = 0;
  while (End < Text.size() && !IsBlank(Text[End])) ++End;
  const std::u16string_view Word = Text.substr(0, End);
  Text = TrimLeft(Text.substr(End));
  return Word;
}

// A command's value: for a quoted one, what stands between the opening quote and the quote that
// ends the line (so quotes inside a title stay), else up to the next quote, else (a quote left
// open) up to the line's end; an unquoted one is the rest of the line.
std::u16string Value(std::u16string_view Rest) {
  Rest = Trim(Rest);
  if (Rest.empty() || Rest.front() != u'"') return std::u16string(Rest);
  Rest.remove_prefix(1);
  if (!Rest.empty() && Rest.back() == u'"') return std::u16string(Rest.substr(0, Rest.size() - 1));
  const size_t Close = Rest.find(u'"');
  return std::u16string(Close == std::u16string_view::npos ? Rest : Rest.substr(0, Close));
}

}  // namespace

void TKELOCueSheet::LoadFromText(std::u16string_view AText) {
  *this = TKELOCueSheet();
  if (!AText.empty() && AText.front() == ByteOrderMark) AText.remove_prefix(1);
  while (!AText.empty()) {
    const size_t End = AText.find_first_of(u"\r\n");
    ReadLine(AText.substr(0, End));
    if (End == std::u16string_view::npos) break;
    const size_t Next = (AText[End] == u'\r' && End + 1 < AText.size() && AText[End + 1] == u'\n') ? End + 2 : End + 1;
    AText.remove_prefix(Next);
  }
}

const TKELOCueSheetTrack& TKELOCueSheet::Track(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= TrackCount()) throw EKELOError("List index out of bounds (" + std::to_string(AIndex) + ")");
  return FTracks[static_cast<size_t>(AIndex)];
}

void TKELOCueSheet::ReadLine(std::u16string_view ALine) {
  std::u16string_view Rest = TrimLeft(ALine);
  const std::u16string_view Command = TakeWord(Rest);
  if (FPastLimit || Command.empty()) return;

  if (SameTextASCII(Command, u"TRACK")) {
    if (TrackCount() >= MaxTracks)
      FPastLimit = true;
    else
      FTracks.emplace_back();
  } else if (SameTextASCII(Command, u"TITLE")) {
    (FTracks.empty() ? FTitle : FTracks.back().Title) = Value(Rest);
  } else if (SameTextASCII(Command, u"PERFORMER")) {
    (FTracks.empty() ? FPerformer : FTracks.back().Performer) = Value(Rest);
  } else if (SameTextASCII(Command, u"REM") && FTracks.empty()) {
    const std::u16string_view Key = TakeWord(Rest);
    if (SameTextASCII(Key, u"ALBUMARTIST"))
      FAlbumArtist = Value(Rest);
    else if (SameTextASCII(Key, u"DATE"))
      FDate = Value(Rest);
    else if (SameTextASCII(Key, u"GENRE"))
      FGenre = Value(Rest);
  }
}
