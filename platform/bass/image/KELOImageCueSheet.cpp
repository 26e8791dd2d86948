/*
 * Reads a cue sheet in two steps: the lines fill a list of files and a list of tracks, then Build
 * lays their sectors end to end as a disc. While lines are read, the last file and the last track
 * are the current ones, so the order of lines matters and many commands are refused when they come
 * too early. Positions stay relative to their file until Build walks a cursor through the files
 * and turns them into disc sectors, adding silence for gaps the files do not store. Faults raise
 * an error and no partial image is returned.
 */
#include "platform/bass/image/KELOImageCueSheet.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/bass/image/KELOImageCDTextPacks.h"
#include "platform/bass/image/KELOImageCueText.h"
#include "platform/bass/image/KELOImageError.h"
#include "platform/bass/image/KELOImageFile.h"
#include "platform/bass/image/KELOImageLayout.h"
#include "platform/bass/image/KELOImageSyntax.h"
#include "platform/bass/image/KELOImageText.h"

// The plugin's own cue sheet reader (runtime/) splits lines as well, but the stand-in may use
// nothing of the plugin it is tested with, and this reader refuses a faulty sheet by file and
// line where the plugin's keeps what it can read.
namespace {

std::u16string_view Trim(std::u16string_view Text) { return KELOCueTrim(Text); }
std::u16string_view TakeWord(std::u16string_view& Text) { return KELOCueTakeWord(Text); }

// A command's value: between its quotes (quotes inside kept when the last one ends the line),
// else the rest of the line.
std::u16string_view ValueOf(std::u16string_view Rest) {
  // "A "B" C" gives A "B" C because the last quote ends the line; "A" x gives A. With no closing
  // quote the rest of the line is the value.
  Rest = Trim(Rest);
  if (Rest.empty() || Rest.front() != u'"') return Rest;
  Rest.remove_prefix(1);
  if (!Rest.empty() && Rest.back() == u'"') return Rest.substr(0, Rest.size() - 1);
  return Rest.substr(0, Rest.find(u'"'));
}

// 75 sectors make a second and 4500 a minute; minutes are not wrapped into hours. 10000 sectors
// print as 02:13:25.
std::string MSF(int64_t Sectors) {
  char Text[64];
  std::snprintf(Text, sizeof Text, "%02lld:%02lld:%02lld", static_cast<long long>(Sectors / 4500),
                static_cast<long long>(Sectors / 75 % 60), static_cast<long long>(Sectors % 75));
  return Text;
}

std::string Narrow(std::u16string_view Text) { return KELOImageEncodeUTF8(Text); }

struct TSheetFile {
  std::string Path;
  int32_t Line = 0;  // of its FILE line
  std::shared_ptr<const TKELOImageFile> File;
  bool Sound = false;
  bool Swap = false;
  uint32_t StoredBytes = 0;  // set by the first track placed in it
  // Rounds up, so a partial last sector counts: 5000 bytes at 2352 a sector are 3 sectors. Before
  // a sector size is known the answer is 0, which is why ReadIndex calls PlaceIn first.
  int64_t Sectors() const {
    return StoredBytes ? static_cast<int64_t>((File->Size() + StoredBytes - 1) / StoredBytes) : 0;
  }
};

// A position in one of the sheet's files.
struct TPlace {
  // An index into FFiles, not a pointer, so it stays valid while that list grows.
  size_t File = 0;
  int32_t Sector = 0;
};

// What the sheet says of one track, in file positions. Line is the TRACK line, kept so that faults
// found only later can still name it.
struct TSheetTrack {
  int32_t Number = 0;
  int32_t Line = 0;
  TKELOImageModeWord Mode{};
  int32_t Session = 0;  // as REM SESSION gave it; 0 when the sheet gives none
  std::optional<TPlace> Index0, Index1;
  // -1 until the track's first INDEX; with LastPlace it lets ReadIndex check that indexes from 02
  // on rise in number and do not go back within a file.
  int32_t LastIndex = -1;
  TPlace LastPlace;  // of the index given last
  int32_t Pregap = 0, Postgap = 0;
  std::string ISRC;
};

// Good for one Read: Build moves the collected text out at the end. Notes is held by reference and
// must outlive the reader.
class TCueReader {
 public:
  TCueReader(std::string Path, std::vector<std::string>& Notes) : FPath(std::move(Path)), FNotes(Notes) {}

