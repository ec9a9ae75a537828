/*
 * Checks how DispatchJVRecord and DispatchJVRecordRT route one record to an importer, to a silent
 * JVSkip, or to a JVSkip that writes a message into the label. The choice depends on the record
 * type, on the data spec for real-time reads, and on the odds and trio switches gOddsGet and
 * gOpt3Get. The fixture registers a logging importer for every name the tables use, so each
 * dispatch reduces to one outcome string. begin clears the import log, the link's call log and the
 * label before a dispatch, and outcome reads them back afterwards. Globals are reset around every
 * test so a switch set here cannot reach another test.
 */
#include "racedata/JVDispatch.h"
#include "racedata/JVMessage.h"
#include "shell/Globals.h"
#include "tests/support/ScriptedJVLink.h"
#include "tests/support/TextLabel.h"
#include "tools/sim/JVRecordBuilder.h"

#include <gtest/gtest.h>

using namespace koravel;
using koravel::sim::JVRecordBuilder;
using koravel::test::ScriptedJVLink;

namespace {

// Every importer writes down its name and whether it got the label.
class JVDispatchTest : public ::testing::Test {
protected:
    // JKO1 is registered although no record type is named JKO1; the real-time table shows O1 under
    // spec 0B41 reaching it. The same length, 40, is given for every importer and every built
    // record.
    void SetUp() override {
        ResetGlobals();
        for (const char* name : {"RA", "SE", "HR", "H1", "H6", "YS", "O1", "O2", "O3", "O4", "O5", "O6", "JKO1", "WH",
                                 "WE", "AV", "JC", "DM", "TC", "CC"})
            SetImporter(QLatin1String(name), 40, [this, name](const QByteArray&, JVMessage* label) {
                imported << QLatin1String(name) + (label ? QStringLiteral("+label") : QString());
            });
    }
    // Drops the importers registered in SetUp, whose lambdas capture this fixture and its import
    // log.
    void TearDown() override {
        ClearImporters();
        ResetGlobals();
    }
    // Only the type differs between built records, so each outcome depends on the type alone.
    static QByteArray record(const char* type) { return JVRecordBuilder(type, 40); }
    QString stored(const char* type) {
        begin();
        DispatchJVRecord(record(type), jv, &label);
        return outcome();
    }
    QString realtime(const char* spec, const char* type) {
        begin();
        DispatchJVRecordRT(QLatin1String(spec), record(type), jv, &label);
        return outcome();
    }
    // The label gets a known text so that outcome can tell whether the dispatcher wrote a message
    // while skipping.
    void begin() {
        imported.clear();
        jv.calls.clear();
        label.setText(QStringLiteral("before"));
    }
    // "RA+label" (imported, with the label), "skip", or "skip:" and the text the label got.
    QString outcome() const {
        // The presence of JVSkip in the call log decides the outcome. Without it the joined import
        // log is returned even when it is empty, so a dispatch that neither imports nor skips
        // yields an empty string and fails every expectation.
        if (!jv.calls.contains(QStringLiteral("JVSkip")))
            return imported.join(',');
        // Example: a stored WH record replaces the known text with the skip message, which gives
        // "skip:" followed by that message.
        return label.text() == QLatin1String("before") ? QStringLiteral("skip") : QStringLiteral("skip:") + label.text();
    }

    // Its calls list records JVSkip and the other link calls the dispatcher makes.
    ScriptedJVLink jv;
    koravel::test::TextLabel label;
    // Importer names in call order, joined with commas by outcome.
    QStringList imported;
};

// The values each switch loop walks through; the switch a test does not examine is tried at both
// values to show that it has no effect.
const char* const kSwitches[] = {"0", "1"};

}  // namespace

