/*
 * Shows one chosen income-and-expenditure ledger as a fixed grid of fifteen label rows that
 * scrolls over the ledger's rows, with totals below it and buttons to record, delete, clear or
 * hand over the loss. Choosing from the list loads the rows into mShushiRows, and ShowShushiHyo
 * redraws the grid from those rows and the scroll bar's value. Every edit works on a copy of the
 * rows, saves the copy and only then keeps it. mRead marks whether the current ledger was read in
 * full: deleting, handing over the loss and showing totals all depend on it, while clearing does
 * not. The analysis screen is reached through a file-level pointer, and closing writes the chosen
 * ledger number back and re-enables the main forms.
 */
#include "ipat/ui/frmShushi.h"

#include "ipat/ui/ShushiScreen.h"
#include "platform/ui/Kit.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace koravel {

namespace {

// The analysis screen set through SetShushiScreen. While it is null, Form_Load disables recording,
// and cmdRecord_Click and cmdOK_Click do nothing with the screen.
ShushiScreen* gShushiScreen = nullptr;

// Twips of the window and its grid.
constexpr int kWidth = 10500;
constexpr int kHeight = 7110;
constexpr int kGridLeft = 300;
constexpr int kGridTop = 750;
constexpr int kGridWidth = 9570;
// Each grid row is 260 twips tall. Row n's rule sits at 750 + 260n, and its cells start 30 twips
// lower, at lineTop(n).
constexpr int kLineStep = 260;
// The body starts one row below the grid top (750 + 260), so the grey title band is exactly row 0.
constexpr int kBodyTop = 1010;
// Fifteen rows of 260 twips each, so the body ends at 4910, where paintEvent draws the last rule.
constexpr int kBodyHeight = 3900;
// The x positions of the ten vertical rules that bound the nine columns. Each column's left edge
// is its rule plus 15, for example 830 → 845 for the date column.
constexpr int kRules[] = {300, 830, 2060, 3090, 3920, 4250, 5280, 6810, 8340, 9870};
// The totals block under the last three columns.
constexpr int kTotalsLeft = 5280;
constexpr int kTotalsTop = 5070;
constexpr int kTotalsWidth = 4590;
constexpr int kTotalsHeight = 620;

const QColor kGrey = BgrColor(0x00808080);
const QColor kYellow = BgrColor(0x00C0FFFF);
const QColor kDelColour = BgrColor(0x008080FF);

// The twip geometry and text alignment of one grid column. The title row and every data row take
// their positions from this same table.
struct Column {
    const char* title;
    int left;
    int width;
    Qt::Alignment align;
};
const Column kColumns[] = {
    {"No", 315, 500, Qt::AlignHCenter},         {"日付", 845, 1200, Qt::AlignHCenter},
    {"競馬場", 2075, 1000, Qt::AlignHCenter},   {"レース", 3105, 800, Qt::AlignHCenter},
    {"削", 3935, 300, Qt::AlignHCenter},        {"購入点数", 4265, 1000, Qt::AlignRight},
    {"投資金", 5295, 1500, Qt::AlignRight},     {"払戻金額", 6825, 1500, Qt::AlignRight},
    {"収支金額", 8355, 1500, Qt::AlignRight},
};

int lineTop(int line) { return 780 + kLineStep * line; }

// Cells are 200 twips high inside a 260-twip row. The translucent background lets the yellow body
// painted by paintEvent show through.
QLabel* cell(QWidget* parent, const QString& name, int column, int line) {
    auto* l = NewLabel(parent, name, {}, {kColumns[column].left, lineTop(line), kColumns[column].width, 200});
    l->setAlignment(kColumns[column].align | Qt::AlignVCenter);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setIndent(Twips(45));  // clear of the rule at the right
    return l;
}

// The row of buttons at the foot of the window.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left) {
    // Every foot button shares the top position 6030 and the size 1500×500, and only the left edge
    // differs.
    return NewButton(parent, QLatin1String(name), caption, {left, 6030, 1500, 500});
}

