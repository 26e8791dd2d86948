// The variant record that property lists pass. Kept apart from the interfaces so that code
// which also needs the system's own headers (where IUnknown and the result codes are macros
// and types of their own) can include the record alone.
#pragma once

#include <cstdint>

// The 16-byte variant of the Component Object Model. A double travels as VT_R8, the
// integers as VT_I4 and VT_I8, text as VT_BSTR (a length-prefixed UTF-16 string). On Windows
// the layout is the system's VARIANT; sdk/apiWrappers.Variant.h owns and converts it.
struct TKELOVariant {
  uint16_t VarType;
  uint16_t Reserved1;
  uint16_t Reserved2;
  uint16_t Reserved3;
  union {
    double AsDouble;
    int32_t AsInt32;
    int64_t AsInt64;
    char16_t* AsBSTR;
  };
};
static_assert(sizeof(TKELOVariant) == 16);

constexpr uint16_t KELO_VT_EMPTY = 0;
constexpr uint16_t KELO_VT_I4 = 3;
constexpr uint16_t KELO_VT_R8 = 5;
constexpr uint16_t KELO_VT_BSTR = 8;
constexpr uint16_t KELO_VT_I8 = 20;
