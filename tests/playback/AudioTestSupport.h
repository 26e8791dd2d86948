// Simulated drives, a stand-in core and pattern checks shared by the audio suites.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bass/exports/KELOSimControl.h"
#include "platform/player/KELO.Player.h"
#include "sdk/apiDecoders.h"
#include "tests/support/KeloStoredCoreTest.h"

// One second of CD audio.
constexpr int32_t CDSecond = 176400;
// One CD sector: track lengths are whole sectors.
constexpr int32_t CDSector = 2352;
// Letters as BASSCD numbers them.
constexpr int32_t LetterD = 3;
constexpr int32_t LetterE = 4;
constexpr int32_t LetterF = 5;
// A data track's length in KELOSim_InsertDisc.
constexpr int32_t DataTrack = -1;

// Every test starts from an empty stand-in engine that BASS has been started in (the plugin
// starts BASS once per process; the engine is reset between tests) and a stand-in core that is
// the stored core. It ends by checking that no decoder, stream or host object was left behind.
class TAudioTest : public TKeloStoredCoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a drive and puts a disc of these track lengths into it.
  static void AddDriveWithDisc(int32_t Letter, const std::vector<int32_t>& TrackLengths,
                               const char* Vendor = "ACME", const char* Product = "DVD-RW X1");

  // CreateDecoder of a fresh factory.
  HRESULT CreateDecoder(std::u16string_view FileName, uint32_t Flags, IKELOErrorInfo* ErrorInfo,
                        TKELOPtr<IKELOAudioDecoder>& Decoder);

  TKELOPtr<IKELOExtensionAudioDecoderOld> Factory;
};

// Compares Data with the stand-in's pattern of Track from Offset on; the failure names the
// first byte that differs.
::testing::AssertionResult MatchesPattern(int32_t Track, uint64_t Offset, const uint8_t* Data, size_t Size);

// Reads through ReadData with the given buffer size until it answers 0 and checks every byte
// against the pattern from Offset on; returns how many bytes were read.
int64_t ReadAndCheck(IKELOAudioDecoder* Decoder, int32_t Track, uint64_t Offset, int32_t BufferSize);
