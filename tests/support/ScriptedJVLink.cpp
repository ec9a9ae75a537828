/*
 * Plays back scripted JV-Link sessions: stored() and realtime() append Open scripts to scripts_,
 * each open call claims the first unused matching script through take() and keeps it in open_, and
 * JVStatus, JVRead and JVSkip then consume that script's status and item queues. Each JV call adds
 * its line to calls before any check, so rejected calls are logged too. initialised_ gates every
 * call but JVClose and JVSetUIProperties, and a closed script stays used, so it is never replayed.
 */
#include "tests/support/ScriptedJVLink.h"

#include <algorithm>

namespace koravel::test {

// Results queue behind any given earlier, so repeated calls extend one list in order.
ScriptedJVLink::Open& ScriptedJVLink::Open::status(std::initializer_list<int> results) {
    statuses.insert(statuses.end(), results.begin(), results.end());
    return *this;
}

// Records and codes share one queue, so the order in which records(), code() and file() are called
// is the order reads see.
ScriptedJVLink::Open& ScriptedJVLink::Open::records(const QList<QByteArray>& list) {
    for (const QByteArray& r : list)
        items.emplace_back(r);
    return *this;
}

ScriptedJVLink::Open& ScriptedJVLink::Open::code(int r) {
    items.emplace_back(r);
    return *this;
}

ScriptedJVLink::Open& ScriptedJVLink::Open::file(const QString& name) {
    items.emplace_back(FileName{name});
    return *this;
}

// Replaces the counted default: readCount stays -1 until this is called, and JVOpen counts only
// then.
ScriptedJVLink::Open& ScriptedJVLink::Open::files(int count, const QString& lastFileTimestamp) {
    readCount = count;
    lastTimestamp = lastFileTimestamp;
    return *this;
}

// `downloads` also becomes what JVStatus gives once the status list is used up.
ScriptedJVLink::Open& ScriptedJVLink::stored(const QString& spec, int result, int downloads) {
    Open& o = scripts_.emplace_back();
    o.spec = spec;
    o.result = result;
    o.downloads = downloads;
    return o;
}

ScriptedJVLink::Open& ScriptedJVLink::realtime(const QString& spec, const QString& key, int result) {
    Open& o = scripts_.emplace_back();
    o.realTime = true;
    o.spec = spec;
    o.key = key;
    o.result = result;
    return o;
}

// Scripts are searched in the order they were added, so two scripts of one spec answer successive
// opens in that order; the key counts only for real-time ones. A script is marked used before its
// result is known, so a failing script is consumed too.
ScriptedJVLink::Open* ScriptedJVLink::take(bool realTime, const QString& spec, const QString& key) {
    for (Open& o : scripts_) {
        if (!o.used && o.realTime == realTime && o.spec == spec && (!realTime || o.key == key)) {
            o.used = true;
            return &o;
        }
    }
    return nullptr;
}

int ScriptedJVLink::JVInit(const QString& softwareId) {
    calls << QStringLiteral("JVInit ") + softwareId;
    // Reassigned on every call, so a failing JVInit after a successful one leaves the link
    // uninitialised.
    initialised_ = initResult == kJVOk;
    return initResult;
}

int ScriptedJVLink::JVOpen(const QString& dataSpec, const QString& fromTime, int option, int& readCount,
                           int& downloadCount, QString& lastFileTimestamp) {
    calls << QStringLiteral("JVOpen %1 %2 %3").arg(dataSpec, fromTime).arg(option);
    // All outputs are reset before any check, so every failure path reports zero counts and an
    // empty time stamp.
    readNoted_ = false;
    readCount = 0;
    downloadCount = 0;
    lastFileTimestamp.clear();
    if (!initialised_)
        return kJVNotInitialised;
    if (open_)
        return kJVAlreadyOpen;
    Open* o = take(false, dataSpec, QString());
    if (!o)
        return kJVNoData;
    if (o->result != kJVOk)
        return o->result;
    // Counted default, for items RA, SE, -1, HR, -1, 0: two -1 items give 2; records without any
    // -1 give 1; no records and no -1 give 0.
    int files = o->readCount;
    if (files < 0) {
        files = int(std::count_if(o->items.begin(), o->items.end(), [](const Open::Item& i) {
            return std::holds_alternative<int>(i) && std::get<int>(i) == kJVReadEndOfFile;
        }));
        if (files == 0 && std::any_of(o->items.begin(), o->items.end(),
                                      [](const Open::Item& i) { return std::holds_alternative<QByteArray>(i); }))
            files = 1;
    }
    readCount = files;
    downloadCount = o->downloads;
    lastFileTimestamp = o->lastTimestamp;
    open_ = o;
    // Clears the name left by the previous session, so reads report none until a file() item is
    // reached.
    fileName_.clear();
    return kJVOk;
}

int ScriptedJVLink::JVStatus() {
    calls << QStringLiteral("JVStatus");
    if (!initialised_)
        return kJVNotInitialised;
    if (!open_)
        return kJVNotOpen;
    // With stored("RACE", 0, 2).status({1, 2}), calls give 1, 2, then 2 each time after.
    if (open_->statuses.empty())
        return open_->downloads;
    const int r = open_->statuses.front();
    open_->statuses.pop_front();
    return r;
}

int ScriptedJVLink::JVRTOpen(const QString& dataSpec, const QString& key) {
    calls << QStringLiteral("JVRTOpen %1 %2").arg(dataSpec, key);
    // Re-armed before the checks, so even a failed open makes the next read note again.
    readNoted_ = false;
    if (!initialised_)
        return kJVNotInitialised;
    if (open_)
        return kJVAlreadyOpen;
    Open* o = take(true, dataSpec, key);
    if (!o)
        return kJVNoData;
    if (o->result != kJVOk)
        return o->result;
    open_ = o;
    fileName_.clear();
    return kJVOk;
}

int ScriptedJVLink::JVRead(QByteArray& buffer, int size, QString& fileName) {
    // The note goes into calls ahead of "JVRead" and ahead of the checks, so it appears even when
    // the read fails.
    if (noteAtFirstRead && !readNoted_) {
        calls << noteAtFirstRead();
        readNoted_ = true;
    }
    calls << QStringLiteral("JVRead");
    if (!initialised_)
        return kJVNotInitialised;
    if (!open_)
        return kJVNotOpen;
    auto& items = open_->items;
    // Every leading file name is absorbed, so the name reported is the last one scripted before
    // the next record or code.
    while (!items.empty() && std::holds_alternative<Open::FileName>(items.front())) {
        fileName_ = std::get<Open::FileName>(items.front()).name;
        items.pop_front();
    }
    fileName = fileName_;
    // An exhausted queue gives kJVOk, the same as an explicit end().
    if (items.empty())
        return kJVOk;
    Open::Item item = std::move(items.front());
    items.pop_front();
    // Codes, the end-of-file code included, are returned as scripted.
    if (const int* code = std::get_if<int>(&item))
        return *code;
    QByteArray& record = std::get<QByteArray>(item);
    // The record is already dequeued here, so the next read moves on past it.
    if (record.size() > size)
        return kJVFileBroken;
    buffer = std::move(record);
    return int(buffer.size());
}

int ScriptedJVLink::JVSkip() {
    calls << QStringLiteral("JVSkip");
    if (!initialised_)
        return kJVNotInitialised;
    if (!open_)
        return kJVNotOpen;
    auto& items = open_->items;
    // Drops records and codes alike up to and including the next end-of-file code, still taking
    // file names so later reads report them; with no such code left the queue is emptied.
    while (!items.empty()) {
        Open::Item item = std::move(items.front());
        items.pop_front();
        if (const auto* f = std::get_if<Open::FileName>(&item))
            fileName_ = f->name;
        else if (const int* code = std::get_if<int>(&item); code && *code == kJVReadEndOfFile)
            break;
    }
    return kJVOk;
}

int ScriptedJVLink::JVClose() {
    calls << QStringLiteral("JVClose");
    // Leaves initialised_ set and the script used, so its remaining items are never read again.
    open_ = nullptr;
    return kJVOk;
}

int ScriptedJVLink::JVSetUIProperties() {
    calls << QStringLiteral("JVSetUIProperties");
    return setupResult;
}

}  // namespace koravel::test
