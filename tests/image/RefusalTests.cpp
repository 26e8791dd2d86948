// What the reader refuses, at once and with a message naming the image's file, the line at
// fault and the file that line names; and what it answers when a file shrinks after mounting.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/bass/image/KELOImageLayout.h"
#include "tests/image/ImageTestSupport.h"
#include "tests/image/NrgImages.h"

namespace {

struct TRefusal {
  // Also the source of the test's name, through TestName.
  const char* Name;
  // Writes the image; answers its path.
  std::function<std::string(const TTempFolder&)> Make;
  // Compared as a prefix directly after the path. Nero images have no lines, so their cases put
  // the start of the message text here. An empty string skips the check.
  std::string Line;                   // ":N:" in the message, after the image's path
  // "@" is replaced only as the first character of a text, and the order of the texts does not
  // matter.
  std::vector<std::string> Mentions;  // further texts the message holds ("@" stands for the folder)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TRefusal. A failing case then prints its name instead of its raw bytes.
void PrintTo(const TRefusal& Case, std::ostream* Out) { *Out << Case.Name; }

// 200 sectors at 75 a second last 00:02:50, the length that the cases on short files count on.
const std::vector<uint8_t> Audio = PatternPCM(7, 200);

// Expected line numbers count from the first line of Text, so a line added in front of a case's
// text shifts its ":N:".
std::string Cue(const TTempFolder& Folder, const std::string& Text) {
  WriteText(Folder / "disc.cue", Text);
  return Folder / "disc.cue";
}

std::string CueNaming(const TTempFolder& Folder, const std::string& File, const char* Type = "BINARY") {
  return Cue(Folder, "REM a comment\nFILE \"" + File + "\" " + Type + "\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
}

// A Nero image of 200 kB of sectors and one audio track, with Damage done to it before it ends.
std::string Nrg(const TTempFolder& Folder, bool Version2, const std::function<void(TNrgWriter&)>& Damage) {
  TNrgWriter Image(Version2);
  // 85 sectors of 2352 bytes are 199920 bytes, so the first chunk that Damage adds starts at byte
  // 199920. The messages below quote that number, and changing the count changes them all.
  Image.AddSectors(std::vector<uint8_t>(85 * Sector, 0));
  // Damage runs before Finish, so END! and a correct footer still follow whatever it adds.
  Damage(Image);
  WriteBytes(Folder / "disc.nrg", Image.Finish());
  return Folder / "disc.nrg";
}

using TNrgTrack = TNrgWriter::TDiscAtOnceTrack;

// The cases vary one property at a time from 44100 Hz 16-bit stereo, so the message can blame that
// one alone.
std::string WithSound(const TTempFolder& Folder, int Rate, int Channels, int Subtype) {
  WriteSound(Folder / "track.wav", SF_FORMAT_WAV, Audio, Rate, Channels, Subtype);
  return CueNaming(Folder, "track.wav", "WAVE");
}

// Opening a FIFO for reading normally waits for a writer, and no test provides one. The reader
// therefore has to look at the file's kind before a plain open, or the test hangs.
std::string Fifo(const TTempFolder& Folder, const std::string& Name) {
  // ASSERT_EQ cannot stand in a function that returns a value, so a failed mkfifo is recorded and
  // the case goes on.
  EXPECT_EQ(mkfifo((Folder / Name).c_str(), 0600), 0);
  return Folder / Name;
}

// The rows hold functions, so no file is written until a test calls Make with its own folder.
const TRefusal Refusals[] = {
    {"the sheet itself a FIFO",
     [](const TTempFolder& Folder) { return Fifo(Folder, "disc.cue"); },
     "",
     {"@/disc.cue", "is a FIFO"}},
    {"a FIFO as the audio file",
     [](const TTempFolder& Folder) {
       Fifo(Folder, "audio.bin");
       return CueNaming(Folder, "audio.bin");
     },
     ":2:",
     {"@/audio.bin", "is a FIFO", "only regular files"}},
    {"a FIFO as a table's audio file",
     [](const TTempFolder& Folder) {
       Fifo(Folder, "audio.wav");
       WriteText(Folder / "disc.toc", "CD_DA\n\nTRACK AUDIO\nFILE \"audio.wav\" 0\n");
       return Folder / "disc.toc";
     },
     ":4:",
     {"@/audio.wav", "is a FIFO"}},
    {"a directory as the audio file",
     [](const TTempFolder& Folder) {
       std::filesystem::create_directory(Folder / "audio.bin");
       return CueNaming(Folder, "audio.bin");
     },
     ":2:",
     {"@/audio.bin", "is a directory"}},
    {"a device as the audio file",
     [](const TTempFolder& Folder) { return CueNaming(Folder, "/dev/null"); },
     ":2:",
     {"\"/dev/null\" is a device"}},
    {"a missing audio file",
     [](const TTempFolder& Folder) { return CueNaming(Folder, "gone.bin"); },
     ":2:",
     {"@/gone.bin", "does not exist"}},
    {"a missing CD-Text file",
     [](const TTempFolder& Folder) {
       // The audio file exists, which leaves the CD-Text file as the one thing missing.
       WriteBytes(Folder / "audio.bin", Audio);
       return Cue(Folder, "CDTEXTFILE \"packs.cdt\"\nFILE audio.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
     },
     ":1:",
     {"@/packs.cdt", "does not exist"}},
    {"48000 Hz audio",
     [](const TTempFolder& Folder) { return WithSound(Folder, 48000, 2, SF_FORMAT_PCM_16); },
     ":2:",
     {"@/track.wav", "48000 Hz", "44100 Hz 16-bit stereo"}},
    {"mono audio",
     [](const TTempFolder& Folder) { return WithSound(Folder, 44100, 1, SF_FORMAT_PCM_16); },
     ":2:",
     {"@/track.wav", "1 channel(s)"}},
    {"58 channels in a WAVE whose header gives no length",
     [](const TTempFolder& Folder) {
       // RIFF, fmt of 58 channels, and an empty data chunk: the length is unknown until decoded.
       std::vector<uint8_t> Wave = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0,
                                    0, 1, 0, 58, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 116, 0, 16, 0, 'd', 'a', 't',
                                    'a', 0, 0, 0, 0};
       WriteBytes(Folder / "track.wav", Wave);
       return CueNaming(Folder, "track.wav", "WAVE");
     },
     ":2:",
     {"@/track.wav", "58 channel(s)"}},
    {"24-bit audio",
     [](const TTempFolder& Folder) { return WithSound(Folder, 44100, 2, SF_FORMAT_PCM_24); },
     ":2:",
     {"@/track.wav", "24-bit"}},
    {"an audio file shorter than the sheet says",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "audio.bin", Audio);
       return Cue(Folder,
                  "FILE audio.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:03:00\n");
     },
     ":5:",
     {"INDEX 01 at 00:03:00 lies past the end of", "@/audio.bin", "holds 00:02:50"}},
    {"an audio file shorter than the table says",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "audio.bin", Audio);
       // A start of 00:01:00 and a length of 00:02:00 need 75 + 150 = 225 sectors of a file of
       // 200. Either number alone would fit.
       WriteText(Folder / "disc.toc", "CD_DA\nTRACK AUDIO\nFILE \"audio.bin\" 00:01:00 00:02:00\n");
       return Folder / "disc.toc";
     },
     ":3:",
     {"@/audio.bin", "is shorter than this statement says"}},
    {"an INDEX 02 before its track's INDEX 01",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       // INDEX 02 is at frame 50 and INDEX 01 at frame 75, both inside the file, so their order is
       // the sole fault.
       return Cue(Folder, "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:01:00\nINDEX 02 00:00:50\n");
     },
     ":4:",
     {"INDEX 02 at 00:00:50 lies before INDEX 01 at 00:01:00"}},
    {"an INDEX 03 before INDEX 02",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       // INDEX 03 at frame 10 still lies after INDEX 01 at frame 0. A comparison with INDEX 01
       // alone would let it through; it has to be made with the index just before.
       return Cue(Folder, "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 02 00:01:00\nINDEX 03 00:00:10\n");
     },
     ":5:",
     {"INDEX 03 at 00:00:10 lies before INDEX 02 at 00:01:00"}},
    {"an INDEX 02 after INDEX 03",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       // The times rise here, from 0 to 75 to 85 frames, and only the numbers go back. This shows
       // that the order of numbers is checked apart from the order of times.
       return Cue(Folder, "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 03 00:01:00\nINDEX 02 00:01:10\n");
     },
     ":5:",
     {"INDEX 02 comes after INDEX 03"}},
    {"a FILE name holding a NUL",
     [](const TTempFolder& Folder) {
       // A file named "a" exists, so a reader that cut the name at the NUL would find it and mount
       // the wrong file.
       WriteBytes(Folder / "a", Audio);
       // The explicit length of 54 carries the text past the NUL; without it the string would end
       // after the letter a. It must be recounted whenever the text changes.
       return Cue(Folder, std::string("FILE \"a\0.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", 54));
     },
     ":1:",
     {"the file name holds a NUL character"}},
    {"a table's FILE name holding a NUL",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a", Audio);
       // The table holds a backslash and three digits, not a NUL byte. The NUL comes into being
       // when the reader decodes the octal escape, so the name has to be checked after decoding.
       WriteText(Folder / "disc.toc", "CD_DA\nTRACK AUDIO\nFILE \"a\\000.bin\" 0\n");
       return Folder / "disc.toc";
     },
     ":3:",
     {"the file name holds a NUL character"}},
    {"REM SESSION without a number",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       // The word "first" stands where the number belongs, and the statement is refused rather
       // than taken as an ordinary remark.
       return Cue(Folder, "REM SESSION first\nFILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
     },
     ":1:",
     {"REM SESSION needs a session number"}},
    {"REM SESSION going back",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       return Cue(Folder, "REM SESSION 02\nFILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nREM SESSION 01\n");
     },
     ":5:",
     {"REM SESSION 01 comes after session 02"}},
    {"a sheet in a code page under which no name it gives exists",
     [](const TTempFolder& Folder) {
       // This file exists under another name, so the folder is not empty and still no code page
       // leads to a match. The message concerns the whole sheet, hence the empty Line.
       WriteBytes(Folder / "other.bin", Audio);
       // "Сторона.bin" in Windows-1251, beside a file of another name.
       return Cue(Folder, "FILE \"\xD1\xF2\xEE\xF0\xEE\xED\xE0.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
     },
     "",
     {"@/disc.cue: the sheet is not UTF-8, and the files it names exist in none of the code pages Windows-1252, 1251"}},
    {"seconds of 61",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       // Multiplied out, 61 seconds would be sector 4575, past the end of the file as well. The
       // expected "MM:SS:FF" makes sure that the time's form is refused and not its position.
       return Cue(Folder, "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:61:00\n");
     },
     ":3:",
     {"MM:SS:FF"}},
    {"an INDEX number past 32 bits",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       // 4294967297 is 2 to the power 32 plus 1. Cut to 32 bits it would become 1 and pass for a
       // valid INDEX 01.
       return Cue(Folder, "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 4294967297 00:00:00\n");
     },
     ":3:",
     {"INDEX needs a number"}},
    {"TRACK 000",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       return Cue(Folder, "FILE a.bin BINARY\nTRACK 000 AUDIO\n");
     },
     ":2:",
     {"TRACK needs a number"}},
    {"TRACK before any FILE",
     [](const TTempFolder& Folder) { return Cue(Folder, "TRACK 01 AUDIO\n"); },
     ":1:",
     {"before any FILE"}},
    {"an unknown track mode",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       return Cue(Folder, "FILE a.bin BINARY\nTRACK 01 MODE3_FORM1\n");
     },
     ":2:",
     {"no mode"}},
    {"a track without INDEX 01",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       return Cue(Folder, "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTRACK 03 AUDIO\n");
     },
     ":4:",
     {"track 02 has no INDEX 01"}},
    {"a duplicate track number",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       // The first track is complete with its INDEX 01, so the repeated number is the only thing
       // to refuse.
       return Cue(Folder, "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\n");
     },
     ":4:",
     {"does not follow track 01"}},
    {"a sound file's type the reader does not take",
     [](const TTempFolder& Folder) { return CueNaming(Folder, "a.mp3", "MP3"); },
     ":2:",
     {"type MP3"}},
    {"an empty sheet", [](const TTempFolder& Folder) { return Cue(Folder, ""); }, "", {"names no TRACK"}},
    {"a table's string left open",
     [](const TTempFolder& Folder) {
       WriteText(Folder / "disc.toc", "CD_DA\nCD_TEXT {\n LANGUAGE 0 {\n  TITLE \"open\n }\n}\n");
       return Folder / "disc.toc";
     },
     ":4:",
     {"not closed"}},
    {"a table's unknown statement",
     [](const TTempFolder& Folder) {
       WriteText(Folder / "disc.toc", "CD_DA\nTRACK AUDIO\nSILENCE 00:01:00\nWHATEVER 1\n");
       return Folder / "disc.toc";
     },
     ":4:",
     {"unknown track statement \"WHATEVER\""}},
    {"a title longer than any CD-Text item",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       // 70000 characters exceed the limit of 65536 that the message states.
       return Cue(Folder,
                  "TITLE \"" + std::string(70000, 'x') + "\"\nFILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
     },
     ":1:",
     {"longer than 65536 characters"}},
    {"gaps longer than any disc",
     [](const TTempFolder& Folder) {
       WriteBytes(Folder / "a.bin", Audio);
       // One gap of 5000 minutes is 22500000 sectors and stays below 100 hours, which is 27000000.
       // The two together make 45000000, so the limit has to hold for the running sum and not just
       // for one gap.
       return Cue(Folder,
                  "FILE a.bin BINARY\nTRACK 01 AUDIO\nPREGAP 5000:00:00\nINDEX 01 00:00:00\n"
                  "TRACK 02 AUDIO\nPREGAP 5000:00:00\nINDEX 01 00:01:00\n");
     },
     "",
     {"longer than 100 hours"}},
    {"a sheet's file longer than any disc",
     [](const TTempFolder& Folder) {
       // One sector above the limit is the smallest length in whole sectors that must fail. The
       // braces widen the count first, so the multiplication is done in 64 bits.
       WriteSparse(Folder / "huge.bin", uint64_t{KELOImageMaxSectors + 1} * Sector);
       return Cue(Folder, "REM far too long\nFILE huge.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
     },
     ":2:",
     {"@/huge.bin\" is too large for a disc"}},
    {"a table's silence longer than any disc",
     [](const TTempFolder& Folder) {
       WriteText(Folder / "disc.toc", "CD_DA\nTRACK AUDIO\nSILENCE 5000:00:00\nSILENCE 5000:00:00\n");
       return Folder / "disc.toc";
     },
     ":4:",
     {"longer than 100 hours"}},
    {"neither a sheet nor a table",
     [](const TTempFolder& Folder) {
       WriteText(Folder / "disc.iso", "CD001");
       return Folder / "disc.iso";
     },
     "",
     {"not a cue sheet"}},
    {"Nero: NER5 footer, a CUEX chunk claiming 0xfffffff0 bytes",
     [](const TTempFolder& Folder) {
       // The chunk holds no data and its length field alone is false. In 32 bits 199928 +
       // 4294967280 would wrap to 199912, a place before the footer, so the end must be computed
       // more widely.
       return Nrg(Folder, true, [](TNrgWriter& Image) { Image.AddChunk("CUEX", {}, 0xfffffff0); });
     },
     ": the CUEX chunk at byte 199920 says it holds 4294967280 bytes",
     {"before the footer"}},
    {"Nero: NERO footer, a DAOI chunk claiming 0x7fffffff bytes",
     [](const TTempFolder& Folder) {
       // This is the largest signed 32-bit number, so adding the chunk's own position to it would
       // overflow that type.
       return Nrg(Folder, false, [](TNrgWriter& Image) { Image.AddChunk("DAOI", {}, 0x7fffffff); });
     },
     ": the DAOI chunk at byte 199920 says it holds 2147483647 bytes",
     {}},
    {"Nero: a chunk of a name no reader knows, claiming more than the file",
     [](const TTempFolder& Folder) {
       // An unknown chunk's length needs the same check before it is skipped: 1 << 20 is 1048576
       // bytes, and the whole image has about 200000. The message must write the unprintable bytes
       // of the name as \x escapes.
       return Nrg(Folder, true, [](TNrgWriter& Image) { Image.AddChunk(std::string("\x01TX\xFF", 4), {}, 1 << 20); });
     },
     ": the \\x01TX\\xFF chunk",
     {}},
    {"Nero: no footer",
     [](const TTempFolder& Folder) {
       // The file is long enough to hold a footer, but its last bytes are zeros and name neither
       // version.
       WriteBytes(Folder / "disc.nrg", std::vector<uint8_t>(3 * Sector, 0));
       return Folder / "disc.nrg";
     },
     ": no Nero footer",
     {}},
    {"Nero: the footer points past itself",
     [](const TTempFolder& Folder) {
       std::vector<uint8_t> Bytes(Sector, 0);
       // The string ends at the first NUL of the literal, so this loop adds 8 bytes: the name and
       // the upper half of the offset.
       for (const char Letter : std::string("NER5\x7F\xFF\xFF\xFF\0\0\0\0")) Bytes.push_back(static_cast<uint8_t>(Letter));
       // Adds the four zero bytes that the string lost and completes the 12-byte footer. The
       // offset is then 0x7FFFFFFF00000000, which is still positive as a signed 64-bit number, so
       // a test for negative values would miss it.
       Bytes.resize(Sector + 12);
       WriteBytes(Folder / "disc.nrg", Bytes);
       return Folder / "disc.nrg";
     },
     ": the footer places the chunks at byte 9223372032559808512",
     {}},
    {"Nero: a chunk swallowing END!",
     [](const TTempFolder& Folder) { return Nrg(Folder, true, [](TNrgWriter& Image) { Image.AddChunk("MTYP", {}, 8); }); },
     ": the chunks run into the footer without an END! chunk",
     {}},
    {"Nero: a DAOX chunk of no whole track entries",
     [](const TTempFolder& Folder) {
       // After the 22 bytes of the header 8 remain, while one version 2 entry takes 42.
       return Nrg(Folder, true, [](TNrgWriter& Image) { Image.AddChunk("DAOX", std::vector<uint8_t>(30, 0)); });
     },
     ": the DAOX chunk at byte 199920 holds 30 bytes, not a header and whole track entries",
     {}},
    {"Nero: a track reaching past the sectors",
     [](const TTempFolder& Folder) {
       return Nrg(Folder, true, [](TNrgWriter& Image) {
         // The track ends at 86 * 2352 = 202272, one sector beyond the 85 that the image holds.
         Image.AddDiscAtOnce("", 1, {TNrgTrack{7, 2352, 0, 0, 86 * Sector}});
       });
     },
     ": the DAOX chunk at byte 199920 places track 01 up to byte 202272, past the image's sectors",
     {}},
    {"Nero: offsets out of order",
     [](const TTempFolder& Folder) {
       return Nrg(Folder, false, [](TNrgWriter& Image) {
         // Index0 lies at sector 10 and Index1 at 0. All three offsets are inside the image, so
         // only their order is wrong.
         Image.AddDiscAtOnce("", 1, {TNrgTrack{7, 2352, 10 * Sector, 0, 20 * Sector}});
       });
     },
     ": the DAOI chunk at byte 199920 gives track 01 offsets out of order",
     {}},
    {"Nero: a mode no reader knows",
     [](const TTempFolder& Folder) {
       return Nrg(Folder, true, [](TNrgWriter& Image) {
         // 0x42 is the 66 that the message gives in decimal.
         Image.AddDiscAtOnce("", 1, {TNrgTrack{0x42, 2352, 0, 0, 20 * Sector}});
       });
     },
     ": the DAOX chunk at byte 199920 gives track 01 a mode this reader does not know (66)",
     {}},
    {"Nero: a sector size its mode does not store",
     [](const TTempFolder& Folder) {
       return Nrg(Folder, true, [](TNrgWriter& Image) {
         // The end is a multiple of 2048, so the track divides evenly into sectors of that size.
         // What is refused is the size together with mode 7, which is audio.
         Image.AddDiscAtOnce("", 1, {TNrgTrack{7, 2048, 0, 0, 20 * 2048}});
       });
     },
     ": the DAOX chunk at byte 199920 gives track 01 sectors of 2048 bytes",
     {}},
    {"Nero: track at once, the second track placed inside the first",
     [](const TTempFolder& Folder) {
       return Nrg(Folder, true, [](TNrgWriter& Image) {
         // In the file the tracks lie apart, at sectors 0 to 40 and 40 to 80. On the disc the
         // second starts at 30, before the 40 sectors of the first are over.
         Image.AddTrackAtOnce({{0, 40 * Sector, 7, 0}, {40 * Sector, 40 * Sector, 7, 30}});
       });
     },
     ": track 02 starts before the track ahead of it ends",
     {}},
    {"Nero: sessions counting other tracks than the image holds",
     [](const TTempFolder& Folder) {
       return Nrg(Folder, true, [](TNrgWriter& Image) {
         // The track itself is valid, so the reader gets as far as comparing the number of tracks
         // with the session's count.
         Image.AddDiscAtOnce("", 1, {TNrgTrack{7, 2352, 0, 0, 20 * Sector}});
         Image.AddSession(2);
       });
     },
     ": its SINF chunks count 2 tracks, but it holds 1",
     {}},
    {"Nero: CD-Text packs that are none",
     [](const TTempFolder& Folder) {
       // A CD-Text pack is 18 bytes long, so 5 bytes cannot hold even one.
       return Nrg(Folder, true, [](TNrgWriter& Image) { Image.AddChunk("CDTX", {1, 2, 3, 4, 5}); });
     },
     ": the CDTX chunk at byte 199920 holds no CD-Text",
     {}},
    {"Nero: no track",
     [](const TTempFolder& Folder) { return Nrg(Folder, true, [](TNrgWriter& Image) { Image.AddSession(0); }); },
     ": describes no track",
     {}},
};

