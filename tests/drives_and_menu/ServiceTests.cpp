// The CD audio service as the player reaches it: drive lists and the track URIs of a drive.
#include "tests/drives_and_menu/HostIntTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture for calling the service the way a host does, through slot numbers instead of named
// methods. The slots are 3 for the drive list, 4 for tracks by BASSCD index and 5 for tracks by
// drive letter. A service whose slots moved would fail here even if its C++ declarations still
// matched.
class TDriveServiceTest : public THostIntTest {
 protected:
  // The order matters: the base prepares the host, the plugin is started in it, and then the
  // service can be fetched. The assertions end the set-up early, so no test body runs with a null
  // ServiceObject.
  void SetUp() override {
    THostIntTest::SetUp();
    ASSERT_EQ(StartPlugin(), S_OK);
    ServiceObject = Service();
    ASSERT_TRUE(ServiceObject);
  }
  // Drops the fixture's reference before the base tears the host down, so the service is not still
  // held by the test at that point.
  void TearDown() override {
    ServiceObject = nullptr;
    THostIntTest::TearDown();
  }

  // The service's slots by number.
  HRESULT PopulateDrives(TKELOPtr<IKELOObjectList>& List) {
    // The out parameter starts as a sentinel, not as null. A call that fails without touching it
    // leaves the sentinel behind, which a null start value could not reveal.
    IKELOObjectList* Raw = ListSentinel();
    const HRESULT Result = CallSlot<HRESULT>(ServiceObject.Get(), 3, &Raw);
    // The sentinel is replaced by null before the pointer is adopted, so List holds either what
    // the service wrote or nothing. Raw keeps its value for the check that follows.
    List = TKELOPtr<IKELOObjectList>::Adopt(Raw == ListSentinel() ? nullptr : Raw);
    EXPECT_NE(Raw, ListSentinel()) << "List was not emptied";
    return Result;
  }
  // Takes the drive's BASSCD index, with the same sentinel check as PopulateDrives: a failing call
  // has to write null to the list too.
  HRESULT PopulateFiles(int32_t DriveIndex, TKELOPtr<IKELOObjectList>& List) {
    IKELOObjectList* Raw = ListSentinel();
    const HRESULT Result = CallSlot<HRESULT>(ServiceObject.Get(), 4, DriveIndex, &Raw);
    List = TKELOPtr<IKELOObjectList>::Adopt(Raw == ListSentinel() ? nullptr : Raw);
    EXPECT_NE(Raw, ListSentinel()) << "List was not emptied";
    return Result;
  }
  // Takes the drive letter as a UTF-16 unit. It is passed on unchanged, so lower-case letters and
  // characters that are no letters reach the service as written.
  HRESULT PopulateFiles2(char16_t Drive, TKELOPtr<IKELOObjectList>& List) {
    IKELOObjectList* Raw = ListSentinel();
    const HRESULT Result = CallSlot<HRESULT>(ServiceObject.Get(), 5, Drive, &Raw);
    List = TKELOPtr<IKELOObjectList>::Adopt(Raw == ListSentinel() ? nullptr : Raw);
    EXPECT_NE(Raw, ListSentinel()) << "List was not emptied";
    return Result;
  }

  TKELOPtr<IKELOServiceCompactDiskAudio> ServiceObject;
};

// A drive entry's slots by number.
std::u16string FriendlyName(IKELOCompactDiskAudioDriveInfo* Drive, IKELOString** Raw) {
  // The string goes back through Raw as well as by its text, so a caller can compare object
  // identity. The caller owns that reference and must release it.
  EXPECT_EQ(CallSlot<HRESULT>(Drive, 3, Raw), S_OK);
  return PlayerTextOf(*Raw);
}
int32_t DriveIndexOf(IKELOCompactDiskAudioDriveInfo* Drive) { return CallSlot<int32_t>(Drive, 4); }
char16_t DriveLetterOf(IKELOCompactDiskAudioDriveInfo* Drive) { return CallSlot<char16_t>(Drive, 5); }

