/*
 * Builds and fills the analysis screen's race header lines, its favourite and result badges and
 * its payout panel. It also drives the warning ticker on the status panel and runs the race
 * refresh. The controls are made once, by build, on the first of LayoutHaraiInfo, ShowRaceInfo or
 * CheckDsHonmei. ShowRaceInfo clears all it shows, then fills the header, the payouts and the
 * enabled bet types in three separate sections, and rethrows the first failure after all have run.
 * The deadline and post time it reads go into gShimekiriTime and gHassoTime, which Tick turns into
 * the status text every 100 ms.
 */
#include "analysis/ui/HeaderPart.h"

#include "analysis/RaceHeader.h"
#include "analysis/ui/frmBunseki.h"
#include "betting/OddsHyo.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Kit.h"
#include "racedata/CodeTable.h"
#include "racedata/DayImport.h"
#include "racedata/JVMessage.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ReportError.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <array>
#include <functional>

namespace koravel {

namespace {

// setFitted never shrinks a font below this size, so a very long text may still overflow.
constexpr double kMinPoints = 6.5;

const QColor kStripBack(36, 52, 84);
const QColor kLineColour(150, 156, 168);
const QColor kBadgeRed(210, 24, 24);
const QColor kTitleText(0, 0, 128);
const QColor kDeadlineText(176, 0, 0);

// Header lines inside Frame1_0 (twips): left, top, width; each 255 high.
struct Place {
    int left, top, width;
};
constexpr Place kInfoPlaces[6] = {
    {135, 180, 10410},  // 0: date, racecourse, race
    {10575, 180, 4275}, // 1: deadline and post time
    {135, 480, 4650},   // 2: track, distance, runners
    {4815, 480, 6675},  // 3: prizes
    {4815, 765, 6675},  // 4: added prizes
    {135, 765, 4650},   // 5: weather and going
};
constexpr int kInfoHeight = 255;

// Payout panel (twips on the screen).
constexpr int kPanelLeft = 180, kPanelRight = 12220, kPanelTop = 7900, kHeadTop = 8190, kPanelBottom = 9810;
// Each bet type's column is its combination cell followed by its amount cell, and together they
// fill its head. For type 3: 2620 + 600 = 3220 is the amount's left, and 3220 + 900 = 4120 is type
// 4's head.
constexpr int kHeadLefts[kHaraiTypes] = {180, 1400, 2620, 4120, 5620, 7120, 8620, 10420};
constexpr int kHeadWidths[kHaraiTypes] = {1220, 1220, 1500, 1500, 1500, 1500, 1800, 1800};
constexpr int kKumiWidths[kHaraiTypes] = {320, 320, 600, 600, 600, 600, 900, 900};
constexpr int kKinLefts[kHaraiTypes] = {500, 1720, 3220, 4720, 6220, 7720, 9520, 11320};
constexpr int kKinWidth = 900;
// The first two are the panel's edges, drawn from the panel's top; the rest separate the columns,
// from the head row's top down.
constexpr int kVerticalX[] = {180, 12220, 1400, 2620, 4120, 5620, 7120, 8620, 10420};
// These are the panel's top, the line under the title strip and the panel's bottom.
constexpr int kHorizontalY[] = {7900, 8190, 9810};

// The text in `base`, made smaller until it fits the label's width.
void setFitted(QLabel* l, const QString& text, const QFont& base) {
    QFont f = base;
    // The indent is taken off the room, so right-aligned amounts keep their trailing blank.
    const int room = l->contentsRect().width() - std::max(0, l->indent());
    while (f.pointSizeF() > kMinPoints && QFontMetrics(f).horizontalAdvance(text) > room)
        f.setPointSizeF(f.pointSizeF() - 0.25);
    l->setFont(f);
    l->setText(text);
}

// A red rounded badge; `mark` draws on it in white.
template <typename Mark>
QPixmap redBadge(QSize size, Mark mark) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBadgeRed);
    p.drawRoundedRect(QRectF(pm.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    mark(p, QRectF(pm.rect()));
    return pm;
}

// The result badge: 確定.
QPixmap kakuteiBadge(QSize size) {
    return redBadge(size, [size](QPainter& p, const QRectF& r) {
        QFont f = UiFont(kPGothic, 12, true);
        // The text is two-thirds of the badge's height in pixels, at least 8.
        f.setPixelSize(std::max(8, size.height() * 2 / 3));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("確定"));
    });
}

// The favourite badge: a double circle.
QPixmap dsHonmeiBadge(QSize size) {
    return redBadge(size, [size](QPainter& p, const QRectF& r) {
        const QPointF centre = r.center();
        // The outer ring's radius is 0.36 of the shorter side and the inner ring's is half of
        // that; the pen is at least 1.5 wide.
        const qreal outer = std::min(size.width(), size.height()) * 0.36;
        QPen pen(Qt::white);
        pen.setWidthF(std::max(1.5, outer * 0.16));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, outer, outer);
        p.drawEllipse(centre, outer * 0.5, outer * 0.5);
    });
}

