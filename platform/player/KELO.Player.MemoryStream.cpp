/*
 * Holds a byte stream in memory, with one position shared by reading and writing. Seek may put the
 * position beyond the end; Read then yields nothing, and Write first grows the data to reach it.
 * Sizes and positions are kept within half the range of size_t, which lets the bounds checks work
 * without overflow. Each method locks FLock for itself, so a Seek followed by a Read is not one
 * atomic step.
 */
#include "platform/player/KELO.Player.MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "sdk/apiWrappers.Boundary.h"

namespace {

// A size or position the stream can hold (an int32 Read result limits reads, not the size).
bool Representable(int64_t Value) {
  // On a 64-bit platform the limit equals the largest int64_t, so only negative values are
  // refused; with a 32-bit size_t it is 2147483647.
  return Value >= 0 && static_cast<uint64_t>(Value) <= std::numeric_limits<size_t>::max() / 2;
}

}  // namespace

TPlayerMemoryStream::TPlayerMemoryStream(std::shared_ptr<TPlayerFaults> AFaults)
    : TKELOImplements(TPlayerObjectKind::MemoryStream, std::move(AFaults)) {}

TKELOPtr<TPlayerMemoryStream> TPlayerMemoryStream::Create() { return Make<TPlayerMemoryStream>(); }

std::string TPlayerMemoryStream::Bytes() const {
  std::lock_guard Guard(FLock);
  return std::string(FData.begin(), FData.end());
}

int64_t KELO_CALL TPlayerMemoryStream::GetSize() noexcept {
  std::lock_guard Guard(FLock);
  return static_cast<int64_t>(FData.size());
}

HRESULT KELO_CALL TPlayerMemoryStream::SetSize(int64_t Size) noexcept {
  if (!Representable(Size)) return E_INVALIDARG;
  return KELOGuard([&]() -> HRESULT {
    std::lock_guard Guard(FLock);
    FData.resize(static_cast<size_t>(Size));
    // Shrinking pulls a position beyond the new end back to it; growing leaves the position alone.
    FPosition = std::min(FPosition, FData.size());
    return S_OK;
  });
}

int64_t KELO_CALL TPlayerMemoryStream::GetPosition() noexcept {
  std::lock_guard Guard(FLock);
  return static_cast<int64_t>(FPosition);
}

HRESULT KELO_CALL TPlayerMemoryStream::Seek(int64_t Offset, int32_t Mode) noexcept {
  std::lock_guard Guard(FLock);
  int64_t Origin = 0;
  switch (Mode) {
    case KELO_SEEK_BEGIN: Origin = 0; break;
    case KELO_SEEK_CURRENT: Origin = static_cast<int64_t>(FPosition); break;
    case KELO_SEEK_END: Origin = static_cast<int64_t>(FData.size()); break;
    default: return E_INVALIDARG;
  }
  // Only a positive Offset can overflow, since Origin is never negative. The test has to come
  // before the addition, because signed overflow is undefined.
  if ((Offset > 0 && Origin > std::numeric_limits<int64_t>::max() - Offset)) return E_INVALIDARG;
  const int64_t Target = Origin + Offset;
  // Past the end is allowed (a later write fills the gap with zeros); before the start is not.
  if (!Representable(Target)) return E_INVALIDARG;
  FPosition = static_cast<size_t>(Target);
  return S_OK;
}

int32_t KELO_CALL TPlayerMemoryStream::Read(void* Buffer, uint32_t Count) noexcept {
  if (!Buffer) return 0;
  std::lock_guard Guard(FLock);
  if (FPosition >= FData.size()) return 0;
  // The result is an int32_t, so one call reads at most 2147483647 bytes, whatever Count asks for.
  const size_t Wanted = std::min<size_t>(Count, std::numeric_limits<int32_t>::max());
  // With 10 bytes, position 8 and Count 5, this takes 2 bytes and moves to 10; the next Read
  // returns 0.
  const size_t Taken = std::min(Wanted, FData.size() - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, Taken);
  FPosition += Taken;
  return static_cast<int32_t>(Taken);
}

HRESULT KELO_CALL TPlayerMemoryStream::Write(void* Buffer, uint32_t Count, uint32_t* Written) noexcept {
  if (Written) *Written = 0;
  if (!Buffer && Count > 0) return E_POINTER;
  return KELOGuard([&]() -> HRESULT {
    std::lock_guard Guard(FLock);
    if (Count > 0) {
      // Written as a subtraction because FPosition + Count could wrap; FPosition itself never
      // exceeds half the range.
      if (Count > std::numeric_limits<size_t>::max() / 2 - FPosition) return E_INVALIDARG;
      // With 3 bytes and position 5, writing 2 bytes grows the data to 7, and bytes 3 and 4 form
      // the gap. Data behind the written range is kept.
      if (FData.size() < FPosition + Count) FData.resize(FPosition + Count);
      std::memcpy(FData.data() + FPosition, Buffer, Count);
      FPosition += Count;
    }
    if (Written) *Written = Count;
    return S_OK;
  });
}

void* KELO_CALL TPlayerMemoryStream::GetData() noexcept {
  std::lock_guard Guard(FLock);
  // An empty vector may have no storage; the bytes of an empty stream are still a valid pointer.
  if (FData.capacity() == 0) FData.reserve(1);
  // The pointer holds only until a Write or SetSize reallocates the vector, and the caller uses it
  // without FLock.
  return FData.data();
}
