/*
 * Implements the host's mutable string over one std::u16string, which the slots read and change in
 * place. Lengths and indexes count UTF-16 units, so a character outside the BMP takes two.
 * Argument errors are answered before the text is touched.
 */
#include "platform/player/KELO.Player.String.h"

#include "sdk/apiWrappers.Boundary.h"

TPlayerString::TPlayerString(std::shared_ptr<TPlayerFaults> AFaults, std::u16string AText)
    : TKELOImplements(TPlayerObjectKind::String, std::move(AFaults)), FText(std::move(AText)) {}

TKELOPtr<TPlayerString> TPlayerString::Create(std::u16string AText) {
  return Make<TPlayerString>(nullptr, std::move(AText));
}

std::u16string TPlayerString::Text() const { return FText; }

HRESULT KELO_CALL TPlayerString::GetChar(int32_t Index, char16_t* Char) noexcept {
  if (!Char) return E_POINTER;
  // For "abc" the indexes 0 to 2 pass; 3 is refused although GetData shows a terminator there.
  if (Index < 0 || static_cast<size_t>(Index) >= FText.size()) return E_INVALIDARG;
  *Char = FText[static_cast<size_t>(Index)];
  return S_OK;
}

char16_t* KELO_CALL TPlayerString::GetData() noexcept { return FText.data(); }

int32_t KELO_CALL TPlayerString::GetLength() noexcept { return static_cast<int32_t>(FText.size()); }

int32_t KELO_CALL TPlayerString::GetHashCode() noexcept {
  uint32_t Hash = 2166136261u;  // FNV-1a over the UTF-16 units
  for (char16_t C : FText) {
    // The low byte goes in before the high one, and unsigned arithmetic lets the product wrap.
    // Swapping the two steps would change the hashes.
    Hash = (Hash ^ (C & 0xFF)) * 16777619u;
    Hash = (Hash ^ (C >> 8)) * 16777619u;
  }
  return static_cast<int32_t>(Hash);
}

HRESULT KELO_CALL TPlayerString::SetChar(int32_t Index, char16_t Char) noexcept {
  if (Index < 0 || static_cast<size_t>(Index) >= FText.size()) return E_INVALIDARG;
  FText[static_cast<size_t>(Index)] = Char;
  return S_OK;
}

HRESULT KELO_CALL TPlayerString::SetData(const char16_t* Chars, int32_t CharsCount) noexcept {
  if (CharsCount < 0) return E_INVALIDARG;
  if (!Chars && CharsCount > 0) return E_POINTER;
  // A failure switched on for this site leaves the old text in place.
  if (const HRESULT Fault = CheckCall(TPlayerCallSite::StringSetData); Failed(Fault)) return Fault;
  return KELOGuard([&]() -> HRESULT {
    // Null gets here only with a count of 0, which clears the text.
    FText.assign(Chars ? Chars : u"", static_cast<size_t>(CharsCount));
    return S_OK;
  });
}
