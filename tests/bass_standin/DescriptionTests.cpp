// Description files of simulated drives: the demo, every statement, and the lines that are refused.

#include "tests/bass_standin/BassStandInTest.h"
#include "tests/support/KeloTestFiles.h"

namespace {

// The stand-in hands texts over in the system's ANSI code page: UTF-8 natively, Windows-1252 on
// the Windows systems the tests run on.
#if defined(_WIN32)
const std::string EAcute = "\xE9", Euro = "\x80";
#else
// One character takes two or three bytes here but a single byte in Windows-1252, so expectations
// add these strings by concatenation and never count their bytes.
const std::string EAcute = "\xC3\xA9", Euro = "\xE2\x82\xAC";
#endif

}  // namespace

namespace {

using Descriptions = BassStandIn;

// Expected is the loader's return value: 1 for loaded, 0 for refused. The buffer starts full of
// 'x', so a message the loader did not write cannot pass for the empty one that goes with success.
std::string Load(const std::string& Text, int32_t Expected) {
  char Message[256];
  std::memset(Message, 'x', sizeof Message);
  EXPECT_EQ(KELOSim_LoadDescriptionText(Text.c_str(), "t.drives", Message, sizeof Message), Expected) << Message;
  return Message;
}

// Returns the whole tag list with both closing NULs, so a test can also check how it ends. For
// "A", NUL, "B", NUL, NUL the loop stops at index 3 and five bytes are returned. A drive without
// CD-Text gives "(none)", which no real list equals, as a list ends in NULs.
std::string CDTextOf(DWORD Drive) {
  const char* Text = BASS_CD_GetID(Drive, BASS_CDID_TEXT);
  if (!Text) return "(none)";
  size_t Length = 0;
  while (Text[Length] || Text[Length + 1]) ++Length;  // up to the two final NULs
  return std::string(Text, Length + 2);
}

TEST_F(Descriptions, TheDemoFileMountsTheTwoDemoDrives) {
  char Message[256];
  ASSERT_EQ(KELOSim_LoadDescriptionFile(KELO_BASS_DEMO_DIR "/demo.drives", Message, sizeof Message), 1) << Message;
  EXPECT_STREQ(Message, "");
  ASSERT_EQ(KELOSim_GetDriveCount(), 2);

  BASS_CD_INFO Info{};
  ASSERT_NE(BASS_CD_GetInfo(0, &Info), 0);
  EXPECT_EQ(Info.letter, LetterD);
  EXPECT_STREQ(Info.vendor, "KELO");
  EXPECT_STREQ(Info.product, "Virtual CD");
  EXPECT_STREQ(Info.rev, "1.0");
  ASSERT_EQ(BASS_CD_GetTracks(0), 5u);
  // One second of CD audio is 44100 frames of 4 bytes, 176400 bytes. The third track is a data
  // track, which has no audio length and answers with all bits set.
  const DWORD Lengths[] = {3 * 176400, 2 * 176400, AllBits, 4 * 176400, 2 * 176400};
  for (DWORD Track = 0; Track < 5; ++Track) EXPECT_EQ(BASS_CD_GetTrackLength(0, Track), Lengths[Track]) << Track;
  EXPECT_STREQ(BASS_CD_GetID(0, BASS_CDID_CDDB), "16000f05");
  EXPECT_STREQ(BASS_CD_GetID(0, BASS_CDID_MUSICBRAINZ), "bd4r5O9Mqm6Ie26gAzG6ltHMFrQ-");
  const std::string CDText = CDTextOf(0);
  // The length is passed because the literal holds NULs and would otherwise end at the first: 22
  // bytes for the title entry and 26 for the performer, each with its NUL, make 48.
  EXPECT_EQ(CDText.substr(0, 48), std::string("TITLE0=KELO Demo Disc\0PERFORMER0=The Simulators\0", 48));
  EXPECT_NE(CDText.find("TITLE4=Triangle Caf" + EAcute + std::string(1, '\0')), std::string::npos);
  // The last entry's final letter must be followed by exactly the two NULs that close the list.
  EXPECT_EQ(CDText.substr(CDText.size() - 3), std::string("s\0\0", 3));
  char Label[32];
  EXPECT_EQ(KELOSim_GetVolumeLabel(LetterD, Label, sizeof Label), 9);
  EXPECT_STREQ(Label, "KELO Demo");

  ASSERT_NE(BASS_CD_GetInfo(1, &Info), 0);
  EXPECT_EQ(Info.letter, LetterE);
  EXPECT_EQ(BASS_CD_GetTracks(1), 3u);
  EXPECT_EQ(CDTextOf(1), "(none)");
  EXPECT_EQ(KELOSim_GetVolumeLabel(LetterE, Label, sizeof Label), -1);
  // The second disc is one the canned web answers know.
  const std::string Id = BASS_CD_GetID(1, BASS_CDID_MUSICBRAINZ);
  // Ties the demo file to the fixture: changing the second disc's layout changes its identifier,
  // and the canned answer would no longer be found for it.
  const std::string Body = ReadFileBytes(KELO_FIXTURES_DIR "/musicbrainz/discid/clementine_discid_2cd.xml");
  EXPECT_NE(Body.find("<disc id=\"" + Id + "\">"), std::string::npos) << Id;
}

TEST_F(Descriptions, EveryStatementAndWordFormIsRead) {
  // One text covers the forms the reader accepts: a byte order mark, both line endings, blank and
  // indented lines, a lower-case letter, quoted, escaped and empty words, and a last line without
  // a line break.
  Load(
      "\xEF\xBB\xBF# a comment\r\n"
      "   \t\r\n"
      "  # an indented comment\n"
      "drive f: \"Maker \\\"Q\\\" \\\\\" \"\" rev\n"
      "disc\n"
      "audio 2352\n"
      "data\n"
      "audio 2.5s\n"
      "audio 0.0001s\n"
      "cddb 02000102\n"
      "musicbrainz abc\n"
      "id 1 0123456789012\n"
      "cdtext TITLE0=Plain\n"
      "cdtext \"TITLE1=Raw \\xFF\\x01 and \xE2\x82\xAC\"\n"
      "label \"Caf\xC3\xA9 Disc\"\n"
      "drive B Empty Drive 0\n"
      "drive C Unreadable Disc 0\n"
      "disc",
      1);
  ASSERT_EQ(KELOSim_GetDriveCount(), 3);
  BASS_CD_INFO Info{};
  // Drives are numbered by letter, not by their order in the text: F is described first but comes
  // third, after B and C.
  BASS_CD_GetInfo(2, &Info);
  EXPECT_EQ(Info.letter, LetterF);
  EXPECT_STREQ(Info.vendor, "Maker \"Q\" \\");
  EXPECT_STREQ(Info.product, "");
  EXPECT_EQ(BASS_CD_GetTracks(2), 4u);
  EXPECT_EQ(BASS_CD_GetTrackLength(2, 0), 2352u);
  EXPECT_EQ(BASS_CD_GetTrackLength(2, 1), AllBits);
  // 2.5 seconds times 176400 bytes.
  EXPECT_EQ(BASS_CD_GetTrackLength(2, 2), 441000u);
  EXPECT_EQ(BASS_CD_GetTrackLength(2, 3), 16u);  // 4.41 frames: whole frames only
  EXPECT_STREQ(BASS_CD_GetID(2, BASS_CDID_CDDB), "02000102");
  EXPECT_STREQ(BASS_CD_GetID(2, BASS_CDID_MUSICBRAINZ), "abc");
  EXPECT_STREQ(BASS_CD_GetID(2, 1), "0123456789012");
  // The \xFF and \x01 escapes arrive as those very bytes, while the euro sign, typed as UTF-8, is
  // converted to the ANSI code page. The 31 bytes are 13 for the first entry with its NUL and 18
  // for the second up to the euro sign.
  EXPECT_EQ(CDTextOf(2), std::string("TITLE0=Plain\0TITLE1=Raw \xFF\x01 and ", 31) + Euro + std::string(2, '\0'));
  char Label[32];
  // The label is UTF-8 on both systems, unlike the CD-Text, so the accented letter counts as two
  // bytes and the length is 10.
  EXPECT_EQ(KELOSim_GetVolumeLabel(LetterF, Label, sizeof Label), 10);
  EXPECT_STREQ(Label, "Caf\xC3\xA9 Disc");

  EXPECT_EQ(BASS_CD_GetTracks(0), AllBits);  // B: no disc
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  EXPECT_EQ(BASS_CD_GetTracks(1), AllBits);  // C: a disc without tracks cannot be read
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
}

TEST_F(Descriptions, BadLinesAreRefusedWithTheirLineAndReason) {
  // Track lengths must fit a signed 32-bit byte count: 2147483648 is one too many, and 12200s is
  // 12200 * 176400 = 2152080000. The twenty-digit number does not even fit 64 bits and is reported
  // as no length at all, not as too large.
  struct Case {
    // The three texts refused as not UTF-8 differ in kind: a lead byte without its continuation,
    // an overlong two-byte form of NUL, and an encoded surrogate.
    const char* Text;
    const char* Message;
  } const Cases[] = {
      {"drive D A B C\nfloppy", "t.drives:2: unknown statement 'floppy'"},
      {"disc", "t.drives:1: 'disc' needs a drive line before it"},
      {"drive D A B C\naudio 5", "t.drives:2: 'audio' needs a disc line before it"},
      {"drive D A B C\ncdtext TITLE0=x", "t.drives:2: 'cdtext' needs a disc line before it"},
      {"drive D A B", "t.drives:1: expected: drive LETTER VENDOR PRODUCT REVISION"},
      {"drive 4 A B C", "t.drives:1: '4' is no drive letter (A to Z)"},
      {"drive DE A B C", "t.drives:1: 'DE' is no drive letter (A to Z)"},
      {"drive D A B C\n\ndrive d X Y Z", "t.drives:3: drive D is described twice (line 1)"},
      {"drive D A B C\ndisc\ndisc", "t.drives:3: the drive has a disc already"},
      {"drive D A B C\ndisc\naudio 3m", "t.drives:3: '3m' is no track length (bytes, or seconds like 2.5s)"},
      {"drive D A B C\ndisc\naudio -5", "t.drives:3: '-5' is no track length (bytes, or seconds like 2.5s)"},
      {"drive D A B C\ndisc\naudio 1.5", "t.drives:3: '1.5' is no track length (bytes, or seconds like 2.5s)"},
      {"drive D A B C\ndisc\naudio 3.0000001s",
       "t.drives:3: '3.0000001s' is no track length (bytes, or seconds like 2.5s)"},
      {"drive D A B C\ndisc\naudio 2147483648", "t.drives:3: track length '2147483648' is too large"},
      {"drive D A B C\ndisc\naudio 99999999999999999999",
       "t.drives:3: '99999999999999999999' is no track length (bytes, or seconds like 2.5s)"},
      {"drive D A B C\ndisc\naudio 12200s", "t.drives:3: track length '12200s' is too large"},
      {"drive D A B C\ndisc\naudio", "t.drives:3: expected: audio LENGTH"},
      {"drive D A B C\ndisc\ndata 5", "t.drives:3: expected: data"},
      {"drive D A B C\ndisc\ncddb a\ncddb b", "t.drives:4: id kind 2 is given twice"},
      {"drive D A B C\ndisc\nid 4 x", "t.drives:3: kind 4 is the CD-Text: use cdtext lines"},
      {"drive D A B C\ndisc\nid two x", "t.drives:3: 'two' is no id kind"},
      {"drive D A B C\ndisc\ncdtext \"\"", "t.drives:3: an empty CD-Text entry would end the list"},
      {"drive D A B C\ndisc\nlabel a\nlabel b", "t.drives:4: the disc has a label already"},
      {"drive D \"A B C", "t.drives:1: a quoted word is not closed"},
      {"drive D \"A\"B C D", "t.drives:1: a quoted word must end at a blank"},
      {"drive D A\"B C D", "t.drives:1: a quote inside a word"},
      {"drive D \"\\q\" B C", "t.drives:1: unknown escape \\q"},
      {"drive D \"\\x4\" B C", "t.drives:1: unknown escape \\x"},
      {"drive D \xC3 B C", "t.drives:1: the text is not UTF-8"},
      {"drive D \xC0\x80 B C", "t.drives:1: the text is not UTF-8"},
      {"drive D A B C\ndisc\nlabel \xED\xA0\x80", "t.drives:3: the text is not UTF-8"},
  };
  for (const auto& Each : Cases) {
    SCOPED_TRACE(Each.Text);
    EXPECT_EQ(Load(Each.Text, 0), Each.Message);
    // The fixture resets only between tests, so each case relies on the one before having left no
    // drive; a leftover D would change the next message to "exists already".
    EXPECT_EQ(KELOSim_GetDriveCount(), 0);  // all or nothing
  }
}

TEST_F(Descriptions, LoadingAddsAllOrNothing) {
  std::string Many = "drive A x y z\ndisc\n";
  for (int Track = 0; Track < 99; ++Track) Many += "audio 4\n";
  Load(Many, 1);
  EXPECT_EQ(BASS_CD_GetTracks(0), 99u);
  EXPECT_EQ(Load("drive B x y z\ndisc\n" + Many.substr(Many.find("audio")) + "audio 4\n", 0),
            "t.drives:102: a disc holds 99 tracks at most");

  // This drive comes from the control API, so the clash is with a drive already present and not
  // with another line of the text.
  KELOSim_AddDrive(LetterE, "ACME", "Taken", "");
  EXPECT_EQ(Load("drive D x y z\n\ndrive E x y z\n", 0), "t.drives:3: drive E exists already");
  EXPECT_EQ(KELOSim_GetDriveCount(), 2);  // D was not added either
  // The same D loads now, which shows that the refused text left nothing of it behind.
  EXPECT_EQ(Load("drive D x y z\n", 1), "");
  EXPECT_EQ(KELOSim_GetDriveCount(), 3);

  char Message[8];  // a short buffer gets the start of the message
  EXPECT_EQ(KELOSim_LoadDescriptionText("nonsense", "t", Message, sizeof Message), 0);
  // Eight bytes hold seven characters and the closing NUL.
  EXPECT_STREQ(Message, "t:1: un");
  // A caller that wants no message may pass a null buffer of size 0.
  EXPECT_EQ(KELOSim_LoadDescriptionText("nonsense", "t", nullptr, 0), 0);
}

TEST_F(Descriptions, AFileThatCannotBeReadSaysSo) {
  char Message[256];
  EXPECT_EQ(KELOSim_LoadDescriptionFile(KELO_BASS_DEMO_DIR "/no-such.drives", Message, sizeof Message), 0);
  EXPECT_STREQ(Message, KELO_BASS_DEMO_DIR "/no-such.drives: cannot be opened");
  EXPECT_EQ(KELOSim_LoadDescriptionFile(nullptr, Message, sizeof Message), 0);
}

}  // namespace
