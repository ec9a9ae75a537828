/*
 * Shows the size of the database file and the total and free space of the application's drive,
 * optionally empties the data tables, and then compacts the database. The constructor builds the
 * controls and ends with Form_Load, which locks the main forms and fills the size rows through
 * ShowMDBSize. cmdSaiteki_Click handles the optional emptying first, then gives CompactMDB a begin
 * step and an end step. The begin step sets compacting_ and disables both buttons. The end step
 * clears compacting_, re-enables the buttons and refreshes the sizes. closeEvent refuses to close
 * while compacting_ is set, and otherwise unlocks the main forms.
 */
#include "maintenance/ui/frmMDBSaiteki.h"

#include "maintenance/Compact.h"
#include "maintenance/Retention.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Disk.h"
#include "platform/ui/Kit.h"
#include "platform/prompt/MsgBox.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace koravel {

namespace {

const QString kReady = QStringLiteral("データベースの最適化を行います");

}  // namespace

QString KBText(qint64 bytes) {
    // Negative sizes show as 0, and adding 512 rounds to the nearest KB. For example, 1535 bytes
    // gives 2047/1024 = 1, and 1536 gives 2048/1024 = 2. The Japanese locale adds separators, so
    // 1234567 bytes becomes 1235079/1024 = 1206, shown as "1,206 KB".
    const qint64 kb = bytes < 0 ? 0 : (bytes + 512) / 1024;
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(kb) + QStringLiteral(" KB");
}

frmMDBSaiteki::frmMDBSaiteki(QWidget* parent) : QWidget(parent) {
    SetUpFixedWindow(this, QStringLiteral("データベースの最適化"), 5145, 4395, CloseBox::Hidden);

    lblMsg = NewLabel(this, QStringLiteral("lblMsg"), {}, {240, 180, 4665, 300});
    chkIni = NewCheckBox(this, QStringLiteral("chkIni"), QStringLiteral("データベースを初期化する。"), {240, 600, 4665, 330});

    // There are four tops but the loop makes only three rules, so the fourth top is never used.
    const int ruleTops[] = {1110, 1770, 3090, 3180};
    for (int i = 0; i < 3; ++i) {
        Line[size_t(i)] = Named(new QFrame(this), QStringLiteral("Line_%1").arg(i));
        Line[size_t(i)]->setFrameShape(QFrame::HLine);
        Line[size_t(i)]->setFrameShadow(QFrame::Sunken);
        PlaceTwips(Line[size_t(i)], 120, ruleTops[i], 4905, 30);
    }
    // Only Line[0] to Line[2] hold frames, so any code that walks Line has to allow for this null
    // slot.
    Line[3] = nullptr;

    // Four title and value rows, filled by ShowMDBSize: the database file, the drive name (its
    // value left blank), the drive total and the available space.
    const int tops[] = {1320, 1980, 2340, 2700};
    for (int i = 0; i < 4; ++i) {
        auto* t = NewLabel(this, QStringLiteral("lblSizeTitle_%1").arg(i), {}, {180, tops[i], 1995, 300});
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* v = NewLabel(this, QStringLiteral("lblSize_%1").arg(i), {}, {2370, tops[i], 2505, 300});
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblSizeTitle[size_t(i)] = t;
        lblSize[size_t(i)] = v;
    }

    cmdSaiteki = NewButton(this, QStringLiteral("cmdSaiteki"), QStringLiteral("実行"), {2280, 3420, 1260, 420});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {3660, 3420, 1260, 420});
    OnClicked(cmdSaiteki, QStringLiteral("frmMDBSaiteki.cmdSaiteki_Click"), [this] { cmdSaiteki_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmMDBSaiteki.cmdClose_Click"), [this] { close(); });

    // This runs last, because ShowMDBSize writes into the labels made above.
    Form_Load();
}

void frmMDBSaiteki::Form_Load() {
    // This is called outside the guarded block, so the main forms stay locked even if the rest of
    // loading fails. closeEvent undoes it with EnableMainForms.
    DisableMainForms(this);
    Guard(QStringLiteral("frmMDBSaiteki.Form_Load"), [&] {
        move(0, 0);
        lblMsg->setText(kReady);
        ShowMDBSize();
    });
}

void frmMDBSaiteki::ShowMDBSize() {
    // The drive figures come from the application path, while row 0 comes from the database file's
    // own path.
    const DriveSpace drive = TheDisk().space(gAppPath);
    lblSizeTitle[0]->setText(QStringLiteral("MDBのサイズ"));
    lblSize[0]->setText(KBText(TheDisk().fileSize(DatabaseFilePath())));
    lblSizeTitle[1]->setText(QStringLiteral("ドライブ ") + drive.name + QLatin1Char(':'));
    lblSize[1]->setText(QString());
    lblSizeTitle[2]->setText(QStringLiteral("合計サイズ:"));
    lblSize[2]->setText(KBText(drive.total));
    lblSizeTitle[3]->setText(QStringLiteral("使用可能な容量:"));
    lblSize[3]->setText(KBText(drive.available));
}

void frmMDBSaiteki::setButtonsEnabled(bool on) {
    cmdSaiteki->setEnabled(on);
    cmdClose->setEnabled(on);
}

void frmMDBSaiteki::cmdSaiteki_Click() {
    // The tables are emptied only after the user confirms. Either way, compaction still follows
    // below.
    if (chkIni->isChecked()) {
        if (MsgBox(QStringLiteral("データが初期化されますが、よろしいですか？"), vbYesNo | vbQuestion,
                   kMessageTitle) == vbYes) {
            EmptyDataTables(DB());
            // The analysis screen stores its allocation table as it closes; the race list
            // then rebuilds itself from the emptied tables.
            if (QWidget* analysis = FindForm(form::frmBunseki))
                analysis->close();
            if (QWidget* list = FindForm(form::frmBangumi))
                list->close();
            // Closed windows go now, so that the race list is made again rather than found.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ShowForm(form::frmBangumi);
            // Back in front of the new race list, which the lock does not reach: it was
            // made after this window locked the old one.
            ShowForm(objectName());
        } else {
            // Declining only clears the tick; the compaction below still runs.
            chkIni->setChecked(false);
        }
    }
    // This is checked after any emptying, and returns before the begin step, so compacting_ is
    // never set for a missing file.
    if (!QFileInfo(DatabaseFilePath()).isFile()) {
        MsgBox(QStringLiteral("データベースがありません。"), vbOKOnly | vbExclamation, QStringLiteral("エラー"));
        return;
    }
    CompactWindowSteps steps;
    steps.begin = [this] {
        compacting_ = true;
        setButtonsEnabled(false);
        lblMsg->setText(kCompactingMessage);
        // Lets the disabled buttons and the new message show before the long compaction starts.
        DoEvents();
    };
    // The window state is restored whatever `done` is. Only a finished compaction refreshes the
    // sizes and reports success.
    steps.end = [this](bool done) {
        compacting_ = false;
        setButtonsEnabled(true);
        lblMsg->setText(kReady);
        if (done) {
            ShowMDBSize();
            MsgBox(QStringLiteral("データベースの最適化を完了しました"), vbOKOnly | vbInformation,
                   kMessageTitle);
        }
    };
    CompactMDB(steps);
}

void frmMDBSaiteki::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open, and skips EnableMainForms, so the main forms stay
    // locked too.
    if (compacting_) {
        event->ignore();
        return;
    }
    EnableMainForms();
    event->accept();
}

}  // namespace koravel
