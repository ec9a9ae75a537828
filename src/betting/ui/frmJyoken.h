#pragma once

#include "shell/RaceKey.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace koravel {

// 買目条件指定: builds combinations of the current race by box, wheel, formation or a
// range of popularity, odds or data-mining ranks and appends them to the allocation table.
class frmJyoken : public QWidget {
    Q_OBJECT
public:
    static constexpr int kUma = 18;
    static constexpr int kPatterns = 6;

    explicit frmJyoken(QWidget* parent = nullptr);

    // Controls, 1-based as the window names them ([0] unused).
    QGroupBox* fraPattern;
    std::array<QRadioButton*, kPatterns + 1> optPattern{};
    QGroupBox* fraKachishiki;
    std::array<QRadioButton*, 9> optKachishiki{};

    QGroupBox* fraBox;
    std::array<QLabel*, kUma + 1> lblBoxUmaBan{}, lblBoxBamei{};
    std::array<QCheckBox*, kUma + 1> chkNo{};
    QGroupBox* fraNagashi;
    std::array<QLabel*, kUma + 1> lblNagashiUmaBan{}, lblNagashiBamei{};
    std::array<QCheckBox*, kUma + 1> chkNagashiNo{};
    QGroupBox* fraChakuJyunShiteiBox;
    std::array<QLabel*, kUma + 1> lblChakujyunUmaBan{}, lblChakujyunBamei{};
    std::array<QCheckBox*, kUma + 1> chkTNo1{}, chkTNo2{}, chkTNo3{};
    QLabel* lbl1chaku;
    QLabel* lbl2chaku;
    QLabel* lbl3chaku;

    QGroupBox* fraNinkiHani;
    QComboBox* cboNinkiFrom;
    QComboBox* cboNinkiTo;
    QGroupBox* fraOddsHani;
    QComboBox* cboOddFrom;
    QComboBox* cboOddTo;
    QGroupBox* fraDMHani;
    QComboBox* cboDMFrom;
    QComboBox* cboDMTo;

    QPushButton* cmdKaimeClear;
    QPushButton* cmdOK;
    QPushButton* cmdClose;

    // The race's starters and which bet types it has odds of.
    int mUmaSuu = 0;
    std::array<int, 9> mOddsUmu{};

    void optPattern_Click(int p);
    void optKachishiki_Click(int t);
    void cmdOK_Click();
    void cmdKaimeClear_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    QGroupBox* frameOf(int pattern) const;
    int chosenPattern() const;
    int chosenKachishiki() const;
    void fillNinki(int t);
    void fillOdds(int t);
    void fillDM(int t);
    void setHeads(int t);
    void showThirdColumn(bool shown);

    RaceKey mRace;                        // the race of the table, taken at Load
    std::array<bool, kUma + 1> mShown{};  // the row of a starter is shown
};

}  // namespace koravel
