#pragma once

#include "shell/RaceKey.h"

#include <QDialog>
#include <QString>
#include <array>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;

namespace koravel {

// 予想買目展開: the quinella, exacta or trio combinations of the V7 picks, listed and
// appended to the allocation table.
class frmMarkYoso : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 56;

    explicit frmMarkYoso(QWidget* owner = nullptr);

    std::array<QRadioButton*, 3> optYosoKachishiki{};
    // The list rows, 1-based ([0] unused).
    std::array<QLabel*, kRows + 1> lblKaime1Chaku{}, lblKigo1{}, lblKaime2Chaku{}, lblKigo2{}, lblKaime3Chaku{};
    QPushButton* cmdKaimeClear;
    QPushButton* cmdTenkai;
    QPushButton* cmdClose;

    // The combination codes listed, in list order.
    std::vector<QString> mYosoKaime;

    void ShowYosoKaime(int kind);
    void optYosoKachishiki_Click(int kind);
    void cmdTenkai_Click();
    void cmdKaimeClear_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    int chosenKind() const;

    RaceKey mRace;  // the race of the table, taken at Load
};

// Opens the window modal over the main window; returns when it has closed.
void ShowMarkYoso();

}  // namespace koravel
