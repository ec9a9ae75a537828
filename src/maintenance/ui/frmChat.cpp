#include "maintenance/ui/frmChat.h"

#include "platform/Error.h"
#include "platform/settings/Settings.h"
#include "platform/sys/Clock.h"
#include "platform/sys/UserBrowser.h"
#include "platform/ui/Looks.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ReportError.h"

#include <QResizeEvent>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace koravel {

QUrl ChatPageUrl(const QString& host, const QString& room) {
    if (host.isEmpty())
        throw Error(QStringLiteral("frmChat"), kErrNetwork,
                    QStringLiteral("チャットのアドレスが設定されていません（Koravel2.ini の ChatHost）。"));
    QUrl url(QStringLiteral("http://") + host + QStringLiteral("/common/chat.mpl"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("roomnum"), room);
    url.setQuery(q);
    if (!url.isValid() || url.host().isEmpty())
        throw Error(QStringLiteral("frmChat"), kErrNetwork,
                    QStringLiteral("チャットのアドレスが正しくありません（Koravel2.ini の ChatHost）。"));
    return url;
}

QUrl SupportPageUrl(const QString& publisherServer) {
    const QUrl url(publisherServer + QStringLiteral("/koravel2/support/"));
    if (publisherServer.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("http"))
        throw Error(QStringLiteral("mnuSupport"), kErrNetwork,
                    QStringLiteral("サーバーのアドレスが正しくありません（Koravel2.ini の PublisherServer）。"));
    return url;
}

frmChat::frmChat(QWidget* owner) : QWidget(owner, Qt::Window) {
    setWindowTitle(QStringLiteral("チャットルーム"));
    setFont(UiFont());
    resize(Twips(13860), Twips(8475));

    // No storage name: a profile kept in memory alone, of this window alone.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setPage(new QWebEnginePage(profile_, WebBrowser1));
    Form_Resize();
    Form_Load();
}

frmChat::~frmChat() {
    // The page goes before the profile it was made on.
    delete WebBrowser1;
    WebBrowser1 = nullptr;
}

void frmChat::Form_Load() {
    Guard(QStringLiteral("frmChat.Form_Load"), [&] {
        move(0, 0);
        const InstallSettings install = InstallSettings::load(gAppPath);
        WebBrowser1->load(ChatPageUrl(install.chatHost, install.chatRoom));
    });
}

void frmChat::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmChat::Form_Resize() {
    if (!WebBrowser1)
        return;
    // The browser fills the window inside its frame; while the window is smaller than the
    // frame's 500 twips of height (150 of width) that size is left as it was.
    const QSize frame = frameGeometry().size();
    QRect g = WebBrowser1->geometry();
    g.moveTopLeft(QPoint(0, 0));
    if (frame.height() - Twips(500) >= 0)
        g.setHeight(height());
    if (frame.width() - Twips(150) >= 0)
        g.setWidth(width());
    WebBrowser1->setGeometry(g);
}

void ShowChat() {
    QWidget* chat = FindForm(form::frmChat);
    const bool made = !chat;
    if (made) {
        chat = new frmChat(MainWindow());
        TrackForm(chat, form::frmChat);
    }
    chat->show();
    chat->raise();
    chat->activateWindow();
    // The page gets half a second to come up. The window is known by then, so a
    // second click meanwhile brings it forward instead of making another.
    if (made)
        Guard(QStringLiteral("frmChat.Form_Load"), [] { TheClock().pause(500); });
}

void OpenSupport() {
    const QUrl url = SupportPageUrl(InstallSettings::load(gAppPath).publisherServer);
    if (!TheUserBrowser().open(url))
        throw Error(QStringLiteral("mnuSupport"), kErrGeneral, QStringLiteral("ブラウザを起動できません。"));
}

}  // namespace koravel
