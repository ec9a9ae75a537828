// Schedule replacement by year, and what repeated reads of payouts and
// announcements leave.

#include "racedata/JVImporters.h"
#include "tests/racedata/ImportFixture.h"

using namespace koravel;
using namespace koravel::test;

namespace {

// A schedule record carrying only its day in bytes 12 to 19, its course in 20 and 21, and YoubiCD
// 6 at byte 26.
QByteArray Day(const char* yyyymmdd, const char* jyo) {
    return sim::JVRecordBuilder("YS", 382).str(12, 8, yyyymmdd).str(20, 2, jyo).str(26, 1, "6").bytes();
}

class ImportHaraiTest : public ImportTest {};

}  // namespace

// ImportYS deletes a year's rows when a record's year differs from gScheduleYear, then keeps
// adding rows while the year stays the same. In the third case 2008 replaces 20080101, 2009
// replaces 20090101, and the return to 2008 deletes 20080105 again, leaving only 20080106. 2010 is
// never read, so its row stays in every case.
TEST_F(ImportHaraiTest, ScheduleReadReplacesEachYearAtItsFirstRecord) {
    const struct {
        const char* what;
        std::vector<std::vector<const char*>> reads;  // each read: "YYYYMMDD JJ" records
        QStringList rows;
    } cases[] = {
        {"two years, each replaced once",
         {{"20080105 06", "20080105 08", "20090104 06"}},
         {"20080105 06", "20080105 08", "20090104 06", "20100101 05"}},
        {"a second schedule command replaces them again",
         {{"20080105 06", "20090104 06"}, {"20080105 06", "20080106 08", "20090104 06"}},
         {"20080105 06", "20080106 08", "20090104 06", "20100101 05"}},
        {"alternating years keep only what was read since the last change",
         {{"20080105 06", "20090104 06", "20080106 08"}},
         {"20080106 08", "20090104 06", "20100101 05"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same three older rows, one per year.
        DB().execute(QStringLiteral("DELETE FROM SCHEDULE"));
        // Rows of an earlier read; 2010 is not read again and stays.
        for (const char* old : {"20080101 01", "20090101 01", "20100101 05"})
            DB().execute(QStringLiteral("INSERT INTO SCHEDULE (Year, MonthDay, JyoCD, YoubiCD) VALUES (?, ?, ?, '1')"),
                         {QString(old).left(4), QString(old).mid(4, 4), QString(old).mid(9)});
        for (const auto& read : c.reads) {
            // With the year cleared, the first record of every read counts as a new year, so a
            // second read replaces that year again.
            gScheduleYear.clear();  // as the schedule command starts
            for (const char* r : read) {
                const QByteArray day = QByteArray(r).left(8);
                const QByteArray jyo = QByteArray(r).mid(9);
                ImportYS(Day(day.constData(), jyo.constData()), nullptr);
            }
        }
        // Each row is joined as year, month-day, a space and the course, then sorted, to match the
        // expected strings.
        QStringList rows;
        for (const QStringList& r :
             Rows(QStringLiteral("SELECT Year || MonthDay || ' ' || JyoCD FROM SCHEDULE ORDER BY 1")))
            rows << r[0];
        EXPECT_EQ(rows, c.rows);
    }
}

// Each case imports two records with the same race key and expects one row. For payouts, a later
// record with a higher DataKubun and a later MakeDate replaces the row, while the same pair read
// in the other order keeps the newer row. For vote totals, the second record overwrites the first.
// A repeated TC or WE announcement stays one row. The WE sample writes "12" over bytes 34 and 35,
// so HenkoID reads 1 and AtoTenkoCD 2.
TEST_F(ImportHaraiTest, RepeatedRecordsLeaveOneRow) {
    // The readers take a race's payout row and the newest announcement.
    const struct {
        const char* what;
        void (*import)(const QByteArray&, JVMessage*);
        QByteArray first, second;
        const char* query;
        QList<QStringList> rows;
    } cases[] = {
        {"corrected payout of the same day", ImportHR,
         RaceRecord("HR", 719).str(3, 1, "1").str(4, 8, "20080525").str(105, 9, "000000350"),
         RaceRecord("HR", 719).str(3, 1, "2").str(4, 8, "20080525").str(105, 9, "000000360"),
         "SELECT DataKubun, MakeDate, PayTansyoPay1 FROM HARAI", {{"2", "20080525", "000000360"}}},
        {"payout made later", ImportHR,
         RaceRecord("HR", 719).str(3, 1, "1").str(4, 8, "20080525").str(105, 9, "000000350"),
         RaceRecord("HR", 719).str(3, 1, "2").str(4, 8, "20080526").str(105, 9, "000000360"),
         "SELECT DataKubun, MakeDate, PayTansyoPay1 FROM HARAI", {{"2", "20080526", "000000360"}}},
        {"an older payout read after a newer one", ImportHR,
         RaceRecord("HR", 719).str(3, 1, "2").str(4, 8, "20080526").str(105, 9, "000000360"),
         RaceRecord("HR", 719).str(3, 1, "1").str(4, 8, "20080525").str(105, 9, "000000350"),
         "SELECT DataKubun, MakeDate, PayTansyoPay1 FROM HARAI", {{"2", "20080526", "000000360"}}},
        {"vote totals", ImportH1, RaceRecord("H1", 28955).str(32, 1, "1").str(28800, 11, "00000001000"),
         RaceRecord("H1", 28955).str(32, 1, "1").str(28800, 11, "00000001234"),
         "SELECT HatubaiFlag1, HyoTotal1 FROM HYOSU", {{"1", "00000001234"}}},
        {"trifecta vote totals", ImportH6, RaceRecord("H6", 102890).str(32, 1, "1").str(102867, 11, "00000005000"),
         RaceRecord("H6", 102890).str(32, 1, "1").str(102867, 11, "00000005678"),
         "SELECT HatubaiFlag1, HyoTotal1 FROM HYOSU2", {{"1", "00000005678"}}},
        {"post-time change", ImportTC, RaceRecord("TC", 45).str(28, 8, "05251410").str(36, 4, "1550"),
         RaceRecord("TC", 45).str(28, 8, "05251410").str(36, 4, "1550"), "SELECT HappyoTime, AtoJi FROM HASSOU_JIKOKU_CHANGE",
         {{"05251410", "15"}}},
        {"weather", ImportWE, RaceRecord("WE", 42).str(26, 8, "05250900").str(34, 2, "12"),
         RaceRecord("WE", 42).str(26, 8, "05250900").str(34, 2, "12"), "SELECT HappyoTime, HenkoID, AtoTenkoCD FROM TENKO_BABA",
         {{"05250900", "1", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the payout and vote tables are cleared, so the TC row of its case stays; it is the
        // 1550 row expected at the end.
        for (const char* table : {"HARAI", "HYOSU", "HYOSU2"})
            DB().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        c.import(c.first, nullptr);
        c.import(c.second, nullptr);
        EXPECT_EQ(Rows(QString::fromLatin1(c.query)), c.rows);
    }
    // Another race's payout and vote totals are rows of their own.
    for (const char* race : {"11", "12"}) {
        ImportHR(RaceRecord("HR", 719, {.race = race}).str(4, 8, "20080525"), nullptr);
        ImportH1(RaceRecord("H1", 28955, {.race = race}), nullptr);
    }
    EXPECT_EQ(Count(QStringLiteral("HARAI")), 2);
    EXPECT_EQ(Count(QStringLiteral("HYOSU")), 2);
    // A later announcement is a row of its own.
    ImportTC(RaceRecord("TC", 45).str(28, 8, "05251430").str(36, 4, "1600"), nullptr);
    // Sorted by announcement time, newest first: 05251430 with 16:00 comes before the 05251410 row
    // with 15:50 left by the post-time case.
    EXPECT_EQ(Rows(QStringLiteral("SELECT AtoJi || AtoFun FROM HASSOU_JIKOKU_CHANGE ORDER BY HappyoTime DESC")),
              (QList<QStringList>{{"1600"}, {"1550"}}));
}