// An invalid colour clears the style sheet, which returns the button to its default look; empty
// rows use this.
void setButtonFace(QPushButton* b, const QColor& colour) {
    b->setStyleSheet(colour.isValid() ? QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }")
                                            .arg(colour.name())
                                      : QString());
}

}  // namespace

// Form_Load reads this pointer only to enable or disable recording. The click handlers read it
// again when they run.
void SetShushiScreen(ShushiScreen* screen) { gShushiScreen = screen; }
ShushiScreen* CurrentShushiScreen() { return gShushiScreen; }

// Controls must exist before Form_Load, because it sets their visibility and fills the list.
frmShushi::frmShushi(QWidget* parent) : QWidget(parent) {
    SetUpFixedWindow(this, QStringLiteral("収支表"), kWidth, kHeight, CloseBox::Hidden);
    createControls();
    Form_Load();
}

void frmShushi::createControls() {
    cboShushiNo = NewList(this, QStringLiteral("cboShushiNo"));
    cboShushiNo->setFont(UiFont(kPGothic, 11.25, true));
    PlaceTwips(cboShushiNo, 300, 240, 2100, 380);

    // The column titles fill row 0 of the grid, in white on the grey band.
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        auto* title = NewLabel(this, QStringLiteral("lblTitle_%1").arg(c), QString::fromUtf8(kColumns[c].title),
                               {kColumns[c].left, lineTop(0), kColumns[c].width, 200});
        title->setAlignment(Qt::AlignCenter);
        title->setAttribute(Qt::WA_TranslucentBackground);
        SetTextColour(title, Qt::white);
    }
    // Array slot i holds visible line i + 1. The delete lambda captures that 1-based line by
    // value, and cmdDel_Click adds the scroll offset back.
    for (int i = 0; i < kLines; ++i) {
        const int line = i + 1;
        const QString n = QString::number(line);
        lblNo[i] = cell(this, QStringLiteral("lblNo_") + n, 0, line);
        lblDate[i] = cell(this, QStringLiteral("lblDate_") + n, 1, line);
        lblKyoteijyoName[i] = cell(this, QStringLiteral("lblKyoteijyoName_") + n, 2, line);
        lblRaceNo[i] = cell(this, QStringLiteral("lblRaceNo_") + n, 3, line);
        // The delete button starts 15 twips above its row and is 230 tall, a little larger than
        // the 200-twip label cells.
        cmdDel[i] = NewButton(this, QStringLiteral("cmdDel_") + n, QStringLiteral("×"),
                              {kColumns[4].left, lineTop(line) - 15, kColumns[4].width, 230});
        // Clicking a delete button leaves keyboard focus where it was.
        cmdDel[i]->setFocusPolicy(Qt::NoFocus);
        OnClicked(cmdDel[i], QStringLiteral("frmShushi.cmdDel_Click"), [this, line] { cmdDel_Click(line); });
        lblKonyuTensu[i] = cell(this, QStringLiteral("lblKonyuTensu_") + n, 5, line);
        lblToshiKin[i] = cell(this, QStringLiteral("lblToshiKin_") + n, 6, line);
        lblHaraimodoshi[i] = cell(this, QStringLiteral("lblHaraimodoshi_") + n, 7, line);
        lblShushiKin[i] = cell(this, QStringLiteral("lblShushiKin_") + n, 8, line);
    }
    VScroll = Named(new QScrollBar(Qt::Vertical, this), QStringLiteral("VScroll"));
    PlaceTwips(VScroll, 9885, 750, 255, 4160);
    // The range stays 0..0 until ShowShushiHyo sets it from the number of rows.
    VScroll->setPageStep(10);
    VScroll->setRange(0, 0);
    // Each scroll redraws the fifteen visible rows from the new top row.
    On(VScroll, &QScrollBar::valueChanged, QStringLiteral("frmShushi.VScroll_Change"), [this] { ShowShushiHyo(); });

    const char* const totalCaptions[] = {"投資金額合計", "払戻金額合計", "収支金額合計"};
    QLabel** totals[] = {&lblTotalToshikin, &lblTotalHaraimodoshi, &lblShushi};
    const char* const totalNames[] = {"lblTotalToshikin", "lblTotalHaraimodoshi", "lblShushi"};
    // Each sub-column is 1530 wide. Captions are inset 15 twips on each side and values 60.
    const int columnWidth = kTotalsWidth / 3;
    for (int t = 0; t < 3; ++t) {
        const int left = kTotalsLeft + columnWidth * t;
        auto* caption = NewLabel(this, QStringLiteral("lblTotalTitle_%1").arg(t), QString::fromUtf8(totalCaptions[t]),
                                 {left + 15, kTotalsTop + 40, columnWidth - 30, 220});
        caption->setAlignment(Qt::AlignCenter);
        caption->setAttribute(Qt::WA_TranslucentBackground);
        SetTextColour(caption, Qt::white);
        QLabel* value =
            NewLabel(this, QLatin1String(totalNames[t]), {}, {left + 60, kTotalsTop + 330, columnWidth - 120, 240});
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setAttribute(Qt::WA_TranslucentBackground);
        value->setFont(UiFont(kPGothic, 9, true));
        SetTextColour(value, Qt::white);
        *totals[t] = value;
    }

    cmdOK = button(this, "cmdOK", QStringLiteral("OK"), 3930);
    cmdRecord = button(this, "cmdRecord", QStringLiteral("記録する"), 5490);
    cmdClear = button(this, "cmdClear", QStringLiteral("クリア"), 7050);
    cmdClose = button(this, "cmdClose", QStringLiteral("閉じる"), 8595);
    OnClicked(cmdOK, QStringLiteral("frmShushi.cmdOK_Click"), [this] { cmdOK_Click(); });
    OnClicked(cmdRecord, QStringLiteral("frmShushi.cmdRecord_Click"), [this] { cmdRecord_Click(); });
    OnClicked(cmdClear, QStringLiteral("frmShushi.cmdClear_Click"), [this] { cmdClear_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmShushi.cmdClose_Click"), [this] { close(); });
}

// Paints the grey title band, the yellow body and the grey totals block, then the black grid.
// There are kLines + 2 = 17 horizontal rules, running from 750 to 750 + 16 × 260 = 4910, and
// vertical rules down to the same bottom. White lines then split the totals block into its
// captions, the values below them, and three sub-columns.
void frmShushi::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(TwipsRect(kGridLeft, kGridTop, kGridWidth, kBodyTop - kGridTop), kGrey);
    p.fillRect(TwipsRect(kGridLeft, kBodyTop, kGridWidth, kBodyHeight), kYellow);
    p.fillRect(TwipsRect(kTotalsLeft, kTotalsTop, kTotalsWidth, kTotalsHeight), kGrey);
    p.setPen(QPen(Qt::black, 1));
    const int right = Twips(kGridLeft + kGridWidth);
    for (int i = 0; i <= kLines + 1; ++i) {
        const int y = Twips(kGridTop + kLineStep * i);
        p.drawLine(Twips(kGridLeft), y, right, y);
    }
    const int bottom = Twips(kGridTop + kLineStep * (kLines + 1));
    for (int x : kRules)
        p.drawLine(Twips(x), Twips(kGridTop), Twips(x), bottom);
    p.setPen(QPen(Qt::white, 1));
    const int mid = Twips(kTotalsTop + 300);
    p.drawLine(Twips(kTotalsLeft), mid, Twips(kTotalsLeft + kTotalsWidth), mid);
    for (int t = 1; t < 3; ++t) {
        const int x = Twips(kTotalsLeft + kTotalsWidth / 3 * t);
        p.drawLine(x, Twips(kTotalsTop), x, Twips(kTotalsTop + kTotalsHeight));
    }
}

