// A decoder over any BASS decoding channel, and the report of a channel BASS refused.
#pragma once

#include <atomic>
#include <cstdint>

#include "bass/BASSStream.h"
#include "sdk/apiDecoders.h"
#include "sdk/apiWrappers.Object.h"

// Owns its channel and frees it when destroyed. Sizes, positions and seeks are BASS's own byte
// counts: the decoder keeps no position, copies nothing and allocates nothing. The slots call
// each other virtually, so a subclass that overrides one changes the others. They call only
// BASS's C functions and each other (all noexcept), so nothing can be raised in them.
// A stream BASS freed on its own (a newer stream on the drive) answers as a failed stream does:
// reads 0 and finished, size 0, position -1; releasing the decoder then frees nothing.
class TKELOCustomBASSDecoder : public TKELOImplements<TInterfacedObjectEx, IKELOAudioDecoder> {
 public:
  TKELOCustomBASSDecoder(TBASSStream AStream, bool AAccurateSeeking);

  KELOBool KELO_CALL QueryFileInfo(IKELOFileInfo* Info) noexcept override;
  KELOBool KELO_CALL QueryStreamFormat(int32_t* SampleRate, int32_t* Channels, int32_t* SampleFormat) noexcept override;
  KELOBool KELO_CALL CanSeek() noexcept override;
  KELOBool KELO_CALL IsLiveSource() noexcept override;
  int64_t KELO_CALL QueryAvailableBytes() noexcept override;
  int64_t KELO_CALL QueryTotalBytes() noexcept override;
  int64_t KELO_CALL QueryBytePosition() noexcept override;
  KELOBool KELO_CALL SeekToBytePosition(int64_t Value) noexcept override;
  int32_t KELO_CALL ReadData(void* Buffer, int32_t Count) noexcept override;

 protected:
  ~TKELOCustomBASSDecoder() override;

  // Frees the stream now (once); a subclass whose destruction must follow the freeing calls it.
  void FreeStream() noexcept { FStream.Free(); }

  uint32_t Handle() const noexcept { return FStream.Handle(); }

 private:
  void UpdateDurationState() noexcept;

  // Seeks pass BASS_POS_SCAN.
  const bool FAccurateSeeking;
  // The stream reported length 0: not seekable, size not reported.
  bool FDurationIsUndefined = false;
  // A read failed or hit the end; cleared by a successful seek. The player may call from
  // any of its threads, hence atomic (relaxed: it orders nothing else).
  std::atomic<bool> FFinished{false};
  TBASSStream FStream;
};

// Reports a stream BASS refused through AErrorInfo (when given) as "BASS Decoder: " and BASS's
// error text, with BASS's code (the thread's last), except for codes 2 and 41. Raises when the
// host cannot make the message string.
void ReportRefusedStream(IKELOErrorInfo* AErrorInfo);
