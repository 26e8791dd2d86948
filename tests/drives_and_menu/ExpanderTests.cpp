// The file expander and its virtual track files, reached through the registered expander.
#include "tests/drives_and_menu/HostIntTestSupport.h"

namespace {

class TExpanderTest : public THostIntTest {
 protected:
  void SetUp() override {
    THostIntTest::SetUp();
    ASSERT_EQ(StartPlugin(), S_OK);
    ExpanderObject = Expander();
    ASSERT_TRUE(ExpanderObject);
  }
  // The expander is let go before the base shuts the plugin down and counts the host objects still
  // alive.
  void TearDown() override {
    ExpanderObject = nullptr;
    THostIntTest::TearDown();
  }

  // Expand (slot 3) of a path; FileName empty for an empty reference.
  HRESULT Expand(const std::u16string* FileName, TKELOPtr<IKELOObjectList>& List) {
    const auto Name = FileName ? Core->NewString(*FileName) : TKELOPtr<TPlayerString>();
    // The location starts with a value that is no object. If the call leaves it there, the check
    // below fails and null is adopted instead, so the false pointer is never released.
    IKELOObjectList* Raw = ListSentinel();
    const HRESULT Result = CallSlot<HRESULT>(ExpanderObject.Get(), 3, static_cast<IKELOString*>(Name.Get()), &Raw,
                                             static_cast<IKELOProgressCallback*>(nullptr));
    EXPECT_NE(Raw, ListSentinel()) << "List was not emptied";
    List = TKELOPtr<IKELOObjectList>::Adopt(Raw == ListSentinel() ? nullptr : Raw);
    return Result;
  }
  HRESULT Expand(const std::u16string& FileName, TKELOPtr<IKELOObjectList>& List) { return Expand(&FileName, List); }

  // The virtual files of a list, each with its property 0 and property 5 as the player reads them.
  static std::vector<std::u16string> FileURIs(IKELOObjectList* List, std::vector<std::u16string>* Formats = nullptr) {
    std::vector<std::u16string> URIs;
    // A null list reads as no files, so a failed expansion shows up as a mismatch in the caller's
    // comparison.
    if (!List) return URIs;
    for (int32_t Index = 0; Index < CallSlot<int32_t>(List, 7); ++Index) {
      const auto File = ListEntry<IKELOVirtualFile>(List, Index);
      EXPECT_TRUE(File) << "entry " << Index << " is no virtual file";
      // An entry of another kind fails the test but is left out, so the result can be shorter than
      // the list.
      if (!File) continue;
      URIs.push_back(PropertyText(File.Get(), KELOVirtualFileProperty::FileURI));
      if (Formats) Formats->push_back(PropertyText(File.Get(), KELOVirtualFileProperty::FormatName));
    }
    return URIs;
  }

  // The first virtual file of D:\AudioCD.
  TKELOPtr<IKELOVirtualFile> FirstFile() {
    TKELOPtr<IKELOObjectList> List;
    EXPECT_EQ(Expand(u"D:\\AudioCD", List), S_OK);
    return List ? ListEntry<IKELOVirtualFile>(List.Get(), 0) : nullptr;
  }

