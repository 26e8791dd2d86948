// Eight player threads at once on the built module for about ten seconds: decoders created
// (with and without the force flag), read, sought and released; tracks named from CD-Text, the
// web service and the cache; drives listed, discs expanded, the "CD/DVD" entry shown; while a
// ninth thread ejects and inserts a disc and attaches and removes a drive. Every answer must be
// one the call may give in that situation, every byte read the track's, and at the end no
// decoder counted, no stream open, no host object alive and the cache intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "platform/bass/exports/KELOSimControl.h"
#include "runtime/KELO.Runtime.Text.h"
#include "tests/sweep/CacheFile.h"
#include "tests/sweep/PlayerFlow.h"
#include "tests/sweep/SimulatedDiscs.h"

namespace {

using namespace std::chrono_literals;

constexpr auto RunTime = 10s;
constexpr int32_t Workers = 8;
constexpr int32_t ReadSize = 16384;

// Drive G's disc is ejected and inserted, drive H attached and removed, meanwhile. H has the
// highest letter, so the BASSCD indexes of D to G never move.
constexpr int32_t LetterG = 6;
constexpr int32_t LetterH = 7;
const std::vector<int32_t> GLengths = {CDSecond, CDSecond / 2};
const std::vector<int32_t> HLengths = {CDSecond / 4};

enum TOperation { Decode, NameTrack, ListDrives, ListFiles, Expand, ShowMenu, OperationCount };
const char* const OperationNames[] = {"decoders", "file info", "drive listings", "track listings", "expansions",
                                      "menu shows"};

// What one worker saw; each worker has its own, read after it has ended.
struct TWorkerLog {
  std::array<int64_t, OperationCount> Done{};
  std::vector<std::string> Violations;
  void Violation(std::string Text) {
    if (Violations.size() < 20) Violations.push_back(std::move(Text));
  }
};

// A track any worker may ask for, with what is known of it.
struct TTrack {
  char16_t Letter;
  int32_t Number;
  int32_t Length;
  bool Stable;               // its drive and disc never change during the run
  const TTrackNames* Names;  // what the provider must name it; null: "AudioTrack N"
};

std::vector<TTrack> Tracks() {
  std::vector<TTrack> All;
  for (const TSimulatedDisc* Disc : AllDiscs()) {
    const auto Numbers = AudioTrackNumbers(*Disc);
    for (size_t Index = 0; Index < Numbers.size(); ++Index)
      All.push_back({Disc->Letter, Numbers[Index], Disc->TrackLengths[static_cast<size_t>(Numbers[Index]) - 1], true,
                     &Disc->Names[Index]});
  }
  for (int32_t Number = 1; Number <= static_cast<int32_t>(GLengths.size()); ++Number)
    All.push_back({u'G', Number, GLengths[static_cast<size_t>(Number) - 1], false, nullptr});
  return All;
}

bool IsOneOf(HRESULT Result, std::initializer_list<HRESULT> Allowed) {
  for (const HRESULT Each : Allowed)
    if (Result == Each) return true;
  return false;
}

class TWorker {
 public:
  TWorker(TPlayerSession& ASession, int32_t ASeed, std::chrono::steady_clock::time_point ADeadline)
      : S(ASession),
        FRandom(static_cast<uint32_t>(ASeed)),
        FDeadline(ADeadline),
        FTracks(Tracks()),
        FFactory(ASession.Factory()),
        FProvider(ASession.Provider()),
        FExpander(ASession.Expander()),
        FService(ASession.Service()) {
    const auto Entries = ASession.MenuEntries();
    if (!Entries.empty()) FEntry = Entries.front();
  }

  TWorkerLog Run() {
    while (std::chrono::steady_clock::now() < FDeadline) {
      const auto Operation = static_cast<TOperation>(Pick(OperationCount));
      switch (Operation) {
        case Decode: DecodeTrack(); break;
        case NameTrack: NameOneTrack(); break;
        case ListDrives: ListAllDrives(); break;
        case ListFiles: ListTracks(); break;
        case Expand: ExpandDisc(); break;
        case ShowMenu: ShowEntry(); break;
        case OperationCount: break;
      }
      ++FLog.Done[Operation];
    }
    return std::move(FLog);
  }

