/*
 * Simulates a betting web site over HTTPS on localhost. Two TLS servers, one for the main pages
 * and one for the account pages, take one request per connection, parse it by hand, record it, and
 * answer with CP932 pages. answer walks a session from the top page through login, credentials, an
 * optional notice, the menu, balance inquiry, bet entry and confirmation; accountAnswer handles
 * the nyukin and syukkin forms; both log what a client sends wrong into problems_. A scenario set
 * before listen can instead break a chosen request on a chosen path with bad framing, endless data
 * or oversized pages, and recordText turns everything recorded into text.
 */
#include "tools/sim/IpatSite.h"

#include "platform/sys/Clock.h"
#include "platform/text/Cp932.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <functional>
#include <iterator>
#include <memory>

namespace koravel::sim {

// ---------------------------------------------------------------------------
// Certificates

namespace {

// Runs openssl in folder and waits up to 60 seconds. A timeout, a crash or a nonzero exit counts
// as failure; when error is given, it receives the command line and openssl's stderr.
bool runOpenssl(const QStringList& args, const QString& folder, QString* error) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl %1: %2").arg(args.join(QLatin1Char(' ')),
                                                          QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

}  // namespace

bool MakeTlsFiles(const QString& folder, TlsFiles& out, QString* error) {
    QDir().mkpath(folder);
    const QDir d(folder);
    QFile ext(d.filePath(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    // Extensions for the server certificate: the IP and DNS names clients connect to, not a CA,
    // and usable for TLS server authentication only.
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
              "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    ext.close();
    const QString days = QStringLiteral("30");
    // The steps must run in this order: the third needs ca.pem and ca.key from the first and
    // server.csr from the second. The first failure stops the rest.
    const QList<QStringList> steps{
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", days,
         "-subj", "/CN=Koravel2 test CA", "-addext", "basicConstraints=critical,CA:TRUE",
         "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
         "/CN=127.0.0.1"},
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
         "server.pem", "-days", days, "-extfile", "server.ext"},
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "stranger.key", "-out", "stranger.pem",
         "-days", days, "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"},
    };
    for (const QStringList& s : steps)
        if (!runOpenssl(s, folder, error))
            return false;
    // out is filled only after all four steps have succeeded.
    out.caCert = d.filePath(QStringLiteral("ca.pem"));
    out.serverCert = d.filePath(QStringLiteral("server.pem"));
    out.serverKey = d.filePath(QStringLiteral("server.key"));
    out.strangerCert = d.filePath(QStringLiteral("stranger.pem"));
    out.strangerKey = d.filePath(QStringLiteral("stranger.key"));
    return true;
}

// ---------------------------------------------------------------------------
// Requests

QStringList IpatRequest::values(const QString& name) const {
    // Every value sent under name, in the order received; empty when the name is absent. Several
    // checks compare this list with a one-item list, so a duplicated field fails them.
    QStringList v;
    for (const auto& [n, value] : fields)
        if (n == name)
            v << value;
    return v;
}

// A repeated name appears once per occurrence, in order.
QStringList IpatRequest::names() const {
    QStringList v;
    for (const auto& f : fields)
        v << f.first;
    return v;
}

namespace {

// An unreadable file gives a null certificate rather than an error; readKey does the same for RSA
// keys in PEM.
QSslCertificate readCert(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QSslCertificate(f.readAll(), QSsl::Pem) : QSslCertificate();
}

QSslKey readKey(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QSslKey(f.readAll(), QSsl::Rsa, QSsl::Pem) : QSslKey();
}

// Both name and value are HTML-escaped, so a value holding quotes or '<' stays inside its
// attribute.
QString hidden(const QString& name, const QString& value) {
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\n")
        .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
}

// The POST endpoints that answer serves; any other path, or one of these asked with another
// method, gets 404.
const QString kPwPaths[] = {QStringLiteral("/pw_080_i.cgi"), QStringLiteral("/pw_020_i.cgi"),
                            QStringLiteral("/pw_050_i.cgi"), QStringLiteral("/pw_060_i.cgi"),
                            QStringLiteral("/pw_070_i.cgi"), QStringLiteral("/pw_090_i.cgi"),
                            QStringLiteral("/pw_100_i.cgi")};

// Only the statuses this file sends need a phrase; any other gets the generic "Status".
QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

// Both key pairs are loaded here so listen can choose either per scenario; the two servers differ
// only in the account flag given to their connections.
IpatSite::IpatSite(const TlsFiles& tls, QObject* parent) : QObject(parent) {
    cert_ = readCert(tls.serverCert);
    key_ = readKey(tls.serverKey);
    strangerCert_ = readCert(tls.strangerCert);
    strangerKey_ = readKey(tls.strangerKey);
    accept(server_, false);
    accept(accountServer_, true);
}

// Each new connection is tagged with account, deleted once it disconnects, and served on every
// readyRead.
void IpatSite::accept(QSslServer& server, bool account) {
    connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this, &server, account] {
        while (server.hasPendingConnections()) {
            // A connection that is not a QSslSocket is skipped.
            auto* s = qobject_cast<QSslSocket*>(server.nextPendingConnection());
            if (!s)
                continue;
            // The flag travels with the socket so serve can tell main requests from account
            // requests.
            s->setProperty("account", account);
            connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QSslSocket::readyRead, this, [this, s] { serve(s); });
            // Data that arrived before the readyRead connection was made is served at once instead
            // of waiting for further bytes.
            if (s->bytesAvailable())
                serve(s);
        }
    });
}

bool IpatSite::listen(quint16 port, quint16 accountPort) {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    // The certificate is chosen from scenario_ at this call, so the scenario must be set before
    // listen; a later change to strangerCertificate does not affect servers already listening.
    conf.setLocalCertificate(scenario_.strangerCertificate ? strangerCert_ : cert_);
    conf.setPrivateKey(scenario_.strangerCertificate ? strangerKey_ : key_);
    // No client certificate is requested.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(conf);
    accountServer_.setSslConfiguration(conf);
    // Both servers listen on the loopback address only. If the main server fails, the account
    // server is not tried and false is returned.
    return server_.listen(QHostAddress::LocalHost, port) && accountServer_.listen(QHostAddress::LocalHost, accountPort);
}

QString IpatSite::origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }

QString IpatSite::accountOrigin() const { return QStringLiteral("https://127.0.0.1:%1").arg(accountPort()); }

void IpatSite::close() {
    server_.close();
    accountServer_.close();
}

