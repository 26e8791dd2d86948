/*
 * Counts host objects as they are constructed and destroyed, in process-wide atomics with one slot
 * per kind. The base class constructor and destructor move the counters; the static methods only
 * read them.
 */
#include "platform/player/KELO.Player.LiveObjects.h"

#include <array>

namespace {

std::array<std::atomic<int64_t>, KELOPlayerObjectKindCount> GLive{};
std::atomic<int64_t> GMade{0};

}  // namespace

int64_t TPlayerLiveObjects::Count() noexcept {
  int64_t Total = 0;
  // The slots are read one after another, so the sum is exact only while no other thread makes or
  // frees objects.
  for (const auto& AKind : GLive) Total += AKind.load(std::memory_order_acquire);
  return Total;
}

int64_t TPlayerLiveObjects::Count(TPlayerObjectKind AKind) noexcept {
  return GLive[static_cast<size_t>(AKind)].load(std::memory_order_acquire);
}

int64_t TPlayerLiveObjects::Made() noexcept { return GMade.load(std::memory_order_acquire); }

TPlayerHostObject::TPlayerHostObject(TPlayerObjectKind AKind, std::shared_ptr<TPlayerFaults> AFaults, bool ACounted) noexcept
    : FKind(AKind), FFaults(std::move(AFaults)), FCounted(ACounted) {
  if (!FCounted) return;
  GLive[static_cast<size_t>(FKind)].fetch_add(1, std::memory_order_acq_rel);
  // Never lowered, unlike GLive.
  GMade.fetch_add(1, std::memory_order_acq_rel);
}

TPlayerHostObject::~TPlayerHostObject() {
  // Tests the same flag as the constructor; otherwise an uncounted object would drive its kind's
  // count below zero.
  if (FCounted) GLive[static_cast<size_t>(FKind)].fetch_sub(1, std::memory_order_acq_rel);
}

HRESULT TPlayerHostObject::CheckCall(TPlayerCallSite ASite, const TGUID* AIID) const noexcept {
  return FFaults ? FFaults->CheckCall(ASite, AIID) : S_OK;
}
