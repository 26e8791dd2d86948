// The player's binary interface: result codes, interface identifiers, IUnknown and the core.
//
// Every interface is a plain abstract struct with pure virtual slots in order, each marked
// KELO_CALL, and carries its identifier as `static constexpr TGUID IID`. No data members,
// no destructors, no overloads, no default arguments: nothing but the slots.
//
// Pointer parameters of the slots, unless a slot says otherwise:
// - `I* X` (and IUnknown*): in, borrowed for the call; a callee that keeps the object takes a
//   reference of its own. Null where the slot allows none is E_POINTER.
// - `I** X` and `void** X` beside an identifier: out; the callee first stores null, then a new
//   reference that the caller owns and releases, on success (a slot that hands one out on a
//   failure too says so).
// - `T* X` of a plain type (int32_t*, double*, KELOBool*): out, written on success; a buffer
//   with a count (void* Buffer) is the caller's memory, read or written up to the count.
// - `const char16_t*` answered by a slot: text owned by the object, valid while it lives.
//
// These are the names the system's own headers use on Windows (IUnknown, HRESULT, the result
// codes, the last of them macros of <windows.h>), so a source file includes either this header
// or <windows.h>, never both: code that needs the system lives in a file of its own (the
// variant operations, say, which need only the record of sdk/apiVariant.h).
#pragma once

#if defined(_WINERROR_)
#error "sdk/apiCore.h names what <windows.h> names: a source file includes one of the two, not both"
#endif

#include <cstdint>

#if defined(_WIN32)
#define KELO_CALL __stdcall
#else
#define KELO_CALL
#endif

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// A result is a failure exactly when bit 31 is set.
constexpr bool Failed(HRESULT Code) { return Code < 0; }
constexpr bool Succeeded(HRESULT Code) { return Code >= 0; }

// 32-bit Boolean of the interface: non-zero is true; "all bits set" where true is written.
using KELOBool = int32_t;
constexpr KELOBool KELO_TRUE = -1;
constexpr KELOBool KELO_FALSE = 0;

struct TGUID {
  uint32_t D1;
  uint16_t D2;
  uint16_t D3;
  uint8_t D4[8];

  friend constexpr bool operator==(const TGUID& A, const TGUID& B) {
    if (A.D1 != B.D1 || A.D2 != B.D2 || A.D3 != B.D3) return false;
    for (int i = 0; i < 8; ++i)
      if (A.D4[i] != B.D4[i]) return false;
    return true;
  }
};
static_assert(sizeof(TGUID) == 16);

// Spells an identifier from its text: the ASCII text, zero-padded to 16 bytes, read as the
// GUID's printed digits in order ("KELOCore" is {4B454C4F-436F-7265-0000-000000000000}).
template <unsigned N>
consteval TGUID KELOIID(const char (&Text)[N]) {
  static_assert(N - 1 <= 16, "an interface identifier text holds at most 16 characters");
  uint8_t b[16] = {};
  for (unsigned i = 0; i + 1 < N; ++i) b[i] = static_cast<uint8_t>(Text[i]);
  TGUID g{};
  g.D1 = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
  g.D2 = static_cast<uint16_t>((b[4] << 8) | b[5]);
  g.D3 = static_cast<uint16_t>((b[6] << 8) | b[7]);
  for (int i = 0; i < 8; ++i) g.D4[i] = b[8 + i];
  return g;
}

struct IUnknown {
  static constexpr TGUID IID = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT KELO_CALL QueryInterface(const TGUID& IID, void** Obj) noexcept = 0;  // 0
  virtual uint32_t KELO_CALL AddRef() noexcept = 0;                                    // 1
  virtual uint32_t KELO_CALL Release() noexcept = 0;                                   // 2
};

// Host strings: UTF-16 text owned by the host.
struct IKELOString : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOString");
  virtual HRESULT KELO_CALL GetChar(int32_t Index, char16_t* Char) noexcept = 0;            // 3
  virtual char16_t* KELO_CALL GetData() noexcept = 0;  // 4: the string's own text, valid until it changes
  virtual int32_t KELO_CALL GetLength() noexcept = 0;                                       // 5
  virtual int32_t KELO_CALL GetHashCode() noexcept = 0;                                     // 6
  virtual HRESULT KELO_CALL SetChar(int32_t Index, char16_t Char) noexcept = 0;             // 7
  virtual HRESULT KELO_CALL SetData(const char16_t* Chars, int32_t CharsCount) noexcept = 0;  // 8
};

// The host's core: makes host objects, reports paths, takes registrations.
// QueryInterface on the core finds the host's services.
struct IKELOCore : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOCore");
  virtual HRESULT KELO_CALL NewObject(const TGUID& IID, void** Obj) noexcept = 0;             // 3
  virtual HRESULT KELO_CALL QueryPath(int32_t PathID, IKELOString** Value) noexcept = 0;      // 4
  virtual HRESULT KELO_CALL AddExtension(const TGUID& ServiceIID, IUnknown* Extension) noexcept = 0;  // 5
  virtual HRESULT KELO_CALL AddService(IUnknown* Service) noexcept = 0;                       // 6
};

// Path number of the player's profile folder for QueryPath.
constexpr int32_t KELO_PATH_PROFILE = 0;
