/*
 * Checks that the folder settings dialog opened by JVSetUIProperties shows the current folders and
 * that each of its buttons leaves the right folders, both in the object and in the settings file.
 * The fixture builds a FolderJVLink over data and remote folders inside a temporary directory. The
 * test points the global settings file into that directory and installs a modal driver that
 * receives each modal dialog and returns its result. It answers the folder chooser at once; for
 * the settings dialog it checks layout and texts, edits the fields and presses one button.
 */
#include "platform/jvlink/FolderJVLink.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace koravel;

namespace {

class FolderJVLinkTest : public ::testing::Test {
protected:
    void SetUp() override { jv.JVInit(QStringLiteral("UNKNOWN")); }

    QString dataPath() const { return tmp.path() + QStringLiteral("/data"); }
    QString remotePath() const { return tmp.path() + QStringLiteral("/remote"); }

    QTemporaryDir tmp;
    // Built from the same two paths that dataPath and remotePath return, which the dialog must
    // show first; tmp is declared before jv, so the directory exists before jv's initializer reads
    // its path.
    FolderJVLink jv{tmp.path() + QStringLiteral("/data"), tmp.path() + QStringLiteral("/remote")};
};

}  // namespace

TEST_F(FolderJVLinkTest, SettingsChooseTheFolders) {
    // The global settings file is swapped for one in the temporary directory and set back at the
    // end, so the test reads and writes only its own settings.
    const QString oldSettings = SettingsFile();
    SetSettingsFile(tmp.path() + QStringLiteral("/settings.ini"));

    // With a settings file that holds nothing yet, FromSettings falls back to JVData under the
    // given base and an empty remote folder.
    auto fromDefaults = FolderJVLink::FromSettings(QStringLiteral("/opt/koravel"));
    EXPECT_EQ(fromDefaults->dataFolder(), "/opt/koravel/JVData");
    EXPECT_EQ(fromDefaults->remoteFolder(), "");

    const QString chosen = tmp.path() + QStringLiteral("/chosen");
    ASSERT_TRUE(QDir().mkpath(chosen));
    const struct {
        const char* button;
        QString data;
        QString remote;
    } cases[] = {
        {"cmdCancel", dataPath(), remotePath()},
        {"cmdOK", chosen, QStringLiteral("/srv/jv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        QStringList titles;
        SetModalDriver([&](QDialog& d) {
            titles << d.windowTitle();
            // The chooser opened by the browse button is accepted at once with the chosen
            // directory, so pressing that button fills the data field with that directory.
            if (auto* chooser = qobject_cast<QFileDialog*>(&d)) {
                chooser->setDirectory(chosen);
                static_cast<QDialog*>(chooser)->accept();
                return chooser->result();
            }
            // Shown so the layouts give every control its real geometry before it is compared with
            // its size hint.
            d.show();
            for (QWidget* w : d.findChildren<QWidget*>()) {
                if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w)) {
                    EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
                    EXPECT_GE(w->height(), w->sizeHint().height()) << w->objectName().toStdString();
                }
            }
            QStringList labels;
            for (QLabel* l : d.findChildren<QLabel*>())
                labels << l->text();
            EXPECT_EQ(labels, QStringList({"データフォルダ", "配信元フォルダ（任意）"}));
            auto* txtData = d.findChild<QLineEdit*>("txtDataFolder");
            auto* txtRemote = d.findChild<QLineEdit*>("txtRemoteFolder");
            auto* cmdOK = d.findChild<QPushButton*>("cmdOK");
            auto* cmdCancel = d.findChild<QPushButton*>("cmdCancel");
            if (!txtData || !txtRemote || !cmdOK || !cmdCancel) {
                ADD_FAILURE() << "controls missing";
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(cmdOK->text(), "OK");
            EXPECT_EQ(cmdCancel->text(), "キャンセル");
            EXPECT_EQ(txtData->text(), dataPath());
            EXPECT_EQ(txtRemote->text(), remotePath());
            // Emptying the data field must disable OK; the browse button then refills it through
            // the chooser and enables OK again.
            txtData->clear();
            EXPECT_FALSE(cmdOK->isEnabled());
            d.findChild<QPushButton*>("cmdDataFolder")->click();
            EXPECT_TRUE(cmdOK->isEnabled());
            // Padded with spaces: after OK the remote folder is expected as "/srv/jv", so the text
            // is trimmed when it is taken.
            txtRemote->setText(" /srv/jv ");
            d.findChild<QPushButton*>(c.button)->click();
            return d.result();
        });
        EXPECT_EQ(jv.JVSetUIProperties(), 0);
        // Cleared before the checks, because the callback captures this iteration's locals and
        // must not answer a later modal dialog.
        SetModalDriver(nullptr);

        EXPECT_EQ(titles, QStringList({"JV-Link設定", "フォルダの選択"}));
        EXPECT_EQ(jv.dataFolder(), c.data);
        EXPECT_EQ(jv.remoteFolder(), c.remote);
        // A fresh object shows what was saved: after Cancel the defaults are read again, and after
        // OK the chosen and trimmed folders are read.
        auto fromSettings = FolderJVLink::FromSettings(QStringLiteral("/opt/koravel"));
        EXPECT_EQ(fromSettings->dataFolder(), c.button == std::string("cmdOK") ? chosen : "/opt/koravel/JVData");
        EXPECT_EQ(fromSettings->remoteFolder(), c.button == std::string("cmdOK") ? c.remote : "");
    }
    SetSettingsFile(oldSettings);
}
