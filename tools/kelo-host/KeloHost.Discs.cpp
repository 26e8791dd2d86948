// Drives, discs and track names as the player learns them from the plugin.
#include <algorithm>

#include "tools/kelo-host/KeloHost.Discs.h"

#include "platform/bass/exports/KELOSimBASS.h"
#include "runtime/KELO.Runtime.FileNames.h"
#include "sdk/apiCDDA.h"
#include "sdk/apiFileManager.h"
#include "tools/kelo-host/KeloHost.Failure.h"
#include "tools/kelo-host/KeloHost.Session.h"
#include "tools/kelo-host/KeloHost.Text.h"

namespace {

// Raises instead of returning an empty pointer, so callers use the result without a test.
TKELOPtr<IKELOServiceCompactDiskAudio> CDAudioService(TKeloHostSession& Session) {
  const auto Service = Session.Service<IKELOServiceCompactDiskAudio>();
  if (!Service) throw EKeloHostFailure{"the plugin registered no CD audio service"};
  return Service;
}

std::string LetterText(char16_t Letter) { return HostText(std::u16string{Letter, u':'}); }

// Why the drive holds no audio track; empty when it holds some.
std::string WhyNoAudio(TKeloHostSession& Session, char16_t Letter) {
  // Runs the same search that a listing does and turns its failure into text, so the reasons are
  // worded in one place. Other kinds of exception pass through.
  try {
    DiscTrackURIs(Session, FindDrive(Session, Letter));
    return {};
  } catch (const EKeloHostFailure& Failure) {
    return Failure.Message;
  }
}

}  // namespace

std::vector<TKeloHostDrive> ListDrives(TKeloHostSession& Session) {
  TKELOPtr<IKELOObjectList> List;
  const HRESULT Result = CDAudioService(Session)->PopulateDrives(List.Put());
  // Success without a list counts as a failure too, since the loop below uses the list unchecked.
  if (Failed(Result) || !List) throw EKeloHostFailure{"the drive list failed (" + ResultText(Result) + ")"};
  std::vector<TKeloHostDrive> Drives;
  for (int32_t Index = 0; Index < List->GetCount(); ++Index) {
    TKELOPtr<IKELOCompactDiskAudioDriveInfo> Drive;
    // An entry that does not give the drive interface is left out, so positions in the result can
    // differ from those in the service's list.
    if (Failed(List->GetObject(Index, IKELOCompactDiskAudioDriveInfo::IID, Drive.PutVoid())) || !Drive) continue;
    TKELOPtr<IKELOString> Name;
    Drive->GetDriveFriendlyName(Name.Put());
    // The index is the one the drive reports, not its place in this list; the BASSCD calls below
    // depend on that.
    Drives.push_back({Drive->GetDriveIndex(), Drive->GetDriveLetter(), PlayerTextOf(Name.Get())});
  }
  return Drives;
}

std::optional<char16_t> DriveLetterArgument(const std::string& Argument) {
  if (Argument.empty() || Argument.size() > 3) return std::nullopt;
  const char Letter = Argument[0];
  const bool IsLetter = (Letter >= 'A' && Letter <= 'Z') || (Letter >= 'a' && Letter <= 'z');
  if (!IsLetter) return std::nullopt;
  // The second character must be a colon and a third one a slash of either kind: "D:\" passes,
  // "D\" and "D:x" do not.
  if (Argument.size() >= 2 && Argument[1] != ':') return std::nullopt;
  if (Argument.size() == 3 && Argument[2] != '\\' && Argument[2] != '/') return std::nullopt;
  // Clearing bit 0x20 makes an ASCII letter upper case: d (0x64) becomes D (0x44), and D stays as
  // it is. The test above lets only letters get here.
  return static_cast<char16_t>(Letter & ~0x20);
}

std::optional<char16_t> LeadingDriveLetter(const std::u16string& Text) {
  // Only the first two characters are judged, so "D:\AudioCD:01.cda" gives D. A lone "D" gives
  // nothing here, though DriveLetterArgument accepts it.
  return Text.size() >= 2 && Text[1] == u':' ? DriveLetterArgument(HostText(Text.substr(0, 2))) : std::nullopt;
}

TKeloHostDrive FindDrive(TKeloHostSession& Session, char16_t Letter) {
  // The drives are listed anew on each call. The comparison is exact, so Letter must be upper
  // case, as DriveLetterArgument returns it.
  for (const TKeloHostDrive& Drive : ListDrives(Session))
    if (Drive.Letter == Letter) return Drive;
  throw EKeloHostFailure{"there is no drive " + LetterText(Letter) + " (kelo-host drives lists the drives)"};
}

std::vector<std::u16string> DiscTrackURIs(TKeloHostSession& Session, const TKeloHostDrive& Drive) {
  TKELOPtr<IKELOObjectList> Files;
  // The result code is not needed: a failed call that leaves no list ends with no URIs, and the
  // checks below then say why.
  CDAudioService(Session)->PopulateFiles2(Drive.Letter, Files.Put());
  std::vector<std::u16string> URIs;
  for (int32_t Index = 0; Files && Index < Files->GetCount(); ++Index) {
    TKELOPtr<IKELOString> URI;
    if (Succeeded(Files->GetObject(Index, IKELOString::IID, URI.PutVoid())) && URI)
      URIs.push_back(PlayerTextOf(URI.Get()));
  }
  // From here on the function only raises, so a caller that gets a list back has at least one
  // track.
  if (!URIs.empty()) return URIs;
  // The service lists nothing for an empty drive and for a disc of data alone; BASSCD tells them
  // apart by the track count, which it cannot give without a readable disc.
  if (BASS_CD_GetTracks(static_cast<DWORD>(Drive.Index)) == static_cast<DWORD>(-1))
    throw EKeloHostFailure{"no disc in drive " + LetterText(Drive.Letter) + " (or the disc cannot be read)"};
  throw EKeloHostFailure{"the disc in drive " + LetterText(Drive.Letter) + " holds no audio track"};
}

