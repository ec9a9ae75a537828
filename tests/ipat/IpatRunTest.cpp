/*
 * Checks the IPAT helpers against fixed expectations. MakeTohyoSlot must return the exact slot
 * text for rows it can encode and throw Error for every slot, race or row it cannot. BuildFormData
 * must put the lead pairs before a named form's hidden inputs. CheckIpatCredentials must name the
 * first blank credential global and show one warning box. IpatBrowsers must route a named pop-up
 * only to the next browser. The credential test sets shared globals, so it resets them before
 * every case and once more at its end.
 */
#include "ipat/IpatRun.h"
#include "ipat/IpatTohyo.h"

#include "platform/Error.h"
#include "shell/Globals.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace koravel {
namespace {

// Whole-yen amounts keep the cases short; Money::FromRaw below works in finer units, where 1000050
// is 100.005 yen.
Money yen(std::int64_t y) { return Money::FromWhole(y); }

// Each case must match its slot text character for character; the row's kaime is printed so a
// failing case can be told apart from the others.
TEST(MakeTohyoSlotTest, SlotsAndHorseMaps) {
    struct Case {
        int slot;
        TohyoRace race;
        TohyoRow row;
        QString slotText;
    };
    // Slot 50 is the highest accepted and yen(6553500) the largest amount; the refusal test below
    // rejects slot 51 and yen(6553600), so these cases sit on both bounds.
    const Case cases[] = {
        // 馬単 05 then 12, Sunday 2008-06-01.
        {3, {"20080601", "05", "11"}, {"6", "0512", yen(1000)}, "10025B10608000004000000000A"},
        // ３連単 17, 01, 18 on a Saturday.
        {1, {"20080607", "10", "12"}, {"8", "170118", yen(30000)}, "1000AC7080000A000000004012C"},
        {1, {"20080607", "01", "01"}, {"1", "01", yen(100)}, "100011701800000000000000001"},
        // Races 10 and 11, slot 50, 複勝 of 18 written with one digit less.
        {50, {"20080607", "06", "10"}, {"2", "18", yen(200)}, "10496A702000040000000000002"},
        {2, {"20080607", "06", "11"}, {"2", "9", yen(100)}, "10016B702008000000000000001"},
        // 馬単 17 then 01: the map's fifth digit is "A".
        {1, {"20080607", "06", "12"}, {"6", "1701", yen(100)}, "10006C7060000A0000000000001"},
        // 枠連 1-8, ワイド 01-18 (last bit of leg 2), 馬連 with the biggest amount.
        {1, {"20080602", "09", "01"}, {"3", "18", yen(6553500)}, "10009120380000040000000FFFF"},
        {1, {"20080602", "09", "01"}, {"5", "0118", yen(0)}, "100091205800000001000000000"},
        // ３連複 01-02-03: one bit in each leg.
        {1, {"20080603", "02", "03"}, {"7", "010203", yen(500)}, "100023307800010000200000005"},
        // 枠連 1-1: a frame may stand twice.
        {1, {"20080602", "09", "01"}, {"3", "11", yen(100)}, "100091203800020000000000001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeTohyoSlot(c.slot, c.race, c.row), c.slotText) << c.row.kaime.toStdString();
}

// Every case must throw Error rather than return a slot. The cases cover fractional, negative,
// non-hundred or too-large amounts, horses or frames out of range or not digits, and a horse
// repeated. They also cover unordered bet types given out of order, wrong code lengths, unknown or
// empty bet types, slots 0 and 51, and races with no such day, an empty place or race 16.
TEST(MakeTohyoSlotTest, RefusesWhatTheSlotCannotHold) {
    const TohyoRace race{"20080607", "05", "11"};
    struct Case {
        int slot;
        TohyoRace race;
        TohyoRow row;
    };
    const Case cases[] = {
        {1, race, {"1", "01", yen(150)}},                     // not whole hundreds
        {1, race, {"1", "01", Money::FromRaw(1000050)}},      // 100.005 yen
        {1, race, {"1", "01", yen(6553600)}},                 // beyond FFFF hundreds
        {1, race, {"1", "01", yen(-100)}},
        {1, race, {"1", "19", yen(100)}},                     // no horse 19
        {1, race, {"1", "00", yen(100)}},
        {1, race, {"1", "1a", yen(100)}},
        {1, race, {"3", "19", yen(100)}},                     // no frame 9
        {1, race, {"4", "0101", yen(100)}},                   // a horse twice
        {1, race, {"5", "1818", yen(100)}},
        {1, race, {"6", "0505", yen(100)}},
        {1, race, {"7", "010201", yen(100)}},
        {1, race, {"8", "030303", yen(100)}},
        {1, race, {"3", "21", yen(100)}},                     // legs of an unordered type out of order
        {1, race, {"4", "0201", yen(100)}},
        {1, race, {"5", "1817", yen(100)}},
        {1, race, {"7", "010302", yen(100)}},
        {1, race, {"7", "030201", yen(100)}},
        {1, race, {"4", "012", yen(100)}},                    // short code
        {1, race, {"8", "0102", yen(100)}},
        {1, race, {"9", "01", yen(100)}},                     // no bet type 9
        {1, race, {"", "01", yen(100)}},
        {0, race, {"1", "01", yen(100)}},
        {51, race, {"1", "01", yen(100)}},
        {1, {"20080632", "05", "11"}, {"1", "01", yen(100)}}, // no such day
        {1, {"20080607", "", "11"}, {"1", "01", yen(100)}},
        {1, {"20080607", "05", "16"}, {"1", "01", yen(100)}},
    };
    // Bet type, code and amount are printed so a case that wrongly returns can be found.
    for (const Case& c : cases)
        EXPECT_THROW(MakeTohyoSlot(c.slot, c.race, c.row), Error)
            << c.row.shubetu.toStdString() << " " << c.row.kaime.toStdString() << " " << c.row.konyuKin.toString().toStdString();
}

// The lead comes first and is not merged with the form: the hidden u=PAGE follows the lead's u=1
// instead of replacing it. Only hidden inputs are taken, with the type matched regardless of case,
// and text inputs and buttons are skipped. The filter drops form fields by name but never lead
// pairs. An unknown form name throws Error.
TEST(BuildFormDataTest, HiddenFieldsInOrderAfterTheLead) {
    const auto doc = web::ParseHtml(QStringLiteral(
        "<body><form name='FORM3'><input type=hidden name=x value=1><input type=text name=t value=no>"
        "<input type='Hidden' name=u value=PAGE><button name=b value=no></button>"
        "<input type=hidden name=nm value='加入者'></form></body>"));
    const web::FormPairs lead{{"i", "1"}, {"u", "1"}};
    const web::FormPairs all = BuildFormData(*doc, QStringLiteral("FORM3"), lead);
    EXPECT_EQ(all, (web::FormPairs{{"i", "1"}, {"u", "1"}, {"x", "1"}, {"u", "PAGE"}, {"nm", "加入者"}}));
    const web::FormPairs noU =
        BuildFormData(*doc, QStringLiteral("FORM3"), lead, [](const QString& n) { return n != QLatin1String("u"); });
    EXPECT_EQ(noU, (web::FormPairs{{"i", "1"}, {"u", "1"}, {"x", "1"}, {"nm", "加入者"}}));
    EXPECT_THROW(BuildFormData(*doc, QStringLiteral("FORM1"), {}), Error);
}

// Values are trimmed before being judged blank. Only the first blank one is reported, in the order
// gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo, and exactly one exclamation box is shown, titled with the
// caller's text. When all four are set, the call returns true.
TEST(CheckIpatCredentialsTest, FirstMissingOneInOrder) {
    test::ScriptedMsgBox boxes;
    struct Case {
        QStringList values;
        QString message;
    };
    const Case cases[] = {
        {{"", "", "", ""}, "INET-IDが未設定です。"},
        {{" \t", "k", "a", "p"}, "INET-IDが未設定です。"},
        {{"n", "  ", "a", "p"}, "加入者番号が未設定です。"},
        {{"n", "k", "", "p"}, "暗証番号が未設定です。"},
        {{"n", "k", "a", " "}, "P-ARS番号が未設定です。"},
        {{" n", "k ", " a ", "p"}, ""},
    };
    for (const Case& c : cases) {
        ResetGlobals();
        gNetId = c.values[0];
        gKanyuNo = c.values[1];
        gAnsyoNo = c.values[2];
        gP_ArsNo = c.values[3];
        boxes.clear();
        // Only the warning cases register an expected box; the all-set case registers none.
        if (!c.message.isEmpty())
            boxes.expect();
        EXPECT_EQ(CheckIpatCredentials(QStringLiteral("警告メッセージ")), c.message.isEmpty());
        if (!c.message.isEmpty()) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, c.message);
            EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("警告メッセージ"));
            EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbExclamation));
        }
    }
    // Clears the last case's values so they cannot reach later tests.
    ResetGlobals();
}

