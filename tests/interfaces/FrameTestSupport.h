// The stored core of the frame's suites, which also check that storing it kept no reference.
#pragma once

#include "tests/support/KeloStoredCoreTest.h"

class TStoredCoreTest : public TKeloStoredCoreTest {
 protected:
  void CheckReleasedCore() override { EXPECT_EQ(Core->RefCount(), 1) << "the stored core kept a reference"; }
};
