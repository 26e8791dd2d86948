// The vendor's documented behaviour, checked from outside: only the fifteen BASS/BASSCD functions
// and the control API that sets a disc up. One table of behaviours, each run on every kind of
// drive: made through the control API, read from a description file and, natively, a disc image.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "tests/bass_standin/BassStandInTest.h"
#include "tests/support/KeloTestFiles.h"

namespace {

// Three tracks of one second each: 75 sectors.
constexpr int32_t TrackSectors = 75;
// 75 * 2352 = 176400 bytes, one second of 16-bit stereo at 44100 Hz.
constexpr int32_t TrackLength = TrackSectors * 2352;
constexpr DWORD BASS_ATTRIB_VOL = 2;

// The CD-Text the simulated kinds are given (any tag list the tests choose is delivered as given).
constexpr char GivenEntries[] = "TITLE0=Album\0PERFORMER0=Band\0TITLE1=One\0ISRC1=DEGNU1100001\0UPC=0123456789876";
// The explicit size keeps the NULs between the entries, and the - 1 drops the one the compiler
// adds. The list's closing NULs are therefore not part of this text; the drive has to supply them.
const std::string GivenCDText(GivenEntries, sizeof GivenEntries - 1);

// A way to set up the same disc. Mount expects an engine that was just reset, since the checks
// address the drive as index 0.
struct TDriveKind {
  const char* Name;
  // Puts drive D with the three-track disc in place; the identifier is computed (image) or given.
  std::function<void()> Mount;
  // True when identifier and tags are derived from the disc image, false when they were handed
  // over as finished text. Behaviours 2 and 6 choose their expectations by it.
  bool Computed;
};

void MountByControl() {
  const int32_t Lengths[] = {TrackLength, TrackLength, TrackLength};
  ASSERT_EQ(KELOSim_AddDrive(LetterD, "ACME", "CD", "1"), 0);
  ASSERT_EQ(KELOSim_InsertDisc(LetterD, 3, Lengths), 1);
  ASSERT_EQ(KELOSim_SetDiscID(LetterD, BASS_CDID_CDDB, "09000303"), 1);
  ASSERT_EQ(KELOSim_SetCDText(LetterD, GivenCDText.data(), static_cast<int32_t>(GivenCDText.size())), 1);
}

void MountByDescription() {
  std::string Text = "drive D ACME CD 1\ndisc\n";
  for (int Track = 0; Track < 3; ++Track) Text += "audio " + std::to_string(TrackLength) + "\n";
  Text += "cddb 09000303\n";
  // Turns each NUL-separated entry into a cdtext line. The last entry has no NUL after it, so find
  // gives npos and min cuts it to the text's size: the UPC entry runs from 59 to 76, Start becomes
  // 77 and the loop ends.
  for (size_t Start = 0; Start < GivenCDText.size();) {
    const size_t End = std::min(GivenCDText.find('\0', Start), GivenCDText.size());
    Text += "cdtext \"" + GivenCDText.substr(Start, End - Start) + "\"\n";
    Start = End + 1;
  }
  char Error[256];
  ASSERT_EQ(KELOSim_LoadDescriptionText(Text.c_str(), "vendor.drives", Error, sizeof Error), 1) << Error;
}

#if !defined(_WIN32)
// A sheet of the three tracks with CD-Text of every kind a sheet holds; its first track is
// FirstTrack, so the disc's own numbers need not start at 1.
void MountImage(const std::filesystem::path& Folder, int32_t FirstTrack) {
  std::filesystem::create_directories(Folder);
  // The stream is a temporary, closed at the end of the statement, so the file is complete on disk
  // before the image is mounted below. The sheet is written the same way.
  std::ofstream(Folder / "disc.bin", std::ios::binary) << std::string(3 * TrackLength, '\x21');
  std::string Sheet = "CATALOG 0123456789876\nTITLE \"Album\"\nPERFORMER \"Band\"\nFILE \"disc.bin\" BINARY\n";
  const char* Titles[] = {"One", "Two", "Three"};
  for (int32_t Index = 0; Index < 3; ++Index) {
    // Room for two digits and the NUL, so the last track number, FirstTrack + 2, must not exceed
    // 99.
    char Number[3];
    std::snprintf(Number, sizeof Number, "%02d", FirstTrack + Index);
    Sheet += std::string("  TRACK ") + Number + " AUDIO\n    TITLE \"" + Titles[Index] + "\"\n";
    if (Index == 0) Sheet += "    SONGWRITER \"Writer\"\n    ISRC DEGNU1100001\n";
    // Positions are minutes:seconds:frames within the file, so the tracks start at seconds 0, 1
    // and 2. With the two seconds (150 sectors) that precede a disc's first track, these are the
    // starts 150, 225 and 300 expected by behaviour 2.
    Sheet += "    INDEX 01 00:0" + std::to_string(Index) + ":00\n";
  }
  std::ofstream(Folder / "disc.cue") << Sheet;
  char Error[512];
  ASSERT_EQ(KELOSim_AddImageDrive(LetterD, (Folder / "disc.cue").string().c_str(), Error, sizeof Error), 0) << Error;
}
#endif

// The entries of the tag list of drive 0, checked to end with two NULs within a sane size.
std::vector<std::string> TagEntries() {
  std::vector<std::string> Entries;
  const char* Text = BASS_CD_GetID(0, BASS_CDID_TEXT);
  if (!Text) return Entries;
  // Each step skips an entry and its NUL; an empty entry is the second closing NUL and ends the
  // walk. The cap of 1000 entries stops it if that end is missing.
  for (const char* Cursor = Text; *Cursor && Entries.size() < 1000; Cursor += std::strlen(Cursor) + 1)
    Entries.emplace_back(Cursor);
  return Entries;
}

// Length bytes from the stream's position on, as many as it gave.
std::vector<uint8_t> Read(DWORD Handle, uint32_t Length) {
  // The checks are plain lambdas outside the fixture and cannot reach its protected Read, hence
  // this one. A failed call answers all bits set, which must become an empty result and not a
  // size.
  std::vector<uint8_t> Bytes(Length);
  const DWORD Got = BASS_ChannelGetData(Handle, Bytes.data(), Length);
  Bytes.resize(Got == AllBits ? 0 : Got);
  return Bytes;
}

bool Contains(const std::vector<std::string>& Entries, const std::string& Entry) {
  return std::find(Entries.begin(), Entries.end(), Entry) != Entries.end();
}

using TCheck = void (*)(const TDriveKind& Kind);

struct TBehaviour {
  const char* Name;
  TCheck Check;
};

// The lambdas capture nothing, which lets them convert to the plain function pointer TCheck. Each
// starts with a newly mounted disc, so it may change settings, add drives or reset the engine
// without disturbing the next.
const TBehaviour Behaviours[] = {
    {"1. one stream per drive; FREEOLD frees the older, whose handle then fails everywhere",
     [](const TDriveKind&) {
       const DWORD Older = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
       ASSERT_NE(Older, 0u);
       // Another track of the same drive is refused as well: the limit counts streams per drive,
       // not per track.
       EXPECT_EQ(BASS_CD_StreamCreate(0, 1, BASS_STREAM_DECODE), 0u);
       EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
       ASSERT_NE(BASS_SetConfig(BASS_CONFIG_CD_FREEOLD, 1), 0);
       const DWORD Newer = BASS_CD_StreamCreate(0, 1, BASS_STREAM_DECODE);
       ASSERT_NE(Newer, 0u);
       uint8_t Buffer[16];
       EXPECT_EQ(BASS_ChannelGetData(Older, Buffer, sizeof Buffer), AllBits);
       // The error code is that of the latest call, so it has to be read before the next BASS
       // function runs.
       EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
       EXPECT_EQ(BASS_ChannelGetLength(Older, BASS_POS_BYTE), AllBits64);
       EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
       EXPECT_EQ(BASS_StreamFree(Older), 0);
       EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
       // Freeing the stale handle again must not have touched the stream that replaced it.
       EXPECT_EQ(BASS_ChannelGetData(Newer, Buffer, sizeof Buffer), sizeof Buffer);
       EXPECT_NE(BASS_StreamFree(Newer), 0);
     }},
    {"2. the CDDB kind: the query form when computed, the given text otherwise",
     [](const TDriveKind& Kind) {
       // Starts 150, 225, 300 (seconds 2, 3, 4: digit sum 9), lead-out 375: 5 - 2 = 3 seconds, 3 tracks.
       const char* ID = BASS_CD_GetID(0, BASS_CDID_CDDB);
       ASSERT_NE(ID, nullptr);
       // The query form is the identifier, the track count, the start sector of each track and the
       // disc's length in seconds, 375 / 75 = 5.
       EXPECT_STREQ(ID, Kind.Computed ? "09000303 3 150 225 300 5" : "09000303");
     }},
    {"3. byte positions are set in whole sample frames and read back so",
     [](const TDriveKind&) {
       const DWORD Handle = BASS_CD_StreamCreate(0, 1, BASS_STREAM_DECODE);
       ASSERT_NE(BASS_ChannelSetPosition(Handle, 4096, BASS_POS_BYTE), 0);
       // The reference for the loop: 4096 is a multiple of the 4-byte frame, and 4097 to 4099 must
       // all round down to it, giving the same bytes.
       const auto AtFrame = Read(Handle, 64);
       for (const QWORD Odd : {4097, 4098, 4099}) {
         ASSERT_NE(BASS_ChannelSetPosition(Handle, Odd, BASS_POS_BYTE), 0);
         EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), 4096u);
         EXPECT_EQ(Read(Handle, 64), AtFrame);
       }
       BASS_StreamFree(Handle);
     }},
    {"4. the length's low 28 bits count bytes, the high bits ask for other data",
     [](const TDriveKind&) {
       const DWORD Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
       const auto Pcm = Read(Handle, 8);  // four 16-bit samples
       ASSERT_EQ(Pcm.size(), 8u);
       float Floats[4];
       int32_t Fixed[4];
       ASSERT_NE(BASS_ChannelSetPosition(Handle, 0, BASS_POS_BYTE), 0);
       // The requested length counts bytes of output: four floats take 16 bytes but use up only
       // four 16-bit samples, so the position moves by 8.
       EXPECT_EQ(BASS_ChannelGetData(Handle, Floats, 0x40000000u | sizeof Floats), sizeof Floats);  // float
       EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), 8u);
       ASSERT_NE(BASS_ChannelSetPosition(Handle, 0, BASS_POS_BYTE), 0);
       EXPECT_EQ(BASS_ChannelGetData(Handle, Fixed, 0x20000000u | sizeof Fixed), sizeof Fixed);  // 8.24 fixed point
       for (int Index = 0; Index < 4; ++Index) {
         // Joins low and high byte; the cast restores the sign, so 0x8000 becomes -32768.
         const auto Sample = static_cast<int16_t>(Pcm[2 * Index] | (Pcm[2 * Index + 1] << 8));
         EXPECT_EQ(Floats[Index], Sample / 32768.0f) << Index;
         // In 8.24 form 1.0 is 2^24 and full scale of a 16-bit sample is 2^15, so the factor is
         // 2^9 = 512. A sample of 8481 gives 4342272, and as a float 8481 / 32768, which is exact
         // because the divisor is a power of two.
         EXPECT_EQ(Fixed[Index], Sample * 512) << Index;
       }
       // Data kept: delivered, the position stays.
       ASSERT_NE(BASS_ChannelSetPosition(Handle, 0, BASS_POS_BYTE), 0);
       uint8_t Kept[8];
       EXPECT_EQ(BASS_ChannelGetData(Handle, Kept, 0x10000000u | sizeof Kept), sizeof Kept);
       EXPECT_EQ(std::vector<uint8_t>(Kept, Kept + 8), Pcm);
       EXPECT_EQ(BASS_ChannelGetPosition(Handle, BASS_POS_BYTE), 0u);
       BASS_StreamFree(Handle);
     }},
    {"5. attribute 0x13001 is none of a CD stream's",
     [](const TDriveKind&) {
       const DWORD Handle = BASS_CD_StreamCreate(0, 0, BASS_STREAM_DECODE);
       EXPECT_EQ(BASS_ChannelSetAttribute(Handle, 0x13001, 0.0f), 0);
       EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
       // Volume is accepted on the same handle, so the refusal above is due to the attribute and
       // not to the stream.
       EXPECT_NE(BASS_ChannelSetAttribute(Handle, BASS_ATTRIB_VOL, 0.5f), 0);
       BASS_StreamFree(Handle);
     }},
    {"6. CD-Text as tag=text entries, numbered by kind; none answers null with 37",
     [](const TDriveKind& Kind) {
       const auto Entries = TagEntries();
       if (!Kind.Computed) {
         const char* Text = BASS_CD_GetID(0, BASS_CDID_TEXT);
         ASSERT_NE(Text, nullptr);
         // Given text must come back byte for byte, followed by the two closing NULs; the explicit
         // length reads past the NULs between entries.
         EXPECT_EQ(std::string(Text, GivenCDText.size() + 2), GivenCDText + std::string(2, '\0'));
         return;
       }
       // Numbers run from 0, the disc, to 99 without leading zeros, and the text must not be
       // empty: "TITLE0=Album" matches, "TITLE01=x" does not. ISRC exists only for tracks, while
       // UPC and DISCID carry no number.
       const std::regex Numbered("(TITLE|PERFORMER|SONGWRITER|COMPOSER|ARRANGER|MESSAGE|GENRE)(0|[1-9][0-9]?)=.+");
       const std::regex TrackOnly("ISRC[1-9][0-9]?=.+"), Plain("(UPC|DISCID)=.+");
       for (const std::string& Entry : Entries)
         EXPECT_TRUE(std::regex_match(Entry, Numbered) || std::regex_match(Entry, TrackOnly) ||
                     std::regex_match(Entry, Plain))
             << Entry;
       for (const char* Expected : {"TITLE0=Album", "PERFORMER0=Band", "TITLE1=One", "SONGWRITER1=Writer", "TITLE3=Three"})
         EXPECT_TRUE(Contains(Entries, Expected)) << Expected;
       // A disc without CD-Text.
       KELOSim_Reset();
       // Only the image kind gets here, the others having returned above. The reset removed its
       // drive, so this one-track disc is drive 0 again.
       const int32_t Lengths[] = {TrackLength};
       ASSERT_EQ(KELOSim_AddDrive(LetterD, "ACME", "CD", "1"), 0);
       ASSERT_EQ(KELOSim_InsertDisc(LetterD, 1, Lengths), 1);
       EXPECT_EQ(BASS_CD_GetID(0, BASS_CDID_TEXT), nullptr);
       EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
     }},
    {"7. a letter may be unknown; BASS_Init's \"already\" is per device",
     [](const TDriveKind&) {
       ASSERT_EQ(KELOSim_AddDrive(-1, "ACME", "Nameless", "1"), 1);  // after D
       BASS_CD_INFO Info{};
       ASSERT_NE(BASS_CD_GetInfo(1, &Info), 0);
       EXPECT_EQ(Info.letter, -1);
       EXPECT_NE(BASS_CD_GetTracks(0), AllBits);
       // Device 0 started by the fixture: again is "already"; the default device (1) is another.
       EXPECT_EQ(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
       EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
       EXPECT_NE(BASS_Init(-1, 44100, 0, nullptr, nullptr), 0);
       // Device 1 counts as started although only -1 was passed, which shows that the default was
       // resolved to it.
       EXPECT_EQ(BASS_Init(1, 44100, 0, nullptr, nullptr), 0);
       EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
     }},
};