  std::unique_ptr<const TKELOImage> Read() {
    const std::u16string Text = KELOCueSheetText(FPath, KELOImageReadBytes(FPath));
    std::u16string_view Rest = Text;
    while (!Rest.empty()) {
      // Counted before the line is read, so faults name the right line, from 1. After the loop it
      // stays on the last line, so Build passes line numbers of its own.
      ++FLine;
      const size_t End = Rest.find_first_of(u"\r\n");
      ReadLine(Rest.substr(0, End));
      if (End == Rest.npos) break;
      // A CR LF pair is one line end, as is a lone CR or LF; counting the pair as two would shift
      // the line numbers in messages.
      Rest.remove_prefix(End + (Rest[End] == u'\r' && End + 1 < Rest.size() && Rest[End + 1] == u'\n' ? 2 : 1));
    }
    return Build();
  }

 private:
  [[noreturn]] void Fail(const std::string& What) const { throw KELOImageLineError(FPath, FLine, What); }
  [[noreturn]] void Fail(int32_t Line, const std::string& What) const { throw KELOImageLineError(FPath, Line, What); }

  // Null before the first TRACK, which is how commands tell the disc from a track. The pointer
  // goes stale when another track is appended.
  TSheetTrack* Track() { return FTracks.empty() ? nullptr : &FTracks.back(); }

  void ReadLine(std::u16string_view Line) {
    std::u16string_view Rest = Line;
    const std::u16string_view Command = TakeWord(Rest);
    if (Command.empty()) return;
    if (KELOImageSameWord(Command, "FILE")) return ReadFile(Rest);
    if (KELOImageSameWord(Command, "TRACK")) return ReadTrack(Rest);
    if (KELOImageSameWord(Command, "INDEX")) return ReadIndex(Rest);
    if (KELOImageSameWord(Command, "PREGAP")) return ReadGap(Rest, "PREGAP", &TSheetTrack::Pregap);
    if (KELOImageSameWord(Command, "POSTGAP")) return ReadGap(Rest, "POSTGAP", &TSheetTrack::Postgap);
    if (KELOImageSameWord(Command, "CATALOG")) return ReadCatalog(Rest);
    if (KELOImageSameWord(Command, "ISRC")) return ReadISRC(Rest);
    if (KELOImageSameWord(Command, "CDTEXTFILE")) return ReadCDTextFile(Rest);
    if (KELOImageSameWord(Command, "REM")) return ReadRemark(Rest);
    // An ISRC is kept in the track's own field by ReadISRC, not in the text list.
    if (const auto Kind = KELOImageTextKindOf(Command); Kind && *Kind != TKELOImageTextKind::ISRC)
      return AddText(*Kind, Rest);
    // FLAGS, and words other programs add, change nothing of the disc.
  }

  // Remarks rippers give meaning to: the disc's genre, a composer (the disc's or a track's) and
  // the session the tracks after it belong to. Others (DATE among them) change nothing.
  void ReadRemark(std::u16string_view Rest) {
    const std::u16string_view Word = TakeWord(Rest);
    if (KELOImageSameWord(Word, "GENRE") && !Track()) return AddText(TKELOImageTextKind::Genre, Rest);
    if (KELOImageSameWord(Word, "COMPOSER")) return AddText(TKELOImageTextKind::Composer, Rest);
    if (KELOImageSameWord(Word, "SESSION")) return ReadSession(Rest);
  }

  void ReadSession(std::u16string_view Rest) {
    const auto Number = KELOImageParseNumber(TakeWord(Rest), 2);
    if (!Number || *Number < 1) Fail("REM SESSION needs a session number from 01 to 99");
    // A session may repeat or skip ahead but not go back. The number is copied into tracks added
    // from here on; earlier ones keep theirs.
    if (*Number < FSession)
      Fail("REM SESSION " + KELOImageTwoDigits(static_cast<int32_t>(*Number)) + " comes after session " + KELOImageTwoDigits(FSession));
    FSession = static_cast<int32_t>(*Number);
  }

