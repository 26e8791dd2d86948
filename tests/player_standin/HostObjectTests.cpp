// Host strings, object lists, memory streams and error objects, through their slots by number.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/player/KELO.Player.h"
#include "tests/player_standin/PlayerTestFixtures.h"
#include "tests/support/KeloTestSupport.h"

namespace {

// Every test here must leave no host object behind.
using HostObjects = TPlayerLiveObjectsTest;

// Slots 0 to 2 belong to IUnknown, so the numbers here start at 3. Calling by number checks the
// order of the virtual functions, which a call by name would not notice if it changed.
TEST_F(HostObjects, StringSlotsReadAndWriteTheText) {
  auto S = TPlayerString::Create();
  IKELOString* I = S.Get();
  char16_t Source[] = u"abc";
  // The cast matters because the argument types are taken as passed, and Source is a writable
  // array.
  ASSERT_EQ((CallSlot<HRESULT>(I, 8, static_cast<const char16_t*>(Source), int32_t{3})), S_OK);
  Source[0] = u'z';  // SetData copied
  EXPECT_EQ(CallSlot<int32_t>(I, 5), 3);
  const char16_t* Data = CallSlot<char16_t*>(I, 4);
  EXPECT_EQ(std::u16string(Data, 3), u"abc");
  EXPECT_EQ(Data[3], u'\0') << "GetData is zero-terminated";

  char16_t C = 0;
  EXPECT_EQ((CallSlot<HRESULT>(I, 3, int32_t{1}, &C)), S_OK);
  EXPECT_EQ(C, u'b');
  // Valid indexes run from 0 to length - 1. Index 3 is refused although the terminating zero is
  // stored there, both for reading and for writing below.
  EXPECT_EQ((CallSlot<HRESULT>(I, 3, int32_t{3}, &C)), E_INVALIDARG);
  EXPECT_EQ((CallSlot<HRESULT>(I, 3, int32_t{-1}, &C)), E_INVALIDARG);
  EXPECT_EQ((CallSlot<HRESULT>(I, 7, int32_t{2}, char16_t{u'x'})), S_OK);
  EXPECT_EQ((CallSlot<HRESULT>(I, 7, int32_t{3}, char16_t{u'x'})), E_INVALIDARG);
  EXPECT_EQ(S->Text(), u"abx");

  auto Same = TPlayerString::Create(u"abx");
  EXPECT_EQ(CallSlot<int32_t>(I, 6), CallSlot<int32_t>(static_cast<IKELOString*>(Same.Get()), 6));
}

// Null characters are accepted with length 0, which empties the string, but refused with a
// positive length. A negative length is refused even when the characters are valid.
TEST_F(HostObjects, StringSetDataEdges) {
  auto S = TPlayerString::Create(u"old");
  EXPECT_EQ(S->SetData(nullptr, 0), S_OK);
  EXPECT_EQ(S->GetLength(), 0);
  ASSERT_NE(S->GetData(), nullptr) << "an empty string still has valid characters";
  EXPECT_EQ(S->GetData()[0], u'\0');
  EXPECT_EQ(S->SetData(u"x", -1), E_INVALIDARG);
  EXPECT_EQ(S->SetData(nullptr, 2), E_POINTER);
  EXPECT_EQ(S->Text(), u"") << "a refused SetData changes nothing";
}

TEST_F(HostObjects, ObjectListSlotsKeepReferencesInOrder) {
  auto List = TPlayerObjectList::Create();
  IKELOObjectList* I = List.Get();
  auto A = TPlayerString::Create(u"a");
  auto B = TPlayerString::Create(u"b");
  auto C = TPlayerString::Create(u"c");
  // The list slots take IUnknown pointers, and a call by number does not convert a derived
  // pointer, so the cast is made here.
  auto Unknown = [](auto& P) { return static_cast<IUnknown*>(P.Get()); };

  EXPECT_EQ(CallSlot<HRESULT>(I, 3, Unknown(A)), S_OK);                        // Add
  EXPECT_EQ(CallSlot<HRESULT>(I, 3, Unknown(C)), S_OK);
  // Inserting at 1 moves C from index 1 to 2, giving a, b, c. With three entries, index 4 lies
  // beyond the end and is refused.
  EXPECT_EQ((CallSlot<HRESULT>(I, 6, int32_t{1}, Unknown(B))), S_OK);          // Insert
  EXPECT_EQ((CallSlot<HRESULT>(I, 6, int32_t{4}, Unknown(B))), E_INVALIDARG);
  EXPECT_EQ(CallSlot<HRESULT>(I, 3, static_cast<IUnknown*>(nullptr)), E_POINTER);
  EXPECT_EQ(CallSlot<int32_t>(I, 7), 3);                                       // GetCount
  EXPECT_EQ(List->Texts(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(A->RefCount(), 2) << "the list holds one reference";

  // A non-null marker, so that a slot which leaves the output untouched on failure would be
  // noticed below.
  void* Obj = reinterpret_cast<void*>(1);
  EXPECT_EQ((CallSlot<HRESULT>(I, 8, int32_t{1}, &IKELOString::IID, &Obj)), S_OK);  // GetObject
  EXPECT_EQ(Obj, static_cast<void*>(static_cast<IKELOString*>(B.Get())));
  // GetObject hands out a reference of its own. Without this release, the count of B would not be
  // back at 1 at the end.
  static_cast<IKELOString*>(Obj)->Release();
  Obj = reinterpret_cast<void*>(1);
  EXPECT_EQ((CallSlot<HRESULT>(I, 8, int32_t{1}, &IKELOObjectList::IID, &Obj)), E_NOINTERFACE);
  EXPECT_EQ(Obj, nullptr);
  EXPECT_EQ((CallSlot<HRESULT>(I, 8, int32_t{3}, &IKELOString::IID, &Obj)), E_INVALIDARG);

  // Replacing A drops the list's reference to it and takes another on C, so the list is c, b, c
  // and holds C twice. Deleting index 2 gives up one of those references and Clear the other.
  EXPECT_EQ((CallSlot<HRESULT>(I, 9, int32_t{0}, Unknown(C))), S_OK);          // SetObject
  EXPECT_EQ(A->RefCount(), 1);
  EXPECT_EQ((CallSlot<HRESULT>(I, 5, int32_t{2})), S_OK);                      // Delete
  // The same index is now past the end, because the delete left two entries.
  EXPECT_EQ((CallSlot<HRESULT>(I, 5, int32_t{2})), E_INVALIDARG);
  EXPECT_EQ(List->Texts(), (std::vector<std::u16string>{u"c", u"b"}));
  EXPECT_EQ(CallSlot<HRESULT>(I, 4), S_OK);                                    // Clear
  EXPECT_EQ(I->GetCount(), 0);
  EXPECT_EQ(B->RefCount(), 1);
  EXPECT_EQ(C->RefCount(), 1);
}

// The steps build on each other through the stream's position, so their order matters: 11 after
// the write, 6 after the seek, 11 after the read, 5 after the cut.
TEST_F(HostObjects, MemoryStreamSlotsWriteSeekAndRead) {
  auto Stream = TPlayerMemoryStream::Create();
  IKELOMemoryStream* I = Stream.Get();
  char Hello[] = "hello world";
  uint32_t Written = 0;
  EXPECT_EQ((CallSlot<HRESULT>(I, 8, static_cast<void*>(Hello), uint32_t{11}, &Written)), S_OK);  // Write
  EXPECT_EQ(Written, 11u);
  EXPECT_EQ(CallSlot<int64_t>(I, 3), 11);                                    // GetSize
  EXPECT_EQ(CallSlot<int64_t>(I, 5), 11);                                    // GetPosition
  EXPECT_EQ(std::memcmp(CallSlot<void*>(I, 9), "hello world", 11), 0);      // GetData
  // Five back from the end of 11 bytes is position 6, the "w" of "world".
  EXPECT_EQ((CallSlot<HRESULT>(I, 6, int64_t{-5}, KELO_SEEK_END)), S_OK);   // Seek
  char Out[16] = {};
  // Asks for 16 bytes and gets the 5 that remain, so a short read is not an error. The read adds
  // no terminator. The zeroed buffer supplies it for the string comparison.
  EXPECT_EQ((CallSlot<int32_t>(I, 7, static_cast<void*>(Out), uint32_t{16})), 5);  // Read
  EXPECT_STREQ(Out, "world");
  EXPECT_EQ((CallSlot<HRESULT>(I, 6, int64_t{-1}, KELO_SEEK_BEGIN)), E_INVALIDARG);
  // 7 is not one of the known seek origins.
  EXPECT_EQ((CallSlot<HRESULT>(I, 6, int64_t{0}, int32_t{7})), E_INVALIDARG);
  EXPECT_EQ((CallSlot<HRESULT>(I, 4, int64_t{5})), S_OK);                   // SetSize
  EXPECT_EQ(I->GetPosition(), 5) << "the position stays inside the shortened stream";
  EXPECT_EQ(Stream->Bytes(), "hello");
  // A write past the end fills the gap with zeros.
  EXPECT_EQ(I->Seek(7, KELO_SEEK_BEGIN), S_OK);
  // Writing one byte at position 7 of a 5-byte stream fills bytes 5 and 6 with zeros and makes the
  // size 8. The expected string needs its explicit length because of those zeros.
  EXPECT_EQ(I->Write(Hello, 1, &Written), S_OK);
  EXPECT_EQ(Stream->Bytes(), std::string("hello\0\0h", 8));

  auto Empty = TPlayerMemoryStream::Create();
  EXPECT_NE(Empty->GetData(), nullptr);
  EXPECT_EQ(Empty->GetSize(), 0);
}

// Slot 5 records an error, slot 3 returns the parts of the last one, and slot 4 returns it as one
// text. Before the first record, slot 4 fails.
TEST_F(HostObjects, ErrorInfoRecordsEveryCallAndAnswersTheLast) {
  auto Error = TPlayerErrorInfo::Create();
  IKELOErrorInfo* I = Error.Get();
  TKELOPtr<IKELOString> S;
  EXPECT_EQ(CallSlot<HRESULT>(I, 4, S.Put()), E_FAIL) << "nothing recorded yet";

  auto Message = TPlayerString::Create(u"BASS Decoder: Drive not ready");
  // Null details are allowed and are recorded as an empty text.
  EXPECT_EQ((CallSlot<HRESULT>(I, 5, int32_t{7}, static_cast<IKELOString*>(Message.Get()),
                               static_cast<IKELOString*>(nullptr))), S_OK);
  auto Details = TPlayerString::Create(u"D:");
  EXPECT_EQ((CallSlot<HRESULT>(I, 5, int32_t{-1}, static_cast<IKELOString*>(Message.Get()),
                               static_cast<IKELOString*>(Details.Get()))), S_OK);
  const auto Errors = Error->Errors();
  // Stops the test here if a record is missing, since the entries are indexed next.
  ASSERT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Errors[0].Code, 7);
  EXPECT_EQ(Errors[0].Message, u"BASS Decoder: Drive not ready");
  EXPECT_EQ(Errors[0].Details, u"");
  EXPECT_EQ(Errors[1].Details, u"D:");

  int32_t Code = 0;
  TKELOPtr<IKELOString> GotMessage, GotDetails;
  EXPECT_EQ((CallSlot<HRESULT>(I, 3, &Code, GotMessage.Put(), GotDetails.Put())), S_OK);
  // The second record's code, so a later error takes the place of the earlier one in the answer
  // while Errors() keeps both.
  EXPECT_EQ(Code, -1);
  EXPECT_EQ(PlayerTextOf(GotDetails.Get()), u"D:");
  EXPECT_EQ(CallSlot<HRESULT>(I, 4, S.Put()), S_OK);
  // The message and the details are joined with a colon and a space.
  EXPECT_EQ(PlayerTextOf(S.Get()), u"BASS Decoder: Drive not ready: D:");
}

TEST(PlayerText, IdentifierTextsAndUTF8) {
  EXPECT_EQ(PlayerIIDText(IKELOServiceMenuManager::IID), "KELOSrvMenuMngr");
  EXPECT_EQ(PlayerIIDText(IUnknown::IID), "{00000000-0000-0000-C000-000000000046}");
  // The last character lies beyond the 16-bit range: a surrogate pair in UTF-16 and four bytes in
  // UTF-8. This checks that the pair is combined instead of being converted as two halves.
  EXPECT_EQ(PlayerUTF8(u"Bj\u00F6rk \U0001F3B5"), "Bj\xC3\xB6rk \xF0\x9F\x8E\xB5");
  EXPECT_EQ(PlayerUTF16("Bj\xC3\xB6rk \xF0\x9F\x8E\xB5"), u"Bj\u00F6rk \U0001F3B5");
  // Each malformed sequence becomes U+FFFD: the byte FF, which never occurs in UTF-8, and the lead
  // byte C3 with nothing after it. The literal is split because the hex escape would otherwise
  // take the "b" as another digit.
  EXPECT_EQ(PlayerUTF16("a\xFF" "b\xC3"), u"a\uFFFDb\uFFFD");
  // Half a surrogate pair has no UTF-8 form, so it becomes the three bytes of U+FFFD.
  EXPECT_EQ(PlayerUTF8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(PlayerTextOf(nullptr), u"");
}

}  // namespace
