// The "CD/DVD" entry of menu 20 and its drive items, shown and chosen as the player does.
#include "tests/drives_and_menu/HostIntTestSupport.h"

#include "sdk/apiActions.h"
#include "sdk/apiMenu.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The simulated drives' volume labels reach the plugin only natively (through the BASS
// stand-in); on Windows the plugin asks the system, which knows no volume at these letters.
// The title the plugin composes for a drive of the stand-in's: it knows no label, so the default
// text and the letter.
std::u16string ExpectedTitle(std::u16string Default, char16_t Letter) { return Default + u" (" + Letter + u":)"; }

class TMenuTest : public THostIntTest {
 protected:
  TPlayerMenuManager& Menus() { return Core->MenuManager(); }
  TPlayerPlaylistManager& Playlists() { return Core->PlaylistManager(); }

  // The entries the plugin put under menu 20.
  std::vector<TKELOPtr<TPlayerMenuItem>> EntriesOfMenu20() { return Menus().BuiltInMenu(KELO_BUILTIN_MENU_CDDA)->Children(); }

  // The "CD/DVD" entry; fails the test when there is not exactly one.
  TKELOPtr<TPlayerMenuItem> Entry() {
    const auto Entries = EntriesOfMenu20();
    EXPECT_EQ(Entries.size(), 1u);
    return Entries.empty() ? nullptr : Entries.front();
  }

  // Shows the entry as the player does (show handler first) and answers the drive items.
  std::vector<TKELOPtr<TPlayerMenuItem>> ShowEntry() {
    const auto Root = Entry();
    if (!Root) return {};
    bool Shown = false;
    auto Items = Menus().Show(*Root.Get(), &Shown);
    EXPECT_TRUE(Shown) << "the entry has no show handler";
    return Items;
  }

  static std::vector<std::u16string> Captions(const std::vector<TKELOPtr<TPlayerMenuItem>>& Items) {
    std::vector<std::u16string> Texts;
    for (const auto& Item : Items) Texts.push_back(Item->Caption());
    return Texts;
  }

  // Shows the entry and chooses the drive item at Index.
  void Choose(size_t Index) {
    const auto Items = ShowEntry();
    ASSERT_LT(Index, Items.size());
    EXPECT_TRUE(Menus().Choose(*Items[Index].Get()));
  }

  // A playlist the player already has, with entries of its own.
  TKELOPtr<TPlayerPlaylist> ExistingPlaylist(std::u16string Name, std::vector<std::u16string> Files) {
    auto Playlist = Playlists().Add(std::move(Name));
    const auto List = Core->NewObjectList();
    for (const auto& File : Files) List->Append(static_cast<IKELOString*>(Core->NewString(File).Get()));
    EXPECT_EQ(Playlist->AddList(List.Get(), 0, -1), S_OK);
    return Playlist;
  }

  // Start-up without a menu entry: no menu item made or registered, and the service works.
  void ExpectStartupWithoutEntry() {
    AddDriveWithDisc(LetterD, {AudioTrack});
    ASSERT_EQ(StartPlugin(), S_OK);
    EXPECT_THAT(EntriesOfMenu20(), IsEmpty());
    EXPECT_EQ(Core->Faults().Calls(TPlayerCallSite::NewObject, IKELOMenuItem::IID), 0u);
    for (const auto& Registration : Core->Registrations())
      EXPECT_FALSE(Registration.ServiceIID == IKELOServiceMenuManager::IID);
    TKELOPtr<IKELOObjectList> List;
    EXPECT_EQ(Service()->PopulateFiles(0, List.Put()), S_OK);
    EXPECT_EQ(ListTexts(List.Get()), TrackURIs(u'D', 1, 1));
  }

  // Nothing at all happened to the player's playlists or playback.
  void ExpectNoPlaylistChange(size_t PlaylistsBefore) {
    EXPECT_EQ(Playlists().Playlists().size(), PlaylistsBefore);
    EXPECT_EQ(Playlists().SetActiveCalls(), 0);
    for (const auto& Playlist : Playlists().Playlists()) {
      EXPECT_EQ(Playlist->ClearCalls(), 0);
      EXPECT_EQ(Playlist->AddListCalls().size(), 1u) << "only the test's own AddList";
    }
    EXPECT_THAT(Core->Player().Plays(), IsEmpty());
  }
};