  void ReadFile(std::u16string_view Rest) {
    const auto Words = KELOCueFileWords(Rest);
    if (!Words) Fail("the file name's quote is not closed");
    const std::u16string_view Name = Words->Name;
    std::u16string_view Type = Words->Type;
    if (Name.empty()) Fail("FILE names no file");
    CheckName(Name);
    TSheetFile File;
    File.Line = FLine;
    std::string Note;
    File.Path = KELOImageLocate(FPath, Name, Note);
    if (!Note.empty()) FNotes.push_back(FPath + ":" + std::to_string(FLine) + ": " + Note);
    // Without a type, the extension of the file actually located decides, which may differ from
    // the name in the sheet.
    if (Type.empty()) Type = KELOImageIsSoundFileName(File.Path) ? u"WAVE" : u"BINARY";
    if (KELOImageSameWord(Type, "MOTOROLA")) {
      File.Swap = true;
    } else if (KELOImageSameWord(Type, "WAVE") || KELOImageSameWord(Type, "FLAC") || KELOImageSameWord(Type, "AIFF")) {
      File.Sound = true;
    } else if (!KELOImageSameWord(Type, "BINARY")) {
      Fail("files of type " + Narrow(Type) + " are not read (BINARY, MOTOROLA, WAVE, FLAC and AIFF are)");
    }
    // Opening errors carry no place in the sheet, so they are raised again with this line's
    // number.
    try {
      File.File = OpenKELOImageFile(File.Path, File.Sound ? TKELOImageFileFormat::Sound : TKELOImageFileFormat::Raw);
    } catch (const EKELOImageError& Error) {
      Fail(Error.what());
    }
    // Sound files are counted in audio sectors from the start; for others the first track placed
    // in them sets the size.
    if (File.Sound) File.StoredBytes = KELOImageSectorBytes;
    FFiles.push_back(std::move(File));
  }

  // A name is a path of the system's: a NUL would end it early.
  void CheckName(std::u16string_view Name) const {
    if (Name.find(u'\0') != std::u16string_view::npos) Fail("the file name holds a NUL character");
  }

  void ReadTrack(std::u16string_view Rest) {
    const auto Number = KELOImageParseNumber(TakeWord(Rest), 2);
    if (!Number || *Number < 1) Fail("TRACK needs a number from 01 to 99");
    const auto Mode = KELOImageModeOf(TakeWord(Rest));
    if (!Mode) Fail("TRACK " + KELOImageTwoDigits(static_cast<int32_t>(*Number)) + " has no mode this reader knows");
    if (FFiles.empty()) Fail("TRACK comes before any FILE");
    // The first track may have any number, but each later one must be exactly one higher: after 03
    // only 04 is taken.
    if (Track() && *Number != Track()->Number + 1)
      Fail("TRACK " + KELOImageTwoDigits(static_cast<int32_t>(*Number)) + " does not follow track " +
           KELOImageTwoDigits(Track()->Number));
    // Checked here because the next TRACK closes the one before it; Build makes the same check for
    // the last track.
    if (Track() && !Track()->Index1) Fail(Track()->Line, "track " + KELOImageTwoDigits(Track()->Number) + " has no INDEX 01");
    TSheetTrack Added;
    Added.Number = static_cast<int32_t>(*Number);
    Added.Line = FLine;
    Added.Mode = *Mode;
    Added.Session = FSession;
    FTracks.push_back(std::move(Added));
    // Must follow the push_back, since PlaceIn looks at the current track.
    PlaceIn(FFiles.size() - 1);
  }

  // The sectors of a file all have one size: the size of the first track placed in it.
  void PlaceIn(size_t Index) {
    // If a file's first track stores 2352 bytes a sector, a later track in it that stores 2048 is
    // refused: one sector size per file turns any index into a byte offset by a single
    // multiplication.
    TSheetFile& File = FFiles[Index];
    const TKELOImageModeWord& Mode = Track()->Mode;
    if (File.Sound && (Mode.Mode != TKELOImageTrackMode::Audio || Mode.StoredBytes != KELOImageSectorBytes))
      Fail("track " + KELOImageTwoDigits(Track()->Number) + " is not audio, but its file is a sound file");
    if (!File.StoredBytes) File.StoredBytes = Mode.StoredBytes;
    if (File.StoredBytes != Mode.StoredBytes)
      Fail("track " + KELOImageTwoDigits(Track()->Number) + " stores " + std::to_string(Mode.StoredBytes) +
           " bytes a sector, an earlier track in the same file " + std::to_string(File.StoredBytes));
  }

