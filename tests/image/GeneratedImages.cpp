/*
 * Builds the table of disc images the tests read, each row pairing a function that writes a sheet,
 * table or Nero image into a temporary folder with the layout and track bytes expected from it.
 * The rows are made on the first call of AllGeneratedImages and kept, while the files themselves
 * are written each time a row's Make runs. The expected bytes are cut from the same pattern PCM
 * the files are filled with, so a change to a sheet's times or a file's length must be carried
 * into the row's starts, lead-out, pregaps and checked slice. Times in the sheets count 75 sectors
 * a second from 0, whereas the expected starts and lead-outs add 150 sectors of lead-in.
 */
#include "tests/image/GeneratedImages.h"

#include "tests/image/NrgImages.h"

#include <iconv.h>
#include <sndfile.h>

#include <algorithm>
#include <stdexcept>

namespace {

using enum TKELOImageTextKind;

std::vector<uint8_t> Zeros(uint32_t Sectors) { return GeneratedZeros(Sectors); }

std::vector<uint8_t> Slice(const std::vector<uint8_t>& PCM, uint32_t First, uint32_t Sectors) {
  return GeneratedSlice(PCM, First, Sectors);
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> Parts) {
  std::vector<uint8_t> Whole;
  for (const auto& Part : Parts) Whole.insert(Whole.end(), Part.begin(), Part.end());
  return Whole;
}

// Sheet text (written here in UTF-8) in the encoding a case asks for.
enum class TEncoding { UTF8, UTF8Mark, UTF16LittleMark, UTF16BigMark };

// The UTF-8 byte-order mark is put in front unconverted, while the UTF-16 forms go through iconv
// first and get their mark afterwards.
std::string Encoded(const std::string& UTF8, TEncoding Encoding) {
  if (Encoding == TEncoding::UTF8) return UTF8;
  if (Encoding == TEncoding::UTF8Mark) return "\xEF\xBB\xBF" + UTF8;
  const bool Big = Encoding == TEncoding::UTF16BigMark;
  // Naming the byte order makes iconv write no mark of its own, so the one added at the end is the
  // only one.
  const iconv_t Converter = iconv_open(Big ? "UTF-16BE" : "UTF-16LE", "UTF-8");
  // One byte of UTF-8 gives at most two bytes of UTF-16, so four times the input size cannot run
  // out. Input is a copy because iconv takes a non-const pointer.
  std::string Input = UTF8, Output(UTF8.size() * 4 + 2, '\0');
  char *In = Input.data(), *Out = Output.data();
  size_t InLeft = Input.size(), OutLeft = Output.size();
  // iconv returns the number of irreversible conversions, so -1 alone means failure. The check is
  // an EXPECT because an ASSERT cannot be used in a function that returns a value.
  EXPECT_NE(iconv(Converter, &In, &InLeft, &Out, &OutLeft), static_cast<size_t>(-1));
  iconv_close(Converter);
  // OutLeft is what iconv left unused, so this cuts the buffer to the bytes written.
  Output.resize(Output.size() - OutLeft);
  return (Big ? "\xFE\xFF" : "\xFF\xFE") + Output;
}

// The PCM the cases' files hold.
const std::vector<uint8_t> PCM1 = PatternPCM(1, 3000);
// The seeds differ so that sectors taken from the wrong file show as well as sectors from the
// wrong place. MakeCases copies PCM1 and OneBinaryText into its rows, so these constants must be
// initialised before AllGeneratedImages is first called.
const std::vector<uint8_t> PCM2 = PatternPCM(2, 800);
const std::vector<uint8_t> PCM3 = PatternPCM(3, 600);

std::string Sheet(const TTempFolder& Folder, const std::string& Text, TEncoding Encoding = TEncoding::UTF8) {
  WriteText(Folder / "disc.cue", Encoded(Text, Encoding));
  return Folder / "disc.cue";
}

// One file, three tracks, the third with an INDEX 00; CD-Text at disc and track level.
std::string OneBinary(const TTempFolder& Folder, const char* Type, const std::vector<uint8_t>& Bytes,
                      TEncoding Encoding, const char* LineEnd) {
  // The bytes come from the caller because the sheet's Type decides their order: the MOTOROLA case
  // passes swapped PCM with the same sheet.
  WriteBytes(Folder / "audio.bin", Bytes);
  std::string Text = std::string(R"(REM DISCID 12345678
CATALOG 0123456789012
TITLE "Ünïcødé ‘Album’ 日本"
PERFORMER "The Band"
SONGWRITER "Writer"
FILE "audio.bin" )") +
                     Type + R"(
  TRACK 01 AUDIO
    TITLE "First"
    ISRC gb-aye-00-00001
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Second"
    PERFORMER "Guest"
    FLAGS DCP
    INDEX 01 00:10:00
  TRACK 03 AUDIO
    TITLE "Third"
    INDEX 00 00:20:00
    INDEX 01 00:22:00
)";
  // Line ends are replaced before the text is encoded, so that in UTF-16 each of them becomes
  // two-byte units like the rest. LineEnd may be longer than one character, hence a new string
  // instead of a change in place.
  std::string Ended;
  for (char Character : Text) Character == '\n' ? Ended += LineEnd : Ended += Character;
  return Sheet(Folder, Ended, Encoding);
}

