// The fuzz targets' entry points over what they once found, over their committed corpora and
// over the reference fixtures: every input must keep every property the target checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fuzz/KELO.Fuzz.Support.h"
#include "fuzz/KELO.Fuzz.Targets.h"
#include "tests/track_names/MetadataTestSupport.h"

namespace {

using TFuzzEntry = void (*)(const uint8_t* Data, size_t Size);

struct TFuzzTarget {
  const char* Name;  // the folder of its corpus and findings
  TFuzzEntry Entry;
};

const TFuzzTarget Targets[] = {
    {"cdtext", FuzzCDText}, {"cuesheet", FuzzCueSheet}, {"uri", FuzzTrackURI},
    {"musicbrainz", FuzzMusicBrainz}, {"localdb", FuzzLocalDB},
#if defined(KELO_FUZZ_IMAGE)
    {"image", FuzzImage},
#endif
};

// A finding: the input a target failed on, kept under inputs/<target>/ as libFuzzer minimised it.
struct TFinding {
  const char* Name;
  TFuzzEntry Entry;
  const char* File;
};

const TFinding Findings[] = {
    // A track artist U+FFFF came back as U+FFFD: SQLite's own conversion to UTF-16 replaces
    // U+FFFE and U+FFFF, so the cache now converts the stored UTF-8 itself.
    {"LocalDBNoncharacterTrackArtist", FuzzLocalDB, "localdb/noncharacter-track-artist"},
#if defined(KELO_FUZZ_IMAGE)
    // An empty CD-Text file beside a sheet was read into a null buffer (memset of null).
    {"ImageEmptyCDTextFile", FuzzImage, "image/empty-cdtextfile"},
    // A genre pack's code past the last genre was loaded as a genre and named "(INVALID)".
    {"ImageGenreCodeOutOfRange", FuzzImage, "image/genre-code-out-of-range"},
    // A WAVE of 58 channels that gave no length was measured by decoding into a stereo buffer
    // (a heap overflow) before its channels were checked.
    {"ImageManyChannelsWithoutLength", FuzzImage, "image/many-channels-without-length"},
    // A FLAC file claiming more samples than any disc holds was refused without naming the sheet.
    {"ImageSoundLongerThanADisc", FuzzImage, "image/sound-longer-than-a-disc"},
#endif
};

void PrintTo(const TFinding& Finding, std::ostream* Out) { *Out << Finding.Name; }

std::filesystem::path InputsFolder() { return std::filesystem::path(KELO_FUZZ_INPUTS_DIR); }

// Every regular file under Folder, sorted, so failures are reported in the same order each run.
std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& Folder) {
  std::vector<std::filesystem::path> Files;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
    if (Entry.is_regular_file()) Files.push_back(Entry.path());
  std::sort(Files.begin(), Files.end());
  return Files;
}

