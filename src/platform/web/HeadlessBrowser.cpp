#include "platform/web/HeadlessBrowser.h"

#include "platform/text/Cp932.h"

#include <QFile>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTimer>
#include <gumbo.h>

namespace koravel::web {

// ---------------------------------------------------------------------------
// Form data

QByteArray EncodeFormComponent(const QString& text) {
    const QByteArray bytes = ToCp932(text);
    QByteArray out;
    out.reserve(bytes.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

QByteArray EncodeFormData(const FormPairs& pairs) {
    QByteArray out;
    for (const auto& [name, value] : pairs) {
        if (!out.isEmpty())
            out += '&';
        out += EncodeFormComponent(name) + '=' + EncodeFormComponent(value);
    }
    return out;
}

FormPairs DecodeFormData(const QByteArray& body) {
    FormPairs pairs;
    if (body.isEmpty())
        return pairs;
    const auto decode = [](QByteArray part) {
        part.replace('+', ' ');
        return FromCp932(QByteArray::fromPercentEncoding(part));
    };
    for (const QByteArray& field : body.split('&')) {
        const qsizetype eq = field.indexOf('=');
        if (eq < 0)
            pairs.append({decode(field), QString()});
        else
            pairs.append({decode(field.left(eq)), decode(field.mid(eq + 1))});
    }
    return pairs;
}

// ---------------------------------------------------------------------------
// The document model

namespace {

struct Node {
    bool isText = false;
    QString text;   // text nodes
    QString tag;    // lower case
    QList<std::pair<QString, QString>> attrs;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;

    QString attr(const QString& name) const {
        for (const auto& [n, v] : attrs)
            if (n == name)
                return v;
        return QString();
    }
    bool hasAttr(const QString& name) const {
        for (const auto& a : attrs)
            if (a.first == name)
                return true;
        return false;
    }
};

QString fromUtf8(const char* s, size_t n) { return QString::fromUtf8(s, qsizetype(n)); }

std::unique_ptr<Node> convert(const GumboNode* g, Node* parent) {
    auto node = std::make_unique<Node>();
    node->parent = parent;
    switch (g->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        node->isText = true;
        node->text = QString::fromUtf8(g->v.text.text);
        return node;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const GumboElement& e = g->v.element;
        if (e.tag == GUMBO_TAG_UNKNOWN) {
            GumboStringPiece piece = e.original_tag;
            gumbo_tag_from_original_text(&piece);
            node->tag = fromUtf8(piece.data, piece.length).toLower();
        } else {
            node->tag = QString::fromLatin1(gumbo_normalized_tagname(e.tag));
        }
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
            node->attrs.append({QString::fromUtf8(a->name).toLower(), QString::fromUtf8(a->value)});
        }
        for (unsigned i = 0; i < e.children.length; ++i)
            if (auto child = convert(static_cast<const GumboNode*>(e.children.data[i]), node.get()))
                node->children.push_back(std::move(child));
        return node;
    }
    default:
        return nullptr;  // comments and the document node's doctype
    }
}

bool isBlock(const QString& tag) {
    static const QStringList blocks{"p", "div", "table", "tr", "li", "ul", "ol", "h1", "h2", "h3", "h4", "h5",
                                    "h6", "form", "center", "pre", "blockquote", "dl", "dt", "dd", "hr"};
    return blocks.contains(tag);
}

void appendText(const Node& n, QString& out) {
    if (n.isText) {
        QString t = n.text;
        t.replace(QChar(0x00a0), QLatin1Char(' '));
        out += t;
        return;
    }
    if (n.tag == QLatin1String("script") || n.tag == QLatin1String("style") || n.tag == QLatin1String("noscript"))
        return;
    if (n.tag == QLatin1String("br"))
        out += QLatin1Char('\n');
    for (const auto& c : n.children)
        appendText(*c, out);
    if (n.tag == QLatin1String("td") || n.tag == QLatin1String("th"))
        out += QLatin1Char('\t');
    else if (isBlock(n.tag) && !out.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n');
}

QString escaped(const QString& s, bool attribute) {
    QString out = s.toHtmlEscaped();
    if (!attribute)
        out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    return out;
}

bool isVoid(const QString& tag) {
    static const QStringList voids{"area", "base", "br", "col", "embed", "hr", "img", "input",
                                   "link", "meta", "param", "source", "track", "wbr"};
    return voids.contains(tag);
}

void appendHtml(const Node& n, QString& out) {
    if (n.isText) {
        const bool raw = n.parent && (n.parent->tag == QLatin1String("script") || n.parent->tag == QLatin1String("style"));
        out += raw ? n.text : escaped(n.text, false);
        return;
    }
    out += QLatin1Char('<') + n.tag;
    for (const auto& [name, value] : n.attrs)
        out += QLatin1Char(' ') + name + QStringLiteral("=\"") + escaped(value, true) + QLatin1Char('"');
    out += QLatin1Char('>');
    if (isVoid(n.tag))
        return;
    for (const auto& c : n.children)
        appendHtml(*c, out);
    out += QStringLiteral("</") + n.tag + QLatin1Char('>');
}

}  // namespace

class HtmlDocument;

class HtmlElement : public Element {
public:
    HtmlElement(HtmlDocument& doc, Node& node) : doc_(doc), node_(node) {}
    QString tagName() const override { return node_.tag.toUpper(); }
    QString type() const override { return node_.attr(QStringLiteral("type")); }
    QString name() const override { return node_.attr(QStringLiteral("name")); }
    QString value() const override;
    void click() override;
    Node& node() const { return node_; }

private:
    HtmlDocument& doc_;
    Node& node_;
};

class HtmlForm : public Form {
public:
    explicit HtmlForm(Node& node) : node_(node) {}
    QString name() const override { return node_.attr(QStringLiteral("name")); }
    QList<Element*> elements() const override { return elements_; }
    Node& node() const { return node_; }
    QList<Element*> elements_;

private:
    Node& node_;
};

class HtmlDocument : public Document {
public:
    HtmlDocument(const QString& html, Browser* owner, const QUrl& base) : owner_(owner), base_(base) {
        const QByteArray utf8 = html.toUtf8();
        GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
        root_ = convert(out->root, nullptr);
        gumbo_destroy_output(&kGumboDefaultOptions, out);
        if (root_)
            index(*root_, nullptr);
    }

    Form* form(const QString& name) const override {
        for (const auto& f : forms_)
            if (f->name() == name)
                return f.get();
        return nullptr;
    }
    QString bodyText() const override {
        QString out;
        if (const Node* body = find(root_.get(), QStringLiteral("body")))
            for (const auto& c : body->children)
                appendText(*c, out);
        return out;
    }
    QString bodyHtml() const override {
        QString out;
        if (const Node* body = find(root_.get(), QStringLiteral("body")))
            for (const auto& c : body->children)
                appendHtml(*c, out);
        return out;
    }

    // The names of the page's frames, in document order.
    QStringList frameNames() const { return frames_; }

    Browser* owner() const { return owner_; }
    const QUrl& base() const { return base_; }
    HtmlForm* formOf(const Node& control) const {
        for (const auto& f : forms_)
            for (Element* e : f->elements_)
                if (&static_cast<HtmlElement*>(e)->node() == &control)
                    return f.get();
        return nullptr;
    }

private:
    static const Node* find(const Node* n, const QString& tag) {
        if (!n || n->isText)
            return nullptr;
        if (n->tag == tag)
            return n;
        for (const auto& c : n->children)
            if (const Node* hit = find(c.get(), tag))
                return hit;
        return nullptr;
    }

    void index(Node& n, HtmlForm* enclosing) {
        if (n.isText)
            return;
        if (n.tag == QLatin1String("form")) {
            forms_.push_back(std::make_unique<HtmlForm>(n));
            enclosing = forms_.back().get();
        } else if ((n.tag == QLatin1String("iframe") || n.tag == QLatin1String("frame")) &&
                   !n.attr(QStringLiteral("name")).isEmpty()) {
            frames_ << n.attr(QStringLiteral("name"));
        } else if (n.tag == QLatin1String("input") || n.tag == QLatin1String("select") ||
                   n.tag == QLatin1String("textarea") || n.tag == QLatin1String("button")) {
            HtmlForm* owner = enclosing;
            // A form opened inside a table is left empty by the parser and its
            // controls follow it: they still belong to it.
            if (!owner && !forms_.empty() && forms_.back()->node().children.empty())
                owner = forms_.back().get();
            elements_.push_back(std::make_unique<HtmlElement>(*this, n));
            if (owner)
                owner->elements_.append(elements_.back().get());
        }
        for (const auto& c : n.children)
            index(*c, enclosing);
    }

    Browser* owner_;
    QUrl base_;
    std::unique_ptr<Node> root_;
    std::vector<std::unique_ptr<HtmlForm>> forms_;
    std::vector<std::unique_ptr<HtmlElement>> elements_;
    QStringList frames_;
};

QString HtmlElement::value() const {
    if (node_.tag == QLatin1String("textarea")) {
        QString t;
        for (const auto& c : node_.children)
            if (c->isText)
                t += c->text;
        return t;
    }
    if (node_.tag == QLatin1String("select")) {
        const Node* first = nullptr;
        std::function<const Node*(const Node&)> walk = [&](const Node& n) -> const Node* {
            for (const auto& c : n.children) {
                if (c->isText)
                    continue;
                if (c->tag == QLatin1String("option")) {
                    if (!first)
                        first = c.get();
                    if (c->hasAttr(QStringLiteral("selected")))
                        return c.get();
                }
                if (const Node* hit = walk(*c))
                    return hit;
            }
            return nullptr;
        };
        const Node* chosen = walk(node_);
        if (!chosen)
            chosen = first;
        if (!chosen)
            return QString();
        if (chosen->hasAttr(QStringLiteral("value")))
            return chosen->attr(QStringLiteral("value"));
        QString t;
        for (const auto& c : chosen->children)
            if (c->isText)
                t += c->text;
        return t.trimmed();
    }
    return node_.attr(QStringLiteral("value"));
}

void HtmlElement::click() {
    Browser* browser = doc_.owner();
    if (!browser)
        return;
    const QString tag = node_.tag;
    const QString kind = type().toLower();
    const bool submits = (tag == QLatin1String("input") && (kind == QLatin1String("submit") || kind == QLatin1String("image"))) ||
                         (tag == QLatin1String("button") && (kind.isEmpty() || kind == QLatin1String("submit")));
    if (!submits)
        return;
    HtmlForm* form = doc_.formOf(node_);
    if (!form)
        return;
    FormPairs pairs;
    for (Element* e : form->elements_) {
        auto* el = static_cast<HtmlElement*>(e);
        const QString n = el->name();
        if (n.isEmpty() || el->node().hasAttr(QStringLiteral("disabled")))
            continue;
        const QString t = el->type().toLower();
        if (el->node().tag == QLatin1String("input")) {
            if (t == QLatin1String("submit") || t == QLatin1String("image") || t == QLatin1String("button") ||
                t == QLatin1String("reset")) {
                if (el == this)
                    pairs.append({n, el->value()});
                continue;
            }
            if ((t == QLatin1String("checkbox") || t == QLatin1String("radio")) &&
                !el->node().hasAttr(QStringLiteral("checked")))
                continue;
            if (t == QLatin1String("file"))
                continue;
        } else if (el->node().tag == QLatin1String("button")) {
            if (el == this)
                pairs.append({n, el->value()});
            continue;
        }
        pairs.append({n, el->value()});
    }
    const QUrl action = doc_.base().resolved(QUrl(form->node().attr(QStringLiteral("action"))));
    const QString target = form->node().attr(QStringLiteral("target"));
    if (form->node().attr(QStringLiteral("method")).compare(QLatin1String("post"), Qt::CaseInsensitive) == 0) {
        browser->navigate(action.toString(), 0, target, EncodeFormData(pairs),
                          QStringLiteral("Content-type: application/x-www-form-urlencoded\r\n"));
    } else {
        QUrl url = action;
        url.setQuery(QString::fromLatin1(EncodeFormData(pairs)), QUrl::StrictMode);
        browser->navigate(url.toString(QUrl::FullyEncoded), 0, target, QByteArray(), QString());
    }
}

std::unique_ptr<Document> ParseHtml(const QString& html, Browser* owner) {
    return std::make_unique<HtmlDocument>(html, owner, QUrl());
}

// ---------------------------------------------------------------------------
// One HTTP/1.1 exchange over its own TLS connection

class HttpExchange : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, Answered, Failed };

