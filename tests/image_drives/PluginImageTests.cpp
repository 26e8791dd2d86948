// Generated disc images mounted as drive D and reached through the built plugin, as the player
// reaches it: the tracks it lists and their lengths, the identifiers it is given, the decoder
// playing a track byte for byte and the track-info provider naming tracks from the CD-Text.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/bass/exports/KELOSimBASS.h"
#include "platform/bass/exports/KELOSimControl.h"
#include "platform/player/KELO.Player.Text.h"
#include "platform/player/KELO.Player.h"
#include "sdk/apiCDDA.h"
#include "sdk/apiDecoders.h"
#include "sdk/apiFileManager.h"
#include "tests/image_drives/ImageDriveTestSupport.h"
#include "tests/image/GeneratedImages.h"
#include "tests/support/KeloPluginTest.h"

namespace {

std::u16string TextOf(const TGeneratedImage& Case, TKELOImageTextKind Kind, int32_t Track) {
  for (const TKELOImageText& Item : Case.Text)
    if (Item.Kind == Kind && Item.Track == Track) return Item.Text;  // the ANSI code page is UTF-8: all kept
  return {};
}

// Byte lengths of the audio tracks, from the case's table of contents: up to the next track, the
// last one before a trailing data session up to the session gap (or up to the data track when it
// lies too close for a gap).
std::vector<int64_t> AudioLengths(const TGeneratedImage& Case) {
  std::vector<int64_t> Lengths;
  const size_t Count = Case.Starts.size();
  for (size_t Index = 0; Index < Count; ++Index) {
    if (Case.Data[Index]) continue;
    const bool DataFollows = Index + 1 < Count && std::all_of(Case.Data.begin() + static_cast<ptrdiff_t>(Index) + 1,
                                                              Case.Data.end(), [](bool Data) { return Data; });
    const int32_t Next = Index + 1 == Count ? Case.LeadOut : Case.Starts[Index + 1];
    const bool Gap = DataFollows && Next - KELOImageSessionGap > Case.Starts[Index];
    const int32_t End = Gap ? Next - KELOImageSessionGap : Next;
    Lengths.push_back(int64_t{End - Case.Starts[Index]} * Sector);
  }
  return Lengths;
}

// The plugin as the player plays tracks with it.
class TPluginPlayer : public TKeloPluginTest {
 protected:
  // A decoder for the track, made as the player makes one; empty when the factory refuses.
  TKELOPtr<IKELOAudioDecoder> Decoder(const std::u16string& URI) {
    TKELOPtr<IKELOAudioDecoder> Made;
    const auto Factory = Registered<IKELOExtensionAudioDecoderOld>(IKELOServiceAudioDecoders::IID);
    if (!Factory) return Made;
    const TKELOPtr<TPlayerString> Name = Core->NewString(URI);
    const TKELOPtr<TPlayerErrorInfo> ErrorInfo = Core->NewErrorInfo();
    if (Factory->CreateDecoder(Name.Get(), 0, ErrorInfo.Get(), Made.Put()) != S_OK) Made = {};
    return Made;
  }

  // What the decoder delivers from its position to the end, in the player's buffer size.
  static std::vector<uint8_t> PlayToEnd(IKELOAudioDecoder& Decoder) {
    std::vector<uint8_t> Data, Buffer(16384);
    for (int32_t Got; (Got = Decoder.ReadData(Buffer.data(), static_cast<int32_t>(Buffer.size()))) > 0;)
      Data.insert(Data.end(), Buffer.begin(), Buffer.begin() + Got);
    return Data;
  }
};

class PluginGeneratedImage : public TPluginPlayer, public ::testing::WithParamInterface<TGeneratedImage> {
 protected:
  std::vector<std::u16string> TrackURIs() {
    const auto Service = RegisteredService<IKELOServiceCompactDiskAudio>();
    std::vector<std::u16string> URIs;
    if (!Service) return URIs;
    TKELOPtr<IKELOObjectList> Files;
    Service->PopulateFiles2(u'D', Files.Put());
    for (int32_t Index = 0; Files && Index < Files->GetCount(); ++Index) {
      TKELOPtr<IKELOString> URI;
      if (Succeeded(Files->GetObject(Index, IKELOString::IID, URI.PutVoid())) && URI)
        URIs.push_back(PlayerTextOf(URI.Get()));
    }
    return URIs;
  }

