// Disc images made by the tests, mounted as drives and read through the vendor's BASSCD calls:
// tracks and lengths, every byte of every track, seeks, CD-Text, identifiers, the settings the
// plugin makes, letters and description files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/bass/exports/KELOSimBASS.h"
#include "platform/bass/exports/KELOSimControl.h"
#include "platform/bass/sources/KELOSimDiscID.h"
#include "tests/image_drives/ImageDriveTestSupport.h"

namespace {

constexpr DWORD AllBits = 0xFFFFFFFFu;

// The main image, in sectors of the .bin: a hidden start before track 1 (INDEX 00 at 0, INDEX 01
// at 3 s), track 2 with a pregap of its own, a data track in the middle, and a last audio track of
// an odd length.
constexpr int32_t Track1 = 225, Track2Pregap = 1000, Track2 = 1037, DataTrack = 1500, Track4 = 1800, BinEnd = 2345;
const int32_t AudioStarts[] = {Track1, Track2, -1, Track4};
const int32_t AudioSectors[] = {Track2 - Track1, DataTrack - Track2, -1, BinEnd - Track4};

std::string MainSheet() {
  // Written in Windows-1252, as sheets that are not UTF-8 mostly are.
  return "TITLE \"Caf\xE9 Sessions\"\r\n"
         "PERFORMER \"The Testers\"\r\n"
         "GENRE \"Ambient\"\r\n"
         "FILE \"disc.bin\" BINARY\r\n"
         "  TRACK 01 AUDIO\r\n"
         "    TITLE \"Hidden Start\"\r\n"
         "    PERFORMER \"First Performer\"\r\n"
         "    INDEX 00 00:00:00\r\n"
         "    INDEX 01 " + MSF(Track1) + "\r\n"
         "  TRACK 02 AUDIO\r\n"
         "    TITLE \"Second \x80uro\"\r\n"
         "    INDEX 00 " + MSF(Track2Pregap) + "\r\n"
         "    INDEX 01 " + MSF(Track2) + "\r\n"
         "  TRACK 03 MODE1/2352\r\n"
         "    INDEX 01 " + MSF(DataTrack) + "\r\n"
         "  TRACK 04 AUDIO\r\n"
         "    TITLE \"Fourth\"\r\n"
         "    INDEX 01 " + MSF(Track4) + "\r\n";
}

class ImageDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    KELOSim_Reset();
    ASSERT_NE(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
  }
  void TearDown() override { KELOSim_Reset(); }

  // The main image, mounted at Letter.
  std::string MountMain(int32_t Letter = LetterD, const std::string& Name = "disc") {
    WriteBin(Folder / (Name + ".bin"), BinEnd);
    std::string Sheet = MainSheet();
    if (Name != "disc") Sheet.replace(Sheet.find("disc.bin"), 8, Name + ".bin");
    WriteText(Folder / (Name + ".cue"), Sheet);
    Mount(Letter, Folder / (Name + ".cue"));
    return Folder / (Name + ".cue");
  }

  // A stream on a track of drive 0; fails the test when it cannot be made.
  static DWORD Stream(DWORD Track, DWORD Drive = 0) {
    const DWORD Handle = BASS_CD_StreamCreate(Drive, Track, BASS_STREAM_DECODE);
    EXPECT_NE(Handle, 0u) << "error " << BASS_ErrorGetCode();
    return Handle;
  }

  // The whole of a track, read by a stream of its own in pieces of Chunk bytes.
  static std::vector<uint8_t> ReadTrack(DWORD Track, DWORD Drive = 0, uint32_t Chunk = 16384) {
    const DWORD Handle = Stream(Track, Drive);
    std::vector<uint8_t> Data = ReadToEnd(Handle, Chunk);
    BASS_StreamFree(Handle);
    return Data;
  }

  TTempFolder Folder;
};

