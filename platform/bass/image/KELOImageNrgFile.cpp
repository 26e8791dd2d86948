/*
 * Reads a Nero image from its tail: the footer says where a list of chunks begins, the list is
 * walked up to END!, and the chunks of known names fill the reader's fields. Build then turns the
 * gathered tracks into extents over the one open file and into the disc's track list. Places from
 * cue entries and session counts are applied only in Build, so those chunks may stand before or
 * after the tracks they concern. Track chunks must come in track order, because each continues the
 * numbering of the one before.
 */
#include "platform/bass/image/KELOImageNrgFile.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/bass/image/KELOImageCDTextPacks.h"
#include "platform/bass/image/KELOImageError.h"
#include "platform/bass/image/KELOImageFile.h"
#include "platform/bass/image/KELOImageLayout.h"
#include "platform/bass/image/KELOImageSyntax.h"

namespace {

// Far more than the entries of 99 tracks or eight blocks of CD-Text: a chunk this reader uses
// that claims more is refused rather than read.
constexpr uint64_t MaxChunkBytes = 1 << 20;
// Four bytes of name, then the length of the data as a big-endian 32-bit number that leaves out
// these 8 bytes.
constexpr uint64_t ChunkHeaderBytes = 8;
constexpr size_t DiscAtOnceHeaderBytes = 22;

uint16_t Big16(const uint8_t* Bytes) { return static_cast<uint16_t>(Bytes[0] << 8 | Bytes[1]); }
// The upper half is widened before the shift, because a uint16_t promotes to a signed int, which
// cannot hold 0xFFFF << 16.
uint32_t Big32(const uint8_t* Bytes) { return uint32_t{Big16(Bytes)} << 16 | Big16(Bytes + 2); }
// Shifting a 32-bit value by 32 is undefined, so the upper half is widened first.
uint64_t Big64(const uint8_t* Bytes) { return uint64_t{Big32(Bytes)} << 32 | Big32(Bytes + 4); }

// 0x27 gives 27; 0x1A and 0xAA give none, as they hold a half above 9.
std::optional<int32_t> FromBCD(uint8_t Byte) {
  if ((Byte >> 4) > 9 || (Byte & 0x0F) > 9) return std::nullopt;
  return (Byte >> 4) * 10 + (Byte & 0x0F);
}

// A chunk's name as it can be shown: bytes other than printable ASCII as \xHH.
std::string Shown(const uint8_t* Id) {
  std::string Name;
  for (int Index = 0; Index < 4; ++Index) {
    if (Id[Index] >= 0x20 && Id[Index] < 0x7F) {
      Name += static_cast<char>(Id[Index]);
    } else {
      char Escaped[8];
      std::snprintf(Escaped, sizeof Escaped, "\\x%02X", Id[Index]);
      Name += Escaped;
    }
  }
  return Name;
}

// The modes a Nero image gives its tracks, and the bytes a sector of each takes in the file.
std::optional<TKELOImageModeWord> ModeOf(uint32_t Code) {
  using enum TKELOImageTrackMode;
  // The mode alone does not settle the sector size, so both are returned: 0x05 and 0x0F are both
  // Mode1, with 2352 and 2448 bytes.
  switch (Code) {
    case 0x00: return TKELOImageModeWord{Mode1, 2048};
    case 0x02: return TKELOImageModeWord{Mode2Form1, 2048};
    case 0x03: return TKELOImageModeWord{Mode2, 2336};
    case 0x05: return TKELOImageModeWord{Mode1, 2352};
    case 0x06: return TKELOImageModeWord{Mode2, 2352};
    case 0x07: return TKELOImageModeWord{Audio, 2352};
    case 0x0F: return TKELOImageModeWord{Mode1, 2448};  // with sub-channel data, which is skipped
    case 0x10: return TKELOImageModeWord{Audio, 2448};
    case 0x11: return TKELOImageModeWord{Mode2, 2448};
    default: return std::nullopt;
  }
}

// Data stays empty unless the chunk is one the reader uses; the others have their length checked
// and are stepped over.
struct TChunk {
  std::string Name;
  uint64_t Offset = 0;  // of its header in the file
  std::vector<uint8_t> Data;
};

struct TNrgTrack {
  int32_t Number = 0;
  TKELOImageModeWord Mode{};
  // Index0 to Index1 is the stored pregap and Index1 to End the track itself; equal Index0 and
  // Index1 mean that no pregap is stored.
  uint64_t Index0 = 0, Index1 = 0, End = 0;  // byte offsets in the file
  // Set from ETNF and ETN2 entries. Tracks of DAOI and DAOX leave it empty and are placed by the
  // cue entries or by what precedes them.
  std::optional<int32_t> Start;              // the disc's sector of INDEX 01, when the image says
  // Stays 1 when the image has no SINF chunk.
  int32_t Session = 1;
  std::string ISRC;
};

// Holds what the chunks said until Build combines it. An object serves one Read: its lists grow
// with each chunk, and the CD-Text is moved out at the end.
class TNrgReader {
 public:
  explicit TNrgReader(std::string Path) : FPath(std::move(Path)) {}

