// The message of the error a piece of code raises, for tests that compare it.
#pragma once

#include <string>

#include "runtime/KELO.Runtime.Error.h"

// The message of the EKELOError that Body raises; "(nothing raised)" when it raises none, so a
// comparison with the expected message fails then, and a test can say that nothing is raised.
template <class TBody>
std::string RaisedMessage(TBody&& Body) {
  try {
    Body();
  } catch (const EKELOError& Error) {
    return Error.what();
  }
  return "(nothing raised)";
}
