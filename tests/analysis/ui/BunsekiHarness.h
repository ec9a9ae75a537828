#pragma once

// A fresh program for the analysis screen's tests: fresh globals, no windows or
// page pieces registered, a fresh kd.mdb and a scripted JV-Link.

#include "analysis/ui/BunsekiParts.h"
#include "analysis/ui/frmBunseki.h"
#include "platform/ui/Modal.h"
#include "racedata/JVLinkFactory.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/support/ScriptedJVLink.h"
#include "tests/support/TestSupport.h"

#include <QPointer>
#include <QWidget>

namespace koravel::test {

class BunsekiHarness {
public:
    void prepare() {
        ResetGlobals();
        UnregisterForms();
        ClearBunsekiParts();
        OpenTestDatabase(folder);
        SetJVLinkFactory([] { return std::make_unique<ScriptedJVLink>(); });
    }
    // Deletes every window still open and the screen, then undoes prepare() and
    // any modal driver.
    void end() {
        for (QWidget* w : LoadedForms())
            delete w;
        delete screen.data();
        SetModalDriver({});
        ClearBunsekiParts();
        SetJVLinkFactory({});
        UnregisterForms();
        ResetGlobals();
    }

    ProgramFolder folder;
    ScriptedMsgBox boxes;
    QPointer<frmBunseki> screen;
};

}  // namespace koravel::test
