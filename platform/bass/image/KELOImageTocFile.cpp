/*
 * Reads a cdrdao table of contents in one pass over its tokens: disc statements up to the first
 * TRACK, then one track after another. Each statement that holds sectors appends them to a common
 * layout, whose growing position tells where every track begins. CD-Text is only collected on the
 * way, because its encoding may be declared after the items it governs. Build, which must come
 * last, turns the offsets into track starts, assigns sessions, decodes the text and hands over the
 * finished image. The first error throws, with its line where one is known.
 */
#include "platform/bass/image/KELOImageTocFile.h"

#include <map>
#include <optional>
#include <vector>

#include "platform/bass/image/KELOImageError.h"
#include "platform/bass/image/KELOImageFile.h"
#include "platform/bass/image/KELOImageLayout.h"
#include "platform/bass/image/KELOImageSyntax.h"
#include "platform/bass/image/KELOImageText.h"
#include "platform/bass/image/KELOImageTocLexer.h"

namespace {

using enum TKELOTocTokenKind;

// One sector of audio: 588 samples of 4 bytes (two channels of 16 bits) make 2352 bytes.
constexpr uint32_t SamplesPerSector = 588;

enum class TEncoding { Latin1, ShiftJIS };

// A track while it is being read. Its Start and Pregap are filled in only by Build, from Begin and
// StartOffset.
struct TTocTrack {
  TKELOImageTrack Track;
  int32_t Begin = 0;  // the disc's sector where the track's first item begins
  // Sectors from Begin to the track's start, set by PREGAP or START; empty until then, which lets
  // a START after either be refused. Build takes empty as 0.
  std::optional<int32_t> StartOffset;
};

// Items of one CD-Text block as the file writes them, decoded once the block's encoding is known.
struct TPendingText {
  TKELOImageTextKind Kind;
  // 0 for the disc itself, else the track's number.
  int32_t Track;
  TKELOTocToken Value;
  int32_t Line;
};

// A recursive-descent reader with one token of lookahead, good for a single Read, since Build
// moves the collected state out.
class TTocReader {
 public:
  explicit TTocReader(std::string Path) : FPath(std::move(Path)) {}

  std::unique_ptr<const TKELOImage> Read() {
    FTokens = KELOTocTokens(KELOImageReadText(FPath), FPath);
    while (Peek().Kind != End && !IsWord("TRACK")) ReadDiscStatement();
    while (Peek().Kind != End) ReadTrack();
    return Build();
  }

 private:
  // Methods hold the returned references across later calls of Take. That works because FTokens
  // does not change once Read has filled it.
  const TKELOTocToken& Peek() const { return FTokens[FAt]; }
  // The position stops at the last token, so taking at the end returns that token again instead of
  // running past the vector. Loops that wait for another token must therefore test for the end or
  // fail on it.
  const TKELOTocToken& Take() { return FTokens[FAt < FTokens.size() - 1 ? FAt++ : FAt]; }
  bool IsWord(const char* Keyword) const { return Peek().Kind == Word && KELOImageSameWord(Peek().Text, Keyword); }
  bool TakeWord(const char* Keyword) {
    if (!IsWord(Keyword)) return false;
    Take();
    return true;
  }
  [[noreturn]] void Fail(int32_t Line, const std::string& What) const { throw KELOImageLineError(FPath, Line, What); }
  // Reports the line of the next token, so it suits errors about something not yet taken; after a
  // Take, pass the taken token's own line.
  [[noreturn]] void Fail(const std::string& What) const { Fail(Peek().Line, What); }
  std::string Shown(const TKELOTocToken& Token) const {
    return Token.Kind == End ? "the end of the file" : "\"" + KELOImageEncodeUTF8(Token.Text) + "\"";
  }

  const TKELOTocToken& Expect(TKELOTocTokenKind Kind, const char* What) {
    if (Peek().Kind != Kind) Fail(std::string(What) + " expected, found " + Shown(Peek()));
    return Take();
  }

  // ---- Disc --------------------------------------------------------------------------------------