 private:
  int32_t Pick(int32_t Count) { return static_cast<int32_t>(FRandom() % static_cast<uint32_t>(Count)); }
  const TTrack& AnyTrack() { return FTracks[static_cast<size_t>(Pick(static_cast<int32_t>(FTracks.size())))]; }
  static std::string Name(const TTrack& Track) { return TextToUTF8(TrackURI(Track.Letter, Track.Number)); }

  // A drive serves one stream: a forced decoder on it takes the stream of an older one, which
  // then answers as a failed stream (position -1). Such a decoder may stop short on any track.
  static bool StreamTaken(IKELOAudioDecoder* Decoder) { return Decoder->QueryBytePosition() == -1; }

  // Reads one buffer at Position and checks it: a stable track delivers exactly what is left
  // of it (up to the buffer), a changing one at most that; every byte is the track's.
  void ReadChecked(IKELOAudioDecoder* Decoder, const TTrack& Track, int64_t& Position) {
    const int32_t Got = Decoder->ReadData(FBuffer.data(), ReadSize);
    const int64_t Left = std::max<int64_t>(0, Track.Length - Position);
    const int64_t Expected = std::min<int64_t>(ReadSize, Left);
    if (Got < 0 || Got > Expected || (Track.Stable && Got != Expected && !(Got == 0 && StreamTaken(Decoder))))
      FLog.Violation(Name(Track) + ": read " + std::to_string(Got) + " at " + std::to_string(Position));
    if (Got <= 0) return;
    KELOSim_FillPattern(Track.Number - 1, static_cast<uint64_t>(Position), FPattern.data(), static_cast<uint32_t>(Got));
    if (!std::equal(FBuffer.begin(), FBuffer.begin() + Got, FPattern.begin()))
      FLog.Violation(Name(Track) + ": wrong bytes at " + std::to_string(Position));
    Position += Got;
  }

  void DecodeTrack() {
    const TTrack& Track = AnyTrack();
    const bool Force = Pick(2) == 0;
    const auto FileName = S.Core().NewString(TrackURI(Track.Letter, Track.Number));
    const auto ErrorInfo = S.Core().NewErrorInfo();
    TKELOPtr<IKELOAudioDecoder> Decoder;
    const HRESULT Result =
        FFactory->CreateDecoder(FileName.Get(), Force ? KELO_DECODER_FLAG_FORCE_CREATE : 0, ErrorInfo.Get(), Decoder.Put());
    // Without the force flag another decoder may be alive; a changing drive may have no disc.
    const bool Allowed = Track.Stable ? (Force ? Result == S_OK : IsOneOf(Result, {S_OK, E_PENDING}))
                                      : (Force ? IsOneOf(Result, {S_OK, E_FAIL}) : IsOneOf(Result, {S_OK, E_PENDING, E_FAIL}));
    if (!Allowed) FLog.Violation(Name(Track) + (Force ? " forced" : "") + ": CreateDecoder answered " + ResultName(Result));
    if ((Result == S_OK) != static_cast<bool>(Decoder)) FLog.Violation(Name(Track) + ": result and decoder disagree");
    if (Result != E_FAIL && !ErrorInfo->Errors().empty()) FLog.Violation(Name(Track) + ": an error recorded without failing");
    if (!Decoder) return;

    int32_t Rate = 0, Channels = 0, Format = 0;
    if (Decoder->QueryStreamFormat(&Rate, &Channels, &Format) != 0 &&
        (Rate != 44100 || Channels != 2 || Format != KELO_SAMPLE_FORMAT_INT16))
      FLog.Violation(Name(Track) + ": wrong format");
    if (Track.Stable && Decoder->QueryTotalBytes() != Track.Length && !StreamTaken(Decoder.Get()))
      FLog.Violation(Name(Track) + ": wrong size");
    int64_t Position = 0;
    for (int32_t Read = Pick(4); Read >= 0; --Read) ReadChecked(Decoder.Get(), Track, Position);
    // Somewhere on a sample boundary, then on.
    const int64_t Target = (static_cast<int64_t>(FRandom()) % Track.Length) & ~int64_t{3};
    const KELOBool Sought = Decoder->SeekToBytePosition(Target);
    if (Track.Stable && !Sought && !StreamTaken(Decoder.Get())) FLog.Violation(Name(Track) + ": seek failed");
    if (Sought) {
      Position = Target;
      ReadChecked(Decoder.Get(), Track, Position);
      if (Track.Stable && Decoder->QueryBytePosition() != Position && !StreamTaken(Decoder.Get()))
        FLog.Violation(Name(Track) + ": wrong position");
    }
  }