    HttpExchange(const QUrl& url, const QByteArray& method, const QList<QByteArray>& headers, const QByteArray& body,
                 const QSslConfiguration& ssl, QNetworkCookieJar& jar, QObject* parent)
        : QObject(parent), url_(url) {
        QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
        const int port = url.port(443);
        QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
        if (port != 443)
            host += ':' + QByteArray::number(port);
        request_ = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
        request_ += "User-Agent: Mozilla/4.0 (compatible; MSIE 7.0; Koravel2)\r\nAccept: */*\r\n";
        request_ += "Accept-Language: ja\r\nConnection: close\r\n";
        QByteArray cookie;
        for (const QNetworkCookie& c : jar.cookiesForUrl(url)) {
            if (!cookie.isEmpty())
                cookie += "; ";
            cookie += c.name() + '=' + c.value();
        }
        if (!cookie.isEmpty())
            request_ += "Cookie: " + cookie + "\r\n";
        for (const QByteArray& h : headers)
            request_ += h + "\r\n";
        if (method == "POST")
            request_ += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        request_ += "\r\n" + body;

        socket_.setSslConfiguration(ssl);
        socket_.setPeerVerifyName(url.host());
        connect(&socket_, &QSslSocket::encrypted, this, [this] { socket_.write(request_); });
        connect(&socket_, &QSslSocket::readyRead, this, [this] { read(); });
        connect(&socket_, &QSslSocket::disconnected, this, [this] { closed(); });
        connect(&socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            error_ = e;
            if (e == QAbstractSocket::RemoteHostClosedError)
                closed();
            else
                fail();
        });
        connect(&socket_, &QSslSocket::sslErrors, this, [this] { fail(); });
        jar_ = &jar;
        socket_.connectToHostEncrypted(url.host(), quint16(port));
    }

    Outcome outcome() const { return outcome_; }
    // The name could not be looked up: the machine is off the network.
    bool offline() const { return error_ == QAbstractSocket::HostNotFoundError; }
    int status() const { return status_; }
    QByteArray header(const QByteArray& lowerName) const {
        for (const auto& [n, v] : headers_)
            if (n == lowerName)
                return v;
        return QByteArray();
    }
    const QByteArray& body() const { return body_; }
    const QUrl& url() const { return url_; }

    void abort() {
        outcome_ = Outcome::Failed;
        socket_.disconnect(this);
        socket_.abort();
    }

