// Drives read through libcdio (native build only): disc images in cue/bin, cdrdao toc and nrg form,
// and the machine's own optical drives. They answer as the vendor's drives do: tracks and lengths
// from the table of contents, identifiers computed from it, CD-Text as the tag list, audio read
// sector by sector.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bass/KELOSimDiscID.h"
#include "platform/bass/KELOSimDrive.h"

// A libcdio handle with the lock every use of it takes: libcdio handles are not for two threads.
class TKELOSimCdioHandle;

// Where a track's audio lies in its source (sector numbers without the lead-in); the track's
// sectors past them are silence.
struct TKELOSimTrackExtent {
  int32_t First = 0;
  uint32_t Sectors = 0;
};

// A disc as libcdio read it when it was opened; it does not change afterwards.
class TKELOSimCdioDisc final : public TKELOSimDisc {
 public:
  // Reads the table of contents and the CD-Text through Handle. An image is read as the disc it
  // stands for: with the pregaps its sheet leaves out of the file and the session gap before a
  // trailing data session in the table of contents.
  explicit TKELOSimCdioDisc(std::shared_ptr<TKELOSimCdioHandle> Handle);

  int32_t TrackCount() const override;
  int64_t TrackLength(int32_t Track) const override;
  std::shared_ptr<const std::string> ID(uint32_t Kind) const override;
  std::optional<std::string> VolumeLabel() const override { return std::nullopt; }
  std::unique_ptr<TKELOSimTrackReader> OpenTrack(int32_t Track) const override;

  // The table of contents as the disc is pressed; no tracks when libcdio could not read one.
  const TKELOSimTOC& TOC() const { return FTOC; }

 private:
  std::shared_ptr<TKELOSimCdioHandle> FHandle;
  TKELOSimTOC FTOC;
  std::vector<TKELOSimTrackExtent> FExtents;
  std::vector<int64_t> FLengths;
  std::map<uint32_t, std::shared_ptr<const std::string>> FIDs;
};

// Opens a disc image (the kind chosen by the file's extension, else by libcdio); null, with the
// reason in Message, when libcdio cannot open it or its table of contents is not a disc's.
std::shared_ptr<const TKELOSimCdioDisc> OpenKELOSimImage(const std::string& Path, std::string& Message);

// The machine's optical drives as libcdio lists them: each once, by its real device path, sorted.
std::vector<std::string> KELOSimSystemDevices();

class TKELOSimCdioDrive final : public TKELOSimDrive {
 public:
  // A drive holding the image at Path for good.
  TKELOSimCdioDrive(int32_t Letter, const std::string& Path, std::shared_ptr<const TKELOSimCdioDisc> Image);
  // One of the machine's drives; its disc is read again when the drive reports a change.
  TKELOSimCdioDrive(int32_t Letter, const std::string& Device);

  int32_t Letter() const override { return FLetter; }
  std::shared_ptr<const std::string> Vendor() const override { return FVendor; }
  std::shared_ptr<const std::string> Product() const override { return FProduct; }
  std::shared_ptr<const std::string> Revision() const override { return FRevision; }
  std::shared_ptr<const TKELOSimDisc> Disc() const override;
  bool OneStreamAtATime() const override { return true; }

  // The image's path or the device's, as given.
  const std::string& Source() const { return FSource; }

 private:
  void CheckDevice() const;

  int32_t FLetter;
  std::string FSource;
  bool FDevice;
  std::shared_ptr<const std::string> FVendor;
  std::shared_ptr<const std::string> FProduct;
  std::shared_ptr<const std::string> FRevision;

  mutable std::mutex FLock;
  mutable std::shared_ptr<const TKELOSimCdioDisc> FDisc;
  // Devices only: the handle that watches for changes, and when to look next.
  mutable std::shared_ptr<TKELOSimCdioHandle> FWatch;
  mutable std::chrono::steady_clock::time_point FNextCheck{};
};
