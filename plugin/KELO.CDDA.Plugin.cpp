#include "plugin/KELO.CDDA.Plugin.h"

#include "sdk/apiDecoders.h"
#include "sdk/apiFileManager.h"
#include "sdk/apiWrappers.Boundary.h"
#include "sdk/apiWrappers.Core.h"
// Registered objects (one include per step of RegisterObjects):
#include "cdda/KELO.CDDA.Plugin.AudioDecoder.h"
#include "cdda/KELO.CDDA.Plugin.FileInfoProvider.h"
#include "cdda/KELO.CDDA.Plugin.Service.h"
#include "cdda/KELO.CDDA.Plugin.UI.h"

namespace {

constexpr char16_t InfoName[] = u"Compact Disk Digital Audio";
constexpr char16_t InfoMaker[] = u"The KELO CDDA developers";
constexpr char16_t InfoDescription[] = u"CDDA and CDDB support for KELO (based on BASSCD)";

// Hands a new object to the host as its base interface and keeps no reference: the host's is
// its only one. The host's answer is ignored, so a refused registration stops no later one.
template <class T>
void AddExtension(IKELOCore* Core, const TGUID& ServiceIID) {
  const TKELOPtr<T> Extension = Make<T>();
  Core->AddExtension(ServiceIID, Extension->GetUnknown());
}

template <class T>
void AddService(IKELOCore* Core) {
  const TKELOPtr<T> Service = Make<T>();
  Core->AddService(Service->GetUnknown());
}

}  // namespace

TKELOCDDAPlugin::TKELOCDDAPlugin() = default;
TKELOCDDAPlugin::~TKELOCDDAPlugin() = default;

const char16_t* KELO_CALL TKELOCDDAPlugin::GetInfoText(int32_t Index) noexcept {
  switch (Index) {
    case 0: return InfoName;
    case 1: return InfoMaker;
    case 2: return InfoDescription;
    default: return nullptr;
  }
}

uint32_t KELO_CALL TKELOCDDAPlugin::GetCategoryMask() noexcept { return 3; }

HRESULT KELO_CALL TKELOCDDAPlugin::Startup(IKELOCore* Core) noexcept {
  const HRESULT Result = TKELOCustomPlugin::Startup(Core);
  if (Failed(Result)) return Result;
  // An error ends start-up at its step: what was registered stays, and so does the stored core.
  return KELOGuard([&] {
    RegisterObjects(Core);
    return Result;
  });
}

void TKELOCDDAPlugin::RegisterObjects(IKELOCore* Core) {
  // The decoder factory, with the audio decoders: it opens tracks for playing.
  AddExtension<TKELOCDDADecoderExtension>(Core, IKELOServiceAudioDecoders::IID);
  // The track files' format, with the file formats, so the player lists ".cda" files.
  AddExtension<TKELOCDDAFileFormat>(Core, IKELOServiceFileFormats::IID);
  // The track-info provider, with the file-info service: names and lengths of tracks.
  AddExtension<TKELOCDDAFileInfoProvider>(Core, IKELOServiceFileInfo::IID);
  // The file expander, with the file manager: a disc path expands into its track files.
  AddExtension<TKELOCDDAFileExpander>(Core, IKELOServiceFileManager::IID);
  // The CD audio service, offered as a service of its own: drives and discs.
  AddService<TKELOCDDAService>(Core);
  // The menu controller, which adds the "CD/DVD" entry to the player's built-in menu.
  FMenuController = std::make_unique<TKELOCDDAMenuController>();
}

void KELO_CALL TKELOCDDAPlugin::Shutdown() noexcept {
  KELOGuardQuiet([&] { FMenuController.reset(); });  // the field is emptied before the controller dies
  TKELOCustomPlugin::Shutdown();
}
