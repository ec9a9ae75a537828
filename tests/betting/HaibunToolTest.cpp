/*
 * Drives the haibun tool end to end. The first test starts it as a child process and writes the
 * JSON array kCases to its standard input; check then compares the JSON array the tool prints
 * against kWant, case by case and row by row. kCases and kWant are matched by position, and each
 * name is checked too, so a case added to one needs its twin at the same index in the other. The
 * second test calls RunCases in-process to tell input refused as a whole, which throws
 * std::runtime_error, from a bad value in one case, which comes back as an error member on that
 * case.
 */
#include "tools/haibun/Haibun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The worked cases, as an independent calculation would send them.
const char kCases[] = R"([
 {"name": "loss 900/700 to 1200/1000", "method": 2, "unit": 100, "total": "2000", "lost": "0", "rieki": "2000", "p": 10,
  "rows": [{"saishin": "4.0", "konyu": "4.0", "tanka": "0"}, {"saishin": "5.0", "konyu": "5.0", "tanka": "0"}]},
 {"name": "2000 over 4.0 and 5.0", "method": 1, "unit": 100, "total": "2000", "lost": "0", "rieki": "0", "p": 10,
  "rows": [{"saishin": "4.0", "konyu": "4.0", "tanka": "0"}, {"saishin": "5.0", "konyu": "5.0", "tanka": "0"}]},
 {"name": "3000 over three", "method": 1, "unit": 100, "total": "3000", "lost": "0", "rieki": "0", "p": 10,
  "rows": [{"saishin": "2.5", "konyu": "2.5", "tanka": "0"}, {"saishin": "3.7", "konyu": "3.7", "tanka": "0"},
           {"saishin": "12.4", "konyu": "12.4", "tanka": "0"}]},
 {"name": "ten rows of 10.0", "method": 1, "unit": 100, "total": "2000", "lost": "0", "rieki": "0", "p": 10,
  "rows": [{"saishin": "10.0", "konyu": "10.0", "tanka": "0"}, {"saishin": "10.0", "konyu": "10.0", "tanka": "0"},
           {"saishin": "10.0", "konyu": "10.0", "tanka": "0"}, {"saishin": "10.0", "konyu": "10.0", "tanka": "0"},
           {"saishin": "10.0", "konyu": "10.0", "tanka": "0"}, {"saishin": "10.0", "konyu": "10.0", "tanka": "0"},
           {"saishin": "10.0", "konyu": "10.0", "tanka": "0"}, {"saishin": "10.0", "konyu": "10.0", "tanka": "0"},
           {"saishin": "10.0", "konyu": "10.0", "tanka": "0"}, {"saishin": "10.0", "konyu": "10.0", "tanka": "0"}]},
 {"name": "loss and profit 0", "method": 2, "unit": 100, "total": "2000", "lost": "0", "rieki": "0", "p": 10,
  "rows": [{"saishin": "4.0", "konyu": "4.0", "tanka": "0"}, {"saishin": "5.0", "konyu": "5.0", "tanka": "0"}]},
 {"name": "unit 500 with 0.0", "method": 0, "unit": 500, "total": "2000", "lost": "0", "rieki": "0", "p": 10,
  "rows": [{"saishin": "0.0", "konyu": "0.0", "tanka": "0"}, {"saishin": "12.3", "konyu": "12.3", "tanka": "1230"}]},
 {"name": "half to even", "method": 1, "unit": 100, "total": "500", "lost": "0", "rieki": "0", "p": 10,
  "rows": [{"saishin": "4.0", "konyu": "4.0", "tanka": "0"}, {"saishin": "4.0", "konyu": "4.0", "tanka": "0"}]},
 {"name": "no unit chosen", "method": 0, "unit": null, "total": "", "lost": "", "rieki": "", "p": 10,
  "rows": [{"saishin": "4.0", "konyu": "4.0", "tanka": "100"}]},
 {"name": "loss 20,000,000 at 30 %", "method": 2, "unit": 100, "total": "", "lost": "20000000", "rieki": "0", "p": 30,
  "rows": [{"saishin": "4.0", "konyu": "4.0", "tanka": "0"}, {"saishin": "5.0", "konyu": "5.0", "tanka": "0"}]},
 {"name": "a top-up that cannot end", "method": 2, "unit": 100, "total": "", "lost": "0", "rieki": "2000", "p": 10,
  "rows": [{"saishin": "4.0", "konyu": "1.8", "tanka": "0"}, {"saishin": "5.0", "konyu": "1.2", "tanka": "0"}]}
])";

