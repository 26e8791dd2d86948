// The plugin module loaded and started on a stand-in player as the player does it, with the
// objects it registered, and taken down again in the player's order. The module is unloaded
// when the session ends, so every session starts the plugin (and its BASS start-up) afresh.
#pragma once

#include <string>
#include <vector>

#include "platform/player/KELO.Player.h"
#include "sdk/apiCDDA.h"
#include "sdk/apiDecoders.h"
#include "sdk/apiFileManager.h"
#include "sdk/apiPlugin.h"
#include "tests/support/KeloTestSupport.h"

class TPlayerSession {
 public:
  // Loads the module and makes a core whose profile folder is AProfileFolder.
  explicit TPlayerSession(const std::u16string& AProfileFolder);
  ~TPlayerSession();
  TPlayerSession(const TPlayerSession&) = delete;
  TPlayerSession& operator=(const TPlayerSession&) = delete;

  bool Loaded() const { return FModule.Loaded(); }
  const std::string& LoadError() const { return FModule.Error(); }
  TPlayerCore& Core() { return *FCore.Get(); }

  // KELOPluginGetHeader, then Startup (slot 5) with the core; each answers its result.
  HRESULT GetHeader();
  HRESULT Startup();
  IKELOPlugin* Plugin() const { return FPlugin.Get(); }

  // The first object registered under ServiceIID that answers I; empty when none.
  template <class I>
  TKELOPtr<I> Registered(const TGUID& ServiceIID) const {
    return FirstWith<I>(FCore->Extensions(ServiceIID));
  }
  TKELOPtr<IKELOExtensionAudioDecoderOld> Factory() const;
  TKELOPtr<IKELOExtensionFileInfoProvider> Provider() const;
  TKELOPtr<IKELOExtensionFileExpander> Expander() const;
  TKELOPtr<IKELOServiceCompactDiskAudio> Service() const;
  // What the plugin put under menu 20.
  std::vector<TKELOPtr<TPlayerMenuItem>> MenuEntries() const;

  // The player takes the plugin's menu entries away, then shuts the plugin down (slot 6).
  void Shutdown();
  // The player drops everything it holds and the plugin object, then the core.
  void ReleaseAll();

 private:
  TLoadedPlugin FModule;  // first: unloaded after everything else is gone
  TKELOPtr<TPlayerCore> FCore;
  TKELOPtr<IKELOPlugin> FPlugin;
};
