#pragma once

// The import commands without their windows: the race list's yearly schedule
// and latest information of one meeting day, and the analysis screen's latest
// information of one race.

#include <QString>

namespace koravel {

class JVLink;
class JVWindow;
struct RaceKey;

// "年間スケジュール取得": the stored "YSCH" read from 2000 on; each year read replaces
// that year's schedule. False when the download ended the command (its message
// is in the window's label).
bool ImportYearSchedule(JVLink& jv, JVWindow& window);

// "最新情報取得" for `day` ("YYYYMMDD"), every racecourse and race of it: the stored
// "RACE" read from 14 days before (the day's races, runners and, with `odds`, its
// odds deleted first), the real-time "0B12", "0B13", "0B14", "0B11" of the day, then
// with `odds` "0B30" race by race (what each race's read delivers replaces all of
// its odds, the bet types it delivers no row of deleted after the read), with
// `timeSeries` "0B41" race by race. The label ends empty, or with the reads that
// failed. False when a download ended the command early.
bool ImportMeetingDay(JVLink& jv, JVWindow& window, const QString& day, bool odds, bool timeSeries);

// "最新情報取得" for one race, `race` being the current race meanwhile: the stored
// "RACE" read from 14 days before (the race's race, runner and odds rows
// deleted first, `gOddsGet` set to "1"), then the real-time "0B12", "0B30" (replacing the
// race's odds as above), "0B11", "0B14" (the day's weather and post-time changes deleted),
// "0B13", "0B41". The label ends empty, or with the reads that failed. False when
// a download ended the command early.
bool ImportRace(JVLink& jv, JVWindow& window, const RaceKey& race);

}  // namespace koravel