  void ReadDiscStatement() {
    // The disc's type is accepted but not kept: each track states its own mode.
    if (TakeWord("CD_DA") || TakeWord("CD_ROM") || TakeWord("CD_ROM_XA") || TakeWord("CD_I")) return;
    if (TakeWord("CATALOG")) {
      const TKELOTocToken& Value = Expect(String, "the catalog number");
      // The number parser alone would also take fewer digits, hence the separate test for exactly
      // 13.
      if (Value.Text.size() != 13 || !KELOImageParseNumber(Value.Text, 13)) Fail(Value.Line, "CATALOG needs 13 digits");
      FCatalog = KELOImageEncodeUTF8(Value.Text);
      return;
    }
    if (TakeWord("CD_TEXT")) return ReadCDText(0);
    Fail("a table of contents statement expected, found " + Shown(Peek()));
  }

  // CD_TEXT { [LANGUAGE_MAP { n : code ... }] LANGUAGE n { items } ... }
  void ReadCDText(int32_t Track) {
    Expect(Open, "\"{\"");
    // The end of the file needs no test of its own here: it is neither keyword, so the last branch
    // fails on it.
    while (Peek().Kind != Close) {
      if (TakeWord("LANGUAGE_MAP")) {
        SkipBlock();
      } else if (TakeWord("LANGUAGE")) {
        const TKELOTocToken& Number = Expect(Word, "the language block's number");
        const auto Block = KELOImageParseNumber(Number.Text, 1);
        if (!Block || *Block > 7) Fail(Number.Line, "language blocks are numbered 0 to 7");
        // Only block 0 is kept. The others are still parsed in full, so a syntax error in them is
        // reported too.
        ReadLanguage(Track, *Block == 0);
      } else {
        Fail("LANGUAGE or LANGUAGE_MAP expected, found " + Shown(Peek()));
      }
    }
    Take();
  }

  // A brace block whose contents change nothing here (the language map, binary items).
  void SkipBlock() {
    Expect(Open, "\"{\"");
    while (Peek().Kind != Close) {
      // The test for the end is what stops this loop on an unclosed brace, as Take would not move
      // any further. A nested brace is refused because the first "}" would end the block too
      // early.
      if (Peek().Kind == End || Peek().Kind == Open) Fail("\"}\" expected, found " + Shown(Peek()));
      Take();
    }
    Take();
  }

  // Reads "{ 1, 2, 3 }" as bytes. Commas are optional, and one before the closing brace is
  // accepted as well.
  std::vector<uint8_t> ReadBinary() {
    std::vector<uint8_t> Bytes;
    Expect(Open, "\"{\"");
    while (Peek().Kind != Close) {
      const TKELOTocToken& Value = Expect(Word, "a byte value");
      const auto Byte = KELOImageParseNumber(Value.Text, 3);
      if (!Byte || *Byte > 255) Fail(Value.Line, "a byte value from 0 to 255 expected");
      // The bound keeps a damaged or endless item from growing without limit.
      if (Bytes.size() >= KELOImageMaxValue) Fail(Value.Line, "the item holds too many bytes");
      Bytes.push_back(static_cast<uint8_t>(*Byte));
      if (Peek().Kind == Comma) Take();
    }
    Take();
    return Bytes;
  }

  void ReadLanguage(int32_t Track, bool First) {
    Expect(Open, "\"{\"");
    while (Peek().Kind != Close) {
      const TKELOTocToken& Item = Expect(Word, "a CD-Text item");
      if (KELOImageSameWord(Item.Text, "ENCODING_MS_JIS")) {
        // The setting is shared by the disc's CD-Text and that of every track, and the last
        // declaration in a block 0 wins for all of them, including items collected before it.
        if (First) FEncoding = TEncoding::ShiftJIS;
        continue;
      }
      if (KELOImageSameWord(Item.Text, "ENCODING_ISO_8859_1") || KELOImageSameWord(Item.Text, "ENCODING_ASCII")) {
        if (First) FEncoding = TEncoding::Latin1;
        continue;
      }
      if (KELOImageSameWord(Item.Text, "ENCODING_KOREAN") || KELOImageSameWord(Item.Text, "ENCODING_MANDARIN")) {
        if (First) Fail(Item.Line, "CD-Text in Korean or Mandarin encoding is not read");
        continue;
      }
      const auto Kind = KELOImageTextKindOf(Item.Text);
      const bool Ignored = KELOImageSameWord(Item.Text, "SIZE_INFO") || KELOImageSameWord(Item.Text, "TOC_INFO1") ||
                           KELOImageSameWord(Item.Text, "TOC_INFO2");
      // The ignored names must still be recognised: their values are parsed to reach the next
      // item, then dropped.
      if (!Kind && !Ignored) Fail(Item.Line, "unknown CD-Text item " + Shown(Item));
      if (Peek().Kind == Open) {
        std::vector<uint8_t> Bytes = ReadBinary();
        if (Kind && First) AddBinary(*Kind, Track, Bytes, Item.Line);
      } else {
        const TKELOTocToken& Value = Expect(String, "the item's text");
        if (Kind && First) FPending.push_back({*Kind, Track, Value, Item.Line});
      }
    }
    Take();
  }

