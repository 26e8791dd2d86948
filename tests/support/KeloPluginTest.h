// A fixture for suites that reach the built plugin module as the player does: every test starts
// from an empty BASS stand-in and a fresh player stand-in core, starts the plugin's header on it
// when its drives are set up, and ends with the plugin shut down in the player's order, every
// host object made during the test released and no stand-in stream left open.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/player/KELO.Player.h"
#include "sdk/apiPlugin.h"
#include "tests/support/KeloTestSupport.h"

class TKeloPluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // KELOPluginGetHeader, then Startup (slot 5) on Core; answers Startup's result. A plugin
  // started before is stopped first.
  HRESULT StartPlugin();
  // The host releases everything the plugin registered, then Shutdown (slot 6).
  void StopPlugin();

  IKELOPlugin* Plugin() const { return FPlugin.Get(); }
  // The module's own KELOPluginGetHeader, for tests of the export itself.
  TKELOPluginGetHeader GetHeader() const { return FModule.GetHeader(); }

  // The first object registered for Service that has TInterface; empty when there is none.
  template <class TInterface>
  TKELOPtr<TInterface> Registered(const TGUID& Service) const {
    return FirstWith<TInterface>(Core->Extensions(Service));
  }
  // The first registered service that has TInterface; empty when there is none.
  template <class TInterface>
  TKELOPtr<TInterface> RegisteredService() const {
    return FirstWith<TInterface>(Core->Services());
  }

  TKELOPtr<TPlayerCore> Core;

 private:
  TLoadedPlugin FModule;
  TKELOPtr<IKELOPlugin> FPlugin;
  int64_t FLiveHostObjects = 0;
};