// The entries run from the disc (track 0) through the tracks in order. The sheet's ISRC is written
// in lower case with dashes, and is expected in the row as GBAYE0000001.
const std::vector<TKELOImageText> OneBinaryText = {{Title, 0, u"Ünïcødé ‘Album’ 日本"},
                                                   {Performer, 0, u"The Band"},
                                                   {Songwriter, 0, u"Writer"},
                                                   {Title, 1, u"First"},
                                                   {Title, 2, u"Second"},
                                                   {Performer, 2, u"Guest"},
                                                   {Title, 3, u"Third"}};

TGeneratedImage OneBinaryCase(const char* Name, const char* Type, std::vector<uint8_t> Bytes, TEncoding Encoding,
                    const char* LineEnd) {
  // The sheet's 10:00 and 22:00 are sectors 750 and 1650, giving starts 900 and 1800 with the
  // lead-in; 3000 sectors of PCM1 end at 3150. Checked counts from 0, so 1 is track 2. It runs to
  // track 3's INDEX 01, 1650 - 750 = 900 sectors, and so includes the 150 sectors of track 3's
  // INDEX 00.
  return {Name,
          [=](const TTempFolder& Folder) { return OneBinary(Folder, Type, Bytes, Encoding, LineEnd); },
          1,
          {150, 900, 1800},
          {false, false, false},
          3150,
          {0, 0, 150},
          1,
          [] { return Slice(PCM1, 750, 900); },
          OneBinaryText,
          "0123456789012",
          "GBAYE0000001"};
}

// ---- Nero images -----------------------------------------------------------------------------

constexpr uint8_t NrgAudio = 0x07, NrgMode1 = 0x00;

std::string WriteNrg(const TTempFolder& Folder, const TNrgWriter& Image) {
  WriteBytes(Folder / "disc.nrg", Image.Finish());
  return Folder / "disc.nrg";
}

// Three audio tracks at once: the first after the 2-second pregap the file stores, the third with
// 75 sectors of INDEX 00; the cue chunk places them, a session chunk counts them.
std::string NrgThreeTracks(const TTempFolder& Folder) {
  // The flag selects the format version, true for 2. It must agree with what the row expects, as
  // the chunks written depend on it.
  TNrgWriter Image(true);
  const uint64_t First = Image.AddSectors(Slice(PCM1, 0, 150 + 600 + 400 + 75 + 300));
  // Turns a sector of the stored audio into a byte offset in the file; the widening to 64 bits
  // comes before the multiplication.
  const auto At = [&](uint32_t Sectors) { return First + uint64_t{Sectors} * Sector; };
  // Cue positions start at -150, where the stored pregap begins, so a cue position plus 150 is the
  // sector in the file: track 3's INDEX 01 at 1075 is At(1225) below. The lead-out at 1375 matches
  // the file's end, sector 1525.
  Image.AddCues({{0, 0, -150}, {1, 0, -150}, {1, 1, 0}, {2, 1, 600}, {3, 0, 1000}, {3, 1, 1075}, {0xAA, 1, 1375}});
  // The three offsets of an entry are where its pregap begins, where its INDEX 01 lies and where
  // it ends. Track 2 has no pregap, so its first two are equal. Each track ends where the next
  // one's pregap begins.
  Image.AddDiscAtOnce("0123456789012", 1,
                      {{NrgAudio, 2352, At(0), At(150), At(750), "GBAYE0000001"},
                       {NrgAudio, 2352, At(750), At(750), At(1150)},
                       {NrgAudio, 2352, At(1150), At(1225), At(1525)}});
  Image.AddSession(3);
  Image.AddChunk("MTYP", {0, 0, 0, 1});
  return WriteNrg(Folder, Image);
}

