/*
 * Plays the part of the player once from start to shutdown and records what the plugin answers.
 * TFlow walks through the steps in a fixed order and fills one record: Results holds a text per
 * step for exact comparison, Violations holds answers that are wrong even when a call was made to
 * fail, and Checkpoints holds the call counts and cache contents after a step. A step whose plugin
 * object is missing notes that and lets the flow go on; only a missing plugin ends it early. The
 * steps therefore accept partial answers but not contradictory ones.
 */
#include "tests/sweep/PlayerFlow.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiMenu.h"
#include "tests/sweep/SimulatedDiscs.h"

// The counts are copied out, so a checkpoint keeps its values while later calls go on counting.
TBASSCallCounts BASSCallCounts() {
  TBASSCallCounts Counts{};
  for (int32_t Function = 0; Function < KELOSimFn_Count; ++Function) Counts[Function] = KELOSim_GetCallCount(Function);
  return Counts;
}

// True when Part can be had from Whole by leaving entries out. {01, 03} fits {01, 02, 03}; {03,
// 01} does not, because the search for 01 starts behind 03. An empty Part fits everything.
bool IsOrderedSubset(const std::vector<std::u16string>& Part, const std::vector<std::u16string>& Whole) {
  size_t Next = 0;
  for (const auto& Entry : Part) {
    while (Next < Whole.size() && Whole[Next] != Entry) ++Next;
    if (Next == Whole.size()) return false;
    // Stepping past the match means an entry listed twice in Part must also stand twice in Whole.
    ++Next;
  }
  return true;
}

std::string ResultName(HRESULT Result) {
  switch (Result) {
    case S_OK: return "S_OK";
    case E_FAIL: return "E_FAIL";
    case E_UNEXPECTED: return "E_UNEXPECTED";
    case E_PENDING: return "E_PENDING";
    case E_POINTER: return "E_POINTER";
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_NOINTERFACE: return "E_NOINTERFACE";
  }
  // Holds "0x", eight digits and the terminator, 11 characters. The cast keeps a negative HRESULT
  // at eight digits.
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%08" PRIX32, static_cast<uint32_t>(Result));
  return Text;
}

namespace {

using TResults = std::initializer_list<HRESULT>;

bool OneOf(HRESULT Result, TResults Allowed) {
  for (const HRESULT Each : Allowed)
    if (Result == Each) return true;
  return false;
}

std::string Join(const std::vector<std::u16string>& Texts, const char* Separator = " ") {
  std::string Joined;
  for (const auto& Text : Texts) {
    if (!Joined.empty()) Joined += Separator;
    Joined += TextToUTF8(Text);
  }
  return Joined;
}

// Texts of host strings in a host list (entries read as IKELOString).
std::vector<std::u16string> ListTexts(IKELOObjectList* List) {
  std::vector<std::u16string> Texts;
  if (!List) return Texts;
  // Every entry adds one text, so the result has as many texts as the list has entries, including
  // those that could not be fetched.
  for (int32_t Index = 0; Index < List->GetCount(); ++Index) {
    TKELOPtr<IKELOString> Entry;
    List->GetObject(Index, IKELOString::IID, Entry.PutVoid());
    Texts.push_back(PlayerTextOf(Entry.Get()));
  }
  return Texts;
}

// One property write as "ID=value".
std::string WriteText(const TPlayerPropertyWrite& Write) {
  std::string Value;
  switch (Write.Value.Type) {
    case TPlayerValueType::Int32: Value = std::to_string(Write.Value.Int32); break;
    case TPlayerValueType::Int64: Value = std::to_string(Write.Value.Int64); break;
    case TPlayerValueType::Float: {
      char Text[32];
      // Six decimals, as in ExpectedWrites: the two texts are compared as they stand, so both
      // formats must change together.
      std::snprintf(Text, sizeof Text, "%.6f", Write.Value.Float);
      Value = Text;
      break;
    }
    // Strings are quoted and other objects become "<object>", which matches no expected write.
    case TPlayerValueType::Object: Value = Write.Value.IsString ? "\"" + TextToUTF8(Write.Value.Text) + "\"" : "<object>"; break;
  }
  return std::to_string(Write.PropertyID) + "=" + Value;
}

// Good for one run: Finish moves the record out. Wrong answers are collected rather than stopping
// the flow, so one run can report several.
class TFlow {
 public:
  TFlow(TPlayerSession& ASession, const std::filesystem::path* ACacheFile) : S(ASession), FCacheFile(ACacheFile) {}

