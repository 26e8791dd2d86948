/*
 * Turns an image path into a mounted disc and presents such a disc as a drive whose vendor,
 * product and revision strings are fixed at construction. Mounting passes the reader's notes to
 * one sink shared by the whole process, so a sink must be set before the mount whose notes it
 * should receive.
 */
#include "platform/bass/sources/KELOSimImageDrive.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/bass/sources/KELOSimImageSource.h"
#include "platform/bass/emulation/KELOSimText.h"

namespace {

std::shared_ptr<const std::string> Shared(std::string Text) {
  return std::make_shared<const std::string>(std::move(Text));
}

std::mutex NoteSinkLock;
TKELOSimNoteSink NoteSink;

void Note(const std::string& Text) {
  // The sink runs with this lock held, so it must not call SetKELOSimNoteSink or cause another
  // note: std::mutex is not recursive.
  std::lock_guard Guard(NoteSinkLock);
  if (NoteSink)
    NoteSink(Text);
  else
    std::fprintf(stderr, "%s\n", Text.c_str());
}

}  // namespace

void SetKELOSimNoteSink(TKELOSimNoteSink Sink) {
  std::lock_guard Guard(NoteSinkLock);
  NoteSink = std::move(Sink);
}

std::shared_ptr<const TKELOSimTOCDisc> OpenKELOSimImage(const std::string& Path, std::string& Message) {
  TKELOImageOpened Opened = OpenKELOImage(Path);
  // Notes go out before the outcome is looked at, so a failed mount delivers its notes too.
  for (const std::string& Text : Opened.Notes) Note(Text);
  if (!Opened.Image) {
    Message = std::move(Opened.Message);
    return nullptr;
  }
  auto Disc = std::make_shared<const TKELOSimTOCDisc>(std::make_shared<const TKELOSimImageSource>(std::move(Opened.Image)));
  // TKELOSimTOCDisc does not throw on an invalid table of contents; it stays without tracks, which
  // is what this detects.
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
