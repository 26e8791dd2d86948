/*
 * Converts, copies and frees variant records that hold nothing, a 32-bit or 64-bit integer, a
 * double or a BSTR. On Windows the work goes to the system's functions through a cast of the
 * record; elsewhere the same operations are written out, with their own BSTR layout and number
 * parser. Both branches refuse an empty variant and NaN as an integer, and raise EKELOError
 * through one helper. The VariantFrom functions and the assignments of TKELOVariantValue are
 * shared and build on VariantInit, VariantClear and AllocateBSTR of the chosen branch. A record
 * must be initialised before it is first cleared, because clearing reads its type to decide what
 * to free.
 */
#include "sdk/apiWrappers.Variant.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.Text.h"

#if defined(_WIN32)
#include <windows.h>
#include <oleauto.h>

#include <cmath>
#include <cstddef>
#else
#include <charconv>
#include <cmath>
#endif

namespace {

// Being noreturn, it can end a switch or a failed check without a dummy return value. The message
// names the type number, not the content.
[[noreturn]] void RaiseConversionError(const TKELOVariant& Variant, const char* TargetType) {
  throw EKELOError("Cannot convert a variant of type " + std::to_string(Variant.VarType) + " to " + TargetType);
}

void RequireValue(const TKELOVariant& Variant, const char* TargetType) {
  // The system would read an empty variant as 0 or empty text; for us it means nothing was given.
  if (Variant.VarType == KELO_VT_EMPTY) RaiseConversionError(Variant, TargetType);
}

// Leaves room in a 32-bit size for the length prefix and the closing NUL: (4294967295 - 8) / 2 =
// 2147483643 characters, whose byte count 4294967286 still fits with the 6 extra bytes.
constexpr size_t MaximalBSTRLength = (std::numeric_limits<uint32_t>::max() - 8) / sizeof(char16_t);

#if defined(_WIN32)

// System() reinterprets one record as the other, so size, field offsets and type numbers must
// agree. A mismatch stops the build here instead of corrupting values at run time.
static_assert(sizeof(VARIANT) == sizeof(TKELOVariant));
static_assert(offsetof(VARIANT, vt) == offsetof(TKELOVariant, VarType));
static_assert(offsetof(VARIANT, dblVal) == offsetof(TKELOVariant, AsDouble));
static_assert(offsetof(VARIANT, llVal) == offsetof(TKELOVariant, AsInt64));
static_assert(offsetof(VARIANT, bstrVal) == offsetof(TKELOVariant, AsBSTR));
static_assert(VT_EMPTY == KELO_VT_EMPTY && VT_I4 == KELO_VT_I4 && VT_R8 == KELO_VT_R8 && VT_BSTR == KELO_VT_BSTR &&
              VT_I8 == KELO_VT_I8);

VARIANT* System(TKELOVariant& Variant) { return reinterpret_cast<VARIANT*>(&Variant); }
// The system reads a source variant without writing it, though its declarations take it non-const.
VARIANT* SystemSource(const TKELOVariant& Variant) { return System(const_cast<TKELOVariant&>(Variant)); }

// A converted copy, cleared when it goes out of scope.
class TConverted {
 public:
  TConverted(const TKELOVariant& Source, VARTYPE TargetType, const char* TargetName) {
    // Comes before the system call, which would accept an empty source.
    RequireValue(Source, TargetName);
    ::VariantInit(&FValue);
    // Invariant form: a number's text must not depend on the user's regional settings.
    if (FAILED(::VariantChangeTypeEx(&FValue, SystemSource(Source), LOCALE_INVARIANT, 0, TargetType)))
      RaiseConversionError(Source, TargetName);
  }
  // Two copies would both clear the same BSTR.
  TConverted(const TConverted&) = delete;
  TConverted& operator=(const TConverted&) = delete;
  ~TConverted() { ::VariantClear(&FValue); }
  const VARIANT& Value() const { return FValue; }

 private:
  VARIANT FValue;
};

char16_t* AllocateBSTR(std::u16string_view Text) {
  // The length is passed explicitly, so NULs inside the text are kept.
  BSTR Allocated = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(Text.data()), static_cast<UINT>(Text.size()));
  if (!Allocated) throw EKELOError("Out of memory");
  return reinterpret_cast<char16_t*>(Allocated);
}

#else