  TFlowRecord Run() {
    // Taken before the plugin is asked for anything, so there is a checkpoint even for a failure
    // in the very first call, and the list is not empty.
    Checkpoint("start");
    // Only a missing plugin object stops the flow. After a failed Startup the remaining steps
    // still run and must give defined answers.
    if (!StartPlugin()) return Finish();
    ListDrives();
    ExpandDisc(u"D:\\AudioCD", CDTextDisc());
    // The online disc comes twice on purpose: its first round may ask the web service, and its
    // second should be answered from the cache.
    for (const TSimulatedDisc* Disc : {&CDTextDisc(), &OnlineDisc(), &CachedDisc(), &OnlineDisc()})
      for (const int32_t Number : AudioTrackNumbers(*Disc)) NameTrack(*Disc, Number);
    PlayTrack(CDTextDisc(), 1);
    ShowMenuAndChooseD();
    // Written after all steps that could look something up, so a needless second request would
    // show in the text.
    Result("requests: " + Join(S.Core().HTTPClient().URLs()));
    S.Shutdown();
    Checkpoint("shutdown");
    return Finish();
  }

 private:
  void Result(std::string Text) { R.Results.push_back(std::move(Text)); }
  void Violation(const std::string& Step, const std::string& Text) { R.Violations.push_back(Step + ": " + Text); }
  void Checkpoint(std::string Step) {
    // The counts are taken before the cache file is read. Without a cache path the checkpoint's
    // Cache stays at its defaults, with Readable false.
    TFlowCheckpoint Point{std::move(Step), S.Core().Faults().TotalCalls(), BASSCallCounts(), {}};
    if (FCacheFile) Point.Cache = ReadCacheFile(*FCacheFile);
    R.Checkpoints.push_back(std::move(Point));
  }
  TFlowRecord Finish() { return std::move(R); }

  // A call's result must be one that call may answer.
  void Expect(const std::string& Step, HRESULT Answer, TResults Allowed) {
    if (!OneOf(Answer, Allowed)) Violation(Step, "answered " + ResultName(Answer));
  }

  bool StartPlugin() {
    const HRESULT Header = S.GetHeader();
    Expect("GetHeader", Header, {S_OK, E_UNEXPECTED});
    Result("GetHeader: " + ResultName(Header));
    // Catches both directions: success without a plugin object, and failure that still handed one
    // out.
    if (Succeeded(Header) != (S.Plugin() != nullptr)) Violation("GetHeader", "result and plugin object disagree");
    if (!S.Plugin()) return false;
    const HRESULT Started = S.Startup();
    Expect("Startup", Started, {S_OK, E_UNEXPECTED});
    Result("Startup: " + ResultName(Started));
    Checkpoint("startup");
    return true;
  }

