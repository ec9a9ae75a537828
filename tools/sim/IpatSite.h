#pragma once

#include "platform/web/Browser.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QStringList>

class QSslSocket;

namespace koravel::sim {

// A test CA and the certificates the betting-site fake serves, made with the
// openssl command in `folder`. Made for tests and the demo only.
struct TlsFiles {
    QString caCert;       // PEM of the test CA
    QString serverCert;   // for 127.0.0.1 and localhost, signed by the CA
    QString serverKey;
    QString strangerCert; // for 127.0.0.1 too, signed by nobody the program trusts
    QString strangerKey;
};
// False (with the reason in `error`) when openssl failed.
bool MakeTlsFiles(const QString& folder, TlsFiles& out, QString* error = nullptr);

// One request the fake received, with its form data decoded.
struct IpatRequest {
    QString method;
    QString path;
    web::FormPairs fields;
    QString cookie;  // the Cookie header as sent
    bool account = false;  // sent to the deposit and withdrawal host
    QStringList values(const QString& name) const;
    QString value(const QString& name) const { return values(name).value(0); }
    QStringList names() const;
};

// One bet the fake accepted, decoded from its slot.
struct IpatBet {
    int batch = 0;       // 1-based confirmed batch
    int slot = 0;        // 1 to 50
    QString slotText;    // the 27 characters as sent
    int kaijyo = 0;      // racecourse code
    int race = 0;
    int weekday = 0;     // 1 Sunday ... 7 Saturday
    int shubetu = 0;     // bet type 1 to 8
    QList<QList<int>> legs;  // horse (or frame) numbers per leg
    qint64 yen = 0;
};

// The betting site as the program meets it, over TLS on 127.0.0.1: the top
// page, the INET-ID and subscriber pages, the notice, the IPAT menu, the vote
// pages, the end page and the balance page; on a second port, the deposit and
// withdrawal host with its menu, deposit and settlement pages. It checks the credentials it is given, decodes and
// checks every slot, keeps the bets it accepted and records every request.
class IpatSite : public QObject {
    Q_OBJECT
public:
    struct Credentials {
        QString netId, kanyuNo, ansyoNo, pArsNo;
    };
    enum class Fault {
        None,
        Http500,
        Reset,
        NeverComplete,
        Redirect,
        // Hostile replies, each after the page was made (and, on the confirmation, the batch placed):
        ChunkNegative,    // a chunk size of "-10"
        ChunkOverflow,    // a chunk size of seventeen hexadecimal digits
        ChunkHuge,        // a chunk size of 7ffffffffffffff0, then bytes without end
        EndlessBody,      // a body without length that never ends
        EndlessHeader,    // a header block that never ends
        OversizedPage,    // a length of 50 MiB, and the bytes
        DeepNesting,      // a page of 200,000 nested elements (1.2 MB)
        ShortBody,        // fewer bytes than the length says, then the close
        Trickle,          // one byte of the page every half second
        // Pages under the size limit that are hard to read (counts: faultCount where set):
        ManyElements,     // 200,000 empty elements side by side
        ManyForms,        // 100,000 small forms of one control each
        ManyFrames,       // 75,000 frames of names of their own
        SlowToParse,      // 40,000 formatting elements left open: the parser needs seconds for them
        // From the n-th request to the path on, each answered after kSlowRedirectMs
        // on the program's clock with a redirect to the same path.
        SlowRedirects,
        // The page with 3,000 cookies (faultCount where set) of names never used before.
        CookieFlood,
        // Redirects to the same path, each adding 3,500 (faultCount) new cookies.
        CookieRedirects,
        // A 200 answer without a body (like Redirect, placed first with faultAfterAccept).
        EmptyPage,
    };
    // How long a SlowRedirects answer waits before its redirect.
    static constexpr qint64 kSlowRedirectMs = 35'000;
    // The name of a fault as ipat-sim's --fault takes it ("" for an unknown name).
    static Fault FaultNamed(const QString& name);
    static QStringList FaultNames();
    // The page a hard-page fault answers with (`count`: its elements, forms or frames, 0 for the fault's own).
    static QByteArray HardPage(Fault fault, int count = 0);
    // How an answer's end is marked: its length, chunks, or the connection's close.
    enum class Framing { Length, Chunked, UntilClose };
    struct Scenario {
        bool outOfHours = false;      // the top page refuses the time
        bool notice = false;          // the notice page after the subscriber page
        bool closedRace = false;      // bet entry answers "締  切"
        bool loginExpired = false;    // bet entry answers the login-again page
        int entryWithoutForm = 0;     // the n-th bet-entry page (1-based) has no form "s"
        int expireOnConfirmation = 0; // the n-th confirmation (1-based) answers it instead of placing
        int limitAfterBatches = -1;   // confirmations accepted before the limit answer
        bool nameTaken = false;       // the top page holds a frame named "IPAT_main"
        bool strangerCertificate = false;  // served from listen() on
        // A fault on the n-th request to `faultPath` (1-based); on the
        // confirmation path `faultAfterAccept` lets the batch be placed first
        // (Reset, Redirect and EmptyPage; the hostile replies always do).
        QString faultPath;
        int faultOccurrence = 1;
        Fault fault = Fault::None;
        bool faultAfterAccept = false;
        QString redirectTo;  // the address a Redirect fault sends the browser to; none when empty
        int faultCount = 0;  // the elements, forms or frames of a hard page (0: the fault's own)
        Framing framing = Framing::Length;

