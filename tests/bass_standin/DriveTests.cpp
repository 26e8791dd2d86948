// BASSCD's drive, track and identifier answers.
#include <cstddef>

#include "tests/bass_standin/BassStandInTest.h"

namespace {

#if defined(_WIN32) && !defined(_WIN64)
// Checks what the BASS_CD calls report about drives, tracks, identifiers and CD-Text while the
// KELOSim calls add, change and remove the hardware behind them. No test here starts the engine,
// since these queries answer without BASS_Init. Drives are addressed in two ways: the KELOSim
// calls take a letter, the BASS_CD calls a number that follows letter order and shifts when drives
// come and go. The assertion fixes the record's layout for 32-bit Windows, where three 4-byte
// pointers put letter at offset 12.
static_assert(offsetof(BASS_CD_INFO, letter) == 12 && offsetof(BASS_CD_INFO, cdtext) == 36);
#endif

using DriveAnswers = BassStandIn;

TEST_F(DriveAnswers, DrivesAreNumberedInLetterOrderAndTheRecordIsWrittenWhole) {
  ASSERT_EQ(KELOSim_AddDrive(LetterF, "Other", "Writer", "2.0"), 0);
  // Both additions answer 0: F was first while it was alone, then D sorts before it and F moves on
  // to 1. An index is therefore good only until the next change of drives.
  ASSERT_EQ(KELOSim_AddDrive(LetterD, "ACME", "DVD-RW X1", "1.02"), 0);  // D comes before F
  EXPECT_EQ(KELOSim_AddDrive(LetterD, "Again", "", ""), -1);
  // Letters count from 0 for A, so 25 is Z and 26 is refused, just as a letter already in use is.
  EXPECT_EQ(KELOSim_AddDrive(26, "Beyond", "Z", ""), -1);
  EXPECT_EQ(KELOSim_GetDriveCount(), 2);

  BASS_CD_INFO Info;
  std::memset(&Info, 0xCC, sizeof Info);
  ASSERT_NE(BASS_CD_GetInfo(0, &Info), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), 0);
  EXPECT_STREQ(Info.vendor, "ACME");
  EXPECT_STREQ(Info.product, "DVD-RW X1");
  EXPECT_STREQ(Info.rev, "1.02");
  EXPECT_EQ(Info.letter, LetterD);
  // No byte may keep the caller's filling: the fields and any padding are all written.
  const auto* Bytes = reinterpret_cast<const uint8_t*>(&Info);
  // The check skips the three leading text pointers, because a valid address may happen to contain
  // the byte 0xCC.
  const size_t ScalarStart = offsetof(BASS_CD_INFO, letter);
  for (size_t Offset = ScalarStart; Offset < sizeof Info; ++Offset) EXPECT_NE(Bytes[Offset], 0xCC) << Offset;

  ASSERT_NE(BASS_CD_GetInfo(1, &Info), 0);
  EXPECT_EQ(Info.letter, LetterF);
  EXPECT_STREQ(Info.vendor, "Other");

