/*
 * Declares the race-list window, a QWidget that also serves as the JVWindow through which import
 * code shows text and progress and re-enables the controls. The controls are public pointers. The
 * race grid sits in arrays of kRows + 1, so row numbers 1 to kRows index them directly. The
 * handlers are the entry points the controls call. Between those calls the window owns its JVLink
 * and keeps the loaded race list, the selected course code and the schedule days.
 */
#pragma once

#include "platform/ui/Kit.h"
#include "racedata/JVMessage.h"
#include "racedata/RaceList.h"

#include <QVector>
#include <QWidget>
#include <array>
#include <memory>

// Declared only, so this header needs no extra Qt includes for members held by pointer.
class QProgressBar;
class QScrollBar;
class QTimer;

namespace koravel {

class JVLink;

// The race list: a meeting day's races with their deadlines, the import
// commands, and the way into the analysis screen.
class frmBangumi : public QWidget, public JVWindow {
    Q_OBJECT
public:
    static constexpr int kRows = 15;

    explicit frmBangumi(QWidget* parent = nullptr);
    // Declared out of line because destroying the unique_ptr to JVLink needs JVLink complete,
    // which it is only where the destructor is defined.
    ~frmBangumi() override;

    // Handlers, as the controls call them.
    void cboYear_Click();
    void cboMMDD_Click();
    void optJyoCD_Click(int index);
    void cmdYomikomi_Click(int index);
    void cmdYSCH_Click();
    void cmdSaishin_Click();
    void cmdClose_Click();
    void VScroll1_Change();
    void Timer1_Timer();

    void LayoutRaceGrid();
    void LoadKaisaibiList();
    void LoadJyoOptions();
    void LoadRaceList();
    void ShowRaceList();
    void SetControlsEnabled(bool enabled);

    // A reference to the member itself, so it follows later reloads of the list and lives as long
    // as the window.
    const QVector<RaceListRec>& raceList() const { return mRaceList; }
    QString selectedJyoCD() const { return mSelJyoCD; }
    // Requires JVLink1 to hold a link, since it is dereferenced directly.
    JVLink& jvLink() { return *JVLink1; }

    // JVWindow
    void setText(const QString& text) override;
    QString text() const override;
    void showProgress(int maximum) override;
    void setProgress(int value) override;
    void hideProgress() override;
    void enableControls() override { SetControlsEnabled(true); }

    QLabel* Image1;
    QGroupBox* fraKaisaibi;
    QComboBox* cboYear;
    QComboBox* cboMMDD;
    QPushButton* cmdYSCH;
    QGroupBox* fraJyo;
    QVector<QPushButton*> optJyoCD;
    QLabel* lblBackTitle;
    QLabel* lblBackBody;
    std::array<QLabel*, kRows + 1> lblKaisaijyo{};
    QLabel* lblYomikomi;
    std::array<QLabel*, kRows + 1> lblRaceNo{};
    std::array<QLabel*, kRows + 1> lblRaceName{};
    std::array<QLabel*, kRows + 1> lblDewaShimekiri{};
    std::array<QPushButton*, kRows + 1> cmdYomikomi{};  // 1 to 15
    QVector<QFrame*> LineTate;
    QVector<QFrame*> LineYoko;
    QScrollBar* VScroll1;
    QLabel* lblMsg;
    QProgressBar* ProgressBar1;
    QCheckBox* chkOddsGet;
    QCheckBox* chkJKOddsGet;
    QPushButton* cmdSaishin;
    QPushButton* cmdClose;
    QTimer* Timer1;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The controls by area of the window, then what they run.
    void createDayChoice();
    void createRaceGrid();
    void createCommands();
    void connectHandlers();
    void Form_Load();
    void fillDays(const QString& year);
    void setJyoButtons(const QVector<ScheduleJyo>& courses);
    void runImport(const std::function<void()>& body);

    std::unique_ptr<JVLink> JVLink1;
    QVector<RaceListRec> mRaceList;
    QStringList mJyoCDList;
    QString mSelJyoCD = QStringLiteral("00");
    bool mLoading = false;  // set while Load fills the lists; their handlers do nothing then
    bool mImporting = false;
    bool mCloseWhenDone = false;
    QVector<ScheduleDay> mDays;
};

void RegisterRaceDataForms();

}  // namespace koravel
