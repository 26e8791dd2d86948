// A fresh stand-in core for each test, and the check that every host object made during the test
// was released once the core let go of what it holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/player/KELO.Player.h"

class TPlayerCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LiveAtStart = TPlayerLiveObjects::Count();
    C = TPlayerCore::Create();
  }
  void TearDown() override {
    C->ReleaseAll();
    EXPECT_EQ(TPlayerLiveObjects::Count(), LiveAtStart) << "a host object was not released";
  }

  TKELOPtr<TPlayerCore> C;
  int64_t LiveAtStart = 0;
};
