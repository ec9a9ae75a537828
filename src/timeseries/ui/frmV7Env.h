#pragma once

#include "timeseries/V7.h"

#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace koravel {

// "V7&頭候補の環境設定": the V7's first odds time and, per race number, its
// last odds time as a fixed time of day or a time before post. Reads and
// writes the settings only; "設定" stores, "閉じる" and the close box do not.
class frmV7Env : public QDialog {
    Q_OBJECT
public:
    explicit frmV7Env(QWidget* parent = nullptr);
    ~frmV7Env() override;

    // Race i at index i (index 0 unused).
    using RaceLists = std::array<QComboBox*, kV7Races + 1>;
    using RaceLabels = std::array<QLabel*, kV7Races + 1>;

    QGroupBox* fraV7_1;
    QComboBox* cboV7_1_HH;
    QComboBox* cboV7_1_MM;
    QGroupBox* fraV7_3;
    std::array<QRadioButton*, 2> cboV7_3_Kbn{};
    RaceLabels lblRaceNo_K0{}, lblRaceNo_K1{};
    RaceLists cboV7_3_HH_K0{}, cboV7_3_MM_K0{}, cboV7_3_HH_K1{}, cboV7_3_MM_K1{};
    QPushButton* cmdInit;
    QPushButton* cmdSetei;
    QPushButton* cmdClose;

    void cboV7_3_Kbn_Click(int index);
    void cmdSetei_Click();
    void cmdInit_Click();
    void cmdClose_Click();

    void done(int result) override;

private:
    void createControls();
    void Form_Load();
    void showSettings(const V7Settings& settings);
    void enableMainForms();

    bool mMainFormsOff = false;
};

}  // namespace koravel