TEST_F(ImageDrive, TracksLengthsAndTheDataTrack) {
  MountMain();
  BASS_CD_INFO Info{};
  ASSERT_NE(BASS_CD_GetInfo(0, &Info), 0);
  EXPECT_EQ(Info.letter, LetterD);
  EXPECT_STREQ(Info.vendor, "Disc image");
  EXPECT_STREQ(Info.product, "disc.cue");
  EXPECT_EQ(BASS_CD_GetInfo(1, &Info), 0);

  EXPECT_EQ(BASS_CD_GetTracks(0), 4u);
  for (DWORD Track = 0; Track < 4; ++Track) {
    SCOPED_TRACE(Track);
    if (AudioSectors[Track] < 0) {
      EXPECT_EQ(BASS_CD_GetTrackLength(0, Track), AllBits);
      EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAUDIO);
      EXPECT_EQ(BASS_CD_StreamCreate(0, Track, BASS_STREAM_DECODE), 0u);
      EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAUDIO);
      continue;
    }
    // The hidden start belongs to no track; track 2's pregap is the end of track 1.
    EXPECT_EQ(BASS_CD_GetTrackLength(0, Track), static_cast<DWORD>(AudioSectors[Track] * Sector));
    const DWORD Handle = Stream(Track);
    EXPECT_EQ(BASS_ChannelGetLength(Handle, BASS_POS_BYTE), QWORD(AudioSectors[Track]) * Sector);
    BASS_StreamFree(Handle);
  }
  EXPECT_EQ(BASS_CD_GetTrackLength(0, 4), AllBits);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_CDTRACK);
}

TEST_F(ImageDrive, EveryTrackReadsBackByteForByte) {
  MountMain();
  // Read sizes of the player, of one sector, of many whole sectors and of sizes that cut sectors
  // anywhere.
  for (const uint32_t Chunk : {16384u, 2352u, 100u * 2352u, 1000u, 2353u}) {
    for (const DWORD Track : {0u, 1u, 3u}) {
      SCOPED_TRACE(testing::Message() << "track " << Track << ", reads of " << Chunk);
      const DWORD Handle = Stream(Track);
      const std::vector<uint8_t> Data = ReadToEnd(Handle, Chunk);
      ASSERT_EQ(Data.size(), size_t(AudioSectors[Track]) * Sector);
      EXPECT_TRUE(MatchesImage(uint64_t(AudioStarts[Track]) * Sector, Data.data(), Data.size()));
      uint8_t Byte;
      EXPECT_EQ(BASS_ChannelGetData(Handle, &Byte, 1), AllBits);
      EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
      BASS_StreamFree(Handle);
    }
  }
}

TEST_F(ImageDrive, SeeksLandOnWholeSampleFrames) {
  MountMain();
  const DWORD Handle = Stream(3);
  const QWORD Length = QWORD(AudioSectors[3]) * Sector;
  const uint64_t TrackOffset = uint64_t(Track4) * Sector;
  // Sector edges, the edges of what one read of the image fetches (32 sectors), odd bytes, the end.
  for (const QWORD Position : {QWORD{0}, QWORD{1}, QWORD{2351}, QWORD{2352}, QWORD{2353}, QWORD{32 * 2352 - 1},
                               QWORD{32 * 2352}, QWORD{Length / 2 + 3}, QWORD{Length - 4}, QWORD{Length - 1},
                               QWORD{100}}) {
    SCOPED_TRACE(Position);
    ASSERT_NE(BASS_ChannelSetPosition(Handle, Position, BASS_POS_BYTE), 0);
    const QWORD Landed = Position / 4 * 4;
    EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), Landed);
    std::vector<uint8_t> Data(5000);
    const DWORD Got = BASS_ChannelGetData(Handle, Data.data(), 5000);
    ASSERT_EQ(Got, std::min<QWORD>(5000, Length - Landed));
    EXPECT_TRUE(MatchesImage(TrackOffset + Landed, Data.data(), Got));
    EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), Landed + Got);
  }
  ASSERT_NE(BASS_ChannelSetPosition(Handle, Length, BASS_POS_BYTE), 0);
  uint8_t Byte;
  EXPECT_EQ(BASS_ChannelGetData(Handle, &Byte, 1), AllBits);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
  EXPECT_EQ(BASS_ChannelSetPosition(Handle, Length + 1, BASS_POS_BYTE), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
}

