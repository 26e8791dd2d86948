// Never part of a test program: the frame's build check compiles this alone and expects it to
// stop at Make's refusal of a counted class whose destructor is public.
#include "sdk/apiWrappers.Object.h"

namespace {

struct IProbe : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOProbe");
};

class TPublicDestructor : public TKELOImplements<TInterfacedObjectEx, IProbe> {};

}  // namespace

void MakePublicDestructor() { Make<TPublicDestructor>(); }
