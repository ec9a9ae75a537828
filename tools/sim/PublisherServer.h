#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace koravel::sim {

// The publisher's download server as the program meets it, on 127.0.0.1:
// GET /koravel2/version/version.dat?STAMP answers the announced version;
// other files are served from what was put in.
class PublisherServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Answer, Silent };

    explicit PublisherServer(QObject* parent = nullptr);
    // Listens on 127.0.0.1; port 0 takes a free one. False when it cannot.
    bool listen(quint16 port = 0);
    quint16 port() const { return server_.serverPort(); }
    QString baseUrl() const;
    void close() { server_.close(); }

    // What version.dat answers: the body as given and its HTTP status.
    void setVersionAnswer(const QByteArray& body, int status = 200);
    // Accepts connections and never answers.
    void setMode(Mode mode) { mode_ = mode; }
    // Any other path: the body served with its status (200 unless given);
    // an unknown path gets an error page with 404.
    void putFile(const QString& path, const QByteArray& body, int status = 200) { files_.insert(path, {body, status}); }
    void removeFile(const QString& path) { files_.remove(path); }
    // Once `path` has been served, version.dat answers `body` (the version the served update holds).
    void setVersionAfter(const QString& path, const QByteArray& body) { versionAfterPath_ = path; versionAfter_ = body; }
    // Requests for `path` are accepted and never answered.
    void setSilent(const QString& path) { silentPaths_ << path; }
    // Every answer waits this long first (a slow server).
    void setAnswerDelay(int ms) { delayMs_ = ms; }
    // Hostile answers for one path.
    enum class Hostile {
        Oversized,  // a length of 1 GiB, and bytes until the client stops
        Endless,    // no length, and bytes until the client stops
        Trickle,    // the file put in, one byte every trickle interval
    };
    void setHostile(const QString& path, Hostile how) { hostile_.insert(path, how); }
    void clearHostile() { hostile_.clear(); }
    void setTrickleInterval(int ms) { trickleMs_ = ms; }

    // Every request target received ("/path?query"), in order.
    const QStringList& requests() const { return requests_; }

private:
    void serve(class QTcpSocket* socket);

    QTcpServer server_;
    Mode mode_ = Mode::Answer;
    QByteArray versionBody_ = "120";
    int versionStatus_ = 200;
    struct File {
        QByteArray body;
        int status = 200;
    };
    void answer(class QTcpSocket* socket, const QString& path);
    void answerHostile(class QTcpSocket* socket, const QString& path);

    QHash<QString, File> files_;
    QString versionAfterPath_;
    QByteArray versionAfter_;
    QStringList silentPaths_;
    int delayMs_ = 0;
    QHash<QString, Hostile> hostile_;
    int trickleMs_ = 500;
    QStringList requests_;
};

}  // namespace koravel::sim
