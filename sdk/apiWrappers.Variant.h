// Variants at the interface: the raw record (sdk/apiVariant.h) and an owner for it. On Windows
// these are the system's VARIANT operations (apiWrappers.Variant.Windows.cpp); elsewhere a small
// equivalent that converts the same way (apiWrappers.Variant.Portable.cpp: double to integer
// rounds half to even, range checked; text and numbers in invariant form). CMake builds one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/apiVariant.h"

// Operations on the raw record. Every "From" clears the record first. Conversions raise
// EKELOError when the value cannot be converted (empty, text that is no number, out of range).
void VariantInit(TKELOVariant& Variant) noexcept;
void VariantClear(TKELOVariant& Variant) noexcept;  // frees a BSTR
void VariantCopy(TKELOVariant& Target, const TKELOVariant& Source);
void VariantFromDouble(TKELOVariant& Variant, double Value) noexcept;
void VariantFromInt32(TKELOVariant& Variant, int32_t Value) noexcept;
void VariantFromInt64(TKELOVariant& Variant, int64_t Value) noexcept;
void VariantFromText(TKELOVariant& Variant, std::u16string_view Value);
double VariantToDouble(const TKELOVariant& Variant);
int32_t VariantToInt32(const TKELOVariant& Variant);
int64_t VariantToInt64(const TKELOVariant& Variant);
std::u16string VariantToText(const TKELOVariant& Variant);
bool VariantIsEmpty(const TKELOVariant& Variant) noexcept;

// Owns one variant record: cleared on destruction, deep-copied on copy.
class TKELOVariantValue {
 public:
  TKELOVariantValue() noexcept { VariantInit(FValue); }
  explicit TKELOVariantValue(double Value) noexcept : TKELOVariantValue() { VariantFromDouble(FValue, Value); }
  explicit TKELOVariantValue(int32_t Value) noexcept : TKELOVariantValue() { VariantFromInt32(FValue, Value); }
  explicit TKELOVariantValue(int64_t Value) noexcept : TKELOVariantValue() { VariantFromInt64(FValue, Value); }
  explicit TKELOVariantValue(std::u16string_view Value) : TKELOVariantValue() { VariantFromText(FValue, Value); }
  TKELOVariantValue(const TKELOVariantValue& Other) : TKELOVariantValue() { VariantCopy(FValue, Other.FValue); }
  TKELOVariantValue(TKELOVariantValue&& Other) noexcept : FValue(Other.FValue) { VariantInit(Other.FValue); }
  TKELOVariantValue& operator=(const TKELOVariantValue& Other);
  TKELOVariantValue& operator=(TKELOVariantValue&& Other) noexcept;
  ~TKELOVariantValue() { VariantClear(FValue); }

  const TKELOVariant& Raw() const noexcept { return FValue; }
  // For filling through an out-parameter: the old value is cleared first.
  TKELOVariant* Put() noexcept {
    VariantClear(FValue);
    return &FValue;
  }
  void Clear() noexcept { VariantClear(FValue); }
  bool IsEmpty() const noexcept { return VariantIsEmpty(FValue); }
  uint16_t VarType() const noexcept { return FValue.VarType; }

  double AsDouble() const { return VariantToDouble(FValue); }
  int32_t AsInt32() const { return VariantToInt32(FValue); }
  int64_t AsInt64() const { return VariantToInt64(FValue); }
  std::u16string AsText() const { return VariantToText(FValue); }

 private:
  TKELOVariant FValue;
};
