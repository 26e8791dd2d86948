// kelo-host drives / tracks D: what the plugin's CD audio service lists.
#include <cstdio>

#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiCDDA.h"
#include "tools/kelo-host/KeloHost.h"

namespace {

TKELOPtr<IKELOServiceCompactDiskAudio> CDAudioService(TKeloHostSession& Session) {
  return Session.Service<IKELOServiceCompactDiskAudio>();
}

std::string ResultText(HRESULT Result) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%08X", static_cast<uint32_t>(Result));
  return Text;
}

int RunDrives(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  if (!Args.empty()) return Fail("drives takes no arguments", KeloHostExitUsage);
  const auto Service = CDAudioService(Session);
  if (!Service) return Fail("the plugin registered no CD audio service");
  TKELOPtr<IKELOObjectList> Drives;
  const HRESULT Result = Service->PopulateDrives(Drives.Put());
  if (Failed(Result) || !Drives) return Fail("the drive list failed: " + ResultText(Result));
  const int32_t Count = Drives->GetCount();
  if (Count == 0) std::printf("no CD drive\n");
  for (int32_t Index = 0; Index < Count; ++Index) {
    TKELOPtr<IKELOCompactDiskAudioDriveInfo> Drive;
    if (Failed(Drives->GetObject(Index, IKELOCompactDiskAudioDriveInfo::IID, Drive.PutVoid())) || !Drive) {
      std::printf("%d  (not a drive)\n", Index);
      continue;
    }
    TKELOPtr<IKELOString> Name;
    Drive->GetDriveFriendlyName(Name.Put());
    const char16_t Letter[] = {Drive->GetDriveLetter(), u':', 0};
    std::printf("%d  %s  %s\n", Drive->GetDriveIndex(), HostText(Letter).c_str(),
                HostText(PlayerTextOf(Name.Get())).c_str());
  }
  return KeloHostExitOK;
}

int RunTracks(TKeloHostSession& Session, const std::vector<std::string>& Args) {
  if (Args.size() != 1 || Args[0].empty()) return Fail("tracks needs a drive letter", KeloHostExitUsage);
  const std::u16string Drive = UTF8ToText(Args[0]);
  const auto Service = CDAudioService(Session);
  if (!Service) return Fail("the plugin registered no CD audio service");
  TKELOPtr<IKELOObjectList> Files;
  const HRESULT Result = Service->PopulateFiles2(Drive.front(), Files.Put());
  if (Failed(Result) || !Files)
    return Fail("no audio tracks in drive " + Args[0].substr(0, 1) + " (" + ResultText(Result) + ")");
  for (int32_t Index = 0; Index < Files->GetCount(); ++Index) {
    TKELOPtr<IKELOString> URI;
    Files->GetObject(Index, IKELOString::IID, URI.PutVoid());
    std::printf("%s\n", HostText(PlayerTextOf(URI.Get())).c_str());
  }
  return KeloHostExitOK;
}

}  // namespace

KELO_HOST_COMMAND("drives", "", "list the CD drives as the plugin's CD audio service sees them", RunDrives);
KELO_HOST_COMMAND("tracks", "D", "list the track URIs of the disc in drive D", RunTracks);
