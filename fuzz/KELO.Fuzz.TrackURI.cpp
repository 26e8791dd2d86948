// Track URI decoding and the expander's disc paths, over one table of simulated drives.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "cdda/KELO.CDDA.Helpers.h"
#include "cdda/KELO.CDDA.Plugin.Service.h"
#include "fuzz/KELO.Fuzz.Host.h"
#include "fuzz/KELO.Fuzz.Support.h"
#include "fuzz/KELO.Fuzz.Targets.h"
#include "platform/bass/exports/KELOSimControl.h"
#include "runtime/KELO.Runtime.FileNames.h"
#include "sdk/apiWrappers.Core.h"

namespace {

struct TFuzzDrive {
  char16_t Letter;
  int32_t AudioTracks;  // what an expansion lists; 0 when it must fail
};

// BASSCD numbers drives in the order of their letters, so a drive's index is its place here.
constexpr std::array<TFuzzDrive, 5> Drives = {{
    {u'D', 4},   // four audio tracks
    {u'E', 2},   // data, audio, audio, data
    {u'F', 0},   // no disc
    {u'H', 0},   // a disc BASSCD cannot read
    {u'Z', 12},  // the last letter
}};

constexpr int32_t AudioTrack = 2352 * 75;
constexpr int32_t DataTrack = -1;

void MakeDrives() {
  KELOSim_Reset();
  for (const TFuzzDrive& Drive : Drives) KELOSim_AddDrive(Drive.Letter - u'A', "FUZZ", "Virtual CD", "1.0");
  const int32_t Four[] = {AudioTrack, AudioTrack, AudioTrack, AudioTrack};
  const int32_t Mixed[] = {DataTrack, AudioTrack, AudioTrack, DataTrack};
  int32_t Twelve[12];
  for (int32_t& Length : Twelve) Length = AudioTrack;
  KELOSim_InsertDisc(u'D' - u'A', 4, Four);
  KELOSim_InsertDisc(u'E' - u'A', 4, Mixed);
  KELOSim_InsertDisc(u'H' - u'A', 0, nullptr);
  KELOSim_InsertDisc(u'Z' - u'A', 12, Twelve);
}

// The place of the drive lettered Letter (either case) in the table; -1 when there is none.
int32_t DriveIndexOf(char16_t Letter) {
  for (size_t Index = 0; Index < Drives.size(); ++Index)
    if (Drives[Index].Letter == UpperCaseASCII(Letter)) return static_cast<int32_t>(Index);
  return -1;
}

// The last path component ("\", "/" and ":" separate them).
std::u16string_view FileNameOf(std::u16string_view Text) {
  const size_t Separator = Text.find_last_of(u"\\/:");
  return Separator == std::u16string_view::npos ? Text : Text.substr(Separator + 1);
}

// What a track URI names, read straight from its rules: the first character is a drive's letter,
// the file name ends in ".cda", and the digits before that extension, wherever they stand, form
// a number of 1 to 2^31 - 1 (the track number).
struct TExpectedTrack {
  bool Valid = false;
  int32_t Disk = -1;
  int32_t Track = -1;
};

TExpectedTrack ExpectedTrackOf(std::u16string_view Text) {
  TExpectedTrack Expected;
  if (Text.empty()) return Expected;
  const std::u16string_view Name = FileNameOf(Text);
  const size_t Dot = Name.rfind(u'.');
  if (Dot == std::u16string_view::npos || !SameTextASCII(Name.substr(Dot), u".cda")) return Expected;
  uint64_t Number = 0;
  for (const char16_t Character : Name.substr(0, Dot))
    if (Character >= u'0' && Character <= u'9') Number = std::min<uint64_t>(Number * 10 + (Character - u'0'), 1ull << 32);
  Expected.Disk = DriveIndexOf(Text.front());
  Expected.Track = static_cast<int32_t>(std::min<uint64_t>(Number, 1ull << 31) - 1);
  Expected.Valid = Expected.Disk >= 0 && Number >= 1 && Number <= 0x7FFFFFFF;
  return Expected;
}

void CheckDecode(const std::u16string& Text) {
  const auto Decoded = TKELOCDDAHelper::DecodeFileURI(Text);
  const TExpectedTrack Expected = ExpectedTrackOf(Text);
  FuzzCheck(Decoded.has_value() == Expected.Valid,
            "a URI decodes exactly when it names a drive, .cda and a track number");
  if (!Decoded) return;
  const int32_t Disk = Decoded->Disk;
  const int32_t Track = Decoded->Track;
  FuzzCheck(Disk == Expected.Disk, "a decoded URI names the drive of its first character");
  FuzzCheck(Track == Expected.Track && Track >= 0, "a decoded track index is the number in the name, less one");
  const std::u16string Made = TKELOCDDAHelper::MakeFileURI(std::u16string(1, Drives[Disk].Letter), Track);
  const auto Again = TKELOCDDAHelper::DecodeFileURI(Made);
  FuzzCheck(Again && Again->Disk == Disk && Again->Track == Track,
            "the URI made for a decoded track decodes to it again");
}

// S_OK exactly for a disc path (last component "AudioCD") whose first character is the letter of
// a drive with audio tracks.
bool ExpandsToTracks(std::u16string_view Text) {
  if (!SameTextASCII(FileNameOf(Text), u"AudioCD")) return false;
  const int32_t Drive = DriveIndexOf(Text.front());
  return Drive >= 0 && Drives[static_cast<size_t>(Drive)].AudioTracks > 0;
}

std::u16string PropertyText(IKELOVirtualFile* File, int32_t PropertyID) {
  TKELOPtr<IKELOString> Text;
  if (Failed(File->GetValueAsObject(PropertyID, IKELOString::IID, Text.PutVoid()))) return {};
  return HostStringToText(Text.Get());
}

void CheckExpandedList(const std::u16string& Text, IKELOObjectList* List) {
  FuzzCheck(List != nullptr, "S_OK hands out a list");
  const int32_t Drive = DriveIndexOf(Text.front());
  FuzzCheck(Drive >= 0 && List->GetCount() == Drives[Drive].AudioTracks, "the list holds the drive's audio tracks");
  for (int32_t Index = 0; Index < List->GetCount(); ++Index) {
    TKELOPtr<IKELOVirtualFile> File;
    FuzzCheck(Succeeded(List->GetObject(Index, IKELOVirtualFile::IID, File.PutVoid())), "every entry is a virtual file");
    const auto Address = TKELOCDDAHelper::DecodeFileURI(PropertyText(File.Get(), KELOVirtualFileProperty::FileURI));
    FuzzCheck(Address && Address->Disk == Drive, "every file's URI names the expanded drive");
  }
}

void CheckExpand(const std::u16string& Text) {
  const int64_t LiveBefore = TPlayerLiveObjects::Count();
  {
    const auto Expander = Make<TKELOCDDAFileExpander>();
    const auto Name = FuzzCore().NewString(Text);
    TKELOPtr<IKELOObjectList> List;
    const HRESULT Result = Expander->Expand(Name.Get(), List.Put(), nullptr);
    // E_UNEXPECTED would mean that something raised: no host call fails here.
    FuzzCheck(Result == (ExpandsToTracks(Text) ? S_OK : E_FAIL), "Expand answers S_OK for a disc with audio, else E_FAIL");
    if (Result == S_OK)
      CheckExpandedList(Text, List.Get());
    else
      FuzzCheck(!List, "a failed expansion hands out no list");
  }
  FuzzCheck(TPlayerLiveObjects::Count() == LiveBefore, "no host object stays alive");
}

}  // namespace

void FuzzTrackURI(const uint8_t* Data, size_t Size) {
  static const bool DrivesMade = (MakeDrives(), true);
  (void)DrivesMade;
  FuzzCore();
  KELOSim_ClearLog();  // keeps the engine's counters from growing over millions of inputs

  const std::u16string Text = FuzzUTF16(FuzzBytes(Data, Size));
  CheckDecode(Text);
  CheckExpand(Text);
}