// The screen's message label and buttons, for the downloads of the refresh.
class ScreenWindow : public JVWindow {
public:
    explicit ScreenWindow(frmBunseki& screen) : screen_(screen) {}
    void setText(const QString& text) override { screen_.lblMsg->setText(text); }
    QString text() const override { return screen_.lblMsg->text(); }
    void enableControls() override { screen_.SetButtonsEnabled(true); }

private:
    frmBunseki& screen_;
};

class HeaderPart : public BunsekiPart {
public:
    // The racecourse name is taken from gKaijyoName once. When it is not empty, it is used for
    // every race this piece shows.
    HeaderPart() : mJyoName(gKaijyoName) {}

    void LayoutHaraiInfo(frmBunseki& s) override {
        build(s);
        clearHarai();
    }
    void ShowRaceInfo(frmBunseki& s) override;
    void CheckDsHonmei(frmBunseki& s) override;
    bool HasRefresh() const override { return true; }
    void Refresh(frmBunseki& s) override;
    void Tick(frmBunseki&) override;
    void Closing(frmBunseki&) override;

private:
    void build(frmBunseki& s);
    // The race's lines and badges in the header frame; the payout panel under the pages.
    void buildRaceInfo(frmBunseki& s);
    void buildHaraiPanel(frmBunseki& s);
    void clearHarai();
    void showHarai(const HaraiInfo& info);
    QString jyoName(const RaceKey& race) const;
    bool download(frmBunseki& s);

    bool mBuilt = false;
    QString mJyoName;
    // Tick compares against this text so the status panel is set only when the text changes.
    QString mPanel;  // the status panel's text as the ticker last set it

    std::array<QLabel*, 6> lblRaceInfo{};
    QLabel* pctDsHonmei = nullptr;
    QLabel* pctKakutei = nullptr;
    QLabel* lblHARAI = nullptr;
    // Index 0 is the panel's title and 1 to 8 are the heads of the bet types.
    std::array<QLabel*, kHaraiTypes + 1> lblHaraiInfo{};
    // [bet type 1..8 - 1][row 1..7 - 1]
    std::array<std::array<QLabel*, kHaraiRows>, kHaraiTypes> lblKekka{}, lblKekkaKin{};
    std::array<QFont, 6> mLineFont;
    QFont mCellFont;
};

// mBuilt lets any of the three steps that call build run first without making the controls twice.
void HeaderPart::build(frmBunseki& s) {
    if (mBuilt)
        return;
    mBuilt = true;
    buildRaceInfo(s);
    buildHaraiPanel(s);
}

void HeaderPart::buildRaceInfo(frmBunseki& s) {
    for (int i = 0; i < 6; ++i) {
        const Place& at = kInfoPlaces[i];
        QLabel* l =
            NewLabel(s.Frame1_0, QStringLiteral("lblRaceInfo_%1").arg(i), {}, {at.left, at.top, at.width, kInfoHeight});
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        mLineFont[i] = i == 0 ? UiFont(kPGothic, 10.5, true) : UiFont(kPGothic, 9, i == 1);
        l->setFont(mLineFont[i]);
        if (i == 0)
            SetTextColour(l, kTitleText);
        if (i == 1)
            SetTextColour(l, kDeadlineText);
        lblRaceInfo[i] = l;
    }
    // Both badges are drawn once at their label's size and stay hidden until a race calls for
    // them.
    pctDsHonmei = NewLabel(s.Frame1_0, QStringLiteral("pctDsHonmei"), {}, {11550, 540, 450, 450});
    pctDsHonmei->setPixmap(dsHonmeiBadge(pctDsHonmei->size()));
    pctDsHonmei->hide();
    pctKakutei = NewLabel(s.Frame1_0, QStringLiteral("pctKakutei"), {}, {13830, 540, 1050, 450});
    pctKakutei->setPixmap(kakuteiBadge(pctKakutei->size()));
    pctKakutei->hide();
}