// Two tracks, the second with a stored INDEX 00 of 2 seconds; placed by the cue chunk or, without
// one, one after the other as the file holds them.
std::string NrgVersion1(const TTempFolder& Folder, bool Cues) {
  TNrgWriter Image(false);
  // The offsets below are counted from 0, so the audio has to be the first thing added to the
  // image.
  Image.AddSectors(Slice(PCM1, 0, 1100));
  // Track 2's INDEX 00 at 500 and INDEX 01 at 650 are file sectors 650 and 800, the same places
  // the offsets below give. Both ways of placing the tracks must therefore lead to one layout,
  // which is why the two version 1 rows share their expectations.
  if (Cues) Image.AddCues({{1, 0, -150}, {1, 1, 0}, {2, 0, 500}, {2, 1, 650}});
  Image.AddDiscAtOnce("", 1, {{NrgAudio, 2352, 0, 150 * Sector, 650 * Sector},
                              {NrgAudio, 2352, 650 * Sector, 800 * Sector, 1100 * Sector}});
  return WriteNrg(Folder, Image);
}

// An Enhanced CD: two audio tracks in the first session, a data track of 2048-byte sectors in the
// second, 2:32 after them.
std::string NrgEnhanced(const TTempFolder& Folder) {
  TNrgWriter Image(true);
  const uint64_t Audio = Image.AddSectors(Slice(PCM1, 0, 1150));
  // These sectors hold 2048 bytes, so offsets into them are counted in 2048 and not in Sector.
  const uint64_t Data = Image.AddSectors(std::vector<uint8_t>(300 * 2048, 0x5A));
  // The chunks are added session by session, each session's cues and tracks before the AddSession
  // that counts them.
  Image.AddCues({{1, 0, -150}, {1, 1, 0}, {2, 1, 500}});
  Image.AddDiscAtOnce("", 1, {{NrgAudio, 2352, Audio, Audio + 150 * Sector, Audio + 650 * Sector},
                              {NrgAudio, 2352, Audio + 650 * Sector, Audio + 650 * Sector, Audio + 1150 * Sector}});
  Image.AddSession(2);
  // The audio ends at cue position 1000, and 1000 + 11400 = 12400 places the data track; 2:32 is
  // 152 * 75 = 11400 sectors. Its INDEX 00 is 150 sectors earlier, at 12250. None of this gap is
  // stored in the file.
  Image.AddCues({{3, 0, 12250}, {3, 1, 12400}});
  Image.AddDiscAtOnce("", 3, {{NrgMode1, 2048, Data, Data, Data + 300 * 2048}});
  Image.AddSession(1);
  return WriteNrg(Folder, Image);
}

// Track at once: each track where the entry says, the 2 seconds between them not stored.
std::string NrgTrackAtOnce(const TTempFolder& Folder, bool Version2) {
  TNrgWriter Image(Version2);
  Image.AddSectors(Slice(PCM1, 0, 800));
  // Each entry gives a byte offset, a byte length, the mode and the start sector. Track 2 lies at
  // sector 500 of the file but starts at 650 on the disc, so the 150 sectors between must be
  // supplied by the reader as silence.
  Image.AddTrackAtOnce({{0, 500 * Sector, NrgAudio, 0}, {500 * Sector, 300 * Sector, NrgAudio, 650}});
  Image.AddSession(2);
  return WriteNrg(Folder, Image);
}

