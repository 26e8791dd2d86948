// A generated disc image mounted as drive D and reached through the built plugin, as the player
// reaches it: the decoder plays a track byte for byte and the track-info provider names it from
// the image's CD-Text.
#include <gtest/gtest.h>

#include "platform/bass/KELOSimControl.h"
#include "platform/player/KELO.Player.h"
#include "sdk/apiDecoders.h"
#include "sdk/apiFileManager.h"
#include "tests/cdio/CdioTestSupport.h"
#include "tests/support/KeloPluginTest.h"

namespace {

// Three tracks; the second starts 2 s into its pregap and ends on an odd sector.
constexpr int32_t Track2 = 900, Track3 = 2000, BinEnd = 2600;

// The plugin started over drive D holding the image of a sheet whose audio is "disc.bin".
class TPluginOverImage : public TKeloPluginTest {
 protected:
  void MountAndStart(uint64_t Sectors, const std::string& Sheet) {
    KELOSim_Reset();
    WriteBin(Folder / "disc.bin", Sectors);
    WriteText(Folder / "disc.cue", Sheet);
    Mount(LetterD, Folder / "disc.cue");
    StartPlugin();
  }

  TTempFolder Folder;
};

class PluginImage : public TPluginOverImage {
 protected:
  void SetUp() override {
    MountAndStart(BinEnd, "TITLE \"Caf\xE9 Album\"\nPERFORMER \"Image Band\"\nFILE \"disc.bin\" BINARY\n"
                          "  TRACK 01 AUDIO\n    TITLE \"Opening\"\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n    TITLE \"Second Song\"\n    PERFORMER \"Guest Singer\"\n"
                          "    INDEX 00 " + MSF(Track2 - 150) + "\n    INDEX 01 " + MSF(Track2) + "\n"
                          "  TRACK 03 AUDIO\n    TITLE \"Closing\"\n    INDEX 01 " + MSF(Track3) + "\n");
  }
};

TEST_F(PluginImage, ADecoderPlaysATrackByteForByte) {
  const auto Factory = Registered<IKELOExtensionAudioDecoderOld>(IKELOServiceAudioDecoders::IID);
  ASSERT_TRUE(Factory);
  const TKELOPtr<TPlayerString> Name = Core->NewString(u"D:\\AudioCD:02.cda");
  const TKELOPtr<TPlayerErrorInfo> ErrorInfo = Core->NewErrorInfo();
  TKELOPtr<IKELOAudioDecoder> Decoder;
  ASSERT_EQ(Factory->CreateDecoder(Name.Get(), 0, ErrorInfo.Get(), Decoder.Put()), S_OK);
  ASSERT_TRUE(Decoder);
  const int64_t Length = int64_t{Track3 - Track2} * Sector;
  EXPECT_EQ(Decoder->QueryTotalBytes(), Length);

  const auto ReadAll = [&] {
    std::vector<uint8_t> Data, Buffer(16384);
    for (int32_t Got; (Got = Decoder->ReadData(Buffer.data(), static_cast<int32_t>(Buffer.size()))) > 0;)
      Data.insert(Data.end(), Buffer.begin(), Buffer.begin() + Got);
    return Data;
  };
  const std::vector<uint8_t> Whole = ReadAll();
  ASSERT_EQ(static_cast<int64_t>(Whole.size()), Length);
  EXPECT_TRUE(MatchesImage(uint64_t{Track2} * Sector, Whole.data(), Whole.size()));

  // A seek to an odd byte, as the player's position bar makes them, plays on from the sample
  // frame that byte lies in: the decoder reports where BASS landed.
  const int64_t Target = Length / 3;  // a whole frame: 784 bytes a sector
  ASSERT_NE(Decoder->SeekToBytePosition(Target + 1), 0);
  EXPECT_EQ(Decoder->QueryBytePosition(), Target);
  const std::vector<uint8_t> Rest = ReadAll();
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

// A disc whose own track numbers start at 4: the plugin is not told the first track's number and
// does not guess it, so the tag list's track 4 is not the first track. Nothing breaks: the tracks
// keep their default names beside the disc's album, and the web service is not asked.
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
  // Tag track 4 is the fourth entry, past the three tracks: the first three have no title.
  EXPECT_EQ(Titles, (std::vector<std::u16string>{u"AudioTrack 1", u"AudioTrack 2", u"AudioTrack 3"}));
  EXPECT_TRUE(Core->HTTPClient().URLs().empty());
}

}  // namespace
