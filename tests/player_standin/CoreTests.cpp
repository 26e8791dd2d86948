// The core: host objects by IID, the profile folder, registrations in order, service lookup,
// and releasing everything it holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/player/KELO.Player.h"
#include "sdk/apiCDDA.h"
#include "sdk/apiDecoders.h"
#include "sdk/apiFileManager.h"
#include "tests/player_standin/PlayerTestFixtures.h"
#include "tests/player_standin/PlayerTestObjects.h"
#include "tests/support/KeloTestSupport.h"

namespace {

// Works on the core through its plain interface pointer, as a plugin does, or through numbered
// slots that pin the order of the virtual functions. When a test ends, the fixture's own reference
// must be the only one left, so a leaked reference fails the test that caused it.
class Core : public TPlayerCoreTest {
 protected:
  void TearDown() override {
    // The test body's local pointers are gone by now, so after the base class has cleaned up a
    // count of 1 means the fixture alone holds the core.
    TPlayerCoreTest::TearDown();
    EXPECT_EQ(C->RefCount(), 1) << "someone kept a reference to the core";
  }
  // Adds no reference, so the result must not be released.
  IKELOCore* Raw() { return C.Get(); }
};

TEST_F(Core, NewObjectMakesTheFourKindsAndNothingElse) {
  struct TCase {
    TGUID IID;
    TPlayerObjectKind Kind;
  };
  const TCase Cases[] = {{IKELOString::IID, TPlayerObjectKind::String},
                         {IKELOObjectList::IID, TPlayerObjectKind::ObjectList},
                         {IKELOMemoryStream::IID, TPlayerObjectKind::MemoryStream},
                         {IKELOMenuItem::IID, TPlayerObjectKind::MenuItem}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(PlayerIIDText(Case.IID));
    const int64_t Before = TPlayerLiveObjects::Count(Case.Kind);
    TKELOPtr<IUnknown> Obj;
    // Slots 0 to 2 belong to IUnknown, so 3 is the first of the core's own methods, NewObject.
    // Calling by number fails if a method is moved or inserted, which a call by name would not
    // notice. The IID goes as a pointer, the way a reference parameter is passed.
    ASSERT_EQ((CallSlot<HRESULT>(Raw(), 3, &Case.IID, Obj.PutVoid())), S_OK);
    ASSERT_TRUE(Obj);
    EXPECT_EQ(TPlayerLiveObjects::Count(Case.Kind), Before + 1);
    // The pointer is the asked interface itself (it answers QueryInterface for the same IID).
    TKELOPtr<IUnknown> Again;
    ASSERT_EQ(Obj->QueryInterface(Case.IID, Again.PutVoid()), S_OK);
    EXPECT_EQ(Again.Get(), Obj.Get());
    // Obj and Again share one object, so the live count drops only after both have let go.
    Obj.Reset();
    Again.Reset();
    EXPECT_EQ(TPlayerLiveObjects::Count(Case.Kind), Before);
  }
  for (const TGUID& Other : {IKELOErrorInfo::IID, IKELOFileInfo::IID, IKELOStream::IID, IUnknown::IID}) {
    // The pointer starts out non-null, so finding null afterwards proves that the refused call
    // wrote it. IUnknown is refused too: NewObject needs one of the four concrete kinds.
    void* Obj = reinterpret_cast<void*>(1);
    EXPECT_EQ((CallSlot<HRESULT>(Raw(), 3, &Other, &Obj)), E_NOINTERFACE) << PlayerIIDText(Other);
    EXPECT_EQ(Obj, nullptr);
  }
  TKELOPtr<IKELOString> Fresh;
  ASSERT_EQ(Raw()->NewObject(IKELOString::IID, Fresh.PutVoid()), S_OK);
  EXPECT_EQ(Fresh->GetLength(), 0) << "new objects are empty";
}

TEST_F(Core, QueryPathAnswersTheProfileFolderAsConfigured) {
  TKELOPtr<IKELOString> Path;
  ASSERT_EQ((CallSlot<HRESULT>(Raw(), 4, int32_t{0}, Path.Put())), S_OK);
  const std::u16string Default = PlayerTextOf(Path.Get());
  ASSERT_FALSE(Default.empty());
  // The path ends in a separator, so a file name can be appended to it directly.
  EXPECT_EQ(Default.back(), char16_t(std::filesystem::path::preferred_separator));
  const std::filesystem::path Folder(Default);
  EXPECT_TRUE(std::filesystem::is_directory(Folder)) << "a fresh folder for the cache file";

  C->SetProfileFolder(u"X:\\Profile\\");
  EXPECT_FALSE(std::filesystem::exists(Folder)) << "the core's own folder goes once replaced";
  ASSERT_EQ(Raw()->QueryPath(0, Path.Put()), S_OK);
  EXPECT_EQ(PlayerTextOf(Path.Get()), u"X:\\Profile\\");
  // Path still holds the string of the call before, so the empty check that follows shows that a
  // refused query leaves no stale result behind.
  EXPECT_EQ(Raw()->QueryPath(1, Path.Put()), E_INVALIDARG);
  EXPECT_FALSE(Path);

  // Success with a null string is a separate outcome: a caller has to test the pointer as well as
  // the result code.
  C->SetProfileAnswer(TPlayerProfileAnswer::EmptyReference);
  EXPECT_EQ(Raw()->QueryPath(0, Path.Put()), S_OK);
  EXPECT_FALSE(Path);
  C->SetProfileAnswer(TPlayerProfileAnswer::Fail);
  EXPECT_EQ(Raw()->QueryPath(0, Path.Put()), E_FAIL);
  EXPECT_FALSE(Path);
}

TEST_F(Core, TheCoresOwnFolderIsRemovedWithIt) {
  auto Other = TPlayerCore::Create();
  const std::filesystem::path Folder(Other->ProfileFolder());
  // A subfolder makes the folder non-empty, so removing it has to be recursive.
  std::filesystem::create_directories(Folder / "sub");
  Other.Reset();
  EXPECT_FALSE(std::filesystem::exists(Folder));
}

TEST_F(Core, RegistrationsAreRecordedInOrderAndRefusalsToo) {
  auto Decoder = Make<TTestAction>();
  auto Format = Make<TTestAction>();
  auto Service = Make<TTestAction>();
  // The switch is tied to one service IID: the decoder registration below passes and the file
  // format one fails, at the same call site.
  C->Faults().FailAlways(TPlayerCallSite::AddExtension, IKELOServiceFileFormats::IID);
  // Gives the IUnknown pointer that the slot calls pass on and that the records are compared with.
  auto Unknown = [](auto& P) { return static_cast<IUnknown*>(P.Get()); };

  EXPECT_EQ((CallSlot<HRESULT>(Raw(), 5, &IKELOServiceAudioDecoders::IID, Unknown(Decoder))), S_OK);
  EXPECT_EQ((CallSlot<HRESULT>(Raw(), 5, &IKELOServiceFileFormats::IID, Unknown(Format))), E_FAIL);
  EXPECT_EQ(CallSlot<HRESULT>(Raw(), 6, Unknown(Service)), S_OK);
  // A null service is turned away before it is recorded: four calls are made here, yet three
  // records are expected.
  EXPECT_EQ(Raw()->AddService(nullptr), E_POINTER);

  {
    const auto R = C->Registrations();  // a copy: it holds references while it lives
    ASSERT_EQ(R.size(), 3u);
    EXPECT_EQ(R[0].ServiceIID, IKELOServiceAudioDecoders::IID);
    EXPECT_EQ(R[0].Object.Get(), Unknown(Decoder));
    EXPECT_EQ(R[1].Result, E_FAIL);
    EXPECT_FALSE(R[1].Object) << "a refused registration is not kept";
    // Identity still tells which object was refused, although no reference to it is held.
    EXPECT_EQ(R[1].Identity, Unknown(Format));
    EXPECT_TRUE(R[2].IsService);
  }
  // One reference is the local pointer's and one the core's. The block above had to end first,
  // since its copy of the records would have made it 3. The refused object stays at 1.
  EXPECT_EQ(Decoder->RefCount(), 2);
  EXPECT_EQ(Format->RefCount(), 1);
  EXPECT_EQ(C->Extensions(IKELOServiceAudioDecoders::IID).size(), 1u);
  EXPECT_EQ(C->Services().size(), 1u);

  C->ReleaseAll();
  EXPECT_TRUE(C->Registrations().empty());
  EXPECT_EQ(Decoder->RefCount(), 1);
  EXPECT_EQ(Service->RefCount(), 1);
}

TEST_F(Core, QueryInterfaceFindsTheCoreOfferedServicesAndRegisteredOnes) {
  void* Obj = nullptr;
  ASSERT_EQ((CallSlot<HRESULT>(Raw(), 0, &IKELOCore::IID, &Obj)), S_OK);
  EXPECT_EQ(Obj, static_cast<void*>(Raw()));
  // Obj is a raw pointer, so the reference that QueryInterface added must be given back by hand,
  // or TearDown would count 2.
  static_cast<IKELOCore*>(Obj)->Release();

  const TGUID Offered[] = {IKELOServiceHTTPClient::IID, IKELOServiceMenuManager::IID,
                           IKELOServicePlaylistManager::IID, IKELOServicePlayer::IID};
  for (const TGUID& IID : Offered) {
    SCOPED_TRACE(PlayerIIDText(IID));
    TKELOPtr<IUnknown> Service;
    EXPECT_EQ(Raw()->QueryInterface(IID, Service.PutVoid()), S_OK);
    EXPECT_TRUE(Service);
    // Withdrawing a service makes the same query fail and clears the pointer that the earlier
    // query had filled. It is offered again before the next IID is tried.
    C->SetServiceOffered(IID, false);
    EXPECT_EQ(Raw()->QueryInterface(IID, Service.PutVoid()), E_NOINTERFACE);
    EXPECT_FALSE(Service);
    C->SetServiceOffered(IID, true);
  }

  // A service the plugin registered is asked for the IID; an extension is not.
  auto Registered = Make<TTestAction>();
  auto Extension = Make<TRecordingHTTPEvents>();
  TKELOPtr<IUnknown> Found;
  EXPECT_EQ(Raw()->QueryInterface(IKELOActionEvent::IID, Found.PutVoid()), E_NOINTERFACE);
  // This object does implement IKELOHTTPClientEvents, but it is added as an extension. The query
  // for that interface further down must therefore fail, while the one for the registered
  // service's interface succeeds.
  Raw()->AddExtension(IKELOServiceFileInfo::IID, static_cast<IKELOHTTPClientEvents*>(Extension.Get()));
  Raw()->AddService(static_cast<IKELOActionEvent*>(Registered.Get()));
  EXPECT_EQ(Raw()->QueryInterface(IKELOActionEvent::IID, Found.PutVoid()), S_OK);
  EXPECT_EQ(Found.Get(), static_cast<IUnknown*>(static_cast<IKELOActionEvent*>(Registered.Get())));
  EXPECT_EQ(Raw()->QueryInterface(IKELOHTTPClientEvents::IID, Found.PutVoid()), E_NOINTERFACE);
  EXPECT_EQ(Raw()->QueryInterface(IKELOServiceCompactDiskAudio::IID, Found.PutVoid()), E_NOINTERFACE);
}

TEST_F(Core, ReleaseAllBringsTheLiveCountBackAfterTheCoreHeldObjects) {
  // Objects the core keeps on the plugin's behalf: a menu entry with children, playlists,
  // a play record, a registered list.
  auto Menu = C->MenuManager().BuiltInMenu(KELO_BUILTIN_MENU_CDDA);
  TKELOPtr<IKELOMenuItem> Entry;
  ASSERT_EQ(Raw()->NewObject(IKELOMenuItem::IID, Entry.PutVoid()), S_OK);
  Entry->SetValueAsObject(KELOMenuItemProperty::Parent, static_cast<IKELOMenuItem*>(Menu.Get()));
  Raw()->AddExtension(IKELOServiceMenuManager::IID, Entry.Get());
  TKELOPtr<IKELOMenuItem> Child;
  ASSERT_EQ(Raw()->NewObject(IKELOMenuItem::IID, Child.PutVoid()), S_OK);
  // Entry is itself a child of the built-in menu, so this makes a second level that the core has
  // to let go of as well.
  Child->SetValueAsObject(KELOMenuItemProperty::Parent, Entry.Get());
  Raw()->AddExtension(IKELOServiceMenuManager::IID, Child.Get());
  TKELOPtr<IKELOObjectList> List;
  ASSERT_EQ(Raw()->NewObject(IKELOObjectList::IID, List.PutVoid()), S_OK);
  Raw()->AddExtension(IKELOServiceFileManager::IID, List.Get());
  auto Playlist = C->PlaylistManager().Add(u"AudioCD");
  C->Player().Play(Playlist.Get());
  // With every local reference dropped, whatever is still alive is alive because of the core.
  Entry.Reset();
  Child.Reset();
  List.Reset();
  Playlist.Reset();
  Menu.Reset();
  // The count is of objects, not references: the playlist counts once although it was also played,
  // and the built-in menu adds nothing to the four.
  EXPECT_EQ(TPlayerLiveObjects::Count(), LiveAtStart + 4) << "entry, child, list and playlist";
  C->ReleaseAll();
  EXPECT_EQ(TPlayerLiveObjects::Count(), LiveAtStart);
}

TEST_F(Core, DestroyingTheCoreReleasesWhatItHeld) {
  auto Other = TPlayerCore::Create();
  auto Menu = Other->MenuManager().BuiltInMenu(KELO_BUILTIN_MENU_CDDA);
  TKELOPtr<IKELOMenuItem> Entry;
  ASSERT_EQ(Other->NewObject(IKELOMenuItem::IID, Entry.PutVoid()), S_OK);
  Entry->SetValueAsObject(KELOMenuItemProperty::Parent, static_cast<IKELOMenuItem*>(Menu.Get()));
  Other->AddExtension(IKELOServiceMenuManager::IID, Entry.Get());
  Entry.Reset();
  Menu.Reset();
  // No ReleaseAll comes first: dropping the last reference must free the held menu entry by
  // itself. The local pointers were reset before, so they cannot keep anything alive.
  Other.Reset();
  EXPECT_EQ(TPlayerLiveObjects::Count(), LiveAtStart);
}

}  // namespace
