/*
 * Adds a drive submenu to the player's built-in menu and turns a click on a drive into a playing
 * playlist. The controller registers one root item, whose show handler calls back into
 * RebuildDriveItems to replace the children with one item per drive BASSCD reports. A child's
 * handler keeps its own drive letter and index, so a click needs nothing from the controller. The
 * show handler's mutex orders a rebuild against the controller's destruction.
 */
#include "cdda/KELO.CDDA.Plugin.UI.h"

#include "bass/KELO.CDDA.BassCD.h"
#include "runtime/KELO.Runtime.VolumeTitle.h"
#include "sdk/apiCDDA.h"
#include "sdk/apiPlayer.h"
#include "sdk/apiPlaylists.h"
#include "sdk/apiWrappers.Boundary.h"
#include "sdk/apiWrappers.Core.h"

namespace {

constexpr char16_t RootCaption[] = u"CD/DVD";
constexpr char16_t DefaultDriveCaption[] = u"Drive";
constexpr char16_t DefaultPlaylistName[] = u"AudioCD";

// Flags and position of IKELOPlaylist.AddList that append the files at the end.
constexpr uint32_t AddListFlags = 7;
constexpr int32_t AddListAtEnd = -1;

// Runs BeginUpdate ... EndUpdate on an item, EndUpdate also when filling raised.
class TMenuItemUpdate {
 public:
  explicit TMenuItemUpdate(IKELOMenuItem* Item) noexcept : FItem(Item) { FItem->BeginUpdate(); }
  ~TMenuItemUpdate() { FItem->EndUpdate(); }
  TMenuItemUpdate(const TMenuItemUpdate&) = delete;
  TMenuItemUpdate& operator=(const TMenuItemUpdate&) = delete;

 private:
  IKELOMenuItem* const FItem;
};

// The loaded playlist of that name, else a new one; empty when the host gives neither.
TKELOPtr<IKELOPlaylist> FindOrCreatePlaylist(IKELOServicePlaylistManager* Playlists, IKELOString* Name) {
  TKELOPtr<IKELOPlaylist> Playlist;
  if (Succeeded(ResultWithObject(Playlists->FindPlaylist(Name, Playlist.Put()), Playlist))) return Playlist;
  // The result is dropped on purpose: a failure shows as an empty Playlist, which LoadAndPlay
  // tests.
  ResultWithObject(Playlists->NewPlaylist(Name, KELO_FALSE, Playlist.Put()), Playlist);
  return Playlist;
}

}  // namespace

// TKELOCDDAMenuShowHandler

void KELO_CALL TKELOCDDAMenuShowHandler::OnExecute(IUnknown* Data) noexcept {
  // Held for the whole rebuild, so the controller cannot go away halfway through. The mutex is not
  // recursive: nothing the rebuild calls may show this entry again or destroy the controller on
  // the same thread.
  std::lock_guard Lock(FLock);
  if (FController) KELOGuardQuiet([&] { FController->RebuildDriveItems(); });
}

void TKELOCDDAMenuShowHandler::Detach() noexcept {
  std::lock_guard Lock(FLock);
  FController = nullptr;
}

// TKELOCDDAMenuController

TKELOCDDAMenuController::TKELOCDDAMenuController() {
  // Without the menu manager or its built-in menu the player simply has no entry.
  const auto MenuManager = FindHostService<IKELOServiceMenuManager>();
  if (!MenuManager) return;
  TKELOPtr<IKELOMenuItem> BuiltInMenu;
  if (Failed(ResultWithObject(MenuManager->GetBuiltInMenu(KELO_BUILTIN_MENU_CDDA, BuiltInMenu.Put()), BuiltInMenu)))
    return;
  FShowHandler = Make<TKELOCDDAMenuShowHandler>(this);
  FRootItem = CreateMenuItem(RootCaption, BuiltInMenu.Get(), nullptr, FShowHandler.Get());
}

TKELOCDDAMenuController::~TKELOCDDAMenuController() {
  if (FShowHandler) FShowHandler->Detach();
}

