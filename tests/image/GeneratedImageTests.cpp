// Images the tests make: a short sheet or table and the files it names, each mounted and compared
// with the disc it describes: the tracks, their places and lengths, the CD-Text, and every byte
// of one track.
#include <gtest/gtest.h>

#include "tests/image/GeneratedImages.h"

namespace {

using enum TKELOImageTextKind;

const std::vector<uint8_t> PCM1 = PatternPCM(1, 3000);

std::vector<uint8_t> Slice(const std::vector<uint8_t>& PCM, uint32_t First, uint32_t Sectors) {
  return GeneratedSlice(PCM, First, Sectors);
}

class GeneratedImages : public ::testing::TestWithParam<TGeneratedImage> {};

TEST_P(GeneratedImages, TracksTextAndEveryByteOfATrack) {
  const TGeneratedImage& Case = GetParam();
  TTempFolder Folder;
  const auto Image = Mount(Case.Make(Folder));
  ASSERT_TRUE(Image);

  const TKELOImageTOC TOC = Image->TOC();
  EXPECT_EQ(TOC.FirstTrack, Case.FirstTrack);
  EXPECT_EQ(TOC.TrackStarts, Case.Starts);
  EXPECT_EQ(TOC.DataTracks, Case.Data);
  EXPECT_EQ(TOC.LeadOut, Case.LeadOut);
  ASSERT_EQ(Image->Tracks().size(), Case.Starts.size());
  for (size_t Index = 0; Index < Case.Starts.size(); ++Index) {
    const TKELOImageTrack& Track = Image->Tracks()[Index];
    const int32_t Next = Index + 1 < Case.Starts.size() ? Case.Starts[Index + 1] : Case.LeadOut;
    EXPECT_EQ(Track.Length, Next - Case.Starts[Index]) << "track " << Index;
    EXPECT_EQ(Track.Pregap, Case.Pregaps[Index]) << "track " << Index;
    EXPECT_EQ(Track.Number, Case.FirstTrack + static_cast<int32_t>(Index));
  }
  EXPECT_EQ(Image->Text(), Case.Text);
  EXPECT_EQ(Image->Catalog(), Case.Catalog);
  EXPECT_EQ(Image->Tracks().front().ISRC, Case.FirstISRC);
  for (size_t Index = 0; Index < Case.Data.size(); ++Index)
    EXPECT_EQ(Image->Tracks()[Index].Session, Case.Data[Index] && !Case.Data.front() ? 2 : 1) << "track " << Index;

  const TKELOImageTrack& Checked = Image->Tracks()[Case.Checked];
  const std::vector<uint8_t> Expected = Case.CheckedBytes();
  ASSERT_EQ(Expected.size(), size_t(Checked.Length) * Sector);
  const std::vector<uint8_t> Read = ReadSectors(*Image, Checked.Start, static_cast<uint32_t>(Checked.Length));
  ASSERT_EQ(Read.size(), Expected.size());
  const auto Differ = std::mismatch(Read.begin(), Read.end(), Expected.begin());
  EXPECT_TRUE(Differ.first == Read.end()) << "first differing byte at " << (Differ.first - Read.begin());
  // Past the lead-out there is nothing to read.
  std::vector<uint8_t> Beyond(Sector);
  EXPECT_EQ(Image->Read(Case.LeadOut - 150, 1, Beyond.data()), TKELOImageReadResult::OutOfRange);
  EXPECT_EQ(Image->Read(Case.LeadOut - 151, 1, Beyond.data()), TKELOImageReadResult::Done);
}

// A data file that stores 2048 bytes a sector is read as a drive reads the disc: sync pattern,
// header with the sector's address and mode, then the user data.
TEST(DataSectors, FilesStoringLessThanASectorGetSyncAndHeader) {
  TTempFolder Folder;
  std::vector<uint8_t> User(2 * 2048);
  for (size_t Index = 0; Index < User.size(); ++Index) User[Index] = static_cast<uint8_t>(Index * 13 + Index / 2048);
  WriteBytes(Folder / "data.iso", User);
  WriteBytes(Folder / "audio.bin", Slice(PCM1, 0, 100));
  WriteText(Folder / "disc.cue",
            "FILE data.iso BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n"
            "FILE audio.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n");
  const auto Image = Mount(Folder / "disc.cue");
  ASSERT_TRUE(Image);
  ASSERT_EQ(Image->TOC().TrackStarts, (std::vector<int32_t>{150, 152}));
  const std::vector<uint8_t> Sectors = ReadSectors(*Image, 0, 3);
  for (int32_t Index = 0; Index < 2; ++Index) {
    const uint8_t* Frame = Sectors.data() + Index * Sector;
    const std::vector<uint8_t> Sync = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_TRUE(std::equal(Sync.begin(), Sync.end(), Frame));
    EXPECT_EQ(Frame[12], 0x00);                         // minute 0
    EXPECT_EQ(Frame[13], 0x02);                         // second 2: after the lead-in
    EXPECT_EQ(Frame[14], static_cast<uint8_t>(Index));  // frame
    EXPECT_EQ(Frame[15], 1);                            // mode 1
    EXPECT_TRUE(std::equal(User.begin() + Index * 2048, User.begin() + (Index + 1) * 2048, Frame + 16));
    EXPECT_TRUE(std::all_of(Frame + 16 + 2048, Frame + Sector, [](uint8_t Byte) { return Byte == 0; }));
  }
  EXPECT_TRUE(std::equal(Sectors.begin() + 2 * Sector, Sectors.end(), PCM1.begin()));
}

// A FILE path that does not exist as written is found by its last part beside the sheet, and the
// reader says so; one that does exist is read as written, without a word.
TEST(SheetFiles, AFileNamedByAWindowsPathIsFoundBesideTheSheetWithANote) {
  TTempFolder Folder;
  WriteBytes(Folder / "Range.bin", Slice(PCM1, 0, 100));
  WriteText(Folder / "disc.cue", "FILE \"D:\\MP3\\Ripados\\Range.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  const TKELOImageOpened Beside = OpenKELOImage(Folder / "disc.cue");
  ASSERT_TRUE(Beside.Image) << Beside.Message;
  ASSERT_EQ(Beside.Notes.size(), 1u);
  EXPECT_EQ(Beside.Notes[0], Folder / "disc.cue" + ":1: \"D:\\MP3\\Ripados\\Range.bin\" does not exist; read \"" +
                                 Folder / "Range.bin" + "\" beside the image instead");
  EXPECT_EQ(ReadSectors(*Beside.Image, 0, 100), Slice(PCM1, 0, 100));

  WriteText(Folder / "plain.cue", "FILE \"Range.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  const TKELOImageOpened AsWritten = OpenKELOImage(Folder / "plain.cue");
  ASSERT_TRUE(AsWritten.Image);
  EXPECT_TRUE(AsWritten.Notes.empty());

  // Missing in both places: refused by the name the sheet wrote.
  WriteText(Folder / "gone.cue", "FILE \"D:\\MP3\\Gone.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  const TKELOImageOpened Gone = OpenKELOImage(Folder / "gone.cue");
  EXPECT_FALSE(Gone.Image);
  EXPECT_NE(Gone.Message.find("D:/MP3/Gone.bin\" does not exist"), std::string::npos) << Gone.Message;
}

// REM SESSION puts the tracks after it in that session, audio ones too, with the session gap
// before the first of them; without it a trailing data track alone is a second session.
TEST(SheetSessions, RemSessionIsHonoured) {
  TTempFolder Folder;
  WriteBytes(Folder / "disc.bin", Slice(PCM1, 0, 1200));
  WriteText(Folder / "disc.cue",
            "REM SESSION 01\nFILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
            "INDEX 01 00:04:00\nREM SESSION 02\nTRACK 03 AUDIO\nINDEX 01 00:08:00\nTRACK 04 MODE1/2352\n"
            "INDEX 01 00:12:00\n");
  const auto Image = Mount(Folder / "disc.cue");
  ASSERT_TRUE(Image);
  std::vector<int32_t> Sessions;
  for (const TKELOImageTrack& Track : Image->Tracks()) Sessions.push_back(Track.Session);
  EXPECT_EQ(Sessions, (std::vector<int32_t>{1, 1, 2, 2}));
  EXPECT_EQ(Image->TOC().TrackStarts, (std::vector<int32_t>{150, 450, 150 + 600 + 11400, 150 + 900 + 11400}));
  // Track 3's audio follows the gap.
  EXPECT_EQ(ReadSectors(*Image, 600 + 11400, 300), Slice(PCM1, 600, 300));
}

INSTANTIATE_TEST_SUITE_P(Images, GeneratedImages, ::testing::ValuesIn(AllGeneratedImages()),
                         [](const auto& Info) { return TestName(Info.param.Name); });

}  // namespace