class VendorBehaviour : public BassStandIn {};

TEST_F(VendorBehaviour, EveryBehaviourOnEveryKindOfDrive) {
  std::vector<TDriveKind> Kinds = {{"control API", MountByControl, false}, {"description file", MountByDescription, false}};
#if !defined(_WIN32)
  // Declared before the loop because the lambda refers to it; the folder has to exist for as long
  // as Kinds is used. Each mount writes the same two files anew.
  const TTempFolder Folder("kelo-vendor");
  Kinds.push_back({"disc image", [&] { MountImage(Folder.Path(), 1); }, true});
#endif
  for (const TDriveKind& Kind : Kinds) {
    for (const TBehaviour& Behaviour : Behaviours) {
      SCOPED_TRACE(std::string(Kind.Name) + ": " + Behaviour.Name);
      // The fixture resets once per test, but this single test runs every pairing of kind and
      // behaviour, so each round resets for itself. The engine is started next because behaviour 7
      // expects device 0 to be in use already.
      KELOSim_Reset();
      StartBass();
      Kind.Mount();
      Behaviour.Check(Kind);
    }
  }
}

#if !defined(_WIN32)
// The disc's own track numbers number the tags: the first track index may be track 4.
TEST_F(VendorBehaviour, TagsCarryTheDiscsOwnTrackNumbers) {
  const TTempFolder Folder("kelo-vendor");
  StartBass();
  // The sheet numbers its tracks 04, 05 and 06, while the BASS functions still address them by
  // index 0, 1 and 2.
  MountImage(Folder.Path(), 4);
  const auto Entries = TagEntries();
  for (const char* Expected : {"TITLE0=Album", "TITLE4=One", "SONGWRITER4=Writer", "TITLE5=Two", "TITLE6=Three"})
    EXPECT_TRUE(Contains(Entries, Expected)) << Expected;
  // Tags numbered by index plus one would show up here.
  EXPECT_FALSE(Contains(Entries, "TITLE1=One"));
}
#endif

}  // namespace
