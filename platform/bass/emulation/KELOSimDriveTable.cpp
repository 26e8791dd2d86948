/*
 * Keeps the drives in one vector sorted by letter, so that a drive's place in it is its index.
 * Lookups by letter go through Find, and the setters for disc contents narrow the result to a
 * simulated drive, answering false for a drive of another kind. Adding or removing a drive shifts
 * the index of those behind it, so an index holds only until the next such change. The vector
 * shares ownership of its drives, while the raw pointers passed around inside are borrowed from
 * it.
 */
#include "platform/bass/emulation/KELOSimDriveTable.h"

#include <algorithm>

#include "platform/bass/exports/KELOSimBASS.h"

namespace {

constexpr int32_t LetterD = 3;
constexpr int32_t UnknownLetter = -1;

// Drives of unknown letter sort after Z.
int32_t SortKey(int32_t Letter) { return Letter == UnknownLetter ? 26 : Letter; }

}  // namespace

bool TKELOSimDriveTable::Holds(const TKELOSimDrive& Drive) const {
  return std::any_of(FDrives.begin(), FDrives.end(), [&](const auto& Each) { return Each.get() == &Drive; });
}

TKELOSimDriveTable::TDrives::const_iterator TKELOSimDriveTable::Find(int32_t Letter) const {
  return std::find_if(FDrives.begin(), FDrives.end(), [&](const auto& Drive) { return Drive->Letter() == Letter; });
}

TKELOSimDrive* TKELOSimDriveTable::DriveOf(int32_t Letter) const {
  const auto Found = Find(Letter);
  return Found == FDrives.end() ? nullptr : Found->get();
}

TKELOSimulatedDrive* TKELOSimDriveTable::SimulatedDrive(int32_t Letter) const {
  // The cast gives null both for a missing drive and for one of another source, so callers need a
  // single check.
  return dynamic_cast<TKELOSimulatedDrive*>(DriveOf(Letter));
}

TKELOSimulatedDisc* TKELOSimDriveTable::SimulatedDisc(int32_t Letter) const {
  const TKELOSimulatedDrive* Drive = SimulatedDrive(Letter);
  return Drive ? Drive->SimulatedDisc() : nullptr;
}

void TKELOSimDriveTable::InsertDrive(std::shared_ptr<TKELOSimDrive> Drive) {
  // Stops at the first drive with a greater key, so equal keys keep their order of arrival. With
  // letters 3, 5 and -1 present, letter 4 goes in at index 1 and another -1 at the end.
  const auto Place = std::find_if(FDrives.begin(), FDrives.end(), [&](const auto& Each) {
    return SortKey(Each->Letter()) > SortKey(Drive->Letter());
  });
  FDrives.insert(Place, std::move(Drive));
}

int32_t TKELOSimDriveTable::AddDrive(int32_t Letter, const char* Vendor, const char* Product, const char* Revision) {
  if (Letter < UnknownLetter || Letter > 25 || LetterTaken(Letter)) return -1;
  auto Drive = std::make_shared<TKELOSimulatedDrive>(Letter, Vendor, Product, Revision);
  const TKELOSimDrive* Added = Drive.get();
  InsertDrive(std::move(Drive));
  // Searches by identity because IndexOf(-1) would find the first drive of unknown letter, not
  // necessarily this one.
  const auto Found = std::find_if(FDrives.begin(), FDrives.end(), [&](const auto& Each) { return Each.get() == Added; });
  return static_cast<int32_t>(Found - FDrives.begin());
}

bool TKELOSimDriveTable::InsertDrives(std::vector<std::shared_ptr<TKELOSimDrive>> Drives, std::string& Message) {
  // Checks the whole batch against the table before the first insertion, so a refusal leaves the
  // table as it was.
  for (const auto& Drive : Drives) {
    if (LetterTaken(Drive->Letter())) {
      Message = std::string("drive ") + static_cast<char>('A' + Drive->Letter()) + " exists already";
      return false;
    }
  }
  for (auto& Drive : Drives) InsertDrive(std::move(Drive));
  return true;
}

bool TKELOSimDriveTable::RemoveDrive(int32_t Letter) {
  const auto Found = Find(Letter);
  if (Found == FDrives.end()) return false;
  // Drops only the table's reference; another holder of the shared pointer keeps the drive alive,
  // and Holds then answers false for it.
  FDrives.erase(Found);
  return true;
}

// Any number of drives may have no known letter.
bool TKELOSimDriveTable::LetterTaken(int32_t Letter) const {
  return Letter != UnknownLetter && DriveOf(Letter);
}

// Drives of the machine and images take letters from D on, as CD drives get them.
int32_t TKELOSimDriveTable::FreeLetter() const {
  for (int32_t Letter = LetterD; Letter <= 25; ++Letter)
    if (!LetterTaken(Letter)) return Letter;
  return -1;
}

int32_t TKELOSimDriveTable::IndexOf(int32_t Letter) const {
  const auto Found = Find(Letter);
  return Found == FDrives.end() ? -1 : static_cast<int32_t>(Found - FDrives.begin());
}

bool TKELOSimDriveTable::InsertDisc(int32_t Letter, const TKELOSimDiscContent& Content) {
  TKELOSimulatedDrive* Drive = SimulatedDrive(Letter);
  if (!Drive) return false;
  // Each insertion makes a new disc object, which is how a disc change is recognised, even with
  // equal content.
  Drive->Insert(std::make_shared<TKELOSimulatedDisc>(Content));
  return true;
}

bool TKELOSimDriveTable::EjectDisc(int32_t Letter) {
  TKELOSimulatedDrive* Drive = SimulatedDrive(Letter);
  if (!Drive || !Drive->SimulatedDisc()) return false;
  Drive->Eject();
  return true;
}

bool TKELOSimDriveTable::SetDiscID(int32_t Letter, uint32_t Kind, const char* Text) {
  TKELOSimulatedDisc* Disc = SimulatedDisc(Letter);
  if (!Disc || Kind == BASS_CDID_TEXT) return false;
  Disc->SetID(Kind, Text);
  return true;
}

bool TKELOSimDriveTable::SetCDText(int32_t Letter, const void* Bytes, int32_t Size) {
  TKELOSimulatedDisc* Disc = SimulatedDisc(Letter);
  // Size matters only when Bytes is given; null is passed on whatever the size.
  if (!Disc || (Bytes && Size < 0)) return false;
  Disc->SetCDText(Bytes, Size);
  return true;
}

bool TKELOSimDriveTable::SetVolumeLabel(int32_t Letter, const char* Label) {
  TKELOSimulatedDisc* Disc = SimulatedDisc(Letter);
  if (!Disc) return false;
  Disc->SetVolumeLabel(Label);
  return true;
}

std::optional<std::string> TKELOSimDriveTable::VolumeLabel(int32_t Letter) const {
  const TKELOSimDrive* Drive = DriveOf(Letter);
  // Uses the general drive interface, so discs of other sources answer too.
  const auto Disc = Drive ? Drive->Disc() : nullptr;
  return Disc ? Disc->VolumeLabel() : std::nullopt;
}

std::optional<int32_t> TKELOSimDriveTable::TrackPregap(int32_t Letter, int32_t Track) const {
  const TKELOSimDrive* Drive = DriveOf(Letter);
  const auto Disc = Drive ? Drive->Disc() : nullptr;
  // Tracks count from 0: with three tracks, 2 is the last accepted.
  if (!Disc || Track < 0 || Track >= Disc->TrackCount()) return std::nullopt;
  return Disc->TrackPregap(Track);
}
