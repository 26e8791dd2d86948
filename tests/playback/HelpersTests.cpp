// Track URIs, drives by letter, track enumeration and disc identifiers over simulated drives.
#include <stdexcept>

#include "cdda/KELO.CDDA.Helpers.h"
#include "tests/playback/AudioTestSupport.h"

namespace {

class THelpersTest : public TAudioTest {
 protected:
  void SetUp() override {
    TAudioTest::SetUp();
    // BASSCD numbers drives in letter order: D is 0, E is 1, F is 2.
    AddDriveWithDisc(LetterD, {CDSecond, CDSecond});
    AddDriveWithDisc(LetterE, {CDSecond});
    ASSERT_EQ(KELOSim_AddDrive(LetterF, "ACME", "Empty", "1.00"), 2);
  }
};

// The table of URIs that decode and do not is with the disc paths' (tests/drives_and_menu).

TEST_F(THelpersTest, MakeFileURIWritesTwoDigitsAtLeastAndReadsBack) {
  EXPECT_EQ(TKELOCDDAHelper::MakeFileURI(u"D", 0), u"D:\\AudioCD:01.cda");
  EXPECT_EQ(TKELOCDDAHelper::MakeFileURI(u"E", 4), u"E:\\AudioCD:05.cda");
  EXPECT_EQ(TKELOCDDAHelper::MakeFileURI(u"E", 98), u"E:\\AudioCD:99.cda");
  EXPECT_EQ(TKELOCDDAHelper::MakeFileURI(u"E", 122), u"E:\\AudioCD:123.cda");
  // The letter is used as given.
  EXPECT_EQ(TKELOCDDAHelper::MakeFileURI(u"e", 0), u"e:\\AudioCD:01.cda");

  for (const int32_t Track : {0, 8, 9, 99, 12345}) {
    const auto Decoded = TKELOCDDAHelper::DecodeFileURI(TKELOCDDAHelper::MakeFileURI(u"E", Track));
    ASSERT_TRUE(Decoded);
    EXPECT_EQ(Decoded->Disk, 1);
    EXPECT_EQ(Decoded->Track, Track);
  }
}

TEST_F(THelpersTest, GetDriveIndexFindsDrivesByLetterInEitherCase) {
  EXPECT_EQ(TKELOCDDAHelper::GetDriveIndex(u'D'), 0);
  EXPECT_EQ(TKELOCDDAHelper::GetDriveIndex(u'f'), 2);
  EXPECT_EQ(TKELOCDDAHelper::GetDriveIndex(u'C'), std::nullopt);
}

TEST(THelpersWithoutDrives, GetDriveIndexOnAMachineWithTwoDrivesLetteredDAndF) {
  KELOSim_Reset();
  ASSERT_EQ(KELOSim_AddDrive(LetterF, "", "", ""), 0);
  ASSERT_EQ(KELOSim_AddDrive(LetterD, "", "", ""), 0);  // D sorts before F
  EXPECT_EQ(TKELOCDDAHelper::GetDriveIndex(u'D'), 0);
  EXPECT_EQ(TKELOCDDAHelper::GetDriveIndex(u'F'), 1);
  EXPECT_EQ(TKELOCDDAHelper::GetDriveIndex(u'E'), std::nullopt);
  KELOSim_Reset();
}

std::vector<std::u16string> Enumerate(int32_t Drive, HRESULT& Result) {
  std::vector<std::u16string> URIs;
  Result = TKELOCDDAHelper::EnumTracks(Drive, [&](const std::u16string& URI) { URIs.push_back(URI); });
  return URIs;
}

TEST_F(THelpersTest, EnumTracksSkipsDataTracksAndReadsBackEveryURI) {
  // Twelve tracks, the first a data track, on a drive lettered G (index 3).
  std::vector<int32_t> Lengths(12, 3 * CDSector);
  Lengths[0] = DataTrack;
  Lengths[6] = DataTrack;
  AddDriveWithDisc(6, Lengths);

  HRESULT Result = E_NOTIMPL;
  const std::vector<std::u16string> URIs = Enumerate(3, Result);
  EXPECT_EQ(Result, S_OK);
  ASSERT_EQ(URIs.size(), 10u);
  EXPECT_EQ(URIs.front(), u"G:\\AudioCD:02.cda");
  EXPECT_EQ(URIs.back(), u"G:\\AudioCD:12.cda");
  const std::vector<int32_t> ExpectedTracks = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
  for (size_t i = 0; i < URIs.size(); ++i) {
    const auto Address = TKELOCDDAHelper::DecodeFileURI(URIs[i]);
    ASSERT_TRUE(Address) << PlayerUTF8(URIs[i]);
    EXPECT_EQ(Address->Disk, 3);
    EXPECT_EQ(Address->Track, ExpectedTracks[i]);
  }
}

TEST_F(THelpersTest, EnumTracksFailsWithoutAudioToOffer) {
  AddDriveWithDisc(6, {DataTrack, DataTrack});  // G: data only
  ASSERT_GE(KELOSim_AddDrive(7, "ACME", "Unreadable", "1.00"), 0);
  ASSERT_EQ(KELOSim_InsertDisc(7, 0, nullptr), 1);  // H: a disc BASSCD cannot read
  for (const int32_t Drive : {2 /* F: no disc */, 3 /* G */, 4 /* H */, 5 /* no such drive */, -1}) {
    SCOPED_TRACE(Drive);
    HRESULT Result = S_OK;
    EXPECT_TRUE(Enumerate(Drive, Result).empty());
    EXPECT_EQ(Result, E_FAIL);
  }
}

TEST_F(THelpersTest, EnumTracksStopsAtARaisingProcedure) {
  AddDriveWithDisc(6, std::vector<int32_t>(6, CDSector));
  int Calls = 0;
  const HRESULT Result = TKELOCDDAHelper::EnumTracks(3, [&](const std::u16string&) {
    if (++Calls == 3) throw std::runtime_error("stop");
  });
  EXPECT_EQ(Result, E_UNEXPECTED);
  EXPECT_EQ(Calls, 3);
}

TEST_F(THelpersTest, GetIDPassesBothIdentifiersOn) {
  ASSERT_EQ(KELOSim_SetDiscID(LetterD, 2, "860b1e0a"), 1);
  ASSERT_EQ(KELOSim_SetDiscID(LetterD, 6, "xAq9xZ_Yq4z8bVb1j.7JQ7ePfM0-"), 1);
  const TKELOCompactDiskID ID = TKELOCDDAHelper::GetID(0);
  EXPECT_EQ(ID.CDDB, u"860b1e0a");
  EXPECT_EQ(ID.MusicBrainz, u"xAq9xZ_Yq4z8bVb1j.7JQ7ePfM0-");
  EXPECT_EQ(KELOSim_GetIDCallCount(2), 1);
  EXPECT_EQ(KELOSim_GetIDCallCount(6), 1);
  EXPECT_EQ(KELOSim_GetIDCallCount(4), 0);

  // A disc with one identifier only, a drive without a disc, a drive that does not exist.
  ASSERT_EQ(KELOSim_SetDiscID(LetterE, 2, "0a000101"), 1);
  const TKELOCompactDiskID OnlyCDDB = TKELOCDDAHelper::GetID(1);
  EXPECT_EQ(OnlyCDDB.CDDB, u"0a000101");
  EXPECT_EQ(OnlyCDDB.MusicBrainz, u"");
  for (const int32_t Drive : {2, 9}) {
    const TKELOCompactDiskID None = TKELOCDDAHelper::GetID(Drive);
    EXPECT_EQ(None.CDDB, u"");
    EXPECT_EQ(None.MusicBrainz, u"");
  }
}

}  // namespace
