#pragma once

// The real main window over a test database, with the race list shown when its
// window is registered: the frame the tests of the windows inside it open them in.

#include "app/MDIfrmMain.h"
#include "betting/BetTypes.h"
#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "racedata/ui/frmBangumi.h"
#include "shell/FormNames.h"
#include "tests/analysis/ui/BunsekiHarness.h"
#include "tests/betting/BettingFixture.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace koravel::test {

// prepare() first, then the caller registers its windows and writes its rows,
// then show(); end() last.
class MainWindowHarness : public BunsekiHarness {
public:
    // The main window, with the race list whenever its window is registered.
    void show() {
        main = new MDIfrmMain;
        main->show();
        main->Form_Activate();
        raceList = qobject_cast<frmBangumi*>(FindForm(form::frmBangumi));
        if (IsFormAvailable(form::frmBangumi)) {
            ASSERT_NE(raceList, nullptr);
        }
    }
    void end() {
        delete main.data();
        BunsekiHarness::end();
    }

    // A meeting day on 2026-12-16 at racecourse `jyo` with races 1 to `races` ("テスト特別",
    // post times 10:00, 10:50, 11:40 ...), written before the race list is shown.
    static void AddMeetingDay(const QString& jyo, int races = 3) {
        DB().execute(QStringLiteral("INSERT INTO SCHEDULE (Year, MonthDay, JyoCD, YoubiCD) VALUES ('2026', '1216', ?, '6')"),
                     {jyo});
        for (int race = 1; race <= races; ++race)
            DB().execute(QStringLiteral("INSERT INTO RACE (Year, MonthDay, JyoCD, RaceNum, HassoTime, Ryakusyo10, "
                                        "SyubetuCD, JyokenCD5) VALUES ('2026', '1216', ?, ?, ?, 'テスト特別', '13', '005')"),
                         {jyo, QStringLiteral("%1").arg(race, 2, 10, QLatin1Char('0')), QStringLiteral("%1").arg(950 + 50 * race)});
    }

    // The meeting day at "05" whose race 1 has win odds 3.5 and 6.0 for horses 1 and 2, and
    // odds `odds` for "0102" of bet type `shubetu`.
    static void AddRaceOneWithOdds(int shubetu, double odds) {
        AddMeetingDay(QStringLiteral("05"));
        const RaceKey race{QStringLiteral("20261216"), QStringLiteral("05"), QStringLiteral("01")};
        AddOdds(race, 1, QStringLiteral("01"), 3.5);
        AddOdds(race, 1, QStringLiteral("02"), 6.0);
        AddOdds(race, shubetu, QStringLiteral("0102"), odds);
    }

    // A quinella row of the allocation table at odds 12.5, as the allocation leaves it.
    static KaimeHyoRec QuinellaRow(const char* kaime, const char* amount, const char* payout = "") {
        KaimeHyoRec r;
        r.Shubetu = 4;
        r.Kachishiki = KachishikiName(4);
        r.Kaime = QLatin1String(kaime);
        r.KonyuOdds = r.SaishinOdds = QStringLiteral("12.5");
        r.KonyuKin = QLatin1String(amount);
        r.HaraiTanka = QStringLiteral("0");
        r.Haraimodoshi = QLatin1String(payout);
        r.HenkanFlag = QStringLiteral("0");
        return r;
    }

    // "詳細" of race-list row `row` (1-based): the analysis screen it opens.
    frmBunseki* detail(int row) {
        raceList->cmdYomikomi[size_t(row)]->click();
        return qobject_cast<frmBunseki*>(FindForm(form::frmBunseki));
    }
    // The frames of the main window once closed windows are gone, each by the
    // window it holds; a frame left empty or hidden says so.
    QStringList frames() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList out;
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList()) {
            QString name = sub->widget() ? sub->widget()->objectName() : QStringLiteral("(empty)");
            if (!sub->isVisible())
                name += QStringLiteral(" (hidden)");
            out << name;
        }
        return out;
    }
    // The shown frames from the bottom to the front, each by the window it holds.
    QStringList stacking() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList out;
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList(QMdiArea::StackingOrder))
            if (sub->isVisible() && sub->widget())
                out << sub->widget()->objectName();
        return out;
    }
    // The window of the active frame, "" when no frame is active.
    QString activeForm() const {
        const QMdiSubWindow* sub = main->mdiArea->activeSubWindow();
        return sub && sub->widget() ? sub->widget()->objectName() : QString();
    }
    // A "購入金" cell of the allocation table on the "オッズ・投票" page, clicked with
    // the table holding one quinella row: the cell that opens "購入金額変更".
    void clickKonyuKinCell() {
        screen->optGamen[1]->click();
        gKaimeHyo = {QuinellaRow("0102", "1000")};
        CurrentKaimeScreen()->ShowKaimeHyo();
        auto* view = screen->findChild<QTableView*>(QStringLiteral("KaimeHyo"));
        ASSERT_NE(view, nullptr);
        const QPointF p = view->visualRect(view->model()->index(0, 8)).center();
        const QPointF global = view->viewport()->mapToGlobal(p);
        QMouseEvent down(QEvent::MouseButtonPress, p, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &up);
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

    FixedClock clock{Jst(2026, 12, 16, 9, 0)};
    QPointer<MDIfrmMain> main;
    QPointer<frmBangumi> raceList;
};

}  // namespace koravel::test