  void ListDrives() {
    if (const auto Service = S.Service()) {
      TKELOPtr<IKELOObjectList> List;
      const HRESULT Answer = Service->PopulateDrives(List.Put());
      Expect("PopulateDrives", Answer, {S_OK, E_UNEXPECTED});
      // A list that came with an error is not a violation here; its entries are still checked
      // below.
      if (Answer == S_OK && !List) Violation("PopulateDrives", "S_OK without a list");
      std::string Drives;
      // The list may lack drives (BASSCD stopped answering, the host refused an entry), but
      // those it has stand in BASSCD's order with their own letter and index.
      const std::u16string Letters = u"DEF";
      // The place in Letters from which the next entry's letter may come. For the entries D and F,
      // D is found at 0 and Next becomes 1, then F is found at 2. For E and then D, the search for
      // D starts at 2 and fails.
      size_t Next = 0;
      for (int32_t Index = 0; List && Index < List->GetCount(); ++Index) {
        TKELOPtr<IKELOCompactDiskAudioDriveInfo> Drive;
        List->GetObject(Index, IKELOCompactDiskAudioDriveInfo::IID, Drive.PutVoid());
        if (!Drive) {
          Violation("PopulateDrives", "an entry is no drive");
          continue;
        }
        TKELOPtr<IKELOString> Name;
        const HRESULT Named = Drive->GetDriveFriendlyName(Name.Put());
        const char16_t Letter = Drive->GetDriveLetter();
        const size_t Position = Letters.find(Letter, Next);
        if (Position == std::u16string::npos) {
          Violation("PopulateDrives", "entry " + std::to_string(Index) + " has a wrong letter or stands out of order");
        } else {
          // The index is the drive's place among all three, not its place in the list: F has index
          // 2 even when E is missing.
          if (Drive->GetDriveIndex() != static_cast<int32_t>(Position)) Violation("PopulateDrives", "wrong drive index");
          Next = Position + 1;
        }
        const std::u16string Expected = u"[" + std::u16string(1, Letter) + u":] KELO: Sweep Drive";
        if (Named != S_OK || PlayerTextOf(Name.Get()) != Expected) Violation("PopulateDrives", "wrong display name");
        Drives += " " + TextToUTF8(PlayerTextOf(Name.Get()));
      }
      Result("PopulateDrives: " + ResultName(Answer) + Drives);
      const auto& Disc = OnlineDisc();
      TKELOPtr<IKELOObjectList> Files;
      // Asked with a small letter, while the expected URIs are built from the disc's own letter,
      // so the answer must not depend on the case.
      const HRESULT Listed = Service->PopulateFiles2(u'e', Files.Put());
      CheckTrackList("PopulateFiles2 e", Listed, Files.Get(), AudioTrackURIs(Disc));
      Result("PopulateFiles2 e: " + ResultName(Listed) + " " + Join(ListTexts(Files.Get())));
    } else {
      Result("no CD audio service");
    }
    Checkpoint("drives");
  }

  // Tracks may be missing from the list, but what is there must belong to the disc and stand in
  // its order. A list with nothing in it has to be reported as an error, not as S_OK.
  void CheckTrackList(const std::string& Step, HRESULT Answer, IKELOObjectList* List,
                      const std::vector<std::u16string>& Expected) {
    Expect(Step, Answer, {S_OK, E_FAIL, E_UNEXPECTED});
    if ((Answer == S_OK) != (List != nullptr)) Violation(Step, "result and list disagree");
    // The remaining checks are for a successful answer; a list beside an error was already
    // reported above.
    if (Answer != S_OK || !List) return;
    const auto Texts = ListTexts(List);
    if (Texts.empty()) Violation(Step, "S_OK with an empty list");
    if (!IsOrderedSubset(Texts, Expected)) Violation(Step, "a track that the disc does not have: " + Join(Texts));
  }