        // The balance page's rows: title cell and value cell as the page writes them.
        QList<std::pair<QString, QString>> balance = DefaultBalance();
        bool sokupad = false;          // the balance page has no bank balance row
        bool noSokuButton = false;     // the IPAT menu's form "form_soku" has no menu button
        bool sokuMenuInPlace = false;  // the menu button opens the menu in the same window
        QString accountMenuText;       // put into the answer of the menu post
        QString accountPasswordText;   // put into the answer of the password post
    };
    static QList<std::pair<QString, QString>> DefaultBalance();

    explicit IpatSite(const TlsFiles& tls, QObject* parent = nullptr);
    bool listen(quint16 port = 0, quint16 accountPort = 0);
    quint16 port() const { return server_.serverPort(); }
    // "https://127.0.0.1:port"
    QString origin() const;
    // The deposit and withdrawal host: "https://127.0.0.1:accountPort"
    quint16 accountPort() const { return accountServer_.serverPort(); }
    QString accountOrigin() const;
    void close();

    void setCredentials(const Credentials& c) { credentials_ = c; }
    Scenario& scenario() { return scenario_; }

    const QList<IpatRequest>& requests() const { return requests_; }
    QStringList paths() const;
    // Requests of one path, in order.
    QList<IpatRequest> requestsTo(const QString& path) const;
    const QList<IpatBet>& bets() const { return bets_; }
    // Deposit amounts in yen and settlements the site accepted, in order.
    const QList<qint64>& deposits() const { return deposits_; }
    int settlements() const { return settlements_; }
    // Whatever the program sent that the site would not take: empty when all was well.
    const QStringList& problems() const { return problems_; }
    // The record in words, as the demo writes it out.
    QString recordText() const;

signals:
    void recorded();

private:
    void serve(QSslSocket* socket);
    bool serveHostile(QSslSocket* socket, Fault fault, const QByteArray& html);
    QByteArray answer(const IpatRequest& r, int& status);
    QByteArray accountAnswer(const IpatRequest& r, int& status);
    void accept(QSslServer& server, bool account);
    QByteArray page(const QString& title, const QString& body) const;
    bool sessionOk(const IpatRequest& r);
    bool decodeSlot(const QString& text, int slot, IpatBet& bet, QString& why) const;

    QSslServer server_;
    QSslServer accountServer_;
    QSslCertificate cert_;
    QSslKey key_;
    QSslCertificate strangerCert_;
    QSslKey strangerKey_;
    Credentials credentials_;
    Scenario scenario_;
    QList<IpatRequest> requests_;
    QList<IpatBet> bets_;
    QStringList problems_;
    QHash<QString, int> counts_;
    QString session_;     // the "uh" of the present login
    QString sid_;         // the cookie the top page set
    bool setCookie_ = false;
    int sessionNo_ = 0;
    bool noticeShown_ = false;
    QStringList pendingSlots_;  // the slots of the bet entry awaiting confirmation
    int confirmedBatches_ = 0;
    QString accountSession_;  // the "acc" of the deposit and withdrawal menu
    qint64 pendingDeposit_ = -1;
    bool pendingSettlement_ = false;
    QList<qint64> deposits_;
    int settlements_ = 0;
};

}  // namespace koravel::sim