// Seven rows of title and amount, written as text exactly as the balance page shows them,
// separators and unit included.
QList<std::pair<QString, QString>> IpatSite::DefaultBalance() {
    return {{QStringLiteral("銀行預金残高"), QStringLiteral("123,456円")},
            {QStringLiteral("累計購入金額"), QStringLiteral("45,600円")},
            {QStringLiteral("１日分購入金額"), QStringLiteral("3,200円")},
            {QStringLiteral("累計払戻金額"), QStringLiteral("38,750円")},
            {QStringLiteral("１日分払戻金額"), QStringLiteral("1,980円")},
            {QStringLiteral("購入限度額"), QStringLiteral("200,000円")},
            {QStringLiteral("購入可能件数"), QStringLiteral("7件")}};
}

// The path of every recorded request in arrival order, repeats included.
QStringList IpatSite::paths() const {
    QStringList p;
    for (const auto& r : requests_)
        p << r.path;
    return p;
}

QList<IpatRequest> IpatSite::requestsTo(const QString& path) const {
    QList<IpatRequest> out;
    for (const auto& r : requests_)
        if (r.path == path)
            out << r;
    return out;
}

// Handles one request per connection. Bytes are gathered in the socket's "buffer" property until
// the header block and Content-Length bytes of body have arrived; the request is then recorded,
// answered, and the connection closed.
void IpatSite::serve(QSslSocket* s) {
    // "answered" is set once a request has been taken, so any further bytes on the connection are
    // drained and never start a second answer.
    if (s->property("answered").toBool()) {
        s->readAll();
        return;
    }
    QByteArray buffer = s->property("buffer").toByteArray() + s->readAll();
    s->setProperty("buffer", buffer);
    // Nothing is parsed until the blank line ending the headers arrives; each call scans the whole
    // buffer again.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    qint64 length = 0;
    // Header names match case-insensitively, and mid(15) skips the 15 characters of
    // "content-length:". The last such header wins; without one, the body is empty.
    for (const QByteArray& l : lines)
        if (l.toLower().startsWith("content-length:"))
            length = l.mid(15).trimmed().toLongLong();
    // For example, headers ending at index 120 with Content-Length 30 need 120 + 4 + 30 = 154
    // buffered bytes before parsing goes on.
    if (buffer.size() < end + 4 + length)
        return;
    s->setProperty("answered", true);
    const QByteArray body = buffer.mid(end + 4, length);
    // The request line is "METHOD target version"; a missing word gives an empty value.
    const QList<QByteArray> words = lines.value(0).trimmed().split(' ');

    IpatRequest r;
    r.account = s->property("account").toBool();
    r.method = QString::fromLatin1(words.value(0));
    const QByteArray target = words.value(1);
    r.path = QString::fromLatin1(target.split('?').value(0));
    // POST fields come from the body; other methods take them from the query string after the
    // first '?', or get none.
    r.fields = web::DecodeFormData(r.method == QLatin1String("POST") ? body
                                   : target.contains('?') ? target.mid(target.indexOf('?') + 1) : QByteArray());
    // Only POST requests must declare the form content type; a POST without it is still answered,
    // with a problem noted.
    bool typed = r.method != QLatin1String("POST");
    // The last Cookie header wins; its text is kept whole, such as "sid=C1", and answer compares
    // it as such.
    for (const QByteArray& l : lines)
        if (l.toLower().startsWith("cookie:"))
            r.cookie = QString::fromLatin1(l.mid(7).trimmed());
    for (const QByteArray& l : lines)
        if (l.toLower().startsWith("content-type:") && l.toLower().contains("application/x-www-form-urlencoded"))
            typed = true;
    if (!typed)
        problems_ << QStringLiteral("%1 without the form content type").arg(r.path);
    requests_ << r;
    // This request's 1-based occurrence on its path, counted before any answer so the scenario's
    // occurrence numbers include it.
    const int n = ++counts_[r.path];

    Fault fault = Fault::None;
    const bool everyHop = scenario_.fault == Fault::SlowRedirects || scenario_.fault == Fault::CookieRedirects;
    // With faultOccurrence 2, the second request to faultPath is faulted. For SlowRedirects and
    // CookieRedirects every later hop is faulted as well, while the first request is served
    // normally.
    if (r.path == scenario_.faultPath && (n == scenario_.faultOccurrence || (everyHop && n > scenario_.faultOccurrence)))
        fault = scenario_.fault;
    int status = 200;
    QByteArray html;
    setCookie_ = false;
    // Relies on the declaration order of Fault: every fault declared from ChunkNegative on, except
    // EmptyPage, is written by serveHostile.
    const bool hostile = fault >= Fault::ChunkNegative && fault != Fault::EmptyPage;
    const bool mayPlace = fault == Fault::Reset || fault == Fault::Redirect || fault == Fault::EmptyPage;
    // The site's state moves on only when answer runs: with no fault, with a hostile fault that
    // needs the page, or with faultAfterAccept for Reset, Redirect or EmptyPage, where the client
    // loses a reply the site already acted on. Http500 and NeverComplete never change state.
    if (fault == Fault::None || hostile || (scenario_.faultAfterAccept && mayPlace))
        html = r.account ? accountAnswer(r, status) : answer(r, status);
    // Emitted once the request is recorded and answered, before anything is written back.
    emit recorded();
    // A hostile fault that serveHostile does not take falls through to the normal writing below.
    if (hostile && serveHostile(s, fault, html))
        return;
    switch (fault) {
    case Fault::NeverComplete:
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=Shift_JIS\r\nContent-Length: 100000\r\n\r\n"
                 "<html><body>");
        return;  // the rest never comes
    case Fault::Reset:
        // Closes at once without any reply.
        s->abort();
        return;
    case Fault::Http500:
        // The 500 page replaces any answer and is written below with the scenario's normal
        // framing.
        status = 500;
        html = page(QStringLiteral("エラー"), QStringLiteral("<p>Internal Server Error</p>"));
        break;
    case Fault::Redirect:
        if (scenario_.redirectTo.isEmpty()) {
            // No place to go, and a body that reads like a page.
            const QByteArray moved = "<html><body><p>Moved</p></body></html>";
            s->write("HTTP/1.1 302 Found\r\nContent-Type: text/html\r\nContent-Length: " +
                     QByteArray::number(moved.size()) + "\r\nConnection: close\r\n\r\n" + moved);
        } else {
            // With a target, an empty 302 points there; both kinds of redirect close the
            // connection after writing.
            s->write("HTTP/1.1 302 Found\r\nLocation: " + scenario_.redirectTo.toUtf8() +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }
        s->disconnectFromHost();
        return;
    case Fault::EmptyPage:
        // A 200 status whose body is empty.
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=Shift_JIS\r\nContent-Length: 0\r\n"
                 "Connection: close\r\n\r\n");
        s->disconnectFromHost();
        return;
    default:
        break;
    }
    // For example "HTTP/1.1 404 Not Found".
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    head += "Content-Type: text/html; charset=Shift_JIS\r\n";
    // answer sets setCookie_ only for the top page. It is cleared before answer runs and again
    // after use here, so no other reply carries Set-Cookie.
    if (setCookie_)
        head += "Set-Cookie: sid=" + sid_.toLatin1() + "; Path=/; Secure; HttpOnly\r\n";
    setCookie_ = false;
    // The scenario decides how the end of the body is marked: an exact length, chunks, or the
    // connection closing.
    switch (scenario_.framing) {
    case Framing::Length:
        s->write(head + "Content-Length: " + QByteArray::number(html.size()) + "\r\nConnection: close\r\n\r\n" + html);
        break;
    case Framing::Chunked:
        s->write(head + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        // Chunks of at most 100 bytes, each size in hex and carrying the extension ";x=1". A
        // 250-byte page goes out as chunks of 64, 64 and 32 (hex), then the terminating zero
        // chunk.
        for (qsizetype at = 0; at < html.size(); at += 100) {
            const QByteArray part = html.mid(at, 100);
            s->write(QByteArray::number(part.size(), 16) + ";x=1\r\n" + part + "\r\n");
        }
        s->write("0\r\n\r\n");
        break;
    case Framing::UntilClose:
        s->write(head + "Connection: close\r\n\r\n" + html);
        break;
    }
    // Queued data is sent first, then the connection closes, so it is never reused.
    s->disconnectFromHost();
}

