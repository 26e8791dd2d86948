/*
 * Owner and links share one atomic cell holding the handle; freeing the stream or marking it gone
 * puts 0 there, which tells the other side.
 */
#include "bass/BASSStream.h"

#include <utility>

#include "bass/BASSAPI.h"

TBASSStream::TBASSStream(uint32_t AHandle) {
  if (AHandle == 0) return;
  try {
    FHandle = std::make_shared<std::atomic<uint32_t>>(AHandle);
  } catch (...) {
    BASS_StreamFree(AHandle);
    throw;
  }
}

TBASSStream& TBASSStream::operator=(TBASSStream&& AOther) noexcept {
  if (this != &AOther) {
    Free();
    FHandle = std::move(AOther.FHandle);
  }
  return *this;
}

uint32_t TBASSStream::Handle() const noexcept { return FHandle ? FHandle->load(std::memory_order_acquire) : 0; }

void TBASSStream::Free() noexcept {
  if (!FHandle) return;
  // The exchange gives the non-zero handle to one caller; a second Free, or one after MarkGone,
  // gets 0.
  if (const uint32_t Handle = FHandle->exchange(0, std::memory_order_acq_rel)) BASS_StreamFree(Handle);
}

void TBASSStream::MarkGone(const TBASSStreamLink& ALink) noexcept {
  if (const auto Handle = ALink.lock()) Handle->store(0, std::memory_order_release);
}