// The native build's ANSI code page is UTF-8: every letter of a sheet reaches the tag list.
TEST_F(ImageDrive, CDTextIsTheTagListInUTF8) {
  MountMain();
  EXPECT_EQ(TagList(0), (std::vector<std::string>{"TITLE0=Caf\xC3\xA9 Sessions", "PERFORMER0=The Testers",
                                                   "GENRE0=Ambient", "TITLE1=Hidden Start", "PERFORMER1=First Performer",
                                                   "TITLE2=Second \xE2\x82\xACuro", "TITLE4=Fourth"}));

  // Sheets come in UTF-8 as often as in Windows-1252; either way no letter is lost.
  const struct {
    const char* Case;
    std::string Written;
    std::string Delivered;
  } Texts[] = {
      {"Windows-1252", "Caf\xE9 \x80 \x8A", "Caf\xC3\xA9 \xE2\x82\xAC \xC5\xA0"},
      {"UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC \xC5\xA0", "Caf\xC3\xA9 \xE2\x82\xAC \xC5\xA0"},
      {"UTF-8 outside Windows-1252", "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE8\x9C\x83", "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE8\x9C\x83"},
      {"plain ASCII", "Plain Title", "Plain Title"},
  };
  int32_t Letter = LetterE;
  for (const auto& Text : Texts) {
    SCOPED_TRACE(Text.Case);
    const std::string Name = "text" + std::to_string(Letter);
    WriteBin(Folder / (Name + ".bin"), 300);
    WriteText(Folder / (Name + ".cue"), "FILE \"" + Name + ".bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"" +
                                            Text.Written + "\"\n    INDEX 01 00:00:00\n");
    Mount(Letter, Folder / (Name + ".cue"));
    EXPECT_EQ(TagList(static_cast<uint32_t>(Letter - LetterD)), std::vector<std::string>{"TITLE1=" + Text.Delivered});
    ++Letter;
  }

  // A disc without CD-Text has none to give.
  WriteBin(Folder / "plain.bin", 300);
  WriteText(Folder / "plain.cue", "FILE \"plain.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  Mount(Letter, Folder / "plain.cue");
  EXPECT_EQ(TagList(static_cast<uint32_t>(Letter - LetterD)), std::nullopt);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
}

TEST_F(ImageDrive, IdentifiersAreThoseOfTheDiscTheSheetDescribes) {
  MountMain();
  // Frames from 00:00:00 are sectors + 150; the hidden start moves track 1 to 375.
  const TKELOSimTOC Pressed{1, {375, 1187, 1650, 1950}, {false, false, true, false}, BinEnd + 150};
  // Seconds 5, 15, 22, 26: digit sums 5 + 6 + 4 + 8 = 23; 2495 / 75 - 5 = 28 seconds; 4 tracks.
  // BASSCD answers the query form: the id, the tracks, their frames and 2495 / 75 = 33 seconds.
  EXPECT_STREQ(BASS_CD_GetID(0, BASS_CDID_CDDB), "17001c04 4 375 1187 1650 1950 33");
  EXPECT_EQ(KELOSimCDDBID(Pressed), "17001c04");
  EXPECT_EQ(KELOSimCDDBQuery(Pressed), "17001c04 4 375 1187 1650 1950 33");
  const char* MusicBrainz = BASS_CD_GetID(0, BASS_CDID_MUSICBRAINZ);
  ASSERT_NE(MusicBrainz, nullptr);
  EXPECT_EQ(std::string(MusicBrainz), KELOSimMusicBrainzID(Pressed));
  EXPECT_EQ(std::strlen(MusicBrainz), 28u);
  EXPECT_EQ(BASS_CD_GetID(0, 3), nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
}

// An Enhanced CD as an image: the audio, then the data session right after it in the file. The
// disc it stands for has the session gap before the data track, so the identifiers are the
// published ones of that disc (a one-track disc with a data track of 164721 sectors) and the audio
// track ends where the audio does. Also with the gap written into the sheet as a pregap.
TEST_F(ImageDrive, AnEnhancedCDImageHasTheSessionGap) {
  constexpr int32_t Audio = 90778, Data = 164721;
  const struct {
    const char* Case;
    const char* DataPregap;
  } Sheets[] = {{"gap left out", ""}, {"gap as the data track's pregap", "    PREGAP 02:32:00\n"}};
  int32_t Letter = LetterD;
  for (const auto& Sheet : Sheets) {
    SCOPED_TRACE(Sheet.Case);
    const std::string Name = "enhanced" + std::to_string(Letter);
    const std::vector<std::pair<uint64_t, uint64_t>> Filled = {{0, 2}, {Audio - 2, 2}};
    WriteSparseBin(Folder / (Name + ".bin"), Audio + Data, Filled);
    WriteText(Folder / (Name + ".cue"), "FILE \"" + Name + ".bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                        "  TRACK 02 MODE1/2352\n" + Sheet.DataPregap + "    INDEX 01 " + MSF(Audio) + "\n");
    Mount(Letter, Folder / (Name + ".cue"));
    const auto Drive = static_cast<DWORD>(Letter - LetterD);
    EXPECT_STREQ(BASS_CD_GetID(Drive, BASS_CDID_CDDB), "100de602 2 150 102328 3560");
    EXPECT_STREQ(BASS_CD_GetID(Drive, BASS_CDID_MUSICBRAINZ), "ZvhSySPNhWlmkC1x3pEYDnMyoho-");
    EXPECT_EQ(BASS_CD_GetTracks(Drive), 2u);
    EXPECT_EQ(BASS_CD_GetTrackLength(Drive, 0), DWORD{Audio} * Sector);
    EXPECT_EQ(BASS_CD_GetTrackLength(Drive, 1), AllBits);

    const DWORD Handle = Stream(0, Drive);
    std::vector<uint8_t> Bytes(2 * Sector);
    ASSERT_EQ(BASS_ChannelGetData(Handle, Bytes.data(), 2 * Sector), DWORD{2} * Sector);
    EXPECT_TRUE(MatchesImage(0, Bytes.data(), Bytes.size()));
    ASSERT_NE(BASS_ChannelSetPosition(Handle, QWORD{Audio - 2} * Sector, BASS_POS_BYTE), 0);
    ASSERT_EQ(BASS_ChannelGetData(Handle, Bytes.data(), 3 * Sector), DWORD{2} * Sector);
    EXPECT_TRUE(MatchesImage(uint64_t{Audio - 2} * Sector, Bytes.data(), Bytes.size()));
    BASS_StreamFree(Handle);
    ++Letter;
  }
}

// Silence a sheet puts before a track without storing it (PREGAP) is on the disc: it moves the
// track, and the identifiers with it, and the track before reads it as zeros.
TEST_F(ImageDrive, PregapsTheSheetLeavesOutArePartOfTheDisc) {
  WriteBin(Folder / "gaps.bin", 600);
  WriteText(Folder / "gaps.cue",
            "FILE \"gaps.bin\" BINARY\n  TRACK 01 AUDIO\n    PREGAP 00:04:00\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    PREGAP 00:01:00\n    INDEX 01 00:04:00\n");
  Mount(LetterD, Folder / "gaps.cue");
  // Track 1 at 300 + 150; track 2 after 300 stored sectors and 75 silent ones, at 825.
  const TKELOSimTOC Pressed{1, {450, 825}, {false, false}, 1125};
  EXPECT_EQ(std::string(BASS_CD_GetID(0, BASS_CDID_CDDB)), KELOSimCDDBQuery(Pressed));
  EXPECT_EQ(std::string(BASS_CD_GetID(0, BASS_CDID_MUSICBRAINZ)), KELOSimMusicBrainzID(Pressed));
  ASSERT_EQ(BASS_CD_GetTrackLength(0, 0), DWORD{375} * Sector);
  ASSERT_EQ(BASS_CD_GetTrackLength(0, 1), DWORD{300} * Sector);

  const std::vector<uint8_t> First = ReadTrack(0);
  ASSERT_EQ(First.size(), size_t{375} * Sector);
  EXPECT_TRUE(MatchesImage(0, First.data(), size_t{300} * Sector));
  EXPECT_EQ(std::count(First.begin() + 300 * Sector, First.end(), 0), 75 * Sector);
  const std::vector<uint8_t> Second = ReadTrack(1);
  ASSERT_EQ(Second.size(), size_t{300} * Sector);
  EXPECT_TRUE(MatchesImage(uint64_t{300} * Sector, Second.data(), Second.size()));
}

// One stream per drive, as the plugin expects of BASSCD: a new one frees the old one only when
// BASS_CONFIG_CD_FREEOLD says so; other drives are not affected.
TEST_F(ImageDrive, OneStreamPerDriveUnlessFreeOld) {
  MountMain(LetterD, "disc");
  MountMain(LetterE, "other");
  const DWORD First = Stream(0);
  const DWORD OnE = Stream(0, 1);
  EXPECT_EQ(BASS_CD_StreamCreate(0, 1, BASS_STREAM_DECODE), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);

  ASSERT_NE(BASS_SetConfig(BASS_CONFIG_CD_FREEOLD, 1), 0);
  const DWORD Second = Stream(1);
  uint8_t Byte;
  EXPECT_EQ(BASS_ChannelGetData(First, &Byte, 1), AllBits);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  EXPECT_EQ(BASS_ChannelGetData(Second, &Byte, 1), 1u);
  EXPECT_EQ(BASS_ChannelGetData(OnE, &Byte, 1), 1u);
  EXPECT_EQ(KELOSim_GetLiveStreams(), 2);
}

// A sector that cannot be read: silence in its place with BASS_CONFIG_CD_SKIPERROR, so the track
// keeps its length; without it a failed read that does not move, while the sectors before it still
// read.
TEST_F(ImageDrive, ReadErrorsBecomeSilenceWhenSkipped) {
  MountMain();
  // The .bin loses its last 100 sectors after the image was mounted.
  constexpr int32_t Lost = 100;
  std::filesystem::resize_file(Folder / "disc.bin", uint64_t{BinEnd - Lost} * Sector);
  const QWORD Readable = QWORD(AudioSectors[3] - Lost) * Sector;

  ASSERT_NE(BASS_SetConfig(BASS_CONFIG_CD_RETRY, 0), 0);
  ASSERT_NE(BASS_SetConfig(BASS_CONFIG_CD_SKIPERROR, 1), 0);
  // Reads of the player's size, and of whole sectors that reach past the loss in one read.
  for (const uint32_t Chunk : {16384u, 150u * Sector}) {
    SCOPED_TRACE(testing::Message() << "reads of " << Chunk);
    const int64_t SkippedBefore = KELOSim_GetSkippedSectors();
    const std::vector<uint8_t> Data = ReadTrack(3, 0, Chunk);
    ASSERT_EQ(Data.size(), size_t(AudioSectors[3]) * Sector);
    EXPECT_TRUE(MatchesImage(uint64_t(Track4) * Sector, Data.data(), Readable));
    EXPECT_EQ(std::count(Data.begin() + static_cast<ptrdiff_t>(Readable), Data.end(), 0), Lost * Sector);
    EXPECT_EQ(KELOSim_GetSkippedSectors() - SkippedBefore, Lost);
  }

  ASSERT_NE(BASS_SetConfig(BASS_CONFIG_CD_SKIPERROR, 0), 0);
  const DWORD Handle = Stream(3);
  std::vector<uint8_t> Buffer(Sector);
  ASSERT_NE(BASS_ChannelSetPosition(Handle, Readable, BASS_POS_BYTE), 0);
  EXPECT_EQ(BASS_ChannelGetData(Handle, Buffer.data(), Sector), AllBits);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), Readable);
  ASSERT_NE(BASS_ChannelSetPosition(Handle, Readable - Sector, BASS_POS_BYTE), 0);
  EXPECT_EQ(BASS_ChannelGetData(Handle, Buffer.data(), Sector), DWORD{Sector});
  EXPECT_TRUE(MatchesImage(uint64_t(Track4) * Sector + Readable - Sector, Buffer.data(), Sector));
}

TEST_F(ImageDrive, LettersFromDOnAndWhatCannotBeMounted) {
  const std::string Sheet = MountMain(-1);
  MountMain(-1, "second");
  BASS_CD_INFO Info{};
  ASSERT_NE(BASS_CD_GetInfo(1, &Info), 0);
  EXPECT_EQ(Info.letter, LetterE);
  EXPECT_EQ(KELOSim_AddDrive(LetterF, "ACME", "CD", "1"), 2);
  EXPECT_EQ(KELOSim_AddImageDrive(-1, Sheet.c_str(), nullptr, 0), 3);  // G, after the simulated F
  // Image drives hold their own disc.
  const int32_t Lengths[] = {2352};
  EXPECT_EQ(KELOSim_InsertDisc(LetterD, 1, Lengths), 0);
  EXPECT_EQ(KELOSim_EjectDisc(LetterD), 0);

  WriteText(Folder / "nobin.cue", "FILE \"nobin.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  WriteText(Folder / "empty.cue", "");
  WriteBin(Folder / "empty.bin", 10);
  WriteText(Folder / "backwards.cue", "FILE \"backwards.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:02:00\n"
                                      "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n");
  WriteBin(Folder / "backwards.bin", 300);
  const struct {
    const char* Case;
    int32_t Letter;
    std::string Path;
    const char* Reason;
  } Refused[] = {
      {"letter taken", LetterD, Sheet, "drive D exists already"},
      {"letter past Z", 26, Sheet, "drive letters are 0 (A) to 25 (Z)"},
      {"no such file", -1, Folder / "missing.cue", "missing.cue\" does not exist"},
      {"sheet without its .bin", -1, Folder / "nobin.cue", "nobin.cue:1: the file"},
      {"sheet without tracks", -1, Folder / "empty.cue", "empty.cue: the sheet names no TRACK"},
      {"tracks out of order", -1, Folder / "backwards.cue", "backwards.cue:4: track 02 starts before"},
  };
  for (const auto& Case : Refused) {
    SCOPED_TRACE(Case.Case);
    char Error[512] = "unchanged";
    EXPECT_EQ(KELOSim_AddImageDrive(Case.Letter, Case.Path.c_str(), Error, sizeof Error), -1);
    EXPECT_NE(std::string(Error).find(Case.Reason), std::string::npos) << Error;
  }
  EXPECT_EQ(KELOSim_GetDriveCount(), 4);
}

TEST_F(ImageDrive, DescriptionFilesMountImages) {
  MountMain(LetterD);  // writes disc.cue and disc.bin
  KELOSim_Reset();
  WriteText(Folder / "drives.txt", "drive D ACME \"CD-ROM\" 1.0\ndisc\naudio 2s\n# beside this file\nimage F disc.cue\n");
  char Error[512];
  ASSERT_EQ(KELOSim_LoadDescriptionFile((Folder / "drives.txt").c_str(), Error, sizeof Error), 1) << Error;
  BASS_CD_INFO Info{};
  ASSERT_NE(BASS_CD_GetInfo(1, &Info), 0);
  EXPECT_EQ(Info.letter, LetterF);
  EXPECT_EQ(BASS_CD_GetTracks(1), 4u);
  EXPECT_STREQ(BASS_CD_GetID(1, BASS_CDID_CDDB), "17001c04 4 375 1187 1650 1950 33");

  // All or nothing: a bad image, or a disc for an image drive, adds no drive at all.
  const struct {
    const char* Text;
    const char* Message;
  } Refused[] = {
      {"drive G A B C\nimage H missing.cue\n", "drives.txt:2: "},
      {"image G disc.cue\ndisc\n", "drives.txt:2: an image drive holds the image's disc"},
      {"image G disc.cue\naudio 2s\n", "drives.txt:2: 'audio' needs a disc line before it"},
      {"image G\n", "drives.txt:1: expected: image LETTER PATH"},
      {"image F disc.cue\n", "drives.txt:1: drive F exists already"},
  };
  for (const auto& Case : Refused) {
    SCOPED_TRACE(Case.Text);
    WriteText(Folder / "drives.txt", Case.Text);
    ASSERT_EQ(KELOSim_LoadDescriptionFile((Folder / "drives.txt").c_str(), Error, sizeof Error), 0);
    EXPECT_NE(std::string(Error).find(Case.Message), std::string::npos) << Error;
    EXPECT_EQ(KELOSim_GetDriveCount(), 2);
  }
}

// A cdrdao table of contents with its CD-Text: its file names are relative to its own folder, and
// raw audio marked SWAP is little-endian (unmarked it is big-endian, cdrdao's default).
TEST_F(ImageDrive, CdrdaoTableOfContents) {
  const std::string Raw = "audio.raw";
  WriteBin(Folder / Raw, 1000);
  WriteText(Folder / "disc.toc",
            "CD_DA\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Toc Album\"\n    PERFORMER \"Toc Artist\"\n  }\n}\n"
            "TRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"One\"\n    PERFORMER \"Solo\"\n  }\n}\n"
            "FILE \"" + Raw + "\" SWAP 0 00:05:00\n"
            "TRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Two\"\n  }\n}\n"
            "FILE \"" + Raw + "\" SWAP 00:05:00 00:08:25\n");
  Mount(LetterD, Folder / "disc.toc");
  EXPECT_EQ(BASS_CD_GetTracks(0), 2u);
  EXPECT_EQ(BASS_CD_GetTrackLength(0, 0), DWORD{375} * Sector);
  EXPECT_EQ(BASS_CD_GetTrackLength(0, 1), DWORD{625} * Sector);
  EXPECT_EQ(TagList(0), (std::vector<std::string>{"TITLE0=Toc Album", "PERFORMER0=Toc Artist", "TITLE1=One",
                                                   "PERFORMER1=Solo", "TITLE2=Two"}));
  const std::vector<uint8_t> Data = ReadTrack(1);
  ASSERT_EQ(Data.size(), size_t{625} * Sector);
  EXPECT_TRUE(MatchesImage(uint64_t{375} * Sector, Data.data(), Data.size()));
}

TEST_F(ImageDrive, SystemDrivesAreAddedOnce) {
  const int32_t Found = KELOSim_AddSystemDrives();
  EXPECT_GE(Found, 0);
  EXPECT_EQ(KELOSim_GetDriveCount(), Found);
  EXPECT_EQ(KELOSim_AddSystemDrives(), 0);
  EXPECT_EQ(KELOSim_GetDriveCount(), Found);
  for (int32_t Index = 0; Index < Found; ++Index) {
    BASS_CD_INFO Info{};
    ASSERT_NE(BASS_CD_GetInfo(static_cast<DWORD>(Index), &Info), 0);
    EXPECT_EQ(Info.letter, LetterD + Index);
  }
}

}  // namespace
