// The playlist manager, playlists and the player service, through their slots by number.
#include <gtest/gtest.h>

#include "platform/player/KELO.Player.h"
#include "tests/player_standin/PlayerTestFixtures.h"
#include "tests/support/KeloTestSupport.h"

namespace {

// The tests mix calls by slot number with calls by method name on the same interfaces, so they
// check the order of the tables as well as what the methods do.
class Playlists : public TPlayerCoreTest {
 protected:
  void SetUp() override {
    TPlayerCoreTest::SetUp();
    C->QueryInterface(IKELOServicePlaylistManager::IID, Manager.PutVoid());
    C->QueryInterface(IKELOServicePlayer::IID, Player.PutVoid());
  }
  void TearDown() override {
    // The service references go before the base class tears down, so the fixture holds neither
    // interface while that runs.
    Manager.Reset();
    Player.Reset();
    TPlayerCoreTest::TearDown();
  }
  // The returned pointer owns the string until the end of the full expression, so Text(Name).Get()
  // stays valid for the length of the call it is passed to.
  TKELOPtr<IKELOString> Text(const std::u16string& S) { return TKELOPtr<IKELOString>(C->NewString(S).Get()); }
  // Creates through slot 3. A function that returns a value cannot use ASSERT_EQ, so a failed
  // creation is reported and the caller goes on with whatever Playlist holds.
  TKELOPtr<IKELOPlaylist> New(const std::u16string& Name, KELOBool Activate = 0) {
    TKELOPtr<IKELOPlaylist> Playlist;
    EXPECT_EQ((CallSlot<HRESULT>(Manager.Get(), 3, Text(Name).Get(), Activate, Playlist.Put())), S_OK);
    return Playlist;
  }
  // A list of track URIs as host strings, like the CD audio service's.
  TKELOPtr<TPlayerObjectList> Tracks(std::initializer_list<const char16_t*> URIs) {
    auto List = C->NewObjectList();
    // The reference from NewString ends with this statement; from then on the list's own hold
    // keeps the string alive.
    for (const char16_t* URI : URIs) List->Append(static_cast<IKELOString*>(C->NewString(URI).Get()));
    return List;
  }

