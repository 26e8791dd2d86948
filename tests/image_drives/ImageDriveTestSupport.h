// Disc images made on the fly for the image drives: .bin files whose every byte tells where it lies
// in the file (the temporary folder, sheets and the other generators are the image reader's).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/image/ImageTestSupport.h"

constexpr int32_t LetterD = 3;
constexpr int32_t LetterE = 4;
constexpr int32_t LetterF = 5;

// The byte at Offset of every generated .bin file: neighbouring bytes and sectors differ, so a
// reader that lands a byte or a sector off is caught.
uint8_t ImageByte(uint64_t Offset);

// Writes Path with Sectors sectors of the pattern. A sparse file holds the pattern in the listed
// sector ranges ({first, count}) only and zeros elsewhere, so long discs cost no disk space.
void WriteBin(const std::string& Path, uint64_t Sectors);
void WriteSparseBin(const std::string& Path, uint64_t Sectors, const std::vector<std::pair<uint64_t, uint64_t>>& Filled);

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