  // Binary items: a genre is its code (2 bytes) and then its text; others are text ended by NUL.
  void AddBinary(TKELOImageTextKind Kind, int32_t Track, const std::vector<uint8_t>& Bytes, int32_t Line) {
    // min covers an item shorter than the genre's code, which then gives an empty text rather than
    // a start beyond its bytes.
    size_t First = Kind == TKELOImageTextKind::Genre ? std::min<size_t>(2, Bytes.size()) : 0;
    TKELOTocToken Value;
    // The run is marked as escaped so that Decoded treats its characters as raw bytes. A genre of
    // { 0, 7, 82, 111, 99, 107, 0 } skips two bytes, stops at the last 0 and leaves "Rock".
    Value.Runs.emplace_back(true, std::u16string());
    for (size_t Index = First; Index < Bytes.size() && Bytes[Index] != 0; ++Index)
      Value.Runs.back().second += Bytes[Index];
    FPending.push_back({Kind, Track, std::move(Value), Line});
  }

  // Unescaped runs are characters already and pass through; escaped runs hold one byte per
  // character and are decoded in the block's encoding. A run is decoded as a whole, since a Shift
  // JIS character may take two bytes.
  std::u16string Decoded(const TKELOTocToken& Value) const {
    std::u16string Text;
    for (const auto& [Escaped, Run] : Value.Runs) {
      if (!Escaped) {
        Text += Run;
        continue;
      }
      std::string Bytes;
      for (const char16_t Byte : Run) Bytes += static_cast<char>(Byte);
      Text += FEncoding == TEncoding::ShiftJIS ? KELOImageDecodeShiftJIS(Bytes) : KELOImageDecodeLatin1(Bytes);
    }
    return Text;
  }

  // ---- Tracks ------------------------------------------------------------------------------------

  void ReadTrack() {
    const TKELOTocToken& Keyword = Expect(Word, "TRACK");
    if (!KELOImageSameWord(Keyword.Text, "TRACK")) Fail(Keyword.Line, "TRACK expected, found " + Shown(Keyword));
    const TKELOTocToken& ModeWord = Expect(Word, "the track's mode");
    const auto Mode = KELOImageModeOf(ModeWord.Text);
    // The mode table also knows the cue sheets' words, so those are refused here: "CDG" by name
    // and forms such as "MODE1/2352" by their slash. "AUDIO" is common to both.
    if (!Mode || KELOImageSameWord(ModeWord.Text, "CDG") || ModeWord.Text.find(u'/') != std::u16string::npos)
      Fail(ModeWord.Line, "unknown track mode " + Shown(ModeWord));
    if (IsWord("RW") || IsWord("RW_RAW")) Fail("tracks with sub-channel data are not read");
    if (FTracks.size() >= 99) Fail(Keyword.Line, "a disc holds 99 tracks at most");
    TTocTrack Track;
    Track.Track.Number = static_cast<int32_t>(FTracks.size()) + 1;
    Track.Track.Mode = Mode->Mode;
    // Begin has to be taken before any statement of the track adds sectors. It also marks the end
    // of the track before.
    Track.Begin = FLayout.Position();
    FTracks.push_back(std::move(Track));
    // Sets the mode that lengths and files are measured by until the next TRACK.
    FMode = *Mode;
    FTrackLine = Keyword.Line;
    while (Peek().Kind != End && !IsWord("TRACK")) ReadTrackStatement();
    if (FLayout.Position() == FTracks.back().Begin) Fail(FTrackLine, "the track holds no sector");
  }

