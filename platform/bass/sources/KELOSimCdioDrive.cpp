#include "platform/bass/sources/KELOSimCdioDrive.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include "platform/bass/exports/KELOSimBASS.h"
#include "platform/bass/emulation/KELOSimText.h"
#include "platform/bass/image/KELOImageCDTextPacks.h"
#include "platform/bass/image/KELOImageLibcdioLog.h"

namespace {

constexpr int32_t SectorBytes = CDIO_CD_FRAMESIZE_RAW;  // 2352
constexpr int32_t LeadIn = CDIO_PREGAP_SECTORS;         // 150: frame addresses are sector numbers + 150
// Sectors one read fetches: drives take at most about 64 KiB per command.
constexpr uint32_t DeviceReadSectors = 26;
// How often a machine's drive is asked whether its disc changed.
constexpr std::chrono::milliseconds DeviceCheckInterval{1000};

std::shared_ptr<const std::string> Shared(std::string Text) {
  return std::make_shared<const std::string>(std::move(Text));
}

std::string Trimmed(const char* Text) {
  std::string Result = Text ? Text : "";
  while (!Result.empty() && Result.back() == ' ') Result.pop_back();
  return Result;
}

}  // namespace

class TKELOSimCdioHandle {
 public:
  // Null, with libcdio's reason in Message, when the source cannot be opened.
  static std::shared_ptr<TKELOSimCdioHandle> Open(const std::string& Source, driver_id_t Driver, std::string& Message) {
    KELOQuietLibcdio();
    KELOTakeLibcdioMessages();
    CdIo_t* Handle = cdio_open(Source.c_str(), Driver);
    if (!Handle) {
      const std::string Said = KELOTakeLibcdioMessages();
      Message = Said.empty() ? "libcdio cannot open it" : "libcdio: " + Said;
      return nullptr;
    }
    return std::shared_ptr<TKELOSimCdioHandle>(new TKELOSimCdioHandle(Handle, Source));
  }

  ~TKELOSimCdioHandle() { cdio_destroy(FHandle); }
  TKELOSimCdioHandle(const TKELOSimCdioHandle&) = delete;
  TKELOSimCdioHandle& operator=(const TKELOSimCdioHandle&) = delete;

  CdIo_t* Get() const { return FHandle; }
  const std::string& Source() const { return FSource; }
  std::mutex& Lock() { return FLock; }

 private:
  TKELOSimCdioHandle(CdIo_t* Handle, std::string Source) : FHandle(Handle), FSource(std::move(Source)) {}

  CdIo_t* FHandle;
  std::string FSource;
  std::mutex FLock;
};

