// Description files of simulated drives.
//
// One statement per line. Blank lines and lines whose first non-blank character is "#" are ignored.
// Words are separated by blanks or tabs; a word holding blanks is written in double quotes, inside
// which \" is a quote, \\ a backslash and \xHH the byte HH (two hex digits). The file is UTF-8.
//
//   drive LETTER VENDOR PRODUCT REVISION   a drive: LETTER is A..Z (a ":" may follow, any case)
//   disc                                   a disc in the drive named last; a drive without one is empty
//   audio LENGTH                           an audio track; LENGTH in bytes (529200), or in seconds
//                                          with "s" (3s, 2.5s: whole sample frames of 4 bytes)
//   data                                   a data track (BASSCD answers -1 for it)
//   cddb TEXT                              the CDDB id (BASS_CD_GetID kind 2)
//   musicbrainz TEXT                       the MusicBrainz disc id (kind 6)
//   id KIND TEXT                           the text of any other kind but 4
//   cdtext ENTRY                           one entry of the CD-Text tag list, e.g. "TITLE1=First Track";
//                                          the entries, in order, become the disc's CD-Text
//   label TEXT                             the volume label
//   image LETTER PATH                      a drive holding a disc image (cue/bin, toc or nrg, read
//                                          by the image reader; native build only); a relative PATH is
//                                          taken from the description file's folder
//
// Tracks, ids, CD-Text and label belong to the disc named last; an image drive takes none of them. A disc line without tracks gives a
// disc that cannot be read. Vendor, product, revision, ids and CD-Text are handed to BASSCD's callers
// in the system's ANSI code page, as the vendor's library does (UTF-8 in the native build; on
// Windows characters outside the code page become "?"); \xHH bytes are taken as they are. The label stays UTF-8.
#include "platform/bass/simulated/KELOSimDescription.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/bass/emulation/KELOSimText.h"

namespace {

constexpr size_t MaxFileSize = 1 << 20;
constexpr size_t MaxTracks = 99;
constexpr int64_t BytesPerFrame = 4;
constexpr int64_t FramesPerSecond = 44100;
constexpr int64_t MaxTrackLength = 0x7FFFFFFF;

// A word of the line; Raw marks the bytes written as \xHH, which no text conversion touches.
struct TWord {
  std::string Bytes;
  std::vector<bool> Raw;
};

class EDescriptionError {
 public:
  explicit EDescriptionError(std::string Text) : FText(std::move(Text)) {}
  const std::string& Text() const { return FText; }

