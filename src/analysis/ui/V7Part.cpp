/*
 * Builds and fills the V7 table and the reference-head box over the race card picture, plus the
 * strong-favourite picture. build makes every label and rule once, on the first call of
 * LayoutV7Hyo, CalcV7 or ShowAtamaKoho, so any of them may come first. LayoutV7Hyo places the
 * widgets in twips. CalcV7 computes the picks, stores the marks, fills the rows and keeps the head
 * candidates in mAtamaKoho. ShowAtamaKoho later puts up to two of those candidates into the box
 * and may take one more from the screen's mJKAtamaKoho grid.
 */
#include "analysis/ui/V7Part.h"

#include "analysis/ui/frmBunseki.h"
#include "platform/ui/Kit.h"
#include "shell/FrameColors.h"
#include "shell/Globals.h"
#include "timeseries/V7.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace koravel {

namespace {

const QColor kTitleBand(0, 0, 64);
const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kRed(255, 0, 0);

// The V7 table, in twips of the race card picture.
constexpr int kTop = 1500, kBandBottom = 1950, kSubBottom = 2400, kHeadBottom = 2850, kRowHeight = 460;
// Where the vertical rules end: kHeadBottom + 7 * kRowHeight = 2850 + 3220 = 6070, the bottom of
// the seventh row.
constexpr int kBottom = 6070;
// Columns are No, Umaban, AD and AE. Each text starts 50 twips right of its rule and leaves room
// before the next one, for example 12150 + 400 against the rule at 12600.
constexpr int kColumnLeft[] = {12150, 12650, 13150, 13880};
constexpr int kColumnWidth[] = {400, 400, 630, 630};
constexpr int kLinesX[] = {12100, 12600, 13100, 13830, 14560};
// The rule at 13830 starts only at kSubBottom, so the 朝一 heading above it spans AD and AE as one
// cell. The two outer rules run from the table's top.
constexpr int kLinesFrom[] = {1500, 1950, 1950, 2400, 1500};

// The reference-head box.
constexpr int kBoxLeft = 12100, kBoxMiddle = 13340, kBoxRight = 14580;
constexpr int kBoxTop = 100, kBoxBar = 480, kBoxBottom = 1380;

// Rows count from 1: rowTop(1) = 2850 and rowTop(8) = 6070 = kBottom, so the last row also ends on
// the bottom rule.
int rowTop(int r) { return kHeadBottom + kRowHeight * (r - 1); }

// The table's texts sit in the middle of their cells unless told otherwise.
QLabel* label(QWidget* parent, const QString& name, const Face& face = {}, Qt::Alignment align = Qt::AlignCenter) {
    auto* l = NewLabel(parent, name, {}, {}, face);
    l->setAlignment(align);
    return l;
}

// A label over the part of a row between its lines, so that the CJK face's
// taller line fits where the design places a shorter label.
void placeBetween(QWidget* w, int left, int top, int width, int bottom) {
    // Starts one pixel below the top rule so the label does not cover it, and reaches down to the
    // pixel of the bottom twip.
    const int y = Twips(top) + 1;
    w->setGeometry(Twips(left), y, Twips(width), Twips(bottom) - y);
}

void horizontal(QFrame* f, int y, int x0, int x1) { PlaceRule(f, x0, y, x1, y); }
void vertical(QFrame* f, int x, int y0, int y1) { PlaceRule(f, x, y0, x, y1); }

// 本命レース in white on red.
QPixmap honmeiPicture(QSize size) {
    QPixmap pm(size);
    pm.fill(kRed);
    QPainter p(&pm);
    QFont f = UiFont(kUIGothic, 12, true);
    // The text takes three fifths of the picture's height with at least 8 pixels: a height of 30
    // gives 18 and a height of 10 gives 8.
    f.setPixelSize(std::max(8, size.height() * 3 / 5));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("本命レース"));
    return pm;
}

class V7Part : public BunsekiPart {
public:
    void LayoutV7Hyo(frmBunseki& s) override;
    void CheckHonmei(frmBunseki& s) override;
    void CalcV7(frmBunseki& s) override;
    void ShowAtamaKoho(frmBunseki& s) override;

private:
    void build(frmBunseki& s);
    void clearTable();
    void fillSlot(int slot, const WakuUmaRec& uma);

