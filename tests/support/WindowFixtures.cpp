/*
 * Window test fixtures reset the globals and the form registry before each test and delete
 * leftover windows after it; the database variant also opens a test database.
 */
#include "tests/support/WindowFixtures.h"

#include "shell/ui/Forms.h"
#include "shell/Globals.h"

#include <QWidget>

namespace koravel::test {

void CloseWindows() {
    for (QWidget* w : LoadedForms())
        delete w;
    UnregisterForms();
}

void WindowTest::SetUp() {
    ResetGlobals();
    UnregisterForms();
}

void WindowTest::TearDown() {
    CloseWindows();
    ResetGlobals();
}

void DatabaseWindowTest::SetUp() {
    WindowTest::SetUp();
    OpenTestDatabase(folder);
}

}  // namespace koravel::test
