/*
 * Makes the files the image tests read and computes what their results are checked against. The
 * writers turn pattern PCM into raw, sound or sparse files, creating the parent folders as needed.
 * Mount and ReadSectors go through the reader under test and record a failure without stopping the
 * test, so a caller has to be ready for a null image or a buffer that was not filled. The two
 * identifier functions work from a table of contents alone.
 */
#include "tests/image/ImageTestSupport.h"

#include <discid/discid.h>
#include <sndfile.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>

std::vector<uint8_t> PatternPCM(uint32_t Seed, uint32_t Sectors) {
  std::vector<uint8_t> PCM(size_t{Sectors} * Sector);
  for (size_t Frame = 0; Frame < PCM.size() / 4; ++Frame) {
    // Left steps by 7 and repeats after 65536 frames; Right changes every 512 frames and tells
    // those repeats apart. For seed 1, frame 0 has Left 4100 (bytes 04 10) and Right 0x5AD9 (bytes
    // D9 5A).
    const auto Left = static_cast<uint16_t>(Frame * 7 + Seed * 4099 + 1);
    const auto Right = static_cast<uint16_t>(Frame >> 9 ^ Seed * 131 ^ 0x5A5A);
    PCM[4 * Frame] = static_cast<uint8_t>(Left);
    PCM[4 * Frame + 1] = static_cast<uint8_t>(Left >> 8);
    PCM[4 * Frame + 2] = static_cast<uint8_t>(Right);
    PCM[4 * Frame + 3] = static_cast<uint8_t>(Right >> 8);
  }
  return PCM;
}

void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
  std::ofstream File(Path, std::ios::binary | std::ios::trunc);
  File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  // A failed ASSERT leaves only this function; the caller goes on to its next statement.
  ASSERT_TRUE(File.good()) << Path;
}

// The text is written in binary, so its line ends and encoding reach the file unchanged.
void WriteText(const std::string& Path, const std::string& Text) { WriteBytes(Path, {Text.begin(), Text.end()}); }

// Swaps the two bytes of each 16-bit sample in its own copy. Applying it twice restores the input,
// and an odd last byte stays where it is.
std::vector<uint8_t> Swapped(std::vector<uint8_t> PCM) {
  for (size_t Index = 0; Index + 1 < PCM.size(); Index += 2) std::swap(PCM[Index], PCM[Index + 1]);
  return PCM;
}

void WriteSound(const std::string& Path, int Format, const std::vector<uint8_t>& PCM, int Rate, int Channels,
                int Subtype) {
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
  // Zeroed first, because libsndfile wants the fields not set below to be clean when it opens a
  // file for writing.
  SF_INFO Info{};
  Info.samplerate = Rate;
  Info.channels = Channels;
  Info.format = Format | Subtype;
  SNDFILE* Sound = sf_open(Path.c_str(), SFM_WRITE, &Info);
  ASSERT_NE(Sound, nullptr) << Path << ": " << sf_strerror(nullptr);
  std::vector<int16_t> Samples(PCM.size() / 2);
  // The bytes are combined by hand as little-endian, so the samples do not depend on the machine's
  // byte order.
  for (size_t Index = 0; Index < Samples.size(); ++Index)
    Samples[Index] = static_cast<int16_t>(PCM[2 * Index] | PCM[2 * Index + 1] << 8);
  // sf_writef_short counts frames, one sample for each channel, not single samples.
  const sf_count_t Frames = static_cast<sf_count_t>(Samples.size()) / Channels;
  EXPECT_EQ(sf_writef_short(Sound, Samples.data(), Frames), Frames);
  // Closing finishes the header and flushes the data, so the file may be read only after this.
  sf_close(Sound);
}

void WriteSparse(const std::string& Path, uint64_t Bytes) {
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
  { std::ofstream Create(Path, std::ios::binary | std::ios::trunc); }
  // The stream above is closed at the end of its block, before the resize. Truncating first means
  // that an older file's content cannot remain among the zeros.
  std::filesystem::resize_file(Path, Bytes);
}

void WriteSparseWave(const std::string& Path, uint64_t Sectors) {
  // WAVE sizes are 32-bit fields, so Sectors * Sector + 36 must stay below 4 GiB; a larger product
  // would wrap.
  const auto Data = static_cast<uint32_t>(Sectors * Sector);
  const auto Little = [](std::vector<uint8_t>& Bytes, uint32_t Value, int Size) {
    for (int Index = 0; Index < Size; ++Index) Bytes.push_back(static_cast<uint8_t>(Value >> (8 * Index)));
  };
  std::vector<uint8_t> Header;
  for (char Character : std::string("RIFF")) Header.push_back(static_cast<uint8_t>(Character));
  // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36, plus the
  // data.
  Little(Header, 36 + Data, 4);
  for (char Character : std::string("WAVEfmt ")) Header.push_back(static_cast<uint8_t>(Character));
  Little(Header, 16, 4);
  Little(Header, 1, 2);          // PCM
  Little(Header, 2, 2);          // channels
  Little(Header, 44100, 4);      // sample rate
  Little(Header, 44100 * 4, 4);  // bytes a second
  Little(Header, 4, 2);          // block
  Little(Header, 16, 2);         // bits
  for (char Character : std::string("data")) Header.push_back(static_cast<uint8_t>(Character));
  Little(Header, Data, 4);
  WriteBytes(Path, Header);
  std::filesystem::resize_file(Path, Header.size() + Data);
}

