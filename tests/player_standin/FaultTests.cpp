// The failure switches: which call they fail, the counters a fault sweep reads, and that
// every call site the plugin uses is wired to its switch.
#include <gtest/gtest.h>

#include <functional>

#include "platform/player/KELO.Player.h"
#include "tests/player_standin/PlayerTestObjects.h"

namespace {

// Makes one string through NewObject and answers the result.
HRESULT NewString(TPlayerCore* Core) {
  TKELOPtr<IKELOString> S;
  return Core->NewObject(IKELOString::IID, S.PutVoid());
}

HRESULT NewList(TPlayerCore* Core) {
  // The list is released on return and only the result code matters. Having a second kind of
  // object lets the tests tell switches and counters per IID from those of the whole site.
  TKELOPtr<IKELOObjectList> L;
  return Core->NewObject(IKELOObjectList::IID, L.PutVoid());
}

TEST(Faults, NthAlwaysAndPerIIDSwitches) {
  auto Core = TPlayerCore::Create();
  auto& F = Core->Faults();
  NewString(Core.Get());  // counted before the switch: "Nth" counts from when it is set
  F.FailNth(TPlayerCallSite::NewObject, 2);
  // Both switches are pending together, one counting every NewObject call and the other only those
  // for lists.
  F.FailNth(TPlayerCallSite::NewObject, IKELOObjectList::IID, 1);
  // Braced initializers run from left to right, so the array keeps the order of the calls. The
  // second string is the second call of the site and fails; the first list is the third call of
  // the site but the first list, and fails too. After that both switches are used up.
  const HRESULT Results[] = {NewString(Core.Get()), NewString(Core.Get()), NewList(Core.Get()), NewList(Core.Get()), NewString(Core.Get())};
  EXPECT_EQ(Results[0], S_OK);
  EXPECT_EQ(Results[1], E_FAIL) << "the second call of the site from now";
  EXPECT_EQ(Results[2], E_FAIL) << "the first list from now";
  EXPECT_EQ(Results[3], S_OK);
  EXPECT_EQ(Results[4], S_OK);

  F.FailAlways(TPlayerCallSite::NewObject, IKELOString::IID);
  // The code belongs to the site, not to one switch; until it is set, failures answer E_FAIL as
  // above.
  F.SetFailureCode(TPlayerCallSite::NewObject, E_UNEXPECTED);
  EXPECT_EQ(NewString(Core.Get()), E_UNEXPECTED);
  EXPECT_EQ(NewString(Core.Get()), E_UNEXPECTED);
  EXPECT_EQ(NewList(Core.Get()), S_OK);
  // Removes the switches but not the counters, which the totals below rely on.
  F.ClearSwitches();
  EXPECT_EQ(NewString(Core.Get()), S_OK);

  // The ten calls are the one before the switches, the five in the array, two failing strings, a
  // list and the last string. Seven ask for strings and three for lists. Failed calls are counted
  // as well: two in the array and two under FailAlways.
  EXPECT_EQ(F.Calls(TPlayerCallSite::NewObject), 10u);
  EXPECT_EQ(F.Calls(TPlayerCallSite::NewObject, IKELOString::IID), 7u);
  EXPECT_EQ(F.Calls(TPlayerCallSite::NewObject, IKELOObjectList::IID), 3u);
  EXPECT_EQ(F.FailedCalls(), 4u);
  EXPECT_EQ(F.TotalCalls(), 10u);
}

TEST(Faults, ASweepCountsOneRunAndFailsEachCallOfTheNext) {
  // The "flow": a path query, two strings and a registration.
  auto Flow = [](TPlayerCore* Core) {
    // The flow carries on after a failure, so each run makes the same four calls and every result
    // can be checked.
    std::vector<HRESULT> Results;
    TKELOPtr<IKELOString> Path;
    Results.push_back(Core->QueryPath(0, Path.Put()));
    Results.push_back(NewString(Core));
    Results.push_back(NewString(Core));
    auto Probe = Make<TTestAction>();
    Results.push_back(Core->AddService(static_cast<IKELOActionEvent*>(Probe.Get())));
    // Drops the registered probe. It is not a counted call, or the total below would be 5.
    Core->ReleaseAll();
    return Results;
  };
  auto Counting = TPlayerCore::Create();
  Counting->Faults().SetLogging(true);
  Flow(Counting.Get());
  const uint64_t Calls = Counting->Faults().TotalCalls();
  ASSERT_EQ(Calls, 4u);
  const auto Log = Counting->Faults().Log();
  ASSERT_EQ(Log.size(), 4u);
  EXPECT_EQ(Log[0].Site, TPlayerCallSite::QueryPath);
  EXPECT_EQ(Log[1].IID, IKELOString::IID);
  EXPECT_STREQ(PlayerCallSiteName(Log[3].Site), "AddService");

  // Call numbers start at 1 and Results at index 0, hence i + 1 == K below. With K = 2 the path
  // query succeeds, the first string fails and the other two calls succeed. A new core for each
  // run starts its count from zero.
  for (uint64_t K = 1; K <= Calls; ++K) {
    auto Core = TPlayerCore::Create();
    Core->Faults().FailCall(K);
    const auto Results = Flow(Core.Get());
    for (uint64_t i = 0; i < Results.size(); ++i)
      EXPECT_EQ(Failed(Results[i]), i + 1 == K) << "run " << K << ", call " << i + 1;
  }
}

TEST(Faults, ResetCountersKeepsPendingSwitchesAndCountingCanPause) {
  auto Core = TPlayerCore::Create();
  auto& F = Core->Faults();
  F.FailNth(TPlayerCallSite::NewObject, 3);
  NewString(Core.Get());
  // Clears what the counters report, while the pending switch keeps its own progress: one call of
  // three is already used.
  F.ResetCounters();
  EXPECT_EQ(F.TotalCalls(), 0u);
  F.SetCounting(false);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(NewString(Core.Get()), S_OK) << "neither counted nor failed";
  F.SetCounting(true);
  EXPECT_EQ(NewString(Core.Get()), S_OK);
  // The call before the reset was the first, the five paused ones do not count, the one above is
  // the second and this is the third. Calls reports 2 because it started again at the reset.
  EXPECT_EQ(NewString(Core.Get()), E_FAIL) << "still the third call from when it was set";
  EXPECT_EQ(F.Calls(TPlayerCallSite::NewObject), 2u);
}

// Every call site, each exercised once through its slot with the site switched to fail.
TEST(Faults, EverySiteIsWiredToItsSwitch) {
  // Taken before the core exists and compared after the inner block has destroyed the core, the
  // probe, the playlist and the cases.
  const int64_t LiveAtStart = TPlayerLiveObjects::Count();
  {
    auto Core = TPlayerCore::Create();
    TPlayerCore& C = *Core.Get();
    auto Str = [&](const char16_t* Text) { return TKELOPtr<IKELOString>(C.NewString(Text).Get()); };
    auto Playlist = C.PlaylistManager().Add(u"P");
    auto Probe = Make<TTestAction>();
    struct TCase {
      TPlayerCallSite Site;
      std::function<bool()> Fails;  // true when the call visibly failed
    };
    const std::vector<TCase> Cases = {
        {TPlayerCallSite::NewObject, [&] { return Failed(NewString(&C)); }},
        {TPlayerCallSite::QueryPath, [&] { TKELOPtr<IKELOString> P; return Failed(C.QueryPath(0, P.Put())); }},
        {TPlayerCallSite::AddExtension, [&] { return Failed(C.AddExtension(IKELOServiceFileInfo::IID, static_cast<IKELOActionEvent*>(Probe.Get()))); }},
        {TPlayerCallSite::AddService, [&] { return Failed(C.AddService(static_cast<IKELOActionEvent*>(Probe.Get()))); }},
        {TPlayerCallSite::QueryService, [&] { TKELOPtr<IUnknown> S; return Failed(C.QueryInterface(IKELOServicePlayer::IID, S.PutVoid())); }},
        {TPlayerCallSite::StringSetData, [&] { return Failed(C.NewString()->SetData(u"x", 1)); }},
        {TPlayerCallSite::ObjectListAdd, [&] { return Failed(C.NewObjectList()->Add(Str(u"x").Get())); }},
        {TPlayerCallSite::PropertyWrite, [&] { return Failed(C.NewFileInfo()->SetValueAsInt32(7, 1)); }},
        {TPlayerCallSite::MenuGetBuiltIn, [&] { TKELOPtr<IKELOMenuItem> M; return Failed(C.MenuManager().GetBuiltInMenu(20, M.Put())); }},
        {TPlayerCallSite::MenuDeleteChildren, [&] { return Failed(C.MenuManager().BuiltInMenu(20)->DeleteChildren()); }},
        {TPlayerCallSite::PlaylistFind, [&] { TKELOPtr<IKELOPlaylist> P; return Failed(C.PlaylistManager().FindPlaylist(Str(u"P").Get(), P.Put())); }},
        {TPlayerCallSite::PlaylistNew, [&] { TKELOPtr<IKELOPlaylist> P; return Failed(C.PlaylistManager().NewPlaylist(Str(u"Q").Get(), 0, P.Put())); }},
        {TPlayerCallSite::PlaylistSetActive, [&] { return Failed(C.PlaylistManager().SetActivePlaylist(Playlist.Get())); }},
        {TPlayerCallSite::PlaylistClear, [&] { return Failed(Playlist->Clear()); }},
        {TPlayerCallSite::PlaylistAddList, [&] { return Failed(Playlist->AddList(C.NewObjectList().Get(), 7, -1)); }},
        {TPlayerCallSite::PlayerPlay, [&] { return Failed(C.Player().Play(Playlist.Get())); }},
        {TPlayerCallSite::HTTPDownload, [&] {
           return Failed(C.HTTPClient().Download(Str(u"u:x").Get(), 1, C.NewMemoryStream().Get(), nullptr, nullptr, nullptr));
         }},
        {TPlayerCallSite::HTTPComplete, [&] {
           // Download itself still succeeds here, so the failure shows only in the events. The
           // number is E_FAIL as a signed decimal. With the switch off the list also holds accept
           // and progress entries, so the comparison is false and the case counts as working.
           C.HTTPClient().Canned().SetAnswer(u"u:y", "body");
           auto Events = Make<TRecordingHTTPEvents>();
           C.HTTPClient().Download(Str(u"u:y").Get(), 1, C.NewMemoryStream().Get(), Events.Get(), nullptr, nullptr);
           return Events->Events() == std::vector<std::string>{"complete -2147467259 Transfer failed 0"};
         }},
    };
    // Adding a call site without a case here stops the test.
    ASSERT_EQ(Cases.size(), static_cast<size_t>(KELOPlayerCallSiteCount)) << "a site without a case";
    for (const auto& Case : Cases) {
      SCOPED_TRACE(PlayerCallSiteName(Case.Site));
      EXPECT_FALSE(Case.Fails()) << "works while the switch is off";
      // Read after the working run, so the check for one more call covers the failing run alone. A
      // case must therefore reach its own site exactly once per run.
      const uint64_t Before = C.Faults().Calls(Case.Site);
      C.Faults().FailAlways(Case.Site);
      EXPECT_TRUE(Case.Fails());
      // The cases share one core, so a switch left on would spoil later ones: the HTTPComplete
      // case, for example, has to get through HTTPDownload first.
      C.Faults().ClearSwitches();
      EXPECT_EQ(C.Faults().Calls(Case.Site), Before + 1);
    }
    // Lets go of the registered probe and the played playlist before the live count is compared.
    C.ReleaseAll();
  }
  EXPECT_EQ(TPlayerLiveObjects::Count(), LiveAtStart);
}

}  // namespace