signals:
    void done();

private:
    void read() {
        buffer_ += socket_.readAll();
        if (outcome_ != Outcome::Running)
            return;
        if (!headersRead_) {
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer_.left(end).split('\n');
            buffer_.remove(0, end + 4);
            const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
            bool ok = false;
            status_ = statusLine.value(1).toInt(&ok);
            if (!statusLine.value(0).startsWith("HTTP/") || !ok) {
                fail();
                return;
            }
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    headers_.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
            }
            for (const auto& [n, v] : headers_)
                if (n == "set-cookie")
                    jar_->setCookiesFromUrl(QNetworkCookie::parseCookies(v), url_);
            headersRead_ = true;
            chunked_ = header("transfer-encoding").toLower().contains("chunked");
            const QByteArray length = header("content-length");
            if (!length.isEmpty())
                length_ = length.toLongLong(&ok);
            if (!length.isEmpty() && (!ok || length_ < 0)) {
                fail();
                return;
            }
            if (status_ == 204 || status_ == 304 || (status_ >= 100 && status_ < 200))
                length_ = 0;
        }
        if (chunked_) {
            for (;;) {
                const qsizetype eol = buffer_.indexOf("\r\n");
                if (eol < 0)
                    return;
                bool ok = false;
                const qint64 size = buffer_.left(eol).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    fail();
                    return;
                }
                if (size == 0) {
                    answer();
                    return;
                }
                if (buffer_.size() < eol + 2 + size + 2)
                    return;
                body_ += buffer_.mid(eol + 2, size);
                buffer_.remove(0, eol + 2 + size + 2);
            }
        }
        body_ += buffer_;
        buffer_.clear();
        if (length_ >= 0 && body_.size() >= length_) {
            body_.truncate(length_);
            answer();
        }
    }

    void closed() {
        if (outcome_ != Outcome::Running)
            return;
        read();
        if (outcome_ != Outcome::Running)
            return;
        // Without a length, the answer ends with the connection.
        if (headersRead_ && !chunked_ && length_ < 0)
            answer();
        else
            fail();
    }

    void answer() {
        outcome_ = Outcome::Answered;
        finish();
    }
    void fail() {
        if (outcome_ != Outcome::Running)
            return;
        outcome_ = Outcome::Failed;
        finish();
    }
    void finish() {
        socket_.disconnect(this);
        socket_.abort();
        QTimer::singleShot(0, this, &HttpExchange::done);
    }

    QUrl url_;
    QByteArray request_;
    QSslSocket socket_;
    QNetworkCookieJar* jar_ = nullptr;
    Outcome outcome_ = Outcome::Running;
    QAbstractSocket::SocketError error_ = QAbstractSocket::UnknownSocketError;
    QByteArray buffer_;
    bool headersRead_ = false;
    bool chunked_ = false;
    qint64 length_ = -1;
    int status_ = 0;
    QList<std::pair<QByteArray, QByteArray>> headers_;
    QByteArray body_;
};

