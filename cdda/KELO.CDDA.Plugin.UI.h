// The "CD/DVD" entry of the player's built-in menu number 20, with one item per drive that
// loads the disc into a playlist named after its volume and plays it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "sdk/apiActions.h"
#include "sdk/apiMenu.h"
#include "sdk/apiObjects.h"
#include "sdk/apiWrappers.Object.h"

class TKELOCDDAMenuController;

// The entry's show handler as the host holds it. The entry outlives the plugin's shut-down and
// the host releases it whenever it likes, so what it holds is counted; it forwards to the
// controller while the controller lives and does nothing afterwards.
class TKELOCDDAMenuShowHandler : public TKELOImplements<TInterfacedObjectEx, IKELOActionEvent> {
 public:
  explicit TKELOCDDAMenuShowHandler(TKELOCDDAMenuController* AController) : FController(AController) {}

  // Rebuilds the controller's drive items; raises nothing.
  void KELO_CALL OnExecute(IUnknown* Data) noexcept override;  // 3
  // Called by the dying controller; waits for a show under way.
  void Detach() noexcept;

 protected:
  ~TKELOCDDAMenuShowHandler() override = default;

 private:
  std::mutex FLock;
  TKELOCDDAMenuController* FController;
};

// Owned by the plugin object; the host reaches it through its show handler. Construction
// raises when the host cannot make the entry's menu item.
class TKELOCDDAMenuController {
 public:
  TKELOCDDAMenuController();
  TKELOCDDAMenuController(const TKELOCDDAMenuController&) = delete;
  TKELOCDDAMenuController& operator=(const TKELOCDDAMenuController&) = delete;
  ~TKELOCDDAMenuController();

  // One item per drive under the entry, in place of the items there were.
  void RebuildDriveItems();

 private:
  // A new item under AParent, registered with the menu manager.
  static TKELOPtr<IKELOMenuItem> CreateMenuItem(std::u16string_view ACaption, IKELOMenuItem* AParent,
                                                IKELOActionEvent* AOnExecute, IKELOActionEvent* AOnShow);

  TKELOPtr<IKELOMenuItem> FRootItem;
  TKELOPtr<TKELOCDDAMenuShowHandler> FShowHandler;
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
  // The drive's audio tracks as the CD audio service lists them; empty when there are none.
  TKELOPtr<IKELOObjectList> GetFiles();

  const char16_t FDrive;
  const int32_t FDriveIndex;
};