  void NameOneTrack() {
    const TTrack& Track = AnyTrack();
    const auto FileName = S.Core().NewString(TrackURI(Track.Letter, Track.Number));
    const auto Info = S.Core().NewFileInfo();
    const HRESULT Result = FProvider->GetFileInfo(FileName.Get(), Info.Get());
    const auto& Properties = Info->Properties();
    if (Result == E_FAIL && !Track.Stable) {
      if (!Info->Writes().empty()) FLog.Violation(Name(Track) + ": E_FAIL after writing");
      return;
    }
    if (Result != S_OK) {
      FLog.Violation(Name(Track) + ": GetFileInfo answered " + ResultName(Result));
      return;
    }
    const std::u16string Title = Track.Names ? Track.Names->Title : u"AudioTrack " + IntToText(Track.Number);
    const std::u16string Album = Track.Names ? Track.Names->Album : u"";
    if (Properties.Text(KELOFileInfoProperty::Title) != Title || Properties.Text(KELOFileInfoProperty::Album) != Album ||
        Properties.Int64(KELOFileInfoProperty::FileSize) != Track.Length)
      FLog.Violation(Name(Track) + ": named \"" + TextToUTF8(Properties.Text(KELOFileInfoProperty::Title)) + "\"");
  }

  void ListAllDrives() {
    TKELOPtr<IKELOObjectList> List;
    const HRESULT Result = FService->PopulateDrives(List.Put());
    std::u16string Letters;
    for (int32_t Index = 0; List && Index < List->GetCount(); ++Index) {
      TKELOPtr<IKELOCompactDiskAudioDriveInfo> Drive;
      List->GetObject(Index, IKELOCompactDiskAudioDriveInfo::IID, Drive.PutVoid());
      if (Drive) Letters += Drive->GetDriveLetter();
    }
    if (Result != S_OK || (Letters != u"DEFG" && Letters != u"DEFGH"))
      FLog.Violation("PopulateDrives answered " + ResultName(Result) + " with " + TextToUTF8(Letters));
  }

  // The expected track URIs of a drive's disc; Stable false for the drives that change.
  static std::vector<std::u16string> URIsOf(char16_t Letter, bool& Stable) {
    Stable = Letter <= u'F';
    std::vector<std::u16string> URIs;
    for (const TSimulatedDisc* Disc : AllDiscs())
      if (Disc->Letter == Letter) URIs = AudioTrackURIs(*Disc);
    const auto& Lengths = Letter == u'G' ? GLengths : HLengths;
    if (!Stable)
      for (int32_t Number = 1; Number <= static_cast<int32_t>(Lengths.size()); ++Number)
        URIs.push_back(TrackURI(Letter, Number));
    return URIs;
  }

  void CheckTracks(const std::string& What, char16_t Letter, HRESULT Result, const std::vector<std::u16string>& Found) {
    bool Stable = false;
    const auto Expected = URIsOf(Letter, Stable);
    // A disc taken out while its tracks are counted leaves the tracks counted before.
    const bool Allowed = Stable ? Result == S_OK && Found == Expected
                                : (Result == S_OK && !Found.empty() && IsOrderedSubset(Found, Expected)) ||
                                      (Result == E_FAIL && Found.empty());
    if (!Allowed)
      FLog.Violation(What + " " + TextToUTF8(std::u16string(1, Letter)) + " answered " + ResultName(Result) + " with " +
                     std::to_string(Found.size()) + " tracks");
  }

  char16_t AnyLetter() { return static_cast<char16_t>(u'D' + Pick(5)); }

  void ListTracks() {
    const char16_t Letter = AnyLetter();
    TKELOPtr<IKELOObjectList> List;
    const HRESULT Result = FService->PopulateFiles2(Letter, List.Put());
    std::vector<std::u16string> Found;
    for (int32_t Index = 0; List && Index < List->GetCount(); ++Index) {
      TKELOPtr<IKELOString> URI;
      List->GetObject(Index, IKELOString::IID, URI.PutVoid());
      Found.push_back(PlayerTextOf(URI.Get()));
    }
    CheckTracks("PopulateFiles2", Letter, Result, Found);
  }

