/*
 * Owns the playlists in creation order and remembers which one is active. Pointers coming in from
 * callers are matched against FPlaylists by Owned before they are activated or deleted, so
 * playlists of another implementation or already deleted ones are refused. Add, Find and Owned
 * take FLock themselves; since it is not recursive, the interface methods call them first and lock
 * afterwards for their own changes.
 */
#include "platform/player/KELO.Player.PlaylistManager.h"

#include <vector>

#include "platform/player/KELO.Player.Text.h"
#include "sdk/apiWrappers.Boundary.h"

TPlayerPlaylistManager::TPlayerPlaylistManager(std::shared_ptr<TPlayerFaults> AFaults) : FFaults(std::move(AFaults)) {}

std::vector<TKELOPtr<TPlayerPlaylist>> TPlayerPlaylistManager::Playlists() const {
  std::lock_guard Guard(FLock);
  return FPlaylists;
}

TKELOPtr<TPlayerPlaylist> TPlayerPlaylistManager::Active() const {
  std::lock_guard Guard(FLock);
  return FActive;
}

TKELOPtr<TPlayerPlaylist> TPlayerPlaylistManager::Find(std::u16string_view AName) const {
  std::lock_guard Guard(FLock);
  // Names are not unique, as Add does not check for duplicates; the earliest playlist with an
  // exactly equal name wins. Name() takes the playlist's own lock inside this one.
  for (const auto& Playlist : FPlaylists)
    if (Playlist->Name() == AName) return Playlist;
  return nullptr;
}

TKELOPtr<TPlayerPlaylist> TPlayerPlaylistManager::Add(std::u16string AName) {
  auto Playlist = Make<TPlayerPlaylist>(FFaults, std::move(AName));
  std::lock_guard Guard(FLock);
  FPlaylists.push_back(Playlist);
  return Playlist;
}

int32_t TPlayerPlaylistManager::SetActiveCalls() const {
  std::lock_guard Guard(FLock);
  return FSetActiveCalls;
}

void TPlayerPlaylistManager::ReleaseAll() {
  // Both locals are declared before Guard, so the references they take over are dropped after the
  // unlock.
  std::vector<TKELOPtr<TPlayerPlaylist>> Dropped;
  TKELOPtr<TPlayerPlaylist> Active;
  std::lock_guard Guard(FLock);
  Dropped.swap(FPlaylists);
  Active.Swap(FActive);
}

TKELOPtr<TPlayerPlaylist> TPlayerPlaylistManager::Owned(IKELOPlaylist* APlaylist) const {
  // Null for a null or foreign pointer, which then matches nothing because FPlaylists holds only
  // playlists made by Add.
  TPlayerPlaylist* Ours = TPlayerPlaylist::From(APlaylist);
  std::lock_guard Guard(FLock);
  for (const auto& Candidate : FPlaylists)
    if (Candidate.Get() == Ours) return Candidate;
  return nullptr;
}

HRESULT KELO_CALL TPlayerPlaylistManager::NewPlaylist(IKELOString* Name, KELOBool Activate, IKELOPlaylist** Playlist) noexcept {
  if (!Playlist) return E_POINTER;
  *Playlist = nullptr;
  if (!Name) return E_POINTER;
  if (const HRESULT Fault = FFaults->CheckCall(TPlayerCallSite::PlaylistNew); Failed(Fault)) return Fault;
  return KELOGuard([&]() -> HRESULT {
    auto Made = Add(PlayerTextOf(Name));
    // Without Activate the active playlist stays as it was, even if this is the first one created.
    if (Activate) {
      std::lock_guard Guard(FLock);
      FActive = Made;
    }
    HandOut(Made, Playlist);
    return S_OK;
  });
}

int32_t KELO_CALL TPlayerPlaylistManager::GetPlaylistCount() noexcept {
  std::lock_guard Guard(FLock);
  return static_cast<int32_t>(FPlaylists.size());
}

HRESULT KELO_CALL TPlayerPlaylistManager::GetPlaylist(int32_t Index, IKELOPlaylist** Playlist) noexcept {
  if (!Playlist) return E_POINTER;
  *Playlist = nullptr;
  std::lock_guard Guard(FLock);
  if (Index < 0 || static_cast<size_t>(Index) >= FPlaylists.size()) return E_INVALIDARG;
  HandOut(FPlaylists[static_cast<size_t>(Index)], Playlist);
  return S_OK;
}

HRESULT KELO_CALL TPlayerPlaylistManager::SetActivePlaylist(IKELOPlaylist* Playlist) noexcept {
  {
    std::lock_guard Guard(FLock);
    // Counted before the fault check and the ownership test, so failed attempts are included.
    ++FSetActiveCalls;
  }
  if (const HRESULT Fault = FFaults->CheckCall(TPlayerCallSite::PlaylistSetActive); Failed(Fault)) return Fault;
  return KELOGuard([&]() -> HRESULT {
    TKELOPtr<TPlayerPlaylist> Ours = Owned(Playlist);
    if (!Ours) return E_INVALIDARG;
    std::lock_guard Guard(FLock);
    // Ours now holds the previously active playlist and, being declared before Guard, releases it
    // after the unlock.
    FActive.Swap(Ours);
    return S_OK;
  });
}

HRESULT KELO_CALL TPlayerPlaylistManager::GetActivePlaylist(IKELOPlaylist** Playlist) noexcept {
  if (!Playlist) return E_POINTER;
  *Playlist = nullptr;
  std::lock_guard Guard(FLock);
  if (!FActive) return E_FAIL;
  HandOut(FActive, Playlist);
  return S_OK;
}

HRESULT KELO_CALL TPlayerPlaylistManager::DeletePlaylist(IKELOPlaylist* Playlist) noexcept {
  return KELOGuard([&]() -> HRESULT {
    // This reference keeps the playlist alive through both removals below, so its last release
    // cannot happen under FLock.
    TKELOPtr<TPlayerPlaylist> Ours = Owned(Playlist);
    if (!Ours) return E_INVALIDARG;
    std::lock_guard Guard(FLock);
    std::erase_if(FPlaylists, [&](const auto& Candidate) { return Candidate.Get() == Ours.Get(); });
    // No other playlist takes its place: GetActivePlaylist answers E_FAIL until one is activated
    // again.
    if (FActive.Get() == Ours.Get()) FActive = nullptr;
    return S_OK;
  });
}

HRESULT KELO_CALL TPlayerPlaylistManager::FindPlaylist(IKELOString* Name, IKELOPlaylist** Playlist) noexcept {
  if (!Playlist) return E_POINTER;
  *Playlist = nullptr;
  if (!Name) return E_POINTER;
  if (const HRESULT Fault = FFaults->CheckCall(TPlayerCallSite::PlaylistFind); Failed(Fault)) return Fault;
  return KELOGuard([&]() -> HRESULT {
    TKELOPtr<TPlayerPlaylist> Found = Find(PlayerTextOf(Name));
    // A name that matches nothing gives E_FAIL, with *Playlist left null; E_POINTER is kept for
    // missing arguments.
    if (!Found) return E_FAIL;
    HandOut(Found, Playlist);
    return S_OK;
  });
}
