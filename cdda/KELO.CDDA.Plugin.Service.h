// What the player sees of the drives: the CD audio service with its drive-information objects,
// and the file expander with its virtual track files.
#pragma once

#include <cstdint>
#include <string>

#include "bass/KELO.CDDA.BassCD.h"
#include "sdk/apiCDDA.h"
#include "sdk/apiFileManager.h"
#include "sdk/apiWrappers.Object.h"
#include "sdk/apiWrappers.PropertyList.h"

// A snapshot of one drive, taken when the drive list was made. Asked for IKELOString it hands
// out its display name itself, so the object also reads as a host string of that name.
class TKELOCDDADriveInfo : public TKELOImplements<TInterfacedObjectEx, IKELOCompactDiskAudioDriveInfo> {
 public:
  // ADriveIndex is the drive's BASSCD index: the number PopulateFiles takes, which the record
  // itself does not carry.
  TKELOCDDADriveInfo(const TBASSCDInfo& AInfo, int32_t ADriveIndex);

  HRESULT KELO_CALL GetDriveFriendlyName(IKELOString** S) noexcept override;  // 3
  int32_t KELO_CALL GetDriveIndex() noexcept override;                         // 4
  char16_t KELO_CALL GetDriveLetter() noexcept override;                       // 5

 protected:
  ~TKELOCDDADriveInfo() override = default;
  void* FindInterface(const TGUID& IID) noexcept override;

 private:
  const int32_t FDriveIndex;
  const char16_t FDriveLetter;
  const TKELOPtr<IKELOString> FFriendlyName;
};

// Lists the drives and the track URIs of a drive's disc; keeps no state between calls.
class TKELOCDDAService : public TKELOImplements<TInterfacedObjectEx, IKELOServiceCompactDiskAudio> {
 public:
  TKELOCDDAService() = default;

  HRESULT KELO_CALL PopulateDrives(IKELOObjectList** List) noexcept override;                     // 3
  HRESULT KELO_CALL PopulateFiles(int32_t DriveIndex, IKELOObjectList** List) noexcept override;  // 4
  HRESULT KELO_CALL PopulateFiles2(char16_t Drive, IKELOObjectList** List) noexcept override;     // 5

 protected:
  ~TKELOCDDAService() override = default;
};

// One audio track as a file of the disc path: property 0 is its track URI, property 5 "CDA".
class TKELOCDDAVirtualFile : public TKELOPropertyListExtension<TKELOPropertyList, IKELOVirtualFile> {
 public:
  explicit TKELOCDDAVirtualFile(std::u16string AFileURI);

  HRESULT KELO_CALL CreateStream(IKELOStream** Stream) noexcept override;                // 14
  HRESULT KELO_CALL GetFileInfo(IKELOFileInfo* Info) noexcept override;                  // 15
  KELOBool KELO_CALL IsExists() noexcept override;                                       // 16
  HRESULT KELO_CALL IsInSameStream(IKELOVirtualFile* VirtualFile) noexcept override;     // 17
  HRESULT KELO_CALL Synchronize() noexcept override;                                     // 18

 protected:
  ~TKELOCDDAVirtualFile() override = default;
  void ReadObjectValue(int32_t PropertyID, TKELOPtr<IUnknown>& Value) override;

 private:
  const std::u16string FFileURI;
};

// Turns a disc path whose last component is "AudioCD" into one virtual file per audio track.
class TKELOCDDAFileExpander : public TKELOImplements<TInterfacedObjectEx, IKELOExtensionFileExpander> {
 public:
  TKELOCDDAFileExpander() = default;

  HRESULT KELO_CALL Expand(IKELOString* FileName, IKELOObjectList** List,
                           IKELOProgressCallback* ProgressCallback) noexcept override;  // 3

 protected:
  ~TKELOCDDAFileExpander() override = default;
};