  TKELOPtr<IKELOServicePlaylistManager> Manager;
  TKELOPtr<IKELOServicePlayer> Player;
};

TEST_F(Playlists, NewFindAndActivate) {
  auto First = New(u"AudioCD");
  EXPECT_FALSE(C->PlaylistManager().Active()) << "NewPlaylist with 0 does not activate";
  auto Second = New(u"AudioCD");
  EXPECT_NE(First.Get(), Second.Get()) << "NewPlaylist always makes a new one";
  EXPECT_EQ(CallSlot<int32_t>(Manager.Get(), 4), 2);

  TKELOPtr<IKELOPlaylist> Found;
  EXPECT_EQ((CallSlot<HRESULT>(Manager.Get(), 9, Text(u"AudioCD").Get(), Found.Put())), S_OK);
  EXPECT_EQ(Found.Get(), First.Get()) << "the first of that name";
  // The lookup is case-sensitive. Found still held First from the lookup before, so the next check
  // shows that a miss leaves it empty and not stale.
  EXPECT_EQ((CallSlot<HRESULT>(Manager.Get(), 9, Text(u"audiocd").Get(), Found.Put())), E_FAIL);
  EXPECT_FALSE(Found);

  EXPECT_EQ(CallSlot<HRESULT>(Manager.Get(), 6, Second.Get()), S_OK);
  TKELOPtr<IKELOPlaylist> Active;
  EXPECT_EQ(CallSlot<HRESULT>(Manager.Get(), 7, Active.Put()), S_OK);
  EXPECT_EQ(Active.Get(), Second.Get());
  // Only the call through slot 6 has counted so far: the two playlists made with Activate 0 added
  // nothing. The check stands before the refused call and the activating creation below, so
  // neither can affect it.
  EXPECT_EQ(C->PlaylistManager().SetActiveCalls(), 1);

  // Built directly and not by NewPlaylist, so the manager does not know it and refuses to make it
  // active.
  auto Stranger = Make<TPlayerPlaylist>(nullptr, u"not managed");
  EXPECT_EQ(Manager->SetActivePlaylist(Stranger.Get()), E_INVALIDARG);
  auto Activated = New(u"Now", KELO_TRUE);
  // Active() gives the implementation object, so the interface pointer is turned into one with
  // From before the two are compared.
  EXPECT_EQ(C->PlaylistManager().Active().Get(), TPlayerPlaylist::From(Activated.Get()));

  TKELOPtr<IKELOString> Name;
  EXPECT_EQ(CallSlot<HRESULT>(Activated.Get(), 3, Name.Put()), S_OK);
  EXPECT_EQ(PlayerTextOf(Name.Get()), u"Now");
}

TEST_F(Playlists, AddListReadsStringsAndVirtualFilesAtThePositionGiven) {
  auto Playlist = New(u"AudioCD");
  auto List = Tracks({u"D:\\AudioCD:01.cda", u"D:\\AudioCD:02.cda"});
  // A call by slot number has no declared signature to convert its arguments, so they are given
  // exactly the types the slot expects: the list interface, an unsigned flags value and a signed
  // position. Position -1 appends.
  EXPECT_EQ((CallSlot<HRESULT>(Playlist.Get(), 4, static_cast<IKELOObjectList*>(List.Get()), uint32_t{7}, int32_t{-1})), S_OK);
  EXPECT_EQ(CallSlot<int32_t>(Playlist.Get(), 5), 2);

  // A virtual file names its track through property 0.
  auto Virtual = C->NewFileInfo();
  Virtual->Properties().Put(0, TPlayerPropertyStore::ObjectValue(static_cast<IKELOString*>(C->NewString(u"D:\\AudioCD:03.cda").Get())));
  auto Front = C->NewObjectList();
  Front->Append(static_cast<IKELOFileInfo*>(Virtual.Get()));
  // Position 0 inserts before the two tracks already there, so the order becomes 03, 01, 02 and
  // index 1 below is track 01.
  EXPECT_EQ(Playlist->AddList(Front.Get(), 0, 0), S_OK);

  auto* Impl = TPlayerPlaylist::From(Playlist.Get());
  EXPECT_EQ(Impl->Files(), (std::vector<std::u16string>{u"D:\\AudioCD:03.cda", u"D:\\AudioCD:01.cda", u"D:\\AudioCD:02.cda"}));
  TKELOPtr<IKELOString> FileName;
  EXPECT_EQ((CallSlot<HRESULT>(Playlist.Get(), 6, int32_t{1}, FileName.Put())), S_OK);
  EXPECT_EQ(PlayerTextOf(FileName.Get()), u"D:\\AudioCD:01.cda");

  // An entry without a name, or a position past the end, adds nothing.
  auto Bad = Tracks({u"D:\\AudioCD:04.cda"});
  // An object list is neither a string nor a virtual file, so it yields no name. It follows a
  // valid track, which shows that the list is refused as a whole: 04.cda is not added either.
  Bad->Append(static_cast<IKELOObjectList*>(C->NewObjectList().Get()));
  EXPECT_EQ(Playlist->AddList(Bad.Get(), 7, -1), E_INVALIDARG);
  // The playlist has three entries, so position 4 is past the end.
  EXPECT_EQ(Playlist->AddList(List.Get(), 7, 4), E_INVALIDARG);
  EXPECT_EQ(Playlist->GetCount(), 3);

  const auto Calls = Impl->AddListCalls();
  // Two accepted and two refused calls make four records, since a refused call is logged with its
  // result. Index 2 is the list with the nameless entry. The ASSERT stops the test before a short
  // log is indexed.
  ASSERT_EQ(Calls.size(), 4u);
  EXPECT_EQ(Calls[0].Flags, 7u);
  EXPECT_EQ(Calls[0].FilePosition, -1);
  EXPECT_EQ(Calls[0].Count, 2);
  EXPECT_EQ(Calls[2].Result, E_INVALIDARG);

  EXPECT_EQ((CallSlot<HRESULT>(Playlist.Get(), 7, int32_t{0})), S_OK);  // Delete
  EXPECT_EQ(CallSlot<HRESULT>(Playlist.Get(), 8), S_OK);                // Clear
  EXPECT_EQ(Playlist->GetCount(), 0);
  // Delete does not count as a clear, so the total is 1.
  EXPECT_EQ(Impl->ClearCalls(), 1);
}

TEST_F(Playlists, PlayRecordsThePlaylistAndRunsTheHandler) {
  auto Playlist = New(u"Album");
  Playlist->AddList(Tracks({u"E:\\AudioCD:01.cda"}).Get(), 7, -1);
  // No handler is set yet, so Play succeeds by itself and the state becomes playing.
  EXPECT_EQ(CallSlot<HRESULT>(Player.Get(), 5, Playlist.Get()), S_OK);
  EXPECT_EQ(CallSlot<int32_t>(Player.Get(), 3), KELO_PLAYER_PLAYING);

  std::vector<std::u16string> Handed;
  // The handler gets the record of the play in progress. It captures Handed by reference, so
  // Handed must live as long as Play can call the handler.
  C->Player().SetPlayHandler([&](const TPlayerPlayRecord& Record) {
    Handed = Record.Files;
    return E_FAIL;
  });
  // Emptying the playlist between the two plays tells a copied file list from a live one: the
  // first record must still name its track.
  Playlist->Clear();
  EXPECT_EQ(Player->Play(Playlist.Get()), E_FAIL) << "the handler's result is Play's";
  EXPECT_TRUE(Handed.empty());
  EXPECT_EQ(Player->Play(nullptr), E_POINTER);

  const auto Plays = C->Player().Plays();
  // Three calls to Play leave two records: the one whose handler returned E_FAIL is kept, the one
  // with a null playlist is not.
  ASSERT_EQ(Plays.size(), 2u);
  EXPECT_EQ(Plays[0].Name, u"Album");
  EXPECT_EQ(Plays[0].Files, (std::vector<std::u16string>{u"E:\\AudioCD:01.cda"})) << "as it was when played";
  EXPECT_EQ(Plays[0].Playlist.Get(), Playlist.Get());
  EXPECT_EQ(CallSlot<HRESULT>(Player.Get(), 4), S_OK);
  EXPECT_EQ(Player->GetState(), KELO_PLAYER_STOPPED);
}

}  // namespace