namespace {

// Writes what `next` gives whenever the socket has sent most of what it holds,
// every `intervalMs`, until the connection ends.
void keepWriting(QSslSocket* s, int intervalMs, std::function<QByteArray()> next) {
    // Parented to the socket, the timer is deleted with the socket after it disconnects.
    auto* timer = new QTimer(s);
    QObject::connect(timer, &QTimer::timeout, s, [s, next = std::move(next)] {
        if (s->state() != QAbstractSocket::ConnectedState)
            return;
        // Tops up only while less than 256 KiB waits in the socket, so the queue stays bounded
        // when the peer reads slowly or not at all.
        if (s->bytesToWrite() < 256 * 1024)
            s->write(next());
    });
    timer->start(intervalMs);
}

// Index i names Fault(i), so this order must follow the enumeration; entry 0 stands for None and
// is never matched or listed.
const char* const kFaultNames[] = {"",           "http500",        "reset",          "never-complete", "redirect",
                                   "chunk-negative", "chunk-overflow", "chunk-huge",  "endless-body",
                                   "endless-header", "oversized-page", "deep-nesting", "short-body", "trickle",
                                   "many-elements", "many-forms", "many-frames", "slow-to-parse",
                                   "slow-redirects", "cookie-flood", "cookie-redirects", "empty-page"};

}  // namespace

// Unknown names, and the empty name, give Fault::None.
IpatSite::Fault IpatSite::FaultNamed(const QString& name) {
    for (size_t i = 1; i < std::size(kFaultNames); ++i)
        if (name == QLatin1String(kFaultNames[i]))
            return Fault(i);
    return Fault::None;
}

QStringList IpatSite::FaultNames() {
    QStringList names;
    for (size_t i = 1; i < std::size(kFaultNames); ++i)
        names << QString::fromLatin1(kFaultNames[i]);
    return names;
}

// Builds "<html><body>" followed by count pieces, or the shape's own count when count is zero or
// less, and never closes the page. A fault without a shape gives an empty array.
QByteArray IpatSite::HardPage(Fault fault, int count) {
    struct Shape {
        Fault fault;
        int count;
        const char* piece;  // "%1" stands for the piece's number (base 36, to keep the page small)
    };
    static const Shape shapes[] = {
        {Fault::DeepNesting, 200000, "<div>"},
        {Fault::ManyElements, 200000, "<i></i>"},
        {Fault::ManyForms, 100000, "<form><input></form>"},
        {Fault::ManyFrames, 75000, "<iframe name=%1></iframe>"},
        {Fault::SlowToParse, 40000, "<b id=%1>x"},
    };
    for (const Shape& shape : shapes) {
        if (shape.fault != fault)
            continue;
        const QByteArray piece(shape.piece);
        const qsizetype at = piece.indexOf("%1");
        QByteArray page = "<html><body>";
        for (int i = 0, n = count > 0 ? count : shape.count; i < n; ++i)
            page += at < 0 ? piece : piece.left(at) + QByteArray::number(i, 36) + piece.mid(at + 2);
        return page;
    }
    return {};
}