// A pop-up goes only to the next browser in the chain. With two browsers, the first one's named
// window lands in WebBrowser2 and sets mNewWindow1, while the last browser's pop-up finds no
// window; blankAll drops the names again. With three, the second one's pop-up reaches WebBrowser3,
// which has no successor.
TEST(IpatBrowsersTest, PopUpsAreCapturedByTheNextBrowserOnly) {
    const QString blank = QStringLiteral("about:blank");
    IpatBrowsers two(2);
    two.WebBrowser1.navigate(blank, 0, QStringLiteral("IPAT_main"), {}, {});
    EXPECT_TRUE(two.mNewWindow1);
    EXPECT_EQ(two.group().findWindow(QStringLiteral("IPAT_main")), &two.WebBrowser2);
    two.WebBrowser2.navigate(blank, 0, QStringLiteral("Jwin"), {}, {});
    EXPECT_EQ(two.group().findWindow(QStringLiteral("Jwin")), nullptr);
    two.blankAll();
    EXPECT_EQ(two.group().findWindow(QStringLiteral("IPAT_main")), nullptr);

    IpatBrowsers three(3);
    ASSERT_NE(three.WebBrowser3(), nullptr);
    three.WebBrowser2.navigate(blank, 0, QStringLiteral("Jwin"), {}, {});
    EXPECT_TRUE(three.mNewWindow2);
    EXPECT_EQ(three.group().findWindow(QStringLiteral("Jwin")), three.WebBrowser3());
    three.WebBrowser3()->navigate(blank, 0, QStringLiteral("Other"), {}, {});
    EXPECT_EQ(three.group().findWindow(QStringLiteral("Other")), nullptr);
}

}  // namespace
}  // namespace koravel