  void ExpandDisc() {
    const char16_t Letter = AnyLetter();
    const auto Path = S.Core().NewString(std::u16string(1, Letter) + u":\\AudioCD");
    TKELOPtr<IKELOObjectList> List;
    const HRESULT Result = FExpander->Expand(Path.Get(), List.Put(), nullptr);
    std::vector<std::u16string> Found;
    for (int32_t Index = 0; List && Index < List->GetCount(); ++Index) {
      TKELOPtr<IKELOVirtualFile> File;
      List->GetObject(Index, IKELOVirtualFile::IID, File.PutVoid());
      TKELOPtr<IKELOString> URI;
      if (!File || File->GetValueAsObject(KELOVirtualFileProperty::FileURI, IKELOString::IID, URI.PutVoid()) != S_OK)
        FLog.Violation("an expanded file without its URI");
      Found.push_back(PlayerTextOf(URI.Get()));
    }
    CheckTracks("Expand", Letter, Result, Found);
  }

  void ShowEntry() {
    if (!FEntry) {
      FLog.Violation("no menu entry");
      return;
    }
    const auto Items = S.Core().MenuManager().Show(*FEntry.Get());
    for (const auto& Item : Items) {
      const auto Caption = Item->Caption();
      if (Caption.size() != 10 || Caption.compare(0, 7, u"Drive (") != 0 || Caption.compare(8, 2, u":)") != 0)
        FLog.Violation("a menu item \"" + TextToUTF8(Caption) + "\"");
    }
    const auto Availability = FEntry->Availability();
    if (!Availability || *Availability < 4 || *Availability > 5) FLog.Violation("menu availability out of range");
  }