// ---- Sheets as Windows programs write them ---------------------------------------------------

// UTF-8 text in a Windows code page ("CP1251"), as iconv converts it.
std::string InCodePage(const std::string& UTF8, const char* CodePage) {
  // Text with a character the code page lacks makes the conversion fail, so each case's strings
  // have to be representable in its own page.
  const iconv_t Converter = iconv_open(CodePage, "UTF-8");
  EXPECT_NE(Converter, reinterpret_cast<iconv_t>(-1)) << CodePage;
  // In the code pages used here no character takes more bytes than in UTF-8, so twice the size is
  // ample.
  std::string Input = UTF8, Output(UTF8.size() * 2 + 4, '\0');
  char *In = Input.data(), *Out = Output.data();
  size_t InLeft = Input.size(), OutLeft = Output.size();
  EXPECT_NE(iconv(Converter, &In, &InLeft, &Out, &OutLeft), static_cast<size_t>(-1));
  iconv_close(Converter);
  Output.resize(Output.size() - OutLeft);
  return Output;
}

// A sheet in a legacy code page naming a file whose name (in UTF-8 on disk) needs that code page.
std::string LegacySheet(const TTempFolder& Folder, const char* CodePage, const std::string& Name,
                        const std::string& Title) {
  // The file is created under its UTF-8 name while the sheet names it in the code page, so the two
  // byte strings differ wherever the name leaves ASCII. The file is found only if the sheet's name
  // is decoded with the right page.
  WriteBytes(Folder / Name, Slice(PCM2, 0, 300));
  WriteText(Folder / "disc.cue", InCodePage("TITLE \"" + Title + "\"\r\nFILE \"" + Name +
                                                "\" BINARY\r\n  TRACK 01 AUDIO\r\n    TITLE \"" + Title +
                                                "\"\r\n    INDEX 01 00:00:00\r\n",
                                            CodePage));
  return Folder / "disc.cue";
}

// Read and Written hold the same title, in UTF-16 as the reader should return it and in UTF-8 as
// the sheet is made from it. It is expected twice, for the disc and for track 1. The 300 sectors
// end at 150 + 300 = 450.
TGeneratedImage LegacySheetCase(const char* Name, const char* CodePage, const std::string& File,
                                const std::u16string& Read, const std::string& Written) {
  return {Name, [=](const TTempFolder& Folder) { return LegacySheet(Folder, CodePage, File, Written); },
          1, {150}, {false}, 450, {0}, 0, [] { return Slice(PCM2, 0, 300); },
          {{Title, 0, Read}, {Title, 1, Read}}};
}

// A FLAC file may leave its length out of its stream header (total samples 0): its audio is all
// there is to measure it by.
void WriteFLACWithoutLength(const std::string& Path, const std::vector<uint8_t>& PCM) {
  WriteSound(Path, SF_FORMAT_FLAC, PCM);
  // WriteSound has closed the file by now, so the header read here is the final one.
  const std::string Written = ReadFileBytes(Path);
  std::vector<uint8_t> Bytes(Written.begin(), Written.end());
  // "fLaC", a block header, then STREAMINFO: the 36 bits of total samples end at its byte 18.
  constexpr size_t Info = 8;
  ASSERT_GT(Bytes.size(), Info + 18);
  ASSERT_EQ(std::string(Bytes.begin(), Bytes.begin() + 4), "fLaC");
  // The low four bits of this byte are the top of the 36-bit count, and the high four belong to
  // the bits per sample, which must survive. The next four bytes hold the other 32 bits.
  Bytes[Info + 13] &= 0xF0;
  std::fill(Bytes.begin() + Info + 14, Bytes.begin() + Info + 18, 0);
  WriteBytes(Path, Bytes);
}

// Track 1 is read from file sector 150, after its stored pregap, for 650 sectors: 500 of its own
// and the 150 of track 2's INDEX 00. The lead-out is 800 + 300 = 1100.
TGeneratedImage NrgVersion1Case(const char* Name, bool Cues) {
  return {Name, [=](const TTempFolder& Folder) { return NrgVersion1(Folder, Cues); },
          1, {150, 800}, {false, false}, 1100, {0, 150}, 0,
          [] { return Slice(PCM1, 150, 650); }, {}};
}

