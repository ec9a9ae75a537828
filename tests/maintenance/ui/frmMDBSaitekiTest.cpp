/*
 * Tests the database optimisation window: how it shows sizes, and how it runs a compaction that
 * can first empty the data. SetCompactFault hooks each CompactStep, so a test can look at the
 * window mid-run, make a step throw, or count steps. frmBunseki is registered as StoringScreen,
 * which writes a Kaime row when it closes, so the tests can tell in which order the emptying and
 * the closing of screens happen.
 */
#include "maintenance/Compact.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "maintenance/ui/frmMDBSaiteki.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/WindowFixtures.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace koravel {
namespace {

using test::InsertDated;
using test::Rows;

// The analysis screen as far as the emptying meets it: it stores its allocation rows as it closes.
class StoringScreen : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override {
        // Kaime is one of the data tables the initialisation empties, so when this row survives,
        // the close came after the emptying.
        DB().execute(QStringLiteral("INSERT INTO Kaime (kaisaibi, kaijyoNo, RaceNo, no_id) VALUES ('20261216', '05', '11', '1')"));
        e->accept();
    }
};

class frmMDBSaitekiTest : public test::MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        UnregisterForms();
        RegisterMaintenanceForms();
        // The counter shows whether the race list is built again after the initialisation.
        RegisterForm(form::frmBangumi, [this] {
            ++raceLists;
            return new QWidget;
        });
        RegisterForm(form::frmBunseki, [] { return new StoringScreen; });
    }
    void TearDown() override {
        // The hook is cleared first because the test lambdas capture locals of test bodies that
        // have already returned.
        SetCompactFault({});
        test::CloseWindows();
        MaintenanceTest::TearDown();
    }
    frmMDBSaiteki* open() {
        form = qobject_cast<frmMDBSaiteki*>(ShowForm(form::frmMDBSaiteki));
        EXPECT_TRUE(form);
        return form;
    }
    QString text(const QString& name) const { return form->findChild<QLabel*>(name)->text(); }

    test::SpaceDisk disk;
    test::ScriptedMsgBox boxes;
    QPointer<frmMDBSaiteki> form;
    int raceLists = 0;
};

TEST(KBText, RoundsToWholeKilobytesWithSeparators) {
    // Bytes round half up to whole kilobytes: 511 gives 0, 512 gives 1, 1536 (1.5 KB) gives 2. A
    // negative size shows 0 KB.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 KB"}, {511, "0 KB"}, {512, "1 KB"}, {1536, "2 KB"}, {1024 * 1234, "1,234 KB"},
        {qint64(1024) * 1024 * 1000, "1,024,000 KB"}, {-1, "0 KB"},
    };
    for (auto [bytes, shown] : cases)
        EXPECT_EQ(KBText(bytes), QString::fromUtf8(shown)) << bytes;
}

TEST_F(frmMDBSaitekiTest, ShowsTheFileAndDriveSizes) {
    disk.total = qint64(1024) * 1024 * 512;
    disk.available = qint64(1024) * 300;
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("データベースの最適化"));
    EXPECT_EQ(text("lblMsg"), QStringLiteral("データベースの最適化を行います"));
    EXPECT_EQ(form->chkIni->text(), QStringLiteral("データベースを初期化する。"));
    const QStringList titles = {"MDBのサイズ", "ドライブ /data:", "合計サイズ:", "使用可能な容量:"};
    // 1024 * 1024 * 512 bytes is 524,288 KB. The drive title row has no size.
    const QStringList sizes = {KBText(QFileInfo(DatabaseFilePath()).size()), "", "524,288 KB", "300 KB"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text(QStringLiteral("lblSizeTitle_%1").arg(i)), titles[i]);
        EXPECT_EQ(text(QStringLiteral("lblSize_%1").arg(i)), sizes[i]);
    }
}

TEST_F(frmMDBSaitekiTest, CompactsWithTheButtonsOffAndSaysWhenDone) {
    open();
    bool offWhileWorking = false;
    QString messageWhileWorking;
    // At the Export step the run is under way, so the hook sees both buttons off and the working
    // message.
    SetCompactFault([&](CompactStep s) {
        if (s == CompactStep::Export) {
            offWhileWorking = !form->cmdSaiteki->isEnabled() && !form->cmdClose->isEnabled();
            messageWhileWorking = text("lblMsg");
        }
    });
    boxes.expect();
    form->cmdSaiteki->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("データベースの最適化を完了しました"));
    // At the end both buttons and the first message are back, and the database is open again.
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbInformation));
    EXPECT_TRUE(offWhileWorking);
    EXPECT_EQ(messageWhileWorking, QStringLiteral("データベースの最適化中です......."));
    EXPECT_TRUE(form->cmdSaiteki->isEnabled());
    EXPECT_TRUE(form->cmdClose->isEnabled());
    EXPECT_EQ(text("lblMsg"), QStringLiteral("データベースの最適化を行います"));
    EXPECT_TRUE(gDB && gDB->isOpen());
}

// Counts the paints of a label that show `text`.
class PaintWatch : public QObject {
public:
    PaintWatch(QLabel* label, QString text) : label_(label), text_(std::move(text)) { label->installEventFilter(this); }
    // Returns false so the label still paints as usual.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == label_ && e->type() == QEvent::Paint && label_->text() == text_)
            ++paints;
        return false;
    }
    // Atomic because the compaction hook may read it from the thread that does the work.
    std::atomic<int> paints = 0;

private:
    QLabel* label_;
    QString text_;
};