// Stored reads pass the label to every kept type except H1 and H6, which are imported without it.
// O1 to O6 are imported only when the odds switch is "1"; otherwise they are skipped silently.
TEST_F(JVDispatchTest, StoredReadByRecordTypeAndOddsSwitch) {
    // Outcome with the odds switch off and on; the trio switch never matters here.
    const struct {
        const char* type;
        const char* off;
        const char* on;
    } cases[] = {
        {"RA", "RA+label", "RA+label"}, {"SE", "SE+label", "SE+label"}, {"HR", "HR+label", "HR+label"},
        {"YS", "YS+label", "YS+label"}, {"H1", "H1", "H1"},             {"H6", "H6", "H6"},
        {"O1", "skip", "O1+label"},     {"O2", "skip", "O2+label"},     {"O3", "skip", "O3+label"},
        {"O4", "skip", "O4+label"},     {"O5", "skip", "O5+label"},     {"O6", "skip", "O6+label"},
        // Records the program does not keep: skipped without a word.
        {"UM", "skip", "skip"}, {"KS", "skip", "skip"}, {"CH", "skip", "skip"}, {"BR", "skip", "skip"},
        {"BN", "skip", "skip"}, {"RC", "skip", "skip"}, {"TK", "skip", "skip"}, {"HN", "skip", "skip"},
        {"SK", "skip", "skip"}, {"HC", "skip", "skip"},
        // Anything else, the real-time types included, is named as it is skipped.
        {"WH", "skip:未対応のデータ:WHをスキップします", "skip:未対応のデータ:WHをスキップします"},
        {"WE", "skip:未対応のデータ:WEをスキップします", "skip:未対応のデータ:WEをスキップします"},
        {"AV", "skip:未対応のデータ:AVをスキップします", "skip:未対応のデータ:AVをスキップします"},
        {"JC", "skip:未対応のデータ:JCをスキップします", "skip:未対応のデータ:JCをスキップします"},
        {"DM", "skip:未対応のデータ:DMをスキップします", "skip:未対応のデータ:DMをスキップします"},
        {"TC", "skip:未対応のデータ:TCをスキップします", "skip:未対応のデータ:TCをスキップします"},
        {"CC", "skip:未対応のデータ:CCをスキップします", "skip:未対応のデータ:CCをスキップします"},
        {"ZZ", "skip:未対応のデータ:ZZをスキップします", "skip:未対応のデータ:ZZをスキップします"},
    };
    for (const auto& c : cases)
        for (const char* opt3 : kSwitches) {
            gOpt3Get = QLatin1String(opt3);
            // An empty odds switch counts as off. Example: O3 with oddsGet "" expects c.off, which
            // is "skip", and with "1" expects "O3+label".
            for (const auto& [oddsGet, expected] : {std::pair{"0", c.off}, {"", c.off}, {"1", c.on}}) {
                SCOPED_TRACE(std::string(c.type) + " oddsGet=" + oddsGet + " opt3Get=" + opt3);
                gOddsGet = QLatin1String(oddsGet);
                EXPECT_EQ(stored(c.type).toStdString(), expected);
            }
        }
}

