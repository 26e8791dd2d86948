/*
 * Computes a track's CRC-32 and both AccurateRip sums in one running pass, and builds a disc's
 * AccurateRip identifier from its sectors. Add accepts pieces of any size, keeps an incomplete
 * frame in FPending and hands whole frames to AddFrames, which advances the CRC, the two weighted
 * sums and the position together. Pieces must therefore arrive in track order, and one checksummer
 * serves one track. Result only finishes copies of that state.
 */
#include "tools/kelo-host/KeloHost.Checksums.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr uint64_t SkippedFrames = 5 * 588;  // five sectors of 588 frames

// The CRC-32 of zip and PNG (reflected polynomial 0xEDB88320), eight table bytes at a time.
using TCRCTables = std::array<std::array<uint32_t, 256>, 8>;

TCRCTables MakeCRCTables() {
  TCRCTables Tables{};
  for (uint32_t Byte = 0; Byte < 256; ++Byte) {
    uint32_t Value = Byte;
    // 0u - (Value & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int Bit = 0; Bit < 8; ++Bit) Value = (Value >> 1) ^ (0xEDB88320u & (0u - (Value & 1)));
    Tables[0][Byte] = Value;
  }
  // Tables[N][Byte] carries Byte's effect past N more zero bytes. This needs Tables[0] complete,
  // hence a second loop.
  for (uint32_t Byte = 0; Byte < 256; ++Byte)
    for (size_t Table = 1; Table < 8; ++Table)
      Tables[Table][Byte] = (Tables[Table - 1][Byte] >> 8) ^ Tables[0][Tables[Table - 1][Byte] & 0xFF];
  return Tables;
}

const TCRCTables CRCTables = MakeCRCTables();

uint32_t Word(const uint8_t* Data) {
  return static_cast<uint32_t>(Data[0]) | static_cast<uint32_t>(Data[1]) << 8 | static_cast<uint32_t>(Data[2]) << 16 |
         static_cast<uint32_t>(Data[3]) << 24;
}

uint32_t CRCOfByte(uint32_t CRC, uint8_t Byte) { return (CRC >> 8) ^ CRCTables[0][(CRC ^ Byte) & 0xFF]; }

// Eight bytes at once: two frames.
uint32_t CRCOfEight(uint32_t CRC, uint32_t LowWord, uint32_t HighWord) {
  const auto& T = CRCTables;
  // The running CRC mixes into the first four bytes only. The earliest byte has seven more to pass
  // and so uses T[7], the last one T[0].
  const uint32_t Low = LowWord ^ CRC;
  return T[7][Low & 0xFF] ^ T[6][(Low >> 8) & 0xFF] ^ T[5][(Low >> 16) & 0xFF] ^ T[4][Low >> 24] ^
         T[3][HighWord & 0xFF] ^ T[2][(HighWord >> 8) & 0xFF] ^ T[1][(HighWord >> 16) & 0xFF] ^ T[0][HighWord >> 24];
}

// The CDDB id of an audio-only disc from its sectors.
uint32_t CDDBID(const std::vector<int32_t>& Starts, int32_t LeadOut) {
  const auto DigitSum = [](int32_t Number) {
    int32_t Sum = 0;
    for (; Number > 0; Number /= 10) Sum += Number % 10;
    return Sum;
  };
  int32_t Sum = 0;
  for (const int32_t Start : Starts) Sum += DigitSum((Start + 150) / 75);
  // Both times are cut to whole seconds before subtracting. For starts 0 and 15000 with lead-out
  // 30000 the digit sums are 2 and 4 (seconds 2 and 202) and the length is 402 - 2 = 400, which
  // gives 06019002. Starts must not be empty.
  const int32_t Seconds = (LeadOut + 150) / 75 - (Starts.front() + 150) / 75;
  return static_cast<uint32_t>(Sum % 255) << 24 | static_cast<uint32_t>(Seconds) << 8 |
         static_cast<uint32_t>(Starts.size());
}

}  // namespace