namespace {

// ---- Table of contents -----------------------------------------------------------------------

// Where a track's audio lies in its source (sector numbers without the lead-in); the track's
// sectors past them are silence.
struct TTrackExtent {
  int32_t First = 0;
  uint32_t Sectors = 0;
};

// A disc as the source holds it: the TOC as the disc is pressed and each track's extent.
struct TSourceDisc {
  TKELOSimTOC TOC;
  std::vector<TTrackExtent> Extents;
};

// The disc as libcdio reports it; no tracks when it cannot.
TSourceDisc ReportedDisc(CdIo_t* Handle) {
  TSourceDisc Disc;
  const track_t First = cdio_get_first_track_num(Handle);
  const track_t Count = cdio_get_num_tracks(Handle);
  if (First == CDIO_INVALID_TRACK || Count == CDIO_INVALID_TRACK || Count == 0 || First + Count - 1 > 99) return {};
  Disc.TOC.FirstTrack = First;
  for (track_t Track = First; Track < First + Count; ++Track) {
    const lsn_t Start = cdio_get_track_lsn(Handle, Track);
    if (Start == CDIO_INVALID_LSN || Start < 0) return {};
    Disc.TOC.TrackStarts.push_back(Start + LeadIn);
    Disc.TOC.DataTracks.push_back(cdio_get_track_format(Handle, Track) != TRACK_FORMAT_AUDIO);
  }
  const lsn_t LeadOut = cdio_get_track_lsn(Handle, CDIO_CDROM_LEADOUT_TRACK);
  if (LeadOut == CDIO_INVALID_LSN) return {};
  Disc.TOC.LeadOut = LeadOut + LeadIn;
  for (size_t Index = 0; Index < Count; ++Index) {
    const int32_t Start = Disc.TOC.TrackStarts[Index];
    const int32_t Next = Index + 1 < Count ? Disc.TOC.TrackStarts[Index + 1] : Disc.TOC.LeadOut;
    Disc.Extents.push_back({Start - LeadIn, static_cast<uint32_t>(std::max(Next - Start, 0))});
  }
  return Disc;
}

// ---- CD-Text ---------------------------------------------------------------------------------

// libcdio gives the texts in UTF-8; BASSCD hands them on in the ANSI code page.
std::string GenreOf(const cdtext_t* Text) {
  if (const char* Value = cdtext_get_const(Text, CDTEXT_FIELD_GENRE, 0); Value && *Value)
    return KELOSimAnsiOfUTF8(Value);
  // Held as a number until it is known to name a genre: a disc may give any code.
  const int Code = cdtext_get_genre(Text);
  const char* Name = Code > 0 ? KELOImageGenreName(static_cast<uint32_t>(Code)) : nullptr;
  return Name ? Name : "";
}

// The disc's CD-Text as libcdio holds it: the disc's values, then each track's by its own number.
std::vector<TKELOSimCDTextItem> CDTextItems(CdIo_t* Handle, const TKELOSimTOC& TOC) {
  struct TField {
    const char* Tag;
    cdtext_field_t Field;
  };
  static constexpr TField Numbered[] = {
      {"TITLE", CDTEXT_FIELD_TITLE},       {"PERFORMER", CDTEXT_FIELD_PERFORMER}, {"SONGWRITER", CDTEXT_FIELD_SONGWRITER},
      {"COMPOSER", CDTEXT_FIELD_COMPOSER}, {"ARRANGER", CDTEXT_FIELD_ARRANGER},   {"MESSAGE", CDTEXT_FIELD_MESSAGE}};
  std::vector<TKELOSimCDTextItem> Items;
  const cdtext_t* Text = cdio_get_cdtext(Handle);
  if (!Text) return Items;
  const auto Add = [&](const char* Tag, int32_t Track, cdtext_field_t Field) {
    const char* Value = cdtext_get_const(Text, Field, static_cast<track_t>(Track));
    if (Value && *Value) Items.push_back({Tag, Track, KELOSimAnsiOfUTF8(Value)});
  };
  for (const TField& Field : Numbered) Add(Field.Tag, 0, Field.Field);
  if (std::string Genre = GenreOf(Text); !Genre.empty()) Items.push_back({"GENRE", 0, std::move(Genre)});
  Add("UPC", 0, CDTEXT_FIELD_UPC_EAN);
  Add("DISCID", 0, CDTEXT_FIELD_DISCID);
  for (size_t Index = 0; Index < TOC.TrackStarts.size(); ++Index) {
    const int32_t Track = TOC.FirstTrack + static_cast<int32_t>(Index);
    for (const TField& Field : Numbered) Add(Field.Tag, Track, Field.Field);
    Add("ISRC", Track, CDTEXT_FIELD_ISRC);
  }
  return Items;
}

// ---- The source --------------------------------------------------------------------------

// A disc as libcdio read it when it was opened; it does not change afterwards. Sectors of a track
// past its extent in the source are the silence the disc has there.
class TKELOSimCdioSource final : public TKELOSimDiscSource {
 public:
  // Reads the table of contents and the CD-Text through Handle.
  explicit TKELOSimCdioSource(std::shared_ptr<TKELOSimCdioHandle> Handle) : FHandle(std::move(Handle)) {
    std::lock_guard Guard(FHandle->Lock());
    CdIo_t* Source = FHandle->Get();
    TSourceDisc Disc = ReportedDisc(Source);
    if (Disc.TOC.TrackStarts.empty() || !KELOSimValidTOC(Disc.TOC)) return;
    FTOC = std::move(Disc.TOC);
    FExtents = std::move(Disc.Extents);
    FCDText = CDTextItems(Source, FTOC);
  }

  const TKELOSimTOC& TOC() const override { return FTOC; }
  std::vector<TKELOSimCDTextItem> CDText() const override { return FCDText; }
  uint32_t ReadSize() const override { return DeviceReadSectors; }

