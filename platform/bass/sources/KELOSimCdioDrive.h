// The machine's own optical drives, read through libcdio (native build only). libcdio is a drive
// source: it gives the table of contents,
// the CD-Text and the sectors; the disc BASSCD shows is made of them by TKELOSimTOCDisc.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bass/sources/KELOSimTOCDisc.h"

// A libcdio handle with the lock every use of it takes: libcdio handles are not for two threads.
class TKELOSimCdioHandle;

// The machine's optical drives as libcdio lists them: each once, by its real device path, sorted.
std::vector<std::string> KELOSimSystemDevices();

class TKELOSimCdioDrive final : public TKELOSimDrive {
 public:
  // One of the machine's drives; its disc is read again when the drive reports a change.
  TKELOSimCdioDrive(int32_t Letter, const std::string& Device);

  int32_t Letter() const override { return FLetter; }
  std::shared_ptr<const std::string> Vendor() const override { return FVendor; }
  std::shared_ptr<const std::string> Product() const override { return FProduct; }
  std::shared_ptr<const std::string> Revision() const override { return FRevision; }
  std::shared_ptr<const TKELOSimDisc> Disc() const override;

  // The device's path, as given.
  const std::string& Source() const { return FSource; }

 private:
  void CheckDevice() const;

  int32_t FLetter;
  std::string FSource;
  std::shared_ptr<const std::string> FVendor;
  std::shared_ptr<const std::string> FProduct;
  std::shared_ptr<const std::string> FRevision;

  mutable std::mutex FLock;
  mutable std::shared_ptr<const TKELOSimTOCDisc> FDisc;
  // The handle that watches for changes, and when to look next.
  mutable std::shared_ptr<TKELOSimCdioHandle> FWatch;
  mutable std::chrono::steady_clock::time_point FNextCheck{};
};
