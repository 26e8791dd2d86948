// File information, virtual files and file expanders.
#pragma once

#include "sdk/apiObjects.h"

// The player's file-info object: a property list the track-info provider fills.
struct IKELOFileInfo : IKELOPropertyList {
  static constexpr TGUID IID = KELOIID("KELOFileInfo");
  using TParent = IKELOPropertyList;
  virtual HRESULT KELO_CALL Assign(IKELOFileInfo* Source) noexcept = 0;  // 14
  virtual HRESULT KELO_CALL Clone(IKELOFileInfo** Copy) noexcept = 0;    // 15
};

// File-info property numbers the plugin writes.
namespace KELOFileInfoProperty {
constexpr int32_t Album = 1;
constexpr int32_t AlbumArtist = 3;
constexpr int32_t Artist = 6;
constexpr int32_t BitRate = 7;
constexpr int32_t Channels = 9;
constexpr int32_t Date = 14;
constexpr int32_t Duration = 17;
constexpr int32_t FileName = 18;
constexpr int32_t FileSize = 19;
constexpr int32_t Genre = 20;
constexpr int32_t SampleRate = 24;
constexpr int32_t Title = 25;
constexpr int32_t TrackNumber = 27;
}  // namespace KELOFileInfoProperty

struct IKELOExtensionFileInfoProvider : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOExtFileInfo");
  virtual HRESULT KELO_CALL GetFileInfo(IKELOString* FileURI, IKELOFileInfo* Info) noexcept = 0;  // 3
};

// Service identifier under which file-info providers are registered.
struct IKELOServiceFileInfo : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOSrvFileInfo");
};

struct IKELOProgressCallback : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOProgressCB");
};

// A file that exists only as properties; it continues the property-list table.
struct IKELOVirtualFile : IKELOPropertyList {
  static constexpr TGUID IID = KELOIID("KELOVirtualFile");
  using TParent = IKELOPropertyList;
  virtual HRESULT KELO_CALL CreateStream(IKELOStream** Stream) noexcept = 0;           // 14
  virtual HRESULT KELO_CALL GetFileInfo(IKELOFileInfo* Info) noexcept = 0;             // 15
  virtual KELOBool KELO_CALL IsExists() noexcept = 0;                                  // 16
  virtual HRESULT KELO_CALL IsInSameStream(IKELOVirtualFile* VirtualFile) noexcept = 0;  // 17
  virtual HRESULT KELO_CALL Synchronize() noexcept = 0;                                // 18
};

// Virtual-file property numbers.
namespace KELOVirtualFileProperty {
constexpr int32_t FileURI = 0;
constexpr int32_t FormatName = 5;
}  // namespace KELOVirtualFileProperty

struct IKELOExtensionFileExpander : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOExtFileExpdr");
  virtual HRESULT KELO_CALL Expand(IKELOString* FileName, IKELOObjectList** List,
                                   IKELOProgressCallback* ProgressCallback) noexcept = 0;  // 3
};

// Service identifier under which file expanders are registered.
struct IKELOServiceFileManager : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOSrvFileMan");
};
