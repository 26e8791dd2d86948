/*
 * Lists the CD drives and their audio tracks for the player, and expands a path ending in
 * "AudioCD" into one virtual file per audio track. Drives are counted up from index 0 through
 * BASSCD; tracks come from TKELOCDDAHelper as URIs, which leave here as plain strings or wrapped
 * in virtual files. A virtual file keeps just its URI and asks the drive again when its existence
 * is in question. Work that may raise runs inside a guard, because the interface methods are
 * noexcept and must answer with a result code.
 */
#include "cdda/KELO.CDDA.Plugin.Service.h"

#include <utility>

#include "cdda/KELO.CDDA.Helpers.h"
#include "runtime/KELO.Runtime.FileNames.h"
#include "sdk/apiWrappers.Boundary.h"
#include "sdk/apiWrappers.Core.h"

namespace {

constexpr char16_t DiscPathName[] = u"AudioCD";
constexpr char16_t FormatName[] = u"CDA";

TKELOPtr<IUnknown> MakeVirtualFile(const std::u16string& AFileURI) {
  const auto File = Make<TKELOCDDAVirtualFile>(AFileURI);
  return TKELOPtr<IUnknown>(File->GetUnknown());
}

}  // namespace

// TKELOCDDADriveInfo

TKELOCDDADriveInfo::TKELOCDDADriveInfo(const TBASSCDInfo& AInfo, int32_t ADriveIndex)
    : FDriveIndex(ADriveIndex), FDriveLetter(DriveLetterOf(AInfo)), FFriendlyName(NewHostString(DriveDisplayName(AInfo))) {}

HRESULT KELO_CALL TKELOCDDADriveInfo::GetDriveFriendlyName(IKELOString** S) noexcept {
  if (!S) return E_POINTER;
  HandOut(FFriendlyName, S);
  return S_OK;
}

int32_t KELO_CALL TKELOCDDADriveInfo::GetDriveIndex() noexcept { return FDriveIndex; }

char16_t KELO_CALL TKELOCDDADriveInfo::GetDriveLetter() noexcept { return FDriveLetter; }

// The drive also answers as a string, with its friendly name; that string is a separate object
// held by this one.
void* TKELOCDDADriveInfo::FindInterface(const TGUID& IID) noexcept {
  if (IID == IKELOString::IID) return FFriendlyName.Get();
  return TKELOImplements::FindInterface(IID);
}

// TKELOCDDAService

HRESULT KELO_CALL TKELOCDDAService::PopulateDrives(IKELOObjectList** List) noexcept {
  if (!List) return E_POINTER;
  *List = nullptr;
  // Declared outside the guarded lambda so that it outlives a raise: if the third drive raises,
  // the first two are still handed out beside the failure code.
  TKELOPtr<IKELOObjectList> Drives;
  const HRESULT Result = KELOGuard([&] {
    Drives = CreateHostObject<IKELOObjectList>();
    TBASSCDInfo Info{};
    // The first index BASSCD refuses ends the list: with drives 0 and 1, the call for 2 stops the
    // loop. No drive at all gives S_OK and an empty list.
    for (uint32_t DriveIndex = 0; BASS_CD_GetInfo(DriveIndex, &Info); ++DriveIndex) {
      const auto Drive = Make<TKELOCDDADriveInfo>(Info, static_cast<int32_t>(DriveIndex));
      Drives->Add(Drive->GetUnknown());
    }
    return S_OK;
  });
  // What was listed before a failure stays in List.
  HandOut(Drives, List);
  return Result;
}

HRESULT KELO_CALL TKELOCDDAService::PopulateFiles(int32_t DriveIndex, IKELOObjectList** List) noexcept {
  if (!List) return E_POINTER;
  *List = nullptr;
  return KELOGuard([&] {
    // The list is made at the first track, so a drive without audio tracks yields none.
    TKELOPtr<IKELOObjectList> Files;
    // EnumTracks turns a raise in the callback into E_UNEXPECTED, so a failure halfway drops the
    // tracks gathered so far and List stays null, unlike in PopulateDrives.
    const HRESULT Result = TKELOCDDAHelper::EnumTracks(DriveIndex, [&](const std::u16string& AFileURI) {
      if (!Files) Files = CreateHostObject<IKELOObjectList>();
      Files->Add(NewHostString(AFileURI).Get());
    });
    if (Succeeded(Result)) HandOut(Files, List);
    return Result;
  });
}