 private:
  std::string FText;
};

int HexValue(char Character) {
  if (Character >= '0' && Character <= '9') return Character - '0';
  if (Character >= 'a' && Character <= 'f') return Character - 'a' + 10;
  if (Character >= 'A' && Character <= 'F') return Character - 'A' + 10;
  return -1;
}

std::vector<TWord> SplitWords(std::string_view Line) {
  std::vector<TWord> Words;
  size_t Index = 0;
  while (true) {
    while (Index < Line.size() && (Line[Index] == ' ' || Line[Index] == '\t')) ++Index;
    if (Index >= Line.size()) return Words;
    TWord Word;
    if (Line[Index] != '"') {
      while (Index < Line.size() && Line[Index] != ' ' && Line[Index] != '\t') {
        if (Line[Index] == '"') throw EDescriptionError("a quote inside a word");
        Word.Bytes += Line[Index++];
      }
      Word.Raw.assign(Word.Bytes.size(), false);
      Words.push_back(std::move(Word));
      continue;
    }
    ++Index;
    while (true) {
      if (Index >= Line.size()) throw EDescriptionError("a quoted word is not closed");
      const char Character = Line[Index++];
      if (Character == '"') break;
      if (Character != '\\') {
        Word.Bytes += Character;
        Word.Raw.push_back(false);
        continue;
      }
      if (Index >= Line.size()) throw EDescriptionError("a quoted word is not closed");
      const char Escaped = Line[Index++];
      if (Escaped == '"' || Escaped == '\\') {
        Word.Bytes += Escaped;
        Word.Raw.push_back(false);
      } else if (Escaped == 'x' && Index + 1 < Line.size() && HexValue(Line[Index]) >= 0 &&
                 HexValue(Line[Index + 1]) >= 0) {
        Word.Bytes += static_cast<char>(HexValue(Line[Index]) * 16 + HexValue(Line[Index + 1]));
        Word.Raw.push_back(true);
        Index += 2;
      } else {
        throw EDescriptionError(std::string("unknown escape \\") + Escaped);
      }
    }
    if (Index < Line.size() && Line[Index] != ' ' && Line[Index] != '\t')
      throw EDescriptionError("a quoted word must end at a blank");
    Words.push_back(std::move(Word));
  }
}

// The word's written characters (UTF-8) and its \xHH bytes, in order; raw bytes never join a
// character, so a sequence cut by one is malformed.
template <class TOnCharacters, class TOnRaw>
void WalkWord(const TWord& Word, TOnCharacters&& OnCharacters, TOnRaw&& OnRaw) {
  for (size_t Index = 0; Index < Word.Bytes.size();) {
    if (Word.Raw[Index]) {
      OnRaw(Word.Bytes[Index++]);
      continue;
    }
    size_t End = Index;
    while (End < Word.Bytes.size() && !Word.Raw[End]) ++End;
    const auto Characters = KELOSimDecodeUTF8(std::string_view(Word.Bytes).substr(Index, End - Index));
    if (!Characters) throw EDescriptionError("the text is not UTF-8");
    OnCharacters(*Characters);
    Index = End;
  }
}

// The word as the ANSI text BASSCD delivers, or as checked UTF-8.
std::string AnsiText(const TWord& Word) {
  std::string Result;
  WalkWord(
      Word,
      [&](const std::u32string& Characters) { Result += KELOSimAnsiOf(Characters); },
      [&](char Byte) { Result += Byte; });
  return Result;
}

std::string Utf8Text(const TWord& Word) {
  WalkWord(Word, [](const std::u32string&) {}, [](char) {});
  return Word.Bytes;
}

int32_t DriveLetter(const std::string& Text) {
  const bool Shape = (Text.size() == 1 || (Text.size() == 2 && Text[1] == ':'));
  const char Letter = Shape ? Text[0] : '\0';
  if (Letter >= 'A' && Letter <= 'Z') return Letter - 'A';
  if (Letter >= 'a' && Letter <= 'z') return Letter - 'a';
  throw EDescriptionError("'" + Text + "' is no drive letter (A to Z)");
}

// Bytes, or seconds with "s" and up to six decimals, as whole sample frames.
int64_t TrackLength(const std::string& Text) {
  const bool Seconds = !Text.empty() && Text.back() == 's';
  const std::string Number = Seconds ? Text.substr(0, Text.size() - 1) : Text;
  int64_t Whole = 0, Fraction = 0, Scale = 1;
  bool InFraction = false, AnyDigit = false;
  for (char Character : Number) {
    if (Character == '.' && Seconds && !InFraction) {
      InFraction = true;
      continue;
    }
    if (Character < '0' || Character > '9' || (InFraction && Scale >= 1000000) || Whole > MaxTrackLength)
      throw EDescriptionError("'" + Text + "' is no track length (bytes, or seconds like 2.5s)");
    AnyDigit = true;
    if (InFraction) {
      Fraction = Fraction * 10 + (Character - '0');
      Scale *= 10;
    } else {
      Whole = Whole * 10 + (Character - '0');
    }
  }
  if (!AnyDigit) throw EDescriptionError("'" + Text + "' is no track length (bytes, or seconds like 2.5s)");
  const int64_t Length =
      Seconds ? (Whole * FramesPerSecond + Fraction * FramesPerSecond / Scale) * BytesPerFrame : Whole;
  if (Length > MaxTrackLength) throw EDescriptionError("track length '" + Text + "' is too large");
  return Length;
}

uint32_t IDKind(const std::string& Text) {
  uint32_t Kind = 0;
  if (Text.empty() || Text.size() > 9) throw EDescriptionError("'" + Text + "' is no id kind");
  for (char Character : Text) {
    if (Character < '0' || Character > '9') throw EDescriptionError("'" + Text + "' is no id kind");
    Kind = Kind * 10 + static_cast<uint32_t>(Character - '0');
  }
  if (Kind == 4) throw EDescriptionError("kind 4 is the CD-Text: use cdtext lines");
  return Kind;
}

// Gathers the statements of one file.
class TDescriptionReader {
 public:
  explicit TDescriptionReader(std::string Folder) : FFolder(std::move(Folder)) {}
  void Statement(const std::vector<TWord>& Words, int32_t Line);
  std::vector<TKELOSimDriveDescription> Finish();

