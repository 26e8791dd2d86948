// Real discs' data from other projects: every published disc-id vector mounted as an image made
// from its table of contents, the cue sheets of whole discs mounted beside files of the sizes they
// need, and cdrdao tables with their CD-Text.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/image/ImageTestSupport.h"
#include "tests/support/KeloTestFiles.h"

namespace {

using enum TKELOImageTextKind;

const std::string Fixtures = KELO_FIXTURES_DIR;

std::vector<int32_t> Numbers(const std::string& Text) {
  std::vector<int32_t> Values;
  std::istringstream Stream(Text);
  for (int32_t Value; Stream >> Value;) Values.push_back(Value);
  return Values;
}

// ---- Disc-id vectors -----------------------------------------------------------------------------

struct TVector {
  std::string Name;
  TKELOImageTOC TOC;  // the whole disc: a trailing data session and the real lead-out included
  int32_t AudioLeadOut = 0;
  std::string MusicBrainz;
  std::vector<std::string> CDDB;
};

std::vector<std::string> Fields(const std::string& Line) {
  std::vector<std::string> Result;
  std::string Field;
  std::istringstream Stream(Line);
  while (std::getline(Stream, Field, '\t')) Result.push_back(Field);
  return Result;
}

// The notes' "FreeDB query form" lines: the offsets of every track, data included, and the
// disc's length in seconds, by vector name.
std::map<std::string, std::vector<int32_t>> QueryForms() {
  std::ifstream File(Fixtures + "/discid/vectors.md");
  const std::regex Heading(R"(^### [A-Z][0-9]+\. (.*)$)");
  const std::regex Query(R"(^- FreeDB query form \(tracks, offsets incl\. data track, total seconds\): `([0-9 ]+)`)");
  std::map<std::string, std::vector<int32_t>> Forms;
  std::string Line, Name;
  std::smatch Match;
  while (std::getline(File, Line)) {
    if (std::regex_match(Line, Match, Heading)) Name = Match[1];
    if (std::regex_search(Line, Match, Query)) Forms[Name] = Numbers(Match[1]);
  }
  return Forms;
}

std::vector<TVector> Vectors() {
  const auto Forms = QueryForms();
  std::ifstream File(Fixtures + "/discid/vectors.tsv");
  std::string Line;
  std::getline(File, Line);
  std::vector<TVector> Vectors;
  while (std::getline(File, Line)) {
    const std::vector<std::string> Field = Fields(Line);
    if (Field.size() < 8) continue;
    TVector Vector;
    Vector.Name = Field[1];
    Vector.TOC.FirstTrack = std::stoi(Field[2]);
    Vector.TOC.TrackStarts = Numbers(Field[5]);
    Vector.TOC.DataTracks.assign(Vector.TOC.TrackStarts.size(), false);
    if (Vector.Name.find("mixed") != std::string::npos || Vector.Name.find("data-first") != std::string::npos)
      Vector.TOC.DataTracks[0] = true;
    Vector.AudioLeadOut = Vector.TOC.LeadOut = Field[4].empty() ? 0 : std::stoi(Field[4]);
    Vector.MusicBrainz = Field[6];
    for (size_t Index : {size_t{7}, size_t{8}})
      if (Index < Field.size() && !Field[Index].empty()) Vector.CDDB.push_back(Field[Index]);
    // Tracks the query form has beyond the audio session are its data session; its seconds give
    // the whole disc's length where nothing else does.
    if (const auto Form = Forms.find(Vector.Name); Form != Forms.end()) {
      const std::vector<int32_t>& Values = Form->second;
      const size_t Count = static_cast<size_t>(Values[0]);
      for (size_t Index = Vector.TOC.TrackStarts.size(); Index < Count; ++Index) {
        Vector.TOC.TrackStarts.push_back(Values[1 + Index]);
        Vector.TOC.DataTracks.push_back(true);
      }
      if (Count > static_cast<size_t>(Numbers(Field[5]).size()) || Vector.TOC.LeadOut == 0)
        Vector.TOC.LeadOut = Values.back() * 75;
    }
    Vectors.push_back(std::move(Vector));
  }
  return Vectors;
}

// A cue sheet of the vector's disc over one sparse file: the audio session's tracks where the disc
// has them, track 1's pregap as its INDEX 00, the data session after the audio without its gap.
std::string SheetOf(const TVector& Vector, const TTempFolder& Folder) {
  const TKELOImageTOC& TOC = Vector.TOC;
  const bool Enhanced = TOC.DataTracks.back() && !TOC.DataTracks.front();
  const int32_t Gap = Enhanced ? 11400 : 0;
  std::string Sheet = "FILE \"disc.bin\" BINARY\n";
  for (size_t Index = 0; Index < TOC.TrackStarts.size(); ++Index) {
    const int32_t Place = TOC.TrackStarts[Index] - 150 - (TOC.DataTracks[Index] && Index > 0 ? Gap : 0);
    Sheet += "  TRACK " + std::to_string(TOC.FirstTrack + static_cast<int32_t>(Index)) +
             (TOC.DataTracks[Index] ? " MODE1/2352\n" : " AUDIO\n");
    if (Index == 0 && Place > 0) Sheet += "    INDEX 00 00:00:00\n";
    Sheet += "    INDEX 01 " + MSF(Place) + "\n";
  }
  WriteSparse(Folder / "disc.bin", uint64_t(TOC.LeadOut - 150 - Gap) * Sector);
  WriteText(Folder / "disc.cue", Sheet);
  return Folder / "disc.cue";
}

TEST(DiscIDVectors, EveryVectorMountedGivesItsPublishedIdentifiers) {
  const std::vector<TVector> All = Vectors();
  ASSERT_EQ(All.size(), 66u);
  int32_t Mounted = 0, MusicBrainzChecked = 0, CDDBChecked = 0;
  for (const TVector& Vector : All) {
    SCOPED_TRACE(Vector.Name);
    if (Vector.TOC.LeadOut == 0) continue;  // neither lead-out nor length given
    TTempFolder Folder;
    const auto Image = Mount(SheetOf(Vector, Folder));
    ASSERT_TRUE(Image);
    ++Mounted;
    const TKELOImageTOC TOC = Image->TOC();
    EXPECT_EQ(TOC.FirstTrack, Vector.TOC.FirstTrack);
    EXPECT_EQ(TOC.TrackStarts, Vector.TOC.TrackStarts);
    EXPECT_EQ(TOC.DataTracks, Vector.TOC.DataTracks);
    EXPECT_EQ(TOC.LeadOut, Vector.TOC.LeadOut);
    if (!Vector.MusicBrainz.empty()) {
      EXPECT_EQ(MusicBrainzID(TOC), Vector.MusicBrainz);
      ++MusicBrainzChecked;
    }
    // Of the CDDB ids a vector gives, the whole disc's counts every track in its low byte (the one
    // source that counts track numbers from 1 on a disc starting at track 2 gives none such).
    const std::string Query = CDDBQuery(TOC);
    const std::string Whole = Query.substr(0, 8);
    for (const std::string& ID : Vector.CDDB) {
      if (std::stoul(ID, nullptr, 16) % 256 != TOC.TrackStarts.size()) continue;
      EXPECT_EQ(Whole, ID);
      ++CDDBChecked;
    }
    EXPECT_EQ(Query.substr(9), std::to_string(TOC.TrackStarts.size()) + Query.substr(Query.find(' ', 9)));
  }
  EXPECT_EQ(Mounted, 66);
  EXPECT_EQ(MusicBrainzChecked, 63);
  EXPECT_EQ(CDDBChecked, 64);
}

// ---- The fixtures' cue sheets ------------------------------------------------------------------

std::string UTF8Of(const std::string& Bytes) {
  const bool Little = Bytes.rfind("\xFF\xFE", 0) == 0, Big = Bytes.rfind("\xFE\xFF", 0) == 0;
  if (Bytes.rfind("\xEF\xBB\xBF", 0) == 0) return Bytes.substr(3);
  if (!Little && !Big) return Bytes;
  const iconv_t Converter = iconv_open("UTF-8", Little ? "UTF-16LE" : "UTF-16BE");
  std::string Input = Bytes.substr(2), Output(Bytes.size() * 2, '\0');
  char *In = Input.data(), *Out = Output.data();
  size_t InLeft = Input.size(), OutLeft = Output.size();
  iconv(Converter, &In, &InLeft, &Out, &OutLeft);
  iconv_close(Converter);
  Output.resize(Output.size() - OutLeft);
  return Output;
}

int32_t SectorsOf(const std::string& Text) {
  int32_t Minutes = 0, Seconds = 0, Frames = 0;
  EXPECT_EQ(std::sscanf(Text.c_str(), "%d:%d:%d", &Minutes, &Seconds, &Frames), 3) << Text;
  return (Minutes * 60 + Seconds) * 75 + Frames;
}

// What the test reads of a sheet itself: its files, each track's INDEX 01 (file and place) and
// gaps, and the CDDB id a ripper wrote into it.
struct TSheet {
  std::vector<std::string> Files;
  std::vector<bool> Binary;    // per file: BINARY rather than a sound file
  std::vector<int32_t> Reach;  // per file: the furthest place an index names
  struct TTrack {
    size_t File = 0;
    int32_t Index01 = 0, Gaps = 0;  // PREGAP of the track and POSTGAP of the one before
  };
  std::vector<TTrack> Tracks;
  std::string DiscID;
};

TSheet ReadSheet(const std::string& Text) {
  TSheet Sheet;
  const std::regex File(R"re(^\s*FILE\s+(?:"(.*)"|(\S+))\s+(\S+)\s*$)re", std::regex::icase);
  const std::regex Track(R"(^\s*TRACK\s+\d+)", std::regex::icase);
  const std::regex Index(R"(^\s*INDEX\s+(\d+)\s+(\d+:\d+:\d+))", std::regex::icase);
  const std::regex Gap(R"(^\s*(PREGAP|POSTGAP)\s+(\d+:\d+:\d+))", std::regex::icase);
  const std::regex DiscID(R"(^\s*REM\s+DISCID\s+"?([0-9A-Fa-f]{8}))", std::regex::icase);
  std::istringstream Lines(Text);
  std::smatch Match;
  int32_t Postgap = 0;
  for (std::string Line; std::getline(Lines, Line);) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (std::regex_search(Line, Match, File)) {
      std::string Name = Match[1].matched ? Match[1].str() : Match[2].str();
      for (char& Character : Name)
        if (Character == '\\') Character = '/';
      Sheet.Files.push_back(Name);
      Sheet.Binary.push_back(Match[3] == "BINARY");
      Sheet.Reach.push_back(0);
    } else if (std::regex_search(Line, Match, Track)) {
      if (Sheet.Files.empty()) continue;
      Sheet.Tracks.push_back({Sheet.Files.size() - 1, 0, Postgap});
      Postgap = 0;
    } else if (std::regex_search(Line, Match, Index)) {
      if (Sheet.Files.empty() || Sheet.Tracks.empty()) continue;
      const int32_t Place = SectorsOf(Match[2]);
      Sheet.Reach.back() = std::max(Sheet.Reach.back(), Place);
      if (Match[1].length() <= 2 && std::stoi(Match[1]) == 1)
        Sheet.Tracks.back() = {Sheet.Files.size() - 1, Place, Sheet.Tracks.back().Gaps};
    } else if (std::regex_search(Line, Match, Gap)) {
      if (Sheet.Tracks.empty()) continue;
      if (std::toupper(Match[1].str()[1]) == 'R')
        Sheet.Tracks.back().Gaps += SectorsOf(Match[2]);
      else
        Postgap = SectorsOf(Match[2]);
    } else if (std::regex_search(Line, Match, DiscID)) {
      Sheet.DiscID = Match[1];
      for (char& Character : Sheet.DiscID) Character = static_cast<char>(std::tolower(Character));
    }
  }
  return Sheet;
}

