// What the stand-in's suites share: a clean engine per test and small ways to build drives.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bass/exports/KELOSimBASS.h"

constexpr int32_t LetterD = 3;
constexpr int32_t LetterE = 4;
constexpr int32_t LetterF = 5;
constexpr DWORD AllBits = 0xFFFFFFFFu;
constexpr QWORD AllBits64 = ~QWORD{0};

class BassStandIn : public ::testing::Test {
 protected:
  void SetUp() override { KELOSim_Reset(); }
  void TearDown() override { KELOSim_Reset(); }

  // A drive holding a disc of the given track lengths (negative: data track); answers its index.
  static int32_t AddDiscDrive(int32_t Letter, const std::vector<int32_t>& Lengths) {
    const int32_t Index = KELOSim_AddDrive(Letter, "ACME", "DVD-RW X1", "1.02");
    EXPECT_GE(Index, 0);
    EXPECT_EQ(KELOSim_InsertDisc(Letter, static_cast<int32_t>(Lengths.size()), Lengths.data()), 1);
    return Index;
  }

  static void StartBass() { ASSERT_NE(BASS_Init(0, 44100, 0, nullptr, nullptr), 0); }

  static std::vector<uint8_t> Pattern(int32_t Track, uint64_t Offset, uint32_t Length) {
    std::vector<uint8_t> Bytes(Length);
    KELOSim_FillPattern(Track, Offset, Bytes.data(), Length);
    return Bytes;
  }

  // Reads Length bytes from the stream's position; the bytes it got.
  static std::vector<uint8_t> Read(DWORD Handle, uint32_t Length) {
    std::vector<uint8_t> Bytes(Length);
    const DWORD Got = BASS_ChannelGetData(Handle, Bytes.data(), Length);
    Bytes.resize(Got == AllBits ? 0 : Got);
    return Bytes;
  }
};