// Writes a reply that breaks HTTP framing or size limits in the way the fault names, and returns
// true when it took the fault. Replies that end close the connection; the endless ones keep
// writing through keepWriting until the peer closes.
bool IpatSite::serveHostile(QSslSocket* s, Fault fault, const QByteArray& html) {
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=Shift_JIS\r\nConnection: close\r\n";
    // One 64 KiB piece, reused by every endless fault.
    const QByteArray filler(64 * 1024, 'x');
    switch (fault) {
    case Fault::ChunkNegative:
        // A negative chunk size, then 16 bytes of the page and the end chunk.
        s->write(head + "Transfer-Encoding: chunked\r\n\r\n-10\r\n" + html.left(16) + "\r\n0\r\n\r\n");
        s->disconnectFromHost();
        return true;
    case Fault::ChunkOverflow:
        // A chunk size of 17 hex digits, more than 64 bits can hold, then the page with no chunk
        // end.
        s->write(head + "Transfer-Encoding: chunked\r\n\r\n1fffffffffffffff0\r\n" + html);
        s->disconnectFromHost();
        return true;
    case Fault::ChunkHuge:
        // A chunk size near the largest signed 64-bit value, then filler without end.
        s->write(head + "Transfer-Encoding: chunked\r\n\r\n7ffffffffffffff0\r\n" + html);
        keepWriting(s, 1, [filler] { return filler; });
        return true;
    case Fault::EndlessBody:
        // With no length and no chunking the body ends only when the connection does, and the
        // filler keeps it from ending.
        s->write(head + "\r\n" + html);
        keepWriting(s, 1, [filler] { return filler; });
        return true;
    case Fault::EndlessHeader:
        // The header block is never closed: a 1,000-byte filler header line follows every
        // millisecond.
        s->write(head);
        keepWriting(s, 1, [] { return QByteArray("X-Filler: ") + QByteArray(1000, 'y') + "\r\n"; });
        return true;
    case Fault::OversizedPage:
        // Announces 50 MiB (52,428,800 bytes) and keeps sending filler toward it.
        s->write(head + "Content-Length: " + QByteArray::number(50 * 1024 * 1024) + "\r\n\r\n" + html);
        keepWriting(s, 1, [filler] { return filler; });
        return true;
    case Fault::DeepNesting:
    case Fault::ManyElements:
    case Fault::ManyForms:
    case Fault::ManyFrames:
    case Fault::SlowToParse: {
        // A correctly framed reply whose body is the hard page, with scenario_.faultCount pieces
        // or the shape's default.
        const QByteArray page = HardPage(fault, scenario_.faultCount);
        s->write(head + "Content-Length: " + QByteArray::number(page.size()) + "\r\n\r\n" + page);
        s->disconnectFromHost();
        return true;
    }
    case Fault::ShortBody:
        // Promises 1,000 bytes more than it sends, then closes.
        s->write(head + "Content-Length: " + QByteArray::number(html.size() + 1000) + "\r\n\r\n" + html);
        s->disconnectFromHost();
        return true;
    case Fault::SlowRedirects: {
        // The redirect is held back kSlowRedirectMs, checked against Now every 5 ms, and then
        // points back at faultPath with the hop number. Since every later hop is also faulted, a
        // client that follows it meets a chain of slow redirects.
        const QDateTime due = Now().addMSecs(kSlowRedirectMs);
        const QByteArray location =
            scenario_.faultPath.toUtf8() + "?hop=" + QByteArray::number(counts_.value(scenario_.faultPath));
        auto* timer = new QTimer(s);
        QObject::connect(timer, &QTimer::timeout, s, [s, timer, due, location] {
            if (Now() < due)
                return;
            timer->stop();
            s->write("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
        });
        timer->start(5);
        return true;
    }
    case Fault::CookieFlood:
    case Fault::CookieRedirects: {
        // Short lines, to keep 3,500 of them inside a header block the program
        // takes; names led by the request's number, so that every hop's are new.
        const int n = scenario_.faultCount > 0 ? scenario_.faultCount : fault == Fault::CookieFlood ? 3000 : 3500;
        // hop is the request count mod 36 as one base-36 digit, and each name adds its index in
        // three base-36 digits: with 10 requests, cookie 37 is "a011". Each line is 18 bytes, so
        // 3,500 lines take 63,000 bytes.
        const QByteArray hop = QByteArray::number(requests_.size() % 36, 36);
        QByteArray cookies;
        for (int i = 0; i < n; ++i)
            cookies += "Set-Cookie:" + hop + QByteArray::number(i, 36).rightJustified(3, '0') + "=\r\n";
        // CookieFlood sends the cookies with the normal page; CookieRedirects sends them on a 302
        // back to faultPath.
        if (fault == Fault::CookieFlood)
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=Shift_JIS\r\n" + cookies +
                     "Content-Length: " + QByteArray::number(html.size()) + "\r\nConnection: close\r\n\r\n" + html);
        else
            s->write("HTTP/1.1 302 Found\r\nLocation: " + scenario_.faultPath.toUtf8() + "?hop=" + hop + "\r\n" +
                     cookies + "Content-Length: 0\r\nConnection: close\r\n\r\n");
        s->disconnectFromHost();
        return true;
    }
    case Fault::Trickle: {
        s->write(head + "Content-Length: " + QByteArray::number(html.size()) + "\r\n\r\n");
        // The position is shared, so each tick sends the next byte, one every 500 ms; a 2,000-byte
        // page takes 1,000 seconds. Past the end, mid gives nothing and the connection stays open.
        auto at = std::make_shared<qsizetype>(0);
        keepWriting(s, 500, [html, at] { return html.mid((*at)++, 1); });
        return true;
    }
    default:
        return false;
    }
}

// Wraps body in a full page declaring Shift_JIS and encodes it with ToCp932. Every page carries
// the same script string and empty style rule, so text searched for in the raw page can also match
// inside them.
QByteArray IpatSite::page(const QString& title, const QString& body) const {
    const QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                        "charset=Shift_JIS\"><title>%1</title><script>var x = \"ページを表示できません\";"
                                        "</script><style>p {}</style></head><body>\n%2</body></html>")
                             .arg(title, body);
    return ToCp932(html);
}

// A request belongs to the session only when session_ is set and its uh and inetid both match. A
// failure is logged here as a problem, so callers do not log it again.
bool IpatSite::sessionOk(const IpatRequest& r) {
    if (!session_.isEmpty() && r.value(QStringLiteral("uh")) == session_ &&
        r.value(QStringLiteral("inetid")) == credentials_.netId)
        return true;
    problems_ << QStringLiteral("%1 outside the session").arg(r.path);
    return false;
}

// Decodes one 27-character slot: "10", the slot number minus one in two decimal digits, racecourse
// and race as one hex digit each, a weekday of 1 to 7, "0", a bet type of 1 to 8, a 14-hex-digit
// horse map and a 4-hex-digit amount in hundreds of yen. On false, why says what failed, and bet
// may be partly filled.
bool IpatSite::decodeSlot(const QString& t, int slot, IpatBet& bet, QString& why) const {
    static const QRegularExpression shape(QStringLiteral("^10[0-9]{2}[0-9A-F]{2}[1-7]0[1-8][0-9A-F]{14}[0-9A-F]{4}$"));
    if (!shape.match(t).hasMatch()) {
        why = QStringLiteral("slot %1 malformed: %2").arg(slot).arg(t);
        return false;
    }
    // Slot 1 must carry "00", and slot 50 must carry "49".
    if (t.mid(2, 2).toInt() != slot - 1) {
        why = QStringLiteral("slot %1 numbered %2").arg(slot).arg(t.mid(2, 2));
        return false;
    }
    bet.slot = slot;
    bet.slotText = t;
    bet.kaijyo = t.mid(4, 1).toInt(nullptr, 16);
    bet.race = t.mid(5, 1).toInt(nullptr, 16);
    bet.weekday = t.mid(6, 1).toInt();
    bet.shubetu = t.mid(8, 1).toInt();
    // The 14 hex digits form 56 bits, numbered from 1 at the most significant. Leg L, horse n uses
    // bit L × 18 + n, so horse 1 of the first leg is bit 1, the top bit of the first hex digit
    // (8).
    const quint64 map = t.mid(9, 14).toULongLong(nullptr, 16);
    bet.legs.clear();
    for (int leg = 0; leg < 3; ++leg) {
        QList<int> horses;
        for (int n = 1; n <= 18; ++n) {
            const int bit = leg * 18 + n;  // numbered from the most significant of 56
            if (map & (quint64(1) << (56 - bit)))
                horses << n;
        }
        // Empty legs are dropped, so the count checked below is the number of legs with any horse.
        if (!horses.isEmpty())
            bet.legs << horses;
    }
    // Three legs of 18 use bits 1 to 54; the two lowest bits must stay clear.
    if (map & 3) {
        why = QStringLiteral("slot %1: bits 55 and 56 set").arg(slot);
        return false;
    }
    // Legs per bet type: types 1 and 2 take one leg, 3 to 6 two, and 7 and 8 three. The pattern
    // limits the type to 1 to 8, so the index stays in range.
    static const int legsOf[] = {0, 1, 1, 2, 2, 2, 2, 3, 3};
    if (bet.legs.size() != legsOf[bet.shubetu]) {
        why = QStringLiteral("slot %1: %2 legs for bet type %3").arg(slot).arg(bet.legs.size()).arg(bet.shubetu);
        return false;
    }
    // For example, "000A" is 10 hundreds, which is 1,000 yen.
    bet.yen = t.mid(23, 4).toLongLong(nullptr, 16) * 100;
    return true;
}