// Different descriptions can give the same name, since "a-b" and "a b" both become "a_b". The cast
// to unsigned char is needed because isalnum is undefined for negative values, which UTF-8 bytes
// can be.
std::string TestName(const char* Description) {
  std::string Name;
  for (; *Description; ++Description)
    Name += std::isalnum(static_cast<unsigned char>(*Description)) ? *Description : '_';
  return Name;
}

std::string MSF(int32_t Sectors) {
  char Text[32];
  // A minute is 60 * 75 = 4500 sectors, so 11400 gives "02:32:00". The count must not be negative,
  // or signs would appear inside the fields.
  std::snprintf(Text, sizeof Text, "%02d:%02d:%02d", Sectors / 4500, Sectors / 75 % 60, Sectors % 75);
  return Text;
}

std::vector<uint8_t> ReadSectors(const TKELOImage& Image, int32_t First, uint32_t Count) {
  std::vector<uint8_t> Bytes(size_t{Count} * Sector);
  EXPECT_EQ(Image.Read(First, Count, Bytes.data()), TKELOImageReadResult::Done) << "sectors " << First << "+" << Count;
  return Bytes;
}

std::unique_ptr<const TKELOImage> Mount(const std::string& Path) {
  TKELOImageOpened Opened = OpenKELOImage(Path);
  EXPECT_TRUE(Opened.Image) << Opened.Message;
  // An image and a message must exclude each other: a failure without a message, or a success with
  // one, fails the test too.
  EXPECT_EQ(Opened.Image != nullptr, Opened.Message.empty()) << Opened.Message;
  return std::move(Opened.Image);
}

namespace {

int32_t DigitSum(int32_t Value) {
  int32_t Sum = 0;
  for (; Value > 0; Value /= 10) Sum += Value % 10;
  return Sum;
}

}  // namespace

std::string CDDBQuery(const TKELOImageTOC& TOC) {
  // Takes the digits of each start in whole seconds. Starts 150, 900, 1800 are seconds 2, 12, 24,
  // with digit sum 2 + 3 + 6 = 11. With the lead-out at 3150 the length is 42 - 2 = 40, so the ID
  // is 0b002803. At least one track is required.
  int32_t Sum = 0;
  for (const int32_t Start : TOC.TrackStarts) Sum += DigitSum(Start / 75);
  // Each position is cut to whole seconds before the subtraction; subtracting first could give a
  // length one second off.
  const int32_t Length = TOC.LeadOut / 75 - TOC.TrackStarts.front() / 75;
  const uint32_t ID = static_cast<uint32_t>(Sum % 255) << 24 | static_cast<uint32_t>(Length) << 8 |
                      static_cast<uint32_t>(TOC.TrackStarts.size());
  char Hex[9];
  std::snprintf(Hex, sizeof Hex, "%08x", ID);
  std::string Query = std::string(Hex) + " " + std::to_string(TOC.TrackStarts.size());
  for (const int32_t Start : TOC.TrackStarts) Query += " " + std::to_string(Start);
  return Query + " " + std::to_string(TOC.LeadOut / 75);
}

std::string MusicBrainzID(const TKELOImageTOC& TOC) {
  size_t Audio = TOC.TrackStarts.size();
  while (Audio > 0 && TOC.DataTracks[Audio - 1]) --Audio;
  int32_t LeadOut = TOC.LeadOut;
  // A disc with nothing but data tracks keeps them all and its real lead-out. A data track in
  // front of audio is also kept, since only the trailing run was dropped.
  if (Audio == 0) {
    Audio = TOC.TrackStarts.size();
  } else if (Audio < TOC.TrackStarts.size()) {
    // A data track too close for the session gap shares the audio's session.
    const int32_t DataStart = TOC.TrackStarts[Audio];
    // For starts 150, 650 and a data track at 12550, the audio session ends at 12550 - 11400 =
    // 1150, which lies after 650 and is used.
    LeadOut = DataStart - 11400 > TOC.TrackStarts[Audio - 1] ? DataStart - 11400 : DataStart;
  }
  // Slot 0 holds the lead-out and slots 1 to 99 the tracks by number, as discid_put expects, so
  // the last track number must not exceed 99.
  int Offsets[100] = {};
  Offsets[0] = LeadOut;
  for (size_t Index = 0; Index < Audio; ++Index) Offsets[TOC.FirstTrack + Index] = TOC.TrackStarts[Index];
  const std::unique_ptr<DiscId, void (*)(DiscId*)> Disc(discid_new(), discid_free);
  if (!discid_put(Disc.get(), TOC.FirstTrack, TOC.FirstTrack + static_cast<int>(Audio) - 1, Offsets)) return "";
  // The returned text belongs to Disc, and is copied into the result before Disc is freed.
  return discid_get_id(Disc.get());
}