  // Valid only once ReadTrack has added a track, as it has before any track statement is read.
  TTocTrack& Current() { return FTracks.back(); }
  bool Audio() const { return FMode.Mode == TKELOImageTrackMode::Audio; }

  void ReadTrackStatement() {
    const TKELOTocToken& Statement = Expect(Word, "a track statement");
    const int32_t Line = Statement.Line;
    const std::u16string& Name = Statement.Text;
    if (KELOImageSameWord(Name, "NO")) {
      // The copy, emphasis and channel flags are checked for form and then dropped.
      if (!TakeWord("COPY") && !TakeWord("PRE_EMPHASIS")) Fail("COPY or PRE_EMPHASIS expected after NO");
    } else if (KELOImageSameWord(Name, "COPY") || KELOImageSameWord(Name, "PRE_EMPHASIS") ||
               KELOImageSameWord(Name, "TWO_CHANNEL_AUDIO") || KELOImageSameWord(Name, "FOUR_CHANNEL_AUDIO")) {
    } else if (KELOImageSameWord(Name, "ISRC")) {
      ReadISRC();
    } else if (KELOImageSameWord(Name, "CD_TEXT")) {
      ReadCDText(Current().Track.Number);
    } else if (KELOImageSameWord(Name, "PREGAP")) {
      // An unchanged position means that no sector has been laid in this track yet.
      if (FLayout.Position() != Current().Begin) Fail(Line, "PREGAP must come first in its track");
      const int32_t Sectors = MSFOf(Expect(Word, "the pregap's length"));
      FLayout.AddSilence(Sectors);
      if (FLayout.TooLong()) Fail(Line, "the disc is longer than 100 hours");
      // The pregap is laid as silence and its length becomes the start offset: PREGAP 00:02:00
      // adds 150 sectors and puts the start 150 sectors after Begin.
      Current().StartOffset = Sectors;
    } else if (KELOImageSameWord(Name, "SILENCE") || KELOImageSameWord(Name, "ZERO")) {
      if (KELOImageSameWord(Name, "ZERO")) SkipZeroModes();
      FLayout.AddSilence(LengthOf(Expect(Word, "a length")));
      if (FLayout.TooLong()) Fail(Line, "the disc is longer than 100 hours");
    } else if (KELOImageSameWord(Name, "FILE") || KELOImageSameWord(Name, "AUDIOFILE")) {
      if (!Audio()) Fail(Line, "FILE belongs in audio tracks; data tracks take DATAFILE");
      ReadFile(Line, true);
    } else if (KELOImageSameWord(Name, "DATAFILE")) {
      ReadFile(Line, false);
    } else if (KELOImageSameWord(Name, "FIFO")) {
      Fail(Line, "FIFO statements are not read: only regular files are");
    } else if (KELOImageSameWord(Name, "START")) {
      if (Current().StartOffset) Fail(Line, "the track already has its START (or PREGAP)");
      // Without a position, START means here: the number of sectors the track holds so far. An
      // explicit position may lie beyond those, so Build compares it with the track's end later.
      Current().StartOffset = IsMSF(Peek()) ? MSFOf(Take()) : FLayout.Position() - Current().Begin;
    } else if (KELOImageSameWord(Name, "INDEX")) {
      // The position is checked for form but not kept.
      MSFOf(Expect(Word, "the index's position"));
    } else {
      Fail(Line, "unknown track statement " + Shown(Statement));
    }
  }

  void ReadISRC() {
    const TKELOTocToken& Value = Expect(String, "the ISRC");
    const auto Code = KELOImageISRC(Value.Text);
    if (!Code) Fail(Value.Line, "ISRC needs 12 letters and digits");
    Current().Track.ISRC = *Code;
  }

  void SkipZeroModes() {
    // ZERO may name a mode before its length. A length is never taken for one, as no mode word is
    // a number or a position.
    if (Peek().Kind == Word && KELOImageModeOf(Peek().Text)) Take();
    if (IsWord("RW") || IsWord("RW_RAW")) Fail("sub-channel data is not read");
  }

  static bool IsMSF(const TKELOTocToken& Token) { return Token.Kind == Word && KELOImageParseMSF(Token.Text); }

  int32_t MSFOf(const TKELOTocToken& Token) const {
    const auto Sectors = KELOImageParseMSF(Token.Text);
    // The kind is tested as well as the text, so a quoted "00:02:00" is refused.
    if (Token.Kind != Word || !Sectors) Fail(Token.Line, "a position as MM:SS:FF expected, found " + Shown(Token));
    return *Sectors;
  }

