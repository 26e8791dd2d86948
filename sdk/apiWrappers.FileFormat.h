// A ready-made file-format extension: a description, an extension list and flags.
#pragma once

#include <string>

#include "sdk/apiDecoders.h"
#include "sdk/apiWrappers.Object.h"

// Make creates it with its first reference. The host reads it through three slots, and Release
// destroys it when the count reaches 0.
class TKELOExtensionFileFormat : public TKELOImplements<TInterfacedObjectEx, IKELOExtensionFileFormat> {
 public:
  TKELOExtensionFileFormat(std::u16string ADescription, std::u16string AExtList, uint32_t AFlags);

  HRESULT KELO_CALL GetDescription(IKELOString** S) noexcept override;
  HRESULT KELO_CALL GetExtList(IKELOString** S) noexcept override;
  HRESULT KELO_CALL GetFlags(uint32_t* Flags) noexcept override;

 protected:
  // Not public, as Make's static_assert demands.
  ~TKELOExtensionFileFormat() override = default;

 private:
  // Constant after construction, so concurrent calls can read the fields without a lock.
  const std::u16string FDescription;
  const std::u16string FExtList;
  const uint32_t FFlags;
};
