/*
 * Runs the race list window: a year and meeting-day choice, racecourse buttons, a scrolling grid
 * of races whose deadlines are coloured by the time left, and commands that download the year
 * schedule or the day's latest data. Choosing a year, day or racecourse updates gKaisaibi or
 * mSelJyoCD. LoadJyoOptions, LoadRaceList and ShowRaceList then run in that order, because each
 * reads what the previous one left. A timer redraws the grid so the colours follow the clock.
 * Imports run through runImport, which disables the controls and the timer while they write and
 * defers a close until they end. A detail button stores the chosen race in the globals and opens
 * the analysis screen.
 */
#include "racedata/ui/frmBangumi.h"

#include "platform/jvlink/JVLink.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Kit.h"
#include "platform/prompt/MsgBox.h"
#include "racedata/DayImport.h"
#include "racedata/JVLinkFactory.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>

namespace koravel {

namespace {

// The grid is redrawn every ten seconds; deadlines have minute precision, so colour changes show
// within that delay.
constexpr int kTimerMs = 10000;

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);
const QColor kRuleColour(128, 128, 128);

// The grid's columns and its vertical rules, in twips.
const int kColLeft[] = {3050, 4150, 5050, 5950, 13050};
// Widths pair with kColLeft by index: columns for racecourse, detail button, race number, race
// name and deadline.
const int kColWidth[] = {1000, 800, 800, 7000, 1500};
// Six rules bound the five columns; the last, at 14600, is the right edge of the 11600-wide
// background that starts at 3000.
const int kLineTateX[] = {3000, 4100, 5000, 5900, 13000, 14600};

QFont gridFont() { return UiFont(kUIGothic, 11.25, true); }
QFont smallFont() { return UiFont(kUIGothic, 9); }

// A cell of grid column `col`, in the grid's face, drawn over the grid's background.
QLabel* gridLabel(QWidget* parent, const QString& name, int col) {
    // Only the x position and size are fixed here; LayoutRaceGrid gives each cell its row's y.
    auto* l = NewLabel(parent, name, {}, {kColLeft[col], 0, kColWidth[col], 280});
    l->setFont(gridFont());
    // Transparent, so the dark title background and the white body show through behind the text.
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// The logo is painted in code at the label's own size, so it always fills Image1 exactly.
QPixmap logo(const QSize& size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(24, 58, 104));
    g.setColorAt(1, QColor(8, 24, 48));
    p.setBrush(g);
    p.setPen(QPen(QColor(236, 196, 84), 2));
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 8, 8);
    QFont title = UiFont(QStringLiteral("Arial"), 20, true);
    title.setItalic(true);
    p.setFont(title);
    p.setPen(QColor(236, 196, 84));
    // The title fills the top two thirds and the caption the bottom half, so the two text boxes
    // overlap in the middle band.
    p.drawText(QRect(0, 0, size.width(), size.height() * 2 / 3), Qt::AlignCenter, QStringLiteral("Koravel2"));
    p.setFont(UiFont(kUIGothic, 9, true));
    p.setPen(Qt::white);
    p.drawText(QRect(0, size.height() / 2, size.width(), size.height() / 2), Qt::AlignCenter,
               QStringLiteral("開催場リスト"));
    return pm;
}

}  // namespace

frmBangumi::frmBangumi(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmBangumi"));
    setWindowTitle(QStringLiteral("開催場リスト"));
    setAutoFillBackground(true);

    // Created in this order, which is also the order they stack in.
    createDayChoice();
    createRaceGrid();
    createCommands();
    // The timer must exist before connectHandlers, which connects to its timeout.
    Timer1 = Named(new QTimer(this), QStringLiteral("Timer1"));
    connectHandlers();

    // The link is made before Form_Load, which calls JVInit on it.
    JVLink1 = MakeJVLink();
    Form_Load();
}

