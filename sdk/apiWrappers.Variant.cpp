// The variant operations both systems share: filling a record, and the owner's assignments.
#include "sdk/apiWrappers.Variant.h"

#include <string>

#include "runtime/KELO.Runtime.Error.h"
#include "sdk/apiWrappers.Variant.Platform.h"

// Always throws, so callers need no return after it. The type appears as its number: a text
// variant (8) asked for Int32 gives "Cannot convert a variant of type 8 to Int32".
void RaiseVariantConversionError(const TKELOVariant& Variant, const char* TargetType) {
  throw EKELOError("Cannot convert a variant of type " + std::to_string(Variant.VarType) + " to " + TargetType);
}

// Called before the system's conversion, which would turn an empty variant into 0 or an empty text
// instead of failing.
void RequireVariantValue(const TKELOVariant& Variant, const char* TargetType) {
  if (Variant.VarType == KELO_VT_EMPTY) RaiseVariantConversionError(Variant, TargetType);
}

void VariantFromDouble(TKELOVariant& Variant, double Value) noexcept {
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
  if (Value.size() > MaximalBSTRLength) throw EKELOError("Text is too long for a variant");
  // Allocated before the old value goes, so a failure leaves the variant as it was.
  char16_t* Text = AllocateBSTR(Value);
  // Nothing from here on can throw, so the new text cannot leak; the record owns it once the
  // pointer is stored.
  VariantClear(Variant);
  Variant.VarType = KELO_VT_BSTR;
  Variant.AsBSTR = Text;
}

bool VariantIsEmpty(const TKELOVariant& Variant) noexcept { return Variant.VarType == KELO_VT_EMPTY; }

TKELOVariantValue& TKELOVariantValue::operator=(const TKELOVariantValue& Other) {
  if (this != &Other) VariantCopy(FValue, Other.FValue);
  return *this;
}

TKELOVariantValue& TKELOVariantValue::operator=(TKELOVariantValue&& Other) noexcept {
  if (this != &Other) {
    VariantClear(FValue);
    FValue = Other.FValue;
    // Init, not Clear: the record was taken over bit for bit, so clearing the source would free
    // the text this object now owns.
    VariantInit(Other.FValue);
  }
  return *this;
}
