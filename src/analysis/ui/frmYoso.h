#pragma once

#include "analysis/ui/GraphChart.h"

class QGroupBox;
class QPushButton;

namespace koravel {

// 期待値: each horse's first- and second-place expectation from the exacta odds.
class frmYoso : public GraphWindow {
    Q_OBJECT
public:
    explicit frmYoso(QWidget* parent = nullptr);

    QGroupBox* Frame2;
    GraphChart* MSChart4;  // first place
    GraphChart* MSChart5;  // second place
    QPushButton* cmdClose;

private:
    void Form_Load();
};

}  // namespace koravel