// The logo, the day and the racecourse buttons down the left.
void frmBangumi::createDayChoice() {
    Image1 = NewLabel(this, QStringLiteral("Image1"), {}, {120, 200, 2760, 1200});
    Image1->setPixmap(logo(Image1->size()));

    fraKaisaibi = NewFrame(this, QStringLiteral("fraKaisaibi"), QStringLiteral("開催日"), {120, 1550, 2760, 1950});
    fraKaisaibi->setFont(smallFont());
    cboYear = NewList(fraKaisaibi, QStringLiteral("cboYear"), {180, 330, 2400, 420});
    cboYear->setFont(gridFont());
    cboMMDD = NewList(fraKaisaibi, QStringLiteral("cboMMDD"), {180, 840, 2400, 420});
    cboMMDD->setFont(gridFont());
    cmdYSCH = NewButton(fraKaisaibi, QStringLiteral("cmdYSCH"), QStringLiteral("年間スケジュール取得"), {180, 1380, 2400, 420});
    cmdYSCH->setFont(smallFont());

    fraJyo = NewFrame(this, QStringLiteral("fraJyo"), QStringLiteral("開催場"));
    fraJyo->setFont(smallFont());
    // Creates the minimum set of racecourse buttons, so optJyoCD[0] exists before LoadJyoOptions
    // uses it.
    setJyoButtons({});
}

// The race grid: its backgrounds, rules, cells and detail buttons; LayoutRaceGrid places them.
void frmBangumi::createRaceGrid() {
    lblBackTitle = NewLabel(this, QStringLiteral("lblBackTitle"));
    SetBackground(lblBackTitle, QColor(64, 64, 64));
    lblBackBody = NewLabel(this, QStringLiteral("lblBackBody"));
    SetBackground(lblBackBody, Qt::white);

    for (int i = 0; i < int(std::size(kLineTateX)); ++i)
        LineTate.append(NewRule(this, QStringLiteral("LineTate_%1").arg(i), kRuleColour));
    // kRows + 2 horizontal rules: one above the header, one between each pair of rows, and one
    // below the last row.
    for (int i = 0; i <= kRows + 1; ++i)
        LineYoko.append(NewRule(this, QStringLiteral("LineYoko_%1").arg(i), kRuleColour));

    // Index 0 of each cell array is the header row and 1..kRows are race rows. Column 1 has no
    // cell labels: its header is lblYomikomi, and its rows hold the detail buttons, so
    // cmdYomikomi[0] is never created.
    for (int i = 0; i <= kRows; ++i) {
        const QString n = QString::number(i);
        lblKaisaijyo[i] = gridLabel(this, QStringLiteral("lblKaisaijyo_") + n, 0);
        lblRaceNo[i] = gridLabel(this, QStringLiteral("lblRaceNo_") + n, 2);
        lblRaceName[i] = gridLabel(this, QStringLiteral("lblRaceName_") + n, 3);
        lblDewaShimekiri[i] = gridLabel(this, QStringLiteral("lblDewaShimekiri_") + n, 4);
    }
    lblYomikomi = gridLabel(this, QStringLiteral("lblYomikomi"), 1);
    for (int i = 1; i <= kRows; ++i) {
        cmdYomikomi[i] = NewButton(this, QStringLiteral("cmdYomikomi_%1").arg(i), QStringLiteral("詳細"));
        cmdYomikomi[i]->setFont(smallFont());
    }
    VScroll1 = Named(new QScrollBar(Qt::Vertical, this), QStringLiteral("VScroll1"));
}

// The message line, the progress and the import commands under the grid.
void frmBangumi::createCommands() {
    lblMsg = NewLabel(this, QStringLiteral("lblMsg"), {}, {3000, 7080, 11600, 360}, {kGothic, 12, true});
    ProgressBar1 = Named(new QProgressBar(this), QStringLiteral("ProgressBar1"));
    PlaceTwips(ProgressBar1, 3000, 7500, 11600, 300);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    chkOddsGet = NewCheckBox(this, QStringLiteral("chkOddsGet"), QStringLiteral("オッズ取得"), {3000, 8000, 1700, 360});
    chkOddsGet->setFont(smallFont());
    chkJKOddsGet = NewCheckBox(this, QStringLiteral("chkJKOddsGet"), QStringLiteral("時系列オッズ取得"), {4800, 8000, 2400, 360});
    chkJKOddsGet->setFont(smallFont());
    cmdSaishin = NewButton(this, QStringLiteral("cmdSaishin"), QStringLiteral("最新情報取得"), {10800, 7950, 1800, 480});
    cmdSaishin->setFont(smallFont());
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("終了"), {12800, 7950, 1800, 480});
    cmdClose->setFont(smallFont());
}

