// The player service: Play records the playlist (name and files as they were then) and, when
// a play handler is installed (the command-line player), hands it over.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/player/KELO.Player.Faults.h"
#include "sdk/apiPlayer.h"
#include "sdk/apiWrappers.Object.h"

struct TPlayerPlayRecord {
  TKELOPtr<IKELOPlaylist> Playlist;
  std::u16string Name;
  std::vector<std::u16string> Files;
};

// Player states of GetState.
constexpr int32_t KELO_PLAYER_STOPPED = 0;
constexpr int32_t KELO_PLAYER_PLAYING = 1;

class TPlayerPlayerService : public TKELOImplements<TInterfacedObjectEx, IKELOServicePlayer> {
 public:
  // Runs on the thread that called Play, without any lock of the stand-in held; its result is
  // Play's.
  using TPlayHandler = std::function<HRESULT(const TPlayerPlayRecord&)>;

  explicit TPlayerPlayerService(std::shared_ptr<TPlayerFaults> AFaults);

  void SetPlayHandler(TPlayHandler AHandler);
  std::vector<TPlayerPlayRecord> Plays() const;
  void ReleaseAll();

  // IKELOServicePlayer. An empty playlist reference gives E_POINTER.
  int32_t KELO_CALL GetState() noexcept override;                     // 3
  HRESULT KELO_CALL Stop() noexcept override;                         // 4
  HRESULT KELO_CALL Play(IKELOPlaylist* Playlist) noexcept override;  // 5

 protected:
  ~TPlayerPlayerService() override = default;

 private:
  std::shared_ptr<TPlayerFaults> FFaults;
  mutable std::mutex FLock;
  TPlayHandler FHandler;
  std::vector<TPlayerPlayRecord> FPlays;
  int32_t FState = KELO_PLAYER_STOPPED;
};
