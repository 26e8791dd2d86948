// The cue sheets of real discs and of other projects' tests, mounted as images and read through
// BASSCD: each is copied into a temporary folder with its FILE line naming a (sparse) .bin of the
// size the disc needs, so that the sheets of WAVE rips need no sound file. Chosen are the sheets of
// audio discs held in one file; the image reader's own tests cover the other forms.
#include <gtest/gtest.h>

#include <regex>
#include <map>
#include <sstream>

#include "platform/bass/exports/KELOSimBASS.h"
#include "platform/bass/exports/KELOSimControl.h"
#include "tests/image_drives/ImageDriveTestSupport.h"
#include "tests/support/KeloTestFiles.h"

namespace {

constexpr DWORD AllBits = 0xFFFFFFFFu;
const std::string CueFolder = std::string(KELO_FIXTURES_DIR) + "/cue/";

// The sheet with its one FILE line naming Bin, raw little-endian audio.
std::string WithBin(const std::string& Sheet, const std::string& Bin) {
  return std::regex_replace(Sheet, std::regex(R"(FILE\s+("[^"]*"|\S+)\s+\w+)", std::regex::icase),
                            "FILE \"" + Bin + "\" BINARY");
}

// What the test reads of a sheet itself: each track's INDEX 01 and PREGAP, and the CDDB id a
// ripper wrote into it.
struct TSheet {
  std::vector<int32_t> Index01;  // sectors into the file
  std::vector<int32_t> Pregap;
  int32_t FirstTrack = 0;
  std::string DiscID;
};

int32_t SectorsOf(const std::string& MSF) {
  int32_t Minutes, Seconds, Frames;
  EXPECT_EQ(std::sscanf(MSF.c_str(), "%d:%d:%d", &Minutes, &Seconds, &Frames), 3) << MSF;
  return (Minutes * 60 + Seconds) * 75 + Frames;
}

TSheet ReadSheet(const std::string& Text) {
  TSheet Sheet;
  const std::regex Track(R"(^\s*TRACK\s+(\d+)\s+AUDIO)", std::regex::icase);
  const std::regex Index(R"(^\s*INDEX\s+01\s+(\d+:\d+:\d+))", std::regex::icase);
  const std::regex Pregap(R"(^\s*PREGAP\s+(\d+:\d+:\d+))", std::regex::icase);
  const std::regex DiscID(R"(^\s*REM\s+DISCID\s+"?([0-9A-Fa-f]{8}))", std::regex::icase);
  std::istringstream Lines(Text);
  std::smatch Match;
  for (std::string Line; std::getline(Lines, Line);) {
    if (std::regex_search(Line, Match, Track)) {
      if (Sheet.Index01.empty()) Sheet.FirstTrack = std::stoi(Match[1]);
      Sheet.Index01.push_back(-1);
      Sheet.Pregap.push_back(0);
    } else if (std::regex_search(Line, Match, Index) && !Sheet.Index01.empty()) {
      Sheet.Index01.back() = SectorsOf(Match[1]);
    } else if (std::regex_search(Line, Match, Pregap) && !Sheet.Pregap.empty()) {
      Sheet.Pregap.back() = SectorsOf(Match[1]);
    } else if (std::regex_search(Line, Match, DiscID)) {
      Sheet.DiscID = Match[1];
      for (char& Character : Sheet.DiscID) Character = static_cast<char>(std::tolower(Character));
    }
  }
  return Sheet;
}

struct TCase {
  const char* Sheet;
  bool DiscIDMatches;  // the sheet's REM DISCID is the id of the disc the sheet describes whole
};

// Sheets of audio discs in one file. The other sheets with a REM DISCID describe part of a disc
// only, or one file per track.
const TCase Cases[] = {
    {"whipper/bloc.cue", true},  // a 3:22 pregap before track 1, not in the file
    {"whipper/breeders.cue", true},
    {"whipper/cure.cue", true},
    {"whipper/kings-single.cue", false},
    {"whipper/strokes-someday.eac.cue", true},
    {"whipper/surferrosa.eac.single.cue", true},  // track 1 starts 32 frames into the file
    {"whipper/track-single.cue", false},
    {"libcdio/cdda.cue", false},
    {"libcdio/cdda_4_5.cue", false},  // the first track is number 4
    {"libcdio/p1.cue", false},
    {"libcue/99_tracks.cue", false},
    {"libcue/t_single_idx_00.cue", false},
    {"other/CueSheetNet_EncodingDetection_1252.cue", true},
    {"other/CueSheetNet_EncodingDetection_UTF-8.cue", true},
    {"other/CueSheetNet_LoadingTests_Jethro_Tull_-_Aqualung.cue", true},
    {"other/CueSheetNet_LoadingTests_Spandau_Ballet_-_True.cue", true},
    {"other/cue-munger_non-latin.cue", false},
    {"clementine/onesong.cue", false},
    {"clementine/twosongs.cue", false},
};

struct TMounted {
  std::string CDDB, MusicBrainz;
  std::optional<std::vector<std::string>> Text;
};

class FixtureSheets : public ::testing::Test {
 protected:
  void SetUp() override { KELOSim_Reset(); }
  void TearDown() override { KELOSim_Reset(); }