TKeloHostChecksummer::TKeloHostChecksummer(int64_t TotalFrames, bool FirstTrack, bool LastTrack)
    : FCheckFrom(FirstTrack ? SkippedFrames : 0), FCheckTo(UINT64_MAX) {
  const auto Frames = static_cast<uint64_t>(std::max<int64_t>(TotalFrames, 0));
  // Of 10000 frames, positions up to 7060 count. A track of 2940 frames or fewer gets the limit 0,
  // and as positions start at 1 nothing is summed.
  if (LastTrack) FCheckTo = Frames - std::min(SkippedFrames, Frames);
}

void TKeloHostChecksummer::Add(const uint8_t* Data, size_t Size) {
  // A frame a piece cut in two waits for its other half.
  while (FPendingBytes > 0 && Size > 0) {
    FPending[FPendingBytes++] = *Data++;
    --Size;
    if (FPendingBytes == 4) {
      AddFrames(FPending, 1);
      FPendingBytes = 0;
    }
  }
  AddFrames(Data, Size / 4);
  // Here either no frame is pending or Size is 0, so the leftover bytes start a new pending frame
  // or there are none to add.
  for (size_t Rest = Size - Size % 4; Rest < Size; ++Rest) FPending[FPendingBytes++] = Data[Rest];
}

// Both sums in one pass over the frames, two at a time: each word is read once for the CRC and
// for its weight.
void TKeloHostChecksummer::AddFrames(const uint8_t* Data, size_t Frames) {
  uint32_t CRC = FCRC, Low = FLow, High = FHigh;
  uint64_t Position = FPosition;
  const auto Weigh = [&](uint32_t Frame) {
    if (Position >= FCheckFrom && Position <= FCheckTo) {
      // The product needs 64 bits: the word 0x80000000 at position 3 gives 0x180000000, adding
      // 0x80000000 to Low and 1 to High. Both sums wrap at 32 bits.
      const uint64_t Product = static_cast<uint64_t>(Frame) * Position;
      Low += static_cast<uint32_t>(Product);
      High += static_cast<uint32_t>(Product >> 32);
    }
    ++Position;
  };
  size_t Frame = 0;
  for (; Frame + 2 <= Frames; Frame += 2) {
    const uint32_t First = Word(Data + 4 * Frame), Second = Word(Data + 4 * Frame + 4);
    CRC = CRCOfEight(CRC, First, Second);
    Weigh(First);
    Weigh(Second);
  }
  if (Frame < Frames) {
    for (size_t Byte = 0; Byte < 4; ++Byte) CRC = CRCOfByte(CRC, Data[4 * Frame + Byte]);
    Weigh(Word(Data + 4 * Frame));
  }
  FCRC = CRC;
  FLow = Low;
  FHigh = High;
  FPosition = Position;
}

TKeloHostChecksums TKeloHostChecksummer::Result() const {
  // The bytes of a last frame cut short count for the CRC alone.
  uint32_t CRC = FCRC;
  for (size_t Byte = 0; Byte < FPendingBytes; ++Byte) CRC = CRCOfByte(CRC, FPending[Byte]);
  // Version 1 is the sum of the low halves, version 2 adds the high halves to it. The CRC is
  // inverted only here, so more pieces can follow.
  return {~CRC, FLow, FLow + FHigh};
}

std::string AccurateRipDiscID(const std::vector<int32_t>& Starts, int32_t LeadOut) {
  if (Starts.empty()) return {};
  uint32_t Sum = 0, Weighted = 0;
  for (size_t Index = 0; Index < Starts.size(); ++Index) {
    Sum += static_cast<uint32_t>(Starts[Index]);
    // A start of 0 weighs as 1 here but stays 0 in the plain sum. Starts 0 and 15000 with lead-out
    // 30000 give 1 + 30000 + 90000 = 120001, and the text 002-0000afc8-0001d4c1-06019002.
    Weighted += static_cast<uint32_t>(std::max(Starts[Index], 1)) * static_cast<uint32_t>(Index + 1);
  }
  Sum += static_cast<uint32_t>(LeadOut);
  Weighted += static_cast<uint32_t>(LeadOut) * static_cast<uint32_t>(Starts.size() + 1);
  char Text[40];
  std::snprintf(Text, sizeof Text, "%03zu-%08x-%08x-%08x", Starts.size(), Sum, Weighted, CDDBID(Starts, LeadOut));
  return Text;
}
