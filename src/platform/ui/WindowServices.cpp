/*
 * Provides the windowed versions of the message-box, user-browser and JV-Link folders services,
 * and installs them. Message boxes turn a VB-style style word into a QMessageBox's icon and
 * buttons, and map the button pressed back to a VB result. Installation hands out the addresses of
 * function-local statics, which live for the rest of the program.
 */
#include "platform/ui/WindowServices.h"

#include "platform/ui/FolderJVLinkDialog.h"
#include "platform/sys/UserBrowser.h"
#include "platform/ui/Looks.h"
#include "platform/prompt/MsgBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace koravel {

namespace {

class RealMessageBoxes : public MessageBoxes {
public:
    MsgResult show(const QString& text, unsigned style, const QString& title) override {
        // Parented to the active window, if there is one, so it opens over that window.
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(title);
        box.setText(LabelText(text));
        // Any icon bits other than the four known values leave the box without an icon.
        switch (style & kMsgIconMask) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        // Any other button set, OK-only included, shows a single OK button.
        switch (style & kMsgButtonMask) {
        case vbYesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
            box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
            break;
        case vbOKCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        }
        if (style & vbMsgBoxSetForeground) {
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
            // The box is not yet shown here, so raising and activating wait until exec has started
            // its event loop. The lambda holds the box by reference, but it is tied to the box and
            // cannot outlive it.
            QTimer::singleShot(0, &box, [&box] {
                box.raise();
                box.activateWindow();
            });
        }
        // Any other result, OK included, reads as vbOK.
        switch (box.exec()) {
        case QMessageBox::Yes: return vbYes;
        case QMessageBox::No: return vbNo;
        case QMessageBox::Cancel: return vbCancel;
        default: return vbOK;
        }
    }
};

class DesktopBrowser : public UserBrowser {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

}  // namespace

void InstallWindowServices() {
    static RealMessageBoxes boxes;
    static DesktopBrowser browser;
    static FolderJVLinkDialog jvlinkSettings;
    // A second call installs the same objects again.
    InstallMessageBoxes(&boxes);
    InstallUserBrowser(&browser);
    InstallJVFoldersDialog(&jvlinkSettings);
}

}  // namespace koravel
