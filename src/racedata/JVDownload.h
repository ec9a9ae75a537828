#pragma once

#include "racedata/ImportSupport.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace koravel {

class JVLink;
class JVMessage;
class JVWindow;

// The text of an open or real-time open result.
QString GetJVOpenErrMsg(int code);

// What one read loop ended with.
struct JVReadResult {
    int last = 0;          // the last JVRead result
    QString failure;       // the text a failed read put into the label ("" when none)
    int rejected = 0;      // malformed records passed over
};

// The read loops: every record to the stored or the real-time dispatch. A
// failure inside an importer leaves the loop (and the command) at once.
JVReadResult ReadJVData(JVLink& jv, JVMessage& label);
JVReadResult ReadJVDataRT(const QString& dataSpec, JVLink& jv, JVMessage& label);

// One command's downloads on a window's control, one after the other. Every
// open is closed on every path. Reads that failed stay listed, and finish()
// leaves them in the label, so the command ends showing what went wrong.
class JVCommand {
public:
    JVCommand(JVLink& jv, JVWindow& window);

    // Stored download by data spec and from-time; `deletes` runs after the
    // download and before the read. False when the command ends here: the
    // message is in the label and the window's controls are enabled again.
    bool stored(const QString& dataSpec, const QString& fromTime, const std::function<void()>& deletes = {});

    // Real-time download by data spec and key; `deletes` runs after a successful
    // open and before the read. An open with nothing to read (-1) passes silently.
    bool realtime(const QString& dataSpec, const QString& key, const std::function<void()>& deletes = {});

    // The end of the command: the label shows the failed reads, if any.
    void finish();

    const QStringList& failures() const { return failures_; }

private:
    void record(const JVReadResult& r);

    ImportHold hold_;  // for all of the command's downloads
    JVLink& jv_;
    JVWindow& window_;
    QStringList failures_;
    int rejected_ = 0;
};

}  // namespace koravel