struct TSheetCase {
  const char* Sheet;
  bool DiscIDMatches;  // one file, whose ripper's REM DISCID is the disc's
};

const TSheetCase SheetCases[] = {
    {"whipper/bloc.cue", true},  // a 3:22 pregap before track 1, not in the file
    {"whipper/breeders.cue", true},
    {"whipper/cure.cue", true},
    {"whipper/kings-single.cue", false},
    {"whipper/kings-separate.cue", false},  // Windows folder separators
    {"whipper/strokes-someday.eac.cue", true},
    {"whipper/surferrosa.eac.single.cue", true},  // track 1 starts 32 frames into the file
    {"whipper/surferrosa.eac.corrected.cue", false},
    {"whipper/surferrosa.eac.currentgap.cue", false},
    {"whipper/surferrosa.eac.leftout.cue", false},
    {"whipper/surferrosa.eac.noncompliant.cue", false},  // INDEX 00 at the end of the previous file
    {"whipper/track-single.cue", false},
    {"whipper/track-separate.cue", false},
    {"libcdio/cdda.cue", false},
    {"libcdio/cdda_4_5.cue", false},  // the first track is number 4
    {"libcdio/p1.cue", false},
    {"libcue/99_tracks.cue", false},
    {"libcue/t_single_idx_00.cue", false},
    {"libcue/t_multiple_files.cue", false},
    {"libcue/t_multiple_files_pregap.cue", false},
    {"other/CueSheetNet_EncodingDetection_1252.cue", true},
    {"other/CueSheetNet_EncodingDetection_UTF-8.cue", true},
    {"other/CueSheetNet_EncodingDetection_UTF-8_BOM.cue", true},
    {"other/CueSheetNet_EncodingDetection_UTF-16_LE_BOM.cue", true},
    {"other/CueSheetNet_EncodingDetection_UTF-16_BE_BOM.cue", true},
    {"other/CueSheetNet_LoadingTests_Jethro_Tull_-_Aqualung.cue", true},
    {"other/CueSheetNet_LoadingTests_Spandau_Ballet_-_True.cue", true},
    {"other/CueSheetNet_LoadingTests_MultiFile.cue", false},
    {"other/cue-munger_non-latin.cue", false},
    {"other/cue-munger_utf16-test.cue", false},
    {"other/cue-munger_eac.cue", false},
    {"other/cue-munger_pathological-eac.cue", false},
    {"clementine/onesong.cue", false},
    {"clementine/twosongs.cue", false},
};