std::string DriveID(const TKeloHostDrive& Drive, uint32_t Kind) {
  const char* Text = BASS_CD_GetID(static_cast<DWORD>(Drive.Index), Kind);
  // BASSCD answers with a null pointer when it has no such identifier, and a std::string must not
  // be built from null. The text is copied, so the result does not depend on BASSCD's buffer.
  return Text ? Text : "";
}

TKeloHostDiscIDs DiscIdentifiers(const TKeloHostDrive& Drive) {
  return {DriveID(Drive, BASS_CDID_CDDB), DriveID(Drive, BASS_CDID_MUSICBRAINZ)};
}

TKeloHostTrackInfo ReadTrackInfo(TKeloHostSession& Session, const std::u16string& URI) {
  const auto Provider = Session.Extension<IKELOExtensionFileInfoProvider>(IKELOServiceFileInfo::IID);
  if (!Provider) throw EKeloHostFailure{"the plugin registered no track-info provider"};
  const TKELOPtr<TPlayerString> FileURI = Session.Core().NewString(URI);
  const TKELOPtr<TPlayerFileInfo> Info = Session.Core().NewFileInfo();
  TKeloHostTrackInfo Track;
  Track.URI = URI;
  // A failure is kept in Result rather than raised, and the properties are read either way.
  // Callers must look at Result before relying on them.
  Track.Result = Provider->GetFileInfo(FileURI.Get(), Info.Get());
  const TPlayerPropertyStore& Properties = Info->Properties();
  Track.Number = Properties.Text(KELOFileInfoProperty::TrackNumber);
  // A size the provider did not set reads as 0 bytes.
  Track.Bytes = Properties.Int64(KELOFileInfoProperty::FileSize).value_or(0);
  Track.Title = Properties.Text(KELOFileInfoProperty::Title);
  Track.Artist = Properties.Text(KELOFileInfoProperty::Artist);
  Track.Album = Properties.Text(KELOFileInfoProperty::Album);
  Track.AlbumArtist = Properties.Text(KELOFileInfoProperty::AlbumArtist);
  Track.Date = Properties.Text(KELOFileInfoProperty::Date);
  Track.Genre = Properties.Text(KELOFileInfoProperty::Genre);
  // Tests that the album property is there, not that it has text.
  Track.Named = Properties.Has(KELOFileInfoProperty::Album);
  return Track;
}

std::string DurationText(int64_t Bytes) {
  constexpr int64_t BytesPerSecond = 176400;
  // Adding half a second before the division rounds to the nearest second: 264600 bytes (1.5
  // seconds) become 352800 / 176400 = 2, shown as 0:02. A negative length counts as 0.
  const int64_t Seconds = (std::max<int64_t>(Bytes, 0) + BytesPerSecond / 2) / BytesPerSecond;
  char Text[32];
  std::snprintf(Text, sizeof Text, "%lld:%02lld", static_cast<long long>(Seconds / 60),
                static_cast<long long>(Seconds % 60));
  return Text;
}

std::string WhyNoTrack(TKeloHostSession& Session, const std::u16string& URI) {
  const std::optional<char16_t> Letter = LeadingDriveLetter(URI);
  // The checks go from the form of the URI to the drive and its disc, so the track number is
  // blamed only once the disc is known to hold audio.
  if (!Letter) return "it is no track URI (a track URI looks like D:\\AudioCD:01.cda)";
  const std::string Why = WhyNoAudio(Session, *Letter);
  if (!Why.empty()) return Why;
  // The letter goes in without its colon, because the message uses it both as "D:" and as the
  // argument "D".
  const std::string Drive = HostText(std::u16string{*Letter});
  return "it is no audio track of the disc in drive " + Drive + ": (kelo-host tracks " + Drive + " lists them)";
}

std::string WhyNoDiscPath(TKeloHostSession& Session, const std::u16string& Path) {
  const std::optional<char16_t> Letter = LeadingDriveLetter(Path);
  // A letter was found only if the text has at least two characters, so substr(2) cannot raise.
  const std::u16string Rest = Letter ? Path.substr(2) : u"";
  // The whole rest must match, in either case and with either slash: "d:/audiocd" passes,
  // "D:\AudioCD\" does not.
  if (!Letter || !(SameTextASCII(Rest, u"\\AudioCD") || SameTextASCII(Rest, u"/AudioCD")))
    return "it is no disc path (a disc path looks like D:\\AudioCD)";
  const std::string Why = WhyNoAudio(Session, *Letter);
  // An empty reason means that the drive does list audio tracks, so what remains to report is that
  // the expander gave none.
  return Why.empty() ? "the file expander found no track files" : Why;
}
