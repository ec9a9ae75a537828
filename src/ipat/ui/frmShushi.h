#pragma once

#include "ipat/ShushiHyo.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace koravel {

// The income and expenditure ledgers: records the analysis screen's race into
// the chosen ledger, or, opened to fetch the loss, hands the ledger's
// accumulated loss to the loss-recovery method.
class frmShushi : public QWidget {
    Q_OBJECT

public:
    explicit frmShushi(QWidget* parent = nullptr);

    static constexpr int kLines = 15;

    QComboBox* cboShushiNo = nullptr;
    QScrollBar* VScroll = nullptr;
    // Index 1 to 15 at [0] to [14].
    std::array<QLabel*, kLines> lblNo{}, lblDate{}, lblKyoteijyoName{}, lblRaceNo{}, lblKonyuTensu{}, lblToshiKin{},
        lblHaraimodoshi{}, lblShushiKin{};
    std::array<QPushButton*, kLines> cmdDel{};
    QLabel* lblTotalToshikin = nullptr;
    QLabel* lblTotalHaraimodoshi = nullptr;
    QLabel* lblShushi = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdRecord = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdClose = nullptr;

    // The chosen ledger in row order.
    const ShushiRows& rows() const { return mShushiRows; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void createControls();
    void Form_Load();
    int ledger() const;
    void cboShushiNo_Click();
    void cmdRecord_Click();
    void cmdDel_Click(int line);
    void cmdClear_Click();
    void cmdOK_Click();
    void LoadShushiHyo();
    // Writes `rows` as the ledger; the window takes them only once they are stored.
    void SaveShushiHyo(ShushiRows rows);
    void ShowShushiHyo();

    ShushiRows mShushiRows;
    bool mLostGet = false;
    // The chosen ledger; 0 before the list names one.
    int mLedger = 0;
    // False while the chosen ledger's rows could not be read: none is shown and
    // nothing but "クリア" writes it.
    bool mRead = false;
};

}  // namespace koravel