// ---------------------------------------------------------------------------
// The group

namespace {
class CookieJar : public QNetworkCookieJar {
public:
    void clear() { setAllCookies({}); }
};
}  // namespace

BrowserGroup::BrowserGroup()
    : cookies_(std::make_unique<CookieJar>()), ssl_(QSslConfiguration::defaultConfiguration()) {
    ssl_.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl_.setProtocol(QSsl::SecureProtocols);
}

BrowserGroup::~BrowserGroup() = default;

void BrowserGroup::setAllowedOrigins(const QList<QUrl>& origins) { allowed_ = origins; }

bool BrowserGroup::isAllowed(const QUrl& url) const {
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty())
        return false;
    for (const QUrl& o : allowed_)
        if (o.scheme() == QLatin1String("https") && o.host().compare(url.host(), Qt::CaseInsensitive) == 0 &&
            o.port(443) == url.port(443))
            return true;
    return false;
}

bool BrowserGroup::setExtraCaFile(const QString& pemFile) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::SecureProtocols);
    if (!pemFile.isEmpty()) {
        QFile f(pemFile);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QList<QSslCertificate> extra = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
        if (extra.isEmpty())
            return false;
        ssl.addCaCertificates(extra);
    }
    ssl_ = ssl;
    return true;
}

Browser* BrowserGroup::findWindow(const QString& name) const { return names_.value(name, nullptr); }

