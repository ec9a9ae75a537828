/*
 * Shows the account balance as a table of title and value labels set over two coloured backgrounds
 * and a grid of black rules. The figures are loaded from the database when the window opens,
 * replaced by the empty set on Clear, and fetched from the IPAT site on Refresh through an
 * IpatAccountRun that drives the progress bar. The refresh posts two account forms in turn and
 * stops quietly when a page is not ready. Otherwise it cuts the figures from the final page,
 * stores them with the current time and shows them. The window refuses to close while the run does
 * not allow it.
 */
#include "ipat/ui/frmZandaka.h"

#include "platform/sys/Clock.h"
#include "platform/ui/Kit.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace koravel {

namespace {

// A black rule of the table from (x1, y1) to (x2, y2).
QFrame* line(QWidget* parent, const QString& name, int x1, int y1, int x2, int y2) {
    QFrame* rule = NewRule(parent, name, Qt::black);
    PlaceRule(rule, x1, y1, x2, y2);
    return rule;
}

}  // namespace

// controls_ is declared before run_, so it is already built when run_ receives it.
frmZandaka::frmZandaka(QWidget* parent) : QWidget(parent), run_(controls_, 2, 9) {
    setObjectName(QStringLiteral("frmZandaka"));
    SetUpFixedWindow(this, QStringLiteral("残高照会"), 8600, 5700, CloseBox::Hidden,
                     UiFont(kUIGothic, 12, true));

    lblBackTitle = NewLabel(this, QStringLiteral("lblBackTitle"));
    SetBackground(lblBackTitle, QColor(255, 192, 128));
    lblBackValue = NewLabel(this, QStringLiteral("lblBackValue"));
    SetBackground(lblBackValue, QColor(255, 255, 192));
    for (int i = 0; i < 3; ++i)
        LineTate[size_t(i)] = line(this, QStringLiteral("LineTate_%1").arg(i), (i == 0 ? 100 : i == 1 ? 3000 : 8400), 100,
                                   (i == 0 ? 100 : i == 1 ? 3000 : 8400), 3700);
    for (int i = 0; i < 9; ++i)
        LineYoko[size_t(i)] = line(this, QStringLiteral("LineYoko_%1").arg(i), 100, i * 450 + 100, 8400, i * 450 + 100);
    for (int i = 0; i < kZandakaRows; ++i) {
        lblinfoTitle[size_t(i)] = NewLabel(this, QStringLiteral("lblinfoTitle_%1").arg(i));
        lblInfoValue[size_t(i)] = NewLabel(this, QStringLiteral("lblInfoValue_%1").arg(i));
        lblInfoValue[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblinfoTitle[size_t(i)]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    ProgressBar1 = Named(new QProgressBar(this), QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    PlaceTwips(ProgressBar1, 100, 3950, 8300, 300);
    ProgressBar1->hide();
    // The run receives the progress bar through controls_.
    controls_.progress = ProgressBar1;

    cmdRefresh = NewButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("最新情報取得"), {3600, 4575, 1500, 500});
    cmdClear = NewButton(this, QStringLiteral("cmdClear"), QStringLiteral("クリア"), {5145, 4575, 1500, 500});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {6690, 4575, 1500, 500});
    OnClicked(cmdRefresh, QStringLiteral("cmdRefresh_Click"), [this] { cmdRefresh_Click(); });
    OnClicked(cmdClear, QStringLiteral("cmdClear_Click"), [this] { cmdClear_Click(); });
    OnClicked(cmdClose, QStringLiteral("cmdClose_Click"), [this] { close(); });
    Form_Load();
}

void frmZandaka::Form_Load() {
    Guard(QStringLiteral("frmZandaka.Form_Load"), [&] {
        DisableMainForms(this);
        move(0, 0);
        for (int i = 0; i < kZandakaRows; ++i) {
            // The title and value of row i sit at 200 + 450i, 100 twips below that row's rule.
            PlaceTwips(lblinfoTitle[size_t(i)], 200, i * 450 + 200, 2700, 250);
            PlaceTwips(lblInfoValue[size_t(i)], 3100, i * 450 + 200, 5200, 250);
            lblinfoTitle[size_t(i)]->setText(ZandakaLoadTitles()[size_t(i)]);
        }
        PlaceTwips(lblBackTitle, 100, 100, 2900, 3600);
        PlaceTwips(lblBackValue, 3000, 100, 5400, 3600);
        // The backgrounds are lowered so that the labels and rules are drawn above them.
        lblBackTitle->lower();
        lblBackValue->lower();
        ShowZandaka();
    });
}

// The value labels are the window's working copy of the figures; shownFigures reads them back.
void frmZandaka::showFigures(const std::array<QString, kZandakaRows>& figures) {
    for (int i = 0; i < kZandakaRows; ++i)
        lblInfoValue[size_t(i)]->setText(figures[size_t(i)]);
}

std::array<QString, kZandakaRows> frmZandaka::shownFigures() const {
    std::array<QString, kZandakaRows> f;
    for (int i = 0; i < kZandakaRows; ++i)
        f[size_t(i)] = lblInfoValue[size_t(i)]->text();
    return f;
}

void frmZandaka::ShowZandaka() {
    // If loading fails, Guard reports it and the labels stay as they were.
    Guard(QStringLiteral("ShowZandaka"), [&] { showFigures(ZandakaFigures(LoadZandaka(DB()))); });
}

void frmZandaka::SaveZandaka() {
    Guard(QStringLiteral("SaveZandaka"), [&] { StoreZandaka(DB(), ZandakaRowOf(shownFigures()), TheClock().now()); });
}

void frmZandaka::cmdClear_Click() {
    // With no stored row, the empty figures are stored and then shown. A failed store throws
    // before anything is shown.
    const std::array<QString, kZandakaRows> zero = ZandakaFigures(std::nullopt);
    StoreZandaka(DB(), ZandakaRowOf(zero), TheClock().now());
    showFigures(zero);
}

void frmZandaka::cmdRefresh_Click() {
    run_.run(QStringLiteral("cmdRefresh_Click"), {}, [this](const IpatHosts& hosts) { refresh(hosts); });
}

void frmZandaka::refresh(const IpatHosts& hosts) {
    web::HeadlessBrowser& b2 = run_.browsers.WebBrowser2;
    const web::FormPairs syoEnt = BuildFormData(b2.document(), QStringLiteral("SyoEnt"), {});
    PostIpatForm(b2, hosts.ipat, QStringLiteral("/pw_090_i.cgi"), run_.target(), syoEnt);
    // If the page is not ready, the method returns without storing or showing anything.
    if (!AccountPageReady(b2))
        return;
    run_.step();
    const web::FormPairs form6 = BuildFormData(b2.document(), QStringLiteral("FORM6"), {});
    PostIpatForm(b2, hosts.ipat, QStringLiteral("/pw_100_i.cgi"), run_.target(), form6);
    if (!AccountPageReady(b2))
        return;
    run_.step();

    // Every figure is read before anything is stored or shown.
    std::array<QString, kZandakaRows> figures = shownFigures();
    CutZandakaPage(b2.document().bodyHtml(), b2.document().bodyText(), figures);
    run_.step();
    StoreZandaka(DB(), ZandakaRowOf(figures), TheClock().now());
    showFigures(figures);
    // After a refresh, every title except the bet row switches to its page title.
    for (int i = 0; i < kZandakaRows; ++i)
        if (i != kZandakaBetRow)
            lblinfoTitle[size_t(i)]->setText(ZandakaPageTitles()[size_t(i)]);
    run_.step();
}

void frmZandaka::closeEvent(QCloseEvent* event) {
    // The close is refused while the run says the window may not close.
    if (run_.mayClose())
        event->accept();
    else
        event->ignore();
}

}  // namespace koravel
