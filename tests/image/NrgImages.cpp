/*
 * Builds the bytes of a Nero image in two separate buffers, one for sectors and one for chunks, so
 * sectors may be added even after chunks. The chunk builders serialise their fields most
 * significant byte first and hand the result to AddChunk, which puts the name and the length
 * before it. FVersion2 picks the chunk names and the field widths, and Finish joins both buffers
 * and adds the footer.
 */
#include "tests/image/NrgImages.h"

namespace {

void PutBig(std::vector<uint8_t>& Bytes, uint64_t Value, int Width) {
  for (int Shift = (Width - 1) * 8; Shift >= 0; Shift -= 8) Bytes.push_back(static_cast<uint8_t>(Value >> Shift));
}

// Right for 0 to 99: 23 gives 2 << 4 | 3, which is 0x23.
uint8_t BCD(int32_t Value) { return static_cast<uint8_t>(Value / 10 << 4 | Value % 10); }

}  // namespace

uint64_t TNrgWriter::AddSectors(const std::vector<uint8_t>& Bytes) {
  const uint64_t Offset = FSectors.size();
  FSectors.insert(FSectors.end(), Bytes.begin(), Bytes.end());
  return Offset;
}

void TNrgWriter::AddChunk(const std::string& Name, const std::vector<uint8_t>& Data, int64_t Size) {
  FChunks.insert(FChunks.end(), Name.begin(), Name.end());
  // A negative Size means the true length; another value goes into the length field alone.
  PutBig(FChunks, Size < 0 ? Data.size() : static_cast<uint64_t>(Size), 4);
  FChunks.insert(FChunks.end(), Data.begin(), Data.end());
}

void TNrgWriter::AddCues(const std::vector<TCue>& Cues) {
  std::vector<uint8_t> Data;
  for (const TCue& Cue : Cues) {
    Data.push_back(0x01);
    Data.push_back(BCD(Cue.Track));
    Data.push_back(BCD(Cue.Index));
    Data.push_back(0);
    if (FVersion2) {
      PutBig(Data, static_cast<uint32_t>(Cue.Sector), 4);
    } else {
      // Minutes, seconds and frames count from the lead-in, 150 frames earlier, so sector 0
      // becomes 00:02:00.
      const int32_t Frames = Cue.Sector + 150;
      Data.push_back(0);
      Data.push_back(static_cast<uint8_t>(Frames / 4500));
      Data.push_back(static_cast<uint8_t>(Frames / 75 % 60));
      Data.push_back(static_cast<uint8_t>(Frames % 75));
    }
  }
  AddChunk(FVersion2 ? "CUEX" : "CUES", Data);
}

void TNrgWriter::AddDiscAtOnce(const std::string& Catalog, uint8_t FirstTrack,
                               const std::vector<TDiscAtOnceTrack>& Tracks) {
  std::vector<uint8_t> Data;
  const int Width = FVersion2 ? 8 : 4;
  const size_t EntryBytes = FVersion2 ? 42 : 30;
  // The count includes its own 4 bytes: 4 + 14 + 2 + 1 + 1 is 22, so one version 2 track gives 64.
  PutBig(Data, 22 + Tracks.size() * EntryBytes, 4);
  std::string Code = Catalog;
  // Pads a short catalog with NULs and cuts a long one, which keeps the header at 22 bytes.
  Code.resize(14, '\0');
  Data.insert(Data.end(), Code.begin(), Code.end());
  PutBig(Data, 0, 2);
  Data.push_back(FirstTrack);
  Data.push_back(static_cast<uint8_t>(FirstTrack + Tracks.size() - 1));
  for (const TDiscAtOnceTrack& Track : Tracks) {
    std::string ISRC = Track.ISRC;
    ISRC.resize(12, '\0');
    Data.insert(Data.end(), ISRC.begin(), ISRC.end());
    PutBig(Data, Track.SectorBytes, 2);
    Data.push_back(Track.Mode);
    PutBig(Data, 0x000001, 3);
    for (const uint64_t Offset : {Track.Index0, Track.Index1, Track.End}) PutBig(Data, Offset, Width);
  }
  AddChunk(FVersion2 ? "DAOX" : "DAOI", Data);
}

void TNrgWriter::AddTrackAtOnce(const std::vector<TTrackAtOnceTrack>& Tracks) {
  std::vector<uint8_t> Data;
  const int Width = FVersion2 ? 8 : 4;
  for (const TTrackAtOnceTrack& Track : Tracks) {
    PutBig(Data, Track.Offset, Width);
    PutBig(Data, Track.Length, Width);
    PutBig(Data, Track.Mode, 4);
    PutBig(Data, static_cast<uint32_t>(Track.Start), 4);
    PutBig(Data, 0, Width);
  }
  AddChunk(FVersion2 ? "ETN2" : "ETNF", Data);
}

void TNrgWriter::AddSession(uint32_t Tracks) {
  std::vector<uint8_t> Data;
  PutBig(Data, Tracks, 4);
  AddChunk("SINF", Data);
}

std::vector<uint8_t> TNrgWriter::Finish() const {
  std::vector<uint8_t> Image = FSectors;
  Image.insert(Image.end(), FChunks.begin(), FChunks.end());
  for (const char Letter : std::string("END!")) Image.push_back(static_cast<uint8_t>(Letter));
  PutBig(Image, 0, 4);
  for (const char Letter : std::string(FVersion2 ? "NER5" : "NERO")) Image.push_back(static_cast<uint8_t>(Letter));
  // The chunks follow the sectors directly, so the sectors' size is the first chunk's offset.
  PutBig(Image, FSectors.size(), FVersion2 ? 8 : 4);
  return Image;
}
