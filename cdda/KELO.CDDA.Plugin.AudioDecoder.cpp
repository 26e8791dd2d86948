/*
 * Opens CD tracks as decode-only BASS streams and keeps a module-wide count that holds the player
 * to one CD decoder unless it forces another. CreateDecoder reserves a place before it opens the
 * stream, then moves both into the decoder. If anything fails in between, the local place gives
 * the count back as it goes out of scope.
 */
#include "cdda/KELO.CDDA.Plugin.AudioDecoder.h"

#include <atomic>
#include <utility>

#include "bass/BASSAPI.h"
#include "bass/BASSCDStream.h"
#include "cdda/KELO.CDDA.Helpers.h"
#include "sdk/apiWrappers.Boundary.h"
#include "sdk/apiWrappers.Core.h"

namespace {

// Changed only by atomic read-modify-write operations: the reservation's compare-exchange or
// forced increment, and the release of a place.
std::atomic<int32_t> OpenDecoders{0};

// FREEOLD lets a new stream replace the one its drive already has, which a forced creation relies
// on. With no retries and errors skipped, a damaged spot is passed over instead of being read
// again.
void SetBASSCDOptions() noexcept {
  BASS_SetConfig(BASS_CONFIG_CD_FREEOLD, 1);
  BASS_SetConfig(BASS_CONFIG_CD_RETRY, 0);
  BASS_SetConfig(BASS_CONFIG_CD_SKIPERROR, 1);
}

}  // namespace

TKELOCDDADecoderPlace TKELOCDDADecoderPlace::Reserve(bool AForce) noexcept {
  int32_t Expected = 0;
  // Test and reservation are one atomic step; with a separate load and store, two threads could
  // both see 0 and both go on.
  if (OpenDecoders.compare_exchange_strong(Expected, 1, std::memory_order_acq_rel)) return TKELOCDDADecoderPlace(true);
  if (!AForce) return TKELOCDDADecoderPlace(false);
  // A forced place counts on top: beside one live decoder the count becomes 2, and unforced
  // requests are refused until both are gone.
  OpenDecoders.fetch_add(1, std::memory_order_acq_rel);
  return TKELOCDDADecoderPlace(true);
}

TKELOCDDADecoderPlace::~TKELOCDDADecoderPlace() {
  // A moved-from place no longer holds, so a reservation passed along to a decoder is subtracted
  // once.
  if (FHeld) OpenDecoders.fetch_sub(1, std::memory_order_acq_rel);
}

TKELOCDDADecoder::TKELOCDDADecoder(TKELOCDDADecoderPlace APlace, TBASSStream AStream)
    : TKELOCustomBASSDecoder(std::move(AStream), true), FPlace(std::move(APlace)) {}

// The stream is freed before the place is given back, so the next creation never meets a stream
// still open.
TKELOCDDADecoder::~TKELOCDDADecoder() { FreeStream(); }

int32_t TKELOCDDADecoder::OpenDecoderCount() noexcept { return OpenDecoders.load(std::memory_order_acquire); }

HRESULT KELO_CALL TKELOCDDADecoderExtension::CreateDecoder(IKELOString* FileName, uint32_t Flags,
                                                          IKELOErrorInfo* ErrorInfo,
                                                          IKELOAudioDecoder** Decoder) noexcept {
  if (!Decoder) return E_POINTER;
  *Decoder = nullptr;
  return KELOGuard([&]() -> HRESULT {
    const auto Address = TKELOCDDAHelper::DecodeFileURI(HostStringToText(FileName));
    if (!Address) return E_FAIL;
    EnsureBASSStarted();
    SetBASSCDOptions();
    auto Place = TKELOCDDADecoderPlace::Reserve((Flags & KELO_DECODER_FLAG_FORCE_CREATE) != 0);
    if (!Place) return E_PENDING;
    TBASSStream Stream =
        OpenCDStream(static_cast<uint32_t>(Address->Disk), static_cast<uint32_t>(Address->Track), BASS_STREAM_DECODE);
    if (!Stream.Opened()) {
      ReportRefusedStream(ErrorInfo);
      return E_FAIL;
    }
    HandOut(Make<TKELOCDDADecoder>(std::move(Place), std::move(Stream)), Decoder);
    return S_OK;
  });
}

TKELOCDDAFileFormat::TKELOCDDAFileFormat()
    : TKELOExtensionFileFormat(u"Compact Disk Digital Audio (CDDA)", std::u16string(TKELOCDDAHelper::FileExtList), 1) {}