// The layout equals that of the version 1 rows, but here the 150 sectors before track 2 are not in
// the file, so track 1 ends in zeros instead of PCM.
TGeneratedImage NrgTrackAtOnceCase(const char* Name, bool Version2) {
  return {Name, [=](const TTempFolder& Folder) { return NrgTrackAtOnce(Folder, Version2); },
          1, {150, 800}, {false, false}, 1100, {0, 150}, 0,
          [] { return Join({Slice(PCM1, 0, 500), Zeros(150)}); }, {}};
}

// Names are the keys GeneratedImage looks up, so changing one breaks callers that ask for it. The
// initialisers are positional and follow the field order of TGeneratedImage; rows may stop after
// the text, leaving catalog and ISRC empty.
std::vector<TGeneratedImage> MakeCases() {
  return {
    OneBinaryCase("one BINARY file", "BINARY", PCM1, TEncoding::UTF8, "\n"),
    OneBinaryCase("MOTOROLA: big-endian samples", "MOTOROLA", Swapped(PCM1), TEncoding::UTF8, "\r\n"),
    OneBinaryCase("UTF-8 byte-order mark, CR line ends", "BINARY", PCM1, TEncoding::UTF8Mark, "\r"),
    OneBinaryCase("UTF-16 little-endian byte-order mark", "BINARY", PCM1, TEncoding::UTF16LittleMark, "\r\n"),
    OneBinaryCase("UTF-16 big-endian byte-order mark", "BINARY", PCM1, TEncoding::UTF16BigMark, "\n"),
    {"one file per track: WAVE, FLAC and AIFF, the last pregap in its track's file",
     [](const TTempFolder& Folder) {
       WriteSound(Folder / "01 One.wav", SF_FORMAT_WAV, Slice(PCM1, 0, 1000));
       WriteSound(Folder / "02 Two.flac", SF_FORMAT_FLAC, PCM2);
       WriteSound(Folder / "sub/03 Three.aiff", SF_FORMAT_AIFF, PCM3);
       // The lengths of the files place the tracks: 150 + 1000 = 1150 for track 2, then 800
       // sectors of PCM2 and the 150 of track 3's INDEX 00 give 2100. The backslash in the last
       // name has to lead to the file in the folder "sub".
       return Sheet(Folder, R"(FILE "01 One.wav" WAVE
  TRACK 01 AUDIO
    INDEX 01 00:00:00
FILE "02 Two.flac" FLAC
  TRACK 02 AUDIO
    INDEX 01 00:00:00
FILE "sub\03 Three.aiff" AIFF
  TRACK 03 AUDIO
    INDEX 00 00:00:00
    INDEX 01 00:02:00
)");
     },
     1,
     {150, 1150, 2100},
     {false, false, false},
     2550,
     {0, 0, 150},
     1,
     [] {
       return Join({PCM2, Slice(PCM3, 0, 150)});
     },
     {}},
    {"a track's INDEX 00 at the end of the previous file",
     [](const TTempFolder& Folder) {
       WriteSound(Folder / "a.wav", SF_FORMAT_WAV, Slice(PCM1, 0, 1000));
       WriteBytes(Folder / "b.bin", PCM2);
       // Track 2 is declared under the first file and its INDEX 01 falls in the second. INDEX 00
       // at 12:00 is sector 900 of 1000, a pregap of 100 sectors that still counts as the end of
       // track 1.
       return Sheet(Folder, R"(FILE "a.wav" WAVE
  TRACK 01 AUDIO
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    INDEX 00 00:12:00
FILE "b.bin" BINARY
    INDEX 01 00:00:00
)");
     },
     1,
     {150, 1150},
     {false, false},
     1950,
     {0, 100},
     0,
     [] { return Slice(PCM1, 0, 1000); },
     {}},
    {"one FLAC file",
     [](const TTempFolder& Folder) {
       WriteSound(Folder / "disc.flac", SF_FORMAT_FLAC, PCM1);
       // The file name is unquoted and the lines are not indented, which the reader has to accept.
       return Sheet(Folder,
                    "FILE disc.flac FLAC\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:20:00\n");
     },
     1,
     {150, 1650},
     {false, false},
     3150,
     {0, 0},
     1,
     [] { return Slice(PCM1, 1500, 1500); },
     {}},
    {"hidden track before track 1, PREGAP and POSTGAP",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "disc.bin", Slice(PCM1, 0, 2000));
       // PREGAP and POSTGAP add silence the file does not hold, shifting what follows. Track 2
       // starts at 150 + 1125 + 150 = 1425, and track 3 at 150 + 1500 + 150 + 75 = 1875. The 375
       // sectors before track 1's INDEX 01 are in the file and become its pregap.
       return Sheet(Folder, R"(FILE "disc.bin" BINARY
  TRACK 01 AUDIO
    INDEX 00 00:00:00
    INDEX 01 00:05:00
  TRACK 02 AUDIO
    PREGAP 00:02:00
    INDEX 01 00:15:00
    POSTGAP 00:01:00
  TRACK 03 AUDIO
    INDEX 01 00:20:00
)");
     },
     1,
     {525, 1425, 1875},
     {false, false, false},
     2375,
     {375, 150, 0},
     1,
     [] {
       return Join({Slice(PCM1, 1125, 375), Zeros(75)});
     },
     {}},
    {"Enhanced CD, the session gap not in the image",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "disc.bin", Slice(PCM1, 0, 1300));
       // Track 3's 13:25 is sector 1000 of the file, yet it is expected at 150 + 1000 + 11400 =
       // 12550. The gap is read as zeros at the end of track 2 and is not reported as a pregap.
       return Sheet(Folder,
                    "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
                    "INDEX 01 00:06:50\nTRACK 03 MODE1/2352\nINDEX 01 00:13:25\n");
     },
     1,
     {150, 650, 12550},
     {false, false, true},
     12850,
     {0, 0, 0},
     1,
     [] {
       return Join({Slice(PCM1, 500, 500), Zeros(11400)});
     },
     {}},
    {"Enhanced CD, the session gap stored as the data track's INDEX 00",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "disc.bin", Join({Slice(PCM1, 0, 1000), Zeros(11400), Slice(PCM1, 1000, 300)}));
       // The disc is the same as in the row above, but the gap is in the file: INDEX 01 at
       // 02:45:25 is sector 12400, 11400 after INDEX 00. It must not be added a second time, and
       // is reported as the pregap.
       return Sheet(Folder,
                    "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
                    "INDEX 01 00:06:50\nTRACK 03 MODE1/2352\nINDEX 00 00:13:25\nINDEX 01 02:45:25\n");
     },
     1,
     {150, 650, 12550},
     {false, false, true},
     12850,
     {0, 0, 11400},
     1,
     [] {
       return Join({Slice(PCM1, 500, 500), Zeros(11400)});
     },
     {}},
    {"Enhanced CD, the session gap as PREGAP before a 2048-byte data file",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "disc.bin", Slice(PCM1, 0, 1000));
       WriteBytes(Folder / "data.iso", std::vector<uint8_t>(300 * 2048, 0x5A));
       // PREGAP 02:32:00 is 11400 sectors and supplies the whole session gap, so data.iso starts
       // at 150 + 1000 + 11400 = 12550. Its length is counted in 2048-byte sectors, 300 of them.
       return Sheet(Folder,
                    "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
                    "INDEX 01 00:06:50\nFILE data.iso BINARY\nTRACK 03 MODE1/2048\nPREGAP 02:32:00\n"
                    "INDEX 01 00:00:00\n");
     },
     1,
     {150, 650, 12550},
     {false, false, true},
     12850,
     {0, 0, 11400},
     1,
     [] {
       return Join({Slice(PCM1, 500, 500), Zeros(11400)});
     },
     {}},
    {"mixed mode: a data track first",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "disc.bin", PCM1);
       // Track 2's INDEX 01 at sector 450 starts it at 600, with 150 sectors of pregap since INDEX
       // 00. No session gap is expected, because the data track comes before the audio.
       return Sheet(Folder,
                    "FILE disc.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
                    "INDEX 00 00:04:00\nINDEX 01 00:06:00\nTRACK 03 AUDIO\nINDEX 01 00:30:00\n");
     },
     1,
     {150, 600, 2400},
     {true, false, false},
     3150,
     {0, 150, 0},
     1,
     [] { return Slice(PCM1, 450, 1800); },
     {}},
    {"cdrdao table: SILENCE, START, ZERO, DATAFILE, CD-Text with a language map",
     [](const TTempFolder& Folder) {
       WriteSound(Folder / "audio.wav", SF_FORMAT_WAV, Slice(PCM1, 0, 1500));
       WriteBytes(Folder / "data.iso", std::vector<uint8_t>(300 * 2048, 0xA5));
       // The raw string passes \351 and \" to the table as written, for the reader to decode into
       // é and a quotation mark. The expected text comes from LANGUAGE 0 alone, and the empty
       // PERFORMER of track 2 gives no entry.
       WriteText(Folder / "disc.toc", R"(CD_ROM
CATALOG "0123456789012"
CD_TEXT {
  LANGUAGE_MAP {
    0: 9
    1 : 8
  }
  LANGUAGE 0 {
    TITLE "Disc"
    PERFORMER "Jos\351 \"Quoted\""
    SIZE_INFO { 1, 1, 3, 0 }
  }
  LANGUAGE 1 { TITLE "Scheibe" }
}

// Track 1: its pregap is the first second of the silence.
TRACK AUDIO
NO COPY
ISRC "USABC0000001"
CD_TEXT { LANGUAGE 0 { TITLE "One" } LANGUAGE 1 { TITLE "Eins" } }
SILENCE 00:02:00
FILE "audio.wav" 0 00:10:00
START 00:01:00

TRACK AUDIO
CD_TEXT {
  LANGUAGE 0 {
    TITLE "Two"
    PERFORMER ""
  }
}
ZERO 00:01:00
START
AUDIOFILE "audio.wav" 00:10:00

TRACK MODE1
DATAFILE "data.iso" 00:04:00
)");
       return Folder / "disc.toc";
     },
     1,
     {225, 1125, 1875},
     {false, false, true},
     2175,
     {75, 75, 0},
     0,
     [] {
       // START 00:01:00 puts the first 75 of the 150 silent sectors into track 1's pregap, so the
       // track starts at 225 with the other 75. Its 750 sectors of audio follow, then the 75 zero
       // sectors that are track 2's pregap.
       return Join({Zeros(75), Slice(PCM1, 0, 750), Zeros(75)});
     },
     {{Title, 0, u"Disc"}, {Performer, 0, u"José \"Quoted\""}, {Title, 1, u"One"}, {Title, 2, u"Two"}},
     "0123456789012",
     "USABC0000001"},
    {"cdrdao table: raw audio big-endian, and little-endian where marked SWAP",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "one.cdr", Swapped(Slice(PCM1, 0, 600)));
       WriteBytes(Folder / "two.raw", PCM2);
       // Raw audio counts as big-endian here unless marked SWAP, so one.cdr is written swapped and
       // two.raw is not. Track 1 joins all 600 sectors of the first file to 300 of the second,
       // taken from sector 75, and track 2 starts at 150 + 900 = 1050.
       WriteText(Folder / "disc.toc",
                 "CD_DA\nTRACK AUDIO\nFILE \"one.cdr\" 0\nFILE \"two.raw\" SWAP 00:01:00 00:04:00\nTRACK AUDIO\n"
                 "FILE \"two.raw\" SWAP 0 00:01:00\n");
       return Folder / "disc.toc";
     },
     1,
     {150, 1050},
     {false, false},
     1125,
     {0, 0},
     0,
     [] {
       return Join({Slice(PCM1, 0, 600), Slice(PCM2, 75, 300)});
     },
     {}},
    {"Nero image, version 2: CUEX, DAOX with stored pregaps, SINF, catalog and ISRC",
     NrgThreeTracks,
     1,
     {150, 750, 1225},
     {false, false, false},
     1525,
     {0, 0, 75},
     1,
     [] { return Slice(PCM1, 750, 475); },
     {},
     "0123456789012",
     "GBAYE0000001"},
    NrgVersion1Case("Nero image, version 1: CUES and DAOI", true),
    NrgVersion1Case("Nero image, version 1: DAOI alone", false),
    {"Nero Enhanced CD: a data session after the audio, as SINF counts them",
     NrgEnhanced,
     1,
     {150, 650, 12550},
     {false, false, true},
     12850,
     {0, 0, 0},
     1,
     [] { return Join({Slice(PCM1, 650, 500), Zeros(11400)}); },
     {}},
    {"a FLAC file whose stream header gives no length",
     [](const TTempFolder& Folder) {
       WriteFLACWithoutLength(Folder / "audio.flac", PCM2);
       // Only the last track depends on the missing length: track 2 runs from sector 300 to the
       // end of the audio, 500 sectors that have to be found by decoding.
       return Sheet(Folder, "FILE \"audio.flac\" FLAC\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:04:00\n");
     },
     1,
     {150, 450},
     {false, false},
     950,
     {0, 0},
     1,
     [] { return Slice(PCM2, 300, 500); },
     {}},
    {"Windows paths: a FILE by its absolute path, found beside the sheet; REM COMPOSER",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "Range.bin", Slice(PCM1, 0, 600));
       // The path names a drive and folders that the test does not create, so only its last part,
       // Range.bin, can match a file in the sheet's folder.
       return Sheet(Folder,
                    "REM COMPOSER \"Disc Composer\"\r\nFILE \"D:\\MP3\\Ripados\\Range.bin\" BINARY\r\n"
                    "  TRACK 01 AUDIO\r\n    REM COMPOSER \"Track Composer\"\r\n    INDEX 01 00:00:00\r\n"
                    "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n");
     },
     1,
     {150, 300},
     {false, false},
     750,
     {0, 0},
     1,
     [] { return Slice(PCM1, 150, 450); },
     {{Composer, 0, u"Disc Composer"}, {Composer, 1, u"Track Composer"}}},
    LegacySheetCase("a sheet in Windows-1251, read in it as its file's name needs", "CP1251", "01. Сторона А.bin",
                    u"Сторона А", "Сторона А"),
    LegacySheetCase("a sheet in Shift JIS (932), read in it as its file's name needs", "CP932", "01 こんにちは.bin",
                    u"こんにちは", "こんにちは"),
    LegacySheetCase("a sheet in Windows-1252 whose file's name has a letter beyond ASCII", "CP1252", "Café.bin",
                    u"Café", "Café"),
    NrgTrackAtOnceCase("Nero track at once, version 1: ETNF", false),
    NrgTrackAtOnceCase("Nero track at once, version 2: ETN2", true),
};
}

}  // namespace