// A BSTR as the system lays it out: the byte count in the 4 bytes before the characters, and a
// NUL after them. A null BSTR is empty text.
char16_t* AllocateBSTR(std::u16string_view Text) {
  const uint32_t ByteCount = static_cast<uint32_t>(Text.size() * sizeof(char16_t));
  // For "abc" the byte count is 6 and the block 4 + 6 + 2 = 12 bytes. The pointer handed out is 4
  // bytes into the block, so only FreeBSTR may release it.
  auto* Block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + ByteCount + sizeof(char16_t)));
  if (!Block) throw EKELOError("Out of memory");
  std::memcpy(Block, &ByteCount, sizeof ByteCount);
  auto* Characters = reinterpret_cast<char16_t*>(Block + sizeof(uint32_t));
  // An empty view may have a null data pointer, which memcpy must not be given even for 0 bytes.
  if (!Text.empty()) std::memcpy(Characters, Text.data(), ByteCount);
  Characters[Text.size()] = u'\0';
  return Characters;
}

void FreeBSTR(char16_t* BSTR) {
  // Steps back over the length prefix to the address that malloc returned.
  if (BSTR) std::free(reinterpret_cast<unsigned char*>(BSTR) - sizeof(uint32_t));
}

std::u16string_view BSTRText(const char16_t* BSTR) {
  if (!BSTR) return {};
  uint32_t ByteCount;
  // The length comes from the prefix, not from a search for NUL, so embedded NULs survive. The
  // returned view is valid only as long as the BSTR.
  std::memcpy(&ByteCount, reinterpret_cast<const unsigned char*>(BSTR) - sizeof(uint32_t), sizeof ByteCount);
  return std::u16string_view(BSTR, ByteCount / sizeof(char16_t));
}

// The text as ASCII without blanks around it; empty when it holds anything that is not ASCII.
std::string NumberText(std::u16string_view Text) {
  while (!Text.empty() && (Text.front() == u' ' || Text.front() == u'\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == u' ' || Text.back() == u'\t')) Text.remove_suffix(1);
  std::string Narrow;
  for (const char16_t Character : Text) {
    // The empty result is refused by both IsIntegerText and ParseDouble, so such text ends as a
    // conversion error.
    if (Character >= 0x80) return {};
    Narrow.push_back(static_cast<char>(Character));
  }
  return Narrow;
}

// True for "12", "+5" and "-7"; false for "", "-", "1.0" and "1e3". It does not check the range.
bool IsIntegerText(std::string_view Text) {
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) Text.remove_prefix(1);
  if (Text.empty()) return false;
  for (const char Character : Text)
    if (Character < '0' || Character > '9') return false;
  return true;
}

// Sign, digits with an optional point, an optional exponent; no "inf", "nan" or hex forms.
bool ParseDouble(std::string_view Text, double& Value) {
  // std::from_chars takes a leading minus but no plus, so the plus is removed here. The next check
  // then keeps "++1" and "+-1" from passing as numbers.
  const bool Plus = !Text.empty() && Text.front() == '+';
  if (Plus) Text.remove_prefix(1);
  if (Text.empty() || Text.front() == '+' || (Plus && Text.front() == '-')) return false;
  for (const char Character : Text)
    if (!((Character >= '0' && Character <= '9') || Character == '.' || Character == 'e' || Character == 'E' ||
          Character == '-' || Character == '+'))
      return false;
  const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value, std::chars_format::general);
  // The whole text must be used up: "1.5.2" stops at the second point and fails. A value beyond
  // the range of a double, such as "1e400", fails through the error code.
  return Result.ec == std::errc() && Result.ptr == Text.data() + Text.size();
}

double RoundHalfToEven(double Value) {
  // Floor rounds downwards for negative values too, so Fraction is never negative: -2.5 gives
  // Floor -3 and Fraction 0.5.
  const double Floor = std::floor(Value);
  const double Fraction = Value - Floor;
  if (Fraction > 0.5) return Floor + 1;
  if (Fraction < 0.5) return Floor;
  // Exactly halfway, the even neighbour wins: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2 because
  // -3 is odd. NaN comes out as NaN and is left for the caller to refuse.
  return std::fmod(Floor, 2.0) == 0 ? Floor : Floor + 1;
}

int64_t DoubleToInt64(const TKELOVariant& Variant, double Value, const char* TargetName) {
  const double Rounded = RoundHalfToEven(Value);
  // 2^63 is exact as a double; NaN fails both comparisons.
  if (!(Rounded >= -9223372036854775808.0 && Rounded < 9223372036854775808.0))
    RaiseConversionError(Variant, TargetName);
  // The cast is defined only for values in range, so the check above has to come first.
  return static_cast<int64_t>(Rounded);
}