  TKELOPtr<IKELOExtensionFileExpander> ExpanderObject;
};

// Slot 16 is asked anew at each call, which lets a test change the disc between two questions
// about one file.
KELOBool IsExists(IKELOVirtualFile* File) { return CallSlot<KELOBool>(File, 16); }

// Slot 3 empties its out-parameter and hands out CDA files; the table of paths the expander
// accepts and refuses is with the track URIs' (TrackURIAndPathTests.cpp).
TEST_F(TExpanderTest, ExpandsThroughSlot3IntoCDAFiles) {
  // Twelve tracks carry the numbers past 9, so two-digit track names are covered too.
  AddDriveWithDisc(LetterD, std::vector<int32_t>(12, AudioTrack));
  TKELOPtr<IKELOObjectList> List;
  EXPECT_EQ(Expand(u"D:\\AudioCD", List), S_OK);
  ASSERT_TRUE(List);
  std::vector<std::u16string> Formats;
  EXPECT_EQ(FileURIs(List.Get(), &Formats), TrackURIs(u'D', 1, 12));
  EXPECT_EQ(Formats, std::vector<std::u16string>(12, u"CDA"));

  // List still holds the twelve files here. Expand replaces it even on failure, so the empty List
  // below shows that nothing was handed out.
  EXPECT_EQ(Expand(u"E:\\AudioCD", List), E_FAIL);  // no such drive
  EXPECT_FALSE(List);
  EXPECT_EQ(Expand(nullptr, List), E_FAIL);
  EXPECT_FALSE(List);
}

TEST_F(TExpanderTest, OnlyAudioTracksBecomeFiles) {
  // The files keep the disc's own track numbers: with data on track 1, the audio is named 2 and 3,
  // not 1 and 2.
  AddDriveWithDisc(LetterD, {DataTrack, AudioTrack, AudioTrack});
  AddDriveWithDisc(LetterF, {DataTrack});
  TKELOPtr<IKELOObjectList> List;
  EXPECT_EQ(Expand(u"D:\\AudioCD", List), S_OK);
  EXPECT_EQ(FileURIs(List.Get()), TrackURIs(u'D', 2, 3));
  // A disc with data tracks alone is a failure, not a success with an empty list.
  EXPECT_EQ(Expand(u"F:\\AudioCD", List), E_FAIL);
  EXPECT_FALSE(List);
}

TEST_F(TExpanderTest, AHostThatCannotMakeTheListGivesUnexpected) {
  AddDriveWithDisc(LetterD, {AudioTrack});
  // The fault is set after SetUp has started the plugin and hits list objects only, so the
  // expansion gets as far as asking for its list.
  Core->Faults().FailAlways(TPlayerCallSite::NewObject, IKELOObjectList::IID);
  TKELOPtr<IKELOObjectList> List;
  EXPECT_EQ(Expand(u"D:\\AudioCD", List), E_UNEXPECTED);
  EXPECT_FALSE(List);
}

TEST_F(TExpanderTest, AVirtualFileAnswersItsURIAndFormatAsNewStrings) {
  AddDriveWithDisc(LetterD, {AudioTrack, AudioTrack});
  const auto File = FirstFile();
  ASSERT_TRUE(File);
  // It answers the property-list interfaces as the base does, with one identity.
  const auto List = File.Query<IKELOPropertyList>();
  const auto List2 = File.Query<IKELOPropertyList2>();
  ASSERT_TRUE(List);
  ASSERT_TRUE(List2);
  // COM identity: whichever interface is asked for IUnknown, one object must answer with the same
  // pointer.
  EXPECT_EQ(File.Query<IUnknown>().Get(), List2.Query<IUnknown>().Get());
  for (IUnknown* Table : {static_cast<IUnknown*>(File.Get()), static_cast<IUnknown*>(List.Get()),
                          static_cast<IUnknown*>(List2.Get())})
    EXPECT_EQ(PropertyText(Table, KELOVirtualFileProperty::FileURI), TrackURI(u'D', 1));

  // A new host string at every call.
  TKELOPtr<IKELOString> First;
  // Both strings are held at once. Were the first released before the second is made, its address
  // could be used again and the comparison would prove nothing.
  TKELOPtr<IKELOString> Second;
  ASSERT_EQ(CallSlot<HRESULT>(File.Get(), 9, 0, &IKELOString::IID, First.PutVoid()), S_OK);
  ASSERT_EQ(CallSlot<HRESULT>(File.Get(), 9, 0, &IKELOString::IID, Second.PutVoid()), S_OK);
  EXPECT_NE(First.Get(), Second.Get());

  // An object stored under property 0 is kept, yet property 0 still answers the URI.
  const auto Stored = Core->NewString(u"E:\\Elsewhere.cda");
  // Slot 13 accepts the object and reports success, but reading goes on answering from the track
  // itself.
  EXPECT_EQ(CallSlot<HRESULT>(File.Get(), 13, 0, static_cast<IUnknown*>(static_cast<IKELOString*>(Stored.Get()))),
            S_OK);
  EXPECT_EQ(PropertyText(File.Get(), KELOVirtualFileProperty::FileURI), TrackURI(u'D', 1));
  EXPECT_EQ(PropertyText(File.Get(), KELOVirtualFileProperty::FormatName), u"CDA");

  // The result starts as S_OK, so the error expected below must come from the call. Property 1 is
  // neither the URI (0) nor the format (5).
  HRESULT Result = S_OK;
  EXPECT_EQ(PropertyText(File.Get(), 1, &Result), u"");
  EXPECT_EQ(Result, E_INVALIDARG);
  TKELOPtr<IKELOFileInfo> NotAString;
  // Property 0 exists, so asking it for the wrong interface gives E_NOINTERFACE, unlike the
  // E_INVALIDARG of an unknown property.
  EXPECT_EQ(CallSlot<HRESULT>(File.Get(), 9, 0, &IKELOFileInfo::IID, NotAString.PutVoid()), E_NOINTERFACE);
  // No numbers: the base's E_NOTIMPL.
  double Float = 0;
  int32_t Int32 = 0;
  int64_t Int64 = 0;
  // The refusal does not depend on the property: 0 and 5, which have texts, and 1, which has none,
  // are answered alike.
  EXPECT_EQ(CallSlot<HRESULT>(File.Get(), 6, 0, &Float), E_NOTIMPL);
  EXPECT_EQ(CallSlot<HRESULT>(File.Get(), 7, 5, &Int32), E_NOTIMPL);
  EXPECT_EQ(CallSlot<HRESULT>(File.Get(), 8, 1, &Int64), E_NOTIMPL);
  EXPECT_EQ(CallSlot<HRESULT>(File.Get(), 11, 1, int32_t{5}), E_NOTIMPL);
  EXPECT_EQ(CallSlot<HRESULT>(File.Get(), 5), E_NOTIMPL);
}

TEST_F(TExpanderTest, VirtualFileSlotsOfItsOwn) {
  AddDriveWithDisc(LetterD, {AudioTrack});
  const auto File = FirstFile();
  ASSERT_TRUE(File);
  // The pointer starts as a non-null value that must not be used; finding null afterwards proves
  // that the refused call cleared it.
  IKELOStream* Stream = reinterpret_cast<IKELOStream*>(uintptr_t{0x10});
  EXPECT_EQ(CallSlot<HRESULT>(File.Get(), 14, &Stream), E_NOTIMPL);
  EXPECT_EQ(Stream, nullptr);
  const auto Info = Core->NewFileInfo();
  EXPECT_EQ(CallSlot<HRESULT>(File.Get(), 15, static_cast<IKELOFileInfo*>(Info.Get())), E_NOTIMPL);
  // A refused call must also leave the caller's file info unwritten.
  EXPECT_TRUE(Info->Properties().Writes().empty());
  EXPECT_EQ(CallSlot<KELOBool>(File.Get(), 16), KELO_TRUE);
  EXPECT_EQ(CallSlot<HRESULT>(File.Get(), 17, File.Get()), E_NOTIMPL);
  // Start-up and expansion have already made engine calls. Clearing the log just before slot 18
  // makes the count below that call's alone.
  KELOSim_ClearLog();
  EXPECT_EQ(CallSlot<HRESULT>(File.Get(), 18), S_OK);
  EXPECT_EQ(KELOSim_GetCallLogCount(), 0) << "Synchronize reads nothing";
}

TEST_F(TExpanderTest, IsExistsFollowsTheDisc) {
  // One file object is kept through all the disc changes, so each answer has to come from the
  // drive's present state, not from what the expansion saw.
  AddDriveWithDisc(LetterD, {AudioTrack, AudioTrack});
  const auto File = FirstFile();
  ASSERT_TRUE(File);
  EXPECT_EQ(IsExists(File.Get()), KELO_TRUE);
  ASSERT_EQ(KELOSim_EjectDisc(LetterD), 1);
  EXPECT_EQ(IsExists(File.Get()), KELO_FALSE);
  InsertDisc(LetterD, {AudioTrack, AudioTrack});
  EXPECT_EQ(IsExists(File.Get()), KELO_TRUE);
  // The same URI now names a data track, then a track past the end of the disc.
  InsertDisc(LetterD, {DataTrack, AudioTrack});
  EXPECT_EQ(IsExists(File.Get()), KELO_FALSE);
  // Here the drive itself goes, not just its disc.
  ASSERT_EQ(KELOSim_RemoveDrive(LetterD), 1);
  EXPECT_EQ(IsExists(File.Get()), KELO_FALSE);
}

TEST_F(TExpanderTest, IsExistsOfATrackPastTheEnd) {
  AddDriveWithDisc(LetterD, {AudioTrack, AudioTrack});
  TKELOPtr<IKELOObjectList> List;
  ASSERT_EQ(Expand(u"D:\\AudioCD", List), S_OK);
  // List entries count from 0 and tracks from 1, so entry 1 is track 2. The new disc is audio too
  // but ends at track 1, so the number alone makes the file vanish.
  const auto Second = ListEntry<IKELOVirtualFile>(List.Get(), 1);
  ASSERT_TRUE(Second);
  InsertDisc(LetterD, {AudioTrack});
  EXPECT_EQ(IsExists(Second.Get()), KELO_FALSE);
}

}  // namespace
