// The CD track decoder, its factory (one CD decoder at a time unless the player forces it)
// and the file format of track URIs.
#pragma once

#include <cstdint>

#include "bass/BASSStream.h"
#include "bass/BASSTypes.h"
#include "sdk/apiDecoders.h"
#include "sdk/apiWrappers.FileFormat.h"

// One place in the module-wide open-decoder count: taken when no CD decoder is alive or being
// created (or in any case when forced), given back when its owner goes. Move-only: a creation
// holds it, then hands it to the decoder it made.
class TKELOCDDADecoderPlace {
 public:
  // Empty when the count is taken and AForce is false.
  static TKELOCDDADecoderPlace Reserve(bool AForce) noexcept;
  TKELOCDDADecoderPlace(TKELOCDDADecoderPlace&& AOther) noexcept : FHeld(AOther.FHeld) { AOther.FHeld = false; }
  TKELOCDDADecoderPlace& operator=(TKELOCDDADecoderPlace&&) = delete;
  ~TKELOCDDADecoderPlace();

  explicit operator bool() const noexcept { return FHeld; }

 private:
  explicit TKELOCDDADecoderPlace(bool AHeld) noexcept : FHeld(AHeld) {}

  bool FHeld;
};

// Owns its stream and its place in the open-decoder count; the stream is freed before the place
// is given back. Seeks with BASS_POS_SCAN.
class TKELOCDDADecoder : public TKELOCustomBASSDecoder {
 public:
  TKELOCDDADecoder(TKELOCDDADecoderPlace APlace, TBASSStream AStream);

  // Live CD decoders plus creations holding a place.
  static int32_t OpenDecoderCount() noexcept;

 protected:
  ~TKELOCDDADecoder() override;

 private:
  TKELOCDDADecoderPlace FPlace;
};

class TKELOCDDADecoderExtension : public TKELOImplements<TInterfacedObjectEx, IKELOExtensionAudioDecoderOld> {
 public:
  TKELOCDDADecoderExtension() noexcept = default;

  // S_OK with a decoder; E_FAIL for a name that is no track URI of a known drive or a track
  // BASSCD cannot open (reported through ErrorInfo); E_PENDING while another CD decoder is alive
  // or being created and Flags lacks KELO_DECODER_FLAG_FORCE_CREATE; E_UNEXPECTED when an
  // error is raised inside (the reservation is released in every case). A forced decoder on the
  // drive of a live one takes the drive's one stream: the older decoder reads nothing from then on.
  HRESULT KELO_CALL CreateDecoder(IKELOString* FileName, uint32_t Flags, IKELOErrorInfo* ErrorInfo,
                                  IKELOAudioDecoder** Decoder) noexcept override;

 protected:
  ~TKELOCDDADecoderExtension() override = default;
};

// "Compact Disk Digital Audio (CDDA)", "*.cda;", flags 1.
class TKELOCDDAFileFormat : public TKELOExtensionFileFormat {
 public:
  TKELOCDDAFileFormat();

 protected:
  ~TKELOCDDAFileFormat() override = default;
};
