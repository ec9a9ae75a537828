#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace koravel {

// 購入金額変更: the amount of one row of the allocation table (gKaimeIndex, gKonyuKin).
class frmKin : public QWidget {
    Q_OBJECT
public:
    explicit frmKin(QWidget* parent = nullptr);

    QLabel* lblKingaku;
    QComboBox* cboKingaku;
    QPushButton* cmdOK;
    QPushButton* cmdClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void cmdOK_Click();
};

}  // namespace koravel
