#include "platform/bass/image/KELOImageFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/bass/image/KELOImageError.h"

namespace {

constexpr uint32_t BytesPerSampleFrame = 4;  // 16-bit stereo

std::string Quoted(const std::string& Path) { return "\"" + Path + "\""; }

const char* KindOf(mode_t Mode) {
  if (S_ISDIR(Mode)) return "a directory";
  if (S_ISFIFO(Mode)) return "a FIFO";
  if (S_ISCHR(Mode) || S_ISBLK(Mode)) return "a device";
  if (S_ISSOCK(Mode)) return "a socket";
  return "not a regular file";
}

// A descriptor closed with its owner.
class TDescriptor {
 public:
  explicit TDescriptor(int Handle) : FHandle(Handle) {}
  ~TDescriptor() {
    if (FHandle >= 0) close(FHandle);
  }
  TDescriptor(TDescriptor&& Other) noexcept : FHandle(Other.Release()) {}
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return FHandle; }
  // Leaves -1 behind, which the destructor passes over, so a descriptor handed on is closed by its
  // new owner alone.
  int Release() { return std::exchange(FHandle, -1); }

 private:
  int FHandle;
};

// Opened without blocking, so that a FIFO is seen for what it is instead of waited on.
TDescriptor OpenRegular(const std::string& Path, uint64_t& Size) {
  TDescriptor File(open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (File.Get() < 0) {
    // ENOTDIR means that a part of the path used as a directory is not one, so no such file can
    // exist either.
    if (errno == ENOENT || errno == ENOTDIR) throw EKELOImageError("the file " + Quoted(Path) + " does not exist");
    throw EKELOImageError("the file " + Quoted(Path) + " cannot be opened (" + std::strerror(errno) + ")");
  }
  struct stat Status {};
  // Asks about the open descriptor instead of the path, so the answer is about the very file that
  // will be read, even if the path is replaced meanwhile.
  if (fstat(File.Get(), &Status) != 0)
    throw EKELOImageError("the file " + Quoted(Path) + " cannot be examined (" + std::strerror(errno) + ")");
  if (!S_ISREG(Status.st_mode))
    throw EKELOImageError(Quoted(Path) + " is " + KindOf(Status.st_mode) + "; only regular files are read");
  Size = static_cast<uint64_t>(Status.st_size);
  return File;
}

class TRawFile final : public TKELOImageFile {
 public:
  TRawFile(std::string Path, uint64_t Size, int Handle) : TKELOImageFile(std::move(Path), Size), FHandle(Handle) {}
  ~TRawFile() override { close(FHandle); }

  bool Read(uint64_t Offset, uint32_t Count, uint8_t* Target) const override {
    if (Count == 0) return true;  // Target may be null then
    const uint64_t Stored = Offset < Size() ? std::min<uint64_t>(Count, Size() - Offset) : 0;
    std::memset(Target + Stored, 0, Count - Stored);
    for (uint64_t Done = 0; Done < Stored;) {
      const ssize_t Got = pread(FHandle, Target + Done, Stored - Done, static_cast<off_t>(Offset + Done));
      if (Got < 0 && errno == EINTR) continue;
      if (Got <= 0) return false;
      Done += static_cast<uint64_t>(Got);
    }
    return true;
  }

 private:
  int FHandle;
};

class TSoundFile final : public TKELOImageFile {
 public:
  TSoundFile(std::string Path, SNDFILE* Sound, sf_count_t Frames)
      : TKELOImageFile(std::move(Path), static_cast<uint64_t>(Frames) * BytesPerSampleFrame), FSound(Sound) {}
  ~TSoundFile() override { sf_close(FSound); }

  // Image sectors hold whole sample frames, so Offset and Count are multiples of 4.
  bool Read(uint64_t Offset, uint32_t Count, uint8_t* Target) const override {
    if (Count == 0) return true;  // Target may be null then
    const uint64_t Stored = Offset < Size() ? std::min<uint64_t>(Count, Size() - Offset) : 0;
    std::memset(Target + Stored, 0, Count - Stored);
    if (Stored == 0) return true;
    const auto Frames = static_cast<sf_count_t>(Stored / BytesPerSampleFrame);
    const size_t Count16 = static_cast<size_t>(Frames) * 2;
    const std::unique_ptr<int16_t[]> Samples(new int16_t[Count16]);  // filled by the decoder
    {
      // A libsndfile handle keeps one position: one reader at a time.
      std::lock_guard Guard(FLock);
      // Reads mostly follow one another: a seek in a compressed file decodes from a block's start.
      const auto First = static_cast<sf_count_t>(Offset / BytesPerSampleFrame);
      if (First != FPosition && sf_seek(FSound, First, SEEK_SET) < 0) {
        FPosition = -1;
        return false;
      }
      FPosition = -1;
      if (sf_readf_short(FSound, Samples.get(), Frames) != Frames) return false;
      FPosition = First + Frames;
    }
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(Target, Samples.get(), Count16 * 2);
    } else {
      for (size_t Index = 0; Index < Count16; ++Index) {
        const auto Sample = static_cast<uint16_t>(Samples[Index]);
        Target[2 * Index] = static_cast<uint8_t>(Sample & 0xFF);
        Target[2 * Index + 1] = static_cast<uint8_t>(Sample >> 8);
      }
    }
    return true;
  }

 private:
  SNDFILE* FSound;
  mutable std::mutex FLock;
  mutable sf_count_t FPosition = 0;  // the handle's frame, -1 when unknown (after a failure)
};

