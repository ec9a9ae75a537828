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
    void SetUp() override {
        ResetGlobals();
        for (const char* name : {"RA", "SE", "HR", "H1", "H6", "YS", "O1", "O2", "O3", "O4", "O5", "O6", "JKO1", "WH",
                                 "WE", "AV", "JC", "DM", "TC", "CC"})
            SetImporter(QLatin1String(name), 40, [this, name](const QByteArray&, JVMessage* label) {
                imported << QLatin1String(name) + (label ? QStringLiteral("+label") : QString());
            });
    }
    void TearDown() override {
        ClearImporters();
        ResetGlobals();
    }
    static QByteArray record(const char* type) { return JVRecordBuilder(type, 40); }
    QString stored(const char* type) {
        imported.clear();
        jv.calls.clear();
        DispatchJVRecord(record(type), jv, &label);
        return outcome();
    }
    QString realtime(const char* spec, const char* type) {
        imported.clear();
        jv.calls.clear();
        DispatchJVRecordRT(QLatin1String(spec), record(type), jv, &label);
        return outcome();
    }
    QString outcome() const { return jv.calls.contains(QStringLiteral("JVSkip")) ? QStringLiteral("skip") : imported.join(','); }

    ScriptedJVLink jv;
    koravel::test::TextLabel label;
    QStringList imported;
};

}  // namespace

TEST_F(JVDispatchTest, StoredReadByRecordType) {
    struct Case {
        const char* type;
        const char* oddsGet;
        const char* outcome;
    } cases[] = {
        {"RA", "0", "RA+label"}, {"SE", "0", "SE+label"}, {"HR", "0", "HR+label"}, {"YS", "0", "YS+label"},
        {"H1", "0", "H1"},       {"H6", "0", "H6"},       {"O1", "1", "O1+label"}, {"O6", "1", "O6+label"},
        {"O1", "0", "skip"},     {"O4", "", "skip"},      {"UM", "1", "skip"},     {"WH", "1", "skip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " oddsGet=" + c.oddsGet);
        gOddsGet = QLatin1String(c.oddsGet);
        EXPECT_EQ(stored(c.type), QLatin1String(c.outcome));
    }
}

TEST_F(JVDispatchTest, StoredReadNamesTheTypesItDoesNotKnow) {
    label.setText(QStringLiteral("before"));
    EXPECT_EQ(stored("UM"), QStringLiteral("skip"));
    EXPECT_EQ(label.text(), QStringLiteral("before"));
    EXPECT_EQ(stored("ZZ"), QStringLiteral("skip"));
    EXPECT_EQ(label.text(), QStringLiteral("未対応のデータ:ZZをスキップします"));
}

TEST_F(JVDispatchTest, RealTimeReadByDataSpecAndRecordType) {
    struct Case {
        const char* spec;
        const char* type;
        const char* opt3Get;
        const char* outcome;
    } cases[] = {
        {"0B41", "O1", "0", "JKO1+label"}, {"0B30", "O1", "0", "O1+label"}, {"0B30", "O4", "0", "O4+label"},
        {"0B30", "O5", "0", "skip"},       {"0B30", "O6", "1", "O6+label"}, {"0B12", "H1", "0", "H1+label"},
        {"0B14", "TC", "0", "TC+label"},   {"0B14", "CC", "0", "CC+label"}, {"0B11", "WH", "0", "WH+label"},
        {"0B12", "YS", "0", "skip"},       {"0B12", "ZZ", "0", "skip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.spec) + " " + c.type + " opt3Get=" + c.opt3Get);
        gOpt3Get = QLatin1String(c.opt3Get);
        EXPECT_EQ(realtime(c.spec, c.type), QLatin1String(c.outcome));
    }
}

TEST_F(JVDispatchTest, MalformedRecordNeverReachesItsImporter) {
    const QByteArray cases[] = {
        QByteArray("RA 2026\r\n"),              // shorter than its type
        QByteArray(record("RA")).replace(38, 2, "  "),  // no line end
        QByteArray("\x81\x40 not a type\r\n"),  // no record type
    };
    for (const QByteArray& rec : cases) {
        imported.clear();
        EXPECT_EQ(DispatchJVRecord(rec, jv, &label), Dispatched::Rejected);
        EXPECT_EQ(DispatchJVRecordRT(QStringLiteral("0B12"), rec, jv, &label), Dispatched::Rejected);
        EXPECT_TRUE(imported.isEmpty());
        EXPECT_FALSE(jv.calls.contains(QStringLiteral("JVSkip")));  // the rest of the file is still read
    }
}