void frmBangumi::connectHandlers() {
    // activated fires only on a user's choice, not on setCurrentIndex, so filling the lists in
    // code never re-enters these handlers.
    On(cboYear, qOverload<int>(&QComboBox::activated), QStringLiteral("frmBangumi.cboYear_Click"), [this] { cboYear_Click(); });
    On(cboMMDD, qOverload<int>(&QComboBox::activated), QStringLiteral("frmBangumi.cboMMDD_Click"), [this] { cboMMDD_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmBangumi.cmdClose_Click"), [this] { cmdClose_Click(); });
    On(VScroll1, &QScrollBar::valueChanged, QStringLiteral("frmBangumi.VScroll1_Change"), [this] { VScroll1_Change(); });
    On(Timer1, &QTimer::timeout, QStringLiteral("frmBangumi.Timer1_Timer"), [this] { Timer1_Timer(); });
    OnClicked(cmdYSCH, QStringLiteral("frmBangumi.cmdYSCH_Click"), [this] { cmdYSCH_Click(); });
    OnClicked(cmdSaishin, QStringLiteral("frmBangumi.cmdSaishin_Click"), [this] { cmdSaishin_Click(); });
    for (int i = 1; i <= kRows; ++i)
        OnClicked(cmdYomikomi[i], QStringLiteral("frmBangumi.cmdYomikomi_Click"), [this, i] { cmdYomikomi_Click(i); });
}

frmBangumi::~frmBangumi() = default;

void frmBangumi::Form_Load() {
    // While mLoading is set, the click handlers return early, and optJyoCD_Click only recolours,
    // so the load sequence below runs each reload exactly once.
    mLoading = true;
    Timer1->stop();
    Guard(QStringLiteral("frmBangumi.Form_Load"), [this] {
        move(0, 0);
        // 15500 × 10000 twips, placed at the screen's top-left corner.
        resize(Twips(15500), Twips(10000));
        LayoutRaceGrid();
        LoadKaisaibiList();
        LoadJyoOptions();
        // The order matters: the day sets gKaisaibi, the racecourses set mSelJyoCD, and the race
        // list reads both.
        LoadRaceList();
        ShowRaceList();
        JVLink1->JVInit(QStringLiteral("UNKNOWN"));
        // The timer starts only after the first list is shown and the link is initialised.
        Timer1->start(kTimerMs);
    });
    mLoading = false;
}

void frmBangumi::LayoutRaceGrid() {
    PlaceTwips(lblBackTitle, 3000, 200, 11600, 420);
    PlaceTwips(lblBackBody, 3000, 620, 11600, 6300);
    for (int i = 0; i < LineTate.size(); ++i)
        PlaceRule(LineTate[i], kLineTateX[i], 200, kLineTateX[i], 6920);
    for (int i = 0; i < LineYoko.size(); ++i)
        PlaceRule(LineYoko[i], 3000, 420 * i + 200, 14600, 420 * i + 200);

    const char* const headers[] = {"開催場", "情報", "ﾚｰｽNo", "レース内容", "電投締切"};
    // lblYomikomi stands in as the header of column 1.
    QLabel* header[] = {lblKaisaijyo[0], lblYomikomi, lblRaceNo[0], lblRaceName[0], lblDewaShimekiri[0]};
    for (int c = 0; c < 5; ++c) {
        PlaceTwips(header[c], kColLeft[c], 270, kColWidth[c], 280);
        header[c]->setText(QString::fromUtf8(headers[c]));
        SetTextColour(header[c], Qt::white);
    }
    for (int i = 1; i <= kRows; ++i) {
        // nullptr skips column 1, which holds the detail button instead of a label.
        QLabel* row[] = {lblKaisaijyo[i], nullptr, lblRaceNo[i], lblRaceName[i], lblDewaShimekiri[i]};
        for (int c = 0; c < 5; ++c)
            if (row[c])
                PlaceTwips(row[c], kColLeft[c], 420 * i + 270, kColWidth[c], 280);
        // The button is 380 twips tall and starts 235 twips into the row, 35 above the 280-high
        // cells, so it sits centred in the 420-twip row.
        PlaceTwips(cmdYomikomi[i], 4150, 420 * i + 235, 800, 380);
    }
    VScroll1->setGeometry(Twips(14700), Twips(620), VScroll1->sizeHint().width(), Twips(6300));
    // The backgrounds are lowered below every sibling, so the rules, cells and buttons created
    // after them stay visible.
    lblBackTitle->lower();
    lblBackBody->lower();
}

void frmBangumi::setJyoButtons(const QVector<ScheduleJyo>& courses) {
    // Button 0 is every racecourse; one more button per racecourse of the day,
    // never fewer than three, so a day with four or more stays reachable.
    const int wanted = std::max<int>(4, int(courses.size()) + 1);
    const QFont font = UiFont(kUIGothic, 12, true);
    while (optJyoCD.size() < wanted) {
        const int index = int(optJyoCD.size());
        auto* b = NewButton(fraJyo, QStringLiteral("optJyoCD_%1").arg(index), {});
        b->setCheckable(true);
        // Auto-exclusive among their siblings in fraJyo, so checking one button unchecks the rest.
        b->setAutoExclusive(true);
        b->setFont(font);
        // index is captured by value, so each button reports its own position in optJyoCD.
        OnClicked(b, QStringLiteral("frmBangumi.optJyoCD_Click"), [this, index] { optJyoCD_Click(index); });
        optJyoCD.append(b);
    }
    for (int i = 0; i < optJyoCD.size(); ++i)
        PlaceTwips(optJyoCD[i], 180, 330 + 560 * i, 2400, 480);
    // The frame holds the buttons this day needs; a day with fewer gets it smaller again.
    PlaceTwips(fraJyo, 120, 3600, 2760, 330 + 560 * wanted + 100);
    for (int i = 0; i < optJyoCD.size(); ++i)
        optJyoCD[i]->setVisible(i < wanted);
}

void frmBangumi::LoadKaisaibiList() {
    cboYear->clear();
    cboMMDD->clear();
    mDays.clear();
    // Cleared up front, so a schedule without the current year leaves no day chosen, and
    // cmdSaishin_Click then asks for the schedule first.
    gKaisaibi.clear();
    const QStringList years = ScheduleYears();
    for (const QString& y : years)
        cboYear->addItem(y + QStringLiteral("年"));
    const QString thisYear = Today().toString(QStringLiteral("yyyy"));
    // indexOf gives -1 when the current year is absent; the year list then shows no choice and the
    // day list stays empty.
    const int at = int(years.indexOf(thisYear));
    cboYear->setCurrentIndex(at);
    if (at >= 0)
        fillDays(thisYear);
}

void frmBangumi::fillDays(const QString& year) {
    cboMMDD->clear();
    mDays = ScheduleDays(year);
    for (const ScheduleDay& d : mDays)
        cboMMDD->addItem(d.caption);
    const int chosen = ChooseScheduleDay(mDays, year, Today().toString(QStringLiteral("yyyyMMdd")));
    // An index of -1, when every day lies ahead, leaves the day list blank and gKaisaibi
    // untouched; both callers clear gKaisaibi beforehand.
    cboMMDD->setCurrentIndex(chosen);
    if (chosen >= 0)
        gKaisaibi = year + mDays[chosen].monthDay;
}

void frmBangumi::cboYear_Click() {
    if (mLoading || cboYear->currentIndex() < 0)
        return;
    // left(4) strips the "年" added when the years were listed.
    const QString year = cboYear->currentText().left(4);
    gKaisaibi.clear();
    fillDays(year);
    LoadJyoOptions();
    LoadRaceList();
    ShowRaceList();
}

void frmBangumi::cboMMDD_Click() {
    if (mLoading || cboMMDD->currentIndex() < 0 || cboYear->currentIndex() < 0)
        return;
    const QString day = cboMMDD->currentText();
    // The caption "05月25日 (日)" gives "05" and "25", so year 2008 yields gKaisaibi "20080525".
    gKaisaibi = cboYear->currentText().left(4) + day.mid(0, 2) + day.mid(3, 2);
    LoadJyoOptions();
    LoadRaceList();
    ShowRaceList();
}

void frmBangumi::LoadJyoOptions() {
    mJyoCDList = {QStringLiteral("00")};
    // Without a day there are no racecourses, and only the all-racecourses button remains.
    const QVector<ScheduleJyo> courses = gKaisaibi.isEmpty() ? QVector<ScheduleJyo>{} : ScheduleRacecourses(gKaisaibi);
    setJyoButtons(courses);
    optJyoCD[0]->setText(QStringLiteral("全開催場"));
    for (int i = 1; i < optJyoCD.size(); ++i) {
        // Overrides the visibility setJyoButtons gave, hiding every racecourse button until the
        // loop below shows the ones this day uses.
        optJyoCD[i]->setText(QString());
        optJyoCD[i]->setVisible(false);
    }
    for (int i = 0; i < courses.size(); ++i) {
        mJyoCDList << courses[i].code;
        optJyoCD[i + 1]->setText(courses[i].caption);
        optJyoCD[i + 1]->setVisible(true);
    }
    // Every day starts from all racecourses, a day without any (or no day) too:
    // a racecourse chosen before must not stay chosen behind a hidden button.
    optJyoCD[0]->setChecked(true);
    // setChecked does not emit clicked, so the click handler is called directly to colour button 0
    // and select "00".
    optJyoCD_Click(0);
    mSelJyoCD = QStringLiteral("00");
}

void frmBangumi::optJyoCD_Click(int index) {
    for (int i = 0; i < optJyoCD.size(); ++i)
        SetTextColour(optJyoCD[i], i == index ? kRed : kBlack);
    // Recolouring comes before the range check, so even an index with no racecourse still marks
    // its button red.
    if (index < 0 || index >= mJyoCDList.size())
        return;
    mSelJyoCD = mJyoCDList[index];
    if (!mLoading) {
        LoadRaceList();
        ShowRaceList();
    }
}

void frmBangumi::LoadRaceList() {
    mRaceList = gKaisaibi.isEmpty() ? QVector<RaceListRec>{} : LoadRaceRows(gKaisaibi, mSelJyoCD);
    // Blocks valueChanged while the range and value are reset, so ShowRaceList does not run on a
    // half-updated scroll bar; callers call ShowRaceList themselves afterwards.
    const QSignalBlocker block(VScroll1);
    if (mRaceList.size() >= kRows) {
        // With N races, the range 0..N − kRows lets the largest value put the last race in the
        // bottom row; exactly kRows races give a range of 0..0 but keep the bar shown.
        VScroll1->setRange(0, int(mRaceList.size()) - kRows);
        VScroll1->setPageStep(kRows);
        VScroll1->show();
    } else {
        VScroll1->setRange(0, 0);
        VScroll1->hide();
    }
    VScroll1->setValue(0);
}

void frmBangumi::ShowRaceList() {
    const QDateTime now = Now();
    for (int i = 1; i <= kRows; ++i) {
        // Row i shows race i − 1 + the scroll value, so scrolling by 1 moves every row up by one
        // race.
        const int at = i - 1 + VScroll1->value();
        QLabel* labels[] = {lblKaisaijyo[i], lblRaceNo[i], lblRaceName[i], lblDewaShimekiri[i]};
        // Rows past the list are emptied, reset to black, and lose their detail button.
        if (at >= mRaceList.size()) {
            for (QLabel* l : labels) {
                SetTextColour(l, kBlack);
                l->clear();
            }
            cmdYomikomi[i]->hide();
            continue;
        }
        const RaceListRec& r = mRaceList[at];
        const DeadlineColour colour = ColourOf(r, now);
        const QColor c = colour == DeadlineColour::Red ? kRed : colour == DeadlineColour::Blue ? kBlue : kBlack;
        for (QLabel* l : labels)
            SetTextColour(l, c);
        lblKaisaijyo[i]->setText(r.JyoName);
        lblRaceNo[i]->setText(RaceNoCaption(r.RaceNum));
        lblRaceName[i]->setText(r.RaceName);
        lblDewaShimekiri[i]->setText(DeadlineCaption(r.ShimekiriTime));
        cmdYomikomi[i]->show();
    }
}

void frmBangumi::VScroll1_Change() { ShowRaceList(); }

void frmBangumi::Timer1_Timer() {
    ShowRaceList();
    // Pending events are processed after each redraw.
    DoEvents();
}

void frmBangumi::SetControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{cboYear, cboMMDD, VScroll1, cmdYSCH, chkOddsGet, chkJKOddsGet,
                                                      cmdSaishin, cmdClose})
        w->setEnabled(enabled);
    for (int i = 1; i <= kRows; ++i)
        cmdYomikomi[i]->setEnabled(enabled);
    // The timer runs only while the controls are enabled, so no redraw interrupts an import.
    if (enabled)
        Timer1->start(kTimerMs);
    else
        Timer1->stop();
}

