// A host playlist: a name and file names in order.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/player/KELO.Player.LiveObjects.h"
#include "sdk/apiPlaylists.h"

struct TPlayerAddListCall {
  uint32_t Flags;
  int32_t FilePosition;
  int32_t Count;   // entries of the list
  HRESULT Result;
};

class TPlayerPlaylist : public TKELOImplements<TPlayerHostObject, IKELOPlaylist> {
 public:
  TPlayerPlaylist(std::shared_ptr<TPlayerFaults> AFaults, std::u16string AName);

  std::u16string Name() const;
  std::vector<std::u16string> Files() const;
  std::vector<TPlayerAddListCall> AddListCalls() const;
  int32_t ClearCalls() const;

  // A stand-in playlist behind an interface pointer, or null.
  static TPlayerPlaylist* From(IUnknown* AObj) noexcept;

  // IKELOPlaylist
  HRESULT KELO_CALL GetName(IKELOString** Name) noexcept override;  // 3
  // Reads each entry's file name from the entry's IKELOString, else from property 0 of its
  // IKELOPropertyList (a virtual file). FilePosition -1 (or the count) appends; 0..count
  // inserts there; anything else, or an entry that yields no name, gives E_INVALIDARG and
  // adds nothing. Flags are recorded, not interpreted.
  HRESULT KELO_CALL AddList(IKELOObjectList* List, uint32_t Flags, int32_t FilePosition) noexcept override;  // 4
  int32_t KELO_CALL GetCount() noexcept override;                                      // 5
  HRESULT KELO_CALL GetFileName(int32_t Index, IKELOString** FileName) noexcept override;  // 6
  HRESULT KELO_CALL Delete(int32_t Index) noexcept override;                           // 7
  HRESULT KELO_CALL Clear() noexcept override;                                         // 8

 protected:
  ~TPlayerPlaylist() override = default;

 private:
  mutable std::mutex FLock;
  std::u16string FName;
  std::vector<std::u16string> FFiles;
  std::vector<TPlayerAddListCall> FAddListCalls;
  int32_t FClearCalls = 0;
};
