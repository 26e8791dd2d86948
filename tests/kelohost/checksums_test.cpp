// The checksums of a rip log: the disc's AccurateRip identifier against the ones published with
// their tables of contents (the disc-id vectors of the fixtures), and the track checksums'
// independence of how the audio is cut into pieces. (The track checksums' values are checked
// against a computation of their own by the rip-files test.)
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tools/kelo-host/KeloHost.Checksums.h"

namespace {

struct TPublished {
  std::string ID;
  std::vector<int32_t> Starts;
  int32_t LeadOut = 0;
};

// Each "AccurateRip id (source)" line and the "AccurateRip TOC form" line after it: track count,
// audio track count, first track, the tracks' sectors, the lead-out's.
std::vector<TPublished> PublishedIDs() {
  std::ifstream File(KELO_FIXTURES_DIR "/discid/vectors.md");
  const std::regex IDLine(R"(AccurateRip id \(source\): `([0-9a-f-]+)`)");
  const std::regex TOCLine(R"(AccurateRip TOC form in source[^`]*`([0-9 ]+)`)");
  std::vector<TPublished> Found;
  std::string Line, ID;
  std::smatch Match;
  while (std::getline(File, Line)) {
    if (std::regex_search(Line, Match, IDLine)) ID = Match[1];
    if (!std::regex_search(Line, Match, TOCLine) || ID.empty()) continue;
    std::istringstream Numbers(Match[1].str());
    int32_t Count = 0, Audio = 0, First = 0;
    Numbers >> Count >> Audio >> First;
    TPublished Disc{ID, {}, 0};
    for (int32_t Sector = 0; static_cast<int32_t>(Disc.Starts.size()) < Count && Numbers >> Sector;)
      Disc.Starts.push_back(Sector);
    Numbers >> Disc.LeadOut;
    if (Count == Audio) Found.push_back(Disc);  // our identifier is that of audio-only discs
    ID.clear();
  }
  return Found;
}

TEST(AccurateRipDiscID, MatchesThePublishedIdentifiers) {
  const std::vector<TPublished> Discs = PublishedIDs();
  ASSERT_GE(Discs.size(), 3u) << "the fixtures' disc-id vectors are missing";
  for (const TPublished& Disc : Discs) EXPECT_EQ(AccurateRipDiscID(Disc.Starts, Disc.LeadOut), Disc.ID);
}

TEST(TrackChecksums, DoNotDependOnThePiecesTheAudioComesIn) {
  std::vector<uint8_t> Audio(3 * 5 * 2352 + 6);
  uint32_t Seed = 7;
  for (uint8_t& Byte : Audio) Byte = static_cast<uint8_t>((Seed = Seed * 1103515245u + 12345u) >> 16);
  const int64_t Frames = static_cast<int64_t>(Audio.size() / 4);
  TKeloHostChecksummer Whole(Frames, true, true);
  Whole.Add(Audio.data(), Audio.size());
  TKeloHostChecksummer Pieces(Frames, true, true);
  for (size_t At = 0, Piece = 1; At < Audio.size(); At += Piece, Piece = Piece % 7 + 1)
    Pieces.Add(Audio.data() + At, std::min(Piece, Audio.size() - At));
  EXPECT_EQ(Whole.Result().CRC32, Pieces.Result().CRC32);
  EXPECT_EQ(Whole.Result().AccurateRipV1, Pieces.Result().AccurateRipV1);
  EXPECT_EQ(Whole.Result().AccurateRipV2, Pieces.Result().AccurateRipV2);
  EXPECT_NE(Whole.Result().AccurateRipV1, 0u);
}

}  // namespace