std::vector<uint8_t> GeneratedZeros(uint32_t Sectors) { return std::vector<uint8_t>(size_t{Sectors} * Sector, 0); }

// The range is not checked: First + Sectors must not pass the end of PCM. Reaching it exactly is
// allowed, as with sectors 300 to 800 of PCM2.
std::vector<uint8_t> GeneratedSlice(const std::vector<uint8_t>& PCM, uint32_t First, uint32_t Sectors) {
  return {PCM.begin() + size_t{First} * Sector, PCM.begin() + size_t{First + Sectors} * Sector};
}

// GoogleTest finds this function by argument-dependent lookup and prints the case's name in place
// of a dump of its bytes.
void PrintTo(const TGeneratedImage& Case, std::ostream* Out) { *Out << Case.Name; }

// The function-local static is built once, so references to the table and its rows stay valid for
// the rest of the program.
const std::vector<TGeneratedImage>& AllGeneratedImages() {
  static const std::vector<TGeneratedImage> Cases = MakeCases();
  return Cases;
}

const TGeneratedImage& GeneratedImage(const std::string& Name) {
  const auto& Cases = AllGeneratedImages();
  // The whole name must match, and with duplicates the first row would win.
  const auto Found = std::find_if(Cases.begin(), Cases.end(), [&](const auto& Case) { return Name == Case.Name; });
  if (Found == Cases.end()) throw std::invalid_argument("no generated image named " + Name);
  return *Found;
}
