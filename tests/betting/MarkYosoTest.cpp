/*
 * Tests YosoKaimeOf, which turns V7 picks in mark order into the combination rows of one kind (0,
 * 1 or 2), and YosoShubetu, which maps a kind to its bet type. Codes are checked as whole lists,
 * and labels are checked on single rows.
 */
#include "betting/MarkYoso.h"
#include "tests/betting/MarkYosoPicks.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Gives the codes only, in the order the rows came.
QStringList codesOf(const std::vector<YosoKaimeRow>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << r.Kaime;
    return out;
}

// Quinellas of seven picks number 7 × 6 / 2 = 21. Exactas keep the order of each ordered pair,
// giving 7 × 6 = 42, with the first pick's pairs first. Trios sort the three numbers within the
// code, giving 7 × 6 × 5 / 6 = 35; the first, ◎○▲, is 05, 02, 11, which gives "020511".
TEST(YosoKaimeOfTest, CombinationsOfThePicksInListOrder) {
    const struct {
        const char* name;
        int kind;
        const std::vector<V7Rec>* picks;
        int count;
        QStringList head;  // the first rows
        QString last;
    } cases[] = {
        // ◎○ with the smaller number first, then ◎▲ ... ◎⑦, ○▲ ...
        {"quinella of seven", 0, &kSeven, 21, {"0205", "0511", "0508", "0105", "0514", "0305", "0211"}, "0314"},
        {"exacta of seven", 1, &kSeven, 42, {"0502", "0511", "0508", "0501", "0514", "0503", "0205"}, "0314"},
        {"trio of seven", 2, &kSeven, 35, {"020511", "020508", "010205", "020514", "020305", "050811"}, "010314"},
        {"quinella of four", 0, &kFour, 6, {"0205", "0511", "0508", "0211", "0208", "0811"}, "0811"},
        {"exacta of four", 1, &kFour, 12, {"0502", "0511", "0508", "0205", "0211", "0208", "1105"}, "0811"},
        {"trio of four", 2, &kFour, 4, {"020511", "020508", "050811", "020811"}, "020811"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = YosoKaimeOf(c.kind, *c.picks);
        const QStringList codes = codesOf(rows);
        ASSERT_EQ(codes.size(), c.count);
        EXPECT_EQ(codes.mid(0, c.head.size()), c.head);
        EXPECT_EQ(codes.last(), c.last);
        EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), c.count);  // each once
    }
    // The labels: horses in code order with their frames, and the separator.
    const auto trio = YosoKaimeOf(2, kSeven);
    // trio[2] is "010205": its horses in code order, their frames 1, 1 and 3 taken from the picks,
    // and "=" as separator, where the exacta uses "-".
    EXPECT_EQ(trio[2].Umaban, (std::vector<QString>{"01", "02", "05"}));
    EXPECT_EQ(trio[2].Wakuban, (std::vector<QString>{"1", "1", "3"}));
    EXPECT_EQ(trio[2].Kigo, QStringLiteral("="));
    const auto exacta = YosoKaimeOf(1, kSeven);
    EXPECT_EQ(exacta[6].Umaban, (std::vector<QString>{"02", "05"}));
    EXPECT_EQ(exacta[6].Wakuban, (std::vector<QString>{"1", "3"}));
    EXPECT_EQ(exacta[6].Kigo, QStringLiteral("-"));
}

// Fewer picks than a combination needs, or an unknown kind, give no rows. Two picks give one
// quinella and two exactas, one in each order.
TEST(YosoKaimeOfTest, FewPicksFormFewOrNone) {
    const struct {
        const char* name;
        std::vector<V7Rec> picks;
        int kind;
        QStringList codes;
    } cases[] = {
        {"no picks", {}, 0, {}},
        {"no picks, trio", {}, 2, {}},
        {"one pick", picks({{"1", "01"}}), 1, {}},
        {"two picks, quinella", picks({{"8", "16"}, {"1", "02"}}), 0, {"0216"}},
        {"two picks, exacta", picks({{"8", "16"}, {"1", "02"}}), 1, {"1602", "0216"}},
        {"two picks, trio", picks({{"8", "16"}, {"1", "02"}}), 2, {}},
        {"three picks, trio", picks({{"8", "16"}, {"1", "02"}, {"5", "09"}}), 2, {"020916"}},
        {"unknown kind", picks({{"8", "16"}, {"1", "02"}}), 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codesOf(YosoKaimeOf(c.kind, c.picks)), c.codes);
    }
    // Kinds 0, 1 and 2 map to bet types 4, 6 and 7.
    EXPECT_EQ(YosoShubetu(0), 4);
    EXPECT_EQ(YosoShubetu(1), 6);
    EXPECT_EQ(YosoShubetu(2), 7);
}

}  // namespace
