// The variant operations where the system has none: an equivalent of the system's, converting
// the same way (double to integer rounds half to even, range checked; text and numbers in
// invariant form).
#include "sdk/apiWrappers.Variant.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/KELO.Runtime.Error.h"
#include "runtime/KELO.Runtime.Text.h"
#include "sdk/apiWrappers.Variant.Platform.h"

// A BSTR as the system lays it out: the byte count in the 4 bytes before the characters, and a
// NUL after them. A null BSTR is empty text.
char16_t* AllocateBSTR(std::u16string_view Text) {
  // The count covers the characters alone: "ab" stores 4, in a block of 4 + 4 + 2 = 10 bytes.
  const uint32_t ByteCount = static_cast<uint32_t>(Text.size() * sizeof(char16_t));
  auto* Block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + ByteCount + sizeof(char16_t)));
  if (!Block) throw EKELOError("Out of memory");
  std::memcpy(Block, &ByteCount, sizeof ByteCount);
  // The caller gets a pointer past the count, not the start of the block, so only FreeBSTR may
  // release it.
  auto* Characters = reinterpret_cast<char16_t*>(Block + sizeof(uint32_t));
  // An empty view may have a null data pointer, which memcpy must not be given even for 0 bytes.
  if (!Text.empty()) std::memcpy(Characters, Text.data(), ByteCount);
  Characters[Text.size()] = u'\0';
  return Characters;
}

namespace {

void FreeBSTR(char16_t* BSTR) {
  if (BSTR) std::free(reinterpret_cast<unsigned char*>(BSTR) - sizeof(uint32_t));
}

// The view borrows the BSTR's memory and ends with it. Its length comes from the stored count, so
// NULs inside the text survive.
std::u16string_view BSTRText(const char16_t* BSTR) {
  if (!BSTR) return {};
  uint32_t ByteCount;
  std::memcpy(&ByteCount, reinterpret_cast<const unsigned char*>(BSTR) - sizeof(uint32_t), sizeof ByteCount);
  return std::u16string_view(BSTR, ByteCount / sizeof(char16_t));
}

// The text as ASCII without blanks around it; empty when it holds anything that is not ASCII.
std::string NumberText(std::u16string_view Text) {
  while (!Text.empty() && (Text.front() == u' ' || Text.front() == u'\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == u' ' || Text.back() == u'\t')) Text.remove_suffix(1);
  std::string Narrow;
  for (const char16_t Character : Text) {
    // Giving up the whole text makes the number parsers fail, since both refuse empty text;
    // skipping the character would turn it into a different number.
    if (Character >= 0x80) return {};
    Narrow.push_back(static_cast<char>(Character));
  }
  return Narrow;
}

// Checks the form only; a lone sign is refused, and a value too large is left for from_chars to
// report.
bool IsIntegerText(std::string_view Text) {
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) Text.remove_prefix(1);
  if (Text.empty()) return false;
  for (const char Character : Text)
    if (Character < '0' || Character > '9') return false;
  return true;
}

// Sign, digits with an optional point, an optional exponent; no "inf", "nan" or hex forms.
bool ParseDouble(std::string_view Text, double& Value) {
  // from_chars takes a leading minus but no plus, so the plus is removed here, and "++1" and "+-1"
  // are refused below.
  const bool Plus = !Text.empty() && Text.front() == '+';
  if (Plus) Text.remove_prefix(1);
  if (Text.empty() || Text.front() == '+' || (Plus && Text.front() == '-')) return false;
  for (const char Character : Text)
    if (!((Character >= '0' && Character <= '9') || Character == '.' || Character == 'e' || Character == 'E' ||
          Character == '-' || Character == '+'))
      return false;
  const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value, std::chars_format::general);
  // The parse must reach the end of the text: "1.5.2" stops after "1.5" and is refused, as is
  // "1e999", which is out of range.
  return Result.ec == std::errc() && Result.ptr == Text.data() + Text.size();
}

// At exactly one half the even neighbour wins: 2.5 has floor 2 and stays 2, 3.5 has floor 3 and
// becomes 4, and -2.5 has floor -3 and becomes -2.
double RoundHalfToEven(double Value) {
  const double Floor = std::floor(Value);
  const double Fraction = Value - Floor;
  if (Fraction > 0.5) return Floor + 1;
  if (Fraction < 0.5) return Floor;
  return std::fmod(Floor, 2.0) == 0 ? Floor : Floor + 1;
}

// The range is tested before the cast because casting a double that does not fit is undefined.
// Infinities pass through the rounding unchanged and fail here.
int64_t DoubleToInt64(const TKELOVariant& Variant, double Value, const char* TargetName) {
  const double Rounded = RoundHalfToEven(Value);
  // 2^63 is exact as a double; NaN fails both comparisons.
  if (!(Rounded >= -9223372036854775808.0 && Rounded < 9223372036854775808.0))
    RaiseVariantConversionError(Variant, TargetName);
  return static_cast<int64_t>(Rounded);
}

int64_t TextToInt64(const TKELOVariant& Variant, const char* TargetName) {
  const std::string Text = NumberText(BSTRText(Variant.AsBSTR));
  // Plain digits skip the double route to stay exact: 9007199254740993 would come back from a
  // double as 9007199254740992.
  if (IsIntegerText(Text)) {
    const std::string_view Digits = Text.front() == '+' ? std::string_view(Text).substr(1) : std::string_view(Text);
    int64_t Value = 0;
    const auto Result = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
    if (Result.ec != std::errc()) RaiseVariantConversionError(Variant, TargetName);
    return Value;
  }
  // Reached by forms such as "2.5", which gives 2, and "1e3", which gives 1000; empty text fails
  // here.
  double Value = 0;
  if (!ParseDouble(Text, Value)) RaiseVariantConversionError(Variant, TargetName);
  return DoubleToInt64(Variant, Value, TargetName);
}

// TargetName only words the error. The result is always 64-bit, and VariantToInt32 narrows it
// afterwards.
int64_t ConvertToInt64(const TKELOVariant& Variant, const char* TargetName) {
  switch (Variant.VarType) {
    case KELO_VT_I4: return Variant.AsInt32;
    case KELO_VT_I8: return Variant.AsInt64;
    case KELO_VT_R8: return DoubleToInt64(Variant, Variant.AsDouble, TargetName);
    case KELO_VT_BSTR: return TextToInt64(Variant, TargetName);
    default: RaiseVariantConversionError(Variant, TargetName);
  }
}

// Fifteen significant digits, as the system writes a double; exponent as "E+20"; no "-0".
std::u16string DoubleToText(double Value) {
  // Negative zero also compares equal to 0, so it is caught here.
  if (Value == 0) return u"0";
  char Buffer[64];
  // Fifteen digits hide binary noise: 0.1 + 0.2 gives "0.3". With sign, point and exponent the
  // text stays far below 64 characters, so the call cannot run out of room.
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::general, 15);
  for (char* Character = Buffer; Character != Result.ptr; ++Character)
    if (*Character == 'e') *Character = 'E';
  return ASCIIToText(std::string_view(Buffer, static_cast<size_t>(Result.ptr - Buffer)));
}

}  // namespace