void BrowserGroup::nameWindow(Browser* browser, const QString& name) {
    forget(browser);
    names_.insert(name, browser);
}

void BrowserGroup::forgetNames() {
    names_.clear();
    static_cast<CookieJar&>(*cookies_).clear();
}

void BrowserGroup::forget(Browser* browser) {
    for (auto it = names_.begin(); it != names_.end();)
        it = it.value() == browser ? names_.erase(it) : std::next(it);
}

// ---------------------------------------------------------------------------
// The browser

namespace {

QString failurePage(LoadFailure why) {
    // The texts the site's users know from their own browser.
    const QString text = why == LoadFailure::Cancelled ? QStringLiteral("取り消されたアクション")
                                                       : QStringLiteral("ページを表示できません");
    return QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1></body></html>").arg(text);
}

QString decodePage(const QByteArray& bytes, const QByteArray& contentType) {
    QByteArray charset = contentType.toLower();
    const qsizetype at = charset.indexOf("charset=");
    charset = at >= 0 ? charset.mid(at + 8).trimmed() : QByteArray();
    if (charset.isEmpty()) {
        const QByteArray head = bytes.left(2048).toLower();
        const qsizetype meta = head.indexOf("charset=");
        if (meta >= 0)
            charset = head.mid(meta + 8, 12);
    }
    if (charset.startsWith("utf-8") || charset.startsWith("\"utf-8"))
        return QString::fromUtf8(bytes);
    return FromCp932(bytes);  // the site's code page
}

}  // namespace

HeadlessBrowser::HeadlessBrowser(BrowserGroup& group, QObject* parent)
    : QObject(parent), group_(group), document_(std::make_unique<HtmlDocument>(QString(), this, QUrl())) {}

HeadlessBrowser::~HeadlessBrowser() {
    abortLoad();
    group_.forget(this);
    for (HeadlessBrowser* f : std::as_const(frames_))
        delete f;
}

Document& HeadlessBrowser::document() const { return *document_; }

HeadlessBrowser* HeadlessBrowser::frame(const QString& name) const { return frames_.value(name, nullptr); }

