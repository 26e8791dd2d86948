// The emulation's drives, as the control API and the drive sources set them up: BASSCD's drive
// indexes in letter order (drives of unknown letter last), simulated drives whose discs are made
// and changed here, and drives of the other sources inserted whole. The vendor's functions read
// it; they never change it. Not locked: the engine holds its lock around it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bass/emulation/KELOSimDrive.h"
#include "platform/bass/simulated/KELOSimSimulatedDrive.h"

class TKELOSimDriveTable {
 public:
  void Clear() { FDrives.clear(); }
  // Letter -1: the letter is unknown; such drives come after the lettered ones.
  int32_t AddDrive(int32_t Letter, const char* Vendor, const char* Product, const char* Revision);
  // Drives made beforehand (images opened outside the lock); all or none, Message names the taken letter.
  bool InsertDrives(std::vector<std::shared_ptr<TKELOSimDrive>> Drives, std::string& Message);
  bool RemoveDrive(int32_t Letter);
  int32_t DriveCount() const { return static_cast<int32_t>(FDrives.size()); }
  bool LetterTaken(int32_t Letter) const;
  // The first free letter from D on, -1 when none is.
  int32_t FreeLetter() const;
  int32_t IndexOf(int32_t Letter) const;
  // In BASSCD's drive order.
  using TDrives = std::vector<std::shared_ptr<TKELOSimDrive>>;
  const TDrives& Drives() const { return FDrives; }
  // Whether Drive is still one of the table's (a stream's drive may have been removed).
  bool Holds(const TKELOSimDrive& Drive) const;

  // The discs of simulated drives; false when the letter names no simulated drive (or, but for
  // InsertDisc, one without a disc).
  bool InsertDisc(int32_t Letter, const TKELOSimDiscContent& Content);
  bool EjectDisc(int32_t Letter);
  bool SetDiscID(int32_t Letter, uint32_t Kind, const char* Text);
  bool SetCDText(int32_t Letter, const void* Bytes, int32_t Size);
  bool SetVolumeLabel(int32_t Letter, const char* Label);
  std::optional<std::string> VolumeLabel(int32_t Letter) const;
  // The pregap of track index Track of the disc in the lettered drive; none without such a track.
  std::optional<int32_t> TrackPregap(int32_t Letter, int32_t Track) const;

 private:
  // The (first) drive of the letter; end or null when none has it.
  TDrives::const_iterator Find(int32_t Letter) const;
  TKELOSimDrive* DriveOf(int32_t Letter) const;
  TKELOSimulatedDrive* SimulatedDrive(int32_t Letter) const;
  TKELOSimulatedDisc* SimulatedDisc(int32_t Letter) const;
  void InsertDrive(std::shared_ptr<TKELOSimDrive> Drive);

  TDrives FDrives;  // ordered by letter: BASSCD's drive indexes
};
