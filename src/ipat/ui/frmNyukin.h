#pragma once

#include "ipat/ui/AccountControls.h"
#include "ipat/IpatAccountRun.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace koravel {

// What both instruction windows have: "（※即パットのみです）" over a caption of their own, the
// progress of the run, a close button, and no closing while the run waits for the site.
class IpatInstructionWindow : public QWidget {
public:
    QLabel* Label1 = nullptr;  // "（※即パットのみです）"
    QLabel* Label2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdClose = nullptr;

    IpatAccountRun& ipatRun() { return run_; }

protected:
    IpatInstructionWindow(QWidget* parent, const QString& name, const QString& caption, int progressMax);
    void closeEvent(QCloseEvent* event) override;

    AccountControls controls_{this};
    IpatAccountRun run_;
};

// The deposit instruction of an instant-deposit account: an amount drawn from the bank.
class frmNyukin : public IpatInstructionWindow {
    Q_OBJECT

public:
    explicit frmNyukin(QWidget* parent = nullptr);

    QLineEdit* txtNyuykinGaku = nullptr;  // beside Label2 "入金額"
    QPushButton* cmdNyukin = nullptr;

private:
    void Form_Load();
    void cmdNyukin_Click();
    void deposit(const IpatHosts& hosts, qint64 yen);
};

// The settlement instruction: the betting account paid out to the bank. Label2 reads
// "精算指示を行います".
class frmSeisan : public IpatInstructionWindow {
    Q_OBJECT

public:
    explicit frmSeisan(QWidget* parent = nullptr);

    QPushButton* cmdSeisan = nullptr;

private:
    void Form_Load();
    void settle(const IpatHosts& hosts);
};

}  // namespace koravel
