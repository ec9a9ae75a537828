// Schedule replacement by year, and what repeated reads of payouts and
// announcements leave.

#include "racedata/JVImporters.h"
#include "tests/racedata/ImportFixture.h"

using namespace koravel;
using namespace koravel::test;

namespace {

QByteArray Day(const char* yyyymmdd, const char* jyo) {
    return sim::JVRecordBuilder("YS", 382).str(12, 8, yyyymmdd).str(20, 2, jyo).str(26, 1, "6").bytes();
}

class ImportHaraiTest : public ImportTest {};

}  // namespace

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
        DB().execute(QStringLiteral("DELETE FROM SCHEDULE"));
        // Rows of an earlier read; 2010 is not read again and stays.
        for (const char* old : {"20080101 01", "20090101 01", "20100101 05"})
            DB().execute(QStringLiteral("INSERT INTO SCHEDULE (Year, MonthDay, JyoCD, YoubiCD) VALUES (?, ?, ?, '1')"),
                         {QString(old).left(4), QString(old).mid(4, 4), QString(old).mid(9)});
        for (const auto& read : c.reads) {
            gScheduleYear.clear();  // as the schedule command starts
            for (const char* r : read) {
                const QByteArray day = QByteArray(r).left(8);
                const QByteArray jyo = QByteArray(r).mid(9);
                ImportYS(Day(day.constData(), jyo.constData()), nullptr);
            }
        }
        QStringList rows;
        for (const QStringList& r :
             Rows(QStringLiteral("SELECT Year || MonthDay || ' ' || JyoCD FROM SCHEDULE ORDER BY 1")))
            rows << r[0];
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(ImportHaraiTest, RepeatedRecordsLeaveOneRow) {
    // The readers take a race's first payout row and the newest announcement.
    const struct {
        const char* what;
        void (*import)(const QByteArray&, JVMessage*);
        QByteArray first, second;
        const char* query;
        QList<QStringList> rows;
    } cases[] = {
        {"payout", ImportHR, RaceRecord("HR", 719).str(3, 1, "1").str(105, 9, "000000350"),
         RaceRecord("HR", 719).str(3, 1, "2").str(105, 9, "000000360"),
         "SELECT DataKubun, PayTansyoPay1 FROM HARAI", {{"1", "000000350"}}},
        {"post-time change", ImportTC, RaceRecord("TC", 45).str(28, 8, "05251410").str(36, 4, "1550"),
         RaceRecord("TC", 45).str(28, 8, "05251410").str(36, 4, "1550"), "SELECT HappyoTime, AtoJi FROM HASSOU_JIKOKU_CHANGE",
         {{"05251410", "15"}}},
        {"weather", ImportWE, RaceRecord("WE", 42).str(26, 8, "05250900").str(34, 2, "12"),
         RaceRecord("WE", 42).str(26, 8, "05250900").str(34, 2, "12"), "SELECT HappyoTime, HenkoID, AtoTenkoCD FROM TENKO_BABA",
         {{"05250900", "1", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.import(c.first, nullptr);
        c.import(c.second, nullptr);
        EXPECT_EQ(Rows(QString::fromLatin1(c.query)), c.rows);
    }
    // A later announcement is a row of its own.
    ImportTC(RaceRecord("TC", 45).str(28, 8, "05251430").str(36, 4, "1600"), nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT AtoJi || AtoFun FROM HASSOU_JIKOKU_CHANGE ORDER BY HappyoTime DESC")),
              (QList<QStringList>{{"1600"}, {"1550"}}));
}
