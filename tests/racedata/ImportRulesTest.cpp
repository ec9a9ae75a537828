// What every importer shares: the current-race filter, the progress caption,
// refused records and what a failing write leaves.

#include "platform/Error.h"
#include "racedata/JVDispatch.h"
#include "racedata/JVImporters.h"
#include "tests/racedata/ImportFixture.h"
#include "tests/support/ScriptedJVLink.h"

using namespace koravel;
using namespace koravel::test;

namespace {

// The order matches the passes array below, which is indexed by int(filter). Race keeps only the
// current racecourse and race of the day, Day keeps the whole day, None keeps every record, and
// StoresNothing writes nothing.
enum class Filter { Race, Day, None, StoresNothing };

// One record of each importer with one runner, horse or combination "01",
// for the given race; the runner rows it updates are seeded by the test.
struct Importer {
    const char* name;
    void (*import)(const QByteArray&, JVMessage*);
    Filter filter;
    const char* caption;  // nullptr: none
    // When true, the caption ends with the date alone; otherwise the racecourse name and race
    // number follow the date.
    bool dateOnly;
    // Builds a minimal record for the given RaceId; an empty RaceId gives the current race of
    // 2008/05/25, racecourse 05, race 11.
    QByteArray (*record)(const RaceId&);
};

QByteArray RA(const RaceId& r) { return RaceRecord("RA", 1272, r); }
QByteArray SE(const RaceId& r) { return RaceRecord("SE", 555, r).str(29, 2, "01"); }
QByteArray AV(const RaceId& r) { return RaceRecord("AV", 78, r).str(3, 1, "1").str(36, 2, "01"); }
QByteArray WH(const RaceId& r) { return RaceRecord("WH", 847, r).str(36, 2, "01").str(74, 3, "480"); }
QByteArray DM(const RaceId& r) { return RaceRecord("DM", 303, r).str(32, 2, "01").str(34, 5, "10000"); }
QByteArray JC(const RaceId& r) { return RaceRecord("JC", 161, r).str(36, 2, "01"); }
QByteArray CC(const RaceId& r) { return RaceRecord("CC", 50, r); }
QByteArray O1(const RaceId& r) { return RaceRecord("O1", 962, r).str(44, 6, "010123"); }
QByteArray O2(const RaceId& r) { return RaceRecord("O2", 2042, r).str(41, 10, "0102001234"); }
QByteArray O3(const RaceId& r) { return RaceRecord("O3", 2654, r).str(41, 9, "010200123"); }
QByteArray O4(const RaceId& r) { return RaceRecord("O4", 4031, r).str(41, 10, "0102001234"); }
QByteArray O5(const RaceId& r) { return RaceRecord("O5", 12293, r).str(41, 12, "010203001234"); }
QByteArray O6(const RaceId& r) { return RaceRecord("O6", 83285, r).str(41, 13, "0102030012345"); }
QByteArray HR(const RaceId& r) { return RaceRecord("HR", 719, r); }
QByteArray H1(const RaceId& r) { return RaceRecord("H1", 28955, r); }
QByteArray H6(const RaceId& r) { return RaceRecord("H6", 102890, r); }
QByteArray YS(const RaceId& r) { return RaceRecord("YS", 382, r).str(26, 1, "1"); }
QByteArray WE(const RaceId& r) { return RaceRecord("WE", 42, r).str(26, 8, "05250900"); }
QByteArray TC(const RaceId& r) { return RaceRecord("TC", 45, r).str(28, 8, "05251410"); }

// JKO1 reads the same O1 record as O1 but goes through its own importer and caption.
const Importer kImporters[] = {
    {"RA", ImportRA, Filter::Race, "レース詳細取得処理中(RA)", false, RA},
    {"SE", ImportSE, Filter::Race, "馬毎レース情報取得処理中(SE)", false, SE},
    {"AV", ImportAV, Filter::None, nullptr, false, AV},
    {"WH", ImportWH, Filter::Race, "馬体重取得処理中(WH)", false, WH},
    {"DM", ImportDM, Filter::Race, "データマイニング情報取得処理中", false, DM},
    {"JC", ImportJC, Filter::StoresNothing, nullptr, false, JC},
    {"CC", ImportCC, Filter::StoresNothing, nullptr, false, CC},
    {"O1", ImportO1, Filter::Race, "単複枠連オッズ取得処理中(O1)", false, O1},
    {"O2", ImportO2, Filter::Race, "馬連オッズ取得処理中(O2)", false, O2},
    {"O3", ImportO3, Filter::Race, "ワイドオッズ取得処理中(O3)", false, O3},
    {"O4", ImportO4, Filter::Race, "馬単オッズ取得処理中(O4)", false, O4},
    {"O5", ImportO5, Filter::Race, "3連複オッズ取得処理中(O5)", false, O5},
    {"O6", ImportO6, Filter::Race, "3連単オッズ取得処理中(O6)", false, O6},
    {"JKO1", ImportJKO1, Filter::Race, "時系列オッズ（単複）取得処理中(O1)", false, O1},
    {"HR", ImportHR, Filter::Race, "払戻情報取得処理中(HR)", false, HR},
    {"H1", ImportH1, Filter::Race, "票数１取得処理中(H1)", false, H1},
    {"H6", ImportH6, Filter::Race, "票数６取得処理中(H6)", false, H6},
    {"YS", ImportYS, Filter::None, "開催スケジュール取得処理中(YS)", true, YS},
    {"WE", ImportWE, Filter::None, "天候馬場取得処理中", true, WE},
    {"TC", ImportTC, Filter::Day, "発走時刻変更取得処理中", false, TC},
};

class ImportRulesTest : public ImportTest {};

}  // namespace