// Serves the error message only; 0 marks an encoding not listed here, which the message calls
// compressed.
int BitsOf(int Format) {
  switch (Format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return 8;
    case SF_FORMAT_PCM_16:
      return 16;
    case SF_FORMAT_PCM_24:
      return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 32;
    case SF_FORMAT_DOUBLE:
      return 64;
    default:
      return 0;
  }
}

// The sample frames of a sound whose header does not say (a FLAC stream may leave its total
// samples 0): counted by decoding it all, then back to its start. -1 when that fails.
sf_count_t MeasuredFrames(SNDFILE* Sound) {
  constexpr sf_count_t Chunk = 16384;
  std::vector<int16_t> Samples(static_cast<size_t>(Chunk) * 2);
  sf_count_t Frames = 0;
  for (sf_count_t Got; (Got = sf_readf_short(Sound, Samples.data(), Chunk)) > 0;) Frames += Got;
  return sf_seek(Sound, 0, SEEK_SET) == 0 ? Frames : -1;
}

std::shared_ptr<const TKELOImageFile> OpenSound(const std::string& Path, TDescriptor File) {
  SF_INFO Info{};
  SNDFILE* Sound = sf_open_fd(File.Get(), SFM_READ, &Info, SF_TRUE);
  if (!Sound) throw EKELOImageError("the file " + Quoted(Path) + " is not a sound file libsndfile reads");
  File.Release();
  std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> Owned(Sound, sf_close);
  const int Bits = BitsOf(Info.format);
  if (Info.samplerate != 44100 || Info.channels != 2 || (Info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) {
    const std::string Depth = Bits ? std::to_string(Bits) + "-bit" : "compressed";
    throw EKELOImageError("the sound file " + Quoted(Path) + " is " + std::to_string(Info.samplerate) + " Hz " + Depth +
                          " with " + std::to_string(Info.channels) +
                          " channel(s); an image's audio must be 44100 Hz 16-bit stereo");
  }
  // Measured only once the sound is known to be stereo: the count's buffer holds two channels.
  const bool Unknown = Info.frames <= 0 || Info.frames == SF_COUNT_MAX;
  const sf_count_t Frames = Unknown ? MeasuredFrames(Sound) : Info.frames;
  if (Frames < 0) throw EKELOImageError("the sound file " + Quoted(Path) + " cannot be decoded to its end");
  auto Opened = std::make_shared<const TSoundFile>(Path, Owned.get(), Frames);
  static_cast<void>(Owned.release());  // closed by the file from now on
  return Opened;
}

}  // namespace

std::shared_ptr<const TKELOImageFile> OpenKELOImageFile(const std::string& Path, TKELOImageFileFormat Format) {
  uint64_t Size = 0;
  TDescriptor File = OpenRegular(Path, Size);
  if (Format == TKELOImageFileFormat::Sound) return OpenSound(Path, std::move(File));
  const int Handle = File.Release();
  return std::make_shared<const TRawFile>(Path, Size, Handle);
}
