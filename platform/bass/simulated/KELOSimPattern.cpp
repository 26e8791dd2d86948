// The audio of every simulated track: a quiet triangle tone per track (so the demo sounds like
// something) whose low bytes carry a hash of the track and the sample frame (so every byte tells
// where it came from, and a reader that lands one byte off is caught).
#include <cstring>

#include "platform/bass/exports/KELOSimControl.h"

namespace {

constexpr int32_t Amplitude = 8192;

uint64_t Mix(int32_t Track, uint64_t Frame) {
  uint64_t Value = Frame * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(Track) * 0xD1B54A32D192ED03ull + 1;
  Value ^= Value >> 31;
  Value *= 0xBF58476D1CE4E5B9ull;
  Value ^= Value >> 29;
  return Value;
}

int32_t Triangle(uint64_t Phase, uint64_t Period) {
  const auto Half = Period / 2;
  const auto Rising = Phase < Half ? Phase : Period - Phase;
  return static_cast<int32_t>(Rising * 4 * Amplitude / Period) - Amplitude;
}

// One stereo frame of 16-bit little-endian samples: left, then right a quarter period later.
void Frame(int32_t Track, uint64_t Index, uint8_t Bytes[4]) {
  const uint64_t Period = 100 + 7 * (static_cast<uint32_t>(Track) % 32);
  const uint64_t Noise = Mix(Track, Index);
  const int32_t Left = Triangle(Index % Period, Period);
  const int32_t Right = Triangle((Index + Period / 4) % Period, Period);
  Bytes[0] = static_cast<uint8_t>(Noise);
  Bytes[1] = static_cast<uint8_t>(static_cast<uint32_t>(Left) >> 8);
  Bytes[2] = static_cast<uint8_t>(Noise >> 8);
  Bytes[3] = static_cast<uint8_t>(static_cast<uint32_t>(Right) >> 8);
}

}  // namespace

extern "C" KELOSIM_API uint8_t KELOSim_PatternByte(int32_t Track, uint64_t Offset) {
  uint8_t Bytes[4];
  Frame(Track, Offset / 4, Bytes);
  return Bytes[Offset % 4];
}

extern "C" KELOSIM_API void KELOSim_FillPattern(int32_t Track, uint64_t Offset, void* Buffer, uint32_t Length) {
  auto* Target = static_cast<uint8_t*>(Buffer);
  uint64_t Index = Offset / 4;
  uint32_t Skip = static_cast<uint32_t>(Offset % 4);
  while (Length > 0) {
    uint8_t Bytes[4];
    Frame(Track, Index++, Bytes);
    const uint32_t Take = Length < 4 - Skip ? Length : 4 - Skip;
    std::memcpy(Target, Bytes + Skip, Take);
    Target += Take;
    Length -= Take;
    Skip = 0;
  }
}
