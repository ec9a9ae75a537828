/*
 * Declares the version window, its title and version labels, its OK button, and the close handler
 * that enables the main windows again.
 */
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace koravel {

// The version window.
class frmAbout : public QWidget {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
};

}  // namespace koravel
