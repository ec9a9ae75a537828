#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace koravel {

// The database optimisation: file and drive sizes, compaction, and the emptying of the data tables.
class frmMDBSaiteki : public QWidget {
    Q_OBJECT
public:
    explicit frmMDBSaiteki(QWidget* parent = nullptr);

    QLabel* lblMsg = nullptr;
    QCheckBox* chkIni = nullptr;
    std::array<QLabel*, 4> lblSizeTitle{};
    std::array<QLabel*, 4> lblSize{};
    std::array<QFrame*, 4> Line{};
    QPushButton* cmdSaiteki = nullptr;
    QPushButton* cmdClose = nullptr;

    void ShowMDBSize();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void cmdSaiteki_Click();
    void setButtonsEnabled(bool on);

    bool compacting_ = false;  // the window stays while the file is replaced
};

// "1,234 KB": bytes / 1024, rounded, with thousands separators.
QString KBText(qint64 bytes);

}  // namespace koravel
