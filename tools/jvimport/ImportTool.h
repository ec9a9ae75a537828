#pragma once

// What jvimport and the import benchmark share: a race-data component that
// counts the records it hands out, a window that writes its messages to a
// stream, and the row counts of the imported tables.

#include "platform/jvlink/JVLink.h"
#include "racedata/JVMessage.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace koravel {

// Passes every call on to `inner` and counts the records read, by record type.
class CountingJVLink : public JVLink {
public:
    explicit CountingJVLink(JVLink& inner) : inner_(inner) {}

    int JVInit(const QString& softwareId) override { return inner_.JVInit(softwareId); }
    int JVOpen(const QString& dataSpec, const QString& fromTime, int option, int& readCount, int& downloadCount,
               QString& lastFileTimestamp) override {
        return inner_.JVOpen(dataSpec, fromTime, option, readCount, downloadCount, lastFileTimestamp);
    }
    int JVStatus() override { return inner_.JVStatus(); }
    int JVRTOpen(const QString& dataSpec, const QString& key) override { return inner_.JVRTOpen(dataSpec, key); }
    int JVRead(QByteArray& buffer, int size, QString& fileName) override;
    int JVSkip() override { return inner_.JVSkip(); }
    int JVClose() override { return inner_.JVClose(); }
    int JVSetUIProperties() override { return inner_.JVSetUIProperties(); }

    const QMap<QString, qint64>& records() const { return records_; }

private:
    JVLink& inner_;
    QMap<QString, qint64> records_;
};

// The message label of a headless import: keeps the last text and writes to
// `out` the first text of each title (the text before the first blank) and
// every error text. Null `out`: silent.
class StreamWindow : public JVWindow {
public:
    explicit StreamWindow(std::FILE* out) : out_(out) {}
    void setText(const QString& text) override;
    QString text() const override { return text_; }
    void enableControls() override {}

private:
    std::FILE* out_;
    QString text_;
    QSet<QString> titles_;
};

// Tables an import writes.
const QStringList& ImportedTables();
// Rows of each imported table on the shared connection.
QMap<QString, qint64> TableRows();

}  // namespace koravel