  std::unique_ptr<const TKELOImage> Read() {
    FFile = OpenKELOImageFile(FPath, TKELOImageFileFormat::Raw);
    ReadFooter();
    for (uint64_t At = FChunks;;) {
      // The subtraction cannot wrap: ReadFooter leaves FChunks below FFooter, and the size check
      // below keeps each step of At from passing the footer.
      if (FFooter - At < ChunkHeaderBytes) Fail("the chunks run into the footer without an END! chunk");
      uint8_t Header[ChunkHeaderBytes];
      ReadBytes(At, Header, sizeof Header);
      // The printable form also serves for matching names. An escaped byte makes it longer than
      // four characters, so it cannot equal a known name.
      TChunk Chunk{Shown(Header), At, {}};
      const uint64_t Size = Big32(Header + 4);
      if (Size > FFooter - At - ChunkHeaderBytes)
        Fail(Chunk, "says it holds " + std::to_string(Size) + " bytes, but only " +
                        std::to_string(FFooter - At - ChunkHeaderBytes) + " follow before the footer");
      if (Chunk.Name == "END!") break;
      if (Used(Chunk.Name)) {
        ReadData(Chunk, Size);
        Take(Chunk);
      }
      At += ChunkHeaderBytes + Size;
    }
    return Build();
  }

 private:
  [[noreturn]] void Fail(const std::string& What) const { throw EKELOImageError(FPath + ": " + What); }
  [[noreturn]] void Fail(const TChunk& Chunk, const std::string& What) const {
    Fail("the " + Chunk.Name + " chunk at byte " + std::to_string(Chunk.Offset) + " " + What);
  }

  // Callers check the range themselves: a read past the end of the file gives zeros and still
  // succeeds.
  void ReadBytes(uint64_t Offset, uint8_t* Target, uint32_t Count) const {
    if (!FFile->Read(Offset, Count, Target)) Fail("cannot be read");
  }

  // The footer's version and where it places the chunks: before the footer, after the sectors.
  void ReadFooter() {
    const uint64_t Size = FFile->Size();
    // The two footers differ in length: NER5 is a tag with a 64-bit offset, NERO a tag with a
    // 32-bit one. In a file of 1000 bytes the first starts at 988 and the second at 992, which is
    // why its tag is sought 4 bytes into Tail.
    uint8_t Tail[12] = {};
    if (Size >= sizeof Tail) ReadBytes(Size - sizeof Tail, Tail, sizeof Tail);
    if (Size >= 12 && std::equal(Tail, Tail + 4, "NER5")) {
      FFooter = Size - 12;
      FChunks = Big64(Tail + 4);
    } else if (Size >= 12 && std::equal(Tail + 4, Tail + 8, "NERO")) {
      FFooter = Size - 8;
      FChunks = Big32(Tail + 8);
    } else {
      Fail("no Nero footer (\"NERO\" or \"NER5\") ends the file");
    }
    // The chunk walk relies on this order for its unsigned subtractions.
    if (FChunks >= FFooter)
      Fail("the footer places the chunks at byte " + std::to_string(FChunks) + ", which is not before the footer (byte " +
           std::to_string(FFooter) + ")");
  }

  static bool Used(const std::string& Name) {
    for (const char* Known : {"CUES", "CUEX", "DAOI", "DAOX", "ETNF", "ETN2", "SINF", "CDTX"})
      if (Name == Known) return true;
    return false;
  }

  void ReadData(TChunk& Chunk, uint64_t Size) const {
    // The bound also makes the narrowing of Size to 32 bits below lossless.
    if (Size > MaxChunkBytes) Fail(Chunk, "is too large (" + std::to_string(Size) + " bytes)");
    Chunk.Data.resize(static_cast<size_t>(Size));
    ReadBytes(Chunk.Offset + ChunkHeaderBytes, Chunk.Data.data(), static_cast<uint32_t>(Size));
  }