TEST_F(ImportRulesTest, EachImporterKeepsOnlyTheRecordsOfItsFilter) {
    const struct {
        const char* what;
        RaceId race;
        bool passes[4];  // under Filter::Race, Day, None, StoresNothing
    } races[] = {
        {"the current race", {}, {true, true, true, false}},
        {"another day", {.day = "20080524"}, {false, false, true, false}},
        {"another racecourse", {.jyo = "06"}, {false, true, true, false}},
        {"another race", {.race = "12"}, {false, true, true, false}},
    };
    // The test seeds a runner for this race too, so the second half of the test finds a row to
    // update once every race of the day passes.
    const RaceId elsewhere{.jyo = "09", .race = "01"};
    // Each record on empty tables, so that only the filter decides whether it writes.
    const auto empty = [&] {
        // The test clears each table an importer may write, so the change count reflects only the
        // record under test.
        for (const char* table : {"RACE", "UMA_RACE", "odds", "JKOdds", "HARAI", "HYOSU", "HYOSU2", "SCHEDULE",
                                  "TENKO_BABA", "HASSOU_JIKOKU_CHANGE"})
            DB().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Runner "01" goes into every race used, so the runner-level importers have a row to
        // change wherever the filter lets them through.
        for (const auto& r : races)
            SeedRunners({"01"}, r.race);
        SeedRunners({"01"}, elsewhere);
    };
    const auto writes = [&](const Importer& imp, const RaceId& race) {
        empty();
        const qint64 before = Changes();
        imp.import(imp.record(race), nullptr);
        // Changes counts rows changed on the connection, so a record that is filtered out or
        // updates no row leaves it unchanged.
        return Changes() > before;
    };

    // The current race is set to match the empty RaceId, so the first case is the current race.
    gKaijyoNo = QStringLiteral("05");
    gRaceNo = QStringLiteral("11");
    for (const Importer& imp : kImporters)
        for (const auto& r : races) {
            SCOPED_TRACE(std::string(imp.name) + ", " + r.what);
            EXPECT_EQ(writes(imp, r.race), r.passes[int(imp.filter)]);
        }

    // With no racecourse and race set, every race of the day passes.
    gKaijyoNo.clear();
    gRaceNo.clear();
    for (const Importer& imp : kImporters) {
        SCOPED_TRACE(imp.name);
        EXPECT_EQ(writes(imp, elsewhere), imp.filter != Filter::StoresNothing);
    }
}

TEST_F(ImportRulesTest, CaptionNamesTheRecordsRace) {
    for (const Importer& imp : kImporters) {
        SCOPED_TRACE(imp.name);
        TextLabel label;
        // The label starts with text, so importers without a caption can be seen leaving it as it
        // was.
        label.setText(QStringLiteral("前の表示"));
        imp.import(imp.record({}), &label);
        const QString expected =
            !imp.caption ? QStringLiteral("前の表示")
                         : QString::fromUtf8(imp.caption) +
                               (imp.dateOnly ? QStringLiteral(" 2008/05/25") : QStringLiteral(" 2008/05/25:東京:11R"));
        EXPECT_EQ(label.text(), expected);
    }
}