TEST_F(TMenuTest, StartupMakesTheEntryWithItsPropertiesInOrder) {
  ASSERT_EQ(StartPlugin(), S_OK);
  const auto Root = Entry();
  ASSERT_TRUE(Root);
  EXPECT_EQ(Root->Caption(), u"CD/DVD");
  EXPECT_EQ(Root->Parent().Get(), Menus().BuiltInMenu(KELO_BUILTIN_MENU_CDDA).Get());
  const auto Writes = Root->Properties().Writes();
  ASSERT_EQ(Writes.size(), 4u);
  EXPECT_EQ(Writes[0].PropertyID, KELOMenuItemProperty::Caption);
  EXPECT_TRUE(Writes[0].Value.IsString);
  EXPECT_EQ(Writes[1].PropertyID, KELOMenuItemProperty::Parent);
  EXPECT_EQ(Writes[2].PropertyID, KELOMenuItemProperty::ExecuteHandler);
  EXPECT_FALSE(Writes[2].Value.Object);
  EXPECT_EQ(Writes[3].PropertyID, KELOMenuItemProperty::ShowHandler);
  EXPECT_TRUE(Writes[3].Value.Object.Query<IKELOActionEvent>());
  EXPECT_EQ(Root->Properties().BeginUpdates(), 1);
  EXPECT_EQ(Root->Properties().EndUpdates(), 1);
  // Availability is written by the first show only.
  EXPECT_FALSE(Root->Availability());
  // The show handler is the last registration of start-up, after the service.
  const auto Registrations = Core->Registrations();
  ASSERT_GE(Registrations.size(), 3u);
  EXPECT_TRUE(Registrations.back().ServiceIID == IKELOServiceMenuManager::IID);
  EXPECT_TRUE(Registrations.back().InMenuTree);
  EXPECT_TRUE(Registrations[Registrations.size() - 2].IsService);
  EXPECT_TRUE(Registrations[Registrations.size() - 3].ServiceIID == IKELOServiceFileManager::IID);
}

TEST_F(TMenuTest, TheEntryOutlivesShutdownWithoutReachingTheController) {
  AddDriveWithDisc(LetterD, {AudioTrack});
  ASSERT_EQ(StartPlugin(), S_OK);
  const auto Root = Entry();
  ASSERT_TRUE(Root);
  EXPECT_EQ(ShowEntry().size(), 1u);
  Plugin()->Shutdown();
  // A player that shows the entry or lets its menu go after shut-down (as at its own exit)
  // reaches nothing that shut-down freed: the items stay as they were.
  AddDriveWithDisc(LetterF, {AudioTrack});
  EXPECT_EQ(Menus().Show(*Root.Get()).size(), 1u);
  Menus().ReleaseAll();
}

TEST_F(TMenuTest, NoDriveShowsTheEntryWithoutItemsAndAvailabilityZero) {
  ASSERT_EQ(StartPlugin(), S_OK);
  EXPECT_THAT(ShowEntry(), IsEmpty());
  EXPECT_EQ(Entry()->Availability(), 0);
}

TEST_F(TMenuTest, DrivesThatComeAndGoChangeTheItemsAtTheNextShow) {
  ASSERT_EQ(StartPlugin(), S_OK);
  AddDriveWithDisc(LetterF, {AudioTrack});
  EXPECT_THAT(Captions(ShowEntry()), ElementsAre(ExpectedTitle(u"Drive", u'F')));
  EXPECT_EQ(Entry()->Availability(), 1);

  AddDrive(LetterD);  // no disc, no label
  auto Items = ShowEntry();
  EXPECT_THAT(Captions(Items), ElementsAre(ExpectedTitle(u"Drive", u'D'), ExpectedTitle(u"Drive", u'F')));
  EXPECT_EQ(Entry()->Availability(), 2);
  // Each item: caption, the entry as parent, its handler, no show handler, in this order.
  ASSERT_EQ(Items.size(), 2u);
  const auto Writes = Items[1]->Properties().Writes();
  ASSERT_EQ(Writes.size(), 4u);
  EXPECT_EQ(Writes[0].PropertyID, KELOMenuItemProperty::Caption);
  EXPECT_EQ(Writes[1].PropertyID, KELOMenuItemProperty::Parent);
  EXPECT_EQ(Writes[1].Value.Object.Get(), static_cast<IUnknown*>(static_cast<IKELOMenuItem*>(Entry().Get())));
  EXPECT_EQ(Writes[2].PropertyID, KELOMenuItemProperty::ExecuteHandler);
  EXPECT_TRUE(Writes[2].Value.Object.Query<IKELOActionEvent>());
  EXPECT_EQ(Writes[3].PropertyID, KELOMenuItemProperty::ShowHandler);
  EXPECT_FALSE(Writes[3].Value.Object);
  EXPECT_FALSE(Items[1]->Availability());
  Items.clear();

  ASSERT_EQ(KELOSim_RemoveDrive(LetterF), 1);
  EXPECT_THAT(Captions(ShowEntry()), ElementsAre(ExpectedTitle(u"Drive", u'D')));
  ASSERT_EQ(KELOSim_RemoveDrive(LetterD), 1);
  EXPECT_THAT(ShowEntry(), IsEmpty());
  EXPECT_EQ(Entry()->Availability(), 0);
  EXPECT_EQ(Entry()->DeleteChildrenCalls(), 4);
}