class Refused : public ::testing::TestWithParam<TRefusal> {};

// Make prepares the folder, a single open is timed, and the message is then compared with the row.
// The checks are EXPECTs, so one run shows everything that is wrong with a case.
TEST_P(Refused, AtOnceNamingTheFileAndTheLine) {
  const TRefusal& Case = GetParam();
  TTempFolder Folder;
  const std::string Path = Case.Make(Folder);
  // Joining a one-letter name and cutting off its last two characters, "/x", leaves the folder's
  // path without a slash. "@/disc.cue" then expands to the full path.
  const std::string Where = (Folder / "x").substr(0, (Folder / "x").size() - 2);
  // The clock starts after Make, so the time spent writing large files does not count.
  const auto Began = std::chrono::steady_clock::now();
  const TKELOImageOpened Opened = OpenKELOImage(Path);
  // The bound catches an open that waits or reads too much before it refuses. It is checked after
  // the call returns, so it cannot end one that hangs.
  EXPECT_LT(std::chrono::steady_clock::now() - Began, std::chrono::seconds(1));
  EXPECT_FALSE(Opened.Image);
  const std::string& Message = Opened.Message;
  if (!Case.Line.empty()) {
    // rfind with position 0 can match only at the very start, so the message has to begin with the
    // path and the expected text.
    EXPECT_EQ(Message.rfind(Path + Case.Line, 0), 0u) << Message;
  }
  // Taken by value because the "@" is replaced in the copy, while the row stays as it is.
  for (std::string Mention : Case.Mentions) {
    if (Mention[0] == '@') Mention = Where + Mention.substr(1);
    EXPECT_NE(Message.find(Mention), std::string::npos) << "\"" << Mention << "\" not in: " << Message;
  }
}

