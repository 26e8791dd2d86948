// Live-object accounting: how many host objects the stand-in made are still alive, so a test
// proves that every host object the plugin received was released. The core and its services
// (and the built-in menus they own) are not counted. Counts are process-wide.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/player/KELO.Player.Faults.h"
#include "sdk/apiWrappers.Object.h"

enum class TPlayerObjectKind : int32_t {
  String,
  ObjectList,
  MemoryStream,
  ErrorInfo,
  FileInfo,
  MenuItem,
  Playlist,
};
inline constexpr int32_t KELOPlayerObjectKindCount = static_cast<int32_t>(TPlayerObjectKind::Playlist) + 1;

class TPlayerLiveObjects {
 public:
  TPlayerLiveObjects() = delete;
  // Host objects alive now, of every kind or of one.
  static int64_t Count() noexcept;
  static int64_t Count(TPlayerObjectKind AKind) noexcept;
  // Host objects made since the process started (a test can tell "none made" from "all freed").
  static int64_t Made() noexcept;
};

// The base of every counted host object: counts itself alive from construction to
// destruction, and carries the failure switches of the core that made it (empty for objects a
// test makes on its own, whose calls then never fail).
class TPlayerHostObject : public TInterfacedObjectEx {
 public:
  TPlayerHostObject(const TPlayerHostObject&) = delete;
  TPlayerHostObject& operator=(const TPlayerHostObject&) = delete;

  TPlayerObjectKind Kind() const noexcept { return FKind; }
  const std::shared_ptr<TPlayerFaults>& Faults() const noexcept { return FFaults; }

 protected:
  // ACounted false: an object that belongs to a service (a built-in menu) and is not counted.
  TPlayerHostObject(TPlayerObjectKind AKind, std::shared_ptr<TPlayerFaults> AFaults, bool ACounted = true) noexcept;
  ~TPlayerHostObject() override;

  // S_OK when no switches are attached.
  HRESULT CheckCall(TPlayerCallSite ASite, const TGUID* AIID = nullptr) const noexcept;

 private:
  TPlayerObjectKind FKind;
  std::shared_ptr<TPlayerFaults> FFaults;
  bool FCounted;
};
