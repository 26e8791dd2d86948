// The stand-in called from many threads at once, as the player's threads call the plugin and
// the plugin calls back: counts stay exact, registries consistent, every object released.
#include <gtest/gtest.h>

#include <thread>

#include "platform/player/KELO.Player.h"
#include "tests/player_standin/PlayerTestObjects.h"

namespace {

// Puts one mixed load of object creation, downloads, playlist changes and menu edits on a single
// shared core, with three faults armed beforehand. Work asserts nothing and skips what depends on
// a call that failed. Once the threads are joined, the test compares the core's call counts with
// totals computed from these two constants, then drops the core and compares the live-object
// count.
constexpr int KThreads = 8;
constexpr int KRounds = 200;

// One thread's share of the plugin's typical calls.
void Work(TPlayerCore& C, int Thread) {
  // Even threads ask for "u:a", the address the test gives an answer for; odd ones ask for "u:b",
  // which gets none there.
  const std::u16string URL = u"u:" + std::u16string(1, char16_t(u'a' + Thread % 2));
  for (int Round = 0; Round < KRounds; ++Round) {
    TKELOPtr<IKELOString> S;
    if (Succeeded(C.NewObject(IKELOString::IID, S.PutVoid()))) S->SetData(u"D:\\AudioCD:01.cda", 17);
    TKELOPtr<IKELOObjectList> List;
    // S is null in the round whose string creation is made to fail, so the list then stays empty.
    if (Succeeded(C.NewObject(IKELOObjectList::IID, List.PutVoid())) && S) List->Add(S.Get());

    TKELOPtr<IKELOServiceHTTPClient> Client;
    if (Succeeded(C.QueryInterface(IKELOServiceHTTPClient::IID, Client.PutVoid()))) {
      TKELOPtr<IKELOMemoryStream> Stream;
      C.NewObject(IKELOMemoryStream::IID, Stream.PutVoid());
      auto Events = Make<TRecordingHTTPEvents>();
      auto Address = C.NewString(URL);
      Client->Download(Address.Get(), 1, Stream.Get(), Events.Get(), nullptr, nullptr);
    }

    TKELOPtr<IKELOServicePlaylistManager> Playlists;
    if (Succeeded(C.QueryInterface(IKELOServicePlaylistManager::IID, Playlists.PutVoid()))) {
      auto Name = C.NewString(Round % 2 ? u"AudioCD" : u"Other");
      TKELOPtr<IKELOPlaylist> Playlist;
      // Find and create are two separate calls, so two threads can both miss a name and both
      // create it.
      if (Failed(Playlists->FindPlaylist(Name.Get(), Playlist.Put()))) Playlists->NewPlaylist(Name.Get(), 0, Playlist.Put());
      if (Playlist) {
        Playlist->Clear();
        Playlist->AddList(List.Get(), 7, -1);
        Playlists->SetActivePlaylist(Playlist.Get());
      }
    }

    // Menu items joining and leaving one shared entry.
    auto Entry = C.MenuManager().TopLevelItems().front();
    TKELOPtr<IKELOMenuItem> Item;
    if (Succeeded(C.NewObject(IKELOMenuItem::IID, Item.PutVoid()))) {
      Item->SetValueAsObject(KELOMenuItemProperty::Parent, static_cast<IKELOMenuItem*>(Entry.Get()));
      C.AddExtension(IKELOServiceMenuManager::IID, Item.Get());
    }
    // Rounds 0, 50, 100 and 150 empty the shared entry while other threads may be adding to it.
    if (Round % 50 == 0) Entry->DeleteChildren();

    auto Info = C.NewFileInfo();
    Info->SetValueAsInt32(7, 1411);
    Info->SetValueAsObject(18, S.Get());
  }
}

TEST(PlayerThreads, EightThreadsCallingAtOnce) {
  const int64_t LiveAtStart = TPlayerLiveObjects::Count();
  auto Core = TPlayerCore::Create();
  Core->HTTPClient().Canned().SetAnswer(u"u:a", std::string(1000, 'a'));
  TKELOPtr<IKELOMenuItem> Entry;
  Core->NewObject(IKELOMenuItem::IID, Entry.PutVoid());
  // Must come before the threads start: Work takes the front top-level item without checking that
  // there is one.
  Core->AddExtension(IKELOServiceMenuManager::IID, Entry.Get());
  Entry.Reset();
  // Some calls of every kind fail, from all threads.
  Core->Faults().FailNth(TPlayerCallSite::NewObject, IKELOString::IID, 100);
  Core->Faults().FailNth(TPlayerCallSite::QueryService, 300);
  Core->Faults().FailNth(TPlayerCallSite::HTTPComplete, 50);

  std::vector<std::thread> Threads;
  for (int Thread = 0; Thread < KThreads; ++Thread) Threads.emplace_back(Work, std::ref(*Core.Get()), Thread);
  for (auto& Thread : Threads) Thread.join();

  auto& F = Core->Faults();
  EXPECT_EQ(F.Calls(TPlayerCallSite::NewObject, IKELOString::IID), uint64_t{KThreads * KRounds});
  // Exactly one of the service lookups failed; every other one went on to its call.
  EXPECT_EQ(F.Calls(TPlayerCallSite::QueryService), uint64_t{2 * KThreads * KRounds});
  // Each successful lookup leads to one download or one find, so 3200 lookups less the failed one
  // give 3199.
  EXPECT_EQ(F.Calls(TPlayerCallSite::HTTPDownload) + F.Calls(TPlayerCallSite::PlaylistFind),
            uint64_t{2 * KThreads * KRounds - 1});
  EXPECT_EQ(F.FailedCalls(), 3u) << "each switch fired once, whatever the interleaving";
  EXPECT_EQ(Core->HTTPClient().Requests().size(), F.Calls(TPlayerCallSite::HTTPDownload));
  // A lower bound, because racing threads may create the same name twice.
  EXPECT_GE(Core->PlaylistManager().Playlists().size(), 2u);

  Core->ReleaseAll();
  Core.Reset();
  EXPECT_EQ(TPlayerLiveObjects::Count(), LiveAtStart);
}

}  // namespace