TEST(FixtureSheets, WholeDiscsMountWithTheirTracksAndTheRippersIds) {
  int32_t Matched = 0;
  for (const TSheetCase& Case : SheetCases) {
    SCOPED_TRACE(Case.Sheet);
    const std::string Bytes = ReadFileBytes(Fixtures + "/cue/" + Case.Sheet);
    const TSheet Sheet = ReadSheet(UTF8Of(Bytes));
    ASSERT_FALSE(Sheet.Tracks.empty());
    // Each file reaches past its last index; where the ripper's id gives the disc's length in
    // seconds, the one file ends there.
    std::vector<int32_t> Lengths;
    for (int32_t Reach : Sheet.Reach) Lengths.push_back(Reach + 1500);
    int32_t Silence = 0;
    for (const auto& Track : Sheet.Tracks) Silence += Track.Gaps;
    if (Case.DiscIDMatches) {
      ASSERT_EQ(Sheet.Files.size(), 1u);
      const int32_t Seconds = static_cast<int32_t>(std::stoul(Sheet.DiscID, nullptr, 16) >> 8 & 0xFFFF);
      const int32_t First = Sheet.Tracks.front().Index01 + Sheet.Tracks.front().Gaps + 150;
      Lengths[0] = (First / 75 + Seconds) * 75 + 37 - 150 - Silence;
    }
    TTempFolder Folder;
    for (size_t Index = 0; Index < Sheet.Files.size(); ++Index) {
      if (Sheet.Binary[Index])
        WriteSparse(Folder / Sheet.Files[Index], uint64_t(Lengths[Index]) * Sector);
      else
        WriteSparseWave(Folder / Sheet.Files[Index], static_cast<uint64_t>(Lengths[Index]));
    }
    WriteText(Folder / "disc.cue", Bytes);
    const auto Image = Mount(Folder / "disc.cue");
    ASSERT_TRUE(Image);

    std::vector<int32_t> Starts, Before(1, 0);
    for (int32_t Length : Lengths) Before.push_back(Before.back() + Length);
    int32_t Gaps = 0;
    for (const auto& Track : Sheet.Tracks) {
      Gaps += Track.Gaps;
      Starts.push_back(150 + Before[Track.File] + Track.Index01 + Gaps);
    }
    const TKELOImageTOC TOC = Image->TOC();
    EXPECT_EQ(TOC.TrackStarts, Starts);
    EXPECT_EQ(TOC.LeadOut, 150 + Before.back() + Gaps);
    if (Case.DiscIDMatches) {
      EXPECT_EQ(CDDBQuery(TOC).substr(0, 8), Sheet.DiscID);
      ++Matched;
    }
    EXPECT_EQ(MusicBrainzID(TOC).size(), 28u);
  }
  EXPECT_EQ(Matched, 12);
}

