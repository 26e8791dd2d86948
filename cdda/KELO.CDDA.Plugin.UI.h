// The "CD/DVD" entry of the player's built-in menu number 20, with one item per drive that
// loads the disc into a playlist named after its volume and plays it.
#pragma once

#include <cstdint>
#include <string_view>

#include "sdk/apiActions.h"
#include "sdk/apiMenu.h"
#include "sdk/apiObjects.h"
#include "sdk/apiWrappers.Object.h"

// Owned by the plugin object; the host's references to it (as the entry's show handler) do not
// count. Construction raises when the host cannot make the entry's menu item.
class TKELOCDDAMenuController : public TKELOImplements<TKELOUncountedObject, IKELOActionEvent> {
 public:
  TKELOCDDAMenuController();
  ~TKELOCDDAMenuController() override = default;

  // The entry's show handler: rebuilds one item per drive.
  void KELO_CALL OnExecute(IUnknown* Data) noexcept override;  // 3

 private:
  void RebuildDriveItems();
  static void CreateMenuItem(std::u16string_view ACaption, IKELOMenuItem* AParent, IKELOActionEvent* AOnExecute,
                             IKELOActionEvent* AOnShow, TKELOPtr<IKELOMenuItem>& AItem);

  TKELOPtr<IKELOMenuItem> FRootItem;
};

// The execute handler of one drive's item; its item holds the only reference.
class TKELOCDDAMenuItemHandler : public TKELOImplements<TInterfacedObjectEx, IKELOActionEvent> {
 public:
  TKELOCDDAMenuItemHandler(char16_t ADrive, int32_t ADriveIndex);

  // Loads the audio tracks of the drive's disc into its playlist and plays it.
  void KELO_CALL OnExecute(IUnknown* Data) noexcept override;  // 3

 protected:
  ~TKELOCDDAMenuItemHandler() override = default;

 private:
  void LoadAndPlay();
  bool GetFiles(TKELOPtr<IKELOObjectList>& AFiles);

  const char16_t FDrive;
  const int32_t FDriveIndex;
};
