#include "app/MDIfrmMain.h"

#include "ipat/LoginInfo.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Looks.h"
#include "shell/FormNames.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

namespace koravel {

namespace {
MDIfrmMain* gMain = nullptr;

// The race list and the analysis screen sit in the frame without a border of their own.
bool isBorderless(const QWidget* w) {
    return w->objectName() == form::frmBangumi || w->objectName() == form::frmBunseki;
}

// A frame the user can work in: shown, not minimised, its window enabled.
bool takesInput(const QMdiSubWindow* frame) {
    return frame && frame->widget() && frame->widget()->isEnabled() && frame->isVisible() && !frame->isMinimized();
}

// A frame holding a disabled window.
bool holdsDisabled(const QMdiSubWindow* frame) { return frame && frame->widget() && !frame->widget()->isEnabled(); }
}  // namespace

MDIfrmMain* MDIfrmMain::instance() { return gMain; }

MDIfrmMain::MDIfrmMain() {
    gMain = this;
    setObjectName(form::MDIfrmMain);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(UiFont());

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(BgrColor(0x00404040));
    // A window that closes hands the front to the one active before it (a tool window
    // back to the screen it was opened from), not to the first window made.
    mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdiArea);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(Twips(405));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1_Panel1 = new QLabel(StatusBar1);
    StatusBar1_Panel1->setObjectName(QStringLiteral("StatusBar1_Panel1"));
    StatusBar1_Panel1->setFont(UiFont(kPGothic, 10, true));
    StatusBar1->addWidget(StatusBar1_Panel1, 1);
    setStatusBar(StatusBar1);

    QMenuBar* bar = menuBar();
    auto menu = [&](const char* name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    mnuKihon = menu("mnuKihon", QStringLiteral("基本設定"));
    mnuEnv = addFormItem(mnuKihon, "mnuEnv", QStringLiteral("環境設定"), form::frmEnv);

    mnuIPAT = menu("mnuIPAT", QStringLiteral("IPAT機能"));
    mnuLogin = addFormItem(mnuIPAT, "mnuLogin", QStringLiteral("IPAT情報設定"), form::frmLoginSettei);
    mnuNyukin = addFormItem(mnuIPAT, "mnuNyukin", QStringLiteral("入金指示"), form::frmNyukin);
    mnuSeisan = addFormItem(mnuIPAT, "mnuSeisan", QStringLiteral("精算指示"), form::frmSeisan);
    mnuZandaka = addFormItem(mnuIPAT, "mnuZandaka", QStringLiteral("残高照会"), form::frmZandaka);
    mnuIPATLogin = addCommandItem(mnuIPAT, "mnuIPATLogin", QStringLiteral("IPATログイン"), command::IPATLogin);

    mnuTool = menu("mnuTool", QStringLiteral("ツール"));
    mnuTimeAdj = addFormItem(mnuTool, "mnuTimeAdj", QStringLiteral("時間調整"), form::frmTimeAdj);
    mnuDBSaitekika = addFormItem(mnuTool, "mnuDBSaitekika", QStringLiteral("DB最適化"), form::frmMDBSaiteki);

    mnuChat = menu("mnuChat", QStringLiteral("チャットルーム"));
    mnuBrisel = addCommandItem(mnuChat, "mnuBrisel", QStringLiteral("ブリセルチャット "), command::ShowChat);

    mnuHelp = menu("mnuHelp", QStringLiteral("ヘルプ"));
    mnuSupport = addCommandItem(mnuHelp, "mnuSupport", QStringLiteral("サポート"), command::OpenSupport);
    mnuVersion = addFormItem(mnuHelp, "mnuVersion", QStringLiteral("バージョン情報"), form::frmAbout);

    SetFormHost(this);
    Form_Load();
}

MDIfrmMain::~MDIfrmMain() {
    // The frames go after this part of the window: they call it no more.
    for (QMdiSubWindow* sub : mdiArea->findChildren<QMdiSubWindow*>())
        sub->removeEventFilter(this);
    if (gMain == this) {
        gMain = nullptr;
        SetFormHost(nullptr);
    }
}

QAction* MDIfrmMain::addFormItem(QMenu* menu, const char* name, const QString& caption, const QString& form) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    // An item whose window is not part of this build stays disabled.
    a->setEnabled(IsFormAvailable(form));
    On(a, &QAction::triggered, QLatin1String(name), [form] { ShowForm(form); });
    return a;
}

QAction* MDIfrmMain::addCommandItem(QMenu* menu, const char* name, const QString& caption, const QString& command) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setEnabled(IsCommandAvailable(command));
    On(a, &QAction::triggered, QLatin1String(name), [command] { RunCommand(command); });
    return a;
}

void MDIfrmMain::Form_Load() {
    Guard(QStringLiteral("MDIfrmMain.Form_Load"), [&] {
        setWindowTitle(kAppTitle);
        gOpt3Get = GetSetting(QStringLiteral("opt3Get"), QStringLiteral("0"));
        setWindowTitle(kAppTitle + QLatin1Char(' ') + VersionText());
        move(0, 0);
        if (const QScreen* s = screen())
            setGeometry(s->availableGeometry());  // where no window manager maximises
        setWindowState(Qt::WindowMaximized);
        gLoginSetNo = GetSetting(QStringLiteral("optLoginSetNo"), QStringLiteral("1"));
        LoginInfoRow row;
        if (LoadLoginInfo(gLoginSetNo, row)) {
            gNetId = row.netId.trimmed();
            gKanyuNo = row.kanyuNo.trimmed();
            gAnsyoNo = row.ansyoNo.trimmed();
            gP_ArsNo = row.pArsNo.trimmed();
            gLoginMemo = row.loginMemo;
        }
    });
}

