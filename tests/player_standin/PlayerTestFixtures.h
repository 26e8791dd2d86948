// Fixtures of the stand-in's suites: every test must leave no host object behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/player/KELO.Player.h"

class TPlayerLiveObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { LiveAtStart = TPlayerLiveObjects::Count(); }
  void TearDown() override {
    EXPECT_EQ(TPlayerLiveObjects::Count(), LiveAtStart) << "a host object was not released";
  }

  int64_t LiveAtStart = 0;
};

// With a fresh core, whose hold on objects is let go before they are counted.
class TPlayerCoreTest : public TPlayerLiveObjectsTest {
 protected:
  void SetUp() override {
    TPlayerLiveObjectsTest::SetUp();
    C = TPlayerCore::Create();
  }
  void TearDown() override {
    C->ReleaseAll();
    TPlayerLiveObjectsTest::TearDown();
  }

  TKELOPtr<TPlayerCore> C;
};
