// The files an image names: raw sectors (little- or big-endian samples in audio tracks) read as
// they are, and sound files (WAVE, FLAC, AIFF) decoded to 16-bit stereo PCM through libsndfile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class TKELOImageFileFormat { Raw, Sound };

class TKELOImageFile {
 public:
  virtual ~TKELOImageFile() = default;
  const std::string& Path() const { return FPath; }
  // Bytes of data when the image was mounted: the file's size, or 4 per sample frame of a sound.
  uint64_t Size() const { return FSize; }
  // Fills Target with Count bytes from Offset on; bytes from Size() on are zeros. False when the
  // file holds fewer bytes now than it did (it shrank) or cannot be read. Safe from several
  // threads at once.
  virtual bool Read(uint64_t Offset, uint32_t Count, uint8_t* Target) const = 0;

 protected:
  TKELOImageFile(std::string Path, uint64_t Size) : FPath(std::move(Path)), FSize(Size) {}

 private:
  std::string FPath;
  uint64_t FSize;
};

// Opens a regular file (a FIFO, device, directory or missing file is refused at once, a FIFO
// never waited for); a sound file must be 44100 Hz 16-bit stereo. Raises EKELOImageError saying
// what is wrong with the file, without a place in the image.
std::shared_ptr<const TKELOImageFile> OpenKELOImageFile(const std::string& Path, TKELOImageFileFormat Format);
