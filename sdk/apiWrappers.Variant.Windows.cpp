// The variant operations on Windows: the system's own VARIANT functions, over a record laid out
// as the system's VARIANT.
#include "sdk/apiWrappers.Variant.h"

#include <windows.h>
#include <oleauto.h>

#include <cmath>
#include <cstddef>

#include "runtime/KELO.Runtime.Error.h"
#include "sdk/apiWrappers.Variant.Platform.h"

namespace {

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
    RequireVariantValue(Source, TargetName);
    ::VariantInit(&FValue);
    // Invariant form: a number's text must not depend on the user's regional settings.
    if (FAILED(::VariantChangeTypeEx(&FValue, SystemSource(Source), LOCALE_INVARIANT, 0, TargetType)))
      RaiseVariantConversionError(Source, TargetName);
  }
  TConverted(const TConverted&) = delete;
  TConverted& operator=(const TConverted&) = delete;
  ~TConverted() { ::VariantClear(&FValue); }
  const VARIANT& Value() const { return FValue; }

 private:
  VARIANT FValue;
};

// The system turns NaN into some integer instead of failing.
void RequireNumber(const TKELOVariant& Variant, const char* TargetName) {
  if (Variant.VarType == KELO_VT_R8 && std::isnan(Variant.AsDouble)) RaiseVariantConversionError(Variant, TargetName);
}

}  // namespace

char16_t* AllocateBSTR(std::u16string_view Text) {
  BSTR Allocated = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(Text.data()), static_cast<UINT>(Text.size()));
  if (!Allocated) throw EKELOError("Out of memory");
  return reinterpret_cast<char16_t*>(Allocated);
}

void VariantInit(TKELOVariant& Variant) noexcept { ::VariantInit(System(Variant)); }

void VariantClear(TKELOVariant& Variant) noexcept { ::VariantClear(System(Variant)); }

void VariantCopy(TKELOVariant& Target, const TKELOVariant& Source) {
  TKELOVariant Copy;
  VariantInit(Copy);
  if (FAILED(::VariantCopy(System(Copy), SystemSource(Source)))) throw EKELOError("Cannot copy a variant");
  VariantClear(Target);
  Target = Copy;
}

double VariantToDouble(const TKELOVariant& Variant) {
  return TConverted(Variant, VT_R8, "Double").Value().dblVal;
}

int32_t VariantToInt32(const TKELOVariant& Variant) {
  RequireNumber(Variant, "Int32");
  return TConverted(Variant, VT_I4, "Int32").Value().lVal;
}

int64_t VariantToInt64(const TKELOVariant& Variant) {
  RequireNumber(Variant, "Int64");
  return TConverted(Variant, VT_I8, "Int64").Value().llVal;
}

std::u16string VariantToText(const TKELOVariant& Variant) {
  const TConverted Converted(Variant, VT_BSTR, "Text");
  const BSTR Text = Converted.Value().bstrVal;
  return std::u16string(reinterpret_cast<const char16_t*>(Text), ::SysStringLen(Text));
}
