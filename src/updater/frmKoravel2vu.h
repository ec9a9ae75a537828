#pragma once

#include <QWidget>

class QLabel;

namespace koravel {

// The updater's window.
class frmKoravel2vu : public QWidget {
    Q_OBJECT
public:
    explicit frmKoravel2vu(QWidget* parent = nullptr);

    QLabel* lblMsg;
};

}  // namespace koravel
