// Audio decoders, decoder factories and file formats.
#pragma once

#include "sdk/apiFileManager.h"
#include "sdk/apiObjects.h"

// Sample-format codes of QueryStreamFormat.
constexpr int32_t KELO_SAMPLE_FORMAT_INT8 = 1;
constexpr int32_t KELO_SAMPLE_FORMAT_INT16 = 2;
// The codes only name a format and are not sample widths: 5 stands for samples of 4 bytes, while 2
// stands for samples of 2 bytes.
constexpr int32_t KELO_SAMPLE_FORMAT_FLOAT32 = 5;

// Sizes and positions are bytes of decoded PCM.
struct IKELOAudioDecoder : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOAudioDec");
  virtual KELOBool KELO_CALL QueryFileInfo(IKELOFileInfo* Info) noexcept = 0;                                        // 3
  // These three values turn byte counts into time: 16-bit stereo at 44100 Hz takes 44100 * 2 * 2 =
  // 176400 bytes a second.
  virtual KELOBool KELO_CALL QueryStreamFormat(int32_t* SampleRate, int32_t* Channels, int32_t* SampleFormat) noexcept = 0;  // 4
  virtual KELOBool KELO_CALL CanSeek() noexcept = 0;                                                                 // 5
  virtual KELOBool KELO_CALL IsLiveSource() noexcept = 0;                                                            // 6
  // An int32_t would overflow after about 3.4 hours of 16-bit stereo at 44100 Hz, so keep sums and
  // differences of these values in 64 bits.
  virtual int64_t KELO_CALL QueryAvailableBytes() noexcept = 0;                                                      // 7
  virtual int64_t KELO_CALL QueryTotalBytes() noexcept = 0;                                                          // 8
  virtual int64_t KELO_CALL QueryBytePosition() noexcept = 0;                                                        // 9
  // A multiple of the frame size keeps the channels in step: with 4-byte frames, position 6 lies
  // inside the second frame, and 4 is its start.
  virtual KELOBool KELO_CALL SeekToBytePosition(int64_t Value) noexcept = 0;                                         // 10
  virtual int32_t KELO_CALL ReadData(void* Buffer, int32_t Count) noexcept = 0;                                      // 11
};

// CreateDecoder flag: open even while another decoder of this factory is alive.
constexpr uint32_t KELO_DECODER_FLAG_FORCE_CREATE = 0x1000;

struct IKELOExtensionAudioDecoderOld : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOExtAudioDecO");
  // The decoder comes back as a counted reference that the receiver must release. Flags is a bit
  // mask, so KELO_DECODER_FLAG_FORCE_CREATE is tested with & and not with ==.
  virtual HRESULT KELO_CALL CreateDecoder(IKELOString* FileName, uint32_t Flags, IKELOErrorInfo* ErrorInfo,
                                          IKELOAudioDecoder** Decoder) noexcept = 0;  // 3
};

// Service identifier under which decoder factories are registered.
struct IKELOServiceAudioDecoders : IUnknown {
  // Adds no slots to those of IUnknown; the type exists to carry this IID.
  static constexpr TGUID IID = KELOIID("KELOSrvAudioDec");
};

struct IKELOExtensionFileFormat : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOExtFileFmt");
  virtual HRESULT KELO_CALL GetDescription(IKELOString** S) noexcept = 0;  // 3
  virtual HRESULT KELO_CALL GetExtList(IKELOString** S) noexcept = 0;      // 4
  virtual HRESULT KELO_CALL GetFlags(uint32_t* Flags) noexcept = 0;        // 5
};

// Service identifier under which file formats are registered.
struct IKELOServiceFileFormats : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOSrvFileFmts");
};
