#pragma once

// The importers of the JV-Data records the program stores. Each takes one
// record (code page 932 bytes, CR LF included) and the message label for its
// progress caption (nullptr: no caption).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace koravel {

class JVMessage;

// Hands every importer below to the record dispatch, with the length of its record type.
void RegisterJVImporters();

// Races and runners: RACE, UMA_RACE.
void ImportRA(const QByteArray& rec, JVMessage* label);  // race details
void ImportSE(const QByteArray& rec, JVMessage* label);  // a runner of a race
void ImportAV(const QByteArray& rec, JVMessage* label);  // scratch or exclusion
void ImportWH(const QByteArray& rec, JVMessage* label);  // body weights
void ImportDM(const QByteArray& rec, JVMessage* label);  // data-mining prediction
void ImportJC(const QByteArray& rec, JVMessage* label);  // jockey change: not stored
void ImportCC(const QByteArray& rec, JVMessage* label);  // course change: not stored

// Odds: odds (and UMA_RACE odds and popularity from O1), JKOdds.
void ImportO1(const QByteArray& rec, JVMessage* label);  // win, place, bracket quinella
void ImportO2(const QByteArray& rec, JVMessage* label);  // quinella
void ImportO3(const QByteArray& rec, JVMessage* label);  // wide
void ImportO4(const QByteArray& rec, JVMessage* label);  // exacta
void ImportO5(const QByteArray& rec, JVMessage* label);  // trio
void ImportO6(const QByteArray& rec, JVMessage* label);  // trifecta
void ImportJKO1(const QByteArray& rec, JVMessage* label);  // win and place snapshot (time-series odds)

// A real-time odds read of one race that replaces all of the race's odds. The
// odds importers update the rows in place while it runs; when the read ends
// (finish(), or destroyed on a failure) the bet types the read wrote no row of
// are deleted. Only a read that opened (opened() was called) deletes anything.
class OddsReplace {
public:
    OddsReplace(const QString& kaisaibi, const QString& kaijyoNo, const QString& raceNo);
    ~OddsReplace();
    OddsReplace(const OddsReplace&) = delete;
    OddsReplace& operator=(const OddsReplace&) = delete;

    void opened();
    void finish();
    // A record of bet type key[3] of race key[0..2] is written.
    void written(const QVariantList& key);

private:
    QVariantList race_;
    QStringList types_;
    bool opened_ = false;
};

// Payouts, vote totals, schedule, weather and going, post-time changes.
void ImportHR(const QByteArray& rec, JVMessage* label);  // HARAI
void ImportH1(const QByteArray& rec, JVMessage* label);  // HYOSU
void ImportH6(const QByteArray& rec, JVMessage* label);  // HYOSU2
void ImportYS(const QByteArray& rec, JVMessage* label);  // SCHEDULE
void ImportWE(const QByteArray& rec, JVMessage* label);  // TENKO_BABA
void ImportTC(const QByteArray& rec, JVMessage* label);  // HASSOU_JIKOKU_CHANGE

}  // namespace koravel
