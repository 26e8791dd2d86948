#include "tests/support/KeloPluginTest.h"

#include "platform/bass/KELOSimControl.h"

void TKeloPluginTest::StartPlugin() {
  ASSERT_TRUE(Plugin.Loaded()) << Plugin.Error();
  Core = TPlayerCore::Create();
  ASSERT_EQ(Plugin.GetHeader()(Header.Put()), S_OK);
  ASSERT_EQ(Header->Startup(Core.Get()), S_OK);
}

void TKeloPluginTest::TearDown() {
  // The host takes the plugin's menu entry away before the shut-down frees what it refers to.
  if (Core) Core->ReleaseAll();
  if (Header) Header->Shutdown();
  Header = nullptr;
  Core = nullptr;
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
  KELOSim_Reset();
}
