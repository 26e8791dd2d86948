// The MusicBrainz lookup: asks the web service (version 2, XML) through the player's HTTP client
// for the releases holding a disc, then for the first of them with its recordings, and fills the
// disc's artist, album, date and tracks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cdda/KELO.CDDA.Classes.h"
#include "runtime/KELO.Runtime.XML.h"
#include "sdk/apiInternet.h"
#include "sdk/apiWrappers.Object.h"

// Receives the end of one transfer; only the error object is kept.
class TKELOMusicBrainzAnswerHandler : public TKELOImplements<TInterfacedObjectEx, IKELOHTTPClientEvents> {
 public:
  // Every answer is accepted as the service proposes.
  void KELO_CALL OnAccept(IKELOString* ContentType, int64_t ContentSize, KELOBool* Allow) noexcept override;
  void KELO_CALL OnComplete(IKELOErrorInfo* ErrorInfo, KELOBool Canceled) noexcept override;
  void KELO_CALL OnProgress(int64_t Downloaded, int64_t Total) noexcept override;

  // Whether OnComplete reported an error.
  bool Failed() const noexcept { return static_cast<bool>(FErrorInfo); }

 protected:
  ~TKELOMusicBrainzAnswerHandler() override = default;

 private:
  TKELOPtr<IKELOErrorInfo> FErrorInfo;
};

// No state: every call makes its own transfers, so one object serves any number of callers.
class TKELOMusicBrainzDB {
 public:
  // The web service, scheme and host; fixed.
  static constexpr std::u16string_view BaseAddress = u"https://musicbrainz.org";

  // Reads ADisk's MusicBrainz identifier and fills its artist, album, date and tracks. True
  // when the service answered: a disc answer without release, or the service's "not found",
  // is an answer (ADisk keeps no track). False when a transfer failed or an answer was no
  // answer of the service (not a well-formed document rooted in "metadata" or "error"), and
  // when a listed release cannot be fetched.
  bool FetchDiskInfo(TKELOCompactDisk& ADisk);
  // Fills ADisk from the release: its tracks come from the medium at AMediumPosition (the one
  // holding the disc; 0 when not known): the medium of that position, else the one at that place
  // in the release's list, else the first; a release that lists tracks always gives some. True
  // when the release request succeeded; false without a request for an identifier that
  // IsReleaseID refuses.
  bool FetchReleaseInfo(const std::u16string& AReleaseID, TKELOCompactDisk& ADisk, int32_t AMediumPosition = 0);

  // Whether AText has the form of the service's release identifiers: 36 characters, hex digits
  // in groups of 8, 4, 4, 4 and 12 joined by "-".
  static bool IsReleaseID(std::u16string_view AText);

  // Every byte of the UTF-8 form outside A-Z, a-z, 0-9 and "-._~" as "%XX"; a valid disc or
  // release identifier is unchanged.
  static std::u16string PercentEncode(std::u16string_view AText);

 private:
  // One synchronous transfer: the answer's document, or none when the transfer failed or
  // brought no answer of the service.
  std::unique_ptr<TKELOXMLDocument> Request(const std::u16string& AURL);
};
