/*
 * Turns an accepted Play call into a stored record and, if a handler is set, a call to that
 * handler. Play reads the playlist through its interface, then under FLock stores the record, sets
 * the state and copies the handler, and calls the copy after unlocking. FLock is not recursive, so
 * a handler that calls Stop or GetState relies on this order.
 */
#include "platform/player/KELO.Player.PlayerService.h"

#include "platform/player/KELO.Player.Text.h"
#include "sdk/apiWrappers.Boundary.h"

namespace {

// The playlist as it is now, read through its slots.
TPlayerPlayRecord Snapshot(IKELOPlaylist* Playlist) {
  TPlayerPlayRecord Record;
  Record.Playlist = TKELOPtr<IKELOPlaylist>(Playlist);
  TKELOPtr<IKELOString> Name;
  if (Succeeded(Playlist->GetName(Name.Put()))) Record.Name = PlayerTextOf(Name.Get());
  const int32_t Count = Playlist->GetCount();
  for (int32_t i = 0; i < Count; ++i) {
    TKELOPtr<IKELOString> File;
    // An entry whose name cannot be read is skipped, so Files can be shorter than Count and later
    // names move up.
    if (Succeeded(Playlist->GetFileName(i, File.Put()))) Record.Files.push_back(PlayerTextOf(File.Get()));
  }
  return Record;
}

}  // namespace

TPlayerPlayerService::TPlayerPlayerService(std::shared_ptr<TPlayerFaults> AFaults) : FFaults(std::move(AFaults)) {}

void TPlayerPlayerService::SetPlayHandler(TPlayHandler AHandler) {
  std::lock_guard Guard(FLock);
  FHandler = std::move(AHandler);
}

std::vector<TPlayerPlayRecord> TPlayerPlayerService::Plays() const {
  std::lock_guard Guard(FLock);
  return FPlays;
}

void TPlayerPlayerService::ReleaseAll() {
  // Outlives Guard, so the recorded playlists are released after the unlock.
  std::vector<TPlayerPlayRecord> Dropped;
  std::lock_guard Guard(FLock);
  Dropped.swap(FPlays);
  FState = KELO_PLAYER_STOPPED;
}

int32_t KELO_CALL TPlayerPlayerService::GetState() noexcept {
  std::lock_guard Guard(FLock);
  return FState;
}

HRESULT KELO_CALL TPlayerPlayerService::Stop() noexcept {
  std::lock_guard Guard(FLock);
  FState = KELO_PLAYER_STOPPED;
  return S_OK;
}

HRESULT KELO_CALL TPlayerPlayerService::Play(IKELOPlaylist* Playlist) noexcept {
  if (!Playlist) return E_POINTER;
  if (const HRESULT Fault = FFaults->CheckCall(TPlayerCallSite::PlayerPlay); Failed(Fault)) return Fault;
  return KELOGuard([&]() -> HRESULT {
    TPlayerPlayRecord Record = Snapshot(Playlist);
    TPlayHandler Handler;
    {
      std::lock_guard Guard(FLock);
      FPlays.push_back(Record);
      FState = KELO_PLAYER_PLAYING;
      Handler = FHandler;
    }
    // The record and the playing state remain even when the handler returns a failure.
    return Handler ? Handler(Record) : S_OK;
  });
}