void HeaderPart::buildHaraiPanel(frmBunseki& s) {
    mCellFont = UiFont(kPGothic, 8);
    // This dark strip behind the title is lowered at the end, so the title and later controls stay
    // above it.
    lblHARAI = NewLabel(&s, QStringLiteral("lblHARAI"), {}, {kPanelLeft, kPanelTop, kPanelRight - kPanelLeft, 290});
    SetBackground(lblHARAI, kStripBack);

    QLabel* title =
        NewLabel(&s, QStringLiteral("lblHaraiInfo_0"), {}, {kPanelLeft, 7958, kPanelRight - kPanelLeft, 232}, {kPGothic, 9, true});
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetTextColour(title, Qt::white);
    lblHaraiInfo[0] = title;
    for (int t = 1; t <= kHaraiTypes; ++t) {
        QLabel* head = NewLabel(&s, QStringLiteral("lblHaraiInfo_%1").arg(t), {},
                                {kHeadLefts[t - 1], 8248, kHeadWidths[t - 1], 232}, {kPGothic, 8.5, true});
        head->setAlignment(Qt::AlignCenter);
        head->setText(HaraiHead(t));
        lblHaraiInfo[t] = head;
        for (int i = 1; i <= kHaraiRows; ++i) {
            // Row 1 starts at 8480 and row 7 ends at 9620 + 190 = 9810, the panel's bottom.
            const int top = 8290 + 190 * i;
            QLabel* kumi = NewLabel(&s, QStringLiteral("lblKekka%1_%2").arg(t).arg(i), {},
                                    {kHeadLefts[t - 1], top, kKumiWidths[t - 1], 190});
            kumi->setAlignment(Qt::AlignCenter);
            kumi->setFont(mCellFont);
            QLabel* kin = NewLabel(&s, QStringLiteral("lblKekka%1Kin_%2").arg(t).arg(i), {},
                                   {kKinLefts[t - 1], top, kKinWidth, 190});
            kin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            kin->setIndent(Twips(60));  // the amount's trailing blank, which the label does not draw
            kin->setFont(mCellFont);
            lblKekka[t - 1][i - 1] = kumi;
            lblKekkaKin[t - 1][i - 1] = kin;
        }
    }
    for (int i = 0; i < 3; ++i)
        PlaceRule(NewRule(&s, QStringLiteral("lineKekkaYoko_%1").arg(i), kLineColour), kPanelLeft, kHorizontalY[i],
                  kPanelRight, kHorizontalY[i]);
    for (int i = 0; i < int(std::size(kVerticalX)); ++i)
        PlaceRule(NewRule(&s, QStringLiteral("lineKekkaTate_%1").arg(i), kLineColour), kVerticalX[i],
                  i < 2 ? kPanelTop : kHeadTop, kVerticalX[i], kPanelBottom);
    lblHARAI->lower();
}

// The title goes back to a default HaraiInfo's title, and the result badge is hidden.
void HeaderPart::clearHarai() {
    for (auto& type : lblKekka)
        for (QLabel* l : type)
            l->clear();
    for (auto& type : lblKekkaKin)
        for (QLabel* l : type)
            l->clear();
    lblHaraiInfo[0]->setText(HaraiInfo().title);
    pctKakutei->hide();
}