void frmBangumi::cmdYomikomi_Click(int index) {
    // The detail buttons stay off while the screen opens, and come back whatever happens.
    for (int i = 1; i <= kRows; ++i)
        cmdYomikomi[i]->setEnabled(false);
    // The guard re-enables the detail buttons on every return path below.
    const auto enable = qScopeGuard([this] {
        for (int i = 1; i <= kRows; ++i)
            cmdYomikomi[i]->setEnabled(true);
    });
    // A screen still at work closes when it is done; the new one opens on the next click.
    if (QWidget* analysis = FindForm(form::frmBunseki); analysis && !analysis->close())
        return;
    // The same row-to-race mapping as ShowRaceList, so a click opens the race shown in that row.
    const int at = index - 1 + VScroll1->value();
    if (at < 0 || at >= mRaceList.size())
        return;
    const RaceListRec& r = mRaceList[at];
    gKaijyoNo = r.JyoCD;
    gKaijyoName = r.JyoName;
    gRaceNo = r.RaceNum;
    // Seconds "00" are appended, giving "YYYYMMDDHHMMSS"; a race without a deadline leaves
    // gShimekiriTime empty.
    gShimekiriTime = r.ShimekiriAt.isEmpty() ? QString() : r.ShimekiriAt + QStringLiteral("00");
    // The analysis screen opens only when the row gave both a racecourse and a race number.
    if (!gKaijyoNo.isEmpty() && !gRaceNo.isEmpty())
        ShowForm(form::frmBunseki);
}

