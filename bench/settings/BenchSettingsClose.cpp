// bench_settings: every window that stores its settings on closing or on OK, opened inside
// the main window over a demo meeting day as the user opens it, changed and then closed
// (or OK'd) with all the settings it stores. The settings file already holds every key
// of every window, as a user's file does after a season. Timed: the click, from press
// to the settings in the file.
//
// For comparison, the candidate window's 272 settings stored one by one, a write each.
//
// The settings file is made in the folder given as the first argument (default: the
// system's temporary folder); the writes go to that disk. Each timing is the best and the
// median of its runs. The last line is
//   slowest close S   (seconds of the slowest window's median)
#include "app/AppForms.h"
#include "app/MDIfrmMain.h"
#include "bench/support/DemoDay.h"
#include "platform/Error.h"
#include "platform/settings/Settings.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Usage.h"
#include "platform/ui/Modal.h"
#include "platform/prompt/MsgBox.h"
#include "racedata/ui/frmBangumi.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "timeseries/ui/frmJKDataSearch.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace koravel;
using namespace koravel::bench;

namespace {

constexpr int kRuns = 15;
const QString kProgram = QStringLiteral("bench_settings");

// Answers every box. The condition window's OK fills the allocation table, so the
// adjusted-odds window asks whether to allocate again (No); no other box is expected.
class Boxes : public MessageBoxes {
public:
    MsgResult show(const QString& text, unsigned style, const QString&) override {
        if (text == QStringLiteral("資金配分表の購入金額を再計算しますか？"))
            return vbNo;
        std::fprintf(stderr, "bench_settings: unexpected box: %s\n", text.toLocal8Bit().constData());
        ++shown;
        return (style & kMsgButtonMask) == vbYesNo ? vbNo : vbOK;
    }
    int shown = 0;
};

// The morning of the demo day, so that the race list opens on it; pauses move it on.
class DemoDayClock : public Clock {
public:
    QDateTime now() const override { return now_; }
    void pause(int ms) override {
        QCoreApplication::processEvents();
        now_ = now_.addMSecs(ms);
    }

private:
    QDateTime now_{QDate::fromString(kDay, QStringLiteral("yyyyMMdd")), QTime(9, 0), QTimeZone(9 * 3600)};
};

template <typename W>
W* child(QWidget& form, const char* name) {
    auto* w = form.findChild<W*>(QLatin1String(name));
    if (!w)
        throw Error(kProgram, 1, QStringLiteral("%1 has no %2").arg(form.objectName(), QLatin1String(name)));
    return w;
}

// Another list position on every run.
void pickNext(QWidget& form, const char* name, int run) {
    auto* c = child<QComboBox>(form, name);
    c->setCurrentIndex((c->currentIndex() + 1 + run) % c->count());
}

struct Closing {
    const char* form;
    const char* how;  // menu item or screen button; "kohoUma": the search window's "候補馬抽出"
    std::function<void(QWidget&, int)> change;
    const char* button;
};

const Closing kClosings[] = {
    {"frmKohoUmaJyoken", "kohoUma",
     [](QWidget& f, int run) {
         child<QLineEdit>(f, "txtValue1_0")->setText(QString::number(run));
         child<QLineEdit>(f, "txtValue2_33")->setText(QString::number(run));
     },
     "cmdClose"},
    {"frmJyoken", "cmdJyoken",
     [](QWidget& f, int run) {
         child<QRadioButton>(f, "optPattern_4")->click();
         child<QRadioButton>(f, "optKachishiki_1")->click();
         child<QComboBox>(f, "cboOddFrom")->setCurrentIndex(run % 2);
         child<QComboBox>(f, "cboOddTo")->setCurrentIndex(2);
     },
     "cmdOK"},
    {"frmJyoken", "cmdJyoken", [](QWidget& f, int run) { child<QRadioButton>(f, run % 2 ? "optPattern_1" : "optPattern_2")->click(); },
     "cmdClose"},
    {"frmV7Env", "cmdV7Env", [](QWidget& f, int run) { pickNext(f, "cboV7_3_MM_K1_12", run); }, "cmdSetei"},
    {"frmJKSortSettei", "cmdSortSet", [](QWidget& f, int run) { pickNext(f, "cboSortKbn2", run); }, "cmdSetei"},
    {"frmChosei", "cmdChoseiSettei", [](QWidget& f, int run) { pickNext(f, "cboChoseiPer", run); }, "cmdSetei"},
    {"frmShushi", "cmdRecordShushi", [](QWidget& f, int run) { pickNext(f, "cboShushiNo", run); }, "cmdClose"},
    {"frmEnv", "mnuEnv", [](QWidget& f, int run) { pickNext(f, "cboJK_3_MM", run); }, "cmdSetei"},
    {"frmLoginSettei", "mnuLogin",
     [](QWidget& f, int run) { child<QRadioButton>(f, run % 2 ? "optLoginSetNo_1" : "optLoginSetNo_2")->click(); }, "cmdSetei"},
    {"frmBunseki", "", [](QWidget& f, int run) { child<QLineEdit>(f, "txtToshiKin")->setText(QString::number(2000 + run * 100)); },
     "cmdClose"},
};

struct Figure {
    double best = 0, median = 0;
};

Figure figure(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    return {seconds.front(), seconds[seconds.size() / 2]};
}

class Bench {
public:
    Bench() {
        SetModalDriver([this](QDialog& d) {
            d.show();
            if (work && d.objectName() == QLatin1String(current))
                work(d);
            if (d.isVisible())
                d.reject();
            return d.result();
        });
        main = new MDIfrmMain;
        main->show();
        main->Form_Activate();
        raceList = qobject_cast<frmBangumi*>(FindForm(form::frmBangumi));
        if (!raceList)
            throw Error(kProgram, 2, QStringLiteral("no race list"));
    }
    ~Bench() {
        SetModalDriver({});
        for (QWidget* w : LoadedForms())
            delete w;
        delete main.data();
    }

