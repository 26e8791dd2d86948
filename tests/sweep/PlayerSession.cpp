/*
 * Takes one plugin module through a player's life: the header call fills FPlugin, start-up hands
 * it the core, and the accessors then search that core for what the plugin registered. GetHeader
 * must therefore come before Startup. Once ReleaseAll has run the core is gone, so Factory,
 * Provider, Expander and MenuEntries must not be called after it.
 */
#include "tests/sweep/PlayerSession.h"

#include "sdk/apiMenu.h"

TPlayerSession::TPlayerSession(const std::u16string& AProfileFolder) : FCore(TPlayerCore::Create()) {
  FCore->SetProfileFolder(AProfileFolder);
}

TPlayerSession::~TPlayerSession() { ReleaseAll(); }

HRESULT TPlayerSession::GetHeader() {
  if (!FModule.Loaded() || !FModule.GetHeader()) return E_POINTER;
  return FModule.GetHeader()(FPlugin.Put());
}

HRESULT TPlayerSession::Startup() {
  if (!FPlugin) return E_POINTER;
  return CallSlot<HRESULT>(FPlugin.Get(), 5, static_cast<IKELOCore*>(FCore.Get()));
}

TKELOPtr<IKELOExtensionAudioDecoderOld> TPlayerSession::Factory() const {
  return Registered<IKELOExtensionAudioDecoderOld>(IKELOServiceAudioDecoders::IID);
}

TKELOPtr<IKELOExtensionFileInfoProvider> TPlayerSession::Provider() const {
  return Registered<IKELOExtensionFileInfoProvider>(IKELOServiceFileInfo::IID);
}

TKELOPtr<IKELOExtensionFileExpander> TPlayerSession::Expander() const {
  return Registered<IKELOExtensionFileExpander>(IKELOServiceFileManager::IID);
}

TKELOPtr<IKELOServiceCompactDiskAudio> TPlayerSession::Service() const {
  if (!FCore) return nullptr;
  return FirstWith<IKELOServiceCompactDiskAudio>(FCore->Services());
}

std::vector<TKELOPtr<TPlayerMenuItem>> TPlayerSession::MenuEntries() const {
  const auto Menu = FCore->MenuManager().BuiltInMenu(KELO_BUILTIN_MENU_CDDA);
  return Menu ? Menu->Children() : std::vector<TKELOPtr<TPlayerMenuItem>>{};
}

void TPlayerSession::Shutdown() {
  if (!FCore) return;
  FCore->MenuManager().ReleaseAll();
  // FPlugin is kept here; only ReleaseAll lets go of it.
  if (FPlugin) CallSlot<void>(FPlugin.Get(), 6);
}

void TPlayerSession::ReleaseAll() {
  // Makes a second call do nothing, so the destructor may follow an explicit ReleaseAll.
  if (!FCore) return;
  FCore->ReleaseAll();
  FPlugin = nullptr;
  FCore = nullptr;
}
