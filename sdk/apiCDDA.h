// The plugin's CD audio service: drives and the track URIs of their discs.
#pragma once

#include "sdk/apiObjects.h"

// Declares the interfaces that describe CD drives and list the drives and their files. Results
// come back through out parameters, with an HRESULT telling success.
struct IKELOCompactDiskAudioDriveInfo : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOCDDADrvInf");
  virtual HRESULT KELO_CALL GetDriveFriendlyName(IKELOString** S) noexcept = 0;  // 3
  virtual int32_t KELO_CALL GetDriveIndex() noexcept = 0;                         // 4
  virtual char16_t KELO_CALL GetDriveLetter() noexcept = 0;                       // 5
};

// The file slots choose the drive by index or by letter, under separate names because these
// interfaces allow no overloads.
struct IKELOServiceCompactDiskAudio : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOSrvCDDA");
  // A failure part of the way still hands out the list of the drives read before it.
  virtual HRESULT KELO_CALL PopulateDrives(IKELOObjectList** List) noexcept = 0;                      // 3
  virtual HRESULT KELO_CALL PopulateFiles(int32_t DriveIndex, IKELOObjectList** List) noexcept = 0;   // 4
  virtual HRESULT KELO_CALL PopulateFiles2(char16_t Drive, IKELOObjectList** List) noexcept = 0;      // 5
};