TEST_F(TMenuTest, ChoosingADriveFillsANewPlaylistNamedAfterTheVolumeAndPlaysIt) {
  ASSERT_EQ(StartPlugin(), S_OK);
  AddDrive(LetterD);
  AddDriveWithDisc(LetterF, {DataTrack, AudioTrack, AudioTrack, AudioTrack});
  Choose(1);

  const auto Name = ExpectedTitle(u"AudioCD", u'F');
  const auto Playlist = Playlists().Find(Name);
  ASSERT_TRUE(Playlist) << Narrow(Name);
  EXPECT_EQ(Playlists().Playlists().size(), 1u);
  EXPECT_EQ(Playlist->Files(), TrackURIs(u'F', 2, 4));
  const auto AddLists = Playlist->AddListCalls();
  ASSERT_EQ(AddLists.size(), 1u);
  EXPECT_EQ(AddLists[0].Flags, 7u);
  EXPECT_EQ(AddLists[0].FilePosition, -1);
  EXPECT_EQ(Playlists().Active().Get(), Playlist.Get());
  const auto Plays = Core->Player().Plays();
  ASSERT_EQ(Plays.size(), 1u);
  EXPECT_EQ(Plays[0].Name, Name);
  EXPECT_EQ(Plays[0].Files, TrackURIs(u'F', 2, 4));
}

TEST_F(TMenuTest, ADriveWithoutLabelFillsThePlaylistAudioCDAndItsLetter) {
  ASSERT_EQ(StartPlugin(), S_OK);
  AddDriveWithDisc(LetterD, {AudioTrack, AudioTrack});
  EXPECT_THAT(Captions(ShowEntry()), ElementsAre(ExpectedTitle(u"Drive", u'D')));
  Choose(0);
  const auto Playlist = Playlists().Find(u"AudioCD (D:)");
  ASSERT_TRUE(Playlist);
  EXPECT_EQ(Playlist->Files(), TrackURIs(u'D', 1, 2));
}

TEST_F(TMenuTest, ChoosingADriveWithoutAudioChangesNothing) {
  ASSERT_EQ(StartPlugin(), S_OK);
  AddDrive(LetterD);                           // no disc
  AddDriveWithDisc(LetterF, {DataTrack});      // data only
  AddDriveWithDisc(LetterG, {AudioTrack});     // taken away after the show
  ExistingPlaylist(u"AudioCD (D:)", {u"C:\\Music\\song.mp3"});
  const auto Items = ShowEntry();
  ASSERT_EQ(Items.size(), 3u);
  ASSERT_EQ(KELOSim_RemoveDrive(LetterG), 1);
  for (const auto& Item : Items) {
    SCOPED_TRACE(Narrow(Item->Caption()));
    EXPECT_TRUE(Menus().Choose(*Item.Get()));
  }
  ExpectNoPlaylistChange(1);
  EXPECT_THAT(Playlists().Find(u"AudioCD (D:)")->Files(), ElementsAre(u"C:\\Music\\song.mp3"));
}

