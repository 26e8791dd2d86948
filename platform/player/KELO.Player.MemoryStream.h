// The host memory stream: a growable byte buffer with a position.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/player/KELO.Player.LiveObjects.h"
#include "sdk/apiObjects.h"

// Seek origins of IKELOStream.Seek.
constexpr int32_t KELO_SEEK_BEGIN = 0;
constexpr int32_t KELO_SEEK_CURRENT = 1;
constexpr int32_t KELO_SEEK_END = 2;

class TPlayerMemoryStream : public TKELOImplements<TPlayerHostObject, IKELOMemoryStream> {
 public:
  explicit TPlayerMemoryStream(std::shared_ptr<TPlayerFaults> AFaults = nullptr);
  static TKELOPtr<TPlayerMemoryStream> Create();

  std::string Bytes() const;

  // IKELOStream
  int64_t KELO_CALL GetSize() noexcept override;                                              // 3
  HRESULT KELO_CALL SetSize(int64_t Size) noexcept override;                                  // 4
  int64_t KELO_CALL GetPosition() noexcept override;                                          // 5
  HRESULT KELO_CALL Seek(int64_t Offset, int32_t Mode) noexcept override;                     // 6
  int32_t KELO_CALL Read(void* Buffer, uint32_t Count) noexcept override;                     // 7
  HRESULT KELO_CALL Write(void* Buffer, uint32_t Count, uint32_t* Written) noexcept override;  // 8
  // IKELOMemoryStream: the bytes (never null; valid until the next change of size).
  void* KELO_CALL GetData() noexcept override;  // 9

 protected:
  ~TPlayerMemoryStream() override = default;

 private:
  mutable std::mutex FLock;
  std::vector<uint8_t> FData;
  size_t FPosition = 0;
};
