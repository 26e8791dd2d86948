#include "cdda/KELO.CDDA.Plugin.AudioDecoder.h"

#include <atomic>

#include "bass/BASSAPI.h"
#include "bass/KELO.CDDA.BassCD.h"
#include "cdda/KELO.CDDA.Helpers.h"
#include "sdk/apiWrappers.Boundary.h"
#include "sdk/apiWrappers.Core.h"

namespace {

// Changed only by atomic read-modify-write operations: the reservation's compare-exchange,
// the forced increment, the decoder's increment, and the two decrements.
std::atomic<int32_t> OpenDecoders{0};

// One unit of the open-decoder count held by a creation in progress: taken when no CD decoder
// is alive or being created (or in any case when forced), given back however the creation ends.
class TDecoderReservation {
 public:
  explicit TDecoderReservation(bool AForce) noexcept : FHeld(TryReserve(AForce)) {}
  TDecoderReservation(const TDecoderReservation&) = delete;
  TDecoderReservation& operator=(const TDecoderReservation&) = delete;
  ~TDecoderReservation() {
    if (FHeld) OpenDecoders.fetch_sub(1, std::memory_order_acq_rel);
  }

  bool Held() const noexcept { return FHeld; }

 private:
  static bool TryReserve(bool AForce) noexcept {
    int32_t Expected = 0;
    if (OpenDecoders.compare_exchange_strong(Expected, 1, std::memory_order_acq_rel)) return true;
    if (!AForce) return false;
    OpenDecoders.fetch_add(1, std::memory_order_acq_rel);
    return true;
  }

  const bool FHeld;
};

// Counts a decoder before its base constructor runs, so it is counted for its whole life.
uint32_t CountDecoder(uint32_t AHandle) noexcept {
  OpenDecoders.fetch_add(1, std::memory_order_acq_rel);
  return AHandle;
}

void SetBASSCDOptions() noexcept {
  BASS_SetConfig(BASS_CONFIG_CD_FREEOLD, 1);
  BASS_SetConfig(BASS_CONFIG_CD_RETRY, 0);
  BASS_SetConfig(BASS_CONFIG_CD_SKIPERROR, 1);
}

}  // namespace

TKELOCDDADecoder::TKELOCDDADecoder(uint32_t AHandle) : TKELOCustomBASSDecoder(CountDecoder(AHandle), true) {}

// The stream is freed before the count drops, so the next creation never meets a stream still open.
TKELOCDDADecoder::~TKELOCDDADecoder() {
  FreeChannel();
  OpenDecoders.fetch_sub(1, std::memory_order_acq_rel);
}

int32_t TKELOCDDADecoder::OpenDecoderCount() noexcept { return OpenDecoders.load(std::memory_order_acquire); }

HRESULT KELO_CALL TKELOCDDADecoderExtension::CreateDecoder(IKELOString* FileName, uint32_t Flags,
                                                          IKELOErrorInfo* ErrorInfo,
                                                          IKELOAudioDecoder** Decoder) noexcept {
  if (!Decoder) return E_POINTER;
  *Decoder = nullptr;
  return KELOGuard([&]() -> HRESULT {
    int32_t Disk = 0;
    int32_t Track = 0;
    if (!TKELOCDDAHelper::DecodeFileURI(HostStringToText(FileName), Disk, Track)) return E_FAIL;
    EnsureBASSStarted();
    SetBASSCDOptions();

    const TDecoderReservation Reservation((Flags & KELO_DECODER_FLAG_FORCE_CREATE) != 0);
    if (!Reservation.Held()) return E_PENDING;

    HRESULT Result = E_FAIL;
    const uint32_t Handle =
        BASS_CD_StreamCreate(static_cast<uint32_t>(Disk), static_cast<uint32_t>(Track), BASS_STREAM_DECODE);
    if (!CheckStreamHandle(Handle, ErrorInfo, Result)) return Result;
    TKELOPtr<TKELOCDDADecoder> Created;
    try {
      Created = Make<TKELOCDDADecoder>(Handle);
    } catch (...) {
      // The decoder never took the stream over.
      BASS_StreamFree(Handle);
      throw;
    }
    HandOut(Created, Decoder);
    return Result;
  });
}

TKELOCDDAFileFormat::TKELOCDDAFileFormat()
    : TKELOExtensionFileFormat(u"Compact Disk Digital Audio (CDDA)", std::u16string(TKELOCDDAHelper::FileExtList), 1) {}
