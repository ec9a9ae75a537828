/*
 * Tests the login settings window. Each test sets the login globals and stored LoginInfo rows,
 * opens the window through ShowForm, and drives its radio buttons, text boxes and command buttons
 * by object name. It then checks the boxes, the globals, gLoginSetNo, the saved setting and the
 * table. The fixture points the settings file at the test folder in SetUp and restores the
 * previous one in TearDown. Closing is checked by flushing deferred deletions and seeing whether
 * the QPointer was cleared.
 */
#include "ipat/ui/IpatForms.h"
#include "ipat/LoginInfo.h"
#include "ipat/ui/frmLoginSettei.h"

#include "platform/settings/Settings.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/support/WindowFixtures.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace koravel {
namespace {

using test::OpenTestDatabase;
using test::ProgramFolder;

// The object names of the five text boxes, in the same field order as rowTexts, globalTexts and
// setGlobals, so one list index means the same field in all four.
const QStringList kBoxes{"txtNetId", "txtKanyuNo", "txtAnsyoNo", "txtP_ArsNo", "txtLoginMemo"};

QStringList rowTexts(const LoginInfoRow& r) { return {r.netId, r.kanyuNo, r.ansyoNo, r.pArsNo, r.loginMemo}; }
QStringList globalTexts() { return {gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo, gLoginMemo}; }

// Reads indexes 0 to 4, so the list must hold at least five entries.
void setGlobals(const QStringList& v) {
    gNetId = v[0];
    gKanyuNo = v[1];
    gAnsyoNo = v[2];
    gP_ArsNo = v[3];
    gLoginMemo = v[4];
}

class frmLoginSetteiTest : public test::DatabaseWindowTest {
protected:
    void SetUp() override {
        DatabaseWindowTest::SetUp();
        // Saved before the redirect so TearDown can point the settings back at the file used
        // outside this fixture.
        oldSettings = SettingsFile();
        SetSettingsFile(folder.file("settings.ini"));
        RegisterIpatForms();
    }

    void TearDown() override {
        // A window closed during the test has already been destroyed, which leaves the QPointer
        // null; only a window still alive is deleted, before the base fixture tears down its
        // state.
        if (form)
            delete form.data();
        DatabaseWindowTest::TearDown();
        SetSettingsFile(oldSettings);
    }

    frmLoginSettei* open() {
        // qobject_cast yields null if ShowForm returns no window or one of another type, and
        // EXPECT_TRUE records that without stopping the test.
        form = qobject_cast<frmLoginSettei*>(ShowForm(form::frmLoginSettei));
        EXPECT_TRUE(form);
        return form;
    }

    template <typename W>
    W* control(const QString& name) const {
        W* w = form->findChild<W*>(name);
        // The failure message carries the missing object name so a renamed control is easy to
        // spot.
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }

    QStringList boxTexts() const {
        QStringList out;
        for (const QString& name : kBoxes)
            out << control<QLineEdit>(name)->text();
        return out;
    }

    // texts is indexed in step with kBoxes, so it needs at least five entries.
    void type(const QStringList& texts) const {
        for (int i = 0; i < kBoxes.size(); ++i)
            control<QLineEdit>(kBoxes[i])->setText(texts[i]);
    }

    void click(const QString& name) const { control<QAbstractButton>(name)->click(); }

    // The window is gone once its deferred deletion ran.
    bool closed() {
        // A closed window is destroyed only when the DeferredDelete events are processed, so they
        // are flushed here before the QPointer is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
    }

    static QStringList stored(const QString& set) {
        LoginInfoRow row;
        // A failed load is reported with the set number, and the row's texts are still returned
        // for comparison.
        EXPECT_TRUE(LoadLoginInfo(set, row)) << "set " << set.toStdString();
        return rowTexts(row);
    }