  TPlayerSession& S;
  std::mt19937 FRandom;
  const std::chrono::steady_clock::time_point FDeadline;
  const std::vector<TTrack> FTracks;
  const TKELOPtr<IKELOExtensionAudioDecoderOld> FFactory;
  const TKELOPtr<IKELOExtensionFileInfoProvider> FProvider;
  const TKELOPtr<IKELOExtensionFileExpander> FExpander;
  const TKELOPtr<IKELOServiceCompactDiskAudio> FService;
  TKELOPtr<TPlayerMenuItem> FEntry;
  std::vector<uint8_t> FBuffer = std::vector<uint8_t>(ReadSize);
  std::vector<uint8_t> FPattern = std::vector<uint8_t>(ReadSize);
  TWorkerLog FLog;
};

// Ejects and inserts G's disc and attaches and removes drive H until the deadline; answers how
// many changes it made.
int64_t ChangeDrives(std::chrono::steady_clock::time_point Deadline, std::vector<std::string>& Problems) {
  int64_t Changes = 0;
  bool GInserted = true, HAttached = true;
  while (std::chrono::steady_clock::now() < Deadline) {
    const bool Done = GInserted ? KELOSim_EjectDisc(LetterG) == 1
                                : KELOSim_InsertDisc(LetterG, static_cast<int32_t>(GLengths.size()), GLengths.data()) == 1;
    const bool Moved = HAttached ? KELOSim_RemoveDrive(LetterH) == 1
                                 : KELOSim_AddDrive(LetterH, "KELO", "Sweep Drive", "1.0") >= 0 &&
                                       KELOSim_InsertDisc(LetterH, static_cast<int32_t>(HLengths.size()), HLengths.data()) == 1;
    if (!Done || !Moved) Problems.push_back("the stand-in refused a drive change");
    GInserted = !GInserted;
    HAttached = !HAttached;
    Changes += 2;
    std::this_thread::sleep_for(2ms);
  }
  return Changes;
}

TEST(TStress, EightPlayerThreadsWhileDrivesComeAndGo) {
  KELOSim_Reset();
  ASSERT_TRUE(InsertAllDiscs());
  ASSERT_GE(KELOSim_AddDrive(LetterG, "KELO", "Sweep Drive", "1.0"), 0);
  ASSERT_EQ(KELOSim_InsertDisc(LetterG, static_cast<int32_t>(GLengths.size()), GLengths.data()), 1);
  ASSERT_GE(KELOSim_AddDrive(LetterH, "KELO", "Sweep Drive", "1.0"), 0);
  ASSERT_EQ(KELOSim_InsertDisc(LetterH, static_cast<int32_t>(HLengths.size()), HLengths.data()), 1);
  const TTempFolder Profile("kelo-stress");
  WriteSeededProfile(Profile.Path());
  const TCacheContents Seeded = ReadCacheFile(Profile.Path() / "CDDB.db");
  const int64_t LiveBefore = TPlayerLiveObjects::Count();

  std::array<TWorkerLog, Workers> Logs;
  int64_t Changes = 0;
  double Seconds = 0;
  std::vector<std::string> ChangeProblems;
  {
    TPlayerSession Session(ProfileText(Profile.Path()));
    ASSERT_TRUE(Session.Loaded()) << Session.LoadError();
    OfferOnlineAnswers(Session.Core().HTTPClient().Canned());
    ASSERT_EQ(Session.GetHeader(), S_OK);
    ASSERT_EQ(Session.Startup(), S_OK);
    ASSERT_TRUE(Session.Factory() && Session.Provider() && Session.Expander() && Session.Service());
    ASSERT_EQ(Session.MenuEntries().size(), 1u);

    const auto Started = std::chrono::steady_clock::now();
    const auto Deadline = Started + RunTime;
    std::vector<std::thread> Threads;
    for (int32_t Index = 0; Index < Workers; ++Index)
      Threads.emplace_back([&, Index] { Logs[static_cast<size_t>(Index)] = TWorker(Session, Index + 1, Deadline).Run(); });
    Threads.emplace_back([&] { Changes = ChangeDrives(Deadline, ChangeProblems); });
    for (std::thread& Thread : Threads) Thread.join();
    Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();

    // Nothing is counted as open any more: a creation without the force flag succeeds.
    const auto Name = Session.Core().NewString(TrackURI(u'D', 1));
    TKELOPtr<IKELOAudioDecoder> Decoder;
    EXPECT_EQ(Session.Factory()->CreateDecoder(Name.Get(), 0, nullptr, Decoder.Put()), S_OK);
    Decoder = nullptr;
    Session.Shutdown();
    Session.ReleaseAll();
  }
  EXPECT_EQ(TPlayerLiveObjects::Count(), LiveBefore) << "host objects left alive";
  EXPECT_EQ(KELOSim_GetLiveStreams(), 0);
  for (const std::string& Problem : ChangeProblems) ADD_FAILURE() << Problem;

  std::array<int64_t, OperationCount> Done{};
  for (const TWorkerLog& Log : Logs) {
    for (int32_t Operation = 0; Operation < OperationCount; ++Operation) Done[Operation] += Log.Done[Operation];
    for (const std::string& Violation : Log.Violations) ADD_FAILURE() << Violation;
  }
  int64_t Total = 0;
  std::string PerOperation;
  for (int32_t Operation = 0; Operation < OperationCount; ++Operation) {
    Total += Done[Operation];
    PerOperation += std::string(", ") + OperationNames[Operation] + " " + std::to_string(Done[Operation]);
    EXPECT_GT(Done[Operation], 0) << OperationNames[Operation];
  }
  std::printf("stress: %lld operations in %.1f s, %.0f per second (%s); %lld drive changes\n",
              static_cast<long long>(Total), Seconds, static_cast<double>(Total) / Seconds, PerOperation.c_str() + 2,
              static_cast<long long>(Changes));
  RecordProperty("operations_per_second", std::to_string(static_cast<int64_t>(static_cast<double>(Total) / Seconds)));

  // The cache holds the seeded rows and the online disc's, and nothing else.
  const TCacheContents Cache = ReadCacheFile(Profile.Path() / "CDDB.db");
  ASSERT_TRUE(Cache.Readable) << Cache.Problem;
  std::set<std::string> Discs = Seeded.Discs, Tracks = Seeded.Tracks;
  Discs.insert("8a0b9c03|Canned Artist|Tales of Ephidrina|1993-07-05|");
  for (const char* Track : {"8a0b9c03|0|Canned Artist|Canned One", "8a0b9c03|1|Canned Artist|Canned 'Two'",
                            "8a0b9c03|2|Canned Artist|Canned Drei \xE2\x80\x93 \xC3\xBC"})
    Tracks.insert(Track);
  EXPECT_EQ(Cache.Discs, Discs);
  EXPECT_EQ(Cache.Tracks, Tracks);
  EXPECT_EQ(Cache.Unknowns, Seeded.Unknowns);
  KELOSim_Reset();
}

}  // namespace
