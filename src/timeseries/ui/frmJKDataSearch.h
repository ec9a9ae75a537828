#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace koravel {

class JKOddsGrid;

// The time-series sheet of the current race for a last odds time the user may
// type; fills the candidate source list gKohoUmaHyo.
class frmJKDataSearch : public QWidget {
    Q_OBJECT

public:
    explicit frmJKDataSearch(QWidget* parent = nullptr);

    QLabel* lblJikan = nullptr;
    QLineEdit* txtHH = nullptr;
    QLabel* lblColon = nullptr;
    QLineEdit* txtMM = nullptr;
    QPushButton* cmdHyoji = nullptr;
    QPushButton* cmdJyken = nullptr;
    QTableView* flxJKOddsData = nullptr;
    JKOddsGrid* grid() const { return mGrid; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void ShowJKSearchData();
    void cmdHyoji_Click();
    void cmdJyken_Click();
    void enableJyken();

    JKOddsGrid* mGrid = nullptr;
};

}  // namespace koravel