    QWidget* screen() {
        if (QWidget* s = FindForm(form::frmBunseki))
            return s;
        raceList->cmdYomikomi[1]->click();
        QWidget* s = FindForm(form::frmBunseki);
        if (!s)
            throw Error(kProgram, 3, QStringLiteral("the analysis screen did not open"));
        return s;
    }

    // Opens the window the user's way and works it with `w`.
    void open(const Closing& c, std::function<void(QWidget&)> w) {
        current = c.form;
        work = std::move(w);
        const QString how = QLatin1String(c.how);
        QWidget* s = screen();
        if (auto* menu = main->findChild<QAction*>(how)) {
            menu->trigger();
        } else if (how == QLatin1String("kohoUma")) {
            child<QPushButton>(*s, "cmdSearch")->click();
            auto* search = qobject_cast<frmJKDataSearch*>(FindForm(form::frmJKDataSearch));
            if (!search)
                throw Error(kProgram, 4, QStringLiteral("no search window"));
            search->cmdJyken->click();
            search->close();
        } else if (!how.isEmpty()) {
            child<QPushButton>(*s, c.how)->click();
        }
        const auto w2 = std::move(work);
        work = {};
        if (QWidget* form = FindForm(QLatin1String(c.form)); form && form->isVisible())
            w2(*form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QWidget* form = FindForm(QLatin1String(c.form)); form && form->isVisible())
            form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::function<void(QWidget&)> work;
    const char* current = "";
    QPointer<MDIfrmMain> main;
    QPointer<frmBangumi> raceList;
};

// Every key of every window, as the windows store them once.
void fillSettingsFile(Bench& bench) {
    for (const Closing& c : kClosings)
        bench.open(c, [&](QWidget& form) { child<QPushButton>(form, c.button)->click(); });
}

const char kUsage[] =
    "usage: bench_settings [FOLDER]\n"
    "Times every window that stores its settings on closing or on OK, the settings file in\n"
    "FOLDER (default: the system's temporary folder).\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString where = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir data, settings(where + QStringLiteral("/bench_settings-XXXXXX"));
    if (!data.isValid() || !settings.isValid()) {
        std::fprintf(stderr, "bench_settings: no temporary folder\n");
        return 1;
    }
    qputenv("XDG_DATA_HOME", settings.filePath(QStringLiteral("data")).toUtf8());
    try {
        SetSettingsFile(settings.filePath(QStringLiteral("Koravel2.ini")));
        ImportDemoDay(data, false);
        gAppPath = data.path();
        Boxes boxes;
        SetMessageBoxes(&boxes);
        DemoDayClock clock;
        SetClock(&clock);
        RegisterAllForms();
        double slowest = 0;
        {
            Bench bench;
            fillSettingsFile(bench);
            std::printf("settings file   %lld bytes in %s\n", static_cast<long long>(QFileInfo(SettingsFile()).size()),
                        qPrintable(where));
            for (const Closing& c : kClosings) {
                std::vector<double> seconds;
                for (int run = 0; run < kRuns; ++run)
                    bench.open(c, [&](QWidget& form) {
                        c.change(form, run);
                        QElapsedTimer clock;
                        clock.start();
                        child<QPushButton>(form, c.button)->click();
                        seconds.push_back(clock.nsecsElapsed() / 1e9);
                    });
                if (seconds.size() != size_t(kRuns))
                    throw Error(kProgram, 5, QStringLiteral("%1 was not worked").arg(QLatin1String(c.form)));
                const Figure f = figure(seconds);
                std::printf("%-17s %-9s best %7.2f ms  median %7.2f ms\n", c.form, c.button, f.best * 1e3, f.median * 1e3);
                slowest = std::max(slowest, f.median);
            }
        }

        // The candidate window's stores, a write each.
        std::vector<double> seconds;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer clock;
            clock.start();
            for (int side = 1; side <= 2; ++side)
                for (const char* name : {"chk", "txtValue", "cboIjyuIka", "cboJyoken"})
                    for (int i = 0; i < 34; ++i)
                        SaveSetting(QStringLiteral("%1%2(%3)").arg(QLatin1String(name)).arg(side).arg(i), QString::number(run));
            seconds.push_back(clock.nsecsElapsed() / 1e9);
        }
        const Figure single = figure(seconds);
        std::printf("272 stores one by one  best %7.2f ms  median %7.2f ms\n", single.best * 1e3, single.median * 1e3);
        if (boxes.shown > 0)
            throw Error(kProgram, 6, QStringLiteral("%1 unexpected boxes").arg(boxes.shown));
        SetMessageBoxes(nullptr);
        SetClock(nullptr);
        std::printf("slowest close %.4f\n", slowest);
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_settings: %s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
