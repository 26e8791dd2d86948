#include "tests/support/KeloPluginTest.h"

#include "platform/bass/exports/KELOSimControl.h"

void TKeloPluginTest::SetUp() {
  ASSERT_TRUE(FModule.Loaded()) << FModule.Error();
  KELOSim_Reset();
  FLiveHostObjects = TPlayerLiveObjects::Count();
  Core = TPlayerCore::Create();
}

void TKeloPluginTest::TearDown() {
  StopPlugin();
  Core = nullptr;
  EXPECT_EQ(TPlayerLiveObjects::Count(), FLiveHostObjects) << "host objects left alive";
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0) << "a stand-in stream left open";
  KELOSim_Reset();
}

HRESULT TKeloPluginTest::StartPlugin() {
  StopPlugin();
  EXPECT_EQ(FModule.GetHeader()(FPlugin.Put()), S_OK);
  if (!FPlugin) return E_POINTER;
  return CallSlot<HRESULT>(FPlugin.Get(), 5, static_cast<IKELOCore*>(Core.Get()));
}

void TKeloPluginTest::StopPlugin() {
  if (!Core) return;
  // The host takes the plugin's menu entries away before it shuts the plugin down: an entry
  // refers to the controller that Shutdown frees.
  Core->ReleaseAll();
  if (FPlugin) CallSlot<void>(FPlugin.Get(), 6);
  FPlugin = nullptr;
}