// All zero bytes mean KELO_VT_EMPTY. Nothing is freed, so this suits a raw record; one that owns
// text needs VariantClear.
void VariantInit(TKELOVariant& Variant) noexcept { std::memset(&Variant, 0, sizeof Variant); }

// Leaves the record empty, so clearing it twice does not free the text twice.
void VariantClear(TKELOVariant& Variant) noexcept {
  if (Variant.VarType == KELO_VT_BSTR) FreeBSTR(Variant.AsBSTR);
  VariantInit(Variant);
}

// The copy is complete before Target is cleared: a failed allocation or an unsupported type leaves
// Target as it was, and copying a variant onto itself works.
void VariantCopy(TKELOVariant& Target, const TKELOVariant& Source) {
  TKELOVariant Copy = Source;
  switch (Source.VarType) {
    case KELO_VT_EMPTY:
    case KELO_VT_I4:
    case KELO_VT_R8:
    case KELO_VT_I8: break;
    case KELO_VT_BSTR: Copy.AsBSTR = Source.AsBSTR ? AllocateBSTR(BSTRText(Source.AsBSTR)) : nullptr; break;
    default: throw EKELOError("Cannot copy a variant of type " + std::to_string(Source.VarType));
  }
  VariantClear(Target);
  Target = Copy;
}

double VariantToDouble(const TKELOVariant& Variant) {
  RequireVariantValue(Variant, "Double");
  switch (Variant.VarType) {
    case KELO_VT_R8: return Variant.AsDouble;
    case KELO_VT_I4: return Variant.AsInt32;
    // Beyond 2^53 a double cannot hold every integer, so large values may be rounded.
    case KELO_VT_I8: return static_cast<double>(Variant.AsInt64);
    case KELO_VT_BSTR: {
      double Value = 0;
      if (!ParseDouble(NumberText(BSTRText(Variant.AsBSTR)), Value)) RaiseVariantConversionError(Variant, "Double");
      return Value;
    }
    default: RaiseVariantConversionError(Variant, "Double");
  }
}

int32_t VariantToInt32(const TKELOVariant& Variant) {
  RequireVariantValue(Variant, "Int32");
  const int64_t Value = ConvertToInt64(Variant, "Int32");
  // The check follows the rounding: 2147483647.4 becomes 2147483647 and fits, while 2147483647.5
  // rounds to the even 2147483648 and raises.
  if (Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
    RaiseVariantConversionError(Variant, "Int32");
  return static_cast<int32_t>(Value);
}

int64_t VariantToInt64(const TKELOVariant& Variant) {
  RequireVariantValue(Variant, "Int64");
  return ConvertToInt64(Variant, "Int64");
}

// A BSTR variant with a null pointer gives empty text, whereas an empty variant raises.
std::u16string VariantToText(const TKELOVariant& Variant) {
  RequireVariantValue(Variant, "Text");
  switch (Variant.VarType) {
    case KELO_VT_BSTR: return std::u16string(BSTRText(Variant.AsBSTR));
    case KELO_VT_I4: return IntToText(Variant.AsInt32);
    case KELO_VT_I8: return IntToText(Variant.AsInt64);
    case KELO_VT_R8: return DoubleToText(Variant.AsDouble);
    default: RaiseVariantConversionError(Variant, "Text");
  }
}