TEST_F(ImportRulesTest, RefusedRecordsWriteNothing) {
    RegisterJVImporters();
    ScriptedJVLink jv;
    TextLabel label;
    // Index 554 is the last byte of the 555-byte record; replacing it with a space breaks the
    // closing CR LF while the length stays right.
    QByteArray noLineEnd = SE({});
    noLineEnd[554] = ' ';
    const struct {
        const char* what;
        QByteArray record;
        bool stored;
    } cases[] = {
        {"whole record", SE({}), true},
        {"one byte short", SE({}).left(552) + "\r\n", false},
        {"without CR LF", noLineEnd, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DB().execute(QStringLiteral("DELETE FROM UMA_RACE"));
        // The record passes through dispatch, which checks length and line end before the importer
        // runs. The importer table is set up by RegisterJVImporters and emptied afterwards by
        // ClearImporters.
        DispatchJVRecordRT(QStringLiteral("0B12"), c.record, jv, &label);
        EXPECT_EQ(Count(QStringLiteral("UMA_RACE")), c.stored ? 1 : 0);
    }
    ClearImporters();
}

TEST_F(ImportRulesTest, RecordCutShortFailsBeforeItsFirstWrite) {
    // Numbers past the end of a record are an error; no row of the record is written.
    SeedRunners({"01"});
    const struct {
        const char* what;
        void (*import)(const QByteArray&, JVMessage*);
        QByteArray record;
    } cases[] = {
        {"odds cut in the place entries", ImportO1, O1({}).left(300)},
        {"prediction cut in its last entries", ImportDM, DM({}).left(280)},
        {"trifecta cut in its last entry", ImportO6, O6({}).left(83250)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 before = Changes();
        EXPECT_THROW(c.import(c.record, nullptr), Error);
        EXPECT_EQ(Changes(), before);
        // A failed read also leaves no transaction open behind it.
        EXPECT_FALSE(DB().inTransaction());
    }
}

TEST_F(ImportRulesTest, FailingWriteKeepsTheRowsWrittenBeforeIt) {
    // Any failure but a key: the third quinella row cannot be written.
    DB().execute(QStringLiteral("CREATE TRIGGER fail_0104 BEFORE INSERT ON odds WHEN NEW.kaime = '0104' "
                                "BEGIN SELECT abs(-9223372036854775807 - 1); END"));
    sim::JVRecordBuilder b = RaceRecord("O2", 2042);
    for (int i = 0; i < 5; ++i)
        b.num(41 + 13 * i, 2, 1).num(43 + 13 * i, 2, i + 2).num(45 + 13 * i, 6, 100 + i);
    EXPECT_THROW(ImportO2(b, nullptr), Error);
    EXPECT_FALSE(DB().inTransaction());
    // The two rows inserted before the failure stay, so each row is committed on its own rather
    // than rolled back with the record.
    EXPECT_EQ(Rows(QStringLiteral("SELECT kaime FROM odds ORDER BY kaime")), (QList<QStringList>{{"0102"}, {"0103"}}));

    // The next record is written as usual.
    ImportO3(RaceRecord("O3", 2654).str(41, 9, "010200123"), nullptr);
    // shubetu '5' is the type under which the O3 row is stored.
    EXPECT_EQ(Count(QStringLiteral("odds WHERE shubetu = '5'")), 1);
}

TEST_F(ImportRulesTest, RecordJoinsATransactionTheCallerHasOpen) {
    {
        // The import does not commit inside a transaction the caller has open. Leaving this scope
        // without committing rolls back both records.
        Database::Transaction tx(DB());
        ImportO1(O1({}), nullptr);
        ImportSE(SE({}), nullptr);
        EXPECT_TRUE(DB().inTransaction());
    }  // rolled back
    EXPECT_EQ(Count(QStringLiteral("odds")), 0);
    EXPECT_EQ(Count(QStringLiteral("UMA_RACE")), 0);
}