  // MM:SS:FF, or a count: samples in audio tracks, bytes in data tracks; whole sectors only.
  int32_t LengthOf(const TKELOTocToken& Token) const {
    if (IsMSF(Token)) return MSFOf(Token);
    const auto Count = KELOImageParseNumber(Token.Text, 12);
    if (Token.Kind != Word || !Count) Fail(Token.Line, "a length expected, found " + Shown(Token));
    // In an audio track 1176 is 1176 / 588 = 2 sectors; in a track storing 2048 bytes per sector,
    // 4096 is also 2. A plain 0, common as a file's start, is valid.
    const int64_t Unit = Audio() ? SamplesPerSector : FMode.StoredBytes;
    if (*Count % Unit != 0) Fail(Token.Line, "the length is not a whole number of sectors");
    // The bound has to be tested before the cast below narrows the count.
    if (*Count / Unit > KELOImageMaxSectors) Fail(Token.Line, "the length is longer than any disc");
    return static_cast<int32_t>(*Count / Unit);
  }

  // FILE "name" [#offset] start [length] and DATAFILE "name" [#offset] [length].
  void ReadFile(int32_t Line, bool WithStart) {
    const TKELOTocToken& Name = Expect(String, "the file's name");
    // A name is a path of the system's: a NUL would end it early.
    if (Name.Text.find(u'\0') != std::u16string::npos) Fail(Name.Line, "the file name holds a NUL character");
    const std::string Path = KELOImageResolve(FPath, Name.Text);
    // A sound file is opened as Sound rather than Raw; in a data track the extension has no
    // effect.
    const bool Sound = Audio() && KELOImageIsSoundFileName(Path);
    // Raw audio in a table of contents is big-endian unless the file is marked SWAP.
    const bool Swap = Audio() && !Sound && !TakeWord("SWAP");
    uint64_t Offset = 0;
    if (Peek().Kind == Word && !Peek().Text.empty() && Peek().Text[0] == u'#') {
      const TKELOTocToken& Token = Take();
      // A lone "#" leaves an empty number and fails. Fifteen digits at most leave ample room in 64
      // bits for the start added below.
      const auto Bytes = KELOImageParseNumber(std::u16string_view(Token.Text).substr(1), 15);
      if (!Bytes) Fail(Token.Line, "a byte offset expected after \"#\"");
      Offset = static_cast<uint64_t>(*Bytes);
    }
    const uint32_t StoredBytes = FMode.StoredBytes;
    if (WithStart) {
      const TKELOTocToken& Start = Expect(Word, "the start in the file");
      // The start counts sectors from the "#" offset: with #44 and 00:02:00 in an audio track,
      // reading begins at byte 44 + 150 * 2352 = 352844.
      Offset += uint64_t(LengthOf(Start)) * StoredBytes;
    }
    std::optional<int32_t> Length;
    // The length is optional, so the next word is taken only if it reads as one; otherwise it
    // stays for the next statement.
    if (Peek().Kind == Word && (IsMSF(Peek()) || KELOImageParseNumber(Peek().Text, 12))) Length = LengthOf(Take());

    std::shared_ptr<const TKELOImageFile> File;
    try {
      File = FileNamed(Path, Sound);
    } catch (const EKELOImageError& Error) {
      // The error is raised again so that it also names the line of the statement.
      Fail(Line, Error.what());
    }
    // An offset at or past the end leaves 0 bytes; a plain subtraction would wrap to a huge
    // unsigned number.
    const uint64_t Held = File->Size() > Offset ? File->Size() - Offset : 0;
    // Without a length the rest of the file is used, rounded up to whole sectors: 5000 bytes at
    // 2352 each give 3, the last one partly filled.
    const int64_t Sectors = Length ? *Length : static_cast<int64_t>((Held + StoredBytes - 1) / StoredBytes);
    // A stated length must be held in full. A computed one may exceed the file by up to
    // StoredBytes - 1 bytes, just what the rounding can add.
    if (uint64_t(Sectors) * StoredBytes > Held + (Length ? 0 : StoredBytes - 1))
      Fail(Line, "\"" + Path + "\" is shorter than this statement says (it holds " + std::to_string(File->Size()) +
                     " bytes)");
    if (Sectors > KELOImageMaxSectors) Fail(Line, "\"" + Path + "\" is too large for a disc");
    TKELOImageExtent Extent;
    Extent.File = std::move(File);
    Extent.FileOffset = Offset;
    Extent.Sectors = static_cast<int32_t>(Sectors);
    Extent.StoredBytes = StoredBytes;
    Extent.Mode = FMode.Mode;
    Extent.SwapBytes = Swap;
    FLayout.AddStored(std::move(Extent));
    if (FLayout.TooLong()) Fail(Line, "the disc is longer than 100 hours");
  }

