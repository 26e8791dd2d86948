/*
 * Holds a named, ordered list of file names and logs the AddList calls made on it together with
 * their results. AddList works in two stages: it first collects the names from the caller's list
 * without the lock, then checks the position and inserts them all under FLock. Names leave the
 * playlist as new host strings built from copies, so later changes to the list do not affect them.
 */
#include "platform/player/KELO.Player.Playlist.h"

#include "platform/player/KELO.Player.String.h"
#include "platform/player/KELO.Player.Text.h"
#include "sdk/apiWrappers.Boundary.h"

namespace {

// An entry's file name: the entry itself as a host string, else property 0 of its property
// list (a virtual file). False when it has neither.
bool FileNameOf(IKELOObjectList& List, int32_t Index, std::u16string& Name) {
  TKELOPtr<IKELOString> S;
  // The string interface is tried first, so an entry that offers both interfaces is named by its
  // string, not by its property 0.
  if (Succeeded(List.GetObject(Index, IKELOString::IID, S.PutVoid())) && S) {
    Name = PlayerTextOf(S.Get());
    return true;
  }
  TKELOPtr<IKELOPropertyList> Properties;
  if (Failed(List.GetObject(Index, IKELOPropertyList::IID, Properties.PutVoid())) || !Properties) return false;
  TKELOPtr<IKELOString> URI;
  if (Failed(Properties->GetValueAsObject(0, IKELOString::IID, URI.PutVoid())) || !URI) return false;
  Name = PlayerTextOf(URI.Get());
  return true;
}

}  // namespace

TPlayerPlaylist::TPlayerPlaylist(std::shared_ptr<TPlayerFaults> AFaults, std::u16string AName)
    : TKELOImplements(TPlayerObjectKind::Playlist, std::move(AFaults)), FName(std::move(AName)) {}

std::u16string TPlayerPlaylist::Name() const {
  std::lock_guard Guard(FLock);
  return FName;
}

std::vector<std::u16string> TPlayerPlaylist::Files() const {
  std::lock_guard Guard(FLock);
  return FFiles;
}

std::vector<TPlayerAddListCall> TPlayerPlaylist::AddListCalls() const {
  std::lock_guard Guard(FLock);
  return FAddListCalls;
}

int32_t TPlayerPlaylist::ClearCalls() const {
  std::lock_guard Guard(FLock);
  return FClearCalls;
}

TPlayerPlaylist* TPlayerPlaylist::From(IUnknown* AObj) noexcept {
  if (!AObj) return nullptr;
  TKELOPtr<IKELOPlaylist> Playlist;
  if (Failed(AObj->QueryInterface(IKELOPlaylist::IID, Playlist.PutVoid())) || !Playlist) return nullptr;
  // The cast gives null for another implementation of IKELOPlaylist. The result carries no
  // reference of its own and stays valid only as long as the caller keeps AObj alive.
  return dynamic_cast<TPlayerPlaylist*>(Playlist.Get());
}

HRESULT KELO_CALL TPlayerPlaylist::GetName(IKELOString** Name) noexcept {
  if (!Name) return E_POINTER;
  *Name = nullptr;
  return KELOGuard([&]() -> HRESULT {
    // The parameter Name hides the method of the same name, hence this->.
    HandOut(Make<TPlayerString>(Faults(), this->Name()), Name);
    return S_OK;
  });
}

HRESULT KELO_CALL TPlayerPlaylist::AddList(IKELOObjectList* List, uint32_t Flags, int32_t FilePosition) noexcept {
  return KELOGuard([&]() -> HRESULT {
    const int32_t Count = List ? List->GetCount() : 0;
    // Logs an early exit and passes its result through. It takes FLock itself, so it must not be
    // called where the lock is already held.
    auto Note = [&](HRESULT Result) {
      std::lock_guard Guard(FLock);
      FAddListCalls.push_back({Flags, FilePosition, Count, Result});
      return Result;
    };
    if (!List) return Note(E_POINTER);
    if (const HRESULT Fault = CheckCall(TPlayerCallSite::PlaylistAddList); Failed(Fault)) return Note(Fault);
    // Gathered in full before FFiles is touched, so one unreadable entry leaves the playlist
    // unchanged. The lock is not held here because the loop calls into the caller's objects.
    std::vector<std::u16string> Names;
    for (int32_t i = 0; i < Count; ++i) {
      std::u16string Name;
      if (!FileNameOf(*List, i, Name)) return Note(E_INVALIDARG);
      Names.push_back(std::move(Name));
    }
    std::lock_guard Guard(FLock);
    const auto Size = static_cast<int32_t>(FFiles.size());
    if (FilePosition < -1 || FilePosition > Size) {
      // Pushed directly rather than through Note, which would lock FLock a second time.
      FAddListCalls.push_back({Flags, FilePosition, Count, E_INVALIDARG});
      return E_INVALIDARG;
    }
    // With files a, b, c and new names x, y, position 1 gives a, x, y, b, c, while -1 becomes 3
    // and appends them; 4 and -2 were refused above.
    const int32_t At = FilePosition == -1 ? Size : FilePosition;
    FFiles.insert(FFiles.begin() + At, Names.begin(), Names.end());
    FAddListCalls.push_back({Flags, FilePosition, Count, S_OK});
    return S_OK;
  });
}

int32_t KELO_CALL TPlayerPlaylist::GetCount() noexcept {
  std::lock_guard Guard(FLock);
  return static_cast<int32_t>(FFiles.size());
}

HRESULT KELO_CALL TPlayerPlaylist::GetFileName(int32_t Index, IKELOString** FileName) noexcept {
  if (!FileName) return E_POINTER;
  *FileName = nullptr;
  return KELOGuard([&]() -> HRESULT {
    std::u16string Name;
    {
      std::lock_guard Guard(FLock);
      if (Index < 0 || static_cast<size_t>(Index) >= FFiles.size()) return E_INVALIDARG;
      Name = FFiles[static_cast<size_t>(Index)];
    }
    HandOut(Make<TPlayerString>(Faults(), std::move(Name)), FileName);
    return S_OK;
  });
}

HRESULT KELO_CALL TPlayerPlaylist::Delete(int32_t Index) noexcept {
  std::lock_guard Guard(FLock);
  if (Index < 0 || static_cast<size_t>(Index) >= FFiles.size()) return E_INVALIDARG;
  FFiles.erase(FFiles.begin() + Index);
  return S_OK;
}

HRESULT KELO_CALL TPlayerPlaylist::Clear() noexcept {
  if (const HRESULT Fault = CheckCall(TPlayerCallSite::PlaylistClear); Failed(Fault)) return Fault;
  std::lock_guard Guard(FLock);
  // Calls stopped by the fault check are not counted.
  ++FClearCalls;
  FFiles.clear();
  return S_OK;
}
