// The simulated provider: drives and discs made through the control API or a description file.
#pragma once

#include <map>
#include <vector>

#include "platform/bass/emulation/KELOSimDrive.h"

// What a simulated disc holds; the description file and the control API fill one.
struct TKELOSimDiscContent {
  std::vector<int64_t> TrackLengths;    // bytes; negative for a data track
  std::map<uint32_t, std::string> IDs;  // by BASS_CD_GetID kind; kind 4: the CD-Text with its two final NULs
  std::optional<std::string> VolumeLabel;
};

class TKELOSimulatedDisc final : public TKELOSimDisc {
 public:
  explicit TKELOSimulatedDisc(const TKELOSimDiscContent& Content);

  int32_t TrackCount() const override;
  int64_t TrackLength(int32_t Track) const override;
  std::shared_ptr<const std::string> ID(uint32_t Kind) const override;
  std::optional<std::string> VolumeLabel() const override;
  std::unique_ptr<TKELOSimTrackReader> OpenTrack(int32_t Track) const override;

  // Replacing a text leaves the old one alive for whoever still holds it.
  void SetID(uint32_t Kind, const char* Text);
  // Stores Size bytes and the tag list's two final NUL bytes; null removes the CD-Text.
  void SetCDText(const void* Bytes, int32_t Size);
  void SetVolumeLabel(const char* Label);

 private:
  std::vector<int64_t> FTrackLengths;
  std::map<uint32_t, std::shared_ptr<const std::string>> FIDs;
  std::optional<std::string> FVolumeLabel;
};

class TKELOSimulatedDrive final : public TKELOSimDrive {
 public:
  TKELOSimulatedDrive(int32_t Letter, const char* Vendor, const char* Product, const char* Revision);

  int32_t Letter() const override { return FLetter; }
  std::shared_ptr<const std::string> Vendor() const override { return FVendor; }
  std::shared_ptr<const std::string> Product() const override { return FProduct; }
  std::shared_ptr<const std::string> Revision() const override { return FRevision; }
  std::shared_ptr<const TKELOSimDisc> Disc() const override { return FDisc; }

  TKELOSimulatedDisc* SimulatedDisc() const { return FDisc.get(); }
  void Insert(std::shared_ptr<TKELOSimulatedDisc> Disc) { FDisc = std::move(Disc); }
  void Eject() { FDisc.reset(); }

 private:
  int32_t FLetter;
  std::shared_ptr<const std::string> FVendor;
  std::shared_ptr<const std::string> FProduct;
  std::shared_ptr<const std::string> FRevision;
  std::shared_ptr<TKELOSimulatedDisc> FDisc;
};