int64_t TextToInt64(const TKELOVariant& Variant, const char* TargetName) {
  const std::string Text = NumberText(BSTRText(Variant.AsBSTR));
  // Whole numbers are parsed directly, since a double would lose digits above 2^53:
  // "9007199254740993" would become 9007199254740992.
  if (IsIntegerText(Text)) {
    const std::string_view Digits = Text.front() == '+' ? std::string_view(Text).substr(1) : std::string_view(Text);
    int64_t Value = 0;
    const auto Result = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
    // Integer text out of range, such as "9223372036854775808", fails here and is not tried again
    // as a double.
    if (Result.ec != std::errc()) RaiseConversionError(Variant, TargetName);
    return Value;
  }
  double Value = 0;
  if (!ParseDouble(Text, Value)) RaiseConversionError(Variant, TargetName);
  // Text with a point or an exponent follows the rounding of doubles: "1e3" gives 1000 and "2.5"
  // gives 2.
  return DoubleToInt64(Variant, Value, TargetName);
}

int64_t ConvertToInt64(const TKELOVariant& Variant, const char* TargetName) {
  switch (Variant.VarType) {
    case KELO_VT_I4: return Variant.AsInt32;
    case KELO_VT_I8: return Variant.AsInt64;
    case KELO_VT_R8: return DoubleToInt64(Variant, Variant.AsDouble, TargetName);
    case KELO_VT_BSTR: return TextToInt64(Variant, TargetName);
    default: RaiseConversionError(Variant, TargetName);
  }
}

// Fifteen significant digits, as the system writes a double; exponent as "E+20"; no "-0".
std::u16string DoubleToText(double Value) {
  // Catches -0.0 as well, which compares equal to 0.
  if (Value == 0) return u"0";
  char Buffer[64];
  // Digits past the fifteenth are rounded away, so 0.30000000000000004 becomes "0.3" and reading
  // the text back need not give the same double. The buffer is ample for 15 digits with sign,
  // point, leading zeros and exponent.
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::general, 15);
  for (char* Character = Buffer; Character != Result.ptr; ++Character)
    if (*Character == 'e') *Character = 'E';
  return ASCIIToText(std::string_view(Buffer, static_cast<size_t>(Result.ptr - Buffer)));
}

#endif

}  // namespace

#if defined(_WIN32)

void VariantInit(TKELOVariant& Variant) noexcept { ::VariantInit(System(Variant)); }

void VariantClear(TKELOVariant& Variant) noexcept { ::VariantClear(System(Variant)); }

void VariantCopy(TKELOVariant& Target, const TKELOVariant& Source) {
  TKELOVariant Copy;
  VariantInit(Copy);
  // Works on a separate record, so a failed copy leaves Target unchanged and copying a record onto
  // itself is harmless.
  if (FAILED(::VariantCopy(System(Copy), SystemSource(Source)))) throw EKELOError("Cannot copy a variant");
  VariantClear(Target);
  Target = Copy;
}

double VariantToDouble(const TKELOVariant& Variant) {
  // The number is read out before the temporary TConverted is cleared at the end of the statement.
  return TConverted(Variant, VT_R8, "Double").Value().dblVal;
}

namespace {
// The system turns NaN into some integer instead of failing.
void RequireNumber(const TKELOVariant& Variant, const char* TargetName) {
  if (Variant.VarType == KELO_VT_R8 && std::isnan(Variant.AsDouble)) RaiseConversionError(Variant, TargetName);
}
}  // namespace

int32_t VariantToInt32(const TKELOVariant& Variant) {
  RequireNumber(Variant, "Int32");
  return TConverted(Variant, VT_I4, "Int32").Value().lVal;
}

int64_t VariantToInt64(const TKELOVariant& Variant) {
  RequireNumber(Variant, "Int64");
  return TConverted(Variant, VT_I8, "Int64").Value().llVal;
}

std::u16string VariantToText(const TKELOVariant& Variant) {
  // Needs a name: the BSTR belongs to Converted and must live until the string below has copied
  // it.
  const TConverted Converted(Variant, VT_BSTR, "Text");
  const BSTR Text = Converted.Value().bstrVal;
  return std::u16string(reinterpret_cast<const char16_t*>(Text), ::SysStringLen(Text));
}

#else

// Frees nothing, so it is meant for a record whose content is undefined or has been handed on. A
// record that owns a BSTR needs VariantClear.
void VariantInit(TKELOVariant& Variant) noexcept { std::memset(&Variant, 0, sizeof Variant); }

void VariantClear(TKELOVariant& Variant) noexcept {
  if (Variant.VarType == KELO_VT_BSTR) FreeBSTR(Variant.AsBSTR);
  // Sets the record back to empty, so clearing it twice does not free the BSTR twice.
  VariantInit(Variant);
}

