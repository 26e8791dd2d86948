// The loaded, started plugin and the stand-in core it talks to.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/loader/KeloModule.h"
#include "platform/player/KELO.Player.h"
#include "sdk/apiPlugin.h"
#include "tools/kelo-host/KeloHost.Options.h"
#include "tools/kelo-host/KeloHost.Web.h"

class TKeloHostSession {
 public:
  // Nothing is loaded, made or started until Start().
  explicit TKeloHostSession(const TKeloHostOptions& Options) : FOptions(Options) {}
  TKeloHostSession(const TKeloHostSession&) = delete;
  TKeloHostSession& operator=(const TKeloHostSession&) = delete;
  // Loads and starts the plugin (once), making the profile folder; answers Ready(). On failure
  // Error() says why.
  bool Start();
  ~TKeloHostSession();  // shuts the plugin down and releases everything before unloading

  bool Ready() const { return static_cast<bool>(FPlugin); }
  const std::string& Error() const { return FError; }
  IKELOPlugin* Plugin() const { return FPlugin.Get(); }
  TPlayerCore& Core() const { return *FCore.Get(); }
  HRESULT StartupResult() const { return FStartupResult; }
  const std::filesystem::path& ProfileFolder() const { return FProfileFolder; }
  const std::string& ModulePath() const { return FModulePath; }  // the plugin module loaded
  const TKeloHostOptions& Options() const { return FOptions; }
  TKeloHostWebReport WebReport() const { return FWeb ? FWeb->Report() : TKeloHostWebReport{}; }

  // The first object registered under ServiceIID that answers I, or empty.
  template <class I>
  TKELOPtr<I> Extension(const TGUID& ServiceIID) const {
    for (const TKELOPtr<IUnknown>& Object : FCore->Extensions(ServiceIID))
      if (TKELOPtr<I> Found = Object.Query<I>()) return Found;
    return {};
  }
  // The first AddService object that answers I, or empty.
  template <class I>
  TKELOPtr<I> Service() const {
    for (const TKELOPtr<IUnknown>& Object : FCore->Services())
      if (TKELOPtr<I> Found = Object.Query<I>()) return Found;
    return {};
  }

 private:
  TKeloHostOptions FOptions;
  std::string FModulePath;
  std::unique_ptr<TKeloModule> FModule;
  TKELOPtr<TPlayerCore> FCore;
  std::optional<TKeloHostWeb> FWeb;
  TKELOPtr<IKELOPlugin> FPlugin;
  HRESULT FStartupResult = S_OK;
  std::filesystem::path FProfileFolder;
  std::string FError;
};

// The profile folder the options name, as it is (nothing is made).
std::filesystem::path ProfileFolderOf(const TKeloHostOptions& Options);
// The same, made if it is missing: the plugin keeps CDDB.db in it.
std::filesystem::path PrepareProfileFolder(const TKeloHostOptions& Options);
