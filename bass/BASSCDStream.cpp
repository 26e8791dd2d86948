#include "bass/BASSCDStream.h"

#include <map>
#include <mutex>

#include "bass/KELO.CDDA.BassCD.h"

namespace {

// The stream a drive serves now, as far as the plugin opened it. Creations on one drive take
// turns, so the link always names the stream BASSCD kept; other drives are not held up.
struct TDriveStream {
  std::mutex CreationLock;
  TBASSStreamLink Current;
};

std::mutex DrivesLock;
std::map<uint32_t, TDriveStream> Drives;  // nodes never move: a slot stays valid without DrivesLock

TDriveStream& DriveStream(uint32_t ADrive) {
  const std::lock_guard<std::mutex> Guard(DrivesLock);
  return Drives[ADrive];
}

}  // namespace

TBASSStream OpenCDStream(uint32_t ADrive, uint32_t ATrack, uint32_t AFlags) {
  TDriveStream& Slot = DriveStream(ADrive);
  const std::lock_guard<std::mutex> Guard(Slot.CreationLock);
  TBASSStream Stream(BASS_CD_StreamCreate(ADrive, ATrack, AFlags));
  if (Stream.Handle() != 0) {
    TBASSStream::MarkGone(Slot.Current);
    Slot.Current = Stream.Link();
  }
  return Stream;
}
