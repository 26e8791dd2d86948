// What the vendor's BASSCD may answer and the plugin must take in its stride, through the built
// module: a drive whose letter is unknown, a disc whose track numbers do not start at 1.
#include "sdk/apiDecoders.h"
#include "tests/drives_and_menu/HostIntTestSupport.h"

namespace {

constexpr int32_t UnknownLetter = -1;

class TVendorAnswerTest : public THostIntTest {};

// A drive whose letter BASSCD cannot tell (-1): the plugin names it by the character its rule
// makes of the letter, "@" ("A" plus the low byte 0xFF), and lists, expands and plays it as any other.
TEST_F(TVendorAnswerTest, ADriveOfUnknownLetterIsListedExpandedAndPlayedUnderTheCharacterAt) {
  AddDriveWithDisc(LetterD, {AudioTrack});
  ASSERT_EQ(KELOSim_AddDrive(UnknownLetter, "ACME", "Nameless", "1.0"), 1);
  ASSERT_EQ(KELOSim_InsertDisc(UnknownLetter, 2, std::vector<int32_t>{AudioTrack, 2 * AudioTrack}.data()), 1);
  ASSERT_EQ(StartPlugin(), S_OK);

  // Listed after D, as BASSCD numbers it.
  IKELOObjectList* Raw = nullptr;
  ASSERT_EQ(CallSlot<HRESULT>(Service().Get(), 3, &Raw), S_OK);
  const auto Drives = TKELOPtr<IKELOObjectList>::Adopt(Raw);
  ASSERT_EQ(CallSlot<int32_t>(Drives.Get(), 7), 2);
  const auto Nameless = ListEntry<IKELOCompactDiskAudioDriveInfo>(Drives.Get(), 1);
  ASSERT_TRUE(Nameless);
  EXPECT_EQ(CallSlot<char16_t>(Nameless.Get(), 5), u'@');
  IKELOString* Name = nullptr;
  ASSERT_EQ(CallSlot<HRESULT>(Nameless.Get(), 3, &Name), S_OK);
  EXPECT_EQ(PlayerTextOf(Name), u"[@:] ACME: Nameless");
  if (Name) Name->Release();

  // Its tracks by index and by that character, and expanded.
  Raw = nullptr;
  ASSERT_EQ(CallSlot<HRESULT>(Service().Get(), 4, 1, &Raw), S_OK);
  EXPECT_EQ(ListTexts(TKELOPtr<IKELOObjectList>::Adopt(Raw).Get()), TrackURIs(u'@', 1, 2));
  Raw = nullptr;
  ASSERT_EQ(CallSlot<HRESULT>(Service().Get(), 5, u'@', &Raw), S_OK);
  EXPECT_EQ(ListTexts(TKELOPtr<IKELOObjectList>::Adopt(Raw).Get()), TrackURIs(u'@', 1, 2));
  const auto Folder = Core->NewString(u"@:\\AudioCD");
  Raw = nullptr;
  ASSERT_EQ(CallSlot<HRESULT>(Expander().Get(), 3, static_cast<IKELOString*>(Folder.Get()), &Raw,
                              static_cast<IKELOProgressCallback*>(nullptr)),
            S_OK);
  EXPECT_EQ(CallSlot<int32_t>(TKELOPtr<IKELOObjectList>::Adopt(Raw).Get(), 7), 2);

  // Played: its second track, whole.
  TKELOPtr<IKELOExtensionAudioDecoderOld> Factory;
  for (const auto& Registered : Core->Extensions(IKELOServiceAudioDecoders::IID))
    if (!Factory) Factory = Registered.Query<IKELOExtensionAudioDecoderOld>();
  ASSERT_TRUE(Factory);
  const auto Track = Core->NewString(u"@:\\AudioCD:02.cda");
  TKELOPtr<IKELOAudioDecoder> Decoder;
  ASSERT_EQ(Factory->CreateDecoder(Track.Get(), 0, nullptr, Decoder.Put()), S_OK);
  std::vector<uint8_t> Buffer(65536);
  int64_t Total = 0;
  for (int32_t Got; (Got = Decoder->ReadData(Buffer.data(), static_cast<int32_t>(Buffer.size()))) > 0;) Total += Got;
  EXPECT_EQ(Total, 2 * AudioTrack);
}

// The disc's own numbers start at 4 (its first track index is track 4), and the tag list numbers
// its entries so: entries 4 to 6 of a disc of three tracks name its first to its third track.
TEST_F(TVendorAnswerTest, ADiscWhoseTrackNumbersStartAtFourIsNamedWithoutFault) {
  AddDriveWithDisc(LetterD, {AudioTrack, AudioTrack, AudioTrack});
  const char CDText[] = "TITLE0=Late Start\0TITLE4=Four\0TITLE5=Five\0TITLE6=Six";
  ASSERT_EQ(KELOSim_SetCDText(LetterD, CDText, sizeof CDText - 1), 1);
  ASSERT_EQ(KELOSim_SetDiscID(LetterD, 2, "0a000403 3 150 225 300 5"), 1);
  ASSERT_EQ(StartPlugin(), S_OK);
  TKELOPtr<IKELOExtensionFileInfoProvider> Provider;
  for (const auto& Registered : Core->Extensions(IKELOServiceFileInfo::IID))
    if (!Provider) Provider = Registered.Query<IKELOExtensionFileInfoProvider>();
  ASSERT_TRUE(Provider);
  const std::u16string Titles[] = {u"Four", u"Five", u"Six"};
  for (int32_t Number = 1; Number <= 3; ++Number) {
    SCOPED_TRACE(Number);
    const auto Name = Core->NewString(TrackURIs(u'D', Number, Number).front());
    const auto Info = Core->NewFileInfo();
    ASSERT_EQ(Provider->GetFileInfo(Name.Get(), Info.Get()), S_OK);
    EXPECT_EQ(Info->Properties().Text(KELOFileInfoProperty::Title), Titles[Number - 1]);
    EXPECT_EQ(Info->Properties().Text(KELOFileInfoProperty::Album), u"Late Start");
  }
}

}  // namespace
