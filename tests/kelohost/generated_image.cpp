// Writes images of the image tests' generated table for kelo-host runs, and checks what a rip of
// one made of it.
//   generated_image make "CASE NAME" DIR     the case's files into DIR; prints the sheet's name
//   generated_image refused KIND DIR         an image that cannot be mounted, DIR/disc.cue, .toc or .nrg
//   generated_image check "CASE NAME" WAV    exit 0 when the WAV's audio is the case's checked track
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sndfile.h>
#include <sys/stat.h>

#include "tests/image/GeneratedImages.h"
#include "tests/image/NrgImages.h"

namespace {

int Make(const std::string& Name, const std::filesystem::path& Target) {
  const TTempFolder Folder;
  const std::filesystem::path Sheet = GeneratedImage(Name).Make(Folder);
  std::filesystem::copy(Sheet.parent_path(), Target, std::filesystem::copy_options::recursive);
  std::printf("%s\n", Sheet.filename().string().c_str());
  return 0;
}

// Each kind of image the reader refuses, by what is wrong with it.
int Refused(const std::string& Kind, const std::filesystem::path& Target) {
  const std::string Sheet = (Target / "disc.cue").string(), Audio = (Target / "audio.bin").string();
  const std::string OneTrack = "FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  if (Kind == "fifo_sheet") return mkfifo(Sheet.c_str(), 0600) == 0 ? 0 : 1;
  if (Kind == "directory_sheet") return std::filesystem::create_directory(Sheet) ? 0 : 1;
  if (Kind == "missing_sheet") return 0;
  // Nero images of 200 kB whose one chunk claims far more than the file holds.
  if (Kind == "nrg_lying_cuex" || Kind == "nrg_lying_daoi") {
    const bool Version2 = Kind == "nrg_lying_cuex";
    TNrgWriter Image(Version2);
    Image.AddSectors(std::vector<uint8_t>(85 * 2352, 0));
    Image.AddChunk(Version2 ? "CUEX" : "DAOI", {}, Version2 ? 0xfffffff0 : 0x7fffffff);
    WriteBytes((Target / "disc.nrg").string(), Image.Finish());
    return 0;
  }
  WriteText(Sheet, OneTrack);
  if (Kind == "fifo_audio") return mkfifo(Audio.c_str(), 0600) == 0 ? 0 : 1;
  if (Kind == "directory_audio") return std::filesystem::create_directory(Audio) ? 0 : 1;
  if (Kind == "missing_audio") return 0;
  if (Kind == "wrong_rate") {
    WriteSound((Target / "audio.wav").string(), SF_FORMAT_WAV, PatternPCM(4, 75), 48000);
    WriteText(Sheet, "FILE \"audio.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    return 0;
  }
  if (Kind == "shorter_than_the_sheet") {
    WriteBytes(Audio, PatternPCM(5, 75));
    WriteText(Sheet, OneTrack + "  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n");
    return 0;
  }
  if (Kind == "toc_missing_file") {
    std::filesystem::remove(Sheet);
    WriteText((Target / "disc.toc").string(), "CD_DA\nTRACK AUDIO\nFILE \"gone.wav\" 0\n");
    return 0;
  }
  std::fprintf(stderr, "generated_image: no refused image of kind %s\n", Kind.c_str());
  return 2;
}

// The audio of a canonical WAV file (44-byte header) against the bytes of the case's checked track.
int Check(const std::string& Name, const std::filesystem::path& WAV) {
  std::ifstream File(WAV, std::ios::binary);
  const std::vector<uint8_t> Bytes{std::istreambuf_iterator<char>(File), {}};
  const std::vector<uint8_t> Expected = GeneratedImage(Name).CheckedBytes();
  constexpr size_t Header = 44;
  if (Bytes.size() < Header + Expected.size() || !std::equal(Expected.begin(), Expected.end(), Bytes.begin() + Header)) {
    std::fprintf(stderr, "%s: its audio is not the %zu bytes of the track\n", WAV.string().c_str(), Expected.size());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int Count, char** Arguments) {
  try {
    const std::string Command = Count > 1 ? Arguments[1] : "";
    if (Command == "make" && Count == 4) return Make(Arguments[2], Arguments[3]);
    if (Command == "refused" && Count == 4) return Refused(Arguments[2], Arguments[3]);
    if (Command == "check" && Count == 4) return Check(Arguments[2], Arguments[3]);
    std::fprintf(stderr, "usage: generated_image make CASE DIR | refused KIND DIR | check CASE WAV\n");
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "generated_image: %s\n", Error.what());
  }
  return 2;
}
