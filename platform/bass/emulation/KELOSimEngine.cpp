/*
 * Sets up the process-wide emulation and recorder under one lock and builds the drives that enter
 * the drive table, from descriptions, disc images or the machine's devices. Images are opened and
 * devices listed before the lock is taken; letters are checked or chosen and drives inserted under
 * it. Holds rest on one condition variable: a changed hold or an arriving caller notifies it, and
 * each waiter checks its own condition again. Without KELOSIM_WITH_CDIO only simulated drives can
 * be added.
 */
#include "platform/bass/emulation/KELOSimEngine.h"

#include <algorithm>

#if KELOSIM_WITH_CDIO
#include "platform/bass/sources/KELOSimCdioDrive.h"
#include "platform/bass/sources/KELOSimImageDrive.h"
#include "platform/bass/sources/KELOSimTOCDisc.h"
#endif

namespace {

#if KELOSIM_WITH_CDIO
std::shared_ptr<const TKELOSimTOCDisc> OpenImage(const std::string& Path, std::string& Message) {
  return OpenKELOSimImage(Path, Message);
}
#else
// Disc images are read natively only (our reader needs libsndfile).
std::shared_ptr<const TKELOSimDisc> OpenImage(const std::string& Path, std::string& Message) {
  Message = Path + ": disc images are not supported by this build";
  return nullptr;
}
#endif

std::shared_ptr<TKELOSimDrive> ImageDrive(int32_t Letter, const std::string& Path, std::string& Message) {
  auto Image = OpenImage(Path, Message);
  if (!Image) return nullptr;
#if KELOSIM_WITH_CDIO
  return std::make_shared<TKELOSimImageDrive>(Letter, Path, std::move(Image));
#else
  return nullptr;
#endif
}

// Opens what a drive needs before it is added: nothing for a simulated drive, its image otherwise.
std::shared_ptr<TKELOSimDrive> MadeDrive(const TKELOSimDriveDescription& Description, std::string& Message) {
  // An image path takes precedence: the description's vendor, product, revision and disc are then
  // ignored.
  if (!Description.ImagePath.empty()) return ImageDrive(Description.Letter, Description.ImagePath, Message);
  auto Drive = std::make_shared<TKELOSimulatedDrive>(Description.Letter, Description.Vendor.c_str(),
                                                     Description.Product.c_str(), Description.Revision.c_str());
  // Without a disc description the drive starts empty.
  if (Description.Disc) Drive->Insert(std::make_shared<TKELOSimulatedDisc>(*Description.Disc));
  return Drive;
}

}  // namespace

TKELOSimEngine& TKELOSimEngine::Instance() {
  static TKELOSimEngine Engine;
  return Engine;
}

void TKELOSimEngine::Reset() {
  std::lock_guard Guard(FLock);
  FEmulation.Reset();
  FRecorder.ClearSwitches();
  FRecorder.Clear();
  // Clearing the switches lifts the holds, but callers asleep in one notice only when woken.
  FHoldsChanged.notify_all();
#if KELOSIM_WITH_CDIO
  KELOSimClearSkippedSectors();
#endif
}

// Drives, streams, settings and the call log stay, unlike after Reset.
void TKELOSimEngine::ClearFailures() {
  std::lock_guard Guard(FLock);
  FRecorder.ClearSwitches();
  FEmulation.ClearFaults();
  FHoldsChanged.notify_all();
}

bool TKELOSimEngine::SetHold(int32_t Function, bool Held) {
  std::lock_guard Guard(FLock);
  if (!FRecorder.SetHold(Function, Held)) return false;
  FHoldsChanged.notify_all();
  return true;
}

bool TKELOSimEngine::AwaitHeldCaller(int32_t Function, std::chrono::milliseconds Timeout) {
  std::unique_lock Guard(FLock);
  // Waiting gives up the lock, without which no caller could enter the hold. One already there is
  // answered at once, and on timeout the result is the condition's last value.
  return FHoldsChanged.wait_for(Guard, Timeout, [&] { return FRecorder.HeldCallers(Function) > 0; });
}