  void ExpandDisc(const std::u16string& Path, const TSimulatedDisc& Disc) {
    const std::string Step = "Expand " + TextToUTF8(Path);
    const auto Expander = S.Expander();
    if (!Expander) {
      Result(Step + ": no expander");
      return;
    }
    const auto Name = S.Core().NewString(Path);
    TKELOPtr<IKELOObjectList> List;
    const HRESULT Answer = Expander->Expand(Name.Get(), List.Put(), nullptr);
    Expect(Step, Answer, {S_OK, E_FAIL, E_UNEXPECTED});
    if ((Answer == S_OK) != static_cast<bool>(List)) Violation(Step, "result and list disagree");
    std::vector<std::u16string> URIs;
    std::string Files;
    for (int32_t Index = 0; List && Index < List->GetCount(); ++Index) {
      TKELOPtr<IKELOVirtualFile> File;
      List->GetObject(Index, IKELOVirtualFile::IID, File.PutVoid());
      if (!File) {
        Violation(Step, "an entry is no virtual file");
        continue;
      }
      TKELOPtr<IKELOString> URI, Format;
      // The two properties are read and judged separately, since either read can fail while the
      // other succeeds.
      const HRESULT ReadURI = File->GetValueAsObject(KELOVirtualFileProperty::FileURI, IKELOString::IID, URI.PutVoid());
      const HRESULT ReadFormat =
          File->GetValueAsObject(KELOVirtualFileProperty::FormatName, IKELOString::IID, Format.PutVoid());
      Expect(Step + " property 0", ReadURI, {S_OK, E_UNEXPECTED});
      Expect(Step + " property 5", ReadFormat, {S_OK, E_UNEXPECTED});
      if (ReadFormat == S_OK && PlayerTextOf(Format.Get()) != u"CDA") Violation(Step, "format name is not CDA");
      // KELOBool can hold other values than its two constants, so both are compared instead of
      // testing for nonzero.
      const KELOBool Exists = File->IsExists();
      if (Exists != KELO_TRUE && Exists != KELO_FALSE) Violation(Step, "IsExists answered no Boolean");
      // A URI that could not be read is left out of the comparison with the disc and appears as
      // "?" in the result text.
      if (ReadURI == S_OK) URIs.push_back(PlayerTextOf(URI.Get()));
      Files += " " + (ReadURI == S_OK ? TextToUTF8(PlayerTextOf(URI.Get())) : std::string("?")) + "/" +
               TextToUTF8(PlayerTextOf(Format.Get())) + (Exists == KELO_TRUE ? "/exists" : "/absent");
    }
    if (Answer == S_OK && (!List || List->GetCount() == 0)) Violation(Step, "S_OK with an empty list");
    if (!IsOrderedSubset(URIs, AudioTrackURIs(Disc))) Violation(Step, "a file that the disc does not have");
    Result(Step + ": " + ResultName(Answer) + Files);
    Checkpoint(Step);
  }

  // What the provider writes for a track: the technical properties, then either the five
  // tags and the title of the source that knows it, or only the title "AudioTrack N".
  static std::vector<std::string> ExpectedWrites(const TSimulatedDisc& Disc, int32_t Number, bool Known) {
    // Track numbers count from 1 and the lengths from 0. Number must be a track of this disc.
    const int32_t Length = Disc.TrackLengths[static_cast<size_t>(Number) - 1];
    const std::u16string URI = TrackURI(Disc.Letter, Number);
    auto Text = [](int32_t ID, const std::u16string& Value) { return std::to_string(ID) + "=\"" + TextToUTF8(Value) + "\""; };
    char Duration[32];
    // CD audio takes 44100 samples x 2 channels x 2 bytes = 176400 bytes a second, so a track of
    // 88200 bytes gives "0.500000".
    std::snprintf(Duration, sizeof Duration, "%.6f", Length / 176400.0);
    // The order is part of the expectation: the writes are compared entry by entry, and after an
    // error as a prefix.
    std::vector<std::string> Writes = {Text(KELOFileInfoProperty::TrackNumber, IntToText(Number)),
                                       Text(KELOFileInfoProperty::FileName, URI),
                                       "7=1411", "9=2", "24=44100",
                                       "19=" + std::to_string(Length),
                                       std::string("17=") + Duration};
    if (!Known) {
      Writes.push_back(Text(KELOFileInfoProperty::Title, u"AudioTrack " + IntToText(Number)));
      return Writes;
    }
    // Names is indexed by place among the audio tracks, not by track number: were 1 and 3 the
    // audio tracks, track 3 would use Names[1]. Number must be in this list, as it is for the
    // numbers Run passes.
    const auto Numbers = AudioTrackNumbers(Disc);
    size_t Position = 0;
    while (Position < Numbers.size() && Numbers[Position] != Number) ++Position;
    const TTrackNames& Names = Disc.Names[Position];
    for (const auto& [ID, Value] : {std::pair{KELOFileInfoProperty::Album, Names.Album},
                                    {KELOFileInfoProperty::AlbumArtist, Names.AlbumArtist},
                                    {KELOFileInfoProperty::Artist, Names.Artist},
                                    {KELOFileInfoProperty::Date, Names.Date},
                                    {KELOFileInfoProperty::Genre, Names.Genre},
                                    {KELOFileInfoProperty::Title, Names.Title}})
      Writes.push_back(Text(ID, Value));
    return Writes;
  }

