#pragma once

#include "ipat/ui/AccountControls.h"
#include "ipat/IpatAccountRun.h"
#include "ipat/Zandaka.h"

#include <QWidget>
#include <array>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace koravel {

// The balance inquiry: the figures of the last inquiry, a refresh from the site, a clear.
class frmZandaka : public QWidget {
    Q_OBJECT

public:
    explicit frmZandaka(QWidget* parent = nullptr);

    std::array<QLabel*, kZandakaRows> lblinfoTitle{};
    std::array<QLabel*, kZandakaRows> lblInfoValue{};
    QLabel* lblBackTitle = nullptr;
    QLabel* lblBackValue = nullptr;
    std::array<QFrame*, 3> LineTate{};
    std::array<QFrame*, 9> LineYoko{};
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdClose = nullptr;

    // The stored figures into the value column.
    void ShowZandaka();
    // The figures shown, as the one stored row.
    void SaveZandaka();

    IpatAccountRun& ipatRun() { return run_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void cmdRefresh_Click();
    void cmdClear_Click();
    void refresh(const IpatHosts& hosts);
    void showFigures(const std::array<QString, kZandakaRows>& figures);
    std::array<QString, kZandakaRows> shownFigures() const;

    AccountControls controls_{this};
    IpatAccountRun run_;
};

}  // namespace koravel