void frmBangumi::runImport(const std::function<void()>& body) {
    // mImporting is set before anything else, so a close requested while the import is running is
    // deferred by closeEvent.
    mImporting = true;
    SetControlsEnabled(false);
    Guard(QStringLiteral("frmBangumi.Import"), body);
    SetControlsEnabled(true);
    mImporting = false;
    if (mCloseWhenDone)
        QTimer::singleShot(0, this, [this] { close(); });
}

void frmBangumi::closeEvent(QCloseEvent* e) {
    // An import is still writing: the window closes once it has ended.
    if (mImporting) {
        mCloseWhenDone = true;
        // Ignoring the event keeps the window open; runImport closes it once the import has ended.
        e->ignore();
        return;
    }
    e->accept();
}

void frmBangumi::cmdYSCH_Click() {
    if (MsgBox(QStringLiteral("年間スケジュールを取得しますか"), vbYesNo | vbQuestion, kMessageTitle) != vbYes)
        return;
    runImport([this] {
        // A failed or cancelled download leaves the lists as they were.
        if (!ImportYearSchedule(*JVLink1, *this))
            return;
        // The full reload chain, since a new schedule can change the years, the days and the
        // racecourses.
        LoadKaisaibiList();
        LoadJyoOptions();
        LoadRaceList();
        ShowRaceList();
    });
}

