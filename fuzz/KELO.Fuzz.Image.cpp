// The image reader as kelo-host reaches it: the input becomes an image and the files beside it in
// a scratch folder of this process, and OpenKELOImage mounts the image from there.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/KELO.Fuzz.Support.h"
#include "fuzz/KELO.Fuzz.Targets.h"
#include "platform/bass/image/KELOImage.h"
#include "platform/bass/image/KELOImageLayout.h"

namespace {

// The names the parts after the image are written under, in order; a sheet names them.
constexpr std::array<const char*, 4> BesideNames = {"audio.bin", "audio.wav", "audio.flac", "disc.cdt"};

// The folder's files stay between inputs, each rewritten (or removed) by every input, so an input
// mounts the same way whatever ran before it.
class TScratchFolder {
 public:
  TScratchFolder() {
    std::string Template = (std::filesystem::temp_directory_path() / "kelo-fuzz-image-XXXXXX").string();
    if (!mkdtemp(Template.data())) throw EKELOFuzzFailure("cannot make a scratch folder");
    FPath = Template;
  }
  ~TScratchFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
  }
  std::string operator/(const char* Name) const { return (FPath / Name).string(); }

  // Writes Bytes under Name, or removes the file when there are none (Bytes null).
  void Put(const char* Name, const std::string_view* Bytes) const {
    const std::string Path = *this / Name;
    std::error_code Ignored;
    std::filesystem::remove(Path, Ignored);
    if (!Bytes) return;
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    File.write(Bytes->data(), static_cast<std::streamsize>(Bytes->size()));
    if (!File) throw EKELOFuzzFailure("cannot write the scratch folder");
  }

 private:
  std::filesystem::path FPath;
};

const TScratchFolder& Scratch() {
  static const TScratchFolder Folder;
  return Folder;
}

std::vector<std::string_view> Parts(std::string_view Bytes) {
  std::vector<std::string_view> Found;
  for (size_t Next; (Next = Bytes.find(KELOFuzzImagePartSeparator)) != std::string_view::npos;) {
    Found.push_back(Bytes.substr(0, Next));
    Bytes.remove_prefix(Next + KELOFuzzImagePartSeparator.size());
  }
  Found.push_back(Bytes);
  return Found;
}

const char* ImageName(char Kind) {
  switch (Kind) {
    case 'c': return "disc.cue";
    case 't': return "disc.toc";
    case 'n': return "disc.nrg";
    default: {
      static constexpr const char* Names[] = {"disc.cue", "disc.toc", "disc.nrg"};
      return Names[static_cast<unsigned char>(Kind) % 3];
    }
  }
}

void CheckTracks(const TKELOImage& Image) {
  const std::vector<TKELOImageTrack>& Tracks = Image.Tracks();
  FuzzCheck(!Tracks.empty() && Tracks.size() <= 99, "a mounted disc holds 1 to 99 tracks");
  FuzzCheck(Image.LeadOut() > 0 && Image.LeadOut() <= KELOImageMaxSectors, "the lead-out lies within 100 hours");
  for (size_t Index = 0; Index < Tracks.size(); ++Index) {
    const TKELOImageTrack& Track = Tracks[Index];
    FuzzCheck(Track.Number >= 1 && Track.Number <= 99, "track numbers run from 1 to 99");
    FuzzCheck(Index == 0 || Track.Number == Tracks[Index - 1].Number + 1, "track numbers follow one another");
    FuzzCheck(Track.Start >= 0 && Track.Length > 0, "every track starts on the disc and holds a sector");
    FuzzCheck(Track.Pregap >= 0 && Track.Pregap <= Track.Start, "a pregap lies on the disc");
    const int32_t Next = Index + 1 < Tracks.size() ? Tracks[Index + 1].Start : Image.LeadOut();
    FuzzCheck(Track.Start + Track.Length == Next, "a track reaches up to the next one (or the lead-out)");
  }
  for (const TKELOImageText& Item : Image.Text())
    FuzzCheck(Item.Track >= 0 && Item.Track <= 99, "CD-Text items name the disc or a track");
}

// The first and last sector of every track read, or are unreadable; nothing outside the disc is.
void CheckReads(const TKELOImage& Image) {
  std::vector<uint8_t> Sector(KELOImageSectorBytes);
  for (const TKELOImageTrack& Track : Image.Tracks()) {
    for (const int32_t At : {Track.Start, Track.Start + Track.Length - 1}) {
      const TKELOImageReadResult Read = Image.Read(At, 1, Sector.data());
      FuzzCheck(Read != TKELOImageReadResult::OutOfRange, "a track's sectors are on the disc");
    }
  }
  FuzzCheck(Image.Read(Image.LeadOut(), 1, Sector.data()) == TKELOImageReadResult::OutOfRange,
            "the lead-out is past the disc");
  FuzzCheck(Image.Read(-1, 1, Sector.data()) == TKELOImageReadResult::OutOfRange, "sector -1 is before the disc");
}

}  // namespace

void FuzzImage(const uint8_t* Data, size_t Size) {
  std::string_view Bytes = FuzzBytes(Data, Size);
  if (Bytes.empty()) return;
  const char* Name = ImageName(Bytes.front());
  const std::vector<std::string_view> Found = Parts(Bytes.substr(1));
  const TScratchFolder& Folder = Scratch();
  Folder.Put(Name, &Found[0]);
  for (size_t Index = 0; Index < BesideNames.size(); ++Index)
    Folder.Put(BesideNames[Index], Index + 1 < Found.size() ? &Found[Index + 1] : nullptr);

  const std::string Path = Folder / Name;
  const TKELOImageOpened Opened = OpenKELOImage(Path);
  FuzzCheck(!Opened.Image == !Opened.Message.empty(), "an image is mounted, or refused with a message");
  if (!Opened.Image) {
    FuzzCheck(Opened.Message.find(Path) != std::string::npos, "a refusal names the image");
    return;
  }
  CheckTracks(*Opened.Image);
  CheckReads(*Opened.Image);
}