  // An empty Part is a prefix of everything, so an error before the first write passes.
  static bool IsPrefix(const std::vector<std::string>& Part, const std::vector<std::string>& Whole) {
    if (Part.size() > Whole.size()) return false;
    for (size_t Index = 0; Index < Part.size(); ++Index)
      if (Part[Index] != Whole[Index]) return false;
    return true;
  }

  void NameTrack(const TSimulatedDisc& Disc, int32_t Number) {
    const std::u16string URI = TrackURI(Disc.Letter, Number);
    const std::string Step = "GetFileInfo " + TextToUTF8(URI);
    const auto Provider = S.Provider();
    if (!Provider) {
      Result(Step + ": no provider");
      return;
    }
    const auto Name = S.Core().NewString(URI);
    // A new object for each track, so Writes holds nothing from an earlier call.
    const auto Info = S.Core().NewFileInfo();
    const HRESULT Answer = Provider->GetFileInfo(Name.Get(), Info.Get());
    Expect(Step, Answer, {S_OK, E_FAIL, E_UNEXPECTED});
    std::vector<std::string> Writes;
    for (const TPlayerPropertyWrite& Write : Info->Writes()) Writes.push_back(WriteText(Write));
    // Both complete lists are built because a failed lookup may rightly end in the plain title.
    // Comparing whole lists also catches a mixture, such as an album beside "AudioTrack 1".
    const auto Known = ExpectedWrites(Disc, Number, true);
    const auto Unknown = ExpectedWrites(Disc, Number, false);
    // Names come from the right source or none; an error keeps what was written before it.
    if (Answer == S_OK && Writes != Known && Writes != Unknown) Violation(Step, "wrong properties");
    // Writing stops at the failing call, so what is there must be the beginning of one of the two
    // lists: after a failing third write, just the track number and the file name.
    if (Answer == E_UNEXPECTED && !IsPrefix(Writes, Known) && !IsPrefix(Writes, Unknown))
      Violation(Step, "wrong properties before the error");
    // E_FAIL means the call gave up before touching the object, so it must leave no property
    // behind.
    if (Answer == E_FAIL && !Writes.empty()) Violation(Step, "E_FAIL after writing properties");
    std::string Text = Step + ": " + ResultName(Answer);
    for (const std::string& Write : Writes) Text += " " + Write;
    Result(Text);
    Checkpoint(Step);
  }

  // Reads until the decoder answers 0, checking every byte against the stand-in's pattern.
  void ReadToEnd(IKELOAudioDecoder* Decoder, int32_t Track, int64_t& Position, int64_t Length, const std::string& Step,
                 std::string& Text) {
    std::vector<uint8_t> Buffer(FlowReadSize), Expected(FlowReadSize);
    // Stops a decoder that never answers 0. The 176400-byte track takes ten full reads and a short
    // one, so the division gives 10 and the bound is 13.
    const int64_t Bound = Length / FlowReadSize + 3;
    int64_t Reads = 0, Bytes = 0;
    for (;; ++Reads) {
      if (Reads > Bound) {
        Violation(Step, "the track does not end");
        break;
      }
      const int32_t Got = Decoder->ReadData(Buffer.data(), FlowReadSize);
      // Checked before Got is used as a length, because a value out of range would make the
      // comparison below run outside the buffers.
      if (Got < 0 || Got > FlowReadSize) {
        Violation(Step, "ReadData answered " + std::to_string(Got));
        break;
      }
      if (Got == 0) break;
      // The pattern depends on the track and the position in it, so data from another track or a
      // wrong offset is noticed, not just damaged data.
      KELOSim_FillPattern(Track, static_cast<uint64_t>(Position), Expected.data(), static_cast<uint32_t>(Got));
      if (!std::equal(Buffer.begin(), Buffer.begin() + Got, Expected.begin())) Violation(Step, "wrong audio bytes");
      Position += Got;
      Bytes += Got;
    }
    // The end must last: nothing is available any more, and a further read answers 0 again.
    if (Decoder->QueryAvailableBytes() != 0) Violation(Step, "bytes available after the end");
    if (Decoder->ReadData(Buffer.data(), FlowReadSize) != 0) Violation(Step, "a read after the end delivered data");
    // The read that answered 0 is not counted. Ending early is no violation in itself, since a
    // read may have been made to fail; the byte total shows it in the results.
    Text += " read " + std::to_string(Bytes) + " in " + std::to_string(Reads) + " reads";
  }