// One disc's sheet in five encodings gives one CD-Text; U+2019 is byte 0x92 in Windows-1252.
TEST(FixtureSheets, OneSheetInFiveEncodingsGivesOneText) {
  std::vector<std::vector<TKELOImageText>> Texts;
  for (const char* Name : {"1252", "UTF-8", "UTF-8_BOM", "UTF-16_LE_BOM", "UTF-16_BE_BOM"}) {
    SCOPED_TRACE(Name);
    TTempFolder Folder;
    const std::string Bytes = ReadFileBytes(Fixtures + "/cue/other/CueSheetNet_EncodingDetection_" + Name + ".cue");
    for (const std::string& File : ReadSheet(UTF8Of(Bytes)).Files) WriteSparseWave(Folder / File, 400000);
    WriteText(Folder / "disc.cue", Bytes);
    const auto Image = Mount(Folder / "disc.cue");
    ASSERT_TRUE(Image);
    Texts.push_back(Image->Text());
  }
  for (const auto& Text : Texts) EXPECT_EQ(Text, Texts.front());
  const auto& Text = Texts.front();
  EXPECT_NE(std::find(Text.begin(), Text.end(), TKELOImageText{Title, 5, u"Wond\u2019ring Aloud"}), Text.end());
  EXPECT_NE(std::find(Text.begin(), Text.end(), TKELOImageText{Title, 0, u"Aqualung"}), Text.end());
}