  void Take(const TChunk& Chunk) {
    // Each of these returns ends the method, so what reaches the try block is CDTX, the one name
    // left of those Used accepts.
    if (Chunk.Name == "CUES" || Chunk.Name == "CUEX") return ReadCues(Chunk, Chunk.Name == "CUEX");
    if (Chunk.Name == "DAOI" || Chunk.Name == "DAOX") return ReadDiscAtOnce(Chunk, Chunk.Name == "DAOX");
    if (Chunk.Name == "ETNF" || Chunk.Name == "ETN2") return ReadTrackAtOnce(Chunk, Chunk.Name == "ETN2");
    if (Chunk.Name == "SINF") return ReadSession(Chunk);
    try {
      // A later CDTX chunk replaces the text of an earlier one.
      FText = KELOImageCDTextOfPacks(Chunk.Data);
    } catch (const EKELOImageError& Error) {
      // The pack decoder does not know where its bytes came from, so its message is raised again
      // with the chunk's name and offset.
      Fail(Chunk, Error.what());
    }
  }

  // Entries of 8 bytes: control and address, track and index (BCD), then the place: a sector
  // number (CUEX) or minutes, seconds and frames with the lead-in (CUES).
  void ReadCues(const TChunk& Chunk, bool Wide) {
    if (Chunk.Data.size() % 8 != 0) Fail(Chunk, "holds " + std::to_string(Chunk.Data.size()) + " bytes, not whole entries");
    for (size_t At = 0; At < Chunk.Data.size(); At += 8) {
      const uint8_t* Entry = Chunk.Data.data() + At;
      const auto Track = FromBCD(Entry[1]), Index = FromBCD(Entry[2]);
      // Tested before the BCD results, because 0xAA is no BCD number and the lead-out would be
      // refused below.
      if (Entry[1] == 0 || Entry[1] == 0xAA) continue;  // the lead-in and the lead-out
      if (!Track || !Index) Fail(Chunk, "names a track or index that is no number (entry " + std::to_string(At / 8) + ")");
      if (*Index != 1) continue;
      int64_t Sector = 0;
      if (Wide) {
        // Read as signed, so that a place before the disc's first sector, such as 0xFFFFFF6A for
        // -150, is refused as negative.
        Sector = static_cast<int32_t>(Big32(Entry + 4));
      } else {
        if (Entry[6] >= 60 || Entry[7] >= 75) Fail(Chunk, "gives track " + KELOImageTwoDigits(*Track) + " no valid time");
        // The time is plain binary, unlike the track and index. It counts from the start of the
        // lead-in, so 0 minutes, 2 seconds, 0 frames is (0 * 60 + 2) * 75 + 0 - 150 = sector 0.
        Sector = (int64_t{Entry[5]} * 60 + Entry[6]) * 75 + Entry[7] - KELOImageLeadIn;
      }
      if (Sector < 0 || Sector > KELOImageMaxSectors)
        Fail(Chunk, "places track " + KELOImageTwoDigits(*Track) + " at sector " + std::to_string(Sector));
      // A second INDEX 01 entry for the same track replaces the first.
      FCueStarts[*Track] = static_cast<int32_t>(Sector);
    }
  }

  // Numbering runs on across chunks, so an image with a chunk per session still gets one unbroken
  // series from 1.
  int32_t NextTrackNumber() const { return FTracks.empty() ? 1 : FTracks.back().Number + 1; }

  TKELOImageModeWord ModeOfTrack(const TChunk& Chunk, uint32_t Code, int32_t Number) const {
    const auto Mode = ModeOf(Code);
    if (!Mode) Fail(Chunk, "gives track " + KELOImageTwoDigits(Number) + " a mode this reader does not know (" + std::to_string(Code) + ")");
    return *Mode;
  }

