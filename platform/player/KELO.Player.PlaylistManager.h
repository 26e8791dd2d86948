// The playlist manager service: playlists in creation order and the active one.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/player/KELO.Player.Playlist.h"

class TPlayerPlaylistManager : public TKELOImplements<TInterfacedObjectEx, IKELOServicePlaylistManager> {
 public:
  explicit TPlayerPlaylistManager(std::shared_ptr<TPlayerFaults> AFaults);

  std::vector<TKELOPtr<TPlayerPlaylist>> Playlists() const;
  TKELOPtr<TPlayerPlaylist> Active() const;
  // The first playlist of that name, or empty.
  TKELOPtr<TPlayerPlaylist> Find(std::u16string_view AName) const;
  // Test-side: a new playlist (counted as made by the player).
  TKELOPtr<TPlayerPlaylist> Add(std::u16string AName);
  // How often SetActivePlaylist was called.
  int32_t SetActiveCalls() const;
  void ReleaseAll();

  // IKELOServicePlaylistManager. Names compare exactly. NewPlaylist always makes a new
  // playlist (also when one of that name exists) and activates it when Activate is non-zero.
  // FindPlaylist and GetActivePlaylist answer E_FAIL when there is none; a playlist that is
  // not one of this manager's gives E_INVALIDARG.
  HRESULT KELO_CALL NewPlaylist(IKELOString* Name, KELOBool Activate, IKELOPlaylist** Playlist) noexcept override;  // 3
  int32_t KELO_CALL GetPlaylistCount() noexcept override;                                                      // 4
  HRESULT KELO_CALL GetPlaylist(int32_t Index, IKELOPlaylist** Playlist) noexcept override;                    // 5
  HRESULT KELO_CALL SetActivePlaylist(IKELOPlaylist* Playlist) noexcept override;                              // 6
  HRESULT KELO_CALL GetActivePlaylist(IKELOPlaylist** Playlist) noexcept override;                             // 7
  HRESULT KELO_CALL DeletePlaylist(IKELOPlaylist* Playlist) noexcept override;                                 // 8
  HRESULT KELO_CALL FindPlaylist(IKELOString* Name, IKELOPlaylist** Playlist) noexcept override;               // 9

 protected:
  ~TPlayerPlaylistManager() override = default;

 private:
  TKELOPtr<TPlayerPlaylist> Owned(IKELOPlaylist* APlaylist) const;

  std::shared_ptr<TPlayerFaults> FFaults;
  mutable std::mutex FLock;
  std::vector<TKELOPtr<TPlayerPlaylist>> FPlaylists;
  TKELOPtr<TPlayerPlaylist> FActive;
  int32_t FSetActiveCalls = 0;
};