// mLostGet comes from the global mode string "1". In that mode only OK shows, and it moves into
// the Close button's slot at 8595; otherwise Record, Clear and Close show instead.
void frmShushi::Form_Load() {
    DisableMainForms(this);
    mLostGet = gLostGetMode == QLatin1String("1");
    Guard(QStringLiteral("frmShushi.Form_Load"), [&] {
        move(0, 0);
        cmdOK->setVisible(mLostGet);
        cmdRecord->setVisible(!mLostGet);
        cmdClear->setVisible(!mLostGet);
        cmdClose->setVisible(!mLostGet);
        if (mLostGet)
            PlaceTwips(cmdOK, 8595, 6030, 1500, 500);
        // Recording takes the analysis screen's totals: there is nothing to record without it.
        cmdRecord->setEnabled(CurrentShushiScreen() != nullptr);
        {
            // The list is filled with the ledger names and left with nothing chosen.
            const QSignalBlocker block(cboShushiNo);
            for (int n = 1; n <= kShushiCount; ++n)
                cboShushiNo->addItem(ShushiName(n));
            cboShushiNo->setCurrentIndex(-1);
        }
        // The change handler is connected only after the list has been filled.
        On(cboShushiNo, &QComboBox::currentIndexChanged, QStringLiteral("frmShushi.cboShushiNo_Click"), [this] { cboShushiNo_Click(); });
        // Drawn with no rows and mRead false, this leaves an empty grid and blank totals.
        ShowShushiHyo();
        // The stored number is 1-based. Choosing it fires cboShushiNo_Click, which loads that
        // ledger; a stored 0 gives index -1, which leaves nothing chosen and loads nothing.
        cboShushiNo->setCurrentIndex(ReadShushiNo() - 1);
    });
}