  void ReadIndex(std::u16string_view Rest) {
    if (!Track()) Fail("INDEX comes before any TRACK");
    const auto Number = KELOImageParseNumber(TakeWord(Rest), 2);
    if (!Number) Fail("INDEX needs a number from 00 to 99");
    const auto Sector = KELOImageParseMSF(TakeWord(Rest));
    if (!Sector) Fail("INDEX needs a position as MM:SS:FF (seconds below 60, frames below 75)");
    const size_t FileIndex = FFiles.size() - 1;
    // A FILE line may stand between TRACK and INDEX, so the track is checked against the current
    // file again, which also gives that file its sector size for Sectors() below.
    PlaceIn(FileIndex);
    const TSheetFile& File = FFiles[FileIndex];
    // A position exactly at the end passes here; a track left without sectors by it is caught in
    // Build.
    if (*Sector > File.Sectors())
      Fail("INDEX " + KELOImageTwoDigits(static_cast<int32_t>(*Number)) + " at " + MSF(*Sector) + " lies past the end of \"" +
           File.Path + "\", which holds " + MSF(File.Sectors()));
    const TPlace Place{FileIndex, *Sector};
    const std::string Named = "INDEX " + KELOImageTwoDigits(static_cast<int32_t>(*Number));
    if (*Number == 0) {
      if (Track()->Index1) Fail("INDEX 00 comes after INDEX 01");
      Track()->Index0 = Place;
    } else if (*Number == 1) {
      // Positions are compared only within one file, as sector numbers of different files say
      // nothing about order.
      if (Track()->Index0 && Track()->Index0->File == FileIndex && Track()->Index0->Sector > *Sector)
        Fail("INDEX 01 lies before INDEX 00");
      Track()->Index1 = Place;
    } else if (!Track()->Index1) {
      // Indexes from 02 on are checked for order but not kept: they do not change the disc's
      // layout.
      Fail(Named + " comes before INDEX 01");
    } else if (*Number <= Track()->LastIndex) {
      Fail(Named + " comes after INDEX " + KELOImageTwoDigits(Track()->LastIndex));
    } else if (Place.File == Track()->LastPlace.File && Place.Sector < Track()->LastPlace.Sector) {
      Fail(Named + " at " + MSF(*Sector) + " lies before INDEX " + KELOImageTwoDigits(Track()->LastIndex) + " at " +
           MSF(Track()->LastPlace.Sector));
    }
    Track()->LastIndex = static_cast<int32_t>(*Number);
    Track()->LastPlace = Place;
  }

  // The member pointer lets one routine fill either gap. A repeated command replaces the earlier
  // length.
  void ReadGap(std::u16string_view Rest, const char* Name, int32_t TSheetTrack::*Gap) {
    if (!Track()) Fail(std::string(Name) + " comes before any TRACK");
    const auto Sectors = KELOImageParseMSF(TakeWord(Rest));
    if (!Sectors) Fail(std::string(Name) + " needs a length as MM:SS:FF");
    Track()->*Gap = *Sectors;
  }

  void ReadCatalog(std::u16string_view Rest) {
    const std::u16string_view Value = ValueOf(Rest);
    // The length test refuses shorter numbers. The value is kept as text, so leading zeros
    // survive.
    if (!KELOImageParseNumber(Value, 13) || Value.size() != 13) Fail("CATALOG needs 13 digits");
    FCatalog = Narrow(Value);
  }

  void ReadISRC(std::u16string_view Rest) {
    if (!Track()) Fail("ISRC comes before any TRACK");
    const auto Code = KELOImageISRC(ValueOf(Rest));
    if (!Code) Fail("ISRC needs 12 letters and digits");
    Track()->ISRC = *Code;
  }

  void ReadCDTextFile(std::u16string_view Rest) {
    const std::u16string_view Name = ValueOf(Rest);
    if (Name.empty()) Fail("CDTEXTFILE names no file");
    CheckName(Name);
    try {
      FPackText = ReadKELOImageCDTextPacks(KELOImageResolve(FPath, Name));
    } catch (const EKELOImageError& Error) {
      Fail(Error.what());
    }
    // From here on Build takes the packs' text and drops what the sheet's own text commands gave.
    FHasPacks = true;
  }

  void AddText(TKELOImageTextKind Kind, std::u16string_view Rest) {
    const std::u16string_view Value = ValueOf(Rest);
    if (Value.size() > KELOImageMaxValue)
      Fail("the text is longer than " + std::to_string(KELOImageMaxValue) + " characters");
    const int32_t Number = Track() ? Track()->Number : 0;
    // There is one item per kind and track: a second TITLE for the same track replaces the first
    // instead of adding another.
    for (TKELOImageText& Item : FText)
      if (Item.Kind == Kind && Item.Track == Number) return void(Item.Text = Value);
    if (!Value.empty()) FText.push_back({Kind, Number, std::u16string(Value)});
  }

