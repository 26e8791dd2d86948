// Disc images made on the fly for the libcdio drives: a temporary folder, .bin files whose every
// byte tells where it lies in the file, cue sheets beside them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

constexpr int32_t Sector = 2352;
constexpr int32_t LetterD = 3;
constexpr int32_t LetterE = 4;
constexpr int32_t LetterF = 5;

// A folder of its own under the system's temporary folder, removed with everything in it.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }
  std::string operator/(const std::string& Name) const { return (FPath / Name).string(); }

 private:
  std::filesystem::path FPath;
};

// The byte at Offset of every generated .bin file: neighbouring bytes and sectors differ, so a
// reader that lands a byte or a sector off is caught.
uint8_t ImageByte(uint64_t Offset);

// Writes Path with Sectors sectors of the pattern. A sparse file holds the pattern in the listed
// sector ranges ({first, count}) only and zeros elsewhere, so long discs cost no disk space.
void WriteBin(const std::string& Path, uint64_t Sectors);
void WriteSparseBin(const std::string& Path, uint64_t Sectors, const std::vector<std::pair<uint64_t, uint64_t>>& Filled);
void WriteText(const std::string& Path, const std::string& Text);

// "MM:SS:FF" of a sector count, as cue sheets write positions.
std::string MSF(int32_t Sectors);

// Mounts an image at Letter through the control API; fails the test with the reason otherwise.
void Mount(int32_t Letter, const std::string& Path);

// The entries of the CD-Text tag list BASSCD answers for a drive (without the final empty one);
// none when it answers null.
std::optional<std::vector<std::string>> TagList(uint32_t Drive);

// Checks Data against the pattern of the .bin from FileOffset on; the failure names the first
// byte that differs.
::testing::AssertionResult MatchesImage(uint64_t FileOffset, const uint8_t* Data, size_t Size);

// Reads the stream from its position to its end in pieces of Chunk bytes.
std::vector<uint8_t> ReadToEnd(uint32_t Stream, uint32_t Chunk);
