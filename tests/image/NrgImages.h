// Nero images made by the tests, byte by byte: the sectors, then chunks, then the footer of either
// version. Lengths are written as the caller gives them, so a test can make them lie.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TNrgWriter {
 public:
  // Version 2 ends with "NER5" and 64-bit offsets (CUEX, DAOX, ETN2); version 1 with "NERO".
  explicit TNrgWriter(bool Version2) : FVersion2(Version2) {}

  // Appends sectors to the image's data; answers their offset.
  uint64_t AddSectors(const std::vector<uint8_t>& Bytes);

  struct TCue {
    int32_t Track, Index, Sector;  // Sector without the lead-in
  };
  // CUEX (version 2, sector numbers) or CUES (version 1, minutes:seconds:frames).
  void AddCues(const std::vector<TCue>& Cues);

  struct TDiscAtOnceTrack {
    uint8_t Mode;  // 7 audio, 0 mode 1 of 2048 bytes, ...
    uint16_t SectorBytes;
    uint64_t Index0, Index1, End;
    std::string ISRC = {};
  };
  // DAOX or DAOI.
  void AddDiscAtOnce(const std::string& Catalog, uint8_t FirstTrack, const std::vector<TDiscAtOnceTrack>& Tracks);

  struct TTrackAtOnceTrack {
    uint64_t Offset, Length;
    uint32_t Mode;
    int32_t Start;
  };
  // ETN2 or ETNF.
  void AddTrackAtOnce(const std::vector<TTrackAtOnceTrack>& Tracks);

  void AddSession(uint32_t Tracks);  // SINF
  // Any chunk, its size as given (the data written is Data, whatever Size says).
  void AddChunk(const std::string& Name, const std::vector<uint8_t>& Data, int64_t Size = -1);

  // The image: END!, then the footer pointing at the first chunk.
  std::vector<uint8_t> Finish() const;

 private:
  bool FVersion2;
  std::vector<uint8_t> FSectors;
  std::vector<uint8_t> FChunks;
};