// Serves the main site as a chain of forms, each page posting to the next with the session's uh
// and inetid. A broken step answers with an error page and, for most checks, a problem entry.
QByteArray IpatSite::answer(const IpatRequest& r, int& status) {
    const QString& p = r.path;
    if (r.method == QLatin1String("GET") && (p == QLatin1String("/") || p == QLatin1String("/index.html"))) {
        // outOfHours replaces the login form, so no cookie is issued.
        if (scenario_.outOfHours)
            return page(QStringLiteral("IPAT"), QStringLiteral("<p>ただいまの時間はお申込みを受け付けておりません。</p>"));
        // The cookie's id uses the next session number ahead of login: the first top page gives
        // "C1", and the login that follows creates session "S1".
        sid_ = QStringLiteral("C%1").arg(sessionNo_ + 1);
        setCookie_ = true;
        QString body = QStringLiteral("<p>ようこそ&nbsp;IPATへ</p>\n<form name=\"FORM1\" method=\"post\" action=\"/pw_080_i.cgi\">\n"
                                      "<input type=\"text\" name=\"inetid\" value=\"\">\n") +
                       hidden(QStringLiteral("hd"), QStringLiteral("top")) +
                       hidden(QStringLiteral("nm"), QStringLiteral("ネット投票")) +
                       QStringLiteral("<input type=\"submit\" name=\"ok\" value=\"ログイン\"></form>\n");
        // nameTaken adds a frame already named IPAT_main to the top page.
        if (scenario_.nameTaken)
            body += QStringLiteral("<iframe name=\"IPAT_main\" src=\"about:blank\"></iframe>\n");
        return page(QStringLiteral("IPAT"), body);
    }
    if (p == QLatin1String("/tmpl/pw_end.html"))
        return page(QStringLiteral("終了"), QStringLiteral("<p>ご利用ありがとうございました。</p>"));
    const bool known = std::find(std::begin(kPwPaths), std::end(kPwPaths), p) != std::end(kPwPaths);
    if (!known || r.method != QLatin1String("POST")) {
        status = 404;
        return page(QStringLiteral("Not Found"), QStringLiteral("<p>404</p>"));
    }

    // A wrong cookie is only logged; the request is still served.
    if (r.cookie != QStringLiteral("sid=") + sid_)
        problems_ << QStringLiteral("%1 without the session cookie (%2)").arg(p, r.cookie);
    if (p == QLatin1String("/pw_080_i.cgi")) {
        // Needs exactly one inetid equal to the configured one, plus the hd and nm fields that the
        // top page's form carries.
        if (r.values(QStringLiteral("inetid")) != QStringList{credentials_.netId} ||
            r.value(QStringLiteral("hd")) != QLatin1String("top") || r.value(QStringLiteral("nm")) != QStringLiteral("ネット投票"))
            return page(QStringLiteral("エラー"), QStringLiteral("<p>INET-IDに誤りがあります</p>"));
        // Each login starts a fresh session and forgets any notice shown and any bet entry pending
        // from the last one.
        session_ = QStringLiteral("S%1").arg(++sessionNo_);
        noticeShown_ = false;
        pendingSlots_.clear();
        return page(QStringLiteral("加入者情報"),
                    QStringLiteral("<form name=\"FORM3\" method=\"post\" action=\"/pw_020_i.cgi\">\n"
                                   "<input type=\"text\" name=\"i\"><input type=\"password\" name=\"p\">\n") +
                        hidden(QStringLiteral("uh"), session_) + hidden(QStringLiteral("u"), QStringLiteral("PAGE-U")) +
                        hidden(QStringLiteral("inetid"), credentials_.netId) +
                        hidden(QStringLiteral("kn"), QStringLiteral("加入者 確認")) + QStringLiteral("</form>\n"));
    }
    if (p == QLatin1String("/pw_020_i.cgi") && !r.values(QStringLiteral("i")).isEmpty()) {
        const Credentials& c = credentials_;
        // The form carries u as "PAGE-U", but the check wants the three numbers joined, so "1111",
        // "2222" and "3333" give "111122223333". Each credential must come exactly once.
        const bool ok = sessionOk(r) && r.values(QStringLiteral("i")) == QStringList{c.kanyuNo} &&
                        r.values(QStringLiteral("p")) == QStringList{c.ansyoNo} &&
                        r.values(QStringLiteral("r")) == QStringList{c.pArsNo} &&
                        r.values(QStringLiteral("u")) == QStringList{c.kanyuNo + c.ansyoNo + c.pArsNo} &&
                        r.value(QStringLiteral("kn")) == QStringLiteral("加入者 確認");
        if (!ok) {
            // A failed credential check ends the session, so the client must start again from the
            // top page.
            session_.clear();
            return page(QStringLiteral("エラー"), QStringLiteral("<p>加入者番号、暗証番号、P-ARS番号に誤りがあります</p>"));
        }
        // With notice set, the first successful check of each login answers with a notice; its
        // form posts back here without i, and the next branch handles that post.
        if (scenario_.notice && !noticeShown_) {
            noticeShown_ = true;
            return page(QStringLiteral("お知らせ"),
                        QStringLiteral("<h2>IPATお知らせ</h2><form name=\"FORM1\" method=\"post\" action=\"/pw_020_i.cgi\">\n") +
                            hidden(QStringLiteral("uh"), session_) + hidden(QStringLiteral("inetid"), c.netId) +
                            hidden(QStringLiteral("oshirase"), QStringLiteral("1")) + QStringLiteral("</form>\n"));
        }
    } else if (p == QLatin1String("/pw_020_i.cgi")) {
        // The notice's reply must come after the notice, within the session, with oshirase set to
        // 1.
        if (!sessionOk(r) || !noticeShown_ || r.value(QStringLiteral("oshirase")) != QLatin1String("1"))
            return page(QStringLiteral("エラー"), QStringLiteral("<p>初期画面からINET-IDを入力してやり直してください</p>"));
    }
    // The form leading to bet entry, shown on the menu and again after each accepted confirmation.
    const QString menuForm = QStringLiteral("<form name=\"FORM0\" method=\"post\" action=\"/pw_050_i.cgi\">\n") +
                             hidden(QStringLiteral("uh"), session_) + hidden(QStringLiteral("inetid"), credentials_.netId) +
                             hidden(QStringLiteral("g"), QStringLiteral("110")) + hidden(QStringLiteral("u"), QStringLiteral("MENU-U")) +
                             QStringLiteral("</form>\n");
    if (p == QLatin1String("/pw_020_i.cgi")) {
        // This form posts to the account server, into a window named Jwin unless sokuMenuInPlace
        // is set. noSokuButton drops the button whose value accountAnswer requires.
        QString soku = QStringLiteral("<form name=\"form_soku\" method=\"post\" action=\"%1/jraaccount2033/menu\"%2>\n")
                           .arg(accountOrigin(), scenario_.sokuMenuInPlace ? QString() : QStringLiteral(" target=\"Jwin\"")) +
                       hidden(QStringLiteral("uh"), session_) + hidden(QStringLiteral("inetid"), credentials_.netId);
        if (!scenario_.noSokuButton)
            soku += QStringLiteral("<input type=\"submit\" name=\"soku\" value=\"入出金メニュー\">\n");
        soku += QStringLiteral("<input type=\"submit\" name=\"other\" value=\"入出金明細\"></form>\n");
        const QString syoEnt = QStringLiteral("<form name=\"SyoEnt\" method=\"post\" action=\"/pw_090_i.cgi\">\n") +
                               hidden(QStringLiteral("uh"), session_) + hidden(QStringLiteral("inetid"), credentials_.netId) +
                               hidden(QStringLiteral("g"), QStringLiteral("900")) +
                               QStringLiteral("<input type=\"submit\" value=\"照会\"></form>\n");
        return page(QStringLiteral("IPATメニュー"), QStringLiteral("<h2>IPATメニュー</h2>") + menuForm + syoEnt + soku);
    }

    // Every page from here on needs the session.
    if (!sessionOk(r))
        return page(QStringLiteral("エラー"), QStringLiteral("<p>初期画面からINET-IDを入力してやり直してください</p>"));

    if (p == QLatin1String("/pw_090_i.cgi")) {
        if (r.value(QStringLiteral("g")) != QLatin1String("900"))
            problems_ << QStringLiteral("balance menu without its fields");
        return page(QStringLiteral("照会メニュー"),
                    QStringLiteral("<h2>照会メニュー</h2><form name=\"FORM6\" method=\"post\" action=\"/pw_100_i.cgi\">\n") +
                        hidden(QStringLiteral("uh"), session_) + hidden(QStringLiteral("inetid"), credentials_.netId) +
                        hidden(QStringLiteral("g"), QStringLiteral("910")) + QStringLiteral("</form>\n"));
    }
    if (p == QLatin1String("/pw_100_i.cgi")) {
        if (r.value(QStringLiteral("g")) != QLatin1String("910"))
            problems_ << QStringLiteral("balance inquiry without its fields");
        QString rows;
        // With sokupad set, the bank balance row is left out of the table.
        for (const auto& [title, value] : scenario_.balance) {
            if (scenario_.sokupad && title == QStringLiteral("銀行預金残高"))
                continue;
            rows += QStringLiteral("<TR><TD>%1</TD><TD class=right>%2</TD></TR>\n").arg(title, value);
        }
        return page(QStringLiteral("残高照会"),
                    QStringLiteral("<h2>残高照会</h2><TABLE border=1>\n") + rows + QStringLiteral("</TABLE>\n"));
    }

    if (p == QLatin1String("/pw_050_i.cgi")) {
        // On the entryWithoutForm-th visit the form is named "t" instead of "s".
        const QString formName = counts_.value(p) == scenario_.entryWithoutForm ? QStringLiteral("t") : QStringLiteral("s");
        QString body = QStringLiteral("<h2>投票内容入力</h2><table><form name=\"%1\" method=\"post\" action=\"/pw_060_i.cgi\">\n<tr><td>")
                           .arg(formName);
        body += hidden(QStringLiteral("uh"), session_) + hidden(QStringLiteral("inetid"), credentials_.netId) +
                hidden(QStringLiteral("g"), QStringLiteral("120")) + hidden(QStringLiteral("u"), QStringLiteral("ENTRY-U"));
        // Fifty hidden slots named 01 to 50, each holding "x". That value is neither "0" nor a
        // valid slot, so a slot sent back unchanged is logged as a problem.
        for (int i = 1; i <= 50; ++i)
            body += hidden(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("x"));
        // Names around the slot range: "00" and "5x" lie outside it, "1a" inside.
        body += hidden(QStringLiteral("00"), QStringLiteral("keep")) + hidden(QStringLiteral("1a"), QStringLiteral("drop")) +
                hidden(QStringLiteral("5x"), QStringLiteral("keep")) +
                QStringLiteral("<input type=\"text\" name=\"memo\" value=\"no\"></td></tr></form></table>\n");
        return page(QStringLiteral("投票"), body);
    }
    if (p == QLatin1String("/pw_060_i.cgi")) {
        if (scenario_.loginExpired)
            return page(QStringLiteral("エラー"), QStringLiteral("<p>初期画面からINET-IDを入力してやり直してください</p>"));
        if (scenario_.closedRace)
            return page(QStringLiteral("エラー"),
                        QStringLiteral("<p>投票する内容がありません</p><p>締&nbsp;&nbsp;切</p>"));
        QStringList sent;
        bool any = false;
        // Each of the 50 slots must come exactly once, and "0" marks an empty slot. A missing or
        // repeated slot is logged and kept as an empty string, which decodeSlot rejects at
        // confirmation.
        for (int i = 1; i <= 50; ++i) {
            const QString name = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            const QStringList v = r.values(name);
            if (v.size() != 1) {
                problems_ << QStringLiteral("bet entry: slot %1 sent %2 times").arg(name).arg(v.size());
                sent << QString();
                continue;
            }
            sent << v[0];
            if (v[0] == QLatin1String("0"))
                continue;
            IpatBet bet;
            QString why;
            // An undecodable slot is logged but still counts as a bet, so the confirmation page is
            // shown; the same slot then fails at confirmation.
            if (!decodeSlot(v[0], i, bet, why))
                problems_ << why;
            any = true;
        }
        if (!any)
            return page(QStringLiteral("エラー"), QStringLiteral("<p>投票する内容がありません</p>"));
        // The entry as sent, slot by slot, which the confirmation must repeat.
        pendingSlots_ = sent;
        // Token t names the batch this confirmation would become, "T1" for the first.
        return page(QStringLiteral("投票内容確認"),
                    QStringLiteral("<h2>投票内容確認</h2><form name=\"FORM0\" method=\"post\" action=\"/pw_070_i.cgi\">\n") +
                        hidden(QStringLiteral("uh"), session_) + hidden(QStringLiteral("x1"), QStringLiteral("no")) +
                        hidden(QStringLiteral("inetid"), credentials_.netId) + hidden(QStringLiteral("g"), QStringLiteral("130")) +
                        hidden(QStringLiteral("t"), QStringLiteral("T%1").arg(confirmedBatches_ + 1)) +
                        hidden(QStringLiteral("u"), QStringLiteral("CONF-U")) + QStringLiteral("</form>\n"));
    }
    // The confirmation.
    if (scenario_.expireOnConfirmation == counts_.value(p)) {
        // Only /pw_070_i.cgi reaches here. On its expireOnConfirmation-th request the session is
        // treated as expired and the pending entry dropped.
        pendingSlots_.clear();
        return page(QStringLiteral("エラー"), QStringLiteral("<p>初期画面からINET-IDを入力してやり直してください</p>"));
    }
    QStringList sent;
    // Repeated values are joined with commas, so a duplicated slot differs from the single value
    // kept at entry.
    for (int i = 1; i <= 50; ++i)
        sent << r.values(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))).join(QLatin1Char(','));
    const Credentials& c = credentials_;
    QString why;
    // The first failing check sets why, in this order: a pending entry, the same slots, each
    // credential once with u as the three joined, then the token for the next batch.
    if (pendingSlots_.isEmpty())
        why = QStringLiteral("confirmation without a bet entry");
    else if (sent != pendingSlots_)
        why = QStringLiteral("confirmation sent differ from the bet entry");
    else if (r.values(QStringLiteral("u")) != QStringList{c.kanyuNo + c.ansyoNo + c.pArsNo} ||
             r.values(QStringLiteral("i")) != QStringList{c.kanyuNo} || r.values(QStringLiteral("p")) != QStringList{c.ansyoNo} ||
             r.values(QStringLiteral("r")) != QStringList{c.pArsNo})
        why = QStringLiteral("confirmation credentials wrong");
    else if (r.values(QStringLiteral("t")) != QStringList{QStringLiteral("T%1").arg(confirmedBatches_ + 1)})
        why = QStringLiteral("confirmation token wrong");
    QList<IpatBet> batch;
    qint64 total = 0;
    if (why.isEmpty()) {
        // Decoding stops at the first bad slot, and its reason becomes why.
        for (int i = 1; i <= 50 && why.isEmpty(); ++i) {
            if (sent[i - 1] == QLatin1String("0"))
                continue;
            IpatBet bet;
            if (decodeSlot(sent[i - 1], i, bet, why)) {
                bet.batch = confirmedBatches_ + 1;
                total += bet.yen;
                batch << bet;
            }
        }
    }
    // Both s and l must equal the batch total in yen: slots of "000A" and "0005" add up to 1,000 +
    // 500, so both must be "1500".
    if (why.isEmpty() && (r.value(QStringLiteral("s")) != QString::number(total) ||
                          r.value(QStringLiteral("l")) != QString::number(total)))
        why = QStringLiteral("confirmation total %1/%2, sent add up to %3")
                  .arg(r.value(QStringLiteral("s")), r.value(QStringLiteral("l"))).arg(total);
    if (!why.isEmpty()) {
        problems_ << why;
        return page(QStringLiteral("エラー"), QStringLiteral("<p>初期画面からINET-IDを入力してやり直してください</p>"));
    }
    // The entry is used up whether or not the limit below refuses it.
    pendingSlots_.clear();
    // limitAfterBatches N accepts N batches and refuses every later one, so 0 refuses the first; a
    // negative value disables the limit.
    if (scenario_.limitAfterBatches >= 0 && confirmedBatches_ >= scenario_.limitAfterBatches)
        return page(QStringLiteral("エラー"), QStringLiteral("<p>購入限度額を超えました。</p>"));
    ++confirmedBatches_;
    bets_ << batch;
    return page(QStringLiteral("投票受付"), QStringLiteral("<h2>投票を受け付けました</h2>") + menuForm);
}

