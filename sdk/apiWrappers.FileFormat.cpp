/*
 * Answers the host's questions about one file format from values fixed at construction. Both text
 * slots go through one helper that builds a new host string for each call.
 */
#include "sdk/apiWrappers.FileFormat.h"

#include "sdk/apiWrappers.Boundary.h"
#include "sdk/apiWrappers.Core.h"

namespace {

HRESULT AnswerText(const std::u16string& Text, IKELOString** S) noexcept {
  if (!S) return E_POINTER;
  *S = nullptr;
  // NewHostString raises on failure; the guard turns that into E_UNEXPECTED, with *S still null.
  return KELOGuard([&] {
    *S = NewHostString(Text).Detach();
    return S_OK;
  });
}

}  // namespace

TKELOExtensionFileFormat::TKELOExtensionFileFormat(std::u16string ADescription, std::u16string AExtList,
                                                   uint32_t AFlags)
    : FDescription(std::move(ADescription)), FExtList(std::move(AExtList)), FFlags(AFlags) {}

HRESULT KELO_CALL TKELOExtensionFileFormat::GetDescription(IKELOString** S) noexcept {
  return AnswerText(FDescription, S);
}

HRESULT KELO_CALL TKELOExtensionFileFormat::GetExtList(IKELOString** S) noexcept {
  return AnswerText(FExtList, S);
}

HRESULT KELO_CALL TKELOExtensionFileFormat::GetFlags(uint32_t* Flags) noexcept {
  if (!Flags) return E_POINTER;
  *Flags = FFlags;
  return S_OK;
}
