// Races and runners: RA into RACE, SE into UMA_RACE, and the runner-level
// changes AV (scratch), WH (body weight) and DM (data-mining prediction).

#include "platform/sys/Clock.h"
#include "racedata/ImportSupport.h"
#include "racedata/JVField.h"
#include "racedata/JVImporters.h"

#include <array>

namespace koravel {

namespace {

// The RACE columns, built once on the first call. The series between the fixed columns run back to
// back: five 3-byte JyokenCD codes from 623 end at 637, where JyokenName starts at 638, and seven
// 8-byte Honsyokin amounts from 714 end at 769.
const JVColumns& raceColumns() {
    static const JVColumns cols = [] {
        JVColumns c = {
            {"RecordSpec", 1, 2},    {"DataKubun", 3, 1},     {"MakeDate", 4, 8},        {"Year", 12, 4},
            {"MonthDay", 16, 4},     {"JyoCD", 20, 2},        {"Kaiji", 22, 2},          {"Nichiji", 24, 2},
            {"RaceNum", 26, 2},      {"YoubiCD", 28, 1},      {"TokuNum", 29, 4},        {"Hondai", 33, 60},
            {"Fukudai", 93, 60},     {"Kakko", 153, 60},      {"HondaiEng", 213, 120},   {"FukudaiEng", 333, 120},
            {"KakkoEng", 453, 120},  {"Ryakusyo10", 573, 20}, {"Ryakusyo6", 593, 12},    {"Ryakusyo3", 605, 6},
            {"kubun", 611, 1},       {"Nkai", 612, 3},        {"GradeCD", 615, 1},       {"GradeCDBefore", 616, 1},
            {"SyubetuCD", 617, 2},   {"KigoCD", 619, 3},      {"JyuryoCD", 622, 1},
        };
        AddSeries(c, "JyokenCD", 623, 3, 3, 5);
        c.insert(c.end(), {{"JyokenName", 638, 60},
                           {"Kyori", 698, 4},
                           {"KyoriBefore", 702, 4},
                           {"TrackCD", 706, 2},
                           {"TrackCDBefore", 708, 2},
                           {"CourseKubunCD", 710, 2},
                           {"CourseKubunCDBefore", 712, 2}});
        // HonsyokinBefore holds five amounts, 770 to 809. Fukasyokin then has five from 810, and
        // FukasyokinBefore has three ending at 873, before HassoTime at 874.
        AddSeries(c, "Honsyokin", 714, 8, 8, 7);
        AddSeries(c, "HonsyokinBefore", 770, 8, 8, 5);
        AddSeries(c, "Fukasyokin", 810, 8, 8, 5);
        AddSeries(c, "FukasyokinBefore", 850, 8, 8, 3);
        c.insert(c.end(), {{"HassoTime", 874, 4},
                           {"HassoTimeBefore", 878, 4},
                           {"TorokuTosu", 882, 2},
                           {"SyussoTosu", 884, 2},
                           {"NyusenTosu", 886, 2},
                           {"TenkoCD", 888, 1},
                           {"SibaBabaCD", 889, 1},
                           {"DirtBabaCD", 890, 1}});
        // Twenty-five 3-byte lap times fill bytes 891 to 965, up to SyogaiMileTime at 966.
        AddSeries(c, "LapTime", 891, 3, 3, 25);
        c.insert(c.end(), {{"SyogaiMileTime", 966, 4},
                           {"HaronTimeS3", 970, 3},
                           {"HaronTimeS4", 973, 3},
                           {"HaronTimeL3", 976, 3},
                           {"HaronTimeL4", 979, 3}});
        // Four corner blocks of 72 bytes each: corner, lap count and a 70-byte order. Corner 4
        // starts at 982 + 3 × 72 = 1198, its order fills 1200 to 1269, and RecordUpKubun follows
        // at 1270.
        for (int n = 1; n <= 4; ++n) {
            const int b = 982 + 72 * (n - 1);
            const QString i = QString::number(n);
            c.push_back({QStringLiteral("Corner") + i, b, 1});
            c.push_back({QStringLiteral("Syukaisu") + i, b + 1, 1});
            c.push_back({QStringLiteral("Jyuni") + i, b + 2, 70});
        }
        c.push_back({"RecordUpKubun", 1270, 1});
        return c;
    }();
    return cols;
}

// The UMA_RACE columns in record order, built once. The insert binds them all, and ImportSE's
// update reuses their values by position.
const JVColumns& runnerColumns() {
    static const JVColumns cols = [] {
        JVColumns c = {
            {"RecordSpec", 1, 2},         {"DataKubun", 3, 1},       {"MakeDate", 4, 8},
            {"Year", 12, 4},              {"MonthDay", 16, 4},       {"JyoCD", 20, 2},
            {"Kaiji", 22, 2},             {"Nichiji", 24, 2},        {"RaceNum", 26, 2},
            {"Wakuban", 28, 1},           {"Umaban", 29, 2},         {"KettoNum", 31, 10},
            {"Bamei", 41, 36},            {"UmaKigoCD", 77, 2},      {"SexCD", 79, 1},
            {"HinsyuCD", 80, 1},          {"KeiroCD", 81, 2},        {"Barei", 83, 2},
            {"TozaiCD", 85, 1},           {"ChokyosiCode", 86, 5},   {"ChokyosiRyakusyo", 91, 8},
            {"BanusiCode", 99, 6},        {"BanusiName", 105, 64},   {"Fukusyoku", 169, 60},
            {"reserved1", 229, 60},       {"Futan", 289, 3},         {"FutanBefore", 292, 3},
            {"Blinker", 295, 1},          {"reserved2", 296, 1},     {"KisyuCode", 297, 5},
            {"KisyuCodeBefore", 302, 5},  {"KisyuRyakusyo", 307, 8}, {"KisyuRyakusyoBefore", 315, 8},
            {"MinaraiCD", 323, 1},        {"MinaraiCDBefore", 324, 1}, {"BaTaijyu", 325, 3},
            {"ZogenFugo", 328, 1},        {"ZogenSa", 329, 3},       {"IJyoCD", 332, 1},
            {"NyusenJyuni", 333, 2},      {"KakuteiJyuni", 335, 2},  {"DochakuKubun", 337, 1},
            {"DochakuTosu", 338, 1},      {"Time", 339, 4},          {"ChakusaCD", 343, 3},
            {"ChakusaCDP", 346, 3},       {"ChakusaCDPP", 349, 3},
        };
        // Four 2-byte corner positions, bytes 352 to 359, before Odds at 360.
        for (int n = 1; n <= 4; ++n)
            c.push_back({QStringLiteral("Jyuni%1c").arg(n), 352 + 2 * (n - 1), 2});
        c.insert(c.end(), {{"Odds", 360, 4},
                           {"Ninki", 364, 2},
                           {"Honsyokin", 366, 8},
                           {"Fukasyokin", 374, 8},
                           {"reserved3", 382, 3},
                           {"reserved4", 385, 3},
                           {"HaronTimeL4", 388, 3},
                           {"HaronTimeL3", 391, 3}});
        // Three blocks of 46 bytes, each a 10-byte KettoNum and then a 36-byte Bamei. The third
        // starts at 394 + 92 = 486, and its Bamei ends at 531, before TimeDiff at 532.
        for (int n = 1; n <= 3; ++n) {
            c.push_back({QStringLiteral("KettoNum%1").arg(n), 394 + 46 * (n - 1), 10});
            c.push_back({QStringLiteral("Bamei%1").arg(n), 404 + 46 * (n - 1), 36});
        }
        c.insert(c.end(), {{"TimeDiff", 532, 4},
                           {"RecordUpKubun", 536, 1},
                           {"DMKubun", 537, 1},
                           {"DMTime", 538, 5},
                           {"DMGosaP", 543, 4},
                           {"DMGosaM", 547, 4},
                           {"DMJyuni", 551, 2},
                           {"KyakusituKubun", 553, 1}});
        return c;
    }();
    return cols;
}

// The five columns of kRunnerWhere. ImportSE leaves them out of the update's SET list, so they are
// bound only in its WHERE.
bool isRunnerKey(const QString& column) {
    return column == QLatin1String("Year") || column == QLatin1String("MonthDay") ||
           column == QLatin1String("JyoCD") || column == QLatin1String("RaceNum") ||
           column == QLatin1String("Umaban");
}

// The runner-level importers name a runner by race and horse number.
const QString kRunnerWhere =
    QStringLiteral(" WHERE Year = ? AND MonthDay = ? AND JyoCD = ? AND RaceNum = ? AND Umaban = ?");

// Values in the order of kRunnerWhere's placeholders.
QVariantList runnerKey(const JVRaceKey& k, const QString& umaban) {
    return {k.year, k.monthDay, k.jyoCD, k.raceNum, umaban};
}

}  // namespace

void ImportRA(const QByteArray& rec, JVMessage* label) {
    ImportYield();
    if (!IsCurrentRace(rec))
        return;
    ShowImportCaption(label, QStringLiteral("レース詳細取得処理中(RA)"), rec);
    static const QString insert = InsertSql("RACE", raceColumns());
    const QVariantList row = ColumnValues(rec, raceColumns());
    RecordWrites w;
    w.exec(insert, row);  // a race that has its row keeps it
    w.commit();
}

void ImportSE(const QByteArray& rec, JVMessage* label) {
    ImportYield();
    if (!IsCurrentRace(rec))
        return;
    ShowImportCaption(label, QStringLiteral("馬毎レース情報取得処理中(SE)"), rec);

    // The update sets the non-key columns, by their place in the insert row.
    static const std::vector<int> nonKeyAt = [] {
        std::vector<int> at;
        // Positions of the non-key columns in runnerColumns, found once, so the update's SET list
        // and the values taken from the insert row keep the same order.
        for (size_t i = 0; i < runnerColumns().size(); ++i)
            if (!isRunnerKey(runnerColumns()[i].name))
                at.push_back(int(i));
        return at;
    }();
    static const QString insert = InsertSql("UMA_RACE", runnerColumns());
    static const QString update = [] {
        JVColumns set;
        for (int i : nonKeyAt)
            set.push_back(runnerColumns()[size_t(i)]);
        // The SET list gives each non-key column its own placeholder, ahead of the five
        // placeholders of kRunnerWhere.
        return QStringLiteral("UPDATE UMA_RACE SET ") + ColumnList(set, " = ?") + kRunnerWhere;
    }();
    static const QString dropPlaceholder = QStringLiteral("DELETE FROM UMA_RACE") + kRunnerWhere;

    const JVRaceKey key = GetRaceKey(rec);
    // Bytes 29 and 30, the same field as the Umaban column.
    const QString umaban = GetFieldStr(rec, 29, 2);
    const QVariantList row = ColumnValues(rec, runnerColumns());
    // The non-key values followed by the runner key, matching the update's placeholders in count
    // and order.
    QVariantList changes;
    changes.reserve(qsizetype(nonKeyAt.size()) + 5);
    for (int i : nonKeyAt)
        changes << row[i];
    changes << runnerKey(key, umaban);

    RecordWrites w;
    // A runner with a real number removes the race's 00 row, the placeholder kept before the draw.
    // A record that itself carries 00 leaves that row in place.
    if (umaban != QLatin1String("00"))
        w.exec(dropPlaceholder, runnerKey(key, QStringLiteral("00")));
    // Insert, refused when the runner has a row; the update then gives the row this record's values.
    if (w.exec(insert, row) == 0)
        w.exec(update, changes);
    w.commit();
}

// Sets only IJyoCD, taken from byte 3, for the runner whose number is at bytes 36 and 37. There is
// no current-race check and no caption, and a runner with no row is left untouched because the
// update matches nothing.
void ImportAV(const QByteArray& rec, JVMessage*) {
    static const QString update = QStringLiteral("UPDATE UMA_RACE SET IJyoCD = ?") + kRunnerWhere;
    const QVariantList params =
        QVariantList{GetFieldStr(rec, 3, 1)} + runnerKey(GetRaceKey(rec), GetFieldStr(rec, 36, 2));
    RecordWrites w;
    w.exec(update, params);
    w.commit();
}

void ImportWH(const QByteArray& rec, JVMessage* label) {
    if (!IsCurrentRace(rec))
        return;
    ShowImportCaption(label, QStringLiteral("馬体重取得処理中(WH)"), rec);
    static const QString update =
        QStringLiteral("UPDATE UMA_RACE SET BaTaijyu = ?, ZogenFugo = ?, ZogenSa = ?") + kRunnerWhere;
    const JVRaceKey key = GetRaceKey(rec);
    std::vector<QVariantList> updates;
    // Up to 18 entries of 45 bytes from byte 36: the horse number, then the 3-byte weight at +38,
    // the sign at +41 and the 3-byte change at +42. The third entry starts at 36 + 90 = 126, with
    // its weight at 164.
    for (int i = 0; i < 18; ++i) {
        const int b = 36 + 45 * i;
        const QString umaban = GetFieldStr(rec, b, 2);
        if (umaban == QLatin1String(" ") || umaban == QLatin1String("00"))
            continue;  // no runner: a blank entry, or the race's placeholder before the draw
        updates.push_back(QVariantList{GetFieldStr(rec, b + 38, 3), GetFieldStr(rec, b + 41, 1),
                                       GetFieldStr(rec, b + 42, 3)} +
                          runnerKey(key, umaban));
    }
    // The updates are gathered first, then written under one RecordWrites and one commit.
    RecordWrites w;
    for (const QVariantList& u : updates)
        w.exec(update, u);
    w.commit();
}

void ImportDM(const QByteArray& rec, JVMessage* label) {
    if (!IsCurrentRace(rec))
        return;
    ShowImportCaption(label, QStringLiteral("データマイニング情報取得処理中"), rec);

    // An entry is filled only when its horse number is above 0. timeValue is the predicted time
    // read as a number, used only for sorting.
    struct Entry {
        bool has = false;
        QString umaban, time, gosaP, gosaM;
        std::int32_t timeValue = 0;
    };
    std::array<Entry, 18> e;
    for (int i = 0; i < 18; ++i) {
        // Entries are 15 bytes from byte 32: a 2-byte horse number, a 5-byte time, then the plus
        // and minus margins at 4 bytes each. Entry 18 starts at 32 + 17 × 15 = 287.
        const int b = 32 + 15 * i;
        if (GetFieldLng(rec, b, 2) > 0)
            e[i] = {true, GetFieldStr(rec, b, 2), GetFieldStr(rec, b + 2, 5), GetFieldStr(rec, b + 7, 4),
                    GetFieldStr(rec, b + 11, 4), GetFieldLng(rec, b + 2, 5)};
    }
    // By predicted time, ties in record order. A runner whose time is zero or
    // blank never moves and the others are ordered around it; empty entries
    // go behind the runners with a time.
    for (int p = 1; p <= 17; ++p)
        for (int j = 0; j < 18 - p; ++j) {
            const Entry& a = e[j];
            const Entry& b = e[j + 1];
            // Swaps when the later entry has a time and the earlier one is empty or slower. With
            // 1050 followed by 1020, the two trade places, so the 1020 runner comes first.
            if (b.timeValue != 0 && (a.has ? a.timeValue > b.timeValue : true))
                std::swap(e[j], e[j + 1]);
        }

    static const QString update =
        QStringLiteral("UPDATE UMA_RACE SET DMTime = ?, DMGosaP = ?, DMGosaM = ?, DMJyuni = ?") + kRunnerWhere;
    const JVRaceKey key = GetRaceKey(rec);
    RecordWrites w;
    // DMJyuni is the entry's slot after sorting, written unpadded as 1 to 18. Time and margins are
    // stored as read.
    for (int i = 0; i < 18; ++i)
        if (e[i].has)
            w.exec(update, QVariantList{e[i].time, e[i].gosaP, e[i].gosaM, QString::number(i + 1)} +
                               runnerKey(key, e[i].umaban));
    w.commit();
}

// JC records are accepted, and nothing is written.
void ImportJC(const QByteArray&, JVMessage*) {}

// CC records are accepted, and nothing is written.
void ImportCC(const QByteArray&, JVMessage*) {}

}  // namespace koravel
