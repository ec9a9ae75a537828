#pragma once

// The fixture most computation tests start from: fresh globals and a fresh kd.mdb.

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace koravel::test {

// Fresh globals and gDB open on a fresh kd.mdb in `folder`; the globals reset afterwards.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ProgramFolder folder;
};

}  // namespace koravel::test