// A 1-based ledger number, or 0 when the list's index is -1.
int frmShushi::ledger() const { return cboShushiNo->currentIndex() + 1; }

// If loading throws, the grid is still redrawn, so the previous ledger's rows do not stay on
// screen. The error is then passed on to the handler wrapper.
void frmShushi::cboShushiNo_Click() {
    try {
        LoadShushiHyo();
    } catch (...) {
        ShowShushiHyo();  // none of the rows of a ledger that could not be read
        throw;
    }
    ShowShushiHyo();
}

void frmShushi::LoadShushiHyo() {
    const int wanted = ledger();
    // With nothing chosen, the previous ledger and its rows are kept.
    if (wanted < 1)
        return;
    // A ledger with a row that cannot be read stays chosen, shows no rows and can be cleared.
    mLedger = wanted;
    // Rows are emptied and mRead cleared before the read, so a throwing load leaves an empty
    // ledger marked unread. mRead turns true only after the rows have been taken.
    mShushiRows.clear();
    mRead = false;
    mShushiRows = koravel::LoadShushiHyo(wanted);
    mRead = true;
}

// If the write throws, mShushiRows and mRead stay as they were. After a successful write the rows
// held match the store, so even an unread ledger that was cleared counts as read.
void frmShushi::SaveShushiHyo(ShushiRows rows) {
    koravel::SaveShushiHyo(mLedger, rows);
    mShushiRows = std::move(rows);
    mRead = true;
}

