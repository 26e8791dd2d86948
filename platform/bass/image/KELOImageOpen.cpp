/*
 * Chooses an image reader by the path's extension and turns the exceptions it raises into text, so
 * the caller gets the outcome of an open as one value. A path with any other extension yields only
 * a message.
 */
#include <new>

#include "platform/bass/image/KELOImage.h"
#include "platform/bass/image/KELOImageCueSheet.h"
#include "platform/bass/image/KELOImageError.h"
#include "platform/bass/image/KELOImageNrgFile.h"
#include "platform/bass/image/KELOImageSyntax.h"
#include "platform/bass/image/KELOImageTocFile.h"

TKELOImageOpened OpenKELOImage(const std::string& Path) {
  TKELOImageOpened Opened;
  try {
    if (KELOImageHasExtension(Path, ".CUE"))
      Opened.Image = ReadKELOCueSheet(Path, Opened.Notes);
    else if (KELOImageHasExtension(Path, ".TOC"))
      Opened.Image = ReadKELOTocFile(Path);
    else if (KELOImageHasExtension(Path, ".NRG"))
      Opened.Image = ReadKELONrgFile(Path);
    else
      Opened.Message = Path + ": not a cue sheet (.cue), cdrdao table of contents (.toc) or Nero image (.nrg)";
  } catch (const EKELOImageError& Error) {
    Opened.Message = Error.what();
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so this handler has to stand before the general
    // one to be reached.
    Opened.Message = Path + ": out of memory while reading the image";
  } catch (const std::exception& Error) {
    Opened.Message = Path + ": " + Error.what();
  }
  return Opened;
}
