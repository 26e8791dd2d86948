// The BASS binding: error texts as the player sees them, the drive record's letter and name.
#include <map>

#include "bass/KELO.CDDA.BassCD.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tests/playback/AudioTestSupport.h"

namespace {

// Every code with a text of its own; all others read "Unknown Error".
const std::map<int32_t, std::u16string> ExpectedErrorTexts = {
    {0, u"No Error"},
    {1, u"Can't allocate memory"},
    {2, u"Can't open the file"},
    {3, u"Can't find a free sound driver"},
    {4, u"The sample buffer was lost"},
    {5, u"Invalid handle"},
    {6, u"Unsupported sample format"},
    {7, u"Invalid position"},
    {8, u"BASS_Init has not been successfully called"},
    {9, u"BASS_Start has not been successfully called"},
    {12, u"No CD in drive"},
    {13, u"Invalid CD track number"},
    {14, u"Already initialized / paused / whatever"},
    {17, u"Its not an audio track"},
    {18, u"Can't get a free channel"},
    {19, u"An illegal type was specified"},
    {20, u"An illegal parameter was specified"},
    {21, u"No 3D support"},
    {22, u"No EAX support"},
    {23, u"Illegal device number"},
    {24, u"Not playing"},
    {25, u"Illegal sample rate"},
    {27, u"The stream is not a file stream"},
    {29, u"No hardware voices available"},
    {31, u"The MOD music has no sequence data"},
    {32, u"No internet connection could be opened"},
    {33, u"Couldn't create the file"},
    {34, u"Effects are not enabled"},
    {37, u"Requested data is not available"},
    {38, u"The channel is a \"decoding channel\""},
    {39, u"Sufficient DirectX version is not installed"},
    {40, u"Connection timeout"},
    {41, u"Unsupported file format"},
    {42, u"Unavailable speaker"},
    {44, u"Codec is not available / supported"},
    {45, u"The channel/file has ended"},
    {1000, u"The file is protected"},
    {1001, u"Windows Media (9 or above) is not installed"},
    {1002, u"Access denied (user/pass is invalid)"},
    {1004, u"Individualization is needed"},
};

using TBASSBindingTest = TAudioTest;

// Sweeps a range one wider than the table at both ends, so the gaps between known codes are tried
// as well. Creation has to answer E_FAIL and leave Decoder empty for every code; only what is
// recorded differs.
TEST_F(TBASSBindingTest, FailedStreamCreationRecordsTheErrorTextOfEveryCode) {
  AddDriveWithDisc(LetterE, {10 * CDSector});
  for (int32_t Code = -1; Code <= 1005; ++Code) {
    SCOPED_TRACE(Code);
    ASSERT_EQ(KELOSim_FailCall(KELOSimFn_BASS_CD_StreamCreate, 0, 1, Code), 1);
    // A new object each round, so that Errors holds nothing from the code before.
    const TKELOPtr<TPlayerErrorInfo> ErrorInfo = Core->NewErrorInfo();
    TKELOPtr<IKELOAudioDecoder> Decoder;
    ASSERT_EQ(CreateDecoder(u"E:\\AudioCD:01.cda", 0, ErrorInfo.Get(), Decoder), E_FAIL);
    EXPECT_FALSE(Decoder);

    const std::vector<TPlayerRecordedError> Errors = ErrorInfo->Errors();
    // Both codes have a text in the table, yet a creation that fails with them records nothing. A
    // table entry alone does not mean the player is told.
    if (Code == 2 || Code == 41) {
      EXPECT_TRUE(Errors.empty());
      continue;
    }
    ASSERT_EQ(Errors.size(), 1u);
    // Code 17 must give "BASS Decoder: Its not an audio track"; code 10 is not in the table and
    // must give "BASS Decoder: Unknown Error", still with 10 as the recorded code.
    const auto Known = ExpectedErrorTexts.find(Code);
    const std::u16string Text = Known == ExpectedErrorTexts.end() ? u"Unknown Error" : Known->second;
    EXPECT_EQ(Errors[0].Code, Code);
    EXPECT_EQ(Errors[0].Message, u"BASS Decoder: " + Text) << PlayerUTF8(Errors[0].Message);
    EXPECT_TRUE(Errors[0].Details.empty());
  }
}

// Asks BASSErrorText directly, without a decoder: the text comes bare, and the "BASS Decoder: "
// prefix belongs to the recorded message only.
TEST_F(TBASSBindingTest, ErrorTextsStandAloneMatchTheTable) {
  EXPECT_EQ(BASSErrorText(17), u"Its not an audio track");
  EXPECT_EQ(BASSErrorText(38), u"The channel is a \"decoding channel\"");
  // These are the single codes missing between 0 and 45, the one between 1002 and 1004, the
  // neighbours just outside the table and the limits of the type.
  for (const int32_t Code : {-1, 10, 11, 15, 16, 26, 28, 30, 35, 36, 43, 1003, 1005, INT32_MIN, INT32_MAX})
    EXPECT_EQ(BASSErrorText(Code), u"Unknown Error") << Code;
}

TEST_F(TBASSBindingTest, NoErrorObjectMeansNothingRecordedButStillFailure) {
  AddDriveWithDisc(LetterE, {10 * CDSector});
  // Code 13 would be recorded if there were an error object, so this creation reaches the point
  // where the null one matters; 2 or 41 would not.
  ASSERT_EQ(KELOSim_FailCall(KELOSimFn_BASS_CD_StreamCreate, 0, 1, 13), 1);
  TKELOPtr<IKELOAudioDecoder> Decoder;
  EXPECT_EQ(CreateDecoder(u"E:\\AudioCD:01.cda", 0, nullptr, Decoder), E_FAIL);
  EXPECT_FALSE(Decoder);
}

// Fields not named here stay zero. The revision is fixed at a value that would stand out, since no
// expected display name contains it.
TBASSCDInfo DriveRecord(int32_t Letter, const char* Vendor, const char* Product) {
  TBASSCDInfo Info{};
  Info.Vendor = Vendor;
  Info.Product = Product;
  Info.Revision = "9.99";
  Info.Letter = Letter;
  return Info;
}

// The letter is 65 plus the drive number, so 3 gives 68, which is D, and 25 gives 90, which is Z.
TEST(TBASSDriveRecord, LetterIsUpperCaseAFromTheLowByte) {
  EXPECT_EQ(DriveLetterOf(DriveRecord(0, "", "")), u'A');
  EXPECT_EQ(DriveLetterOf(DriveRecord(3, "", "")), u'D');
  EXPECT_EQ(DriveLetterOf(DriveRecord(25, "", "")), u'Z');
  // Only the low byte counts, and the sum wraps at 256.
  EXPECT_EQ(DriveLetterOf(DriveRecord(0x103, "", "")), u'D');
  // 65 + 200 is 265, which wraps to 9: a number past 25 is neither rejected nor clamped, and the
  // result need not be a letter.
  EXPECT_EQ(DriveLetterOf(DriveRecord(200, "", "")), char16_t((65 + 200) % 256));
}

TEST(TBASSDriveRecord, DisplayNameShowsLetterVendorAndProduct) {
  EXPECT_EQ(DriveDisplayName(DriveRecord(3, "ACME", "DVD-RW X1")), u"[D:] ACME: DVD-RW X1");
  // The separators stay when a text is empty or missing.
  EXPECT_EQ(DriveDisplayName(DriveRecord(4, "ACME", "")), u"[E:] ACME: ");
  // A null text must read like an empty one, leaving both separators in place.
  EXPECT_EQ(DriveDisplayName(DriveRecord(4, nullptr, nullptr)), u"[E:] : ");
  // The texts are ANSI: in Windows-1252 0xE9 is e acute and 0x80 the euro sign; in UTF-8, the
  // native build's code page, they take two and three bytes.
  const bool UTF8 = AnsiCodePage() == 65001;
  // Either branch has to decode to the same expected name. The space after the euro bytes also
  // ends the hex escape, which would otherwise take the 1 as a further digit.
  EXPECT_EQ(DriveDisplayName(DriveRecord(5, UTF8 ? "Caf\xC3\xA9" : "Caf\xE9", UTF8 ? "\xE2\x82\xAC 1" : "\x80 1")),
            u"[F:] Caf\u00E9: \u20AC 1");
}

}  // namespace
