// The player's playback service.
#pragma once

#include "sdk/apiPlaylists.h"

// The slot numbers follow declaration order after IUnknown's 0 to 2, so reordering methods would
// call the wrong slots.
struct IKELOServicePlayer : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOSrvPlayer");
  virtual int32_t KELO_CALL GetState() noexcept = 0;                 // 3
  virtual HRESULT KELO_CALL Stop() noexcept = 0;                     // 4
  virtual HRESULT KELO_CALL Play(IKELOPlaylist* Playlist) noexcept = 0;  // 5
};
