#pragma once

// The fixtures of window tests: fresh globals and no windows.

#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

namespace koravel::test {

// Deletes every window still loaded and unregisters every window.
void CloseWindows();

// Fresh globals and no window registered; afterwards CloseWindows() and the globals reset.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A WindowTest with gDB open on a fresh kd.mdb in `folder`.
class DatabaseWindowTest : public WindowTest {
protected:
    void SetUp() override;

    ProgramFolder folder;
};

}  // namespace koravel::test