// The drives are added as F, then D, but expected as D, then F: the list follows the order of the
// letters, not the order of adding.
TEST_F(TDriveServiceTest, ListsTheDrivesInBASSOrderWithLetterIndexAndOneNameObject) {
  AddDrive(LetterF, "OTHER", "BD-R");
  AddDrive(LetterD, "ACME", "DVD-RW X1");
  TKELOPtr<IKELOObjectList> List;
  ASSERT_EQ(PopulateDrives(List), S_OK);
  ASSERT_TRUE(List);
  // Slot 7 of the list is its entry count.
  ASSERT_EQ(CallSlot<int32_t>(List.Get(), 7), 2);

  const auto D = ListEntry<IKELOCompactDiskAudioDriveInfo>(List.Get(), 0);
  ASSERT_TRUE(D);
  EXPECT_EQ(DriveLetterOf(D.Get()), u'D');
  // The BASSCD index, the number PopulateFiles takes: 0, not the letter's position 3.
  EXPECT_EQ(DriveIndexOf(D.Get()), 0);
  // Both calls store their pointer, so the comparison below is between objects and not between
  // equal texts.
  IKELOString* First = nullptr;
  IKELOString* Second = nullptr;
  EXPECT_EQ(FriendlyName(D.Get(), &First), u"[D:] ACME: DVD-RW X1");
  FriendlyName(D.Get(), &Second);
  EXPECT_EQ(First, Second) << "the same host string every time, not a copy";
  // The drive object also reads as its display name: asked for IKELOString it hands out that string.
  const auto AsString = D.Query<IKELOString>();
  EXPECT_EQ(AsString.Get(), First);
  EXPECT_EQ(PlayerTextOf(ListEntry<IKELOString>(List.Get(), 0).Get()), u"[D:] ACME: DVD-RW X1");
  // One release for each of the two FriendlyName calls, although both returned the same object.
  First->Release();
  Second->Release();

  const auto F = ListEntry<IKELOCompactDiskAudioDriveInfo>(List.Get(), 1);
  ASSERT_TRUE(F);
  EXPECT_EQ(DriveLetterOf(F.Get()), u'F');
  EXPECT_EQ(DriveIndexOf(F.Get()), 1);
  IKELOString* Name = nullptr;
  EXPECT_EQ(FriendlyName(F.Get(), &Name), u"[F:] OTHER: BD-R");
  Name->Release();

  // A snapshot: the entry keeps its name when the drive goes.
  ASSERT_EQ(KELOSim_RemoveDrive(LetterD), 1);
  EXPECT_EQ(PlayerTextOf(ListEntry<IKELOString>(List.Get(), 0).Get()), u"[D:] ACME: DVD-RW X1");
}

// The name is built as "[letter:] vendor: product", and the fixed parts stay when a text is
// missing. With vendor "ACME" and an empty product the result is "[D:] ACME: " with its trailing
// blank. Null texts give the same result as empty ones.
TEST_F(TDriveServiceTest, DisplayNameKeepsTheSeparatorsOfEmptyTexts) {
  struct TCase {
    const char* Vendor;
    const char* Product;
    std::u16string Expected;
  };
  const TCase Cases[] = {
      {"ACME", "", u"[D:] ACME: "},
      {"", "DVD-RW X1", u"[D:] : DVD-RW X1"},
      {nullptr, nullptr, u"[D:] : "},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Narrow(Case.Expected));
    // Removes the drive of the previous case. Without this the list would hold more than the one
    // entry that ElementsAre expects.
    KELOSim_Reset();
    AddDrive(LetterD, Case.Vendor, Case.Product);
    TKELOPtr<IKELOObjectList> List;
    ASSERT_EQ(PopulateDrives(List), S_OK);
    EXPECT_THAT(ListTexts(List.Get()), ElementsAre(Case.Expected));
  }
}

// Having no drives is a success with a list of zero entries. PopulateFiles differs: a drive
// without audio tracks gives E_FAIL and no list.
TEST_F(TDriveServiceTest, NoDriveGivesAnEmptyList) {
  TKELOPtr<IKELOObjectList> List;
  EXPECT_EQ(PopulateDrives(List), S_OK);
  ASSERT_TRUE(List);
  EXPECT_EQ(CallSlot<int32_t>(List.Get(), 7), 0);
}

