// The two disc identifiers against every published vector in the fixtures, in both conventions:
// the CDDB identifier over the whole table of contents (a trailing data session included, with
// the real lead-out) and the MusicBrainz identifier over the audio session only.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bass/sources/KELOSimDiscID.h"

namespace {

const std::string VectorsFolder = std::string(KELO_FIXTURES_DIR) + "/discid/";

struct TVector {
  std::string Name;
  int32_t First = 1;
  std::vector<int32_t> Offsets;  // the audio session's tracks, as MusicBrainz sees the disc
  int32_t LeadOut = 0;           // 0: not given
  std::string MusicBrainz;
  std::vector<std::string> CDDB;  // the ids the vector gives, one per convention
};

// The query form of the CDDB service where a vector's notes give one: every track's offset, data
// tracks included, and the disc's length in whole seconds.
struct TQueryForm {
  std::vector<int32_t> Offsets;
  int32_t Seconds = 0;
};

std::vector<int32_t> Numbers(const std::string& Text) {
  std::vector<int32_t> Values;
  std::istringstream Stream(Text);
  for (int32_t Value; Stream >> Value;) Values.push_back(Value);
  return Values;
}

std::vector<std::string> Fields(const std::string& Line) {
  std::vector<std::string> Result;
  std::string Field;
  std::istringstream Stream(Line);
  while (std::getline(Stream, Field, '\t')) Result.push_back(Field);
  if (!Line.empty() && Line.back() == '\t') Result.emplace_back();
  return Result;
}

std::vector<TVector> ReadVectors() {
  std::ifstream File(VectorsFolder + "vectors.tsv");
  std::string Line;
  std::getline(File, Line);
  EXPECT_EQ(Fields(Line), (std::vector<std::string>{"set", "name", "first", "last", "leadout", "offsets", "mb_id",
                                                    "freedb_id", "freedb_id_other", "source"}));
  std::vector<TVector> Vectors;
  while (std::getline(File, Line)) {
    if (Line.empty()) continue;
    const std::vector<std::string> Field = Fields(Line);
    if (Field.size() < 9) {
      ADD_FAILURE() << "short line: " << Line;
      continue;
    }
    TVector Vector;
    Vector.Name = Field[1];
    Vector.First = std::stoi(Field[2]);
    Vector.LeadOut = Field[4].empty() ? 0 : std::stoi(Field[4]);
    Vector.Offsets = Numbers(Field[5]);
    Vector.MusicBrainz = Field[6];
    for (const std::string& ID : {Field[7], Field[8]})
      if (!ID.empty()) Vector.CDDB.push_back(ID);
    EXPECT_EQ(std::stoi(Field[3]) - Vector.First + 1, static_cast<int32_t>(Vector.Offsets.size())) << Vector.Name;
    Vectors.push_back(std::move(Vector));
  }
  return Vectors;
}

// "### A15. NAME" headings and the query-form line under them.
std::map<std::string, TQueryForm> ReadQueryForms() {
  std::ifstream File(VectorsFolder + "vectors.md");
  const std::regex Heading(R"(^### [A-Z][0-9]+\. (.*)$)");
  const std::regex Query(R"(^- FreeDB query form \(tracks, offsets incl\. data track, total seconds\): `([0-9 ]+)`)");
  std::map<std::string, TQueryForm> Forms;
  std::string Line, Name;
  std::smatch Match;
  while (std::getline(File, Line)) {
    if (std::regex_match(Line, Match, Heading)) Name = Match[1];
    if (!std::regex_search(Line, Match, Query)) continue;
    std::vector<int32_t> Values = Numbers(Match[1]);
    if (Values.size() < 3 || Values[0] != static_cast<int32_t>(Values.size()) - 2) {
      ADD_FAILURE() << "query form of " << Name << " does not add up";
      continue;
    }
    Forms[Name] = {std::vector<int32_t>(Values.begin() + 1, Values.end() - 1), Values.back()};
  }
  return Forms;
}

bool Mentions(const std::string& Name, const char* Word) { return Name.find(Word) != std::string::npos; }

TKELOSimTOC AudioTOC(const TVector& Vector) {
  TKELOSimTOC TOC;
  TOC.FirstTrack = Vector.First;
  TOC.TrackStarts = Vector.Offsets;
  TOC.DataTracks.assign(Vector.Offsets.size(), false);
  // On a mixed-mode disc the first track is data; both ids keep it.
  if (Mentions(Vector.Name, "mixed") || Mentions(Vector.Name, "data-first")) TOC.DataTracks[0] = true;
  TOC.LeadOut = Vector.LeadOut;
  return TOC;
}

// The whole disc as a drive reports it. Where the notes list more tracks than the audio session,
// the extra ones are the trailing data session; the query form gives the disc's length in seconds
// only, and any lead-out within that second gives the same CDDB identifier.
TKELOSimTOC WholeTOC(const TVector& Vector, const std::map<std::string, TQueryForm>& Forms) {
  TKELOSimTOC TOC = AudioTOC(Vector);
  const auto Form = Forms.find(Vector.Name);
  if (Form == Forms.end()) return TOC;
  if (Form->second.Offsets.size() > Vector.Offsets.size()) {
    for (size_t Index = Vector.Offsets.size(); Index < Form->second.Offsets.size(); ++Index) {
      TOC.TrackStarts.push_back(Form->second.Offsets[Index]);
      TOC.DataTracks.push_back(true);
    }
    TOC.LeadOut = Form->second.Seconds * 75;
  } else if (TOC.LeadOut == 0) {
    TOC.LeadOut = Form->second.Seconds * 75;
  }
  return TOC;
}

// Of the ids a vector gives, the one of the whole TOC counts all its tracks in its low byte.
std::string WholeTOCID(const TVector& Vector, size_t Tracks) {
  for (const std::string& ID : Vector.CDDB)
    if (std::stoul(ID, nullptr, 16) % 256 == Tracks) return ID;
  return {};
}

// The CDDB service counts the tracks present; one source walks track numbers from 1 instead and
// gets another value for a disc whose first track is 2 (the notes give both).
const std::map<std::string, std::string> ServiceConvention = {
    {"python-discid: Lunar - There Is No 1 (first track is 2)", "840bc00a"}};

TEST(DiscIDVectors, EveryVectorInBothConventions) {
  const std::vector<TVector> Vectors = ReadVectors();
  const std::map<std::string, TQueryForm> Forms = ReadQueryForms();
  ASSERT_EQ(Vectors.size(), 66u);
  int32_t Enhanced = 0, MusicBrainzChecked = 0, CDDBChecked = 0;
  for (const TVector& Vector : Vectors) {
    SCOPED_TRACE(Vector.Name);
    const TKELOSimTOC Whole = WholeTOC(Vector, Forms);
    ASSERT_TRUE(KELOSimValidTOC(Whole));
    const bool TrailingData = Whole.DataTracks.back();
    Enhanced += TrailingData;

    // The MusicBrainz id, from the audio session's TOC and from the whole disc's, where the
    // trailing data session must be left out with its lead-out 11400 frames before it.
    if (!Vector.MusicBrainz.empty()) {
      ++MusicBrainzChecked;
      EXPECT_EQ(KELOSimMusicBrainzID(AudioTOC(Vector)), Vector.MusicBrainz);
      EXPECT_EQ(KELOSimMusicBrainzID(Whole), Vector.MusicBrainz);
      if (TrailingData) {
        EXPECT_EQ(Whole.TrackStarts[Vector.Offsets.size()] - 11400, Vector.LeadOut);
      }
    }

    // The CDDB id of the whole TOC; where the vector also gives the audio session's, that one too.
    if (Vector.CDDB.empty()) continue;
    ++CDDBChecked;
    const auto Service = ServiceConvention.find(Vector.Name);
    if (Service != ServiceConvention.end()) {
      EXPECT_EQ(KELOSimCDDBID(Whole), Service->second);
      continue;
    }
    const std::string Expected = WholeTOCID(Vector, Whole.TrackStarts.size());
    ASSERT_FALSE(Expected.empty()) << "no id of the whole TOC";
    EXPECT_EQ(KELOSimCDDBID(Whole), Expected);
    for (const std::string& Other : Vector.CDDB) {
      if (Other != Expected) {
        EXPECT_EQ(KELOSimCDDBID(AudioTOC(Vector)), Other);
      }
    }
  }
  // The enhanced CDs the notes list (they are what tells the conventions apart), and every
  // vector with a MusicBrainz id.
  EXPECT_EQ(Enhanced, 7);
  EXPECT_EQ(MusicBrainzChecked, 63);
  EXPECT_EQ(CDDBChecked, 65);
}

TEST(DiscIDVectors, TheAudioSessionEndsAtTheGapBeforeATrailingDataSession) {
  const struct {
    const char* Case;
    std::vector<bool> Data;
    std::vector<int32_t> Starts;
    int32_t LeadOut;
    size_t LastTrack;
    int32_t SessionEnd;
  } Cases[] = {
      {"audio only", {false, false}, {150, 20000}, 40000, 1, 40000},
      {"enhanced", {false, false, true}, {150, 20000, 60000}, 90000, 1, 48600},
      {"two data tracks after the audio", {false, true, true}, {150, 30000, 40000}, 50000, 0, 18600},
      {"mixed mode: data first", {true, false, false}, {150, 20000, 30000}, 40000, 2, 40000},
      {"data in the middle", {false, true, false}, {150, 20000, 30000}, 40000, 2, 40000},
      {"data too close for a session gap", {false, true}, {150, 5000}, 9000, 0, 5000},
      {"data only", {true}, {150}, 9000, 0, 9000},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Case);
    const TKELOSimTOC TOC{1, Case.Starts, Case.Data, Case.LeadOut};
    const TKELOSimAudioSession Session = KELOSimAudioSessionOf(TOC);
    EXPECT_EQ(Session.LastTrack, Case.LastTrack);
    EXPECT_EQ(Session.LeadOut, Case.SessionEnd);
  }
}