  void PlayTrack(const TSimulatedDisc& Disc, int32_t Number) {
    const std::u16string URI = TrackURI(Disc.Letter, Number);
    const std::string Step = "CreateDecoder " + TextToUTF8(URI);
    const auto Factory = S.Factory();
    if (!Factory) {
      Result(Step + ": no decoder factory");
      return;
    }
    const auto Name = S.Core().NewString(URI);
    const auto ErrorInfo = S.Core().NewErrorInfo();
    TKELOPtr<IKELOAudioDecoder> Decoder;
    const HRESULT Answer = Factory->CreateDecoder(Name.Get(), 0, ErrorInfo.Get(), Decoder.Put());
    Expect(Step, Answer, {S_OK, E_FAIL, E_UNEXPECTED});
    // S_OK must come with a decoder, and any other answer without one.
    if ((Answer == S_OK) != static_cast<bool>(Decoder)) Violation(Step, "result and decoder disagree");
    std::string Text = Step + ": " + ResultName(Answer);
    for (const TPlayerRecordedError& Error : ErrorInfo->Errors()) {
      Text += " error " + std::to_string(Error.Code) + " \"" + TextToUTF8(Error.Message) + "\"";
      // With position 0, rfind looks at the start of the message alone, so this tests for the
      // prefix.
      if (Error.Message.rfind(u"BASS Decoder: ", 0) != 0) Violation(Step, "an error report without \"BASS Decoder: \"");
    }
    if (Decoder) {
      const int64_t Length = Disc.TrackLengths[static_cast<size_t>(Number) - 1];
      int32_t Rate = 0, Channels = 0, Format = 0;
      // A decoder that cannot tell its format is accepted, and the format is then absent from the
      // text. One that does answer must answer correctly.
      if (Decoder->QueryStreamFormat(&Rate, &Channels, &Format) != 0) {
        if (Rate != 44100 || Channels != 2 || Format != KELO_SAMPLE_FORMAT_INT16) Violation(Step, "wrong stream format");
        Text += " 44100/2/16";
      }
      const int64_t Total = Decoder->QueryTotalBytes();
      // 0 is accepted as "size unknown", for when the length could not be had; any other size must
      // be exact.
      if (Total != 0 && Total != Length) Violation(Step, "wrong size " + std::to_string(Total));
      const KELOBool Seekable = Decoder->CanSeek();
      if (Seekable != KELO_TRUE && Seekable != KELO_FALSE) Violation(Step, "CanSeek answered no Boolean");
      Text += " size " + std::to_string(Total) + (Seekable ? " seekable" : " not seekable");

      const int32_t Track = Number - 1;
      int64_t Position = 0;
      ReadToEnd(Decoder.Get(), Track, Position, Length, Step, Text);
      // Back to the middle, and on to the end again.
      const int64_t Middle = Length / 2;
      const KELOBool Sought = Decoder->SeekToBytePosition(Middle);
      Text += Sought ? " sought" : " seek failed";
      // A refused seek is recorded but is no violation. Position moves only after a successful
      // seek, because the expected bytes are computed from it.
      if (Sought) {
        Position = Middle;
        ReadToEnd(Decoder.Get(), Track, Position, Length, Step, Text);
        // -1 is accepted as "position unknown". Otherwise the decoder must report the place where
        // the second round of reading ended.
        const int64_t Reported = Decoder->QueryBytePosition();
        if (Reported != -1 && Reported != Position) Violation(Step, "wrong position " + std::to_string(Reported));
      }
      // Released before the checkpoint, so calls made while the decoder goes away are counted as
      // part of this step.
      Decoder = nullptr;
    }
    Result(Text);
    Checkpoint("play");
  }