// CD-Text packs as a drive reads them, in the file the sheet names beside it.
TEST(FixtureSheets, CDTextFileBesideTheSheet) {
  TTempFolder Folder;
  WriteText(Folder / "cdtext.cue", ReadFileBytes(Fixtures + "/cue/libcdio/cdtext_2011.cue"));
  WriteText(Folder / "cdtext.cdt", ReadFileBytes(Fixtures + "/cdtext/raw/libcdio_cdtext_2011.cdt"));
  WriteSparse(Folder / "cdtext.bin", 2000 * Sector);
  const auto Image = Mount(Folder / "cdtext.cue");
  ASSERT_TRUE(Image);
  const std::vector<TKELOImageText>& Text = Image->Text();
  for (const TKELOImageText& Expected : std::vector<TKELOImageText>{{Title, 0, u"The Voice of the Gnu"},
                                                                    {Performer, 0, u"A Gnu"},
                                                                    {Genre, 0, u"Animal Soundz"},
                                                                    {Title, 1, u"I Will Survive"},
                                                                    {Performer, 1, u"Gnu2"},
                                                                    {Title, 3, u"Gnu Opera"}})
    EXPECT_NE(std::find(Text.begin(), Text.end(), Expected), Text.end())
        << std::string(Expected.Text.begin(), Expected.Text.end());
}

// ---- cdrdao tables -------------------------------------------------------------------------------

