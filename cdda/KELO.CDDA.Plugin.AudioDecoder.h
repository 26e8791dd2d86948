// The CD track decoder, its factory (one CD decoder at a time unless the player forces it)
// and the file format of track URIs.
#pragma once

#include <cstdint>

#include "bass/BASSTypes.h"
#include "sdk/apiDecoders.h"
#include "sdk/apiWrappers.FileFormat.h"

// Counts itself in the module-wide open-decoder count from construction until its stream is
// freed. Seeks with BASS_POS_SCAN.
class TKELOCDDADecoder : public TKELOCustomBASSDecoder {
 public:
  explicit TKELOCDDADecoder(uint32_t AHandle);

  // Live CD decoders plus creations between their reservation and its release.
  static int32_t OpenDecoderCount() noexcept;

 protected:
  ~TKELOCDDADecoder() override;
};

class TKELOCDDADecoderExtension
    : public TKELOImplements<TKELOCustomBASSDecoderExtension, IKELOExtensionAudioDecoderOld> {
 public:
  TKELOCDDADecoderExtension() noexcept = default;

  // S_OK with a decoder; E_FAIL for a name that is no track URI of a known drive or a track
  // BASSCD cannot open (reported through ErrorInfo); E_PENDING while another CD decoder is alive
  // or being created and Flags lacks KELO_DECODER_FLAG_FORCE_CREATE; E_UNEXPECTED when an
  // error is raised inside (the reservation is released in every case).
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