TEST_F(TMenuTest, AnExistingPlaylistIsReusedAndItsEntriesReplaced) {
  ASSERT_EQ(StartPlugin(), S_OK);
  AddDriveWithDisc(LetterD, {AudioTrack, AudioTrack, AudioTrack});
  const auto Existing = ExistingPlaylist(u"AudioCD (D:)", {u"C:\\a.mp3", u"C:\\b.mp3"});
  Playlists().Add(u"Other");
  Choose(0);
  EXPECT_EQ(Playlists().Playlists().size(), 2u);
  EXPECT_EQ(Existing->ClearCalls(), 1);
  EXPECT_EQ(Existing->Files(), TrackURIs(u'D', 1, 3));
  EXPECT_EQ(Playlists().Active().Get(), Existing.Get());
  ASSERT_EQ(Core->Player().Plays().size(), 1u);
  EXPECT_EQ(Core->Player().Plays()[0].Playlist.Get(), static_cast<IKELOPlaylist*>(Existing.Get()));
}

// The letter in the title keeps two drives of one title apart; choosing a drive again reuses its own.
TEST_F(TMenuTest, TwoDrivesWithEqualTitlesFillAPlaylistEach) {
  ASSERT_EQ(StartPlugin(), S_OK);
  AddDriveWithDisc(LetterD, {AudioTrack, AudioTrack});
  AddDriveWithDisc(LetterF, {AudioTrack, AudioTrack, AudioTrack});
  Choose(0);
  Choose(1);
  Choose(0);
  const auto All = Playlists().Playlists();
  ASSERT_EQ(All.size(), 2u);
  EXPECT_EQ(All[0]->Name(), ExpectedTitle(u"AudioCD", u'D'));
  EXPECT_EQ(All[0]->Files(), TrackURIs(u'D', 1, 2));
  EXPECT_EQ(All[1]->Name(), ExpectedTitle(u"AudioCD", u'F'));
  EXPECT_EQ(All[1]->Files(), TrackURIs(u'F', 1, 3));
  EXPECT_EQ(Core->Player().Plays().size(), 3u);
}

// Each step of a choice that the host refuses ends it there, with the effects so far.
TEST_F(TMenuTest, AChoiceTheHostRefusesEndsSilently) {
  const std::vector<std::u16string> Before = {u"C:\\a.mp3"};
  const auto Disc = TrackURIs(u'D', 1, 2);
  auto BeforeAndDisc = Before;
  BeforeAndDisc.insert(BeforeAndDisc.end(), Disc.begin(), Disc.end());
  struct TCase {
    const char* Name;
    void (*Arm)(TPlayerCore&);
    std::vector<std::u16string> Files;  // of the existing playlist afterwards
    bool Cleared;                       // Clear was asked
    bool Activated;
    bool Played;
  };
  const TCase Cases[] = {
      {"no playlist manager", [](TPlayerCore& C) { C.SetServiceOffered(IKELOServicePlaylistManager::IID, false); },
       Before, false, false, false},
      {"no CD audio service",
       [](TPlayerCore& C) { C.Faults().FailAlways(TPlayerCallSite::QueryService, IKELOServiceCompactDiskAudio::IID); },
       Before, false, false, false},
      {"no track list",
       [](TPlayerCore& C) { C.Faults().FailAlways(TPlayerCallSite::NewObject, IKELOObjectList::IID); }, Before, false,
       false, false},
      // Two track URIs, then the name.
      {"no playlist name", [](TPlayerCore& C) { C.Faults().FailNth(TPlayerCallSite::StringSetData, 3); }, Before,
       false, false, false},
      {"playlist neither found nor made",
       [](TPlayerCore& C) {
         C.Faults().FailAlways(TPlayerCallSite::PlaylistFind);
         C.Faults().FailAlways(TPlayerCallSite::PlaylistNew);
       },
       Before, false, false, false},
      {"filling fails", [](TPlayerCore& C) { C.Faults().FailAlways(TPlayerCallSite::PlaylistAddList); }, {}, true,
       false, false},
      // The results of emptying, activating and playing are not examined.
      {"emptying fails", [](TPlayerCore& C) { C.Faults().FailAlways(TPlayerCallSite::PlaylistClear); }, BeforeAndDisc,
       true, true, true},
      {"activating fails", [](TPlayerCore& C) { C.Faults().FailAlways(TPlayerCallSite::PlaylistSetActive); }, Disc,
       true, false, true},
      {"no player", [](TPlayerCore& C) { C.SetServiceOffered(IKELOServicePlayer::IID, false); }, Disc, true, true,
       false},
  };
  ASSERT_EQ(StartPlugin(), S_OK);
  AddDriveWithDisc(LetterD, {AudioTrack, AudioTrack});
  const auto Items = ShowEntry();
  ASSERT_EQ(Items.size(), 1u);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Playlists().ReleaseAll();
    Core->Player().ReleaseAll();
    const auto Existing = ExistingPlaylist(u"AudioCD (D:)", Before);
    Core->Faults().ResetCounters();
    Case.Arm(*Core.Get());
    EXPECT_TRUE(Menus().Choose(*Items[0].Get()));
    Core->Faults().ClearSwitches();
    Core->SetServiceOffered(IKELOServicePlaylistManager::IID, true);
    Core->SetServiceOffered(IKELOServicePlayer::IID, true);

    EXPECT_EQ(Playlists().Playlists().size(), 1u) << "no playlist is made";
    EXPECT_EQ(Existing->Files(), Case.Files);
    EXPECT_EQ(Core->Faults().Calls(TPlayerCallSite::PlaylistClear), Case.Cleared ? 1u : 0u);
    EXPECT_EQ(Playlists().Active().Get() == Existing.Get(), Case.Activated);
    EXPECT_EQ(Core->Player().Plays().size(), Case.Played ? 1u : 0u);
  }
}