// Mounts a fixture table beside a silent WAVE file as long as its FILE statements reach.
std::unique_ptr<const TKELOImage> MountTable(const std::string& Name, const TTempFolder& Folder) {
  const std::string Text = ReadFileBytes(Fixtures + "/cdtext/toc/" + Name);
  const std::regex File(R"re(FILE "([^"]+)" (\S+) (\d+:\d+:\d+))re");
  std::map<std::string, int32_t> Reach;
  for (auto Match = std::sregex_iterator(Text.begin(), Text.end(), File); Match != std::sregex_iterator(); ++Match) {
    const int32_t Start = (*Match)[2] == "0" ? 0 : SectorsOf((*Match)[2]);
    Reach[(*Match)[1]] = std::max(Reach[(*Match)[1]], Start + SectorsOf((*Match)[3]));
  }
  for (const auto& [Audio, Sectors] : Reach) WriteSparseWave(Folder / Audio, static_cast<uint64_t>(Sectors));
  WriteText(Folder / Name, Text);
  return Mount(Folder / Name);
}

TEST(FixtureTables, ThreeEncodingsGiveTheFirstLanguageBlock) {
  TTempFolder Folder;
  const auto Image = MountTable("cdrdao_3encodings.toc", Folder);
  ASSERT_TRUE(Image);
  EXPECT_EQ(Image->TOC().TrackStarts, (std::vector<int32_t>{150, 4650}));
  EXPECT_EQ(Image->TOC().LeadOut, 9150);
  EXPECT_EQ(Image->Tracks()[0].ISRC, "FR79W0600410");
  EXPECT_EQ(Image->Text(), (std::vector<TKELOImageText>{{Title, 0, u"The Water"},
                                                        {Performer, 0, u"Jeanne Cherhal"},
                                                        {Title, 1, u"Heat Wave"},
                                                        {Performer, 1, u"Jeanne Cherhal"},
                                                        {Title, 2, u"I am liquid"},
                                                        {Performer, 2, u"Jeanne Cherhal"}}));
  // The table holds silence only.
  const std::vector<uint8_t> Sectors = ReadSectors(*Image, 4400, 200);
  EXPECT_TRUE(std::all_of(Sectors.begin(), Sectors.end(), [](uint8_t Byte) { return Byte == 0; }));
}

// A table written from a disc holds its addresses: the same disc's ripper sheet has its id.
TEST(FixtureTables, ReadTocOutputGivesTheDiscsOwnIdentifier) {
  TTempFolder Folder;
  const auto Image = MountTable("whipper_breeders.toc", Folder);
  ASSERT_TRUE(Image);
  const TSheet Sheet = ReadSheet(ReadFileBytes(Fixtures + "/cue/whipper/breeders.cue"));
  EXPECT_EQ(CDDBQuery(Image->TOC()).substr(0, 8), Sheet.DiscID);
  EXPECT_EQ(Image->Catalog(), "0652637280326");
  EXPECT_EQ(Image->Tracks()[1].Start, 10101 + 50);  // START inside the track's file part
  EXPECT_EQ(Image->Tracks()[1].Pregap, 50);
  const auto& Text = Image->Text();
  EXPECT_NE(std::find(Text.begin(), Text.end(), TKELOImageText{Title, 0, u"MOUNTAIN BATTLES"}), Text.end());
  EXPECT_NE(std::find(Text.begin(), Text.end(), TKELOImageText{DiscID, 0, u"CADD2803CD"}), Text.end());
  EXPECT_NE(std::find(Text.begin(), Text.end(), TKELOImageText{Title, 2, u"BANG ON"}), Text.end());
  // An empty PERFORMER is no item.
  EXPECT_EQ(std::count_if(Text.begin(), Text.end(), [](const auto& Item) { return Item.Kind == Performer; }), 1);
}

TEST(FixtureTables, OctalEscapesAreLatin1Bytes) {
  TTempFolder Folder;
  const auto Image = MountTable("whipper_jose.toc", Folder);
  ASSERT_TRUE(Image);
  const auto& Text = Image->Text();
  EXPECT_NE(std::find(Text.begin(), Text.end(), TKELOImageText{Performer, 0, u"José González"}), Text.end());
  EXPECT_NE(std::find(Text.begin(), Text.end(), TKELOImageText{Title, 1, u"How Low"}), Text.end());
}

TEST(FixtureTables, SmallTablesWithCDTextMount) {
  for (const char* Name : {"cdrdao_cdtext.toc", "libcdio_cdtext.toc"}) {
    SCOPED_TRACE(Name);
    TTempFolder Folder;
    const auto Image = MountTable(Name, Folder);
    ASSERT_TRUE(Image);
    EXPECT_FALSE(Image->Text().empty());
  }
}

}  // namespace

namespace {

// Every sheet in the fixtures, malformed ones included, beside files of the names it gives:
// mounted or refused with a message naming it, never a crash or a read past the data.
TEST(FixtureSheets, EverySheetMountsOrIsRefusedByName) {
  int32_t Sheets = 0, Mounted = 0;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Fixtures + "/cue")) {
    if (Entry.path().extension() != ".cue") continue;
    SCOPED_TRACE(Entry.path().string());
    ++Sheets;
    TTempFolder Folder;
    const std::string Bytes = ReadFileBytes(Entry.path().string());
    const TSheet Sheet = ReadSheet(UTF8Of(Bytes));
    for (size_t Index = 0; Index < Sheet.Files.size(); ++Index) {
      if (Sheet.Files[Index].empty() || Sheet.Files[Index].find("..") != std::string::npos) continue;
      if (Sheet.Binary[Index])
        WriteSparse(Folder / Sheet.Files[Index], uint64_t(Sheet.Reach[Index] + 1500) * Sector);
      else
        WriteSparseWave(Folder / Sheet.Files[Index], static_cast<uint64_t>(Sheet.Reach[Index] + 1500));
    }
    WriteText(Folder / "disc.cue", Bytes);
    const TKELOImageOpened Opened = OpenKELOImage(Folder / "disc.cue");
    if (Opened.Image) {
      ++Mounted;
      EXPECT_FALSE(Opened.Image->Tracks().empty());
      std::vector<uint8_t> Last(Sector);
      EXPECT_EQ(Opened.Image->Read(Opened.Image->LeadOut() - 1, 1, Last.data()), TKELOImageReadResult::Done);
    } else {
      EXPECT_EQ(Opened.Message.rfind(Folder / "disc.cue", 0), 0u) << Opened.Message;
    }
  }
  EXPECT_GT(Sheets, 100);
  EXPECT_GT(Mounted, 40);
}

}  // namespace
