#pragma once

#include "analysis/ui/GraphChart.h"

#include <array>

class QPushButton;
class QRadioButton;

namespace koravel {

// オッズグラフ: the odds of the bet type chosen on the analysis screen from the lowest
// to the highest, as odds or as the vote share they imply.
class frmGra : public GraphWindow {
    Q_OBJECT
public:
    explicit frmGra(QWidget* parent = nullptr);

    std::array<QRadioButton*, 2> optY{};  // 0 "オッズ", 1 "得票率"
    GraphChart* MSChart1;
    QPushButton* cmdClose;

    void optY_Click(int index);

private:
    void Form_Load();
};

}  // namespace koravel