    test::ScriptedMsgBox boxes;
    QString oldSettings;
    QPointer<frmLoginSettei> form;
};

TEST_F(frmLoginSetteiTest, FirstDisplayShowsTheGlobalsAsTheyAre) {
    // Set 2 holds different text, so the boxes can only match the globals if the first display
    // takes them as they are, untrimmed spaces and the full-width space in the memo included.
    SaveLoginInfo("2", {"STORED", "STORED", "STORED", "STORED", "STORED"});
    gLoginSetNo = "2";
    const QStringList globals{" INETG ", "1234 5678", "0000", "PARS", "ゆうちょ銀行　 "};
    setGlobals(globals);

    open();

    EXPECT_EQ(boxTexts(), globals);
    EXPECT_TRUE(control<QRadioButton>("optLoginSetNo_2")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("optLoginSetNo_1")->isChecked());
    EXPECT_FALSE(form->mLoading);
    EXPECT_EQ(form->windowTitle(), "IPAT情報設定");
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    EXPECT_EQ(control<QLabel>("lblChui")->text(),
              "複数のインターネット投票の契約がある場合は、\n使用するログイン情報を切り替えてください。");
}

TEST_F(frmLoginSetteiTest, SwitchingSetsShowsStoredValuesTrimmed) {
    SaveLoginInfo("1", {" INET1 ", "11111111 ", " 1111", "P1", " 第一銀行 "});
    SaveLoginInfo("2", {"INET2  ", " 22222222", "2222 ", " P2 ", "　第二銀行"});
    const QStringList globals{" INET1 ", "11111111 ", " 1111", "P1", " 第一銀行 "};
    setGlobals(globals);
    open();
    // A snapshot of both stored sets, compared at the end, to show that switching sets reads the
    // table but never writes to it.
    const auto tableBefore = stored("1") + stored("2");

    type({"typed", "typed", "typed", "typed", "typed"});
    click("optLoginSetNo_2");
    EXPECT_EQ(boxTexts(), QStringList({"INET2", "22222222", "2222", "P2", "第二銀行"}));

    type({"typed", "typed", "typed", "typed", "typed"});
    click("optLoginSetNo_1");
    EXPECT_EQ(boxTexts(), QStringList({"INET1", "11111111", "1111", "P1", "第一銀行"}));

    // Switching alone changes neither the globals nor gLoginSetNo, and the "absent" default shows
    // the setting key was never written.
    EXPECT_EQ(globalTexts(), globals);
    EXPECT_EQ(gLoginSetNo, "1");
    EXPECT_EQ(GetSetting("optLoginSetNo", "absent"), "absent");
    EXPECT_EQ(stored("1") + stored("2"), tableBefore);
}

TEST_F(frmLoginSetteiTest, SetWithoutRowShowsEmptyBoxes) {
    SaveLoginInfo("1", {"INET1", "1", "1", "1", "1"});
    setGlobals({"INET1", "1", "1", "1", "1"});
    open();

    click("optLoginSetNo_2");

    // Set 2 has no row, so every box is emptied rather than keeping set 1's text, and the table
    // still has no set 2 row afterwards.
    EXPECT_EQ(boxTexts(), QStringList({"", "", "", "", ""}));
    LoginInfoRow none;
    EXPECT_FALSE(LoadLoginInfo("2", none));
}

TEST_F(frmLoginSetteiTest, SeteiStoresTheChosenSetAsTyped) {
    const QStringList typed{" NEWID ", "87654321", "9999", "", "新生銀行  "};
    // Runs once per set, with the other set holding a marker row, to show that only the chosen set
    // is written and its texts are stored untrimmed, even an empty box.
    for (const QString set : {"1", "2"}) {
        SCOPED_TRACE(set.toStdString());
        // Emptying the table each round keeps the row saved in the first round out of the second.
        DB().execute("DELETE FROM LoginInfo");
        const QString other = set == "1" ? "2" : "1";
        SaveLoginInfo(other, {"OTHER", "OTHER", "OTHER", "OTHER", "OTHER"});
        gLoginSetNo = other;
        open();

        click("optLoginSetNo_" + set);
        type(typed);
        click("cmdSetei");

        EXPECT_TRUE(closed());
        EXPECT_EQ(gLoginSetNo, set);
        EXPECT_EQ(GetSetting("optLoginSetNo"), set);
        EXPECT_EQ(globalTexts(), typed);
        EXPECT_EQ(stored(set), typed);
        EXPECT_EQ(stored(other), QStringList({"OTHER", "OTHER", "OTHER", "OTHER", "OTHER"}));
    }
}

TEST_F(frmLoginSetteiTest, FailedSeteiReportsAndStaysOpen) {
    const QStringList typed{"NEWID", "1", "2", "3", "memo"};
    open();
    // The trigger aborts every insert into LoginInfo, so saving the row fails.
    DB().execute("CREATE TRIGGER refuse BEFORE INSERT ON LoginInfo BEGIN SELECT RAISE(ABORT, 'x'); END");
    boxes.expect();

    click("optLoginSetNo_2");
    type(typed);
    click("cmdSetei");

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "エラーメッセージ");
    EXPECT_FALSE(closed());
    EXPECT_TRUE(form->isVisible());
    // The row was not written, yet gLoginSetNo, the saved setting and the globals already hold the
    // new values, so these are set before the table write is attempted.
    EXPECT_EQ(gLoginSetNo, "2");
    EXPECT_EQ(GetSetting("optLoginSetNo"), "2");
    EXPECT_EQ(globalTexts(), typed);
    LoginInfoRow none;
    EXPECT_FALSE(LoadLoginInfo("2", none));
}

