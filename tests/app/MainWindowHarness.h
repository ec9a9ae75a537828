#pragma once

// The real main window over a test database, with the race list shown: the
// frame the tests of the windows inside it open them in.

#include "analysis/frmBunseki.h"
#include "app/MDIfrmMain.h"
#include "racedata/JVLinkFactory.h"
#include "racedata/frmBangumi.h"
#include "shell/Forms.h"
#include "shell/Globals.h"
#include "tests/support/ScriptedJVLink.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace koravel::test {

class MainWindowHarness {
public:
    // Fresh globals, no windows registered, a fresh kd.mdb and a scripted JV-Link.
    void prepare() {
        ResetGlobals();
        UnregisterForms();
        ClearBunsekiParts();
        OpenTestDatabase(folder);
        SetJVLinkFactory([] { return std::make_unique<ScriptedJVLink>(); });
    }
    // The main window, once the caller has registered its windows and written its rows.
    void show() {
        main = new MDIfrmMain;
        main->show();
        main->Form_Activate();
        raceList = qobject_cast<frmBangumi*>(FindForm(QStringLiteral("frmBangumi")));
        ASSERT_NE(raceList, nullptr);
    }
    void end() {
        delete main.data();
        for (QWidget* w : LoadedForms())
            delete w;
        ClearBunsekiParts();
        SetJVLinkFactory({});
        UnregisterForms();
        ResetGlobals();
    }

    // "詳細" of race-list row `row` (1-based): the analysis screen it opens.
    frmBunseki* detail(int row) {
        raceList->cmdYomikomi[size_t(row)]->click();
        return qobject_cast<frmBunseki*>(FindForm(QStringLiteral("frmBunseki")));
    }
    QMdiSubWindow* frameOf(const QWidget* form) const {
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList())
            if (sub->widget() == form)
                return sub;
        return nullptr;
    }
    // The window has closed and left the registry.
    template <typename W>
    static bool gone(const QPointer<W>& w, const QString& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull() && FindForm(name) == nullptr;
    }

    ProgramFolder folder;
    ScriptedMsgBox boxes;
    FixedClock clock{Jst(2026, 12, 16, 9, 0)};
    QPointer<MDIfrmMain> main;
    QPointer<frmBangumi> raceList;
};

}  // namespace koravel::test
