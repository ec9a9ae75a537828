#pragma once

#include "updater/Update.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace koravel {

// The updater's window: runs the update when it loads, shows each step and
// the result, and restarts the main program on OK.
class frmKoravel2vu : public QWidget, public UpdateView {
    Q_OBJECT
public:
    explicit frmKoravel2vu(QWidget* parent = nullptr);

    // The whole update. After DownloadFailed the box has been shown and the
    // window is closed; after Result the window waits for OK.
    Update::End Form_Load(const UpdateSetup& setup);
    void cmdOK_Click();

    void setMessage(const QString& text) override;
    void advance() override;
    void finish() override;

    QLabel* lblMsg;
    QProgressBar* ProgressBar1;
    QLabel* Image1;
    QPushButton* cmdOK;
    QTimer* Timer1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString programFolder_;
    bool running_ = false;
};

}  // namespace koravel