  // ---- The disc --------------------------------------------------------------------------------

  // Lays out the files' sectors from Cursor up to Target for a track of Mode.
  void Advance(TKELOImageLayout& Layout, TPlace& Cursor, const TPlace& Target, const TSheetTrack& Owner) {
    // Files before the target's are taken to their end, the target's up to its sector. From sector
    // 300 of file 0 (1000 long) to sector 150 of file 1, this adds 700 and then 150 sectors and
    // leaves the cursor on the target. The target must not lie behind the cursor; Build calls
    // CheckOrder for that.
    for (; Cursor.File <= Target.File; ++Cursor.File, Cursor.Sector = 0) {
      const TSheetFile& File = FFiles[Cursor.File];
      const int64_t End = Cursor.File == Target.File ? Target.Sector : File.Sectors();
      TKELOImageExtent Extent;
      Extent.File = File.File;
      // Widened before multiplying, since 32 bits are too few for large files: sector 2000000 at
      // 2352 bytes starts at byte 4704000000.
      Extent.FileOffset = uint64_t(Cursor.Sector) * File.StoredBytes;
      Extent.Sectors = static_cast<int32_t>(End - Cursor.Sector);
      Extent.StoredBytes = File.StoredBytes;
      Extent.Mode = Owner.Mode.Mode;
      // Byte order matters for samples only, so data tracks in a MOTOROLA file are left as stored.
      Extent.SwapBytes = File.Swap && Owner.Mode.Mode == TKELOImageTrackMode::Audio;
      Layout.AddStored(std::move(Extent));
      if (Cursor.File == Target.File) {
        Cursor.Sector = Target.Sector;
        return;
      }
    }
  }

  // Each track's session: as REM SESSION gives them (tracks before the first in session 1), else
  // the run of data tracks that ends an Enhanced CD in session 2 and the rest in session 1.
  std::vector<int32_t> Sessions() const {
    std::vector<int32_t> Numbers;
    const bool Given = std::any_of(FTracks.begin(), FTracks.end(), [](const TSheetTrack& Track) { return Track.Session > 0; });
    size_t DataSession = FTracks.size();
    while (!Given && DataSession > 0 && FTracks[DataSession - 1].Mode.Mode != TKELOImageTrackMode::Audio) --DataSession;
    // A disc of data tracks alone has no audio session before them, so it stays one session.
    // Audio, audio, data gives 1, 1, 2; data followed by audio gives 1, 1, because only data at
    // the end counts.
    if (DataSession == 0) DataSession = FTracks.size();
    for (size_t Index = 0; Index < FTracks.size(); ++Index)
      Numbers.push_back(Given ? std::max(FTracks[Index].Session, 1) : Index >= DataSession ? 2 : 1);
    return Numbers;
  }