::testing::AssertionResult ReplaysClean(TFuzzEntry Entry, const std::string& Bytes, const std::string& What) {
  try {
    Entry(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
  } catch (const EKELOFuzzFailure& Failure) {
    return ::testing::AssertionFailure() << What << ": " << Failure.what();
  } catch (const std::exception& Error) {
    return ::testing::AssertionFailure() << What << " raised: " << Error.what();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReplaysClean(TFuzzEntry Entry, const std::filesystem::path& File) {
  return ReplaysClean(Entry, ReadFileBytes(File), File.string());
}

class FuzzFinding : public ::testing::TestWithParam<TFinding> {};

TEST_P(FuzzFinding, ReplaysClean) {
  const std::filesystem::path File = InputsFolder() / GetParam().File;
  ASSERT_TRUE(std::filesystem::is_regular_file(File)) << File;
  EXPECT_TRUE(ReplaysClean(GetParam().Entry, File));
}

INSTANTIATE_TEST_SUITE_P(FuzzRegressions, FuzzFinding, ::testing::ValuesIn(Findings),
                         [](const ::testing::TestParamInfo<TFinding>& Info) { return std::string(Info.param.Name); });

// A finding without a test would be replayed nowhere.
TEST(FuzzRegressions, EveryCommittedFindingHasItsTest) {
  std::set<std::string> Named;
  for (const TFinding& Finding : Findings) Named.insert(Finding.File);
  for (const TFuzzTarget& Target : Targets) {
    if (!std::filesystem::is_directory(InputsFolder() / Target.Name)) continue;
    for (const std::filesystem::path& File : FilesUnder(InputsFolder() / Target.Name))
      EXPECT_EQ(Named.count(File.lexically_relative(InputsFolder()).generic_string()), 1u) << File;
  }
}

// The finding's fault in every field the cache stores, the CDDB identifier it looks discs up by
// included: U+FFFE and U+FFFF next to U+FFFD, so a conversion that folds them shows.
TEST(FuzzRegressions, LocalDBKeepsNoncharactersInEveryField) {
  const std::string Noncharacters = "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD";
  std::string Input;
  for (int Field = 0; Field < 9; ++Field) {
    if (Field > 0) Input += '\xFF';  // the target's field separator
    Input += std::to_string(Field) + Noncharacters;
  }
  EXPECT_TRUE(ReplaysClean(FuzzLocalDB, Input, "noncharacters in every field"));
}

TEST(FuzzRegressions, CommittedCorporaReplayClean) {
  for (const TFuzzTarget& Target : Targets) {
    const std::vector<std::filesystem::path> Files =
        FilesUnder(std::filesystem::path(KELO_FUZZ_CORPUS_DIR) / Target.Name);
    EXPECT_FALSE(Files.empty()) << "no corpus for " << Target.Name;
    for (const std::filesystem::path& File : Files) EXPECT_TRUE(ReplaysClean(Target.Entry, File));
  }
}

// The seeds the fuzz script adds: real CD-Text and CUE sheets, and every disc answer paired with
// every release answer.
TEST(FuzzRegressions, FixturesReplayClean) {
  for (const std::filesystem::path& File : FilesUnder(FixturePath("cdtext/raw")))
    EXPECT_TRUE(ReplaysClean(FuzzCDText, File));
  for (const std::filesystem::path& File : FilesUnder(FixturePath("cue"))) {
    EXPECT_TRUE(ReplaysClean(FuzzCDText, File));
    EXPECT_TRUE(ReplaysClean(FuzzCueSheet, File));
  }
  const std::vector<std::filesystem::path> Releases = FilesUnder(FixturePath("musicbrainz/release"));
  for (const std::filesystem::path& Disc : FilesUnder(FixturePath("musicbrainz/discid"))) {
    const std::string DiscAnswer = ReadFileBytes(Disc);
    for (const std::filesystem::path& Release : Releases)
      EXPECT_TRUE(ReplaysClean(FuzzMusicBrainz, DiscAnswer + '\0' + ReadFileBytes(Release),
                               Disc.filename().string() + " + " + Release.filename().string()));
  }
#if defined(KELO_FUZZ_IMAGE)
  // Sheets and tables as images of their kind; CD-Text packs in the file a sheet names.
  const std::string Separator(KELOFuzzImagePartSeparator);
  for (const std::filesystem::path& File : FilesUnder(FixturePath("cue")))
    EXPECT_TRUE(ReplaysClean(FuzzImage, "c" + ReadFileBytes(File), File.string()));
  for (const std::filesystem::path& File : FilesUnder(FixturePath("cdtext/toc")))
    EXPECT_TRUE(ReplaysClean(FuzzImage, "t" + ReadFileBytes(File), File.string()));
  for (const std::filesystem::path& File : FilesUnder(FixturePath("cdtext/raw")))
    EXPECT_TRUE(ReplaysClean(FuzzImage,
                             std::string(KELOFuzzImageSheetWithCDText) + Separator + std::string(4 * 2352, '\0') + Separator +
                                 Separator + Separator + ReadFileBytes(File),
                             File.string()));
#endif
}

}  // namespace
