// What the variant operations of each system (apiWrappers.Variant.Windows.cpp, the system's own
// VARIANT functions; apiWrappers.Variant.Portable.cpp, an equivalent of them elsewhere; CMake
// builds one of the two) share with the ones common to both (apiWrappers.Variant.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "sdk/apiVariant.h"

// The longest text a BSTR holds: its byte count and terminator fit in 32 bits.
constexpr size_t MaximalBSTRLength = (std::numeric_limits<uint32_t>::max() - 8) / sizeof(char16_t);

// A new BSTR holding Text, laid out as the system lays one out; raises EKELOError when there is
// no memory for it.
char16_t* AllocateBSTR(std::u16string_view Text);

// Raises the EKELOError of a variant that cannot become TargetType.
[[noreturn]] void RaiseVariantConversionError(const TKELOVariant& Variant, const char* TargetType);
// Raises it for an empty variant: the system would read one as 0 or empty text; for us it means
// nothing was given.
void RequireVariantValue(const TKELOVariant& Variant, const char* TargetType);