void HeaderPart::showHarai(const HaraiInfo& info) {
    lblHaraiInfo[0]->setText(info.title);
    for (int t = 0; t < kHaraiTypes; ++t)
        for (int i = 0; i < kHaraiRows; ++i) {
            lblKekka[t][i]->setText(info.cells[t][i].kumi);
            setFitted(lblKekkaKin[t][i], info.cells[t][i].kin, mCellFont);
        }
    // The result badge follows the payout data of the race shown.
    pctKakutei->setVisible(info.kakutei);
}

// With no stored name, the name comes from code table "2001", column Name4, trimmed; a missing
// code gives an empty name.
QString HeaderPart::jyoName(const RaceKey& race) const {
    if (!mJyoName.isEmpty())
        return mJyoName;
    return CodeName(QStringLiteral("2001"), CodeColumn::Name4, race.kaijyoNo).value_or(QString()).trimmed();
}

void HeaderPart::ShowRaceInfo(frmBunseki& s) {
    build(s);
    // Nothing of the race shown before may stay, whichever part fails below.
    for (QLabel* l : lblRaceInfo)
        l->clear();
    // Clearing the times stops the ticker from warning about the previous race until this race's
    // times are read.
    gShimekiriTime.clear();
    gHassoTime.clear();
    clearHarai();
    auto setBetTypes = [&s](const QVector<int>& types) {
        for (int n = 1; n <= kHaraiTypes; ++n)
            if (QWidget* option = s.findChild<QWidget*>(QStringLiteral("optKachishiki_%1").arg(n)))
                option->setEnabled(types.contains(n));
    };
    // Every bet-type option is disabled until the odds read below enable the ones this race has.
    setBetTypes({});

    const RaceKey race = s.race();
    // Each section catches its own failure so the later sections still run, and only the first
    // failure is kept to rethrow.
    std::exception_ptr failure;
    auto section = [&](const std::function<void()>& body) {
        try {
            body();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    section([&] {
        std::exception_ptr headerFailure;
        // The header returns what it could read along with a failure. The lines and times are
        // shown before rethrowing, so a partial header stays in view.
        const RaceHeader h = ReadRaceHeader(race, jyoName(race), &headerFailure);
        for (int i = 0; i < 6; ++i)
            setFitted(lblRaceInfo[i], h.lines[i], mLineFont[i]);
        gShimekiriTime = h.shimekiriTime;
        gHassoTime = h.hassoTime;
        if (headerFailure)
            std::rethrow_exception(headerFailure);
    });
    section([&] { showHarai(ReadHaraiInfo(race)); });
    section([&] { setBetTypes(BetTypesWithOdds(race)); });
    if (failure)
        std::rethrow_exception(failure);
}

void HeaderPart::CheckDsHonmei(frmBunseki& s) {
    build(s);
    // The badge is hidden first, so a failing check leaves it hidden.
    pctDsHonmei->hide();
    if (koravel::CheckDsHonmei(s.race()))
        pctDsHonmei->show();
}

void HeaderPart::Tick(frmBunseki&) {
    // TickerText gets the previous text and the current time, and this call runs every 100 ms
    // while the screen is open.
    const QString next = TickerText(mPanel, Now(), gShimekiriTime, gHassoTime);
    if (next == mPanel)
        return;
    mPanel = next;
    SetStatusText(next);
}

void HeaderPart::Closing(frmBunseki&) {
    // Clearing mPanel makes the next screen's first tick set its text even if it matches the old
    // one.
    mPanel.clear();
    SetStatusText(QString());
}

void HeaderPart::Refresh(frmBunseki& s) {
    // Buttons stay off for the whole download; the screen rebuilds only when download reports
    // success.
    s.SetButtonsEnabled(false);
    Guard(QStringLiteral("frmBunseki.cmdOddsShutoku_Click"), [&] {
        if (download(s))
            s.RebuildAfterRefresh();
    });
    s.SetButtonsEnabled(true);
}

// The stored race data of the last two weeks and the six real-time downloads
// of the race; false when an open or the download wait ended the command.
bool HeaderPart::download(frmBunseki& s) {
    ScreenWindow window(s);
    return ImportRace(s.jvLink(), window, s.race());
}

}  // namespace

std::unique_ptr<BunsekiPart> MakeHeaderPart() { return std::make_unique<HeaderPart>(); }

}  // namespace koravel