void frmShushi::ShowShushiHyo() {
    const int count = int(mShushiRows.size());
    {
        const QSignalBlocker block(VScroll);
        // For example, 20 rows give a range of 0..5, and top row 5 shows rows 5 to 19. The blocker
        // keeps the clamped value from re-entering this method through valueChanged.
        VScroll->setRange(0, count > kLines ? count - kLines : 0);
    }
    // The value is read after setRange, so any clamping has already happened.
    const int top = VScroll->value();
    for (int i = 0; i < kLines; ++i) {
        const int k = i + top;
        QLabel* const labels[] = {lblNo[i],         lblDate[i],     lblKyoteijyoName[i], lblRaceNo[i],
                                  lblKonyuTensu[i], lblToshiKin[i], lblHaraimodoshi[i],  lblShushiKin[i]};
        // Slots past the end of the ledger are blanked, and their delete buttons are disabled and
        // given the default look.
        if (k >= count) {
            for (QLabel* l : labels)
                l->clear();
            cmdDel[i]->setEnabled(false);
            setButtonFace(cmdDel[i], QColor());
            continue;
        }
        // The row is turned into display texts using its ledger index k.
        const ShushiLine line = ShushiLineOf(mShushiRows[size_t(k)], k);
        const QString texts[] = {line.No,         line.Date,     line.KyoteijyoName, line.RaceNo,
                                 line.KonyuTensu, line.ToshiKin, line.Haraimodoshi,  line.ShushiKin};
        // The eight texts fill the eight labels in order. The delete column has no label, so it is
        // not counted.
        for (int c = 0; c < 8; ++c)
            labels[c]->setText(texts[c]);
        cmdDel[i]->setEnabled(true);
        setButtonFace(cmdDel[i], kDelColour);
    }
    // A ledger that could not be read has no totals to show.
    const ShushiTotals totals = ShushiTotalsOf(mShushiRows);
    lblTotalToshikin->setText(mRead ? ShushiYen(totals.ToshiKin) : QString());
    lblTotalHaraimodoshi->setText(mRead ? ShushiYen(totals.Haraimodoshi) : QString());
    lblShushi->setText(mRead ? ShushiYen(totals.Rieki) : QString());
}

// Recording needs both the analysis screen and a chosen ledger; otherwise the click does nothing.
void frmShushi::cmdRecord_Click() {
    ShushiScreen* screen = CurrentShushiScreen();
    if (!screen || mLedger < 1)
        return;
    // Rewriting a ledger that could not be read would drop its other rows: it is
    // read again, and a row still broken is reported and nothing is written.
    if (!mRead)
        LoadShushiHyo();
    // The four totals are read by label name from the analysis screen.
    const ShushiFigures figures = ReadShushiFigures(
        screen->totalText(QStringLiteral("lblKaimeSuu")), screen->totalText(QStringLiteral("lblTotalToshikin")),
        screen->totalText(QStringLiteral("lblTotalHaraimodoshi")), screen->totalText(QStringLiteral("lblShushi")));
    // The new row goes into a copy. If RecordShushi or the save throws, the rows shown stay
    // unchanged.
    ShushiRows rows = mShushiRows;
    RecordShushi(rows, screen->shushiRace(), figures);
    SaveShushiHyo(std::move(rows));
    ShowShushiHyo();
}

void frmShushi::cmdDel_Click(int line) {
    // An unread ledger cannot be edited row by row, because rewriting it would drop the rows that
    // could not be read.
    if (mLedger < 1 || !mRead)
        return;
    const int k = line - 1 + VScroll->value();
    // This guard covers a click on a row past the end of the ledger.
    if (k >= int(mShushiRows.size()))
        return;
    ShushiRows rows = mShushiRows;
    DeleteShushiRow(rows, k);
    SaveShushiHyo(std::move(rows));
    ShowShushiHyo();
}

// Clearing works even on an unread ledger: it writes an empty ledger, which then counts as read.
void frmShushi::cmdClear_Click() {
    if (mLedger < 1)
        return;
    SaveShushiHyo({});
    ShowShushiHyo();
}

void frmShushi::cmdOK_Click() {
    // Without a ledger read there is no loss to hand over.
    if (ShushiScreen* screen = CurrentShushiScreen(); screen && mLedger > 0 && mRead)
        screen->setLostKin(LostKinText(mShushiRows, screen->shushiRace()));
    // The window closes whether or not a loss was handed over.
    close();
}

// The ledger number comes from the list, not from mLedger. Guard reports a write failure, and the
// close still goes ahead. EnableMainForms undoes the DisableMainForms call made in Form_Load, and
// the event is always accepted.
void frmShushi::closeEvent(QCloseEvent* event) {
    Guard(QStringLiteral("frmShushi.Form_Unload"), [this] {
        if (ledger() >= 1)
            WriteShushiNo(ledger());
    });
    EnableMainForms();
    event->accept();
}

}  // namespace koravel