HRESULT KELO_CALL TKELOCDDAService::PopulateFiles2(char16_t Drive, IKELOObjectList** List) noexcept {
  if (!List) return E_POINTER;
  *List = nullptr;
  std::optional<int32_t> DriveIndex;
  const HRESULT Found = KELOGuard([&] {
    DriveIndex = TKELOCDDAHelper::GetDriveIndex(Drive);
    return DriveIndex ? S_OK : E_FAIL;
  });
  if (Failed(Found)) return Found;
  return PopulateFiles(*DriveIndex, List);
}

// TKELOCDDAVirtualFile

TKELOCDDAVirtualFile::TKELOCDDAVirtualFile(std::u16string AFileURI) : FFileURI(std::move(AFileURI)) {}

void TKELOCDDAVirtualFile::ReadObjectValue(int32_t PropertyID, TKELOPtr<IUnknown>& Value) {
  // The URI is answered even after the host stored an object under property 0.
  switch (PropertyID) {
    case KELOVirtualFileProperty::FileURI:
      Value = NewHostString(FFileURI);
      break;
    case KELOVirtualFileProperty::FormatName:
      Value = NewHostString(FormatName);
      break;
    default:
      Value = nullptr;
      break;
  }
}

// The track's sound is reached by handing its URI to the decoder, not through a stream.
HRESULT KELO_CALL TKELOCDDAVirtualFile::CreateStream(IKELOStream** Stream) noexcept {
  if (Stream) *Stream = nullptr;
  return E_NOTIMPL;
}

HRESULT KELO_CALL TKELOCDDAVirtualFile::GetFileInfo(IKELOFileInfo* Info) noexcept { return E_NOTIMPL; }

// The answer follows the disc now in the drive: "E:\AudioCD:05.cda" asks for track index 4 and
// turns false once that track is gone. An error raised on the way also reads as false.
KELOBool KELO_CALL TKELOCDDAVirtualFile::IsExists() noexcept {
  return KELOGuardOr<KELOBool>(KELO_FALSE, [&] {
    const auto Address = TKELOCDDAHelper::DecodeFileURI(FFileURI);
    if (!Address) return KELO_FALSE;
    // BASSCD's -1 (no disc, data track, past the end) must read as negative, as EnumTracks reads it.
    const auto Length = static_cast<int32_t>(
        BASS_CD_GetTrackLength(static_cast<uint32_t>(Address->Disk), static_cast<uint32_t>(Address->Track)));
    return Length > 0 ? KELO_TRUE : KELO_FALSE;
  });
}

HRESULT KELO_CALL TKELOCDDAVirtualFile::IsInSameStream(IKELOVirtualFile* VirtualFile) noexcept { return E_NOTIMPL; }

HRESULT KELO_CALL TKELOCDDAVirtualFile::Synchronize() noexcept { return S_OK; }

// TKELOCDDAFileExpander

HRESULT KELO_CALL TKELOCDDAFileExpander::Expand(IKELOString* FileName, IKELOObjectList** List,
                                                IKELOProgressCallback* ProgressCallback) noexcept {
  if (!List) return E_POINTER;
  *List = nullptr;
  return KELOGuard([&] {
    const std::u16string Path = HostStringToText(FileName);
    // This test must come before Path.front(): an empty path fails here. "E:\AudioCD" passes, and
    // its "E" then selects the drive.
    if (!SameTextASCII(ExtractFileName(Path), DiscPathName)) return E_FAIL;
    const std::optional<int32_t> DriveIndex = TKELOCDDAHelper::GetDriveIndex(Path.front());
    if (!DriveIndex) return E_FAIL;
    // The list is made before the enumeration, so a host that cannot make one fails even for
    // an empty drive; the boundary turns that into E_UNEXPECTED.
    TKELOPtr<IKELOObjectList> Files = CreateHostObject<IKELOObjectList>();
    const HRESULT Result = TKELOCDDAHelper::EnumTracks(
        *DriveIndex, [&](const std::u16string& AFileURI) { Files->Add(MakeVirtualFile(AFileURI).Get()); });
    if (Succeeded(Result)) HandOut(Files, List);
    return Result;
  });
}