void frmBangumi::cmdSaishin_Click() {
    if (gKaisaibi.isEmpty()) {
        MsgBox(QStringLiteral("年間スケジュールを先に取得してください。"), vbOKOnly | vbInformation, kMessageTitle);
        return;
    }
    if (MsgBox(QStringLiteral("最新情報を取得しますか"), vbYesNo | vbQuestion, kMessageTitle) != vbYes)
        return;
    runImport([this] {
        // The two check boxes choose whether odds and time-series odds are fetched along with the
        // day's data.
        if (!ImportMeetingDay(*JVLink1, *this, gKaisaibi, chkOddsGet->isChecked(), chkJKOddsGet->isChecked()))
            return;
        LoadJyoOptions();
        LoadRaceList();
        ShowRaceList();
    });
}

// Ends the whole program, not only this window.
void frmBangumi::cmdClose_Click() { EndProgram(); }

// The window is the JVMessage the importers write their captions to; the text goes to lblMsg.
void frmBangumi::setText(const QString& text) { lblMsg->setText(text); }
QString frmBangumi::text() const { return lblMsg->text(); }

void frmBangumi::showProgress(int maximum) {
    // Each progress run starts from 0 with its own maximum.
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
}

void frmBangumi::setProgress(int value) { ProgressBar1->setValue(value); }
void frmBangumi::hideProgress() { ProgressBar1->hide(); }

void RegisterRaceDataForms() {
    // Registers a creator under the form name, so the form is built only when it is first shown.
    RegisterForm(form::frmBangumi, [] { return new frmBangumi; });
}

}  // namespace koravel
