/*
 * Reads the IPAT hosts from the installation settings and rejects any value that is not a bare
 * https origin. It keeps the headless browsers of one window wired so that each pop-up lands in
 * the next browser, and it supplies the steps every run is built from: requests, form posts, page
 * waits and failure wording. A run logs in first: the top page, then the INET-ID post, whose
 * pop-up the second browser captures, then the subscriber post and an optional notice page. After
 * that come the window's own posts, and EndIpatRun ends the run by blanking every browser. The
 * new-window handlers set the mNewWindow flags, and the login reads them.
 */
#include "ipat/IpatRun.h"

#include "platform/settings/Settings.h"
#include "platform/sys/Clock.h"
#include "platform/prompt/MsgBox.h"
#include "shell/Globals.h"
#include "shell/ReportError.h"

namespace koravel {

namespace {

const QString kContentType = QStringLiteral("Content-type: application/x-www-form-urlencoded\r\n");
// Every site request uses these flags; the "about:blank" navigations in blankAll pass 0 instead.
constexpr int kNavFlags = web::navNoHistory | web::navNoReadFromCache | web::navNoWriteToCache;  // 14
// The limit of WaitIpatPage's readiness wait, counted after its settle pause.
constexpr qint64 kPageLimitMs = 30000;

// With toFront false, vbMsgBoxSetForeground is left out, so the box is not forced to the front.
void warn(const QString& text, bool toFront = true) {
    MsgBox(text, vbOKOnly | vbExclamation | (toFront ? vbMsgBoxSetForeground : 0u), kMessageTitle);
}

QUrl hostSetting(const QString& value, const QString& key, bool required) {
    // The key is added to each message so the user knows which setting to edit.
    const QString where = QStringLiteral("（Koravel2.ini の %1）").arg(key);
    if (value.isEmpty()) {
        if (!required)
            return QUrl();
        throw Error(QStringLiteral("IpatHosts"), kErrGeneral,
                    QStringLiteral("IPATのアドレスが設定されていません") + where + QStringLiteral("。"));
    }
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
        throw Error(QStringLiteral("IpatHosts"), kErrGeneral,
                    QStringLiteral("IPATのアドレスが正しくありません") + where + CR +
                        QStringLiteral("https://ホスト名[:ポート] の形で指定してください。"));
    return url;
}

// hostSetting left the host with no path, query or fragment, so the result is exactly the host's
// scheme, host and port followed by `path`.
QString address(const QUrl& host, const QString& path) {
    QUrl url = host;
    url.setPath(path);
    return url.toString();
}

}  // namespace

// Only IpatHost is required; an empty AccountHost stays an empty QUrl, and the CA file path is
// copied unchecked, to be judged when the group is configured.
IpatHosts IpatHosts::FromInstallation(const QString& programFolder) {
    const InstallSettings install = InstallSettings::load(programFolder);
    IpatHosts h;
    h.ipat = hostSetting(install.ipatHost, QStringLiteral("IpatHost"), true);
    h.account = hostSetting(install.accountHost, QStringLiteral("AccountHost"), false);
    h.caFile = install.ipatCaFile;
    return h;
}

// Credentials are checked in a fixed order, and only the first blank one is reported. A value of
// only whitespace counts as blank because it is trimmed first.
bool CheckIpatCredentials(const QString& title) {
    const std::pair<const QString*, const char*> checks[] = {
        {&gNetId, "INET-IDが未設定です。"},
        {&gKanyuNo, "加入者番号が未設定です。"},
        {&gAnsyoNo, "暗証番号が未設定です。"},
        {&gP_ArsNo, "P-ARS番号が未設定です。"},
    };
    for (const auto& [value, message] : checks) {
        if (value->trimmed().isEmpty()) {
            MsgBox(QString::fromUtf8(message), vbOKOnly | vbExclamation | vbMsgBoxSetForeground, title);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------

IpatBrowsers::IpatBrowsers(int count) : WebBrowser1(group_), WebBrowser2(group_) {
    // A count below 3 gives just the two member browsers.
    if (count >= 3)
        third_ = std::make_unique<web::HeadlessBrowser>(group_);
    // Each handler runs under Guard. The flag records the capture so the login can tell that the
    // INET-ID answer reached the second browser.
    WebBrowser1.onNewWindow = [this](web::NewWindowRequest& r) {
        Guard(QStringLiteral("WebBrowser1_NewWindow2"), [&] {
            r.newWindow = &WebBrowser2;
            mNewWindow1 = true;
        });
    };
    // Without a third browser, the second browser's pop-up is refused.
    WebBrowser2.onNewWindow = [this](web::NewWindowRequest& r) {
        Guard(QStringLiteral("WebBrowser2_NewWindow2"), [&] {
            if (third_) {
                r.newWindow = third_.get();
                mNewWindow2 = true;
            } else {
                r.cancel = true;
            }
        });
    };
    // The third browser refuses every pop-up, so the chain ends there.
    if (third_)
        third_->onNewWindow = [](web::NewWindowRequest& r) { r.cancel = true; };
}

IpatBrowsers::~IpatBrowsers() = default;

void ConfigureIpatGroup(web::BrowserGroup& group, const IpatHosts& hosts) {
    // The IPAT host is always allowed; the account host is added only when it is set.
    QList<QUrl> origins{hosts.ipat};
    if (!hosts.account.isEmpty())
        origins << hosts.account;
    group.setAllowedOrigins(origins);
    // A false result from setExtraCaFile becomes a file-not-found error that names the IpatCaFile
    // key.
    if (!group.setExtraCaFile(hosts.caFile))
        throw Error(QStringLiteral("IpatBrowsers"), kErrFileNotFound,
                    QStringLiteral("証明書のファイルを読めません（Koravel2.ini の IpatCaFile）。"));
}

void IpatBrowsers::configure(const IpatHosts& hosts) { ConfigureIpatGroup(group_, hosts); }

// The navigations carry no flags, target or data. The group's names are forgotten only after all
// browsers have been sent to the blank page.
void IpatBrowsers::blankAll() {
    const QString blank = QStringLiteral("about:blank");
    WebBrowser1.navigate(blank, 0, QString(), QByteArray(), QString());
    WebBrowser2.navigate(blank, 0, QString(), QByteArray(), QString());
    if (third_)
        third_->navigate(blank, 0, QString(), QByteArray(), QString());
    group_.forgetNames();
}

// ---------------------------------------------------------------------------

void OpenIpatTop(web::Browser& browser, const IpatHosts& hosts) {
    browser.navigate(address(hosts.ipat, QStringLiteral("/")), kNavFlags, QString(), QByteArray(), QString());
}

void PostIpatForm(web::Browser& browser, const QUrl& host, const QString& path, const QString& target,
                  const web::FormPairs& data) {
    // Any exception from navigate is dropped. Each caller follows with WaitIpatPage and a fault
    // check, and those judge whatever page resulted.
    try {
        browser.navigate(address(host, path), kNavFlags, target, web::EncodeFormData(data), kContentType);
    } catch (...) {
        // The page wait that follows decides.
    }
}

void RequestIpatPage(web::Browser& browser, const QUrl& host, const QString& path) {
    // "_self" keeps the page in this browser; the form content type is sent even though there is
    // no body.
    browser.navigate(address(host, path), kNavFlags, QStringLiteral("_self"), QByteArray(), kContentType);
}

web::FormPairs BuildFormData(const web::Document& document, const QString& formName, web::FormPairs lead,
                             const FieldFilter& take) {
    // A missing form throws an Error naming the form, which a run reports as a pending failure.
    const web::Form* form = document.form(formName);
    if (!form)
        throw Error(QStringLiteral("BuildFormData"), kErrGeneral,
                    QStringLiteral("サイトのページにフォーム「%1」がありません。").arg(formName));
    // Only INPUT elements whose type is "hidden", compared without case, are appended after
    // `lead`; visible fields and other tags are skipped.
    for (const web::Element* e : form->elements()) {
        if (e->tagName() != QLatin1String("INPUT") || e->type().toLower() != QLatin1String("hidden"))
            continue;
        if (take && !take(e->name()))
            continue;
        lead.append({e->name(), e->value()});
    }
    return lead;
}

bool WaitIpatPage(web::Browser& browser, int settleMs, bool toFront) {
    // The predicate never holds, so this first wait is a fixed pause of settleMs before readiness
    // is checked.
    WaitUntil([] { return false; }, settleMs, 20);
    const auto ready = [&browser] { return browser.readyState() == web::READYSTATE_COMPLETE && !browser.busy(); };
    // Gives true once the page is complete and the browser is no longer busy within the limit;
    // otherwise the busy warning is shown.
    if (WaitUntil(ready, kPageLimitMs, 10))
        return true;
    warn(QStringLiteral("一定時間を過ぎてもサーバーからの") + CR + QStringLiteral("応答がビジー状態のため処理を中断します。"),
         toFront);
    return false;
}

// None gives an empty string. Every other failure kind gets the common heading, with its own
// reason in parentheses on the next line; the HTTP kinds include the status code.
QString IpatPageFault(const web::Browser& browser) {
    QString why;
    switch (browser.failure()) {
    case web::LoadFailure::None:
        return QString();
    case web::LoadFailure::HttpStatus:
        why = QStringLiteral("サーバーがエラーを返しました（HTTP %1）").arg(browser.httpStatus());
        break;
    case web::LoadFailure::BadRedirect:
        why = QStringLiteral("サーバーが移動先のない転送を返しました（HTTP %1）").arg(browser.httpStatus());
        break;
    case web::LoadFailure::TooManyCookies:
        why = QStringLiteral("サーバーの応答のクッキーが多すぎます");
        break;
    case web::LoadFailure::Connection:
        why = QStringLiteral("接続できないか、応答の途中で接続が切れました");
        break;
    case web::LoadFailure::Cancelled:
        why = QStringLiteral("ネットワークに接続されていません");
        break;
    case web::LoadFailure::Refused:
        why = QStringLiteral("設定にないアドレスへの移動を止めました");
        break;
    case web::LoadFailure::TooLarge:
        why = QStringLiteral("サーバーの応答が大きすぎます");
        break;
    case web::LoadFailure::TooComplex:
        why = QStringLiteral("サーバーのページが複雑すぎて読めません");
        break;
    case web::LoadFailure::TooManyFrames:
        why = QStringLiteral("サーバーのページのフレームが多すぎます");
        break;
    case web::LoadFailure::Malformed:
        why = QStringLiteral("サーバーの応答が正しくありません");
        break;
    case web::LoadFailure::TimedOut:
        why = QStringLiteral("サーバーの応答が時間内に終わりませんでした");
        break;
    }
    return QStringLiteral("サーバーとの通信に失敗しました。") + CR + QStringLiteral("（") + why + QStringLiteral("）");
}

bool IpatPageFailed(const web::Browser& browser) {
    const QString fault = IpatPageFault(browser);
    if (fault.isEmpty())
        return false;
    warn(fault);
    return true;
}

// A load failure is reported first. Then the page must be on the same https origin as `host` and
// have non-blank body text. A redirect to another origin, or a blank page, gets the empty-content
// message.
QString IpatAnswerFault(const web::Browser& browser, const QUrl& host) {
    if (QString fault = IpatPageFault(browser); !fault.isEmpty())
        return fault;
    if (web::SameHttpsOrigin(QUrl(browser.locationUrl()), host) && !browser.document().bodyText().trimmed().isEmpty())
        return QString();
    return QStringLiteral("サーバーとの通信に失敗しました。") + CR + QStringLiteral("（サーバーの応答に内容がありません）");
}

// The second capture flag is cleared here, because only this overload knows of it; the first flag
// is cleared by the shared steps.
bool RunIpatLogin(IpatBrowsers& b, const IpatHosts& hosts, const QString& target, const std::function<void()>& step) {
    b.mNewWindow2 = false;
    return RunIpatLogin(b.WebBrowser1, b.WebBrowser2, b.mNewWindow1, hosts, target, step);
}

bool RunIpatLogin(web::Browser& first, web::Browser& second, bool& newWindow1, const IpatHosts& hosts,
                  const QString& target, const std::function<void()>& step) {
    const auto progress = [&step] {
        if (step)
            step();
    };
    // The flag is cleared before the top page, so a capture left from an earlier run cannot pass
    // the check after the INET-ID post.
    newWindow1 = false;

    OpenIpatTop(first, hosts);
    if (!WaitIpatPage(first, 500))
        return false;
    // The top page's text is checked for three known site messages, each with its own warning,
    // before the generic failure check.
    const QString top = first.document().bodyText();
    if (top.contains(QStringLiteral("ページを表示できません"), Qt::CaseInsensitive)) {
        warn(QStringLiteral("サーバー接続に失敗しました。"));
        return false;
    }
    if (top.contains(QStringLiteral("取り消されたアクション"), Qt::CaseInsensitive)) {
        warn(QStringLiteral("サーバー接続に失敗しました。") + CR +
             QStringLiteral("PCがインターネットに接続されているかお確かめください。"));
        return false;
    }
    if (top.contains(QStringLiteral("お申込みを受け付けておりません。"), Qt::CaseInsensitive)) {
        warn(QStringLiteral("ただいまの時間帯はIPATはサービス時間外です"));
        return false;
    }
    if (IpatPageFailed(first))
        return false;

    const web::FormPairs inetId =
        BuildFormData(first.document(), QStringLiteral("FORM1"), {{QStringLiteral("inetid"), gNetId}});
    // Progress steps fall at four points: before this post, after its page, before the subscriber
    // post, and at the end.
    progress();
    // The answer goes to the window `target`; if it opens a new window, the first browser's
    // handler routes it to the second browser and sets newWindow1.
    PostIpatForm(first, hosts.ipat, QStringLiteral("/pw_080_i.cgi"), target, inetId);
    if (!WaitIpatPage(first, 500))
        return false;
    progress();
    // Without a captured pop-up, the second browser holds no login page, so the run cannot go on.
    if (!newWindow1) {
        warn(QStringLiteral("IPATメニューを一旦閉じて、再度処理を行ってください。"));
        return false;
    }

    if (!WaitIpatPage(second, 500) || IpatPageFailed(second))
        return false;
    if (second.document().bodyText().contains(QStringLiteral("INET-IDに誤りがあります"))) {
        warn(QStringLiteral("INET-IDに誤りがあります"));
        return false;
    }

    // The three credentials and their concatenation "u" lead FORM3's hidden fields. The page's own
    // "u" field is filtered out so that the name is not sent twice.
    const web::FormPairs kanyu = BuildFormData(
        second.document(), QStringLiteral("FORM3"),
        {{QStringLiteral("i"), gKanyuNo},
         {QStringLiteral("p"), gAnsyoNo},
         {QStringLiteral("r"), gP_ArsNo},
         {QStringLiteral("u"), gKanyuNo + gAnsyoNo + gP_ArsNo}},
        [](const QString& name) { return name != QLatin1String("u"); });
    progress();
    PostIpatForm(second, hosts.ipat, QStringLiteral("/pw_020_i.cgi"), target, kanyu);
    if (!WaitIpatPage(second, 1000) || IpatPageFailed(second))
        return false;
    const QString subscriber = second.document().bodyText();
    if (subscriber.contains(QStringLiteral("加入者番号、暗証番号、P-ARS番号に誤りがあります"))) {
        warn(QStringLiteral("加入者番号、暗証番号、P-ARS番号に誤りがあります"));
        return false;
    }
    // A notice page is passed by posting its FORM1 back to the same path in the second browser
    // itself; its wait does not force the busy box to the front.
    if (subscriber.contains(QStringLiteral("IPATお知らせ"))) {
        const web::FormPairs notice = BuildFormData(second.document(), QStringLiteral("FORM1"), {});
        PostIpatForm(second, hosts.ipat, QStringLiteral("/pw_020_i.cgi"), QStringLiteral("_self"), notice);
        if (!WaitIpatPage(second, 1000, false) || IpatPageFailed(second))
            return false;
    }
    progress();
    return true;
}

void EndIpatRun(IpatBrowsers& browsers, const std::optional<Error>& pending) {
    // The error box comes first, then every browser is blanked, whether or not an error is
    // pending.
    if (pending)
        ReportError(*pending);
    browsers.blankAll();
}

}  // namespace koravel