  // A track's bytes must be whole sectors that lie before the chunks.
  void CheckPlace(const TChunk& Chunk, const TNrgTrack& Track) const {
    const uint32_t Stored = Track.Mode.StoredBytes;
    // The order is checked first because the unsigned differences below would wrap otherwise.
    if (Track.Index0 > Track.Index1 || Track.Index1 > Track.End)
      Fail(Chunk, "gives track " + KELOImageTwoDigits(Track.Number) + " offsets out of order");
    // The chunks lie inside the file, so a track that ends by FChunks has its bytes stored in
    // full.
    if (Track.End > FChunks)
      Fail(Chunk, "places track " + KELOImageTwoDigits(Track.Number) + " up to byte " + std::to_string(Track.End) +
                      ", past the image's sectors (which end at byte " + std::to_string(FChunks) + ")");
    // Build divides these lengths by the sector size and relies on there being no remainder:
    // 352800 bytes of 2352 are exactly 150 sectors.
    if ((Track.Index1 - Track.Index0) % Stored != 0 || (Track.End - Track.Index1) % Stored != 0)
      Fail(Chunk, "gives track " + KELOImageTwoDigits(Track.Number) + " a part that is not whole sectors of " +
                      std::to_string(Stored) + " bytes");
  }

  // A header (its size again, the catalog number, the kind of disc, the first and last track),
  // then per track: ISRC, sector size, mode and the offsets of INDEX 00, INDEX 01 and its end.
  void ReadDiscAtOnce(const TChunk& Chunk, bool Wide) {
    // An entry has 18 bytes before its three offsets, which take 8 bytes each in DAOX and 4 in
    // DAOI: 18 + 24 = 42 and 18 + 12 = 30.
    const size_t EntryBytes = Wide ? 42 : 30;
    const std::span<const uint8_t> Data = Chunk.Data;
    // The length is compared first, as the subtraction would wrap for data shorter than the
    // header. A header with no entry after it is refused too.
    if (Data.size() < DiscAtOnceHeaderBytes || (Data.size() - DiscAtOnceHeaderBytes) % EntryBytes != 0 ||
        Data.size() == DiscAtOnceHeaderBytes)
      Fail(Chunk, "holds " + std::to_string(Data.size()) + " bytes, not a header and whole track entries");
    ReadCatalog(Data.subspan(4, 13));
    const size_t Count = (Data.size() - DiscAtOnceHeaderBytes) / EntryBytes;
    const int32_t First = Data[20];
    // The last number is worked out in 64 bits before the comparison: 3 tracks from 98 would end
    // at 100 and are refused.
    if (First != NextTrackNumber() || First + static_cast<int64_t>(Count) - 1 > 99)
      Fail(Chunk, "numbers its tracks from " + std::to_string(First) + " (" + std::to_string(Count) +
                      " of them), where track " + KELOImageTwoDigits(NextTrackNumber()) + " comes next");
    for (size_t Index = 0; Index < Count; ++Index) {
      const uint8_t* Entry = Data.data() + DiscAtOnceHeaderBytes + Index * EntryBytes;
      TNrgTrack Track;
      Track.Number = First + static_cast<int32_t>(Index);
      Track.Mode = ModeOfTrack(Chunk, Entry[14], Track.Number);
      // The entry states the sector size apart from the mode. They must agree, since the offsets
      // are later turned into sectors with the mode's size.
      if (Big16(Entry + 12) != Track.Mode.StoredBytes)
        Fail(Chunk, "gives track " + KELOImageTwoDigits(Track.Number) + " sectors of " + std::to_string(Big16(Entry + 12)) +
                        " bytes, which its mode does not store");
      const auto Offset = [&](int Which) { return Wide ? Big64(Entry + 18 + 8 * Which) : Big32(Entry + 18 + 4 * Which); };
      Track.Index0 = Offset(0);
      Track.Index1 = Offset(1);
      Track.End = Offset(2);
      CheckPlace(Chunk, Track);
      // The 12 bytes are widened one by one to the text KELOImageISRC takes. A code it gives no
      // value for leaves the ISRC empty and does not refuse the image.
      std::u16string Code(Entry, Entry + 12);
      Track.ISRC = KELOImageISRC(Code).value_or("");
      FTracks.push_back(std::move(Track));
    }
  }

  void ReadCatalog(std::span<const uint8_t> Digits) {
    std::u16string Code(Digits.begin(), Digits.end());
    // FCatalog changes only when the code passes both tests, so a later chunk without a number
    // does not erase one read before.
    if (KELOImageParseNumber(Code, 13) && Code != u"0000000000000") FCatalog.assign(Digits.begin(), Digits.end());
  }