    bool mBuilt = false;
    // Sized kV7Marks + 1 and indexed from 1, like the controls' names; element 0 stays null.
    // shpAtamaKoho and lblAtamaKoho likewise use only slots 1 and 2.
    std::array<QLabel*, kV7Marks + 1> lblV7No{}, lblV7Umaban{}, lblV7AD{}, lblV7AE{}, lblBackV7Umaban{};
    std::array<QLabel*, 6> lblV7Title{};
    QLabel* lblBackV7Title = nullptr;
    QLabel* lblBackV7No = nullptr;
    QLabel* lblBackV7AD = nullptr;
    QLabel* lblBackV7AE = nullptr;
    std::array<QFrame*, 5> LineV7Tate{};
    std::array<QFrame*, 11> LineV7Yoko{};
    QLabel* shpAtamaKohoTitle = nullptr;
    std::array<QLabel*, 3> shpAtamaKoho{};
    std::array<QFrame*, 6> lineAtamaKoho{};
    QLabel* lblAtamaKohoTitle = nullptr;
    std::array<QLabel*, 3> lblAtamaKoho{};
    // Reference-head candidates of the last computation, in V7 order.
    std::vector<WakuUmaRec> mAtamaKoho;
};

void V7Part::build(frmBunseki& s) {
    if (mBuilt)
        return;
    // Set before anything is made, so later calls from any entry point return at once.
    mBuilt = true;
    QWidget* pic = s.pctShussoHyo;

    // Back to front: backgrounds and boxes, lines, texts.
    lblBackV7Title = label(pic, QStringLiteral("lblBackV7Title"));
    lblBackV7No = label(pic, QStringLiteral("lblBackV7No"));
    lblBackV7AD = label(pic, QStringLiteral("lblBackV7AD"));
    lblBackV7AE = label(pic, QStringLiteral("lblBackV7AE"));
    for (int r = 1; r <= kV7Marks; ++r)
        lblBackV7Umaban[size_t(r)] = label(pic, QStringLiteral("lblBackV7Umaban_%1").arg(r));
    shpAtamaKohoTitle = label(pic, QStringLiteral("shpAtamaKohoTitle"));
    for (int k = 1; k <= 2; ++k)
        shpAtamaKoho[size_t(k)] = label(pic, QStringLiteral("shpAtamaKoho_%1").arg(k));

    for (int i = 0; i < int(LineV7Tate.size()); ++i)
        LineV7Tate[size_t(i)] = NewRule(pic, QStringLiteral("LineV7Tate_%1").arg(i), kBlack);
    for (int i = 0; i < int(LineV7Yoko.size()); ++i)
        LineV7Yoko[size_t(i)] = NewRule(pic, QStringLiteral("LineV7Yoko_%1").arg(i), kBlack);
    for (int i = 0; i < int(lineAtamaKoho.size()); ++i)
        lineAtamaKoho[size_t(i)] = NewRule(pic, QStringLiteral("lineAtamaKoho_%1").arg(i), kBlack);

    // Index 0 is the band title, 1 to 4 are the column heads and 5 is 朝一 over AD and AE.
    static const char* const titles[] = {"V 7", "印", "馬番", "AD", "AE", "朝一"};
    for (int i = 0; i < 6; ++i) {
        lblV7Title[size_t(i)] = label(pic, QStringLiteral("lblV7Title_%1").arg(i), {kUIGothic, i == 0 ? 12 : 9.75});
        lblV7Title[size_t(i)]->setText(QString::fromUtf8(titles[i]));
        SetTextColour(lblV7Title[size_t(i)], kWhite);
    }
    for (int r = 1; r <= kV7Marks; ++r) {
        const size_t i = size_t(r);
        lblV7No[i] = label(pic, QStringLiteral("lblV7No_%1").arg(r), {kUIGothic, 11.25, true});
        lblV7Umaban[i] = label(pic, QStringLiteral("lblV7Umaban_%1").arg(r), {kUIGothic, 12, true});
        lblV7AD[i] = label(pic, QStringLiteral("lblV7AD_%1").arg(r), {kUIGothic, 12}, Qt::AlignRight | Qt::AlignVCenter);
        lblV7AE[i] = label(pic, QStringLiteral("lblV7AE_%1").arg(r), {kUIGothic, 12}, Qt::AlignRight | Qt::AlignVCenter);
        for (QLabel* l : {lblV7No[i], lblV7AD[i], lblV7AE[i]})
            SetTextColour(l, kBlack);
    }
    lblAtamaKohoTitle = label(pic, QStringLiteral("lblAtamaKohoTitle"), {kUIGothic, 11.25});
    lblAtamaKohoTitle->setText(QStringLiteral("参考頭"));
    SetTextColour(lblAtamaKohoTitle, kWhite);
    for (int k = 1; k <= 2; ++k) {
        lblAtamaKoho[size_t(k)] = label(pic, QStringLiteral("lblAtamaKoho_%1").arg(k), {kUIGothic, 36, true});
    }
    // New rows start empty, with black horse numbers on white.
    clearTable();
}

