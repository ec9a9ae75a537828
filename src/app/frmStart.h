#pragma once

#include <QWidget>

class QLabel;

namespace koravel {

// The splash window shown while the program starts.
class frmStart : public QWidget {
    Q_OBJECT
public:
    explicit frmStart(QWidget* parent = nullptr);

    QLabel* lblVersion;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace koravel