// With two drives, the point of failure decides what is left: no list object, a list of 0 entries
// when the first name cannot be made, or a list of 1 when the second name's text cannot be set.
TEST_F(TDriveServiceTest, HostFailingToMakeTheListOrANameGivesUnexpected) {
  AddDrive(LetterD);
  AddDrive(LetterF);
  struct TCase {
    const char* Name;
    void (*Arm)(TPlayerFaults&);
    int32_t ListedBeforeTheFailure;  // -1: no list at all
  };
  const TCase Cases[] = {
      {"list", [](TPlayerFaults& F) { F.FailAlways(TPlayerCallSite::NewObject, IKELOObjectList::IID); }, -1},
      {"first name", [](TPlayerFaults& F) { F.FailAlways(TPlayerCallSite::NewObject, IKELOString::IID); }, 0},
      {"second name's text", [](TPlayerFaults& F) { F.FailNth(TPlayerCallSite::StringSetData, 2); }, 1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The fault is armed right before the call, so that the counting of FailNth starts with the
    // strings of this case.
    Case.Arm(Core->Faults());
    TKELOPtr<IKELOObjectList> List;
    EXPECT_EQ(PopulateDrives(List), E_UNEXPECTED);
    // What was listed before the failure stays in List.
    if (Case.ListedBeforeTheFailure < 0)
      EXPECT_FALSE(List);
    else
      EXPECT_EQ(List ? CallSlot<int32_t>(List.Get(), 7) : -1, Case.ListedBeforeTheFailure);
    // Clears the switches before the next case; a FailAlways left on would make that case fail at
    // the wrong place.
    Core->Faults().ClearSwitches();
  }
}

// D: 10 audio tracks, F: empty, G: data only, E: no drive (a hard disk's letter).
TEST_F(TDriveServiceTest, PopulateFilesGivesTheAudioTrackURIsOfADrive) {
  // In letter order D, F and G get the indexes 0, 1 and 2, which makes 3 the first index without a
  // drive.
  AddDriveWithDisc(LetterD, std::vector<int32_t>(10, AudioTrack));
  AddDrive(LetterF);
  AddDriveWithDisc(LetterG, {DataTrack, DataTrack});
  const auto TenTracks = TrackURIs(u'D', 1, 10);
  struct TCase {
    const char* Name;
    // Selects the call. The field for the other way of addressing is then ignored and holds 0 as
    // filler.
    bool ByLetter;
    int32_t DriveIndex;
    char16_t Letter;
    HRESULT Expected;
    std::vector<std::u16string> URIs;
  };
  const TCase Cases[] = {
      {"10 tracks", false, 0, 0, S_OK, TenTracks},
      {"empty drive", false, 1, 0, E_FAIL, {}},
      {"data only", false, 2, 0, E_FAIL, {}},
      {"no such index", false, 3, 0, E_FAIL, {}},
      {"negative index", false, -1, 0, E_FAIL, {}},
      {"letter", true, 0, u'D', S_OK, TenTracks},
      {"lower-case letter", true, 0, u'd', S_OK, TenTracks},
      {"letter of an empty drive", true, 0, u'F', E_FAIL, {}},
      {"letter of a hard disk", true, 0, u'C', E_FAIL, {}},
      {"no letter", true, 0, u'3', E_FAIL, {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TKELOPtr<IKELOObjectList> List;
    const HRESULT Result = Case.ByLetter ? PopulateFiles2(Case.Letter, List) : PopulateFiles(Case.DriveIndex, List);
    EXPECT_EQ(Result, Case.Expected);
    // A success always delivers a list, a failure never does.
    EXPECT_EQ(static_cast<bool>(List), Succeeded(Case.Expected));
    // Compared for failures too: List is null there and the expected vector is empty.
    EXPECT_EQ(ListTexts(List.Get()), Case.URIs);
  }
}

// Track 1 is data, so the URIs carry 2 and 3. Renumbering the audio tracks from 1 would make the
// URIs name the wrong tracks.
TEST_F(TDriveServiceTest, ADataTrackIsSkippedAndTheURIsKeepTheTrackNumbers) {
  AddDriveWithDisc(LetterD, {DataTrack, AudioTrack, AudioTrack});
  TKELOPtr<IKELOObjectList> List;
  ASSERT_EQ(PopulateFiles(0, List), S_OK);
  EXPECT_EQ(ListTexts(List.Get()), TrackURIs(u'D', 2, 3));
}

TEST_F(TDriveServiceTest, PopulateFiles2ForALetterOfNoDriveAsksOnlyForDriveInformation) {
  AddDriveWithDisc(LetterD, {AudioTrack});
  // Cleared after the set-up, so the counts below belong to the one PopulateFiles2 call.
  KELOSim_ClearLog();
  TKELOPtr<IKELOObjectList> List;
  EXPECT_EQ(PopulateFiles2(u'E', List), E_FAIL);
  EXPECT_FALSE(List);
  // Two calls fit a walk over the drives that reads D at index 0 and finds no drive at index 1.
  // The disc itself is not queried for a letter that matches nothing.
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_CD_GetInfo), 2);
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_CD_GetTracks), 0);
  EXPECT_EQ(KELOSim_GetCallCount(KELOSimFn_BASS_CD_GetTrackLength), 0);
}

// Unlike PopulateDrives, this enumeration delivers no partial list: even when the third string
// fails, after two tracks went through, List must be null.
TEST_F(TDriveServiceTest, AHostFailureInsideTheEnumerationGivesUnexpectedAndNoList) {
  AddDriveWithDisc(LetterD, std::vector<int32_t>(5, AudioTrack));
  struct TCase {
    const char* Name;
    void (*Arm)(TPlayerFaults&);
  };
  const TCase Cases[] = {
      {"list", [](TPlayerFaults& F) { F.FailAlways(TPlayerCallSite::NewObject, IKELOObjectList::IID); }},
      {"third string", [](TPlayerFaults& F) { F.FailNth(TPlayerCallSite::NewObject, IKELOString::IID, 3); }},
      {"first string's text", [](TPlayerFaults& F) { F.FailNth(TPlayerCallSite::StringSetData, 1); }},
  };
  for (const TCase& Case : Cases) {
    for (const bool ByLetter : {false, true}) {
      SCOPED_TRACE(std::string(Case.Name) + (ByLetter ? " by letter" : " by index"));
      // Armed anew for both ways of addressing, because a counted fault such as "third string" is
      // used up by one call.
      Case.Arm(Core->Faults());
      TKELOPtr<IKELOObjectList> List;
      EXPECT_EQ(ByLetter ? PopulateFiles2(u'D', List) : PopulateFiles(0, List), E_UNEXPECTED);
      EXPECT_FALSE(List);
      Core->Faults().ClearSwitches();
    }
  }
  // The switches are off again: the same call succeeds.
  TKELOPtr<IKELOObjectList> List;
  EXPECT_EQ(PopulateFiles(0, List), S_OK);
  EXPECT_EQ(ListTexts(List.Get()).size(), 5u);
}

}  // namespace