 private:
  void Expect(const std::vector<TWord>& Words, size_t Count, const char* Shape) const;
  TKELOSimDriveDescription& NewDrive(const TWord& Letter, int32_t Line);
  TKELOSimDiscContent& Disc(const std::string& Keyword);
  void SetID(uint32_t Kind, std::string Text, const std::string& Keyword);
  void FinishDisc();

  std::vector<TKELOSimDriveDescription> FDrives;
  std::vector<std::string> FCDText;
  std::string FFolder;  // where relative image paths start
};

void TDescriptionReader::Expect(const std::vector<TWord>& Words, size_t Count, const char* Shape) const {
  if (Words.size() != Count) throw EDescriptionError(std::string("expected: ") + Shape);
}

TKELOSimDiscContent& TDescriptionReader::Disc(const std::string& Keyword) {
  if (FDrives.empty() || !FDrives.back().Disc) throw EDescriptionError("'" + Keyword + "' needs a disc line before it");
  return *FDrives.back().Disc;
}

void TDescriptionReader::SetID(uint32_t Kind, std::string Text, const std::string& Keyword) {
  auto& Content = Disc(Keyword);
  if (!Content.IDs.emplace(Kind, std::move(Text)).second)
    throw EDescriptionError("id kind " + std::to_string(Kind) + " is given twice");
}

void TDescriptionReader::FinishDisc() {
  if (FDrives.empty() || !FDrives.back().Disc || FCDText.empty()) return;
  std::string Raw;
  for (const auto& Entry : FCDText) Raw += Entry + '\0';
  Raw += '\0';
  FDrives.back().Disc->IDs[4] = std::move(Raw);
  FCDText.clear();
}

TKELOSimDriveDescription& TDescriptionReader::NewDrive(const TWord& Letter, int32_t Line) {
  FinishDisc();
  TKELOSimDriveDescription Drive;
  Drive.Line = Line;
  Drive.Letter = DriveLetter(Letter.Bytes);
  for (const auto& Earlier : FDrives)
    if (Earlier.Letter == Drive.Letter)
      throw EDescriptionError("drive " + std::string(1, static_cast<char>('A' + Drive.Letter)) +
                              " is described twice (line " + std::to_string(Earlier.Line) + ")");
  FDrives.push_back(std::move(Drive));
  return FDrives.back();
}

void TDescriptionReader::Statement(const std::vector<TWord>& Words, int32_t Line) {
  const std::string& Keyword = Words[0].Bytes;
  if (Keyword == "drive") {
    Expect(Words, 5, "drive LETTER VENDOR PRODUCT REVISION");
    TKELOSimDriveDescription& Drive = NewDrive(Words[1], Line);
    Drive.Vendor = AnsiText(Words[2]);
    Drive.Product = AnsiText(Words[3]);
    Drive.Revision = AnsiText(Words[4]);
  } else if (Keyword == "image") {
    Expect(Words, 3, "image LETTER PATH");
    const std::string Path = Utf8Text(Words[2]);
    if (Path.empty()) throw EDescriptionError("the image path is empty");
    const std::filesystem::path Given(Path);
    NewDrive(Words[1], Line).ImagePath = Given.is_absolute() ? Path : (std::filesystem::path(FFolder) / Given).string();
  } else if (Keyword == "disc") {
    Expect(Words, 1, "disc");
    if (FDrives.empty()) throw EDescriptionError("'disc' needs a drive line before it");
    if (!FDrives.back().ImagePath.empty()) throw EDescriptionError("an image drive holds the image's disc");
    if (FDrives.back().Disc) throw EDescriptionError("the drive has a disc already");
    FDrives.back().Disc.emplace();
  } else if (Keyword == "audio" || Keyword == "data") {
    Keyword == "audio" ? Expect(Words, 2, "audio LENGTH") : Expect(Words, 1, "data");
    auto& Content = Disc(Keyword);
    if (Content.TrackLengths.size() >= MaxTracks) throw EDescriptionError("a disc holds 99 tracks at most");
    Content.TrackLengths.push_back(Keyword == "audio" ? TrackLength(Words[1].Bytes) : -1);
  } else if (Keyword == "cddb" || Keyword == "musicbrainz") {
    Expect(Words, 2, (Keyword + " TEXT").c_str());
    SetID(Keyword == "cddb" ? 2 : 6, AnsiText(Words[1]), Keyword);
  } else if (Keyword == "id") {
    Expect(Words, 3, "id KIND TEXT");
    SetID(IDKind(Words[1].Bytes), AnsiText(Words[2]), Keyword);
  } else if (Keyword == "cdtext") {
    Expect(Words, 2, "cdtext ENTRY");
    Disc(Keyword);
    std::string Entry = AnsiText(Words[1]);
    if (Entry.empty()) throw EDescriptionError("an empty CD-Text entry would end the list");
    FCDText.push_back(std::move(Entry));
  } else if (Keyword == "label") {
    Expect(Words, 2, "label TEXT");
    auto& Content = Disc(Keyword);
    if (Content.VolumeLabel) throw EDescriptionError("the disc has a label already");
    Content.VolumeLabel = Utf8Text(Words[1]);
  } else {
    throw EDescriptionError("unknown statement '" + Keyword + "'");
  }
}

std::vector<TKELOSimDriveDescription> TDescriptionReader::Finish() {
  FinishDisc();
  return std::move(FDrives);
}

}  // namespace

