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
    // What the start is doing while it makes the user wait; empty when nothing.
    QLabel* lblMsg;

    void ShowMessage(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace koravel
