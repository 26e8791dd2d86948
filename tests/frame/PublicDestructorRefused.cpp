// Never part of a test program: the frame's build check compiles this alone and expects Make's
// refusal, since a counted object that anyone may delete outlives none of the host's references.
#include "sdk/apiWrappers.Object.h"

namespace {

struct IProbe : IUnknown {
  static constexpr TGUID IID = KELOIID("KELOProbe");
};

class TPublicDestructor : public TKELOImplements<TInterfacedObjectEx, IProbe> {};

}  // namespace

TKELOPtr<IProbe> MakePublicDestructor() { return TKELOPtr<IProbe>(Make<TPublicDestructor>().Get()); }
