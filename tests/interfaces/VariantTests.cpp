/*
 * Checks how a variant stores text and numbers, who owns its text buffer, and how values convert.
 * The tests work on two levels: the raw record, which its caller must initialise and clear, and
 * TKELOVariantValue, which owns such a record and exposes it through Raw and Put. Conversions are
 * tried at the edges of each type, where rounding comes before the range check. Whatever does not
 * convert must raise EKELOError instead of giving a default value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "runtime/KELO.Runtime.Error.h"
#include "sdk/apiWrappers.Variant.h"
#include "tests/support/KeloRaisedMessage.h"

namespace {

// A BSTR points at its first character, and its length in bytes, without the terminator, lies in
// the four bytes before that. Must not be given null. The copy by memcpy needs no alignment at
// that address.
uint32_t BSTRByteCount(const char16_t* BSTR) {
  uint32_t Count;
  std::memcpy(&Count, reinterpret_cast<const unsigned char*>(BSTR) - sizeof Count, sizeof Count);
  return Count;
}

// A variant as another module would hand it over: built on the raw record.
TKELOVariantValue MakeText(std::u16string_view Text) { return TKELOVariantValue(Text); }

TEST(Variant, TextIsALengthPrefixedStringWithATerminatingNul) {
  // The length is given because the text contains a NUL, where a plain literal would end. The five
  // units are A, NUL, U+00E9 and the two surrogates of U+1F600, so the prefix must say 10 bytes.
  const std::u16string Text(u"A\0\u00E9\U0001F600", 5);
  const TKELOVariantValue Value(Text);
  ASSERT_EQ(Value.VarType(), KELO_VT_BSTR);
  const char16_t* BSTR = Value.Raw().AsBSTR;
  ASSERT_NE(BSTR, nullptr);
  EXPECT_EQ(BSTRByteCount(BSTR), Text.size() * 2);
  EXPECT_EQ(BSTR[Text.size()], u'\0');
  EXPECT_EQ(std::u16string(BSTR, Text.size()), Text);
  EXPECT_EQ(Value.AsText(), Text);

  const TKELOVariantValue Empty(std::u16string_view(u""));
  // Empty text still has a buffer of its own, with length 0. It is a value of type BSTR, unlike an
  // empty variant, whose AsText raises.
  ASSERT_NE(Empty.Raw().AsBSTR, nullptr);
  EXPECT_EQ(BSTRByteCount(Empty.Raw().AsBSTR), 0u);
  EXPECT_EQ(Empty.AsText(), u"");
}

TEST(Variant, RawRecordOperationsClearWhatWasThere) {
  TKELOVariant Raw;
  // Has to come first: the VariantFrom functions clear the old content, and in an uninitialised
  // record they would act on garbage.
  VariantInit(Raw);
  EXPECT_TRUE(VariantIsEmpty(Raw));
  VariantFromText(Raw, u"first");
  VariantFromText(Raw, u"second");  // frees "first"
  EXPECT_EQ(VariantToText(Raw), u"second");
  // A number replaces text here, so the string must be freed before its pointer is overwritten in
  // the record.
  VariantFromInt32(Raw, -7);
  EXPECT_EQ(Raw.VarType, KELO_VT_I4);
  EXPECT_EQ(Raw.AsInt32, -7);
  // Needs more than 32 bits, so a value cut to 32 bits would show as 0.
  VariantFromInt64(Raw, int64_t(1) << 40);
  EXPECT_EQ(Raw.VarType, KELO_VT_I8);
  EXPECT_EQ(Raw.AsInt64, int64_t(1) << 40);
  VariantFromDouble(Raw, 0.25);
  EXPECT_EQ(Raw.VarType, KELO_VT_R8);
  EXPECT_EQ(Raw.AsDouble, 0.25);
  VariantFromText(Raw, u"last");
  VariantClear(Raw);
  EXPECT_TRUE(VariantIsEmpty(Raw));
  VariantClear(Raw);  // clearing twice is harmless
  EXPECT_TRUE(VariantIsEmpty(Raw));
}

TEST(Variant, OwnerCopiesDeeplyAndMovesByHandingOver) {
  // Held by a unique_ptr so that it can be destroyed while the copy lives on. A copy that merely
  // shared the buffer would then point at freed memory.
  auto Original = std::make_unique<TKELOVariantValue>(std::u16string_view(u"shared?"));
  TKELOVariantValue Copy(*Original);
  EXPECT_NE(Copy.Raw().AsBSTR, Original->Raw().AsBSTR);
  Original.reset();
  EXPECT_EQ(Copy.AsText(), u"shared?");

  TKELOVariantValue Assigned(int32_t(5));
  Assigned = Copy;
  EXPECT_EQ(Assigned.AsText(), u"shared?");
  EXPECT_NE(Assigned.Raw().AsBSTR, Copy.Raw().AsBSTR);
  // The cast selects the copy assignment. An assignment that cleared its target before reading the
  // source would lose the text here.
  Assigned = static_cast<const TKELOVariantValue&>(Assigned);  // self-assignment keeps the value
  EXPECT_EQ(Assigned.AsText(), u"shared?");

  // Remembered to prove that moving hands over this very buffer: it passes from Copy to Moved to
  // Target, and each source is left empty, so the text has one owner at a time.
  const char16_t* Buffer = Copy.Raw().AsBSTR;
  TKELOVariantValue Moved(std::move(Copy));
  EXPECT_EQ(Moved.Raw().AsBSTR, Buffer);
  EXPECT_TRUE(Copy.IsEmpty());
  TKELOVariantValue Target(1.5);
  Target = std::move(Moved);
  EXPECT_EQ(Target.Raw().AsBSTR, Buffer);
  EXPECT_TRUE(Moved.IsEmpty());

  // Filled through an out-parameter, as an interface slot fills it.
  VariantFromInt32(*Target.Put(), 9);
  EXPECT_EQ(Target.AsInt32(), 9);
  Target.Clear();
  EXPECT_TRUE(Target.IsEmpty());
}

TEST(Variant, NumbersConvertBetweenTypesAndToText) {
  EXPECT_EQ(TKELOVariantValue(int32_t(-5)).AsDouble(), -5.0);
  // 2^53, up to which a double holds each whole number exactly.
  EXPECT_EQ(TKELOVariantValue(int64_t(1) << 53).AsDouble(), 9007199254740992.0);
  EXPECT_EQ(TKELOVariantValue(int32_t(-5)).AsInt64(), -5);
  EXPECT_EQ(TKELOVariantValue(int64_t(-2147483648LL)).AsInt32(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(TKELOVariantValue(int64_t(2147483647)).AsInt32(), 2147483647);

  struct TTextCase {
    TKELOVariantValue Value;
    std::u16string_view Text;
  };
  // Doubles are written with at most 15 significant digits: 123456789012345.6 has 16 and becomes
  // 123456789012346. Exponent form starts at 1E+15 upwards and at 1E-05 downwards, with at least
  // two exponent digits, while 0.0001 stays plain. Trailing zeros go, and so does the sign of
  // -0.0.
  const TTextCase Texts[] = {
      {TKELOVariantValue(int32_t(-5)), u"-5"},
      {TKELOVariantValue(std::numeric_limits<int64_t>::min()), u"-9223372036854775808"},
      {TKELOVariantValue(2.5), u"2.5"},
      {TKELOVariantValue(0.1), u"0.1"},
      {TKELOVariantValue(100.0), u"100"},
      {TKELOVariantValue(-1411.0), u"-1411"},
      {TKELOVariantValue(1.0 / 3.0), u"0.333333333333333"},
      {TKELOVariantValue(1e20), u"1E+20"},
      {TKELOVariantValue(1e15), u"1E+15"},
      {TKELOVariantValue(1e-5), u"1E-05"},
      {TKELOVariantValue(0.0001), u"0.0001"},
      {TKELOVariantValue(-0.0), u"0"},
      {TKELOVariantValue(123456789012345.6), u"123456789012346"},
      {TKELOVariantValue(123456789012345678.0), u"1.23456789012346E+17"},
  };
  for (const TTextCase& Case : Texts) EXPECT_EQ(Case.Value.AsText(), Case.Text);
}

TEST(Variant, DoublesRoundHalfToEvenWithinRange) {
  struct TCase {
    double Value;
    int64_t Expected;
  };
  // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. In the last row the values lie
  // just outside the 32-bit range but round into it: 2147483647.4 down to the maximum, and
  // -2147483648.5 to the even -2147483648. So the range must be checked after rounding.
  const TCase Cases[] = {
      {2.5, 2},    {3.5, 4},     {-2.5, -2},  {-3.5, -4},  {0.5, 0},
      {1.5, 2},    {2.4999, 2},  {2.5001, 3}, {-0.4, 0},   {7.0, 7},
      {2147483647.4, 2147483647}, {-2147483648.5, std::numeric_limits<int32_t>::min()},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(TKELOVariantValue(Case.Value).AsInt32(), Case.Expected) << Case.Value;
    EXPECT_EQ(TKELOVariantValue(Case.Value).AsInt64(), Case.Expected) << Case.Value;
  }
  // Too large for AsInt32, so it stands outside the table, which runs both conversions.
  EXPECT_EQ(TKELOVariantValue(1e18).AsInt64(), 1000000000000000000);
#if !defined(_WIN32)
  // The system's own limit for this conversion is its business (Wine's stops at 2^62); ours is
  // the whole 64-bit range.
  EXPECT_EQ(TKELOVariantValue(-9223372036854775808.0).AsInt64(), std::numeric_limits<int64_t>::min());
  // 2^62 and -2^63 are powers of two and exact as doubles, so no rounding blurs the limit.
  EXPECT_EQ(TKELOVariantValue(4611686018427387904.0).AsInt64(), int64_t(1) << 62);
#endif
}

TEST(Variant, TextConvertsToNumbersInTheInvariantForm) {
  EXPECT_EQ(MakeText(u"2.5").AsDouble(), 2.5);
  EXPECT_EQ(MakeText(u"-1e3").AsDouble(), -1000.0);
  EXPECT_EQ(MakeText(u"+0.125").AsDouble(), 0.125);
  EXPECT_EQ(MakeText(u" 7 ").AsDouble(), 7.0);
  EXPECT_EQ(MakeText(u"42").AsInt32(), 42);
  EXPECT_EQ(MakeText(u"-42").AsInt32(), -42);
  // Text with a fraction rounds like a double, half to even: "4.5" gives 4 and "5.5" gives 6.
  EXPECT_EQ(MakeText(u"4.5").AsInt32(), 4);
  EXPECT_EQ(MakeText(u"5.5").AsInt64(), 6);
  EXPECT_EQ(MakeText(u"-2147483648").AsInt32(), std::numeric_limits<int32_t>::min());
  // The nearest double to this number is 2^63, which is out of range. Whole numbers in text
  // therefore cannot take the way through a double.
  EXPECT_EQ(MakeText(u"9223372036854775807").AsInt64(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(MakeText(u"-9223372036854775808").AsInt64(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(MakeText(u"176400").AsInt64(), 176400);
}

TEST(Variant, WhatCannotBeConvertedRaises) {
  const TKELOVariantValue Empty;
  EXPECT_THROW(Empty.AsDouble(), EKELOError);
  EXPECT_THROW(Empty.AsInt32(), EKELOError);
  EXPECT_THROW(Empty.AsInt64(), EKELOError);
  EXPECT_THROW(Empty.AsText(), EKELOError);

  // Covers missing digits, trailing characters, a doubled sign, a second point, a number beyond
  // the range of a double, and a digit outside ASCII (U+0663, Arabic-Indic three).
  const std::u16string_view NoNumbers[] = {u"", u"abc", u"1x", u"--1", u"1.2.3", u"1e999", u"\u0663"};
  for (const std::u16string_view Text : NoNumbers) {
    EXPECT_THROW(MakeText(Text).AsDouble(), EKELOError);
    EXPECT_THROW(MakeText(Text).AsInt32(), EKELOError);
    EXPECT_THROW(MakeText(Text).AsInt64(), EKELOError);
  }

  // From here on each limit is passed by the smallest step: 2147483648 is one above the 32-bit
  // maximum and -2147483649 one below the minimum, first as text, then as a 64-bit number.
  EXPECT_THROW(MakeText(u"2147483648").AsInt32(), EKELOError);
  EXPECT_THROW(MakeText(u"-2147483649").AsInt32(), EKELOError);
  EXPECT_THROW(MakeText(u"9223372036854775808").AsInt64(), EKELOError);
  EXPECT_THROW(TKELOVariantValue(int64_t(2147483648LL)).AsInt32(), EKELOError);
  EXPECT_THROW(TKELOVariantValue(int64_t(-2147483649LL)).AsInt32(), EKELOError);
  EXPECT_THROW(TKELOVariantValue(2147483647.5).AsInt32(), EKELOError);  // rounds to 2^31
  EXPECT_THROW(TKELOVariantValue(-2147483649.0).AsInt32(), EKELOError);
  // Exactly 2^63, one above the maximum. The maximum itself turns into this same double, so a
  // check for "greater than the maximum" made in doubles would let it through.
  EXPECT_THROW(TKELOVariantValue(9223372036854775808.0).AsInt64(), EKELOError);
  EXPECT_THROW(TKELOVariantValue(1e300).AsInt64(), EKELOError);
  // NaN compares false with both limits, so a check that looks for values too small or too large
  // does not catch it.
  EXPECT_THROW(TKELOVariantValue(std::nan("")).AsInt32(), EKELOError);

  // The message must name the type that was asked for, so that the reader of an error can tell
  // which conversion failed.
  const std::string Message = RaisedMessage([] { MakeText(u"abc").AsInt32(); });
  EXPECT_NE(Message.find("Int32"), std::string::npos) << Message;
}

}  // namespace
