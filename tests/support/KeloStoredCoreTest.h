// A player stand-in core stored as the plugin's core for one test, and the check that every
// host object made during the test was released.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/player/KELO.Player.h"
#include "sdk/apiWrappers.Core.h"

class TKeloStoredCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LiveAtStart = TPlayerLiveObjects::Count();
    Core = TPlayerCore::Create();
    TKELOAPIWrappers::Initialize(Core.Get());
  }
  void TearDown() override {
    TKELOAPIWrappers::Finalize();
    Core->ReleaseAll();
    CheckReleasedCore();
    Core = nullptr;
    EXPECT_EQ(TPlayerLiveObjects::Count(), LiveAtStart) << "a host object was not released";
  }
  // A suite's own checks of the core once the host has released all it held; the test still
  // holds the core then.
  virtual void CheckReleasedCore() {}

  TKELOPtr<TPlayerCore> Core;
  int64_t LiveAtStart = 0;
};
