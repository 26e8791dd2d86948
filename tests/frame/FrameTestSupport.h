// A player stand-in core stored as the plugin's core for one test, and the check that every
// host object made during the test was released.
#pragma once

#include <gtest/gtest.h>

#include "platform/player/KELO.Player.h"
#include "sdk/apiWrappers.Core.h"

class TStoredCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LiveAtStart = TPlayerLiveObjects::Count();
    Core = TPlayerCore::Create();
    TKELOAPIWrappers::Initialize(Core.Get());
  }
  void TearDown() override {
    TKELOAPIWrappers::Finalize();
    Core->ReleaseAll();
    EXPECT_EQ(Core->RefCount(), 1) << "the stored core kept a reference";
    Core.Reset();
    EXPECT_EQ(TPlayerLiveObjects::Count(), LiveAtStart) << "a host object was not released";
  }

  TKELOPtr<TPlayerCore> Core;
  int64_t LiveAtStart = 0;
};