  // Tables name one file many times (a track each); it is opened once.
  std::shared_ptr<const TKELOImageFile> FileNamed(const std::string& Path, bool Sound) {
    // Sound is part of the key because the same path opened as sound and as raw bytes gives two
    // different files.
    auto& Opened = FFiles[{Path, Sound}];
    if (!Opened) Opened = OpenKELOImageFile(Path, Sound ? TKELOImageFileFormat::Sound : TKELOImageFileFormat::Raw);
    return Opened;
  }

  std::unique_ptr<const TKELOImage> Build() {
    if (FTracks.empty()) throw EKELOImageError(FPath + ": the table names no TRACK");
    std::vector<TKELOImageTrack> Tracks;
    for (TTocTrack& Toc : FTracks) {
      const int32_t Offset = Toc.StartOffset.value_or(0);
      // A track beginning at sector 10000 with an offset of 150 starts at 10150 and has a pregap
      // of 150.
      Toc.Track.Start = Toc.Begin + Offset;
      Toc.Track.Pregap = Offset;
      Tracks.push_back(Toc.Track);
    }
    for (size_t Index = 0; Index < Tracks.size(); ++Index) {
      // End is a sector here and hides the token kind of the same name. A track ends where the
      // next one begins, the last where the layout ends.
      const int32_t End = Index + 1 < Tracks.size() ? FTracks[Index + 1].Begin : FLayout.Position();
      if (Tracks[Index].Start >= End)
        throw EKELOImageError(FPath + ": track " + std::to_string(Tracks[Index].Number) + " starts past its end");
    }
    // A run of data tracks after the audio is the disc's second session.
    size_t First = Tracks.size();
    while (First > 0 && !Tracks[First - 1].Audio()) --First;
    // First is now the index of the first data track in the closing run. It is 0 when the disc has
    // no audio, and then nothing moves to session 2; for audio, audio, data it is 2, and only
    // track 3 moves.
    for (size_t Index = First; First > 0 && Index < Tracks.size(); ++Index) Tracks[Index].Session = 2;

    std::vector<TKELOImageText> Text;
    for (const TPendingText& Item : FPending) {
      // Decoding waits until now because FEncoding is final only after the last token.
      std::u16string Value = Decoded(Item.Value);
      if (Value.empty()) continue;
      // A later item replaces an earlier one of the same kind and track. Empty ones are skipped
      // before this, so they do not erase a text already there.
      std::erase_if(Text, [&](const TKELOImageText& Old) { return Old.Kind == Item.Kind && Old.Track == Item.Track; });
      Text.push_back({Item.Kind, Item.Track, std::move(Value)});
    }
    return std::make_unique<const TKELOImage>(std::move(Tracks), FLayout.TakeExtents(), FCatalog, std::move(Text));
  }

  std::string FPath;
  std::vector<TKELOTocToken> FTokens;
  // The index of the next token to be taken; only Take moves it.
  size_t FAt = 0;
  std::string FCatalog;
  TEncoding FEncoding = TEncoding::Latin1;
  std::vector<TPendingText> FPending;
  std::vector<TTocTrack> FTracks;
  TKELOImageModeWord FMode{};
  int32_t FTrackLine = 0;
  // All sectors of the disc in order, across tracks; its position is the running sector count
  // behind Begin and START.
  TKELOImageLayout FLayout;
  std::map<std::pair<std::string, bool>, std::shared_ptr<const TKELOImageFile>> FFiles;
};

}  // namespace

std::unique_ptr<const TKELOImage> ReadKELOTocFile(const std::string& Path) { return TTocReader(Path).Read(); }