  bool ReadSectors(size_t TrackIndex, uint32_t First, uint32_t Count, uint8_t* Buffer) const override {
    const TTrackExtent& Extent = FExtents.at(TrackIndex);
    const uint32_t Stored = First < Extent.Sectors ? std::min(Count, Extent.Sectors - First) : 0;
    std::memset(Buffer + size_t{Stored} * SectorBytes, 0, size_t{Count - Stored} * SectorBytes);
    if (Stored == 0) return true;
    std::lock_guard Guard(FHandle->Lock());
    return cdio_read_audio_sectors(FHandle->Get(), Buffer, Extent.First + static_cast<lsn_t>(First), Stored) ==
           DRIVER_OP_SUCCESS;
  }

 private:
  std::shared_ptr<TKELOSimCdioHandle> FHandle;
  TKELOSimTOC FTOC;
  std::vector<TTrackExtent> FExtents;
  std::vector<TKELOSimCDTextItem> FCDText;
};

}  // namespace

std::vector<std::string> KELOSimSystemDevices() {
  KELOQuietLibcdio();
  std::vector<std::string> Devices;
  char** List = cdio_get_devices(DRIVER_DEVICE);
  if (!List) return Devices;
  for (char** Entry = List; *Entry; ++Entry) {
    std::error_code Error;
    const auto Real = std::filesystem::canonical(*Entry, Error);
    Devices.push_back(Error ? std::string(*Entry) : Real.string());
  }
  cdio_free_device_list(List);
  std::sort(Devices.begin(), Devices.end());
  Devices.erase(std::unique(Devices.begin(), Devices.end()), Devices.end());
  return Devices;
}

// ---- Drive -----------------------------------------------------------------------------------

TKELOSimCdioDrive::TKELOSimCdioDrive(int32_t Letter, const std::string& Device)
    : FLetter(Letter), FSource(Device) {
  std::string Reason;
  cdio_hwinfo_t Info{};
  if (auto Handle = TKELOSimCdioHandle::Open(Device, DRIVER_DEVICE, Reason); Handle && cdio_get_hwinfo(Handle->Get(), &Info)) {
    FVendor = Shared(Trimmed(Info.psz_vendor));
    FProduct = Shared(Trimmed(Info.psz_model));
    FRevision = Shared(Trimmed(Info.psz_revision));
  } else {
    FVendor = Shared("");
    FProduct = Shared(Device);
    FRevision = Shared("");
  }
}

std::shared_ptr<const TKELOSimDisc> TKELOSimCdioDrive::Disc() const {
  std::lock_guard Guard(FLock);
  CheckDevice();
  return FDisc;
}

// Called with FLock held. The disc is kept while the drive reports no change, so that streams on
// it keep working; after a change, or when the drive cannot tell, it is read anew.
void TKELOSimCdioDrive::CheckDevice() const {
  const auto Now = std::chrono::steady_clock::now();
  if (Now < FNextCheck) return;
  FNextCheck = Now + DeviceCheckInterval;
  std::string Reason;
  if (!FWatch) FWatch = TKELOSimCdioHandle::Open(FSource, DRIVER_DEVICE, Reason);
  if (!FWatch) {
    FDisc = nullptr;
    return;
  }
  int Changed;
  {
    std::lock_guard WatchGuard(FWatch->Lock());
    Changed = cdio_get_media_changed(FWatch->Get());
  }
  if (Changed == 0 && FDisc) return;
  // libcdio keeps the first TOC it read for a handle's life: a new disc needs a new handle.
  auto Handle = TKELOSimCdioHandle::Open(FSource, DRIVER_DEVICE, Reason);
  TKELOSimTOC Reported;
  if (Handle) {
    std::lock_guard HandleGuard(Handle->Lock());
    Reported = ReportedDisc(Handle->Get()).TOC;
  }
  if (Reported.TrackStarts.empty()) {
    FDisc = nullptr;
    return;
  }
  if (FDisc && FDisc->TOC() == Reported) return;
  auto Disc = std::make_shared<const TKELOSimTOCDisc>(std::make_shared<const TKELOSimCdioSource>(std::move(Handle)));
  FDisc = Disc->TrackCount() > 0 ? std::move(Disc) : nullptr;
}