void TKELOCDDAMenuController::RebuildDriveItems() {
  // Empty when the constructor returned early, and also while CreateMenuItem is still registering
  // the root item.
  if (!FRootItem) return;
  FRootItem->DeleteChildren();
  int32_t DriveCount = 0;
  TBASSCDInfo Info{};
  // Indexes start at 0 and the first one without a drive ends the loop, so DriveCount ends as the
  // number of drives. With two drives, 0 and 1 succeed, 2 fails, and Availability below becomes 2.
  for (; BASS_CD_GetInfo(static_cast<uint32_t>(DriveCount), &Info); ++DriveCount) {
    const char16_t Drive = DriveLetterOf(Info);
    const auto Handler = Make<TKELOCDDAMenuItemHandler>(Drive, DriveCount);
    CreateMenuItem(GetVolumeTitle(Drive, DefaultDriveCaption), FRootItem.Get(), Handler.Get(), nullptr);
  }
  FRootItem->SetValueAsInt32(KELOMenuItemProperty::Availability, DriveCount);
}

TKELOPtr<IKELOMenuItem> TKELOCDDAMenuController::CreateMenuItem(std::u16string_view ACaption, IKELOMenuItem* AParent,
                                                                IKELOActionEvent* AOnExecute,
                                                                IKELOActionEvent* AOnShow) {
  TKELOPtr<IKELOMenuItem> Item = CreateHostObject<IKELOMenuItem>();
  {
    // The inner block closes the update before AddExtension, so the item is registered with its
    // four properties set.
    const TMenuItemUpdate Update(Item.Get());
    Item->SetValueAsObject(KELOMenuItemProperty::Caption, NewHostString(ACaption).Get());
    Item->SetValueAsObject(KELOMenuItemProperty::Parent, AParent);
    Item->SetValueAsObject(KELOMenuItemProperty::ExecuteHandler, AOnExecute);
    Item->SetValueAsObject(KELOMenuItemProperty::ShowHandler, AOnShow);
  }
  RequireCore()->AddExtension(IKELOServiceMenuManager::IID, Item.Get());
  return Item;
}

// TKELOCDDAMenuItemHandler

TKELOCDDAMenuItemHandler::TKELOCDDAMenuItemHandler(char16_t ADrive, int32_t ADriveIndex)
    : FDrive(ADrive), FDriveIndex(ADriveIndex) {}

void KELO_CALL TKELOCDDAMenuItemHandler::OnExecute(IUnknown* Data) noexcept {
  KELOGuardQuiet([&] { LoadAndPlay(); });
}

void TKELOCDDAMenuItemHandler::LoadAndPlay() {
  const auto Playlists = FindHostService<IKELOServicePlaylistManager>();
  if (!Playlists) return;
  // Fetched before any playlist is looked up, so a drive without audio tracks neither creates a
  // playlist nor empties an existing one.
  const TKELOPtr<IKELOObjectList> Files = GetFiles();
  if (!Files) return;
  // The title is read at the click, not when the menu was built, so it follows a disc changed in
  // between.
  const auto Name = NewHostString(GetVolumeTitle(FDrive, DefaultPlaylistName));
  const auto Playlist = FindOrCreatePlaylist(Playlists.Get(), Name.Get());
  if (!Playlist) return;
  // A playlist found by name may still hold the tracks of an earlier click; without this, playing
  // the same disc twice would list them twice.
  Playlist->Clear();
  if (Failed(Playlist->AddList(Files.Get(), AddListFlags, AddListAtEnd))) return;
  Playlists->SetActivePlaylist(Playlist.Get());
  if (const auto Player = FindHostService<IKELOServicePlayer>()) Player->Play(Playlist.Get());
}

TKELOPtr<IKELOObjectList> TKELOCDDAMenuItemHandler::GetFiles() {
  const auto Service = FindHostService<IKELOServiceCompactDiskAudio>();
  if (!Service) return nullptr;
  TKELOPtr<IKELOObjectList> Files;
  if (Failed(ResultWithObject(Service->PopulateFiles(FDriveIndex, Files.Put()), Files))) return nullptr;
  if (Files->GetCount() <= 0) return nullptr;
  return Files;
}