  // Per track: its offset and length in the file, its mode and the disc's sector it starts at.
  void ReadTrackAtOnce(const TChunk& Chunk, bool Wide) {
    // The wide entry has 8-byte offset and length fields instead of 4-byte ones, which moves the
    // mode from byte 8 to 16 and the start sector from 12 to 20.
    const size_t EntryBytes = Wide ? 32 : 20;
    if (Chunk.Data.empty() || Chunk.Data.size() % EntryBytes != 0)
      Fail(Chunk, "holds " + std::to_string(Chunk.Data.size()) + " bytes, not whole track entries");
    for (size_t At = 0; At < Chunk.Data.size(); At += EntryBytes) {
      const uint8_t* Entry = Chunk.Data.data() + At;
      TNrgTrack Track;
      Track.Number = NextTrackNumber();
      if (Track.Number > 99) Fail(Chunk, "lists more than 99 tracks");
      const uint64_t Offset = Wide ? Big64(Entry) : Big32(Entry);
      const uint64_t Length = Wide ? Big64(Entry + 8) : Big32(Entry + 4);
      Track.Mode = ModeOfTrack(Chunk, Big32(Entry + (Wide ? 16 : 8)), Track.Number);
      const auto Start = static_cast<int32_t>(Big32(Entry + (Wide ? 20 : 12)));
      if (Start < 0 || Start > KELOImageMaxSectors)
        Fail(Chunk, "places track " + KELOImageTwoDigits(Track.Number) + " at sector " + std::to_string(Start));
      // Must precede the sum for End: a wrapped sum could come out small enough to lie before the
      // chunks.
      if (Length > UINT64_MAX - Offset) Fail(Chunk, "gives track " + KELOImageTwoDigits(Track.Number) + " offsets out of order");
      // These entries give no pregap of their own, so Build fills the distance from the previous
      // track up to Start with silence.
      Track.Index0 = Track.Index1 = Offset;
      Track.End = Offset + Length;
      Track.Start = Start;
      CheckPlace(Chunk, Track);
      FTracks.push_back(std::move(Track));
    }
  }

  void ReadSession(const TChunk& Chunk) {
    if (Chunk.Data.size() < 4) Fail(Chunk, "is too short for a session's track count");
    // Each SINF chunk stands for one session, numbered in the order the chunks come in.
    FSessionTracks.push_back(Big32(Chunk.Data.data()));
  }

  // ---- The disc --------------------------------------------------------------------------------

  void NumberSessions() {
    if (FSessionTracks.empty()) return;
    uint64_t Counted = 0;
    for (const uint32_t Count : FSessionTracks) Counted += Count;
    // This equality keeps FTracks[Index++] below inside the list. The sum is 64 bits wide so that
    // large 32-bit counts cannot wrap round to a match.
    if (Counted != FTracks.size())
      Fail("its SINF chunks count " + std::to_string(Counted) + " tracks, but it holds " +
           std::to_string(FTracks.size()));
    size_t Index = 0;
    // Counts of 10 and 2 put tracks 1 to 10 in session 1 and tracks 11 and 12 in session 2. A
    // count of 0 still uses up a session number.
    for (size_t Session = 0; Session < FSessionTracks.size(); ++Session)
      for (uint32_t Count = 0; Count < FSessionTracks[Session]; ++Count)
        FTracks[Index++].Session = static_cast<int32_t>(Session + 1);
  }

  // Where a track's INDEX 01 lies on the disc: as the image says, else after the track before it
  // and the stored pregap (the first track's stored pregap holding the 2-second lead-in first).
  int32_t StartOf(size_t Index, int64_t Pregap, int32_t End) const {
    const TNrgTrack& Track = FTracks[Index];
    if (Track.Start) return *Track.Start;
    if (const auto Cue = FCueStarts.find(Track.Number); Cue != FCueStarts.end()) return Cue->second;
    // A stored pregap of 150 sectors puts INDEX 01 at sector 0 and one of 225 puts it at 75; a
    // shorter one than 150 is held at 0.
    if (Index == 0) return static_cast<int32_t>(std::max<int64_t>(Pregap - KELOImageLeadIn, 0));
    const bool NewSession = Track.Session > FTracks[Index - 1].Session;
    // A new session starts at least KELOImageSessionGap after the last track, or further on when
    // its stored pregap is longer.
    return static_cast<int32_t>(End + (NewSession ? std::max<int64_t>(KELOImageSessionGap, Pregap) : Pregap));
  }

