#pragma once

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace koravel {

// 調整ｵｯｽﾞ設定: the reduction percentage of the adjusted odds (setting "cboChoseiPer").
class frmChosei : public QWidget {
    Q_OBJECT
public:
    explicit frmChosei(QWidget* parent = nullptr);

    std::array<QLabel*, 5> Label{};  // the fixed texts, top to bottom
    QComboBox* cboChoseiPer;
    QPushButton* cmdSetei;
    QPushButton* cmdClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void cmdSetei_Click();
};

}  // namespace koravel