void V7Part::LayoutV7Hyo(frmBunseki& s) {
    build(s);
    for (int i = 0; i < 5; ++i)
        vertical(LineV7Tate[size_t(i)], kLinesX[i], kLinesFrom[i], kBottom);
    horizontal(LineV7Yoko[0], kTop, kLinesX[0], kLinesX[4]);
    horizontal(LineV7Yoko[1], kBandBottom, kLinesX[0], kLinesX[4]);
    horizontal(LineV7Yoko[2], kSubBottom, kLinesX[2], kLinesX[4]);
    // Eight rules from 2850 to 6070 in steps of 460: the bottom of the headings and the bottom of
    // each of the seven rows.
    for (int i = 3; i <= 10; ++i)
        horizontal(LineV7Yoko[size_t(i)], kHeadBottom + kRowHeight * (i - 3), kLinesX[0], kLinesX[4]);

    placeBetween(lblV7Title[0], 12150, kTop, 2360, kBandBottom);
    placeBetween(lblV7Title[5], 13150, kBandBottom, 1360, kSubBottom);
    for (int c = 0; c < 4; ++c)
        placeBetween(lblV7Title[size_t(c + 1)], kColumnLeft[c], kSubBottom, kColumnWidth[c], kHeadBottom);

    // 12100 to 14560 across and 1500 down to 2850: the dark band under all three heading rows.
    PlaceTwips(lblBackV7Title, 12100, kTop, 2460, 1350);
    SetBackground(lblBackV7Title, kTitleBand);
    const struct {
        QLabel* back;
        int left, width;
    } columns[] = {{lblBackV7No, 12100, 500}, {lblBackV7AD, 13100, 730}, {lblBackV7AE, 13830, 730}};
    for (const auto& c : columns) {
        PlaceTwips(c.back, c.left, kHeadBottom, c.width, 3220);
        SetBackground(c.back, kWhite);
    }
    for (int r = 1; r <= kV7Marks; ++r) {
        const size_t i = size_t(r);
        PlaceTwips(lblBackV7Umaban[i], 12600, rowTop(r), 500, kRowHeight);
        QLabel* texts[] = {lblV7No[i], lblV7Umaban[i], lblV7AD[i], lblV7AE[i]};
        for (int c = 0; c < 4; ++c)
            placeBetween(texts[c], kColumnLeft[c], rowTop(r), kColumnWidth[c], rowTop(r + 1));
    }

    // The reference-head box: its frame lines, and the labels over the bar and the slots.
    horizontal(lineAtamaKoho[0], kBoxTop, kBoxLeft, kBoxRight);
    horizontal(lineAtamaKoho[1], kBoxBar, kBoxLeft, kBoxRight);
    horizontal(lineAtamaKoho[2], kBoxBottom, kBoxLeft, kBoxRight);
    vertical(lineAtamaKoho[3], kBoxLeft, kBoxTop, kBoxBottom);
    vertical(lineAtamaKoho[4], kBoxRight, kBoxTop, kBoxBottom);
    vertical(lineAtamaKoho[5], kBoxMiddle, kBoxBar, kBoxBottom);
    placeBetween(lblAtamaKohoTitle, 12200, kBoxTop, 2280, kBoxBar);
    placeBetween(lblAtamaKoho[1], 12200, kBoxBar, 1040, kBoxBottom);
    placeBetween(lblAtamaKoho[2], 13440, kBoxBar, 1040, kBoxBottom);

    PlaceTwips(s.pctHonmei, 12000, 540, 1815, 450);
    // Drawn after placing, because the picture is made at the widget's current size.
    s.pctHonmei->setPixmap(honmeiPicture(s.pctHonmei->size()));
}

void V7Part::clearTable() {
    for (int r = 1; r <= kV7Marks; ++r) {
        const size_t i = size_t(r);
        for (QLabel* l : {lblV7No[i], lblV7Umaban[i], lblV7AD[i], lblV7AE[i]})
            l->clear();
        SetTextColour(lblV7Umaban[i], kBlack);
        SetBackground(lblBackV7Umaban[i], kWhite);
    }
}

void V7Part::CheckHonmei(frmBunseki& s) {
    const JKRace race{s.race().kaisaibi, s.race().kaijyoNo, s.race().raceNo};
    // The current flag goes in and whatever comes back replaces it.
    s.mHonmeiFlag = koravel::CheckHonmei(race, s.mHonmeiFlag);
}