// Expected result of one case: one amount per row compared as a double, one payout per row
// compared as text, and the warning text, or nullptr where the output must hold no warning.
const struct Want {
    const char* name;
    std::vector<double> amounts;
    std::vector<const char*> payouts;
    const char* warning;
} kWant[] = {
    {"loss 900/700 to 1200/1000", {1200, 1000}, {"0", "0"}, nullptr},
    {"2000 over 4.0 and 5.0", {1100, 900}, {"0", "0"}, nullptr},
    {"3000 over three", {1600, 1100, 300}, {"0", "0", "0"}, nullptr},
    {"ten rows of 10.0", std::vector<double>(10, 0), std::vector<const char*>(10, ""),
     "調整平均回収率が100%を超えるように買目を選択してください。"},
    {"loss and profit 0", {0, 0}, {"", ""}, "資金配分の金額(損失金額、利益予定金額)が不正です。"},
    {"unit 500 with 0.0", {500, 500}, {"0", "6150"}, nullptr},
    {"half to even", {200, 200}, {"0", "0"}, nullptr},
    {"no unit chosen", {100}, {"100"}, "馬券１単位の金額を選択してください。"},
    {"loss 20,000,000 at 30 %", {20000000, 16000000}, {"0", "0"}, nullptr},
    {"a top-up that cannot end", {0, 0}, {"", ""}, "調整平均回収率が100%を超えるように買目を選択してください。"},
};

// An ASSERT here returns from check only, so a count mismatch skips every later comparison; output
// that is not JSON parses to an empty array and fails the first assertion.
void check(const QByteArray& output) {
    const QJsonArray cases = QJsonDocument::fromJson(output).array();
    ASSERT_EQ(cases.size(), qsizetype(std::size(kWant)));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QJsonObject c = cases[i].toObject();
        const Want& w = kWant[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(c.value("name").toString(), QString::fromUtf8(w.name));
        const QJsonArray amounts = c.value("amounts").toArray();
        const QJsonArray payouts = c.value("payouts").toArray();
        // Row counts are asserted before the row loop so it never indexes past either list.
        ASSERT_EQ(amounts.size(), qsizetype(w.amounts.size()));
        ASSERT_EQ(payouts.size(), qsizetype(w.payouts.size()));
        for (qsizetype r = 0; r < amounts.size(); ++r) {
            // A missing or non-numeric amount reads as -1, which no expected amount equals; the
            // comparison is exact, so the tool must send whole amounts such as 1200.
            EXPECT_EQ(amounts[r].toDouble(-1), w.amounts[size_t(r)]);
            EXPECT_EQ(payouts[r].toString(), QString::fromUtf8(w.payouts[size_t(r)]));
        }
        // QJsonObject::value gives Undefined for an absent key and isNull is false for Undefined,
        // so a case without a warning must still carry warning as JSON null.
        if (w.warning)
            EXPECT_EQ(c.value("warning").toString(), QString::fromUtf8(w.warning));
        else
            EXPECT_TRUE(c.value("warning").isNull());
        EXPECT_FALSE(c.contains("error"));
    }
}

}  // namespace

// closeWriteChannel signals end of input so the tool can finish reading the array; standard error
// is printed only to explain a nonzero exit code.
TEST(HaibunToolTest, AnswersTheWorkedCasesThroughItsStandardStreams) {
    QProcess tool;
    tool.start(QStringLiteral(HAIBUN_TOOL), {});
    ASSERT_TRUE(tool.waitForStarted(10000));
    tool.write(kCases);
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    check(tool.readAllStandardOutput());
}

TEST(HaibunToolTest, RefusesInputThatIsNoArrayOfCases) {
    // Empty text, an object, an array holding a number, and truncated JSON must each throw rather
    // than yield a result.
    for (const char* bad : {"", "{}", "[1]", "[{"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(koravel::haibun::RunCases(bad), std::runtime_error);
    }
    // A failure of one case is reported with it.
    const QJsonArray out = QJsonDocument::fromJson(koravel::haibun::RunCases(
        R"([{"method": 1, "total": "2000", "rows": [{"saishin": "4.0", "konyu": "x", "tanka": "0"}]}])")).array();
    // The non-numeric konyu "x" must not throw: the output array holds that case with an error
    // member.
    EXPECT_TRUE(out[0].toObject().contains("error"));
}