TEST(DiscIDVectors, NoIdentifiersForATableOfContentsNoDiscHas) {
  std::vector<int32_t> Rising(100);
  for (size_t Index = 0; Index < Rising.size(); ++Index) Rising[Index] = 150 + 1000 * static_cast<int32_t>(Index);
  const struct {
    const char* Case;
    TKELOSimTOC TOC;
  } Cases[] = {
      {"no track", {1, {}, {}, 1000}},
      {"flags missing", {1, {150, 300}, {false}, 1000}},
      {"starts not rising", {1, {150, 5000, 5000}, {false, false, false}, 9000}},
      {"lead-out before the last start", {1, {150, 5000}, {false, false}, 4000}},
      {"negative start", {1, {-10, 5000}, {false, false}, 9000}},
      {"track number 0", {0, {150}, {false}, 9000}},
      {"past track 99", {95, {150, 300, 450, 600, 750, 900}, std::vector<bool>(6, false), 9000}},
      {"100 tracks", {1, Rising, std::vector<bool>(100, false), 200000}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Case);
    EXPECT_FALSE(KELOSimValidTOC(Case.TOC));
    EXPECT_EQ(KELOSimCDDBID(Case.TOC), "");
    EXPECT_EQ(KELOSimMusicBrainzID(Case.TOC), "");
  }
}

}  // namespace
