// A fixture for suites that reach the built plugin module as the player does: loaded, its header
// started on a fresh stand-in core, and at the end shut down with no stream left open.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/player/KELO.Player.h"
#include "sdk/apiPlugin.h"
#include "tests/support/KeloTestSupport.h"

class TKeloPluginTest : public ::testing::Test {
 protected:
  // Loads the module and runs Startup on a new core; a suite calls it once its drives are set up.
  void StartPlugin();
  // Shuts the plugin down, checks every stand-in stream was freed, and empties the BASS engine.
  void TearDown() override;

  // The first object registered for Service that has TInterface; empty when there is none.
  template <class TInterface>
  TKELOPtr<TInterface> Registered(const TGUID& Service) const {
    for (const TKELOPtr<IUnknown>& Object : Core->Extensions(Service))
      if (TKELOPtr<TInterface> Found = Object.Query<TInterface>()) return Found;
    return {};
  }

  TLoadedPlugin Plugin;
  TKELOPtr<TPlayerCore> Core;
  TKELOPtr<IKELOPlugin> Header;
};