  // Places the tracks one after another: each takes its start from StartOf, gets silence for what
  // the file does not store, then one extent for its stored pregap and body together.
  std::unique_ptr<const TKELOImage> Build() {
    if (FTracks.empty()) Fail("describes no track (no DAOI, DAOX, ETNF or ETN2 chunk)");
    NumberSessions();
    TKELOImageLayout Layout;
    std::vector<TKELOImageTrack> Tracks;
    for (size_t Index = 0; Index < FTracks.size(); ++Index) {
      const TNrgTrack& Nrg = FTracks[Index];
      const uint32_t Stored = Nrg.Mode.StoredBytes;
      const int64_t Pregap = static_cast<int64_t>((Nrg.Index1 - Nrg.Index0) / Stored);
      const int64_t Length = static_cast<int64_t>((Nrg.End - Nrg.Index1) / Stored);
      // Checked while both are still 64 bits wide, before the sums below are narrowed to 32.
      if (Pregap > KELOImageMaxSectors || Length > KELOImageMaxSectors) Fail("the disc is longer than 100 hours");
      const int32_t End = Layout.Position();
      const int64_t Start = StartOf(Index, Pregap, End);
      // Stored pregap that would fall before sector 0 is left out. With 150 sectors stored, a
      // Start of 0 keeps none of them and a Start of 75 keeps the last 75.
      const int64_t OnDisc = std::min(Pregap, Start);
      // The stored pregap belongs to this track, so its first kept sector, not INDEX 01, must not
      // lie before End.
      if (Start - OnDisc < End) Fail("track " + KELOImageTwoDigits(Nrg.Number) + " starts before the track ahead of it ends");
      if (Length == 0) Fail("track " + KELOImageTwoDigits(Nrg.Number) + " holds no sector");
      // Covers the sectors the disc has between the tracks but the file does not hold; a distance
      // of 0 adds no run.
      Layout.AddSilence(static_cast<int32_t>(Start - OnDisc - End));
      TKELOImageExtent Extent;
      Extent.File = FFile;
      // Counted back from INDEX 01, so the sectors dropped are the earliest. With Index1 at byte
      // 352800, 75 kept sectors of 2352 bytes begin at 352800 - 176400 = 176400.
      Extent.FileOffset = Nrg.Index1 - static_cast<uint64_t>(OnDisc) * Stored;
      Extent.Sectors = static_cast<int32_t>(OnDisc + Length);
      Extent.Mode = Nrg.Mode.Mode;
      Extent.StoredBytes = Stored;
      Layout.AddStored(std::move(Extent));
      // Has to come before the next round, where Position() is read again and would mean nothing
      // past the bound.
      if (Layout.TooLong()) Fail("the disc is longer than 100 hours");
      TKELOImageTrack Track;
      Track.Number = Nrg.Number;
      Track.Mode = Nrg.Mode.Mode;
      Track.Start = static_cast<int32_t>(Start);
      const bool NewSession = Index > 0 && Nrg.Session > FTracks[Index - 1].Session;
      // The first track's pregap runs from sector 0, and a later one's from the end of the track
      // before, silence included. Across sessions the gap is taken off, though not below the
      // sectors stored: with End at 1000, nothing stored and Start at 1150 + KELOImageSessionGap,
      // the pregap is 150.
      Track.Pregap = static_cast<int32_t>(Index == 0    ? Start
                                          : NewSession ? std::max(OnDisc, Start - End - KELOImageSessionGap)
                                                       : Start - End);
      Track.Session = Nrg.Session;
      Track.ISRC = Nrg.ISRC;
      Tracks.push_back(std::move(Track));
    }
    return std::make_unique<const TKELOImage>(std::move(Tracks), Layout.TakeExtents(), FCatalog, std::move(FText));
  }

  std::string FPath;
  std::shared_ptr<const TKELOImageFile> FFile;
  uint64_t FChunks = 0;  // where the chunks begin, and the sectors end
  uint64_t FFooter = 0;  // where the footer begins, and the chunks end
  // In disc order and numbered from 1 without holes, which both track readers keep up through
  // NextTrackNumber.
  std::vector<TNrgTrack> FTracks;
  // Sectors of INDEX 01 by track number; StartOf consults them when the track has no Start of its
  // own.
  std::map<int32_t, int32_t> FCueStarts;
  std::vector<uint32_t> FSessionTracks;
  std::string FCatalog;
  std::vector<TKELOImageText> FText;
};

}  // namespace

// The reader is gone when this returns, but the extents share ownership of the open file and keep
// it readable.
std::unique_ptr<const TKELOImage> ReadKELONrgFile(const std::string& Path) { return TNrgReader(Path).Read(); }
