#pragma once

#include <QWidget>
#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace koravel {

class JVLink;

// The environment settings: retention, the trio and trifecta odds import, the
// time-series odds times, and JV-Link's own settings dialog.
class frmEnv : public QWidget {
    Q_OBJECT
public:
    explicit frmEnv(QWidget* parent = nullptr);
    ~frmEnv() override;

    QGroupBox* fraSaveKikan = nullptr;
    QComboBox* cboSaveKikan = nullptr;
    QLabel* lblNichikan = nullptr;
    QLabel* lblKome2 = nullptr;
    QLabel* lblChui2 = nullptr;
    QGroupBox* fraJVLink = nullptr;
    QPushButton* cmdJVLink = nullptr;
    QGroupBox* fra3Get = nullptr;
    std::array<QRadioButton*, 2> opt3Get{};
    QGroupBox* fraJK1 = nullptr;
    QComboBox* cboJK_HH = nullptr;
    QLabel* lblJi = nullptr;
    QComboBox* cboJK_MM = nullptr;
    QLabel* lblFun = nullptr;
    QLabel* lblSuisho = nullptr;
    QGroupBox* fraJK3 = nullptr;
    QLabel* lblHasso = nullptr;
    QComboBox* cboJK_3_MM = nullptr;
    QLabel* lblFunMae = nullptr;
    QPushButton* cmdSetei = nullptr;
    QPushButton* cmdClose = nullptr;

    std::unique_ptr<JVLink> JVLink1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void Form_Load();
    void cmdSetei_Click();
    void cmdJVLink_Click();
};

// The list position a stored number takes in a list of `first` .. `last`, or that of
// `fallback` when the stored text is no number of the list.
int StoredListIndex(const QString& stored, int first, int last, int fallback);

}  // namespace koravel
