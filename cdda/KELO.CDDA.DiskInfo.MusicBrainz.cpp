#include "cdda/KELO.CDDA.DiskInfo.MusicBrainz.h"

#include <algorithm>

#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiWrappers.Core.h"

namespace {

constexpr std::u16string_view DiscPath = u"/ws/2/discid/";
constexpr std::u16string_view ReleasePath = u"/ws/2/release/";
constexpr std::u16string_view ReleaseQuery = u"?fmt=xml&inc=recordings+labels+artists";

// An Audio CD holds at most 99 tracks; a longer list names nothing the player can ask for.
constexpr int32_t MaxTracks = 99;

// The root elements of the service's answers: a lookup's result, or its own "not found" text.
constexpr std::string_view AnswerRoot = "metadata";
constexpr std::string_view ErrorRoot = "error";

bool IsUnreserved(unsigned char Byte) {
  return (Byte >= 'A' && Byte <= 'Z') || (Byte >= 'a' && Byte <= 'z') || (Byte >= '0' && Byte <= '9') ||
         Byte == '-' || Byte == '.' || Byte == '_' || Byte == '~';
}

// A medium's position as the answer gives it; 0 when it gives none (or no number above 0).
int32_t PositionOf(const TKELOXMLNode& AMedium) { return std::max(0, StrToIntDef(AMedium.ChildText("position"), 0)); }

// The position of the medium of the disc answer's first release that lists ADiscID: its own
// position, else its place in the list (from 1); 0 when no medium lists the disc.
int32_t MediumPositionOf(const TKELOXMLNode& ARelease, const std::u16string& ADiscID) {
  int32_t Place = 0;
  int32_t Position = 0;
  ARelease.FindNode({"medium-list"}).ForEachChild([&](const TKELOXMLNode& Medium) {
    ++Place;
    if (Position > 0) return;
    Medium.FindNode({"disc-list"}).ForEachChild([&](const TKELOXMLNode& Disc) {
      if (Position == 0 && Disc.Attribute("id") == ADiscID) Position = PositionOf(Medium) > 0 ? PositionOf(Medium) : Place;
    });
  });
  return Position;
}

// Whether the medium lists at least one track.
bool HasTracks(const TKELOXMLNode& AMedium) {
  bool Found = false;
  AMedium.FindNode({"track-list"}).ForEachChild([&Found](const TKELOXMLNode&) { Found = true; });
  return Found;
}

// The track list of the medium holding the disc at APosition (0: not known). Of the media that
// list tracks: the one of that position, else the one at that place in the list, else the first,
// so that a release with tracks always names the disc. An empty node when no medium lists a track.
TKELOXMLNode FindTrackList(const TKELOXMLNode& ARelease, int32_t APosition) {
  TKELOXMLNode ByPosition, ByPlace, First;
  int32_t Place = 0;
  ARelease.FindNode({"medium-list"}).ForEachChild([&](const TKELOXMLNode& Medium) {
    ++Place;
    if (!HasTracks(Medium)) return;
    if (ByPosition.Empty() && APosition > 0 && PositionOf(Medium) == APosition) ByPosition = Medium;
    if (Place == APosition) ByPlace = Medium;
    if (First.Empty()) First = Medium;
  });
  for (const TKELOXMLNode& Medium : {ByPosition, ByPlace, First})
    if (!Medium.Empty()) return Medium.FindNode({"track-list"});
  return {};
}

}  // namespace

// ---- TKELOMusicBrainzAnswerHandler ------------------------------------------------------------

void KELO_CALL TKELOMusicBrainzAnswerHandler::OnAccept(IKELOString*, int64_t, KELOBool*) noexcept {}

void KELO_CALL TKELOMusicBrainzAnswerHandler::OnComplete(IKELOErrorInfo* ErrorInfo, KELOBool) noexcept {
  FErrorInfo = TKELOPtr<IKELOErrorInfo>(ErrorInfo);
}

void KELO_CALL TKELOMusicBrainzAnswerHandler::OnProgress(int64_t, int64_t) noexcept {}

// ---- TKELOMusicBrainzDB -----------------------------------------------------------------------

std::u16string TKELOMusicBrainzDB::PercentEncode(std::u16string_view AText) {
  static constexpr char16_t Hex[] = u"0123456789ABCDEF";
  std::u16string Result;
  for (const char Character : TextToUTF8(AText)) {
    const auto Byte = static_cast<unsigned char>(Character);
    if (IsUnreserved(Byte)) {
      Result += static_cast<char16_t>(Byte);
    } else {
      Result += u'%';
      Result += Hex[Byte >> 4];
      Result += Hex[Byte & 0x0F];
    }
  }
  return Result;
}

