#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace koravel {

// The IPAT login settings: which of the two login sets is used, and its credentials.
class frmLoginSettei : public QWidget {
    Q_OBJECT

public:
    explicit frmLoginSettei(QWidget* parent = nullptr);

    QGroupBox* fraLoginSetNo = nullptr;
    std::array<QRadioButton*, 2> optLoginSetNo{};  // index 1 and 2 at [0] and [1]
    QLabel* lblKome = nullptr;
    QLabel* lblChui = nullptr;
    QLabel* lblNetId = nullptr;
    QLineEdit* txtNetId = nullptr;
    QLabel* lblKanyuNo = nullptr;
    QLineEdit* txtKanyuNo = nullptr;
    QLabel* lblAnsyoNo = nullptr;
    QLineEdit* txtAnsyoNo = nullptr;
    QLabel* lblP_ArsNo = nullptr;
    QLineEdit* txtP_ArsNo = nullptr;
    QLabel* lblLoginMemo = nullptr;
    QLineEdit* txtLoginMemo = nullptr;
    QPushButton* cmdSetei = nullptr;
    QPushButton* cmdClose = nullptr;

    // Set while the window fills itself; the option handler does nothing then.
    bool mLoading = false;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void Form_Load();
    void optLoginSetNo_Click(int index);
    void cmdSetei_Click();
    void cmdClose_Click();
    void fillBoxes(const QString& netId, const QString& kanyuNo, const QString& ansyoNo, const QString& pArsNo,
                   const QString& loginMemo);
};

}  // namespace koravel