TEST_F(TMenuTest, APlaylistThatIsNotFoundIsMade) {
  ASSERT_EQ(StartPlugin(), S_OK);
  AddDriveWithDisc(LetterD, {AudioTrack});
  ExistingPlaylist(u"AudioCD (D:)", {u"C:\\a.mp3"});
  Core->Faults().FailAlways(TPlayerCallSite::PlaylistFind);
  Choose(0);
  const auto All = Playlists().Playlists();
  ASSERT_EQ(All.size(), 2u);
  EXPECT_THAT(All[0]->Files(), ElementsAre(u"C:\\a.mp3"));
  EXPECT_EQ(All[1]->Name(), u"AudioCD (D:)");
  EXPECT_EQ(All[1]->Files(), TrackURIs(u'D', 1, 1));
  EXPECT_EQ(Playlists().Active().Get(), All[1].Get());
}

TEST_F(TMenuTest, WithoutMenuManagerThereIsNoEntryAndThePluginWorks) {
  Core->SetServiceOffered(IKELOServiceMenuManager::IID, false);
  ExpectStartupWithoutEntry();
}

TEST_F(TMenuTest, WithoutMenu20ThereIsNoEntryAndThePluginWorks) {
  Core->Faults().FailAlways(TPlayerCallSite::MenuGetBuiltIn);
  ExpectStartupWithoutEntry();
}

TEST_F(TMenuTest, AMenuItemTheHostCannotMakeFailsStartupAfterTheOtherRegistrations) {
  Core->Faults().FailAlways(TPlayerCallSite::NewObject, IKELOMenuItem::IID);
  EXPECT_TRUE(Failed(StartPlugin()));
  EXPECT_THAT(EntriesOfMenu20(), IsEmpty());
  bool ExpanderRegistered = false;
  for (const auto& Registration : Core->Registrations())
    ExpanderRegistered = ExpanderRegistered || Registration.ServiceIID == IKELOServiceFileManager::IID;
  EXPECT_TRUE(ExpanderRegistered);
  ASSERT_TRUE(Service());
  AddDriveWithDisc(LetterD, {AudioTrack});
  TKELOPtr<IKELOObjectList> List;
  EXPECT_EQ(Service()->PopulateFiles(0, List.Put()), S_OK);
}

TEST_F(TMenuTest, AnItemTheHostCannotMakeDuringAShowLeavesTheItemsMadeSoFar) {
  ASSERT_EQ(StartPlugin(), S_OK);
  AddDrive(LetterD);
  AddDrive(LetterF);
  AddDrive(LetterG);
  EXPECT_EQ(ShowEntry().size(), 3u);
  EXPECT_EQ(Entry()->Availability(), 3);
  Core->Faults().FailNth(TPlayerCallSite::NewObject, IKELOMenuItem::IID, 2);
  EXPECT_EQ(ShowEntry().size(), 1u);
  // The show ended at the failure: the count of the last complete show stays.
  EXPECT_EQ(Entry()->Availability(), 3);
  // The next show is whole again.
  EXPECT_EQ(ShowEntry().size(), 3u);
}

}  // namespace
