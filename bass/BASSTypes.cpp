#include "bass/BASSTypes.h"

#include <algorithm>

#include "bass/BASSAPI.h"
#include "sdk/apiWrappers.Core.h"

TKELOCustomBASSDecoder::TKELOCustomBASSDecoder(uint32_t AHandle, bool AAccurateSeeking)
    : FAccurateSeeking(AAccurateSeeking), FHandle(AHandle) {
  BASS_ChannelSetAttribute(FHandle, BASS_ATTRIB_13001, 0.0f);
  UpdateDurationState();
}

TKELOCustomBASSDecoder::~TKELOCustomBASSDecoder() { FreeChannel(); }

void TKELOCustomBASSDecoder::FreeChannel() noexcept {
  if (FHandle == 0) return;
  BASS_StreamFree(FHandle);
  FHandle = 0;
}

void TKELOCustomBASSDecoder::UpdateDurationState() noexcept {
  FDurationIsUndefined = FHandle != 0 && QueryTotalBytes() == 0;
}

KELOBool KELO_CALL TKELOCustomBASSDecoder::QueryFileInfo(IKELOFileInfo* Info) noexcept { return KELO_FALSE; }

KELOBool KELO_CALL TKELOCustomBASSDecoder::QueryStreamFormat(int32_t* SampleRate, int32_t* Channels,
                                                             int32_t* SampleFormat) noexcept {
  BASS_CHANNELINFO Info{};
  const int32_t Answer = BASS_ChannelGetInfo(FHandle, &Info);
  if (Answer == 0) return Answer;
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
  if (FFinished.load(std::memory_order_relaxed)) return 0;
  if (FDurationIsUndefined) return 0x100000;
  return QueryTotalBytes() - QueryBytePosition();
}

int64_t KELO_CALL TKELOCustomBASSDecoder::QueryTotalBytes() noexcept {
  if (IsLiveSource()) return 0;
  // BASS's failure answer (all bits set) reads as -1 and becomes 0.
  return std::max<int64_t>(static_cast<int64_t>(BASS_ChannelGetLength(FHandle, BASS_POS_BYTE)), 0);
}

int64_t KELO_CALL TKELOCustomBASSDecoder::QueryBytePosition() noexcept {
  return static_cast<int64_t>(BASS_ChannelGetPosition(FHandle, BASS_POS_BYTE));
}

KELOBool KELO_CALL TKELOCustomBASSDecoder::SeekToBytePosition(int64_t Value) noexcept {
  const int32_t Answer = BASS_ChannelSetPosition(FHandle, static_cast<uint64_t>(Value),
                                                 FAccurateSeeking ? BASS_POS_SCAN : BASS_POS_BYTE);
  if (Answer != 0) FFinished.store(false, std::memory_order_relaxed);
  return Answer;
}

int32_t KELO_CALL TKELOCustomBASSDecoder::ReadData(void* Buffer, int32_t Count) noexcept {
  if (Count <= 0 || FFinished.load(std::memory_order_relaxed)) return 0;
  // Straight into the player's buffer. BASS answers -1 both on failure and at the end.
  const int32_t Written = static_cast<int32_t>(BASS_ChannelGetData(FHandle, Buffer, static_cast<uint32_t>(Count)));
  if (Written < 0) {
    FFinished.store(true, std::memory_order_relaxed);
    return 0;
  }
  return Written;
}

bool TKELOCustomBASSDecoderExtension::CheckStreamHandle(uint32_t AHandle, IKELOErrorInfo* ErrorInfo,
                                                        HRESULT& Result) {
  const bool Success = AHandle != 0;
  if (!Success && ErrorInfo) {
    const int32_t Code = BASS_ErrorGetCode();
    if (Code != BASS_ERROR_FILEOPEN && Code != BASS_ERROR_FILEFORM) {
      const TKELOPtr<IKELOString> Message = NewHostString(u"BASS Decoder: " + BASSErrorText(Code));
      ErrorInfo->RecordError(Code, Message.Get(), nullptr);
    }
  }
  Result = Success ? S_OK : E_FAIL;
  return Success;
}
