// Drives holding a disc image for good: cue sheets, cdrdao .toc files and Nero .nrg images through
// our own image reader (native build only).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/bass/sources/KELOSimTOCDisc.h"

// Takes the notes the image reader makes while mounting; an empty sink (the default) writes them
// on standard error.
using TKELOSimNoteSink = std::function<void(const std::string& Note)>;
void SetKELOSimNoteSink(TKELOSimNoteSink Sink);

// Mounts the image at Path (its kind chosen by the extension); null, with the reason in Message
// ("file:line: what" where a line of the image is at fault), when it cannot be mounted.
std::shared_ptr<const TKELOSimTOCDisc> OpenKELOSimImage(const std::string& Path, std::string& Message);

class TKELOSimImageDrive final : public TKELOSimDrive {
 public:
  TKELOSimImageDrive(int32_t Letter, const std::string& Path, std::shared_ptr<const TKELOSimTOCDisc> Disc);

  int32_t Letter() const override { return FLetter; }
  std::shared_ptr<const std::string> Vendor() const override { return FVendor; }
  std::shared_ptr<const std::string> Product() const override { return FProduct; }
  std::shared_ptr<const std::string> Revision() const override { return FRevision; }
  std::shared_ptr<const TKELOSimDisc> Disc() const override { return FDisc; }

 private:
  int32_t FLetter;
  std::shared_ptr<const std::string> FVendor;
  std::shared_ptr<const std::string> FProduct;
  std::shared_ptr<const std::string> FRevision;
  std::shared_ptr<const TKELOSimTOCDisc> FDisc;
};
