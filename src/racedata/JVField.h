#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace koravel {

class JVMessage;

// Fields of a JV-Data record, by 1-based byte position and length in bytes
// of its code page 932 bytes.

// The field's text: apostrophes as "’", trimmed of ordinary and full-width
// spaces, never empty (a blank field, or one beyond the record, is " ").
QString GetFieldStr(const QByteArray& rec, int pos, int len);
// The field as a whole number; 0 when it is not a number (blank, dashes, asterisks).
// A field beyond the record throws.
std::int32_t GetFieldLng(const QByteArray& rec, int pos, int len);
// Odds fields: no-odds marks give 0.
std::int32_t GetFieldOdds(const QByteArray& rec, int pos, int len);
// The field as a hexadecimal number; blank gives 0.
std::int32_t GetFieldHex(const QByteArray& rec, int pos, int len);

// kind 0: "YYYYMMDD"; 1: "MMDD" of the current year; 2: "hhmm"; 3: "MMDDhhmm" in
// the year of `base` (the current year when `base` is not valid).
// An invalid value gives an invalid QDateTime.
QDateTime GetFieldDate(const QByteArray& rec, int pos, int kind, const QDate& base = QDate());

// Racecourse name for progress captions: the ten JRA courses, "地方", else "その他".
QString GetJyoName(const QString& code);

// Whether the record belongs to the current race (gKaisaibi, and gKaijyoNo and
// gRaceNo where they are set); `dayOnly` checks the day alone.
bool IsCurrentRace(const QByteArray& rec, bool dayOnly = false);

// The progress caption of an importer: title, the record's date and, unless
// `dateOnly`, its racecourse and race ("レース詳細取得処理中(RA) 2008/05/25:東京:11R").
// Nothing without a label.
void ShowImportCaption(JVMessage* label, const QString& title, const QByteArray& rec, bool dateOnly = false);

// Race key fields every race-level record carries.
struct JVRaceKey {
    QString year, monthDay, jyoCD, kaiji, nichiji, raceNum;
    QString kaisaibi() const { return year + monthDay; }
};
JVRaceKey GetRaceKey(const QByteArray& rec);

}  // namespace koravel