  TTempFolder Folder;
};

TEST_P(PluginGeneratedImage, TracksIdentifiersNamesAndEveryByteOfATrack) {
  const TGeneratedImage& Case = GetParam();
  KELOSim_Reset();
  Mount(LetterD, Case.Make(Folder));
  ASSERT_EQ(StartPlugin(), S_OK);

  // The identifiers the plugin is given, as computed here from the case's table of contents.
  const TKELOImageTOC TOC{Case.FirstTrack, Case.Starts, Case.Data, Case.LeadOut};
  const char* CDDB = BASS_CD_GetID(0, BASS_CDID_CDDB);
  const char* MusicBrainz = BASS_CD_GetID(0, BASS_CDID_MUSICBRAINZ);
  ASSERT_TRUE(CDDB && MusicBrainz);
  EXPECT_EQ(std::string(CDDB), CDDBQuery(TOC));
  EXPECT_EQ(std::string(MusicBrainz), MusicBrainzID(TOC));

  const std::vector<std::u16string> URIs = TrackURIs();
  const std::vector<int64_t> Lengths = AudioLengths(Case);
  ASSERT_EQ(URIs.size(), Lengths.size());
  const auto Provider = Registered<IKELOExtensionFileInfoProvider>(IKELOServiceFileInfo::IID);
  ASSERT_TRUE(Provider);
  size_t Audio = 0;
  for (size_t Index = 0; Index < Case.Starts.size(); ++Index) {
    if (Case.Data[Index]) continue;
    SCOPED_TRACE(Narrow(URIs[Audio]));
    const auto Name = Core->NewString(URIs[Audio]);
    const auto Info = Core->NewFileInfo();
    ASSERT_EQ(Provider->GetFileInfo(Name.Get(), Info.Get()), S_OK);
    EXPECT_EQ(Info->Properties().Int64(KELOFileInfoProperty::FileSize), Lengths[Audio]);
    const int32_t Number = Case.FirstTrack + static_cast<int32_t>(Index);
    if (const std::u16string Title = TextOf(Case, TKELOImageTextKind::Title, Number); !Title.empty()) {
      EXPECT_EQ(Info->Properties().Text(KELOFileInfoProperty::Title), Title);
    }
    if (const std::u16string Album = TextOf(Case, TKELOImageTextKind::Title, 0); !Album.empty()) {
      EXPECT_EQ(Info->Properties().Text(KELOFileInfoProperty::Album), Album);
    }
    if (Index == Case.Checked) {
      const TKELOPtr<IKELOAudioDecoder> Playing = Decoder(URIs[Audio]);
      ASSERT_TRUE(Playing);
      EXPECT_EQ(Playing->QueryTotalBytes(), Lengths[Audio]);
      const std::vector<uint8_t> Played = PlayToEnd(*Playing.Get());
      std::vector<uint8_t> Expected = Case.CheckedBytes();
      ASSERT_GE(Expected.size(), static_cast<size_t>(Lengths[Audio]));
      Expected.resize(static_cast<size_t>(Lengths[Audio]));  // a session gap is not the track's
      ASSERT_EQ(Played.size(), Expected.size());
      const auto Differ = std::mismatch(Played.begin(), Played.end(), Expected.begin());
      EXPECT_TRUE(Differ.first == Played.end()) << "first differing byte at " << (Differ.first - Played.begin());
    }
    ++Audio;
  }
  // A disc without CD-Text is looked up on the web by the MusicBrainz id the plugin was given.
  if (Case.Text.empty()) {
    const std::vector<std::u16string> Asked = Core->HTTPClient().URLs();
    ASSERT_FALSE(Asked.empty());
    EXPECT_NE(Narrow(Asked.front()).find("/discid/" + MusicBrainzID(TOC)), std::string::npos) << Narrow(Asked.front());
  }
}

INSTANTIATE_TEST_SUITE_P(Images, PluginGeneratedImage, ::testing::ValuesIn(AllGeneratedImages()),
                         [](const auto& Info) { return TestName(Info.param.Name); });

// Three tracks; the second starts 2 s into its pregap and ends on an odd sector.
constexpr int32_t Track2 = 900, Track3 = 2000, BinEnd = 2600;

// The plugin started over drive D holding the image of a sheet whose audio is "disc.bin".
class TPluginOverImage : public TPluginPlayer {
 protected:
  void MountAndStart(uint64_t Sectors, const std::string& Sheet) {
    KELOSim_Reset();
    WriteBin(Folder / "disc.bin", Sectors);
    WriteText(Folder / "disc.cue", Sheet);
    Mount(LetterD, Folder / "disc.cue");
    ASSERT_EQ(StartPlugin(), S_OK);
  }