// GoogleTest wants unique test names of letters, digits and underscores, so two rows must still
// differ after TestName has converted them.
INSTANTIATE_TEST_SUITE_P(Images, Refused, ::testing::ValuesIn(Refusals),
                         [](const auto& Info) { return TestName(Info.param.Name); });

// A file that shrinks after mounting: what it still holds reads, the rest is unreadable.
TEST(ShrunkFiles, AnswerUnreadableSectorsForWhatIsGone) {
  // The same bytes are served once as raw sectors and once through the sound file's decoder, and
  // both must report the loss alike.
  for (const char* Type : {"BINARY", "WAVE"}) {
    SCOPED_TRACE(Type);
    TTempFolder Folder;
    // Hides the shared sample data of the same name. The file is called audio.bin even for WAVE,
    // so the sheet's type tells the reader what it holds.
    const std::string Audio = Folder / "audio.bin";
    const std::vector<uint8_t> PCM = PatternPCM(9, 400);
    if (std::string(Type) == "WAVE")
      WriteSound(Audio, SF_FORMAT_WAV, PCM);
    else
      WriteBytes(Audio, PCM);
    WriteText(Folder / "disc.cue", std::string("FILE audio.bin ") + Type + "\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    const auto Image = Mount(Folder / "disc.cue");
    ASSERT_TRUE(Image);
    // This has to come after Mount, so the image still counts 400 sectors. The cut takes 200
    // sectors off the end, and a WAVE header at the front stays whole.
    std::filesystem::resize_file(Audio, std::filesystem::file_size(Audio) - 200 * Sector);
    std::vector<uint8_t> Bytes(2 * Sector);
    EXPECT_EQ(Image->Read(0, 2, Bytes.data()), TKELOImageReadResult::Done);
    // Checks the bytes as well, since the result code alone would not show wrong data.
    EXPECT_TRUE(std::equal(Bytes.begin(), Bytes.end(), PCM.begin()));
    // 398 + 2 is exactly the mounted length of 400, so the request is within range and fails
    // because the data is gone.
    EXPECT_EQ(Image->Read(398, 2, Bytes.data()), TKELOImageReadResult::Unreadable);
  }
}

}  // namespace