// Serves the account server. The menu is entered from a live main session; the nyukin and syukkin
// paths then take credentials, an amount where needed, and a password, each step checked against
// the state left by the one before.
QByteArray IpatSite::accountAnswer(const IpatRequest& r, int& status) {
    const QString& p = r.path;
    const Credentials& c = credentials_;
    const QByteArray refused = page(QStringLiteral("エラー"), QStringLiteral("<p>ログインできません。(WE0F01)</p>"));
    const bool nyukin = p == QLatin1String("/jraaccount2033/nyukin");
    const bool syukkin = p == QLatin1String("/jraaccount2033/syukkin");
    if (r.method != QLatin1String("POST") ||
        (p != QLatin1String("/jraaccount2033/menu") && !nyukin && !syukkin)) {
        status = 404;
        return page(QStringLiteral("Not Found"), QStringLiteral("<p>404</p>"));
    }
    if (p == QLatin1String("/jraaccount2033/menu")) {
        if (!sessionOk(r) || r.value(QStringLiteral("soku")) != QStringLiteral("入出金メニュー"))
            return refused;
        // The account session follows the current login number, "A1" during "S1", and any
        // half-done nyukin or syukkin step is forgotten.
        accountSession_ = QStringLiteral("A%1").arg(sessionNo_);
        pendingDeposit_ = -1;
        pendingSettlement_ = false;
        // Only the nyukin form is offered from the menu.
        return page(QStringLiteral("入出金メニュー"),
                    QStringLiteral("<h2>入出金メニュー</h2><form name=\"menuForm\" method=\"post\" action=\"/jraaccount2033/nyukin\">\n") +
                        hidden(QStringLiteral("acc"), accountSession_) + hidden(QStringLiteral("u"), QStringLiteral("ACC-U")) +
                        hidden(QStringLiteral("inetid"), c.netId) + QStringLiteral("</form>\n"));
    }
    // Every later post must carry exactly one acc equal to the account session.
    if (accountSession_.isEmpty() || r.values(QStringLiteral("acc")) != QStringList{accountSession_}) {
        problems_ << QStringLiteral("%1 outside the account session").arg(p);
        return refused;
    }
    const QString formName = nyukin ? QStringLiteral("nyukinForm") : QStringLiteral("seisanForm");
    // Builds the next form, named after the path, posting back to the same path with acc, an
    // optional COMMAND, any extra fields, and always a PASS_WORD field.
    const auto form = [&](const QString& command, const QString& more) {
        return QStringLiteral("<form name=\"%1\" method=\"post\" action=\"%2\">\n").arg(formName, p) +
               hidden(QStringLiteral("acc"), accountSession_) +
               (command.isEmpty() ? QString() : hidden(QStringLiteral("COMMAND"), command)) + more +
               QStringLiteral("<input type=\"password\" name=\"PASS_WORD\" value=\"\"></form>\n");
    };
    // A post carrying i is the credential step, which also needs exactly one inetid.
    if (!r.values(QStringLiteral("i")).isEmpty()) {  // the menu post
        const bool ok = r.values(QStringLiteral("i")) == QStringList{c.kanyuNo} &&
                        r.values(QStringLiteral("p")) == QStringList{c.ansyoNo} &&
                        r.values(QStringLiteral("r")) == QStringList{c.pArsNo} &&
                        r.values(QStringLiteral("u")) == QStringList{c.kanyuNo + c.ansyoNo + c.pArsNo} &&
                        r.values(QStringLiteral("inetid")) == QStringList{c.netId};
        if (!ok) {
            problems_ << QStringLiteral("%1: menu post with wrong credentials").arg(p);
            return refused;
        }
        // A non-empty accountMenuText replaces the next form, ending the flow after the
        // credentials.
        if (!scenario_.accountMenuText.isEmpty())
            return page(QStringLiteral("お知らせ"), QStringLiteral("<p>%1</p>").arg(scenario_.accountMenuText));
        if (nyukin)
            return page(QStringLiteral("入金指示"), QStringLiteral("<h2>入金指示</h2>") + form(QString(), QString()));
        // syukkin records its menu step so the password step can check for it.
        pendingSettlement_ = true;
        return page(QStringLiteral("精算指示"), QStringLiteral("<h2>精算指示（出金）</h2>") + form(QStringLiteral("PASSWD"), QString()));
    }
    if (nyukin && r.value(QStringLiteral("COMMAND")) == QLatin1String("CNFRM")) {
        // Whole hundreds of yen with no leading zero: "1000" passes, "0100" and "150" do not, and
        // anything above 999,999,900 is refused.
        static const QRegularExpression whole(QStringLiteral("^[1-9][0-9]*00$"));
        const QString amount = r.value(QStringLiteral("NYUKIN"));
        if (r.values(QStringLiteral("COMMAND")).size() != 1 || !whole.match(amount).hasMatch() ||
            amount.toLongLong() > 999999900) {
            problems_ << QStringLiteral("deposit confirmation of %1").arg(amount);
            return page(QStringLiteral("エラー"), QStringLiteral("<p>入金額に誤りがあります</p>"));
        }
        // Kept so that the password step must send back the same amount.
        pendingDeposit_ = amount.toLongLong();
        return page(QStringLiteral("入金確認"), QStringLiteral("<h2>入金額 %1円 を入金します</h2>").arg(amount) +
                                                 form(QStringLiteral("EXEC"), hidden(QStringLiteral("NYUKIN"), amount)));
    }
    // The password step: PASS_WORD must equal ansyoNo.
    if (!r.values(QStringLiteral("PASS_WORD")).isEmpty()) {
        if (r.value(QStringLiteral("PASS_WORD")) != c.ansyoNo) {
            problems_ << QStringLiteral("%1: wrong password").arg(p);
            return page(QStringLiteral("エラー"), QStringLiteral("<p>暗証番号に誤りがあります</p>"));
        }
        if (!scenario_.accountPasswordText.isEmpty())
            return page(QStringLiteral("お知らせ"), QStringLiteral("<p>%1</p>").arg(scenario_.accountPasswordText));
        if (nyukin) {
            // nyukin needs an amount confirmed in this account session and the same NYUKIN sent
            // again. The amount is cleared after use, so one confirmation allows one deposit.
            if (pendingDeposit_ < 0 || r.value(QStringLiteral("NYUKIN")) != QString::number(pendingDeposit_)) {
                problems_ << QStringLiteral("deposit password without its confirmation");
                return page(QStringLiteral("エラー"), QStringLiteral("<p>入金指示を最初からやり直してください</p>"));
            }
            deposits_ << pendingDeposit_;
            pendingDeposit_ = -1;
            return page(QStringLiteral("入金受付"), QStringLiteral("<h2>入金指示を受け付けました</h2>"));
        }
        // syukkin needs its menu step since the last password; each accepted settlement is counted
        // once.
        if (!pendingSettlement_) {
            problems_ << QStringLiteral("settlement password without its menu");
            return refused;
        }
        pendingSettlement_ = false;
        ++settlements_;
        return page(QStringLiteral("出金受付"), QStringLiteral("<h2>出金指示を受け付けました</h2>"));
    }
    // Any other combination of fields.
    problems_ << QStringLiteral("%1: a post the site does not know").arg(p);
    return refused;
}

