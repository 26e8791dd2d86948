// The MusicBrainz lookup over two answers from one input: up to the first NUL the disc answer,
// after it the release answer. An answer that is not one well-formed document of the service
// must fail the lookup.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>

#include "cdda/KELO.CDDA.DiskInfo.MusicBrainz.h"
#include "fuzz/KELO.Fuzz.Host.h"
#include "fuzz/KELO.Fuzz.Support.h"
#include "fuzz/KELO.Fuzz.Targets.h"

namespace {

// The disc every input is looked up as; the corpus answers name it, so the fuzzer starts out
// on the path that picks the disc's medium.
constexpr std::u16string_view DiscID = u"xp5tz6rE4OHrBafj0bLfDRMGK48-";

std::u16string Address(std::u16string_view Path) { return std::u16string(TKELOMusicBrainzDB::BaseAddress) + std::u16string(Path); }

// Answers by the start of the address: the release answer stands for whatever release the
// disc answer names, which the canned transport (keyed by whole addresses) cannot do.
class TFuzzTransport : public IPlayerHTTPTransport {
 public:
  void SetAnswers(std::string_view ADisc, std::string_view ARelease) {
    FDisc.assign(ADisc);
    FRelease.assign(ARelease);
  }

  TPlayerHTTPAnswer Fetch(const std::u16string& URL) noexcept override {
    TPlayerHTTPAnswer Answer;
    try {
      if (URL.starts_with(Address(u"/ws/2/discid/"))) {
        Answer.Body = FDisc;
      } else if (URL.starts_with(Address(u"/ws/2/release/"))) {
        Answer.Body = FRelease;
      } else {
        Answer.Outcome = TPlayerHTTPOutcome::Error;
        Answer.Code = 404;
      }
    } catch (...) {
      Answer = TPlayerHTTPAnswer();
      Answer.Outcome = TPlayerHTTPOutcome::Failed;
      Answer.Code = E_UNEXPECTED;
    }
    return Answer;
  }

 private:
  std::string FDisc;
  std::string FRelease;
};

TFuzzTransport& Transport() {
  static const std::shared_ptr<TFuzzTransport> Installed = [] {
    auto Made = std::make_shared<TFuzzTransport>();
    FuzzCore().HTTPClient().SetTransport(Made);
    return Made;
  }();
  return *Installed;
}

// Whether the bytes are an answer of the service: one well-formed document rooted in
// "metadata" (a result) or "error" (its own "not found").
bool IsServiceAnswer(std::string_view ABytes) {
  TKELOXMLDocument Document;
  if (!Document.LoadFromBytes(ABytes)) return false;
  const std::string Root = Document.RootName();
  return Root == "metadata" || Root == "error";
}

// The release identifier of a release request: 36 characters, hex digits in groups of 8-4-4-4-12.
bool AsksForAServiceReleaseID(const std::u16string& AURL) {
  const std::u16string Prefix = Address(u"/ws/2/release/");
  const size_t Query = AURL.find(u'?');
  if (!AURL.starts_with(Prefix) || Query == std::u16string::npos) return false;
  const std::u16string ID = AURL.substr(Prefix.size(), Query - Prefix.size());
  if (ID.size() != 36) return false;
  for (size_t Index = 0; Index < ID.size(); ++Index) {
    const bool Hyphen = Index == 8 || Index == 13 || Index == 18 || Index == 23;
    if (Hyphen != (ID[Index] == u'-')) return false;
    if (!Hyphen && !std::isxdigit(static_cast<unsigned char>(ID[Index] < 128 ? ID[Index] : 0))) return false;
  }
  return true;
}

}  // namespace

void FuzzMusicBrainz(const uint8_t* Data, size_t Size) {
  const std::string_view Bytes = FuzzBytes(Data, Size);
  const size_t Split = Bytes.find('\0');
  const std::string_view DiscAnswer = Bytes.substr(0, Split);
  const std::string_view ReleaseAnswer = Split == std::string_view::npos ? std::string_view() : Bytes.substr(Split + 1);
  Transport().SetAnswers(DiscAnswer, ReleaseAnswer);
  TPlayerHTTPClient& Client = FuzzCore().HTTPClient();
  Client.ClearRequests();  // the client records every request; millions would fill the memory
  const int64_t LiveBefore = TPlayerLiveObjects::Count();

  TKELOCompactDisk Disc;
  Disc.ID = {u"cddb", std::u16string(DiscID)};
  const bool Found = TKELOMusicBrainzDB().FetchDiskInfo(Disc);
  FuzzCheck(TPlayerLiveObjects::Count() == LiveBefore, "no host object stays alive");

  const std::vector<std::u16string> URLs = Client.URLs();
  FuzzCheck(!URLs.empty() && URLs.size() <= 2, "one disc request, at most one release request");
  FuzzCheck(URLs[0] == Address(u"/ws/2/discid/") + std::u16string(DiscID), "the disc request comes first");
  if (!IsServiceAnswer(DiscAnswer)) {
    FuzzCheck(!Found, "a disc answer that is no answer of the service fails the lookup");
    FuzzCheck(URLs.size() == 1, "no release is asked for after a disc answer that is no answer");
  }
  if (URLs.size() == 2) {
    FuzzCheck(AsksForAServiceReleaseID(URLs[1]), "only a release id of the service's form is asked for");
    FuzzCheck(Found == IsServiceAnswer(ReleaseAnswer), "the release answer decides the lookup's result");
  }
  if (!Found) FuzzCheck(Disc.Tracks.Count() == 0, "a failed lookup names no track");

  const int32_t Count = Disc.Tracks.Count();
  FuzzCheck(Count <= 99, "no more than 99 tracks");
  if (URLs.size() < 2) {
    FuzzCheck(Count == 0 && Disc.Artist.empty() && Disc.Album.empty() && Disc.Year.empty(),
              "without a release request the disc stays unnamed");
  } else if (Found) {
    FuzzCheck(static_cast<size_t>(Count) <= static_cast<size_t>(std::count(ReleaseAnswer.begin(), ReleaseAnswer.end(), '<')),
              "every track is an element of the release answer");
  }
  FuzzCheck(Disc.Genre.empty(), "the lookup never fills the genre");
  for (int32_t Index = 0; Index < Count; ++Index)
    FuzzCheck(Disc.Tracks.Items(Index).Artist == Disc.Artist, "every track has the disc's artist");
}