// While the log is copied in and the copy made off the window's thread, the window
// repaints with its message.
TEST_F(frmMDBSaitekiTest, TheWindowIsPaintedWithItsMessageWhileItCompacts) {
    open();
    QLabel* message = form->findChild<QLabel*>(QStringLiteral("lblMsg"));
    PaintWatch watch(message, QStringLiteral("データベースの最適化中です......."));
    QTimer damage;  // as a window laid over it and moved away would
    // A zero interval asks for a repaint on every pass of the GUI loop, so paints keep coming only
    // while that loop runs during the work.
    damage.setInterval(0);
    QObject::connect(&damage, &QTimer::timeout, message, [message] { message->update(); });
    damage.start();
    std::vector<bool> paintedWhileWorking;
    SetCompactFault([&](CompactStep s) {
        if (s != CompactStep::Work)
            return;
        // Waits up to 2000 times 5 ms, about 10 seconds, for at least one more paint while the
        // message is shown.
        const int from = watch.paints;
        // A bound, not a measure.
        for (int i = 0; i < 2000 && watch.paints == from; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        paintedWhileWorking.push_back(watch.paints > from);
    });
    boxes.expect();
    form->cmdSaiteki->click();
    // The Work step is expected three times, and each time the window has to repaint.
    EXPECT_EQ(paintedWhileWorking, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("データベースの最適化を完了しました")});
}

TEST_F(frmMDBSaitekiTest, AFailedCompactionGivesTheButtonsBack) {
    open();
    SetCompactFault([](CompactStep s) {
        if (s == CompactStep::Check)
            throw Error(QStringLiteral("test"), kErrPathAccess, QStringLiteral("check failed"));
    });
    boxes.expect();
    form->cmdSaiteki->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
    EXPECT_TRUE(form->cmdSaiteki->isEnabled());
    EXPECT_TRUE(form->cmdClose->isEnabled());
    EXPECT_EQ(text("lblMsg"), QStringLiteral("データベースの最適化を行います"));
    EXPECT_TRUE(gDB && gDB->isOpen());
}

TEST_F(frmMDBSaitekiTest, InitialisingEmptiesTheDataAndTheScreenStoresItsRace) {
    for (const QString& t : DataTables())
        InsertDated(*gDB, t, QStringLiteral("20261216"), 7);
    InsertDated(*gDB, QStringLiteral("LoginInfo"), QStringLiteral("20261216"), 1);
    const qint64 codes = Rows(*gDB, QStringLiteral("CODE_TABLE"));
    QPointer<QWidget> list = ShowForm(form::frmBangumi);
    QPointer<QWidget> screen = ShowForm(form::frmBunseki);
    open();
    EXPECT_FALSE(list->isEnabled());

    form->chkIni->setChecked(true);
    // The first box asks for confirmation and is answered Yes. The second box reports completion.
    boxes.expect(vbYes);
    boxes.expect();
    form->cmdSaiteki->click();

    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("データが初期化されますが、よろしいですか？"));
    EXPECT_EQ(boxes.shown()[0].style, unsigned(vbYesNo | vbQuestion));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("データベースの最適化を完了しました"));
    for (const QString& t : DataTables())
        if (t != QLatin1String("Kaime")) {
            EXPECT_EQ(Rows(*gDB, t), 0) << t.toStdString();
        }
    // Kaime holds only the row the screen stored on closing; LoginInfo and CODE_TABLE are left as
    // they were.
    EXPECT_EQ(Rows(*gDB, QStringLiteral("Kaime")), 1);
    EXPECT_EQ(Rows(*gDB, QStringLiteral("Kaime"), QStringLiteral("WHERE raceNo = '11'")), 1);
    EXPECT_EQ(Rows(*gDB, QStringLiteral("LoginInfo")), 1);
    EXPECT_EQ(Rows(*gDB, QStringLiteral("CODE_TABLE")), codes);
    EXPECT_TRUE(screen.isNull());
    EXPECT_TRUE(list.isNull());
    // The initialisation closes the analysis screen and the race list, then builds the race list
    // again, so the form's factory has run twice.
    EXPECT_EQ(raceLists, 2);  // the race list shown again
    EXPECT_TRUE(FindForm(form::frmBangumi));
}

TEST_F(frmMDBSaitekiTest, NoToInitialisingClearsTheBoxAndStillCompacts) {
    InsertDated(*gDB, QStringLiteral("RACE"), QStringLiteral("20261216"), 1);
    open();
    form->chkIni->setChecked(true);
    // Answering No clears the check box and keeps the data, but the compaction still runs.
    boxes.expect(vbNo);
    boxes.expect();
    form->cmdSaiteki->click();
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("データベースの最適化を完了しました"));
    EXPECT_FALSE(form->chkIni->isChecked());
    EXPECT_EQ(Rows(*gDB, QStringLiteral("RACE")), 1);
}

TEST_F(frmMDBSaitekiTest, WithoutKdMdbNothingIsCompacted) {
    open();
    ASSERT_TRUE(QFile::rename(DatabaseFilePath(), folder.file(QStringLiteral("away.mdb"))));
    int steps = 0;
    SetCompactFault([&](CompactStep) { ++steps; });
    boxes.expect();
    form->cmdSaiteki->click();
    // The file is moved back before the assertions, so a failing check cannot leave the database
    // missing for later tests.
    ASSERT_TRUE(QFile::rename(folder.file(QStringLiteral("away.mdb")), DatabaseFilePath()));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("データベースがありません。"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラー"));
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbExclamation));
    // No CompactStep is reached when the file is missing.
    EXPECT_EQ(steps, 0);
}

}  // namespace
}  // namespace koravel