void MDIfrmMain::Form_Activate() {
    // The race list is always there; an open one keeps its place, so that coming
    // back from a message box or another program never buries the analysis screen.
    if (IsFormAvailable(form::frmBangumi) && !FindForm(form::frmBangumi))
        ShowForm(form::frmBangumi);
}

bool MDIfrmMain::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        Guard(QStringLiteral("MDIfrmMain.Form_Activate"), [&] { Form_Activate(); });
    const bool done = QMainWindow::event(e);
    // Coming back from another window (a modal one just closed), the frames are
    // activated again: never a disabled one.
    if (e->type() == QEvent::WindowActivate)
        keepFrontInUse();
    return done;
}

void MDIfrmMain::closeEvent(QCloseEvent* e) {
    // The windows store what they hold (the analysis screen its allocation
    // table and settings) while the database is still open.
    // A window at work (a download, a vote) closes when it is done, and none closes
    // under an open box; the end waits for them.
    if (IsModalOpen(this) || !CloseAllForms()) {
        e->ignore();
        QTimer::singleShot(100, this, [this] { close(); });
        return;
    }
    Guard(QStringLiteral("MDIfrmMain.Form_Unload"), [] {
        if (gDB)
            gDB->close();
        gDB.reset();
    });
    e->accept();
    QCoreApplication::quit();
}

void MDIfrmMain::adoptForm(QWidget* form) {
    const QPointer<QMdiSubWindow> from = mdiArea->currentSubWindow();
    // A form lays its controls out in its own size; the sub-window adds its caption and border around it.
    const QPoint at = form->pos();
    const QSize size = form->size();
    // A form that customises its frame gets the buttons it asks for; a form that asks
    // for no close box closes by its own buttons only.
    const Qt::WindowFlags asked = form->windowFlags();
    const bool custom = asked & Qt::CustomizeWindowHint;
    const bool closeBox = !custom || (asked & Qt::WindowCloseButtonHint);
    const Qt::WindowFlags minMax = custom ? (asked & Qt::WindowMinMaxButtonsHint) : Qt::WindowMinMaxButtonsHint;
    // A form of one size keeps its frame from being dragged to another. (The frame's own
    // fixed-size hint would bring the system menu, and with it a close box.)
    const bool fixed = (asked & Qt::MSWindowsFixedSizeDialogHint) || form->minimumSize() == form->maximumSize();
    // The frame draws its close box with the system menu: both or neither.
    Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | minMax;
    if (closeBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    const bool borderless = isBorderless(form);
    if (borderless)
        flags = Qt::FramelessWindowHint;
    QMdiSubWindow* sub = mdiArea->addSubWindow(form, flags);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    const QMargins frame = sub->contentsMargins();
    const QSize outer(size.width() + frame.left() + frame.right(), size.height() + frame.top() + frame.bottom());
    if (fixed && !borderless)
        sub->setFixedSize(outer);
    else
        sub->resize(outer);
    sub->move(at);

    std::erase_if(openedFrom_, [](const auto& pair) { return pair.first.isNull(); });
    openedFrom_.emplace_back(sub, from);
    sub->setEnabled(form->isEnabled());
    sub->installEventFilter(this);
}

void MDIfrmMain::setFormEnabled(QWidget* form, bool enabled) {
    // The frame goes with its window: a disabled frame is never activated, so it
    // never comes up in front, whether clicked, reached by the keys or reactivated.
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (sub->widget() == form)
            sub->setEnabled(enabled);
    form->setEnabled(enabled);
}

void MDIfrmMain::releaseForm(QWidget* form) {
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (sub->widget() == form) {
            const bool inFront = sub == mdiArea->currentSubWindow();
            QPointer<QMdiSubWindow> from;
            for (const auto& [frame, opener] : openedFrom_)
                if (frame == sub)
                    from = opener;
            // The form has run its closing steps already; the frame's own close does not ask it again.
            sub->close();
            // A window closed in front hands the front back to the one it was opened from.
            if (inFront && takesInput(from))
                bringForward(from);
            else
                keepFrontInUse();
            return;
        }
}

QMdiSubWindow* MDIfrmMain::frameInUse() const {
    const QList<QMdiSubWindow*> stack = mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (takesInput(*it))
            return *it;
    return nullptr;
}

void MDIfrmMain::bringForward(QMdiSubWindow* frame) {
    if (!frame)
        return;
    mdiArea->setActiveSubWindow(frame);
    // Also while the main window itself is not active, when the line above does nothing.
    frame->raise();
}

void MDIfrmMain::keepFrontInUse() {
    const QList<QMdiSubWindow*> stack = mdiArea->subWindowList(QMdiArea::StackingOrder);
    if (std::none_of(stack.begin(), stack.end(), holdsDisabled))
        return;
    QMdiSubWindow* top = nullptr;
    for (auto it = stack.rbegin(); it != stack.rend() && !top; ++it)
        if ((*it)->isVisible())
            top = *it;
    QMdiSubWindow* active = mdiArea->activeSubWindow();
    if (!takesInput(active) || active != top)
        bringForward(frameInUse());
}

bool MDIfrmMain::eventFilter(QObject* watched, QEvent* e) {
    // Presses on a disabled window come up to its frame: the window in use comes forward, as
    // it would over a modal window's owner.
    if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
        holdsDisabled(qobject_cast<QMdiSubWindow*>(watched))) {
        bringForward(frameInUse());
        e->accept();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void MDIfrmMain::raiseForm(QWidget* form) {
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (sub->widget() == form) {
            sub->show();
            mdiArea->setActiveSubWindow(sub);
            sub->raise();
            return;
        }
    // Not adopted yet: ShowForm raises it once it is inside.
}

void MDIfrmMain::setStatusText(const QString& text) { StatusBar1_Panel1->setText(text); }

}  // namespace koravel
