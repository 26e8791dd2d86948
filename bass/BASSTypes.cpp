#include "bass/BASSTypes.h"

#include <algorithm>
#include <utility>

#include "bass/BASSAPI.h"
#include "sdk/apiWrappers.Core.h"

namespace {

// The largest byte count BASS_ChannelGetData's length holds in whole 4-byte frames; the bits above
// its 28 are flags that would ask for other data (floats, fixed point, an FFT).
constexpr int32_t LargestRead = 0x0FFFFFFC;

}  // namespace

TKELOCustomBASSDecoder::TKELOCustomBASSDecoder(TBASSStream AStream, bool AAccurateSeeking)
    : FAccurateSeeking(AAccurateSeeking), FStream(std::move(AStream)) {
  // The vendor's BASSCD refuses this attribute for a CD stream; the answer does not matter.
  BASS_ChannelSetAttribute(Handle(), BASS_ATTRIB_13001, 0.0f);
  UpdateDurationState();
}

TKELOCustomBASSDecoder::~TKELOCustomBASSDecoder() = default;

void TKELOCustomBASSDecoder::UpdateDurationState() noexcept {
  FDurationIsUndefined = Handle() != 0 && QueryTotalBytes() == 0;
}

KELOBool KELO_CALL TKELOCustomBASSDecoder::QueryFileInfo(IKELOFileInfo* Info) noexcept { return KELO_FALSE; }

KELOBool KELO_CALL TKELOCustomBASSDecoder::QueryStreamFormat(int32_t* SampleRate, int32_t* Channels,
                                                             int32_t* SampleFormat) noexcept {
  BASS_CHANNELINFO Info{};
  // BASS's own Boolean is passed on, as the decoder always has: 0, or its non-zero success.
  const KELOBool Answer = BASS_ChannelGetInfo(Handle(), &Info);
  if (Answer == KELO_FALSE) return Answer;
  if (SampleRate) *SampleRate = static_cast<int32_t>(Info.freq);
  if (Channels) *Channels = static_cast<int32_t>(Info.chans);
  if (SampleFormat) {
    if (Info.flags & BASS_SAMPLE_8BITS)
      *SampleFormat = KELO_SAMPLE_FORMAT_INT8;
    else if (Info.flags & BASS_SAMPLE_FLOAT)
      *SampleFormat = KELO_SAMPLE_FORMAT_FLOAT32;
    else
      *SampleFormat = KELO_SAMPLE_FORMAT_INT16;
  }
  return Answer;
}

KELOBool KELO_CALL TKELOCustomBASSDecoder::CanSeek() noexcept {
  return FDurationIsUndefined ? KELO_FALSE : KELO_TRUE;
}

KELOBool KELO_CALL TKELOCustomBASSDecoder::IsLiveSource() noexcept { return KELO_FALSE; }

int64_t KELO_CALL TKELOCustomBASSDecoder::QueryAvailableBytes() noexcept {
  if (FFinished.load(std::memory_order_relaxed) || Handle() == 0) return 0;
  if (FDurationIsUndefined) return 0x100000;
  return QueryTotalBytes() - QueryBytePosition();
}

int64_t KELO_CALL TKELOCustomBASSDecoder::QueryTotalBytes() noexcept {
  if (IsLiveSource()) return 0;
  // BASS's failure answer (all bits set) reads as -1 and becomes 0.
  return std::max<int64_t>(static_cast<int64_t>(BASS_ChannelGetLength(Handle(), BASS_POS_BYTE)), 0);
}

int64_t KELO_CALL TKELOCustomBASSDecoder::QueryBytePosition() noexcept {
  return static_cast<int64_t>(BASS_ChannelGetPosition(Handle(), BASS_POS_BYTE));
}

KELOBool KELO_CALL TKELOCustomBASSDecoder::SeekToBytePosition(int64_t Value) noexcept {
  const KELOBool Answer = BASS_ChannelSetPosition(Handle(), static_cast<uint64_t>(Value),
                                                  FAccurateSeeking ? BASS_POS_SCAN : BASS_POS_BYTE);
  if (Answer != KELO_FALSE) FFinished.store(false, std::memory_order_relaxed);
  return Answer;
}

int32_t KELO_CALL TKELOCustomBASSDecoder::ReadData(void* Buffer, int32_t Count) noexcept {
  if (Count <= 0 || FFinished.load(std::memory_order_relaxed)) return 0;
  // Straight into the player's buffer. BASS answers -1 both on failure and at the end.
  const int32_t Wanted = std::min(Count, LargestRead);
  const int32_t Written = static_cast<int32_t>(BASS_ChannelGetData(Handle(), Buffer, static_cast<uint32_t>(Wanted)));
  if (Written < 0) {
    FFinished.store(true, std::memory_order_relaxed);
    return 0;
  }
  return Written;
}

void ReportRefusedStream(IKELOErrorInfo* AErrorInfo) {
  if (!AErrorInfo) return;
  const int32_t Code = BASS_ErrorGetCode();
  if (Code == BASS_ERROR_FILEOPEN || Code == BASS_ERROR_FILEFORM) return;
  const TKELOPtr<IKELOString> Message = NewHostString(u"BASS Decoder: " + BASSErrorText(Code));
  AErrorInfo->RecordError(Code, Message.Get(), nullptr);
}
