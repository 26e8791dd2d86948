// The one owner of a BASS stream: move-only, frees the stream once. BASSCD may free a stream
// itself (a newer stream on the same drive with BASS_CONFIG_CD_FREEOLD); whoever knows that
// marks it gone through a TBASSStreamLink, and the owner then frees nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// Refers to a stream without owning it; outlives the owner harmlessly.
using TBASSStreamLink = std::weak_ptr<std::atomic<uint32_t>>;

class TBASSStream {
 public:
  TBASSStream() noexcept = default;
  // Takes AHandle over (0: no stream). Should the owner not be made, the stream is freed.
  explicit TBASSStream(uint32_t AHandle);
  TBASSStream(TBASSStream&& AOther) noexcept = default;
  TBASSStream& operator=(TBASSStream&& AOther) noexcept;
  TBASSStream(const TBASSStream&) = delete;
  TBASSStream& operator=(const TBASSStream&) = delete;
  ~TBASSStream() { Free(); }

  // The stream's handle; 0 when there is none, it was freed or it is gone.
  uint32_t Handle() const noexcept;
  // Whether the owner was given a stream, whatever became of it since.
  bool Opened() const noexcept { return FHandle != nullptr; }
  // Frees the stream, once; later calls do nothing.
  void Free() noexcept;

  TBASSStreamLink Link() const noexcept { return FHandle; }
  // The library freed the linked stream: its owner must not free it again.
  static void MarkGone(const TBASSStreamLink& ALink) noexcept;

 private:
  // Shared with the links; 0 once freed or gone. Atomic: the player may release a decoder on
  // one thread while a newer stream on the drive marks it gone on another.
  std::shared_ptr<std::atomic<uint32_t>> FHandle;
};
