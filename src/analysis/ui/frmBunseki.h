#pragma once

#include "analysis/ui/BunsekiParts.h"
#include "analysis/RaceKey.h"
#include "platform/ui/Kit.h"
#include "timeseries/JKOddsData.h"

#include <QVector>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QTableView;
class QTimer;
class QToolButton;

namespace koravel {

class JVLink;
class ctlShussoHyo;

// The analysis screen of one race: the race card, the odds and allocation page
// and the time-series page, built in a fixed order from the database alone.
class frmBunseki : public QWidget {
    Q_OBJECT
public:
    explicit frmBunseki(QWidget* parent = nullptr);
    ~frmBunseki() override;

    // The race shown: the screen's own key, taken from the current race when it
    // opens and moved only by its arrows.
    const RaceKey& race() const { return mRace; }

    // Each false starts an operation and each true ends one; the buttons are
    // off while any runs.
    void SetButtonsEnabled(bool enabled);
    // True while a long operation of the screen runs; nothing else may start then.
    bool isBusy() const { return mBusyDepth > 0; }

    void optGamen_Click(int index);
    void optChk2_Click(int index);
    void UpDown1_UpClick();
    void UpDown1_DownClick();
    void cmdClose_Click();
    void cmdGraf_Click();
    void cmdOddsValue_Click();
    void cmdOddsShutoku_Click();
    void cmdTohyo_Click();
    void cmdSortSet_Click();
    void cmdV7Env_Click();

    // The race rebuild after a race change.
    void RebuildRace();
    // The rebuild after the refresh of the race: the odds table last, and the
    // allocation table stored right before it is read back.
    void RebuildAfterRefresh();

    JVLink& jvLink() { return *JVLink1; }
    QVector<BunsekiPart*> parts() const;

    // Header and pages.
    QFrame* Frame1_0;
    std::array<QRadioButton*, 3> optGamen{};
    QPushButton* cmdSortSet;
    QLabel* lblMsg;
    QWidget* pctShussoHyo;
    QFrame* fraOdds;
    QTableView* flxJKOddsData;
    ctlShussoHyo* ShussoHyo;
    QWidget* UpDown1;
    QToolButton* UpDown1_Up;
    QToolButton* UpDown1_Down;

    // Allocation inputs, stored in the settings.
    std::array<QRadioButton*, 3> optChk2{};
    QComboBox* cboToshiKin;
    QLineEdit* txtToshiKin;
    QLineEdit* txtLostKin;
    QLineEdit* txtRieki;
    QLabel* lblKin;
    QLabel* lblLostkin;
    QLabel* lblY1;
    QLabel* lblY2;
    QPushButton* cmdLostGet;

    // Buttons.
    QPushButton* cmdOddsShutoku;
    QPushButton* cmdClose;
    QPushButton* cmdSearch;
    QPushButton* cmdV7Env;
    QPushButton* cmdYosoKaime;
    QPushButton* cmdChoseiSettei;
    QPushButton* cmdJyoken;
    QPushButton* cmdRecordShushi;
    QPushButton* cmdGraf;
    QPushButton* cmdOddsValue;
    QPushButton* cmdTohyo;

    QLabel* pctHonmei;
    QString mHonmeiFlag = QStringLiteral("-");
    // The time-series grid's head candidate, for the reference heads.
    JKAtamaKohoRec mJKAtamaKoho;
    QTimer* Timer1;

    // Whether the odds table of the selected bet type is empty (the graph buttons refuse then).
    std::function<bool()> oddsTableEmpty = [] { return true; };

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The controls by area of the screen, then what their clicks run.
    void createHeader();
    void createPages();
    void createAllocationInputs();
    void createButtons();
    void connectHandlers();
    void Form_Load();
    void readSettings();
    void writeSettings();
    // Runs one build step on every piece, each under its own guard.
    void step(const char* name, const std::function<void(BunsekiPart&)>& body);
    void rebuildV7();
    // The time-series grid, built with its redrawing suspended.
    void showJKOddsData();
    int selectedBetType() const;
    // Header, time-series grid, V7 marks and race card of the race shown.
    void showRacePages(int sortOrder);
    void loadOddsTable();
    void showTool(const QString& form);
    // To the race `by` numbers on, when there is one from race 1 on and `exists` has it.
    void moveRace(const char* handler, int by, const std::function<bool(int number, const QString& raceNo)>& exists);
    bool available(QWidget* button) const;

    RaceKey mRace;
    int mBusyDepth = 0;
    bool mClosed = false;
    bool mCloseWhenDone = false;
    std::unique_ptr<JVLink> JVLink1;
    std::vector<std::unique_ptr<BunsekiPart>> mParts;
};

void RegisterAnalysisForms();

}  // namespace koravel