  // The ids of the drive at index Drive.
  static TMounted IDs(DWORD Drive) {
    TMounted Mounted;
    if (const char* CDDB = BASS_CD_GetID(Drive, BASS_CDID_CDDB)) Mounted.CDDB = CDDB;
    if (const char* MB = BASS_CD_GetID(Drive, BASS_CDID_MUSICBRAINZ)) Mounted.MusicBrainz = MB;
    Mounted.Text = TagList(Drive);
    return Mounted;
  }

  TTempFolder Folder;
};

TEST_F(FixtureSheets, TracksLengthsAudioAndIdentifiers) {
  ASSERT_NE(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
  std::map<std::string, std::vector<int32_t>> DiscsByID;
  int32_t Matched = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Sheet);
    KELOSim_Reset();
    ASSERT_NE(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
    const std::string Text = ReadFileBytes(CueFolder + Case.Sheet);
    const TSheet Sheet = ReadSheet(Text);
    ASSERT_FALSE(Sheet.Index01.empty());

    // Where the tracks lie on the disc: after the lead-in and every pregap before them.
    std::vector<int32_t> Starts;
    int32_t Silence = 0;
    for (size_t Index = 0; Index < Sheet.Index01.size(); ++Index) {
      Silence += Sheet.Pregap[Index];
      Starts.push_back(Sheet.Index01[Index] + 150 + Silence);
    }
    // The sheet does not record where the disc ends; a ripper's CDDB id gives it in seconds.
    int32_t LeadOut = Starts.back() + 2250;
    if (Case.DiscIDMatches) {
      ASSERT_EQ(Sheet.DiscID.size(), 8u);
      const int32_t Seconds = static_cast<int32_t>(std::stoul(Sheet.DiscID, nullptr, 16) >> 8 & 0xFFFF);
      LeadOut = (Starts.front() / 75 + Seconds) * 75 + 37;
    }
    const int32_t FileSectors = LeadOut - 150 - Silence;

    // The .bin with the first and the last sector of each track written.
    std::vector<std::pair<uint64_t, uint64_t>> Filled;
    for (size_t Index = 0; Index < Sheet.Index01.size(); ++Index) {
      const int32_t End = Index + 1 < Sheet.Index01.size() ? Sheet.Index01[Index + 1] : FileSectors;
      Filled.push_back({Sheet.Index01[Index], 1});
      Filled.push_back({End - 1, 1});
    }
    WriteSparseBin(Folder / "disc.bin", FileSectors, Filled);
    WriteText(Folder / "disc.cue", WithBin(Text, "disc.bin"));
    Mount(LetterD, Folder / "disc.cue");
    Mount(LetterE, Folder / "disc.cue");

    ASSERT_EQ(BASS_CD_GetTracks(0), Sheet.Index01.size());
    for (size_t Index = 0; Index < Starts.size(); ++Index) {
      SCOPED_TRACE(Index);
      const int32_t Next = Index + 1 < Starts.size() ? Starts[Index + 1] : LeadOut;
      const DWORD Length = BASS_CD_GetTrackLength(0, static_cast<DWORD>(Index));
      ASSERT_EQ(Length, static_cast<DWORD>((Next - Starts[Index]) * Sector));
      const DWORD Handle = BASS_CD_StreamCreate(0, static_cast<DWORD>(Index), BASS_STREAM_DECODE);
      ASSERT_NE(Handle, 0u);
      std::vector<uint8_t> Bytes(Sector);
      ASSERT_EQ(BASS_ChannelGetData(Handle, Bytes.data(), Sector), DWORD{Sector});
      EXPECT_TRUE(MatchesImage(uint64_t(Sheet.Index01[Index]) * Sector, Bytes.data(), Sector));
      // The last sector the file holds for the track; a pregap after it is silence.
      const int32_t Stored = (Index + 1 < Starts.size() ? Sheet.Index01[Index + 1] : FileSectors) - Sheet.Index01[Index];
      ASSERT_NE(BASS_ChannelSetPosition(Handle, QWORD(Stored - 1) * Sector, BASS_POS_BYTE), 0);
      ASSERT_EQ(BASS_ChannelGetData(Handle, Bytes.data(), Sector), DWORD{Sector});
      EXPECT_TRUE(MatchesImage(uint64_t(Sheet.Index01[Index] + Stored - 1) * Sector, Bytes.data(), Sector));
      BASS_StreamFree(Handle);
    }
    EXPECT_EQ(BASS_CD_GetTrackLength(0, static_cast<DWORD>(Starts.size())), AllBits);

    // The same sheet mounted twice gives the same ids; the CDDB id counts the tracks, spans the
    // disc and, where a ripper wrote it, is the one the ripper computed.
    const TMounted First = IDs(0), Second = IDs(1);
    EXPECT_EQ(First.CDDB, Second.CDDB);
    EXPECT_EQ(First.MusicBrainz, Second.MusicBrainz);
    EXPECT_EQ(First.Text, Second.Text);
    // BASSCD answers the query form: the id, the track count, every start frame, the seconds.
    const std::string ID = First.CDDB.substr(0, First.CDDB.find(' '));
    std::string Query = ID + ' ' + std::to_string(Starts.size());
    for (const auto Start : Starts) Query += ' ' + std::to_string(Start);
    EXPECT_EQ(First.CDDB, Query + ' ' + std::to_string(LeadOut / 75));
    ASSERT_TRUE(std::regex_match(ID, std::regex("[0-9a-f]{8}"))) << First.CDDB;
    const uint32_t CDDB = static_cast<uint32_t>(std::stoul(ID, nullptr, 16));
    EXPECT_EQ(CDDB & 0xFF, Starts.size());
    EXPECT_EQ(CDDB >> 8 & 0xFFFF, static_cast<uint32_t>(LeadOut / 75 - Starts.front() / 75));
    if (Case.DiscIDMatches) {
      EXPECT_EQ(ID, Sheet.DiscID);
      ++Matched;
    }
    EXPECT_TRUE(std::regex_match(First.MusicBrainz, std::regex("[A-Za-z0-9._]{27}-"))) << First.MusicBrainz;
    // Sheets of one disc (the same sheet in several encodings) share ids, other discs do not.
    const auto [Earlier, New] = DiscsByID.emplace(First.MusicBrainz, Starts);
    EXPECT_TRUE(New || Earlier->second == Starts) << "two discs with one id";
  }
  EXPECT_EQ(Matched, 9);
}

// One disc's sheet in Windows-1252 and in UTF-8 gives one tag list, in UTF-8 (the native build's
// ANSI code page): U+2019, byte 0x92 of the first sheet, arrives whole.
TEST_F(FixtureSheets, OneSheetInTwoEncodingsGivesOneTagList) {
  std::vector<std::vector<std::string>> Lists;
  int32_t Letter = LetterD;
  for (const char* Name : {"CueSheetNet_EncodingDetection_1252", "CueSheetNet_EncodingDetection_UTF-8"}) {
    const std::string Base = Folder / Name;
    WriteText(Base + ".cue", WithBin(ReadFileBytes(CueFolder + "other/" + Name + ".cue"), std::string(Name) + ".bin"));
    WriteSparseBin(Base + ".bin", 200000, {});
    Mount(Letter++, Base + ".cue");
  }
  const auto In1252 = TagList(0), InUTF8 = TagList(1);
  ASSERT_TRUE(In1252 && InUTF8);
  EXPECT_EQ(*In1252, *InUTF8);
  EXPECT_NE(std::find(In1252->begin(), In1252->end(), "TITLE5=Wond\xE2\x80\x99ring Aloud"), In1252->end());
  EXPECT_EQ(In1252->front(), "TITLE0=Aqualung");
}

// CD-Text packs as a drive reads them, beside the sheet (CDTEXTFILE, named relative to it).
TEST_F(FixtureSheets, CDTextPacksBesideTheSheet) {
  WriteText(Folder / "cdtext.cue", ReadFileBytes(CueFolder + "libcdio/cdtext_2011.cue"));
  WriteText(Folder / "cdtext.cdt", ReadFileBytes(std::string(KELO_FIXTURES_DIR) + "/cdtext/raw/libcdio_cdtext_2011.cdt"));
  WriteBin(Folder / "cdtext.bin", 2000);
  Mount(LetterD, Folder / "cdtext.cue");
  // Every tag the packs hold: the disc's, the number-less UPC and DISCID, each track's by number.
  EXPECT_EQ(TagList(0),
            (std::vector<std::string>{
                "TITLE0=The Voice of the Gnu", "PERFORMER0=A Gnu", "SONGWRITER0=A Gnu, too", "COMPOSER0=Another Gnu",
                "ARRANGER0=The Gnu Community", "MESSAGE0=Gnu lives!", "GENRE0=Animal Soundz", "UPC=0123456789876",
                "DISCID=0815 42", "TITLE1=I Will Survive", "PERFORMER1=Gnu2", "SONGWRITER1=Gnu2",
                "COMPOSER1=His Brother", "ARRANGER1=His Brother", "MESSAGE1=Free the Gnu!", "ISRC1=DE-GNU-11-00001",
                "TITLE2=A Forest Full of Gnus", "PERFORMER2=Those Particular Gnus", "SONGWRITER2=None in Particular",
                "COMPOSER2=The Alpha Gnu", "ARRANGER2=The Guy With the Microphone", "MESSAGE2=Isn't it beatiful?",
                "ISRC2=DE-GNU-11-00002", "TITLE3=Gnu Opera", "PERFORMER3=Whatwasitsname?", "SONGWRITER3=A Famous Gnu",
                "COMPOSER3=A Not So Famous Gnu", "ARRANGER3=An Even Less Famous Gnu", "MESSAGE3=Every Gnu Is Legal!",
                "ISRC3=DE-GNU-11-00003"}));
}

}  // namespace
