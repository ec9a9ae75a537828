#pragma once

#include "platform/jvlink/JVLink.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <variant>

namespace koravel::test {

// A JVLink that plays back a script and writes down every call in `calls`.
//
//   ScriptedJVLink jv;
//   jv.stored("RACE", 0, /*downloads*/ 2).status({1, 2}).records({ra, se}).eof().records({hr}).eof().end();
//   jv.realtime("0B12", "20261216").records({o1}).end();   // JVRTOpen of another key gives -1
//
// Each open takes the first unused script of its data spec (stored) or spec and key (real-time);
// an open without one gives -1. JVStatus plays the status list, then keeps giving the download
// count. JVRead plays the read items (a record, or a code: -1 end of file, 0 end, -3, an error);
// once they are used up it gives 0. JVSkip drops items up to and including the next -1.
// Calls are written as "JVInit UNKNOWN", "JVOpen RACE 20261202000000 1", "JVStatus",
// "JVRTOpen 0B12 20261216", "JVRead", "JVSkip", "JVClose", "JVSetUIProperties".
class ScriptedJVLink : public JVLink {
public:
    class Open {
    public:
        Open& status(std::initializer_list<int> results);
        Open& records(const QList<QByteArray>& records);
        Open& record(const QByteArray& record) { return records({record}); }
        Open& code(int result);
        Open& eof() { return code(kJVReadEndOfFile); }
        Open& end() { return code(kJVOk); }
        // The file name JVRead reports for the records that follow.
        Open& file(const QString& name);
        // What JVOpen reports; by default the number of files in the script (its -1 items,
        // at least one when there are records) and an empty time stamp.
        Open& files(int readCount, const QString& lastFileTimestamp = QString());

    private:
        friend class ScriptedJVLink;
        struct FileName {
            QString name;
        };
        using Item = std::variant<QByteArray, int, FileName>;

        bool realTime = false;
        bool used = false;
        QString spec;
        QString key;
        int result = 0;
        int downloads = 0;
        int readCount = -1;
        QString lastTimestamp;
        std::deque<int> statuses;
        std::deque<Item> items;
    };

    // The next stored open of `spec` answers `result` with `downloads` files to fetch.
    Open& stored(const QString& spec, int result = kJVOk, int downloads = 0);
    // The next real-time open of `spec` and `key` answers `result`.
    Open& realtime(const QString& spec, const QString& key, int result = kJVOk);

    int JVInit(const QString& softwareId) override;
    int JVOpen(const QString& dataSpec, const QString& fromTime, int option, int& readCount, int& downloadCount,
               QString& lastFileTimestamp) override;
    int JVStatus() override;
    int JVRTOpen(const QString& dataSpec, const QString& key) override;
    int JVRead(QByteArray& buffer, int size, QString& fileName) override;
    int JVSkip() override;
    int JVClose() override;
    int JVSetUIProperties() override;

    QStringList calls;
    // When set, what it gives is written into `calls` before the first JVRead after
    // each open (the rows a test watches, as the read starts).
    std::function<QString()> noteAtFirstRead;
    int initResult = kJVOk;
    int setupResult = kJVOk;
    // Whether an open is in progress (a successful open not yet closed).
    bool isOpen() const { return open_ != nullptr; }

private:
    Open* take(bool realTime, const QString& spec, const QString& key);

    // std::deque keeps references to its elements valid while scripts are added.
    std::deque<Open> scripts_;
    Open* open_ = nullptr;
    QString fileName_;
    bool initialised_ = false;
    bool readNoted_ = false;
};

}  // namespace koravel::test
