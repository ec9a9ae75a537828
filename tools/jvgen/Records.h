/*
 * Declares one builder per JV-Data record type of a generated meeting, each returning the record
 * as a QByteArray, next to an enum of each type's fixed length. Race-level records take the
 * Meeting and a Race, odds records add an OddsBook and a closing flag, and the change notices take
 * one entry of the Meeting's scratch, jockey, course or post changes.
 */
#pragma once

// JV-Data records of a made-up meeting, every field at its place.

#include "tools/jvgen/Meeting.h"

#include <QByteArray>
#include <QDateTime>

namespace koravel::jvgen {

// Record lengths, CR LF included.
enum RecordLength : int {
    // Each constant is named after its record's two-letter type, so kLenO6 belongs to RecordO6.
    kLenRA = 1272, kLenSE = 555, kLenHR = 719, kLenH1 = 28955, kLenH6 = 102890,
    kLenO1 = 962, kLenO2 = 2042, kLenO3 = 2654, kLenO4 = 4031, kLenO5 = 12293, kLenO6 = 83285,
    kLenWH = 847, kLenDM = 303, kLenWE = 42, kLenAV = 78, kLenJC = 161, kLenCC = 50, kLenTC = 45, kLenYS = 382,
};

// The only builder given a date; the rest take their context from the Meeting.
QByteArray RecordYS(const ScheduleDay& day, const Course& course, const QDate& today);
QByteArray RecordRA(const Meeting& m, const Race& race);
QByteArray RecordSE(const Meeting& m, const Race& race, const Runner& runner, const OddsBook& odds);
// These three take a single book named final and no flag, unlike the odds builders below.
QByteArray RecordHR(const Meeting& m, const Race& race, const OddsBook& final);
QByteArray RecordH1(const Meeting& m, const Race& race, const OddsBook& final);
QByteArray RecordH6(const Meeting& m, const Race& race, const OddsBook& final);
// Odds records; `final` marks the closing odds.
QByteArray RecordO1(const Meeting& m, const Race& race, const OddsBook& odds, bool final);
QByteArray RecordO2(const Meeting& m, const Race& race, const OddsBook& odds, bool final);
QByteArray RecordO3(const Meeting& m, const Race& race, const OddsBook& odds, bool final);
QByteArray RecordO4(const Meeting& m, const Race& race, const OddsBook& odds, bool final);
QByteArray RecordO5(const Meeting& m, const Race& race, const OddsBook& odds, bool final);
QByteArray RecordO6(const Meeting& m, const Race& race, const OddsBook& odds, bool final);
QByteArray RecordWH(const Meeting& m, const Race& race);
QByteArray RecordDM(const Meeting& m, const Race& race);
QByteArray RecordWE(const Meeting& m, const WeatherNote& note);
QByteArray RecordAV(const Meeting& m, const Meeting::Scratch& s);
QByteArray RecordJC(const Meeting& m, const Meeting::JockeyChange& c);
QByteArray RecordCC(const Meeting& m, const Meeting::CourseChange& c);
QByteArray RecordTC(const Meeting& m, const Meeting::PostChange& c);

// When weights are announced: 70 minutes before the off.
QDateTime WeightsAt(const Meeting& m, const Race& race);

}  // namespace koravel::jvgen