bool ParseKELOSimDescription(std::string_view Text, const std::string& Name,
                             std::vector<TKELOSimDriveDescription>& Drives, std::string& Message) {
  if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  TDescriptionReader Reader(std::filesystem::path(Name).parent_path().string());
  int32_t Line = 0;
  try {
    while (!Text.empty()) {
      ++Line;
      const size_t End = Text.find('\n');
      std::string_view Current = Text.substr(0, End);
      Text.remove_prefix(End == std::string_view::npos ? Text.size() : End + 1);
      if (!Current.empty() && Current.back() == '\r') Current.remove_suffix(1);
      if (Current.find('\0') != std::string_view::npos) throw EDescriptionError("a NUL byte in the line");
      const size_t First = Current.find_first_not_of(" \t");
      if (First == std::string_view::npos || Current[First] == '#') continue;
      Reader.Statement(SplitWords(Current), Line);
    }
    Drives = Reader.Finish();
  } catch (const EDescriptionError& Error) {
    Message = Name + ":" + std::to_string(Line) + ": " + Error.Text();
    return false;
  }
  return true;
}

bool ReadKELOSimDescriptionFile(const std::string& Path, std::string& Text, std::string& Message) {
  std::ifstream File(Path, std::ios::binary);
  if (!File) {
    Message = Path + ": cannot be opened";
    return false;
  }
  std::string Content;
  char Chunk[4096];
  while (File.read(Chunk, sizeof Chunk) || File.gcount() > 0) {
    Content.append(Chunk, static_cast<size_t>(File.gcount()));
    if (Content.size() > MaxFileSize) {
      Message = Path + ": larger than 1 MiB, no description file";
      return false;
    }
  }
  if (File.bad()) {
    Message = Path + ": cannot be read";
    return false;
  }
  Text = std::move(Content);
  return true;
}