std::unique_ptr<TKELOXMLDocument> TKELOMusicBrainzDB::Request(const std::u16string& AURL) {
  const TKELOPtr<IKELOServiceHTTPClient> Client = FindHostService<IKELOServiceHTTPClient>();
  if (!Client) return nullptr;
  const TKELOPtr<IKELOMemoryStream> Stream = CreateHostObject<IKELOMemoryStream>();
  const TKELOPtr<TKELOMusicBrainzAnswerHandler> Handler = Make<TKELOMusicBrainzAnswerHandler>();
  const TKELOPtr<IKELOString> URL = NewHostString(AURL);

  void* TaskID = nullptr;
  const HRESULT Result = Client->Download(URL.Get(), KELO_HTTP_FLAG_SYNCHRONOUS, Stream.Get(),
                                          static_cast<IKELOHTTPClientEvents*>(Handler.Get()), nullptr, &TaskID);
  if (::Failed(Result) || Handler->Failed()) return nullptr;

  // The low 32 bits of the size, as the answer is held in memory; a size below 0 means nothing.
  const int64_t Size = Stream->GetSize();
  const auto* Data = static_cast<const char*>(Stream->GetData());
  std::string Answer;
  if (Size > 0 && Data) Answer.assign(Data, static_cast<uint32_t>(Size));

  // An empty body, a proxy's or portal's HTML page, or an answer cut short is no answer of the
  // service: it fails as a failed transfer does, so that it marks nothing as not found.
  auto Document = std::make_unique<TKELOXMLDocument>();
  if (!Document->LoadFromBytes(Answer)) return nullptr;
  const std::string Root = Document->RootName();
  if (Root != AnswerRoot && Root != ErrorRoot) return nullptr;
  return Document;
}

bool TKELOMusicBrainzDB::FetchDiskInfo(TKELOCompactDisk& ADisk) {
  const std::u16string DiscID = ADisk.ID.MusicBrainz;
  const auto Document = Request(std::u16string(BaseAddress) + std::u16string(DiscPath) + PercentEncode(DiscID));
  if (!Document) return false;
  const TKELOXMLNode Release = Document->FindNode({"metadata", "disc", "release-list", "release"});
  if (Release.Empty()) return true;
  // A release that is listed but cannot be fetched makes the lookup fail, not an answer without
  // tracks: a passing network fault must not mark the disc as not found for good.
  return FetchReleaseInfo(Release.Attribute("id"), ADisk, MediumPositionOf(Release, DiscID));
}

bool TKELOMusicBrainzDB::IsReleaseID(std::u16string_view AText) {
  constexpr size_t Length = 36;
  if (AText.size() != Length) return false;
  for (size_t Index = 0; Index < Length; ++Index) {
    const char16_t Character = AText[Index];
    const bool Hyphen = Index == 8 || Index == 13 || Index == 18 || Index == 23;
    const bool Hex = (Character >= u'0' && Character <= u'9') || (Character >= u'a' && Character <= u'f') ||
                     (Character >= u'A' && Character <= u'F');
    if (Hyphen ? Character != u'-' : !Hex) return false;
  }
  return true;
}

bool TKELOMusicBrainzDB::FetchReleaseInfo(const std::u16string& AReleaseID, TKELOCompactDisk& ADisk,
                                          int32_t AMediumPosition) {
  // Only the identifiers the service issues are asked for: a client normalises "." and ".."
  // in a path away, and the request would reach another resource.
  if (!IsReleaseID(AReleaseID)) return false;
  const auto Document = Request(std::u16string(BaseAddress) + std::u16string(ReleasePath) +
                                PercentEncode(AReleaseID) + std::u16string(ReleaseQuery));
  if (!Document) return false;
  const TKELOXMLNode Release = Document->FindNode({"metadata", "release"});
  if (Release.Empty()) return true;

  ADisk.Artist = Release.TextAt({"artist-credit", "name-credit", "artist", "name"});
  ADisk.Album = Release.ChildText("title");
  ADisk.Year = Release.ChildText("date");

  TKELOCompactDiskTracks& Tracks = ADisk.Tracks;
  FindTrackList(Release, AMediumPosition).ForEachChild([&ADisk, &Tracks](const TKELOXMLNode& Track) {
    if (Tracks.Count() < MaxTracks) Tracks.Add(ADisk.Artist, Track.TextAt({"recording", "title"}));
  });
  return true;
}
