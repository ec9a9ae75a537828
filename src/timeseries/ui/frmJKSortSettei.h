#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace koravel {

// "表示順設定": the sort column, value kind and direction of the analysis
// screen's time-series grid, stored in the settings on "設定".
class frmJKSortSettei : public QDialog {
    Q_OBJECT
public:
    explicit frmJKSortSettei(QWidget* parent = nullptr);

    QComboBox* cboSortItem;
    QComboBox* cboSortKbn1;
    QComboBox* cboSortKbn2;
    QPushButton* cmdSetei;
    QPushButton* cmdClose;

    void cmdSetei_Click();
    void cmdClose_Click();

private:
    void Form_Load();
};

}  // namespace koravel