void HeadlessBrowser::navigate(const QString& url, int /*flags*/, const QString& targetName,
                               const QByteArray& postData, const QString& headers) {
    // The cache is never used, so the flags change nothing here.
    const QString target = targetName.trimmed();
    if (!target.isEmpty() && target != QLatin1String("_self") && target != QLatin1String("_top") &&
        target != QLatin1String("_parent")) {
        if (HeadlessBrowser* f = frame(target)) {
            f->navigate(url, 0, QString(), postData, headers);
            return;
        }
        if (target != QLatin1String("_blank")) {
            if (Browser* named = group_.findWindow(target)) {
                named->navigate(url, 0, QString(), postData, headers);
                return;
            }
        }
        NewWindowRequest request;
        if (onNewWindow)
            onNewWindow(request);
        if (request.cancel || !request.newWindow)
            return;
        if (target != QLatin1String("_blank"))
            group_.nameWindow(request.newWindow, target);
        request.newWindow->navigate(url, 0, QString(), postData, headers);
        return;
    }
    QList<QByteArray> lines;
    for (const QString& line : headers.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (line.contains(QLatin1Char(':')))
            lines << line.toLatin1();
    const QUrl address = location_.isEmpty() || location_.scheme() == QLatin1String("about")
                             ? QUrl(url)
                             : location_.resolved(QUrl(url));
    load(address, postData, lines, !postData.isEmpty(), 0);
}

void HeadlessBrowser::abortLoad() {
    if (HttpExchange* e = exchange_) {
        exchange_ = nullptr;
        e->disconnect(this);
        e->abort();
        e->deleteLater();
    }
}

void HeadlessBrowser::load(const QUrl& url, const QByteArray& postData, const QList<QByteArray>& headers, bool post,
                           int redirects) {
    abortLoad();
    if (url.toString() == QLatin1String("about:blank")) {
        show(url, QByteArray(), QByteArray());
        return;
    }
    if (!group_.isAllowed(url)) {
        showFailure(url, LoadFailure::Refused);
        return;
    }
    busy_ = true;
    readyState_ = READYSTATE_LOADING;
    failure_ = LoadFailure::None;
    status_ = 0;
    location_ = url;
    auto* e = new HttpExchange(url, post ? "POST" : "GET", headers, post ? postData : QByteArray(),
                               group_.sslConfiguration(), group_.cookies(), this);
    exchange_ = e;
    connect(e, &HttpExchange::done, this, [this, e, redirects] { finished(e, redirects); });
}

void HeadlessBrowser::finished(HttpExchange* e, int redirects) {
    if (e != exchange_)
        return;
    exchange_ = nullptr;
    e->deleteLater();
    if (e->outcome() != HttpExchange::Outcome::Answered) {
        showFailure(e->url(), e->offline() ? LoadFailure::Cancelled : LoadFailure::Connection);
        return;
    }
    const int status = e->status();
    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
        const QByteArray where = e->header("location");
        if (!where.isEmpty()) {
            if (redirects >= 5) {
                showFailure(e->url(), LoadFailure::Connection);
                return;
            }
            // A redirect is followed as a plain request, and only to an allowed address.
            load(e->url().resolved(QUrl::fromEncoded(where)), QByteArray(), {}, false, redirects + 1);
            return;
        }
    }
    show(e->url(), e->body(), e->header("content-type"));
    status_ = status;
    if (status >= 400)
        failure_ = LoadFailure::HttpStatus;
}

void HeadlessBrowser::show(const QUrl& url, const QByteArray& html, const QByteArray& contentType) {
    location_ = url;
    document_ = std::make_unique<HtmlDocument>(decodePage(html, contentType), this, url);
    for (HeadlessBrowser* f : std::as_const(frames_))
        delete f;
    frames_.clear();
    for (const QString& name : document_->frameNames())
        if (!frames_.contains(name))
            frames_.insert(name, new HeadlessBrowser(group_, this));
    failure_ = LoadFailure::None;
    status_ = 0;
    busy_ = false;
    readyState_ = READYSTATE_COMPLETE;
}

void HeadlessBrowser::showFailure(const QUrl& url, LoadFailure why) {
    show(url, failurePage(why).toUtf8(), "text/html; charset=utf-8");
    failure_ = why;
}

}  // namespace koravel::web

#include "HeadlessBrowser.moc"