void VariantCopy(TKELOVariant& Target, const TKELOVariant& Source) {
  // This plain copy still shares the source's BSTR; the switch replaces the pointer with a new
  // allocation. An unknown type raises there, as it might own something this code cannot
  // duplicate, and Target is still untouched.
  TKELOVariant Copy = Source;
  switch (Source.VarType) {
    case KELO_VT_EMPTY:
    case KELO_VT_I4:
    case KELO_VT_R8:
    case KELO_VT_I8: break;
    case KELO_VT_BSTR: Copy.AsBSTR = Source.AsBSTR ? AllocateBSTR(BSTRText(Source.AsBSTR)) : nullptr; break;
    default: throw EKELOError("Cannot copy a variant of type " + std::to_string(Source.VarType));
  }
  // Comes after the allocation, so Target may be the same record as Source and keeps its value if
  // memory runs out.
  VariantClear(Target);
  Target = Copy;
}

double VariantToDouble(const TKELOVariant& Variant) {
  RequireValue(Variant, "Double");
  switch (Variant.VarType) {
    case KELO_VT_R8: return Variant.AsDouble;
    case KELO_VT_I4: return Variant.AsInt32;
    // Integers beyond 2^53 may be rounded to a neighbouring double.
    case KELO_VT_I8: return static_cast<double>(Variant.AsInt64);
    case KELO_VT_BSTR: {
      double Value = 0;
      // The decimal sign is the point: " 1.5 " gives 1.5, while "1,5" raises.
      if (!ParseDouble(NumberText(BSTRText(Variant.AsBSTR)), Value)) RaiseConversionError(Variant, "Double");
      return Value;
    }
    default: RaiseConversionError(Variant, "Double");
  }
}

int32_t VariantToInt32(const TKELOVariant& Variant) {
  RequireValue(Variant, "Int32");
  const int64_t Value = ConvertToInt64(Variant, "Int32");
  // The check follows the rounding: the double 2147483647.4 gives 2147483647, but 2147483647.5
  // rounds to 2147483648 and raises.
  if (Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
    RaiseConversionError(Variant, "Int32");
  return static_cast<int32_t>(Value);
}

int64_t VariantToInt64(const TKELOVariant& Variant) {
  RequireValue(Variant, "Int64");
  return ConvertToInt64(Variant, "Int64");
}

std::u16string VariantToText(const TKELOVariant& Variant) {
  RequireValue(Variant, "Text");
  switch (Variant.VarType) {
    // A null BSTR gives empty text, whereas an empty variant has already been refused above.
    case KELO_VT_BSTR: return std::u16string(BSTRText(Variant.AsBSTR));
    case KELO_VT_I4: return IntToText(Variant.AsInt32);
    case KELO_VT_I8: return IntToText(Variant.AsInt64);
    case KELO_VT_R8: return DoubleToText(Variant.AsDouble);
    default: RaiseConversionError(Variant, "Text");
  }
}

#endif

void VariantFromDouble(TKELOVariant& Variant, double Value) noexcept {
  // Must come before the fields are set, because it frees a BSTR by the old type and pointer. The
  // same order holds in the other VariantFrom functions.
  VariantClear(Variant);
  Variant.VarType = KELO_VT_R8;
  Variant.AsDouble = Value;
}

void VariantFromInt32(TKELOVariant& Variant, int32_t Value) noexcept {
  VariantClear(Variant);
  Variant.VarType = KELO_VT_I4;
  Variant.AsInt32 = Value;
}

void VariantFromInt64(TKELOVariant& Variant, int64_t Value) noexcept {
  VariantClear(Variant);
  Variant.VarType = KELO_VT_I8;
  Variant.AsInt64 = Value;
}

void VariantFromText(TKELOVariant& Variant, std::u16string_view Value) {
  // Checked before AllocateBSTR, which narrows the size to 32 bits.
  if (Value.size() > MaximalBSTRLength) throw EKELOError("Text is too long for a variant");
  // Allocated before the old value goes, so a failure leaves the variant as it was.
  char16_t* Text = AllocateBSTR(Value);
  // Value may even point into this variant's own text, as it has been copied by now.
  VariantClear(Variant);
  Variant.VarType = KELO_VT_BSTR;
  Variant.AsBSTR = Text;
}

// Looks at the type alone: a BSTR of length 0, or a null one, does not count as empty.
bool VariantIsEmpty(const TKELOVariant& Variant) noexcept { return Variant.VarType == KELO_VT_EMPTY; }

TKELOVariantValue& TKELOVariantValue::operator=(const TKELOVariantValue& Other) {
  // If the copy raises, this object keeps its old value.
  if (this != &Other) VariantCopy(FValue, Other.FValue);
  return *this;
}

TKELOVariantValue& TKELOVariantValue::operator=(TKELOVariantValue&& Other) noexcept {
  // Without this test, assigning an object to itself would clear the value it is about to take.
  if (this != &Other) {
    VariantClear(FValue);
    FValue = Other.FValue;
    // The BSTR now belongs to this object, so the source is only reset; VariantClear would free
    // the text just taken over.
    VariantInit(Other.FValue);
  }
  return *this;
}