void V7Part::CalcV7(frmBunseki& s) {
    build(s);
    // Everything is cleared before computing, so a computation that fails leaves an empty table,
    // no picks and no head candidates.
    clearTable();
    mAtamaKoho.clear();
    gV7Hyo.clear();

    const JKRace race{s.race().kaisaibi, s.race().kaijyoNo, s.race().raceNo};
    V7Result r = ComputeV7(race, gHassoTime, s.mHonmeiFlag, ReadV7Settings());
    // Without a result the flag and the visibility of pctHonmei stay as they were.
    if (!r.computed)
        return;
    s.mHonmeiFlag = r.honmeiFlag;
    // A flag other than "0" or "1" leaves the picture shown or hidden as before.
    if (s.mHonmeiFlag == QLatin1String("0"))
        s.pctHonmei->hide();
    else if (s.mHonmeiFlag == QLatin1String("1"))
        s.pctHonmei->show();

    // The marks are shown once they are stored: a failed rewrite shows none.
    SaveYosoMark(race, r.hyo.uma);
    gV7Hyo = r.picks;
    for (size_t m = 0; m < gV7Hyo.size(); ++m) {
        const V7Rec& pick = gV7Hyo[m];
        // The labels are indexed from 1, so pick m goes to row m + 1.
        const size_t row = m + 1;
        lblV7No[row]->setText(V7MarkSymbol(pick.MarkJyuni));
        lblV7Umaban[row]->setText(pick.Umaban);
        // AD and AE are shown as whole numbers from RoundHalfAway.
        lblV7AD[row]->setText(QString::number(RoundHalfAway(pick.AD)));
        lblV7AE[row]->setText(QString::number(RoundHalfAway(pick.AE)));
        QColor back, fore;
        // When FrameColor gives no colour, the row keeps the black on white that clearTable set.
        if (FrameColor(pick.Wakuban, back, fore)) {
            SetTextColour(lblV7Umaban[row], fore);
            SetBackground(lblBackV7Umaban[row], back);
        }
    }
    // Kept for ShowAtamaKoho, which draws the box separately from this computation.
    mAtamaKoho = std::move(r.atamaKoho);
}

void V7Part::fillSlot(int slot, const WakuUmaRec& uma) {
    lblAtamaKoho[size_t(slot)]->setText(uma.Umaban);
    QColor back, fore;
    if (FrameColor(uma.Wakuban, back, fore)) {
        SetBackground(shpAtamaKoho[size_t(slot)], back);
        SetTextColour(lblAtamaKoho[size_t(slot)], fore);
    }
}

void V7Part::ShowAtamaKoho(frmBunseki& s) {
    build(s);
    // Both slots are reset on each call. Their boxes sit at 10860 + 1240 * k: 12100 (kBoxLeft) for
    // slot 1 and 13340 (kBoxMiddle) for slot 2, each 1240 wide, so together they fill the box
    // under the bar.
    for (int k = 1; k <= 2; ++k) {
        lblAtamaKoho[size_t(k)]->clear();
        SetTextColour(lblAtamaKoho[size_t(k)], kBlack);
        PlaceTwips(shpAtamaKoho[size_t(k)], 10860 + 1240 * k, kBoxBar, 1240, kBoxBottom - kBoxBar);
        SetBackground(shpAtamaKoho[size_t(k)], kWhite);
    }
    PlaceTwips(shpAtamaKohoTitle, kBoxLeft, kBoxTop, kBoxRight - kBoxLeft, kBoxBar - kBoxTop);
    SetBackground(shpAtamaKohoTitle, kRed);

    int used = 0;
    // Only the first two candidates show, in the order CalcV7 stored them.
    for (const WakuUmaRec& uma : mAtamaKoho) {
        if (used == 2)
            break;
        fillSlot(++used, uma);
    }
    const JKAtamaKohoRec& grid = s.mJKAtamaKoho;
    // The grid is used only when a slot is still free and its Flag is "1", and then only its first
    // horse. That horse is skipped if it appears anywhere among the candidates. For example, with
    // one candidate and a grid horse of a different number, the grid horse fills slot 2.
    if (used < 2 && grid.Flag == QLatin1String("1")) {
        const WakuUmaRec& pick = grid.Uma[0];
        const bool shown = std::any_of(mAtamaKoho.begin(), mAtamaKoho.end(),
                                       [&](const WakuUmaRec& u) { return u.Umaban == pick.Umaban; });
        if (!shown)
            fillSlot(++used, pick);
    }
}

}  // namespace

// Each call gives a new part with no widgets yet; its first layout or computation call makes them.
std::unique_ptr<BunsekiPart> MakeV7Part() { return std::make_unique<V7Part>(); }

}  // namespace koravel
