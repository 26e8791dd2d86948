// The player's playlists.
#pragma once

#include "sdk/apiObjects.h"

struct IKELOPlaylist : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOPlaylist");
  virtual HRESULT KELO_CALL GetName(IKELOString** Name) noexcept = 0;                                  // 3
  // Takes a whole IKELOObjectList, so several entries can be gathered first and passed in one
  // call.
  virtual HRESULT KELO_CALL AddList(IKELOObjectList* List, uint32_t Flags, int32_t FilePosition) noexcept = 0;  // 4
  // A plain number and not an HRESULT, so it must not go through Failed or EnsureSucceeded.
  virtual int32_t KELO_CALL GetCount() noexcept = 0;                                                   // 5
  virtual HRESULT KELO_CALL GetFileName(int32_t Index, IKELOString** FileName) noexcept = 0;           // 6
  virtual HRESULT KELO_CALL Delete(int32_t Index) noexcept = 0;                                        // 7
  virtual HRESULT KELO_CALL Clear() noexcept = 0;                                                      // 8
};

struct IKELOServicePlaylistManager : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOSrvPlsMan");
  // Name is a host string, which NewHostString can build. The new playlist comes back as a
  // reference the receiver owns.
  virtual HRESULT KELO_CALL NewPlaylist(IKELOString* Name, KELOBool Activate, IKELOPlaylist** Playlist) noexcept = 0;  // 3
  virtual int32_t KELO_CALL GetPlaylistCount() noexcept = 0;                                                      // 4
  virtual HRESULT KELO_CALL GetPlaylist(int32_t Index, IKELOPlaylist** Playlist) noexcept = 0;                    // 5
  virtual HRESULT KELO_CALL SetActivePlaylist(IKELOPlaylist* Playlist) noexcept = 0;                              // 6
  virtual HRESULT KELO_CALL GetActivePlaylist(IKELOPlaylist** Playlist) noexcept = 0;                             // 7
  // The caller's own reference to Playlist is still the caller's to release afterwards.
  virtual HRESULT KELO_CALL DeletePlaylist(IKELOPlaylist* Playlist) noexcept = 0;                                 // 8
  // Wrapping the call in ResultWithObject turns a success without a playlist into E_POINTER, so
  // one test covers both ways of finding nothing.
  virtual HRESULT KELO_CALL FindPlaylist(IKELOString* Name, IKELOPlaylist** Playlist) noexcept = 0;               // 9
};
