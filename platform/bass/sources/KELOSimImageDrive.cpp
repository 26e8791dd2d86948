#include "platform/bass/sources/KELOSimImageDrive.h"

#include <cstdio>
#include <filesystem>

#include "platform/bass/sources/KELOSimImageSource.h"
#include "platform/bass/emulation/KELOSimText.h"

namespace {

std::shared_ptr<const std::string> Shared(std::string Text) {
  return std::make_shared<const std::string>(std::move(Text));
}

}  // namespace

std::shared_ptr<const TKELOSimTOCDisc> OpenKELOSimImage(const std::string& Path, std::string& Message) {
  TKELOImageOpened Opened = OpenKELOImage(Path);
  for (const std::string& Note : Opened.Notes) std::fprintf(stderr, "%s\n", Note.c_str());
  if (!Opened.Image) {
    Message = std::move(Opened.Message);
    return nullptr;
  }
  auto Disc = std::make_shared<const TKELOSimTOCDisc>(std::make_shared<const TKELOSimImageSource>(std::move(Opened.Image)));
  if (Disc->TrackCount() == 0) {
    Message = Path + ": its table of contents is not a disc's";
    return nullptr;
  }
  return Disc;
}

TKELOSimImageDrive::TKELOSimImageDrive(int32_t Letter, const std::string& Path,
                                       std::shared_ptr<const TKELOSimTOCDisc> Disc)
    : FLetter(Letter),
      FVendor(Shared("Disc image")),
      FProduct(Shared(KELOSimAnsiOfUTF8(std::filesystem::path(Path).filename().string()))),
      FRevision(Shared("")),
      FDisc(std::move(Disc)) {}
