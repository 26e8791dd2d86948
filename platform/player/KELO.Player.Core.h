// The stand-in for the player's core: makes host objects, reports the profile folder, takes
// the plugin's registrations and answers the services it offers (HTTP client, menu manager,
// playlist manager, player) and those registered with AddService.
//
// Make one with TPlayerCore::Create() and hand Core.Get() (an IKELOCore) to the plugin's
// Startup. Before a test unloads the plugin module it calls ReleaseAll (or drops the core):
// the menu tree holds the plugin's handlers.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/player/KELO.Player.ErrorInfo.h"
#include "platform/player/KELO.Player.Faults.h"
#include "platform/player/KELO.Player.FileInfo.h"
#include "platform/player/KELO.Player.HTTPClient.h"
#include "platform/player/KELO.Player.MemoryStream.h"
#include "platform/player/KELO.Player.MenuManager.h"
#include "platform/player/KELO.Player.ObjectList.h"
#include "platform/player/KELO.Player.PlayerService.h"
#include "platform/player/KELO.Player.PlaylistManager.h"
#include "platform/player/KELO.Player.String.h"
#include "sdk/apiCore.h"

// One AddExtension or AddService call, in order, accepted or refused.
struct TPlayerRegistration {
  TGUID ServiceIID;             // AddExtension's service IID; IUnknown's IID for AddService
  bool IsService;               // made by AddService
  HRESULT Result;               // what the slot answered
  bool InMenuTree;              // a menu item that joined the menu tree (the tree holds it)
  TKELOPtr<IUnknown> Object;    // the host's reference; empty when refused or InMenuTree
  const void* Identity;         // the object as passed, for comparison only (never used)
};

// How QueryPath(0) answers.
enum class TPlayerProfileAnswer : int32_t {
  Folder,          // S_OK and the folder as a new host string
  EmptyReference,  // S_OK and no string
  Fail,            // E_FAIL (the QueryPath switch fails it with its own code)
};

class TPlayerCore : public TKELOImplements<TInterfacedObjectEx, IKELOCore> {
 public:
  // The profile folder starts as a fresh folder under the system's temporary folder, removed
  // with its contents when the core is destroyed; SetProfileFolder replaces it (a folder set
  // that way is never removed).
  TPlayerCore();
  static TKELOPtr<TPlayerCore> Create();

  // Failure switches and call counters, shared by every host object this core makes.
  TPlayerFaults& Faults() noexcept { return *FFaults; }
  const std::shared_ptr<TPlayerFaults>& SharedFaults() const noexcept { return FFaults; }

  // QueryPath(0). AFolder is answered exactly as given (it should end in a separator).
  void SetProfileFolder(std::u16string AFolder);
  std::u16string ProfileFolder() const;
  void SetProfileAnswer(TPlayerProfileAnswer AAnswer);

  // The services the core offers; an absent one is answered E_NOINTERFACE.
  TPlayerHTTPClient& HTTPClient() noexcept { return *FHTTPClient.Get(); }
  TPlayerMenuManager& MenuManager() noexcept { return *FMenuManager.Get(); }
  TPlayerPlaylistManager& PlaylistManager() noexcept { return *FPlaylistManager.Get(); }
  TPlayerPlayerService& Player() noexcept { return *FPlayer.Get(); }
  // AServiceIID one of the four services' IIDs; others are ignored.
  void SetServiceOffered(const TGUID& AServiceIID, bool AOffered);

  std::vector<TPlayerRegistration> Registrations() const;
  // The accepted registrations under that service IID, in order (objects the host holds).
  std::vector<TKELOPtr<IUnknown>> Extensions(const TGUID& AServiceIID) const;
  std::vector<TKELOPtr<IUnknown>> Services() const;

  // Host objects for tests, wired to this core's switches (making them is not a host call).
  TKELOPtr<TPlayerString> NewString(std::u16string AText = {});
  TKELOPtr<TPlayerObjectList> NewObjectList();
  TKELOPtr<TPlayerMemoryStream> NewMemoryStream();
  TKELOPtr<TPlayerErrorInfo> NewErrorInfo();
  TKELOPtr<TPlayerFileInfo> NewFileInfo();

  // Drops everything the core holds: registrations, the menu tree, playlists, plays,
  // recorded requests. Switches and counters stay.
  void ReleaseAll();

  // IUnknown: IKELOCore and IUnknown answer the core itself; any other IID is a service
  // lookup (the QueryService site): the offered services, then each AddService object asked
  // for the IID, in registration order.
  HRESULT KELO_CALL QueryInterface(const TGUID& IID, void** Obj) noexcept override;  // 0
  // IKELOCore. NewObject makes "KELOString", "KELOObjList", "KELOMemStream" and
  // "KELOMenuItem"; any other IID gives E_NOINTERFACE. QueryPath knows path 0 only
  // (E_INVALIDARG otherwise). AddExtension under the menu manager's IID puts a stand-in menu
  // item into the menu tree (while the menu manager is offered).
  HRESULT KELO_CALL NewObject(const TGUID& IID, void** Obj) noexcept override;                    // 3
  HRESULT KELO_CALL QueryPath(int32_t PathID, IKELOString** Value) noexcept override;             // 4
  HRESULT KELO_CALL AddExtension(const TGUID& ServiceIID, IUnknown* Extension) noexcept override;  // 5
  HRESULT KELO_CALL AddService(IUnknown* Service) noexcept override;                              // 6

 protected:
  ~TPlayerCore() override;

 private:
  HRESULT QueryService(const TGUID& AIID, void** AObj);
  HRESULT MakeObject(const TGUID& AIID, void** AObj);
  void Record(TPlayerRegistration ARegistration);

  std::shared_ptr<TPlayerFaults> FFaults;
  TKELOPtr<TPlayerHTTPClient> FHTTPClient;
  TKELOPtr<TPlayerMenuManager> FMenuManager;
  TKELOPtr<TPlayerPlaylistManager> FPlaylistManager;
  TKELOPtr<TPlayerPlayerService> FPlayer;

  mutable std::mutex FLock;
  std::u16string FProfileFolder;
  std::filesystem::path FOwnedFolder;  // removed at destruction; empty once replaced
  TPlayerProfileAnswer FProfileAnswer = TPlayerProfileAnswer::Folder;
  bool FOfferHTTP = true;
  bool FOfferMenu = true;
  bool FOfferPlaylists = true;
  bool FOfferPlayer = true;
  std::vector<TPlayerRegistration> FRegistrations;
};