void TKELOSimEngine::WaitWhileHeld(std::unique_lock<std::mutex>& Guard, int32_t Function) noexcept {
  if (!FRecorder.Holds(Function)) return;
  // Counted before the notification, so that AwaitHeldCaller finds the caller when it wakes.
  FRecorder.CountHeldCaller(Function, 1);
  FHoldsChanged.notify_all();
  // The condition is tested again on every wake-up, as the variable also signals other functions'
  // holds. The lock is held again afterwards, which Run relies on.
  FHoldsChanged.wait(Guard, [&] { return !FRecorder.Holds(Function); });
  FRecorder.CountHeldCaller(Function, -1);
}

bool TKELOSimEngine::AddDrives(const std::vector<TKELOSimDriveDescription>& Drives, const std::string& Name,
                               std::string& Message) {
  // Images are opened first and without the lock: a bad one leaves the engine as it was, and
  // reading a sheet does not hold up the other calls.
  std::vector<std::shared_ptr<TKELOSimDrive>> Made;
  for (const auto& Description : Drives) {
    std::string Reason;
    auto Drive = MadeDrive(Description, Reason);
    if (!Drive) {
      Message = Name + ":" + std::to_string(Description.Line) + ": " + Reason;
      return false;
    }
    Made.push_back(std::move(Drive));
  }
  // One lock spans the letter check and the insertion, so no other call can take a letter in
  // between.
  std::lock_guard Guard(FLock);
  for (const auto& Description : Drives) {
    if (FEmulation.DriveTable().LetterTaken(Description.Letter)) {
      Message = Name + ":" + std::to_string(Description.Line) + ": drive " +
                static_cast<char>('A' + Description.Letter) + " exists already";
      return false;
    }
  }
  std::string Unused;
  return FEmulation.DriveTable().InsertDrives(std::move(Made), Unused);
}

int32_t TKELOSimEngine::AddImageDrive(int32_t Letter, const std::string& Path, std::string& Message) {
  if (Letter < -1 || Letter > 25) {
    Message = "drive letters are 0 (A) to 25 (Z), or -1 for the first free one";
    return -1;
  }
  auto Image = OpenImage(Path, Message);
  if (!Image) return -1;
  std::lock_guard Guard(FLock);
  // Chosen only after the image is open and under the lock, so the free letter is still free at
  // insertion.
  const int32_t Chosen = Letter >= 0 ? Letter : FEmulation.DriveTable().FreeLetter();
  if (Chosen < 0) {
    Message = "no drive letter is free";
    return -1;
  }
#if KELOSIM_WITH_CDIO
  if (!FEmulation.DriveTable().InsertDrives({std::make_shared<TKELOSimImageDrive>(Chosen, Path, std::move(Image))}, Message))
    return -1;
#endif
  // Answers the drive's place in the table, which is what the BASS_CD functions take, not its
  // letter.
  return FEmulation.DriveTable().IndexOf(Chosen);
}

int32_t TKELOSimEngine::AddSystemDrives() {
#if KELOSIM_WITH_CDIO
  const std::vector<std::string> Devices = KELOSimSystemDevices();
  std::lock_guard Guard(FLock);
  int32_t Added = 0;
  for (const std::string& Device : Devices) {
    const auto& Drives = FEmulation.DriveTable().Drives();
    // Looked up afresh for each device, so one added earlier in this loop counts as known too. The
    // cast passes over simulated and image drives.
    const bool Known = std::any_of(Drives.begin(), Drives.end(), [&](const auto& Drive) {
      const auto* Real = dynamic_cast<const TKELOSimCdioDrive*>(Drive.get());
      return Real && Real->Source() == Device;
    });
    // Asked anew each time because the previous insertion used up a letter; when none is left, the
    // remaining devices are skipped.
    const int32_t Letter = FEmulation.DriveTable().FreeLetter();
    if (Known || Letter < 0) continue;
    std::string Unused;
    FEmulation.DriveTable().InsertDrives({std::make_shared<TKELOSimCdioDrive>(Letter, Device)}, Unused);
    ++Added;
  }
  return Added;
#else
  return 0;
#endif
}
