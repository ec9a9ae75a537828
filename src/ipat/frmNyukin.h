#pragma once

#include "ipat/IpatAccountRun.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace koravel {

// The deposit instruction of an instant-deposit account: an amount drawn from the bank.
class frmNyukin : public QWidget {
    Q_OBJECT

public:
    explicit frmNyukin(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;  // "（※即パットのみです）"
    QLabel* Label2 = nullptr;  // "入金額"
    QLineEdit* txtNyuykinGaku = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdNyukin = nullptr;
    QPushButton* cmdClose = nullptr;

    IpatAccountRun& ipatRun() { return run_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void cmdNyukin_Click();
    void deposit(const IpatHosts& hosts, qint64 yen);

    IpatAccountRun run_;
};

// The settlement instruction: the betting account paid out to the bank.
class frmSeisan : public QWidget {
    Q_OBJECT

public:
    explicit frmSeisan(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;  // "（※即パットのみです）"
    QLabel* Label2 = nullptr;  // "精算指示を行います"
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdSeisan = nullptr;
    QPushButton* cmdClose = nullptr;

    IpatAccountRun& ipatRun() { return run_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void settle(const IpatHosts& hosts);

    IpatAccountRun run_;
};

}  // namespace koravel