  void ShowMenuAndChooseD() {
    const auto Entries = S.MenuEntries();
    if (Entries.size() > 1) Violation("menu", "more than one entry");
    if (Entries.empty()) {
      Result("menu: no entry");
      Checkpoint("menu");
      return;
    }
    TPlayerMenuItem& Entry = *Entries.front().Get();
    bool Shown = false;
    const auto Items = S.Core().MenuManager().Show(Entry, &Shown);
    std::string Text = "menu: \"" + TextToUTF8(Entry.Caption()) + "\"" + (Shown ? "" : " without show handler");
    for (const auto& Item : Items) {
      Text += " \"" + TextToUTF8(Item->Caption()) + "\"";
      const auto Caption = Item->Caption();
      // An item whose caption is empty is let through; a caption that is there must name one of
      // the three drives.
      if (!Caption.empty() && Caption != u"Drive (D:)" && Caption != u"Drive (E:)" && Caption != u"Drive (F:)")
        Violation("menu", "an item of no drive");
    }
    if (Items.size() > 3) Violation("menu", "more items than drives");
    // This tests whether a value was set, not whether it is nonzero, so an availability of 0 is
    // recorded and checked too.
    if (const auto Availability = Entry.Availability()) {
      Text += " availability " + std::to_string(*Availability);
      if (*Availability < 0 || *Availability > 3) Violation("menu", "availability out of range");
    }
    Result(Text);
    Checkpoint("menu show");
    // With no items there is nothing to choose, and the flow then has no "menu choose" checkpoint.
    if (Items.empty()) return;

    const bool Chosen = S.Core().MenuManager().Choose(*Items.front().Get());
    std::string Choice = std::string("choose first item:") + (Chosen ? "" : " no handler");
    // The first item shown is drive D's unless making D's item failed; whichever drive it is,
    // the playlist holds that one disc's tracks.
    auto OfOneDisc = [](const std::vector<std::u16string>& Files) {
      // The files must all fit a single disc, so tracks mixed from two drives fail. An empty list
      // fits the first disc tried and passes.
      for (const TSimulatedDisc* Disc : AllDiscs())
        if (IsOrderedSubset(Files, AudioTrackURIs(*Disc))) return true;
      return false;
    };
    for (const auto& Playlist : S.Core().PlaylistManager().Playlists()) {
      const auto Files = Playlist->Files();
      Choice += " playlist \"" + TextToUTF8(Playlist->Name()) + "\" " + Join(Files);
      if (!OfOneDisc(Files)) Violation("choose", "the playlist holds what no one disc has");
    }
    for (const auto& Play : S.Core().Player().Plays()) {
      Choice += " plays \"" + TextToUTF8(Play.Name) + "\" " + Join(Play.Files);
      // Needs its own check because OfOneDisc accepts an empty list. An empty playlist may exist,
      // but it must not be played.
      if (Play.Files.empty()) Violation("choose", "played an empty playlist");
      if (!OfOneDisc(Play.Files)) Violation("choose", "played what no one disc has");
    }
    Result(Choice);
    Checkpoint("menu choose");
  }

  TPlayerSession& S;
  // Null when the cache is not to be read at the checkpoints.
  const std::filesystem::path* FCacheFile;
  TFlowRecord R;
};

}  // namespace

// The session stays with the caller, who still has to release it. It is shut down here only when
// there was a plugin to run the flow with.
TFlowRecord RunPlayerFlow(TPlayerSession& Session, const std::filesystem::path* ACacheFile) {
  return TFlow(Session, ACacheFile).Run();
}
