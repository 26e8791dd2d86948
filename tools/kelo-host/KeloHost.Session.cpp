/*
 * Loads the plugin module, gives it a player core and starts it, then takes it all down in a fixed
 * order. Start reports a bad module or header through FError and false, but lets a profile folder
 * or web setup that fails go out as EKeloHostFailure. The destructor checks what exists, since
 * Start may have stopped at any step.
 */
#include "tools/kelo-host/KeloHost.Session.h"

#include "runtime/KELO.Runtime.Error.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Files.h"
#include "tools/kelo-host/KeloHost.Text.h"

std::filesystem::path ProfileFolderOf(const TKeloHostOptions& Options) {
  return Options.ProfileDir.empty() ? DefaultProfileFolder() : PathOf(Options.ProfileDir);
}

std::filesystem::path PrepareProfileFolder(const TKeloHostOptions& Options) {
  const bool Given = !Options.ProfileDir.empty();
  const std::filesystem::path Folder = ProfileFolderOf(Options);
  try {
    MakeFolder(Folder);
  } catch (EKeloHostFailure& Failure) {
    Failure.Message = "the profile folder: " + Failure.Message;
    // A folder the user named counts as a usage error, the default one as a plain failure.
    Failure.ExitCode = Given ? KeloHostExitUsage : KeloHostExitFailed;
    throw;
  }
  return Folder;
}

bool TKeloHostSession::Start() {
  // FModule is set even when loading fails, so a second call does not retry: it answers false
  // again and the first error stands.
  if (FModule) return Ready();
  const TKeloHostOptions& Options = FOptions;
  FModulePath =
      Options.ModulePath.empty() ? TKeloModule::ProgramFolder() + TKeloModule::PluginFileName() : Options.ModulePath;
  FModule = std::make_unique<TKeloModule>(FModulePath);
  if (!FModule->Loaded()) {
    FError = FModule->Error();
    return false;
  }
  const auto GetHeader = reinterpret_cast<TKELOPluginGetHeader>(FModule->Symbol("KELOPluginGetHeader"));
  if (!GetHeader) {
    FError = FModulePath + " is no KELO plugin: it does not export KELOPluginGetHeader";
    return false;
  }
  FCore = TPlayerCore::Create();
  FProfileFolder = PrepareProfileFolder(Options);
  // QueryPath(0) answers the folder with its separator, as the player does.
  FCore->SetProfileFolder((FProfileFolder / "").u16string());
  try {
    FWeb.emplace(*FCore.Get(), Options);
  } catch (const EKELOError& Error) {
    throw EKeloHostFailure{Error.what(), KeloHostExitUsage};
  }

  TKELOPtr<IKELOPlugin> Plugin;
  const HRESULT Result = GetHeader(Plugin.Put());
  if (Failed(Result) || !Plugin) {
    FError = "KELOPluginGetHeader failed (" + ResultText(Result) + ")";
    return false;
  }
  // A failing Startup does not make Start fail: the result is kept for StartupResult(), and the
  // plugin still gets its Shutdown.
  FStartupResult = Plugin->Startup(FCore.Get());
  FPlugin = std::move(Plugin);
  return true;
}

TKeloHostSession::~TKeloHostSession() {
  // The player takes the plugin's menu entries away first: they refer to the menu controller,
  // which Shutdown frees.
  if (FCore) FCore->MenuManager().ReleaseAll();
  if (FPlugin) FPlugin->Shutdown();
  if (FCore) FCore->ReleaseAll();
  FPlugin.Reset();
  FWeb.reset();
  FCore.Reset();
  // Unloaded last, because releasing the plugin above still runs code inside the module.
  FModule.reset();
}
