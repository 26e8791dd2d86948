// The MusicBrainz lookup over two answers from one input: up to the first NUL the disc answer,
// after it the release answer.
#include <algorithm>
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
  Disc.SetID({u"cddb", std::u16string(DiscID)});
  const bool Found = TKELOMusicBrainzDB().FetchDiskInfo(Disc);
  FuzzCheck(Found, "a completed disc request answers true");
  FuzzCheck(TPlayerLiveObjects::Count() == LiveBefore, "no host object stays alive");

  const std::vector<std::u16string> URLs = Client.URLs();
  FuzzCheck(!URLs.empty() && URLs.size() <= 2, "one disc request, at most one release request");
  FuzzCheck(URLs[0] == Address(u"/ws/2/discid/") + std::u16string(DiscID), "the disc request comes first");

  const int32_t Count = Disc.Tracks().Count();
  FuzzCheck(Count <= 99, "no more than 99 tracks");
  if (URLs.size() < 2) {
    FuzzCheck(Count == 0 && Disc.Artist().empty() && Disc.Album().empty() && Disc.Year().empty(),
              "without a release request the disc stays unnamed");
  } else {
    FuzzCheck(static_cast<size_t>(Count) <= static_cast<size_t>(std::count(ReleaseAnswer.begin(), ReleaseAnswer.end(), '<')),
              "every track is an element of the release answer");
  }
  FuzzCheck(Disc.Genre().empty(), "the lookup never fills the genre");
  for (int32_t Index = 0; Index < Count; ++Index)
    FuzzCheck(Disc.Tracks().Items(Index).Artist() == Disc.Artist(), "every track has the disc's artist");
}
