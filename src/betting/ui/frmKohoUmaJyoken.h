#pragma once

#include "betting/KohoUma.h"
#include "shell/RaceKey.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace koravel {

// 候補馬抽出: picks head and partner candidates of the search window's race by
// conditions on the sheet's columns and expands their combinations into the
// allocation table.
class frmKohoUmaJyoken : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLines = 18;

    explicit frmKohoUmaJyoken(QWidget* owner = nullptr);

    // Condition rows 0 to 33; suffix 1 the heads, 2 the partners.
    std::array<QCheckBox*, kKohoRows> chk1{}, chk2{};
    std::array<QLineEdit*, kKohoRows> txtValue1{}, txtValue2{};
    std::array<QComboBox*, kKohoRows> cboIjyuIka1{}, cboIjyuIka2{};
    std::array<QComboBox*, kKohoRows> cboJyoken1{}, cboJyoken2{};
    // Candidate columns, lines 1 to 18 ([0] unused).
    QLabel* lblKohoUmaban1;
    QLabel* lblKohoUmaban2;
    std::array<QLabel*, kLines + 1> lblUmaban1{}, lblUmaban2{};
    std::array<QLabel*, kLines + 1> lblBackUmaban1{}, lblBackUmaban2{};
    std::array<QLabel*, kKohoLists> lblKaime{};
    std::array<QListWidget*, kKohoLists> lstKaime{};
    std::array<QPushButton*, kKohoLists> cmdTenkai{};
    QPushButton* cmdOK;
    QPushButton* cmdClose;

    void cmdOK_Click();
    void cmdTenkai_Click(int g);

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void chk_Click(int side, int i);
    void clearResult();
    void saveSettings();
    KohoJyokenSide readSide(int side) const;
    void showCandidates(int side, const std::vector<int>& horses);

    RaceKey mRace;  // the race of the allocation table, taken at Load
};

// Opens the window modally over the main window.
void ShowKohoUmaJyoken();

}  // namespace koravel