  EXPECT_EQ(BASS_CD_GetInfo(2, &Info), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
  // Taken as a signed number this would be -1, so a bounds check done on signed values would let
  // it through.
  EXPECT_EQ(BASS_CD_GetInfo(AllBits, &Info), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
}

// One row gives the state of the drive and the answers expected from both calls. An error of 0
// stands for success, which is what tells a real length of 0 from a failure.
struct TrackCase {
  const char* Name;
  int32_t Setup;  // 0 no drive, 1 empty drive, 2 unreadable disc, 3 the disc below
  DWORD Track;
  DWORD Tracks;  // BASS_CD_GetTracks
  int32_t TracksError;
  DWORD Length;  // BASS_CD_GetTrackLength
  int32_t LengthError;
};

TEST_F(DriveAnswers, TrackCountsAndLengthsAnswerAsTheVendorsDo) {
  const TrackCase Cases[] = {
      {"no drive", 0, 0, AllBits, BASS_ERROR_DEVICE, AllBits, BASS_ERROR_DEVICE},
      {"empty drive", 1, 0, AllBits, BASS_ERROR_NOCD, AllBits, BASS_ERROR_NOCD},
      {"unreadable disc", 2, 0, AllBits, BASS_ERROR_NOCD, AllBits, BASS_ERROR_NOCD},
      {"audio track", 3, 0, 4, 0, 176400, 0},
      {"zero-length audio track", 3, 3, 4, 0, 0, 0},
      {"data track", 3, 1, 4, 0, AllBits, BASS_ERROR_NOTAUDIO},
      {"last track", 3, 2, 4, 0, 2352, 0},
      {"past the end", 3, 4, 4, 0, AllBits, BASS_ERROR_CDTRACK},
      {"far past the end", 3, AllBits, 4, 0, AllBits, BASS_ERROR_CDTRACK},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // SetUp runs once for the whole test, not once per row, so each row has to clear the drives of
    // the one before.
    KELOSim_Reset();
    // States 2 and 3 need the drive as well, since a disc can only go into one that exists.
    if (Case.Setup >= 1) KELOSim_AddDrive(LetterD, "ACME", "DVD-RW X1", "1.02");
    // A disc without tracks counts as unreadable, and the queries then answer as if the drive were
    // empty.
    if (Case.Setup == 2) KELOSim_InsertDisc(LetterD, 0, nullptr);
    // A negative length marks a data track, while 0 is an audio track that happens to be empty.
    // Tracks 0 to 3 exist, so 4 is the first past the end.
    const int32_t Lengths[] = {176400, -1, 2352, 0};
    if (Case.Setup == 3) KELOSim_InsertDisc(LetterD, 4, Lengths);

    EXPECT_EQ(BASS_CD_GetTracks(0), Case.Tracks);
    EXPECT_EQ(BASS_ErrorGetCode(), Case.TracksError);
    EXPECT_EQ(BASS_CD_GetTrackLength(0, Case.Track), Case.Length);
    EXPECT_EQ(BASS_ErrorGetCode(), Case.LengthError);
  }
}

TEST_F(DriveAnswers, IdentifiersAndCDTextAreTheDiscsTextsOrNull) {
  AddDiscDrive(LetterD, {176400});
  KELOSim_SetDiscID(LetterD, BASS_CDID_CDDB, "02000102");
  KELOSim_SetDiscID(LetterD, BASS_CDID_MUSICBRAINZ, "lvcH9_vbw_rJAbXieTOo1CbyNmQ-");
  const char Entries[] = "TITLE0=Album\0TITLE1=One";  // two entries, NUL between them
  // Subtracting 1 leaves out the NUL the compiler appends but keeps the one between the entries:
  // 12 + 1 + 10 = 23 bytes.
  KELOSim_SetCDText(LetterD, Entries, sizeof Entries - 1);

  EXPECT_STREQ(BASS_CD_GetID(0, BASS_CDID_CDDB), "02000102");
  EXPECT_EQ(BASS_ErrorGetCode(), 0);
  EXPECT_STREQ(BASS_CD_GetID(0, BASS_CDID_MUSICBRAINZ), "lvcH9_vbw_rJAbXieTOo1CbyNmQ-");
  const char* Text = BASS_CD_GetID(0, BASS_CDID_TEXT);
  ASSERT_NE(Text, nullptr);
  const char Delivered[] = "TITLE0=Album\0TITLE1=One\0\0";  // the tag list ends in two NULs
  // The comparison covers 25 bytes, the 23 that were set and the two NULs added on delivery. A
  // string comparison would stop after the first entry.
  EXPECT_EQ(std::memcmp(Text, Delivered, sizeof Delivered - 1), 0);

  EXPECT_EQ(BASS_CD_GetID(0, 1), nullptr);  // a kind the disc has not
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
  // Passing null removes the text, after which the disc answers as if it had never had any.
  KELOSim_SetCDText(LetterD, nullptr, 0);
  EXPECT_EQ(BASS_CD_GetID(0, BASS_CDID_TEXT), nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
  EXPECT_EQ(KELOSim_SetDiscID(LetterD, BASS_CDID_TEXT, "x"), 0);  // CD-Text has its own setter

  // The missing disc on drive 0 and the missing drive 1 have to give different errors, so that a
  // caller can tell them apart.
  KELOSim_EjectDisc(LetterD);
  EXPECT_EQ(BASS_CD_GetID(0, BASS_CDID_CDDB), nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  EXPECT_EQ(BASS_CD_GetID(1, BASS_CDID_CDDB), nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);

  // Failed queries count as well: the CDDB identifier was asked for once with the disc in, once
  // after the eject and once on drive 1. Setting an identifier does not count.
  EXPECT_EQ(KELOSim_GetIDCallCount(BASS_CDID_CDDB), 3);
  EXPECT_EQ(KELOSim_GetIDCallCount(BASS_CDID_MUSICBRAINZ), 1);
  EXPECT_EQ(KELOSim_GetIDCallCount(BASS_CDID_TEXT), 2);
}

TEST_F(DriveAnswers, HandedOutTextsStayReadableAfterTheDiscAndDriveAreGone) {
  AddDiscDrive(LetterD, {176400});
  KELOSim_SetDiscID(LetterD, BASS_CDID_CDDB, "first-cddb");
  KELOSim_SetCDText(LetterD, "TITLE0=First", 12);
  BASS_CD_INFO Info{};
  ASSERT_NE(BASS_CD_GetInfo(0, &Info), 0);
  const char* Cddb = BASS_CD_GetID(0, BASS_CDID_CDDB);
  const char* CDText = BASS_CD_GetID(0, BASS_CDID_TEXT);
  ASSERT_TRUE(Cddb && CDText);

  // From here on each step takes away another possible owner of the texts: the identifier is
  // replaced, then the disc, then the drive goes, and finally the engine is reset.
  KELOSim_SetDiscID(LetterD, BASS_CDID_CDDB, "second-cddb");
  EXPECT_STREQ(BASS_CD_GetID(0, BASS_CDID_CDDB), "second-cddb");
  const int32_t Other[] = {2352, 2352};
  KELOSim_InsertDisc(LetterD, 2, Other);
  KELOSim_RemoveDrive(LetterD);
  KELOSim_Reset();

  // The pointers must still show the old contents, so handed-out texts have to outlive the disc
  // and drive they came from and must not be overwritten by a new value.
  EXPECT_STREQ(Cddb, "first-cddb");
  EXPECT_EQ(std::memcmp(CDText, "TITLE0=First\0\0", 14), 0);
  EXPECT_STREQ(Info.vendor, "ACME");
  EXPECT_STREQ(Info.product, "DVD-RW X1");
}

TEST_F(DriveAnswers, VolumeLabelIsCopiedOutWholeOrCutAtACharacter) {
  char Buffer[16];
  EXPECT_EQ(KELOSim_GetVolumeLabel(LetterD, Buffer, sizeof Buffer), -1);  // no drive
  KELOSim_AddDrive(LetterD, "ACME", "DVD-RW X1", "1.02");
  EXPECT_EQ(KELOSim_GetVolumeLabel(LetterD, Buffer, sizeof Buffer), -1);  // no disc
  const int32_t Lengths[] = {2352};
  KELOSim_InsertDisc(LetterD, 1, Lengths);
  EXPECT_EQ(KELOSim_GetVolumeLabel(LetterD, Buffer, sizeof Buffer), -1);  // no label
  // Setting a label fails when the letter has no drive; it does not create one.
  EXPECT_EQ(KELOSim_SetVolumeLabel(LetterE, "x"), 0);

  KELOSim_SetVolumeLabel(LetterD, "KELO Demo");
  EXPECT_EQ(KELOSim_GetVolumeLabel(LetterD, Buffer, sizeof Buffer), 9);
  EXPECT_STREQ(Buffer, "KELO Demo");

  KELOSim_SetVolumeLabel(LetterD, "Caf\xC3\xA9");  // 5 bytes; a 5-byte buffer holds 4 and the NUL
  std::memset(Buffer, 'x', sizeof Buffer);
  // The result is the full length of 5 although just 3 bytes fit before the split character. A
  // result not smaller than the buffer size therefore tells the caller that the label was cut.
  EXPECT_EQ(KELOSim_GetVolumeLabel(LetterD, Buffer, 5), 5);
  EXPECT_STREQ(Buffer, "Caf");  // not half of the "é"
  // Without a buffer the call just measures, so a caller can ask first and then provide one byte
  // more for the NUL.
  EXPECT_EQ(KELOSim_GetVolumeLabel(LetterD, nullptr, 0), 5);

  // Null takes the label away, which brings back -1.
  KELOSim_SetVolumeLabel(LetterD, nullptr);
  EXPECT_EQ(KELOSim_GetVolumeLabel(LetterD, Buffer, sizeof Buffer), -1);
}

TEST_F(DriveAnswers, RemovingADriveRenumbersTheOthers) {
  AddDiscDrive(LetterD, {2352});
  AddDiscDrive(LetterF, {4704});
  // The two tracks differ in length, so the length shows which drive a number leads to. F is
  // number 1 while D exists.
  ASSERT_EQ(BASS_CD_GetTrackLength(1, 0), 4704u);
  EXPECT_EQ(KELOSim_RemoveDrive(LetterD), 1);
  EXPECT_EQ(KELOSim_RemoveDrive(LetterD), 0);
  // With D gone, F has moved down to 0, so a number kept from before the removal now means another
  // drive or none.
  EXPECT_EQ(BASS_CD_GetTrackLength(0, 0), 4704u);
  EXPECT_EQ(KELOSim_EjectDisc(LetterF), 1);
  // There is nothing left to eject the second time, and the call says so by answering 0.
  EXPECT_EQ(KELOSim_EjectDisc(LetterF), 0);
  EXPECT_EQ(KELOSim_InsertDisc(LetterD, 0, nullptr), 0);  // no such drive any more
}

}  // namespace