// One line per request as "METHOD[ account] path name=value&...", then the number of accepted
// bets, each deposit, settlements only when there are any, one line per accepted bet, and finally
// the logged problems.
QString IpatSite::recordText() const {
    // The record is a file anyone may read: a value holding one of the credentials is masked.
    const QString secrets[] = {credentials_.netId, credentials_.kanyuNo, credentials_.ansyoNo, credentials_.pArsNo};
    const auto shown = [&](const QString& v) {
        // A value is masked whole when it contains any credential, even inside longer text. An
        // empty credential is skipped, since every text contains the empty string. Field names are
        // never masked.
        for (const QString& c : secrets)
            if (!c.isEmpty() && v.contains(c))
                return QStringLiteral("***");
        return v;
    };
    QString out;
    for (const IpatRequest& r : requests_) {
        QStringList f;
        for (const auto& [n, v] : r.fields)
            f << n + QLatin1Char('=') + shown(v);
        out += r.method + (r.account ? QStringLiteral(" account") : QString()) + QLatin1Char(' ') + r.path + QLatin1Char(' ') + f.join(QLatin1Char('&')) + QLatin1Char('\n');
    }
    out += QStringLiteral("bets accepted: %1\n").arg(bets_.size());
    for (const qint64 yen : deposits_)
        out += QStringLiteral("deposit accepted: %1 yen\n").arg(yen);
    if (settlements_ > 0)
        out += QStringLiteral("settlements accepted: %1\n").arg(settlements_);
    // Indexed by bet type; a bet is recorded only after decodeSlot has limited its type to 1 to 8.
    static const char* const types[] = {"", "単勝", "複勝", "枠連", "馬連", "ワイド", "馬単", "3連複", "3連単"};
    for (const IpatBet& b : bets_) {
        QStringList legs;
        // Commas separate horses within a leg and dashes separate legs, such as "3,5-7".
        for (const auto& l : b.legs) {
            QStringList n;
            for (int h : l)
                n << QString::number(h);
            legs << n.join(QLatin1Char(','));
        }
        out += QStringLiteral("batch %1 slot %2: racecourse %3 race %4 weekday %5 %6 %7 %8 yen\n")
                   .arg(b.batch).arg(b.slot).arg(b.kaijyo).arg(b.race).arg(b.weekday)
                   .arg(QString::fromUtf8(types[b.shubetu]), legs.join(QLatin1Char('-'))).arg(b.yen);
    }
    for (const QString& p : problems_)
        out += QStringLiteral("problem: ") + p + QLatin1Char('\n');
    return out;
}

}  // namespace koravel::sim