  TTempFolder Folder;
};

class PluginImage : public TPluginOverImage {
 protected:
  void SetUp() override {
    TPluginOverImage::SetUp();
    MountAndStart(BinEnd, "TITLE \"Caf\xE9 Album\"\nPERFORMER \"Image Band\"\nFILE \"disc.bin\" BINARY\n"
                          "  TRACK 01 AUDIO\n    TITLE \"Opening\"\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n    TITLE \"Second Song\"\n    PERFORMER \"Guest Singer\"\n"
                          "    INDEX 00 " + MSF(Track2 - 150) + "\n    INDEX 01 " + MSF(Track2) + "\n"
                          "  TRACK 03 AUDIO\n    TITLE \"Closing\"\n    INDEX 01 " + MSF(Track3) + "\n");
  }
};

TEST_F(PluginImage, ADecoderPlaysATrackByteForByte) {
  const TKELOPtr<IKELOAudioDecoder> Playing = Decoder(u"D:\\AudioCD:02.cda");
  ASSERT_TRUE(Playing);
  const int64_t Length = int64_t{Track3 - Track2} * Sector;
  EXPECT_EQ(Playing->QueryTotalBytes(), Length);

  const std::vector<uint8_t> Whole = PlayToEnd(*Playing.Get());
  ASSERT_EQ(static_cast<int64_t>(Whole.size()), Length);
  EXPECT_TRUE(MatchesImage(uint64_t{Track2} * Sector, Whole.data(), Whole.size()));

  // A seek to an odd byte, as the player's position bar makes them, plays on from the sample
  // frame that byte lies in: the decoder reports where BASS landed.
  const int64_t Target = Length / 3;  // a whole frame: 784 bytes a sector
  ASSERT_NE(Playing->SeekToBytePosition(Target + 1), 0);
  EXPECT_EQ(Playing->QueryBytePosition(), Target);
  const std::vector<uint8_t> Rest = PlayToEnd(*Playing.Get());
  ASSERT_EQ(static_cast<int64_t>(Rest.size()), Length - Target);
  EXPECT_TRUE(MatchesImage(uint64_t{Track2} * Sector + Target, Rest.data(), Rest.size()));
}

TEST_F(PluginImage, TheTrackInfoProviderNamesTracksFromTheImagesCDText) {
  const auto Provider = Registered<IKELOExtensionFileInfoProvider>(IKELOServiceFileInfo::IID);
  ASSERT_TRUE(Provider);
  const struct {
    const char16_t* URI;
    const char16_t* Title;
    const char16_t* Artist;
    int64_t Size;
  } Tracks[] = {
      {u"D:\\AudioCD:01.cda", u"Opening", u"", int64_t{Track2} * Sector},
      {u"D:\\AudioCD:02.cda", u"Second Song", u"Guest Singer", int64_t{Track3 - Track2} * Sector},
      {u"D:\\AudioCD:03.cda", u"Closing", u"", int64_t{BinEnd - Track3} * Sector},
  };
  for (const auto& Track : Tracks) {
    SCOPED_TRACE(Narrow(Track.URI));
    const auto URI = Core->NewString(Track.URI);
    const auto Info = Core->NewFileInfo();
    ASSERT_EQ(CallSlot<HRESULT>(Provider.Get(), 3, static_cast<IKELOString*>(URI.Get()),
                                static_cast<IKELOFileInfo*>(Info.Get())),
              S_OK);
    std::map<int32_t, TPlayerValue> Values;
    for (const TPlayerPropertyWrite& Write : Info->Writes()) Values[Write.PropertyID] = Write.Value;
    EXPECT_EQ(Values[KELOFileInfoProperty::Title].Text, Track.Title);
    EXPECT_EQ(Values[KELOFileInfoProperty::Artist].Text, Track.Artist);
    EXPECT_EQ(Values[KELOFileInfoProperty::Album].Text, u"Café Album");
    EXPECT_EQ(Values[KELOFileInfoProperty::AlbumArtist].Text, u"Image Band");
    EXPECT_EQ(Values[KELOFileInfoProperty::FileSize].Int64, Track.Size);
  }
  // Named from the disc itself: the web service was not asked.
  EXPECT_TRUE(Core->HTTPClient().URLs().empty());
}

// The image's file loses its end after the image was mounted: the plugin's decoder plays on over the
// sectors that cannot be read (it asks BASSCD to skip them), silence in their place; the stand-in
// counts them, which is how a tool learns of them.
TEST_F(PluginImage, SectorsThatCannotBeReadArePlayedAsSilenceAndCounted) {
  constexpr int32_t Lost = 100;
  std::filesystem::resize_file(Folder / "disc.bin", uint64_t{BinEnd - Lost} * Sector);
  EXPECT_EQ(KELOSim_GetSkippedSectors(), 0);
  const TKELOPtr<IKELOAudioDecoder> Playing = Decoder(u"D:\\AudioCD:03.cda");
  ASSERT_TRUE(Playing);
  const std::vector<uint8_t> Data = PlayToEnd(*Playing.Get());
  const size_t Readable = size_t{BinEnd - Lost - Track3} * Sector;
  ASSERT_EQ(Data.size(), size_t{BinEnd - Track3} * Sector);
  EXPECT_TRUE(MatchesImage(uint64_t{Track3} * Sector, Data.data(), Readable));
  EXPECT_TRUE(std::all_of(Data.begin() + static_cast<ptrdiff_t>(Readable), Data.end(), [](uint8_t Byte) { return Byte == 0; }));
  EXPECT_EQ(KELOSim_GetSkippedSectors(), Lost);
}

// A disc whose own track numbers start at 4: its tag list's entries 4 to 6 run over exactly its
// three tracks, so they name the first to the third; the web service is not asked.
TEST_F(TPluginOverImage, ADiscWhoseTracksStartAtFourIsNamedWithoutFault) {
  MountAndStart(300, "TITLE \"Late Start\"\nFILE \"disc.bin\" BINARY\n"
                     "  TRACK 04 AUDIO\n    TITLE \"Four\"\n    INDEX 01 00:00:00\n"
                     "  TRACK 05 AUDIO\n    TITLE \"Five\"\n    INDEX 01 00:01:00\n"
                     "  TRACK 06 AUDIO\n    TITLE \"Six\"\n    INDEX 01 00:02:00\n");
  const auto Provider = Registered<IKELOExtensionFileInfoProvider>(IKELOServiceFileInfo::IID);
  ASSERT_TRUE(Provider);
  std::vector<std::u16string> Titles;
  for (const char16_t* URI : {u"D:\\AudioCD:01.cda", u"D:\\AudioCD:02.cda", u"D:\\AudioCD:03.cda"}) {
    const auto Name = Core->NewString(URI);
    const auto Info = Core->NewFileInfo();
    ASSERT_EQ(Provider->GetFileInfo(Name.Get(), Info.Get()), S_OK);
    Titles.push_back(Info->Properties().Text(KELOFileInfoProperty::Title));
    EXPECT_EQ(Info->Properties().Text(KELOFileInfoProperty::Album), u"Late Start");
  }
  EXPECT_EQ(Titles, (std::vector<std::u16string>{u"Four", u"Five", u"Six"}));
  EXPECT_TRUE(Core->HTTPClient().URLs().empty());
}

}  // namespace
