// The host string: UTF-16 text owned by the host, copied in by SetData.
#pragma once

#include <string>

#include "platform/player/KELO.Player.LiveObjects.h"
#include "sdk/apiCore.h"

class TPlayerString : public TKELOImplements<TPlayerHostObject, IKELOString> {
 public:
  explicit TPlayerString(std::shared_ptr<TPlayerFaults> AFaults = nullptr, std::u16string AText = {});
  // A counted string holding AText, for tests (its SetData never fails).
  static TKELOPtr<TPlayerString> Create(std::u16string AText = {});

  std::u16string Text() const;

  // IKELOString. GetData points at a zero-terminated copy that stays valid until the next
  // change; a string is not meant to be changed by one thread while another reads it.
  HRESULT KELO_CALL GetChar(int32_t Index, char16_t* Char) noexcept override;          // 3
  char16_t* KELO_CALL GetData() noexcept override;                                     // 4
  int32_t KELO_CALL GetLength() noexcept override;                                     // 5
  int32_t KELO_CALL GetHashCode() noexcept override;                                   // 6
  HRESULT KELO_CALL SetChar(int32_t Index, char16_t Char) noexcept override;           // 7
  HRESULT KELO_CALL SetData(const char16_t* Chars, int32_t CharsCount) noexcept override;  // 8

 protected:
  ~TPlayerString() override = default;

 private:
  std::u16string FText;
};
