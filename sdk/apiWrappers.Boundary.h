// The exception boundary: every interface slot, export and callback runs its body through
// one of these, so no C++ exception ever reaches the host's frames.
#pragma once

#include <utility>

#include "sdk/apiCore.h"

// A slot with a result of any type: the body's result, or ARaised when it raised anything.
template <class TResult, class TBody>
TResult KELOGuardOr(TResult ARaised, TBody&& ABody) noexcept {
  try {
    return ABody();
  } catch (...) {
    return ARaised;
  }
}

// A slot with an HRESULT: the body's result, or E_UNEXPECTED when it raised anything.
template <class TBody>
HRESULT KELOGuard(TBody&& ABody) noexcept {
  return KELOGuardOr<HRESULT>(E_UNEXPECTED, std::forward<TBody>(ABody));
}

// A slot without a result: returns quietly when the body raised anything.
template <class TBody>
void KELOGuardQuiet(TBody&& ABody) noexcept {
  try {
    ABody();
  } catch (...) {
  }
}
