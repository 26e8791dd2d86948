/*
 * Makes .bin files whose bytes follow from their offset alone, mounts images of them as drives and
 * compares what BASS returns with the same formula. Writers and checker share ImageByte, so no
 * expected data is kept. A .bin has to be written before Mount is given the sheet that names it.
 */
#include "tests/image_drives/ImageDriveTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <fstream>

#include "platform/bass/exports/KELOSimBASS.h"
#include "platform/bass/exports/KELOSimControl.h"

uint8_t ImageByte(uint64_t Offset) {
  // The top byte of the product varies from byte to byte, and the XOR mixes in the sector number's
  // low 8 bits: offset 1 gives 0x9E ^ 0 = 0x9E.
  return static_cast<uint8_t>((Offset * 0x9E3779B97F4A7C15ull) >> 56) ^ static_cast<uint8_t>(Offset / Sector);
}

namespace {

void WritePattern(std::ofstream& File, uint64_t FirstSector, uint64_t Sectors) {
  std::vector<char> Buffer(Sector);
  File.seekp(static_cast<std::streamoff>(FirstSector * Sector));
  for (uint64_t Index = FirstSector; Index < FirstSector + Sectors; ++Index) {
    // Uses the offset in the whole file, so separately written ranges agree with a full WriteBin.
    for (uint32_t Byte = 0; Byte < Sector; ++Byte) Buffer[Byte] = static_cast<char>(ImageByte(Index * Sector + Byte));
    File.write(Buffer.data(), Sector);
  }
}

}  // namespace

void WriteBin(const std::string& Path, uint64_t Sectors) {
  std::ofstream File(Path, std::ios::binary | std::ios::trunc);
  WritePattern(File, 0, Sectors);
  ASSERT_TRUE(File.good()) << Path;
}

void WriteSparseBin(const std::string& Path, uint64_t Sectors, const std::vector<std::pair<uint64_t, uint64_t>>& Filled) {
  { std::ofstream Create(Path, std::ios::binary | std::ios::trunc); }
  std::filesystem::resize_file(Path, Sectors * Sector);
  // Opening with in as well as out keeps the resized file; out alone would truncate it to nothing.
  std::ofstream File(Path, std::ios::binary | std::ios::in | std::ios::out);
  for (const auto& [First, Count] : Filled) WritePattern(File, First, Count);
  ASSERT_TRUE(File.good()) << Path;
}


void Mount(int32_t Letter, const std::string& Path) {
  char Error[512];
  ASSERT_GE(KELOSim_AddImageDrive(Letter, Path.c_str(), Error, sizeof Error), 0) << Error;
}

std::optional<std::vector<std::string>> TagList(uint32_t Drive) {
  const char* Data = BASS_CD_GetID(Drive, BASS_CDID_TEXT);
  if (!Data) return std::nullopt;
  std::vector<std::string> Entries;
  // Strings lie end to end, each with its own null, and an empty one ends the list.
  for (const char* Entry = Data; *Entry; Entry += std::strlen(Entry) + 1) Entries.emplace_back(Entry);
  return Entries;
}

::testing::AssertionResult MatchesImage(uint64_t FileOffset, const uint8_t* Data, size_t Size) {
  for (size_t Index = 0; Index < Size; ++Index)
    if (Data[Index] != ImageByte(FileOffset + Index))
      return ::testing::AssertionFailure() << "byte " << Index << " (file offset " << FileOffset + Index << ") is "
                                           << int{Data[Index]} << ", not " << int{ImageByte(FileOffset + Index)};
  return ::testing::AssertionSuccess();
}

std::vector<uint8_t> ReadToEnd(uint32_t Stream, uint32_t Chunk) {
  std::vector<uint8_t> Data;
  std::vector<uint8_t> Buffer(Chunk);
  while (true) {
    const DWORD Got = BASS_ChannelGetData(Stream, Buffer.data(), Chunk);
    // An error ends the loop just as the end does, so callers check the size they get.
    if (Got == 0xFFFFFFFFu || Got == 0) break;
    Data.insert(Data.end(), Buffer.begin(), Buffer.begin() + Got);
  }
  return Data;
}