// Real-time reads differ from stored ones in three ways: H1 and H6 receive the label here, O1
// under 0B41 goes to the JKO1 importer, and among the odds records only O5 and O6 depend on the
// trio switch. Spec 0B12 accepts a range of types, WH comes under 0B11 and DM under 0B13.
TEST_F(JVDispatchTest, RealTimeReadByDataSpecRecordTypeAndTrioSwitch) {
    // Outcome with the trio switch off and on; the odds switch never matters here.
    const struct {
        const char* spec;
        const char* type;
        const char* off;
        const char* on;
    } cases[] = {
        {"0B12", "RA", "RA+label", "RA+label"}, {"0B12", "SE", "SE+label", "SE+label"},
        {"0B12", "HR", "HR+label", "HR+label"}, {"0B12", "H1", "H1+label", "H1+label"},
        {"0B12", "H6", "H6+label", "H6+label"}, {"0B13", "DM", "DM+label", "DM+label"},
        {"0B14", "WE", "WE+label", "WE+label"}, {"0B14", "AV", "AV+label", "AV+label"},
        {"0B14", "JC", "JC+label", "JC+label"}, {"0B14", "CC", "CC+label", "CC+label"},
        {"0B14", "TC", "TC+label", "TC+label"}, {"0B11", "WH", "WH+label", "WH+label"},
        {"0B30", "O1", "O1+label", "O1+label"}, {"0B30", "O2", "O2+label", "O2+label"},
        {"0B30", "O3", "O3+label", "O3+label"}, {"0B30", "O4", "O4+label", "O4+label"},
        {"0B30", "O5", "skip", "O5+label"},     {"0B30", "O6", "skip", "O6+label"},
        // Only the time-series spec sends win odds to the snapshots.
        {"0B41", "O1", "JKO1+label", "JKO1+label"}, {"0B12", "O1", "O1+label", "O1+label"},
        // Types the real-time reads do not keep are skipped without a word.
        {"0B12", "YS", "skip", "skip"}, {"0B12", "UM", "skip", "skip"}, {"0B12", "ZZ", "skip", "skip"},
    };
    for (const auto& c : cases)
        for (const char* oddsGet : kSwitches) {
            gOddsGet = QLatin1String(oddsGet);
            // Unlike the odds switch in stored reads, an empty trio switch counts as on, so ""
            // expects c.on.
            for (const auto& [opt3, expected] : {std::pair{"0", c.off}, {"1", c.on}, {"", c.on}}) {
                SCOPED_TRACE(std::string(c.spec) + " " + c.type + " opt3Get=" + opt3 + " oddsGet=" + oddsGet);
                gOpt3Get = QLatin1String(opt3);
                EXPECT_EQ(realtime(c.spec, c.type).toStdString(), expected);
            }
        }
}

// With both switches on, no switch check can hide a type. Every type that would normally import,
// on either read path, then becomes a named skip.
TEST_F(JVDispatchTest, TypeWithoutAnImporterIsNamedNotPassedOverSilently) {
    ClearImporters();
    gOddsGet = QStringLiteral("1");
    gOpt3Get = QStringLiteral("1");
    EXPECT_EQ(stored("RA"), QStringLiteral("skip:未対応のデータ:RAをスキップします"));
    EXPECT_EQ(stored("H1"), QStringLiteral("skip:未対応のデータ:H1をスキップします"));  // said in the read's label
    EXPECT_EQ(stored("O3"), QStringLiteral("skip:未対応のデータ:O3をスキップします"));
    EXPECT_EQ(realtime("0B11", "WH"), QStringLiteral("skip:未対応のデータ:WHをスキップします"));
    // The message names the record type O1, not the JKO1 importer that this spec would reach.
    EXPECT_EQ(realtime("0B41", "O1"), QStringLiteral("skip:未対応のデータ:O1をスキップします"));
}

TEST_F(JVDispatchTest, MalformedRecordNeverReachesItsImporter) {
    // The second case blanks the last two bytes of a 40-byte record, so its length is correct but
    // it has no line end.
    const QByteArray cases[] = {
        QByteArray("RA 2026\r\n"),              // shorter than its type
        QByteArray(record("RA")).replace(38, 2, "  "),  // no line end
        QByteArray("\x81\x40 not a type\r\n"),  // no record type
    };
    for (const QByteArray& rec : cases) {
        // Only imported is cleared between cases. jv.calls keeps growing, so the JVSkip check also
        // covers every earlier dispatch in the loop.
        imported.clear();
        EXPECT_EQ(DispatchJVRecord(rec, jv, &label), Dispatched::Rejected);
        EXPECT_EQ(DispatchJVRecordRT(QStringLiteral("0B12"), rec, jv, &label), Dispatched::Rejected);
        EXPECT_TRUE(imported.isEmpty());
        EXPECT_FALSE(jv.calls.contains(QStringLiteral("JVSkip")));  // the rest of the file is still read
    }
}