  // For each track it lays out the rest of the track before, that track's postgap, any session
  // gap, this track's pregap and the stored sectors up to INDEX 01. The track's start is wherever
  // the layout then stands, so the order of these steps sets every address.
  std::unique_ptr<const TKELOImage> Build() {
    if (FTracks.empty()) throw EKELOImageError(FPath + ": the sheet names no TRACK");
    if (!Track()->Index1) Fail(Track()->Line, "track " + KELOImageTwoDigits(Track()->Number) + " has no INDEX 01");
    // Done before any layout, because sector counts are narrowed to 32 bits from here on.
    for (const TSheetFile& File : FFiles)
      if (File.Sectors() > KELOImageMaxSectors) Fail(File.Line, "\"" + File.Path + "\" is too large for a disc");
    const std::vector<int32_t> Session = Sessions();
    TKELOImageLayout Layout;
    std::vector<TKELOImageTrack> Tracks;
    TPlace Cursor;
    for (size_t Index = 0; Index < FTracks.size(); ++Index) {
      const TSheetTrack& Sheet = FTracks[Index];
      const TPlace& First = Sheet.Index0 ? *Sheet.Index0 : *Sheet.Index1;
      CheckOrder(Cursor, First, Sheet);
      // Sectors ahead of this track's first index belong to the track before and are laid out in
      // its mode; ahead of the first track they take the first track's own.
      Advance(Layout, Cursor, First, FTracks[Index == 0 ? 0 : Index - 1]);
      if (Index > 0) Layout.AddSilence(FTracks[Index - 1].Postgap);
      // The gap before a later session (an Enhanced CD's data), as far as the image does not hold it.
      if (Index > 0 && Session[Index] > Session[Index - 1]) {
        // Postgap, pregap and the stored INDEX 00 part already count towards the gap: with only a
        // PREGAP of 00:02:00, 150 sectors are held and 11250 are added. Held above 11400 adds
        // nothing.
        const int64_t Held = int64_t{FTracks[Index - 1].Postgap} + Sheet.Pregap + Between(First, *Sheet.Index1);
        Layout.AddSilence(static_cast<int32_t>(std::max<int64_t>(KELOImageSessionGap - Held, 0)));
      }
      // The first track's pregap runs from sector 0 of the disc, so it includes anything stored
      // ahead of its INDEX 00. For later tracks it starts here, after the postgap and session gap,
      // which therefore stay out of it.
      const int32_t PregapStart = Index == 0 ? 0 : Layout.Position();
      Layout.AddSilence(Sheet.Pregap);
      // The cursor now stands at the first index, so this checks INDEX 01 against INDEX 00 even
      // when they lie in different files.
      CheckOrder(Cursor, *Sheet.Index1, Sheet);
      Advance(Layout, Cursor, *Sheet.Index1, Sheet);
      TKELOImageTrack Track;
      Track.Number = Sheet.Number;
      Track.Mode = Sheet.Mode.Mode;
      Track.Start = Layout.Position();
      Track.Pregap = Track.Start - PregapStart;
      Track.Session = Session[Index];
      Track.ISRC = Sheet.ISRC;
      Tracks.push_back(std::move(Track));
    }
    // Whatever the files still hold after the last INDEX 01 goes to the last track.
    Advance(Layout, Cursor, {FFiles.size() - 1, static_cast<int32_t>(FFiles.back().Sectors())}, FTracks.back());
    Layout.AddSilence(FTracks.back().Postgap);
    if (Tracks.back().Number > 99) Fail(FTracks.back().Line, "a disc holds tracks up to 99 only");
    if (Layout.TooLong()) throw EKELOImageError(FPath + ": the disc is longer than 100 hours");
    for (size_t Index = 0; Index < Tracks.size(); ++Index) {
      // A track lasts until the next one's INDEX 01, or the end of the layout for the last.
      // Silence counts too, so one with no stored sectors but a postgap passes.
      const int32_t End = Index + 1 < Tracks.size() ? Tracks[Index + 1].Start : Layout.Position();
      if (End <= Tracks[Index].Start)
        Fail(FTracks[Index].Line, "track " + KELOImageTwoDigits(Tracks[Index].Number) + " holds no sector");
    }
    // The packs replace the sheet's text as a whole; the two are not merged.
    return std::make_unique<const TKELOImage>(std::move(Tracks), Layout.TakeExtents(), FCatalog,
                                              FHasPacks ? std::move(FPackText) : std::move(FText));
  }

  // Sectors stored from one place to a later one.
  int64_t Between(TPlace From, const TPlace& To) const {
    // From sector 900 of file 0 (1000 long) to sector 50 of file 1 this counts 100 + 50 = 150.
    // From is a copy, so the caller's place does not move.
    int64_t Sectors = 0;
    for (; From.File < To.File; ++From.File, From.Sector = 0) Sectors += FFiles[From.File].Sectors() - From.Sector;
    return Sectors + To.Sector - From.Sector;
  }

  void CheckOrder(const TPlace& Cursor, const TPlace& Next, const TSheetTrack& Track) const {
    // Equal places pass: a track may begin just where the cursor stands.
    if (Next.File < Cursor.File || (Next.File == Cursor.File && Next.Sector < Cursor.Sector))
      Fail(Track.Line, "track " + KELOImageTwoDigits(Track.Number) + " starts before the track ahead of it ends");
  }

  std::string FPath;
  std::vector<std::string>& FNotes;
  int32_t FLine = 0;
  std::vector<TSheetFile> FFiles;
  std::vector<TSheetTrack> FTracks;
  std::string FCatalog;
  // 0 until a REM SESSION is read; Sessions() takes any track with a number above 0 as proof that
  // the sheet gives sessions itself.
  int32_t FSession = 0;
  std::vector<TKELOImageText> FText;
  std::vector<TKELOImageText> FPackText;
  bool FHasPacks = false;
};

}  // namespace

std::unique_ptr<const TKELOImage> ReadKELOCueSheet(const std::string& Path, std::vector<std::string>& Notes) {
  return TCueReader(Path, Notes).Read();
}