TEST_F(frmLoginSetteiTest, PinIsNeverShown) {
    gAnsyoNo = "1234";
    open();
    auto* pin = control<QLineEdit>("txtAnsyoNo");

    // Password echo shows one asterisk per character, so "1234" displays as "****", and QLineEdit
    // does not copy in that mode, so the clipboard keeps "before".
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pin->displayText(), "****");
    EXPECT_TRUE(pin->toolTip().isEmpty());
    QApplication::clipboard()->setText("before");
    pin->selectAll();
    pin->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST_F(frmLoginSetteiTest, CloseStoresNothing) {
    setGlobals({"G1", "G2", "G3", "G4", "G5"});
    open();

    click("optLoginSetNo_2");
    type({"T1", "T2", "T3", "T4", "T5"});
    click("cmdClose");

    EXPECT_TRUE(closed());
    EXPECT_EQ(globalTexts(), QStringList({"G1", "G2", "G3", "G4", "G5"}));
    EXPECT_EQ(gLoginSetNo, "1");
    EXPECT_EQ(GetSetting("optLoginSetNo", "absent"), "absent");
    // No row was saved before the window opened, so a count of zero shows that closing wrote
    // nothing.
    EXPECT_EQ(DB().scalar("SELECT count(*) FROM LoginInfo").toInt(), 0);
}

TEST_F(frmLoginSetteiTest, ClosingEnablesTheMainForms) {
    // The three ways the window can close: the two command buttons and the window's own close.
    const struct {
        const char* name;
        std::function<void()> close;
    } ways[] = {
        {"閉じる", [this] { click("cmdClose"); }},
        {"設定", [this] { click("cmdSetei"); }},
        {"close box", [this] { form->close(); }},
    };
    auto bangumi = std::make_unique<QWidget>();
    auto bunseki = std::make_unique<QWidget>();
    // Plain widgets registered under the two main form names, so the test can see opening the
    // window disable them and closing it enable them again.
    TrackForm(bangumi.get(), form::frmBangumi);
    TrackForm(bunseki.get(), form::frmBunseki);
    // Without this, closing the tracked widgets could delete them under the unique_ptrs that own
    // them.
    bangumi->setAttribute(Qt::WA_DeleteOnClose, false);
    bunseki->setAttribute(Qt::WA_DeleteOnClose, false);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        open();
        EXPECT_FALSE(bangumi->isEnabled());
        EXPECT_FALSE(bunseki->isEnabled());

        way.close();

        EXPECT_TRUE(closed());
        EXPECT_TRUE(bangumi->isEnabled());
        EXPECT_TRUE(bunseki->isEnabled());
    }
}

}  // namespace
}  // namespace koravel
