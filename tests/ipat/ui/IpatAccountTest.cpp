/*
 * Tests the account features in two parts. The first covers how balance figures are formatted,
 * read and cut from the balance page, and how a deposit amount is checked. The second drives the
 * balance, deposit and settlement windows against the `sim::IpatSite` fake, with scripted message
 * boxes and a fixed clock. Each window test restarts the fake, writes the ini that points the run
 * at it, clicks a run button and checks the result right after the click: the boxes shown, the
 * requests the fake received, what it accepted, and the stored `Zandaka` row. This works because
 * the click returns only once the run has ended. `expectEnded` checks the state every run must
 * leave behind.
 */
#include "ipat/ui/IpatForms.h"
#include "ipat/IpatRun.h"
#include "ipat/Zandaka.h"
#include "ipat/ui/frmNyukin.h"
#include "ipat/ui/frmZandaka.h"

#include "platform/db/Database.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/support/WindowFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/IpatSite.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace koravel {
namespace {

using sim::IpatSite;
using Fault = sim::IpatSite::Fault;

const QString kBlank = QStringLiteral("about:blank");
const QString kOutOfHours = QStringLiteral("現在受付時間外です");
// Box texts separate their lines with "\r", so comparisons must use these exact strings.
const QString kNoMenu = QStringLiteral("入出金メニューはご利用できません\r（即パット以外は必要ありません）");
const QString kMenuOpen = QStringLiteral("ブラウザで、入出金メニューが開かれている可能性があります。\r"
                                         "ブラウザを閉じて再度、処理を行ってください");
const QString kDeposited = QStringLiteral("入金処理依頼は正常に処理されました。\r残高照会でお確かめください。");
// Both paths are on the account host. `accountPaths` relies on that `/jraaccount2033/` prefix to
// tell account requests apart.
const QString kNyukinPath = QStringLiteral("/jraaccount2033/nyukin");
const QString kSyukkinPath = QStringLiteral("/jraaccount2033/syukkin");

// ---------------------------------------------------------------------------
// Figures of the balance page

TEST(ZandakaFiguresTest, StoredRowsAsShown) {
    // With no stored row every amount shows "0 円", the bet count "無制限" and the item count "0 件".
    EXPECT_EQ(ZandakaFigures(std::nullopt),
              (std::array<QString, 8>{"0 円", "0 円", "0 円", "0 円", "0 円", "0 円", "無制限", "0 件"}));
    ZandakaRow row;
    // Fields left unset stay 0, so only figures 0, 1, 5 and 7 change. The bet count, index 6,
    // still shows "無制限".
    row.GinkoZandaka = 12345;
    row.RuikeiKonyuKin = 1234567;
    row.KonyuGendoKin = 100;
    row.KonyuKanoKensu = 1000;
    EXPECT_EQ(ZandakaFigures(row), (std::array<QString, 8>{"12,345 円", "1,234,567 円", "0 円", "0 円", "0 円", "100 円",
                                                           "無制限", "1,000 件"}));
    // A sokupad value of "1" replaces figure 0 with `kSokupadFigure` instead of an amount.
    row.sokupad = QStringLiteral("1");
    EXPECT_EQ(ZandakaFigures(row)[0], kSokupadFigure);
}

// The row index tells the reader which unit to expect: row 7 takes "件" and the others "円", so "7
// 円" at row 7 is refused. Digits may be plain or grouped by commas in threes. 999,999,999,999 is
// the largest value accepted, and 1,000,000,000,000 is refused. Negatives, decimals, full-width
// digits and misplaced commas give no value.
TEST(ZandakaFiguresTest, ReadsWholeNumbersOnly) {
    struct Case {
        const char* figure;
        int row;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"12,345 円", 0, 12345}, {"12345 円", 1, 12345}, {"0 円", 5, 0}, {"7 件", 7, 7},
        {"999,999,999,999 円", 2, 999999999999},
        {"7 円", 7, std::nullopt},      // the other unit
        {"12,345", 0, std::nullopt},    // no unit
        {"1,2345 円", 0, std::nullopt}, {"12,34 円", 0, std::nullopt}, {",123 円", 0, std::nullopt},
        {"-5 円", 0, std::nullopt},     {"12.5 円", 0, std::nullopt},  {" 円", 0, std::nullopt},
        {"１２ 円", 0, std::nullopt},   {"1,000,000,000,000 円", 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadZandakaFigure(QString::fromUtf8(c.figure), c.row), c.value) << c.figure;
}

// The title cell must match the title exactly, so "累計購入金額x" does not match. The value is the first
// cell with class right after the title, and the cell before it is ignored. The unit must be
// there, and the figure comes back with a space before it, as in "45,600 円". Upper-case tags and
// unquoted attributes are read the same way.
TEST(ZandakaFiguresTest, CutsTheValueCellAfterItsTitle) {
    const QString title = QStringLiteral("累計購入金額");
    struct Case {
        const char* html;
        std::optional<QString> figure;
    } cases[] = {
        // As the document model writes the page, and as the page was written.
        {"<tr><td>累計購入金額</td><td class=\"right\">45,600円</td></tr>", QStringLiteral("45,600 円")},
        {"<TR><TD>累計購入金額</TD><TD class=right>45,600円</TD></TR>", QStringLiteral("45,600 円")},
        // The first value cell after the title, not one before it.
        {"<td class=\"right\">1円</td><td>累計購入金額</td><td class=\"right\">2円</td>", QStringLiteral("2 円")},
        {"<td>累計購入金額x</td><td class=\"right\">1円</td>", std::nullopt},
        {"<td>累計購入金額</td><td>45,600円</td>", std::nullopt},
        {"<td>累計購入金額</td><td class=\"right\">45,600</td>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutZandakaFigure(QString::fromUtf8(c.html), title, QStringLiteral("円")), c.figure) << c.html;
}

TEST(ZandakaFiguresTest, APageMissingOneFigureChangesNothing) {
    QString html;
    // Builds a page from the fake's default balance table, one row per title, in the same form as
    // the site's page.
    for (const auto& [title, value] : IpatSite::DefaultBalance())
        html += QStringLiteral("<tr><td>%1</td><td class=\"right\">%2</td></tr>").arg(title, value);
    std::array<QString, 8> shown = ZandakaFigures(std::nullopt);
    // The same page is passed as both page arguments.
    CutZandakaPage(html, html, shown);
    EXPECT_EQ(shown, (std::array<QString, 8>{"123,456 円", "45,600 円", "3,200 円", "38,750 円", "1,980 円", "200,000 円",
                                             "無制限", "7 件"}));

    const std::array<QString, 8> before = ZandakaFigures(std::nullopt);
    // Each broken page drops a title, garbles a figure or strips a unit. The cut must throw and
    // leave every figure as before, so a page missing one figure changes none of them.
    for (const QString& broken : {QString(html).remove(QStringLiteral("<td>購入可能件数</td>")),
                                  QString(html).replace(QStringLiteral("3,200円"), QStringLiteral("--円")),
                                  QString(html).replace(QStringLiteral("200,000円"), QStringLiteral("200,000"))}) {
        std::array<QString, 8> figures = before;
        EXPECT_THROW(CutZandakaPage(broken, broken, figures), Error);
        EXPECT_EQ(figures, before);
    }
}

// Checks run in a fixed order: whether the text reads as a number, then the range of 100 to
// 999999900, then whole hundreds. "1,000" fails the first check, and "99.99999" and ".5" fail the
// range before the unit is looked at. Zero fractions ("100.000000", "200.", "1000.0") and
// surrounding spaces are accepted. `yen` is written only when the warning is empty, and stays 0
// otherwise.
TEST(CheckNyukinGakuTest, WholeHundredsInRange) {
    struct Case {
        const char* text;
        const char* warning;
        qint64 yen;
    } cases[] = {
        {"abc", "入金額が不正です。", 0},
        {"", "入金額が不正です。", 0},
        {"1,000", "入金額が不正です。", 0},
        {"99", "入金額は100円 ～ 999999900円で指定してください。", 0},
        {"-100", "入金額は100円 ～ 999999900円で指定してください。", 0},
        {"999999901", "入金額は100円 ～ 999999900円で指定してください。", 0},
        {"150", "入金額は100円単位で指定してください。", 0},
        {"1000.5", "入金額は100円単位で指定してください。", 0},
        {"100.00001", "入金額は100円単位で指定してください。", 0},  // a fraction past four decimals
        {"1000.000000001", "入金額は100円単位で指定してください。", 0},
        {"99.99999", "入金額は100円 ～ 999999900円で指定してください。", 0},
        {"999999900.00001", "入金額は100円 ～ 999999900円で指定してください。", 0},
        {"-0.5", "入金額は100円 ～ 999999900円で指定してください。", 0},
        {".5", "入金額は100円 ～ 999999900円で指定してください。", 0},
        {"100.000000", "", 100},
        {"200.", "", 200},
        {"999999900", "", 999999900},
        {"100", "", 100},
        {" 10000 ", "", 10000},
        {"1000.0", "", 1000},
    };
    for (const Case& c : cases) {
        qint64 yen = 0;
        EXPECT_EQ(CheckNyukinGaku(QString::fromUtf8(c.text), yen), QString::fromUtf8(c.warning)) << c.text;
        EXPECT_EQ(yen, c.yen) << c.text;
    }
}

// ---------------------------------------------------------------------------
// The windows against the site's fake

class AccountWindowsTest : public test::DatabaseWindowTest {
public:
    // Forms are registered and the test account is set before the first `restart`, because
    // `restart` reads the global credentials.
    void SetUp() override {
        DatabaseWindowTest::SetUp();
        RegisterIpatForms();
        test::SetTestAccount();
        restart([](IpatSite&) {});
    }
    // A fresh fake, set up before it listens, named in the installation's Koravel2.ini.
    void restart(const std::function<void(IpatSite&)>& setup) {
        site = std::make_unique<IpatSite>(test::SiteTls());
        site->setCredentials({gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo});
        setup(*site);
        ASSERT_TRUE(site->listen());
        test::WriteIpatIni(folder, site->origin(), site->accountOrigin());
    }

    // The end of every run: buttons enabled, progress hidden, every browser
    // on about:blank, the fake found nothing wrong, every box titled as it should be.
    void expectEnded(QWidget& w, IpatAccountRun& run, const QList<QPushButton*>& buttons) {
        for (QPushButton* b : buttons)
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->isVisible());
        EXPECT_EQ(run.browsers.WebBrowser1.locationUrl(), kBlank);
        EXPECT_EQ(run.browsers.WebBrowser2.locationUrl(), kBlank);
        // A third browser is checked only when the run has one.
        if (run.browsers.WebBrowser3()) {
            EXPECT_EQ(run.browsers.WebBrowser3()->locationUrl(), kBlank);
        }
        EXPECT_FALSE(run.running());
        EXPECT_TRUE(site->problems().isEmpty()) << site->problems().join(QLatin1Char('\n')).toStdString();
        for (const auto& b : boxes.shown())
            EXPECT_TRUE(b.title == QStringLiteral("メッセージ") || b.title == QStringLiteral("エラーメッセージ"))
                << b.title.toStdString();
    }
    // The account host's requests and that they went to it alone.
    QStringList accountPaths() const {
        QStringList out;
        for (const sim::IpatRequest& r : site->requests()) {
            // A request counts as going to the account host exactly when its path has the account
            // prefix. The list keeps only those paths, in order.
            EXPECT_EQ(r.account, r.path.startsWith(QStringLiteral("/jraaccount2033/"))) << r.path.toStdString();
            if (r.account)
                out << r.path;
        }
        return out;
    }
    std::optional<ZandakaRow> stored() { return LoadZandaka(DB()); }
    static QStringList figures(const frmZandaka& w) {
        QStringList out;
        for (QLabel* l : w.lblInfoValue)
            out << l->text();
        return out;
    }

    // Every run sees 10:00:00 JST on 2026-12-19, so a stored timestamp starts with "202612191000".
    test::FixedClock clock{test::Jst(2026, 12, 19, 10, 0, 0)};
    test::ScriptedMsgBox boxes;
    std::unique_ptr<IpatSite> site;
};

// The first window opens with no stored row and shows zeros. The second opens after a row with
// sokupad "1" is stored, and shows `kSokupadFigure` and "3 件".
TEST_F(AccountWindowsTest, BalanceWindowOpensOnTheStoredRowOrZeros) {
    {
        frmZandaka w;
        QStringList titles;
        for (QLabel* l : w.lblinfoTitle)
            titles << l->text();
        EXPECT_EQ(titles, (QStringList{"銀行預金残高", "累計購入金", "１日分購入金", "累計払戻金", "１日分払戻金", "購入限度額",
                                       "購入可能ベット数", "購入可能件数"}));
        EXPECT_EQ(figures(w), (QStringList{"0 円", "0 円", "0 円", "0 円", "0 円", "0 円", "無制限", "0 件"}));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("残高照会"));
        EXPECT_FALSE(w.ProgressBar1->isVisible());
    }
    ZandakaRow row;
    row.sokupad = QStringLiteral("1");
    row.GinkoZandaka = 5000;
    row.KonyuKanoKensu = 3;
    StoreZandaka(DB(), row, clock.now());
    frmZandaka w;
    EXPECT_EQ(figures(w), (QStringList{kSokupadFigure, "0 円", "0 円", "0 円", "0 円", "0 円", "無制限", "3 件"}));
}

// Before each case a row of nines is stored and the fake is restarted with the case's changes. A
// failing case must leave both the shown figures and the stored row at nine. A successful case
// must show the page's figures, end with the requests to pw_090 and pw_100, and show the same
// figures in a newly opened window. The window is made with `new` and deleted once its figures are
// read.
TEST_F(AccountWindowsTest, BalanceRefreshAgainstTheSite) {
    const QStringList unchanged{"9 円", "9 円", "9 円", "9 円", "9 円", "9 円", "無制限", "9 件"};
    struct Case {
        const char* name;
        std::function<void(IpatSite&)> setup;
        QStringList boxTexts;  // a box that merely contains the text
        QStringList shown;     // the figures afterwards; empty: as before
    };
    const Case cases[] = {
        {"the default page", [](IpatSite&) {}, {},
         {"123,456 円", "45,600 円", "3,200 円", "38,750 円", "1,980 円", "200,000 円", "無制限", "7 件"}},
        {"12,345 yen", [](IpatSite& s) { s.scenario().balance[0].second = QStringLiteral("12,345円"); }, {},
         {"12,345 円", "45,600 円", "3,200 円", "38,750 円", "1,980 円", "200,000 円", "無制限", "7 件"}},
        {"instant deposit", [](IpatSite& s) { s.scenario().sokupad = true; }, {},
         {kSokupadFigure, "45,600 円", "3,200 円", "38,750 円", "1,980 円", "200,000 円", "無制限", "7 件"}},
        {"a missing cell", [](IpatSite& s) { s.scenario().balance.removeAt(5); }, {"「購入限度額」が見つかりません"}, {}},
        {"an unreadable figure", [](IpatSite& s) { s.scenario().balance[2].second = QStringLiteral("---円"); },
         {"「１日分購入金額」を数値として読み取れません"}, {}},
        {"the PIN refused", [](IpatSite& s) { s.setCredentials({"AB12CD34", "12345678", "9999", "5678"}); },
         {"加入者番号、暗証番号、P-ARS番号に誤りがあります"}, {}},
        {"the balance page cut off",
         [](IpatSite& s) {
             s.scenario().faultPath = QStringLiteral("/pw_100_i.cgi");
             s.scenario().fault = Fault::Reset;
         },
         {"サーバーとの通信に失敗しました。"}, {}},
        {"out of hours", [](IpatSite& s) { s.scenario().outOfHours = true; }, {"ただいまの時間帯はIPATはサービス時間外です"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's fields are sokupad followed by the eight numbers. The bet count of 9 is still
        // shown as "無制限", as `unchanged` expects.
        ZandakaRow before{QStringLiteral("0"), 9, 9, 9, 9, 9, 9, 9};
        StoreZandaka(DB(), before, clock.now());
        restart(c.setup);
        boxes.clear();
        // The scripted boxes are armed once per box the case expects, before the click.
        for (int i = 0; i < c.boxTexts.size(); ++i)
            boxes.expect();
        auto* w = new frmZandaka;
        w->cmdRefresh->click();
        ASSERT_EQ(boxes.shown().size(), size_t(c.boxTexts.size()));
        for (int i = 0; i < c.boxTexts.size(); ++i)
            EXPECT_TRUE(boxes.shown()[size_t(i)].text.contains(c.boxTexts[i])) << boxes.shown()[size_t(i)].text.toStdString();
        expectEnded(*w, w->ipatRun(), {w->cmdRefresh, w->cmdClear, w->cmdClose});
        const QStringList now = figures(*w);
        delete w;
        if (c.shown.isEmpty()) {
            EXPECT_EQ(now, unchanged);
            const std::optional<ZandakaRow> row = stored();
            ASSERT_TRUE(row);
            EXPECT_EQ(row->GinkoZandaka, 9);
            EXPECT_EQ(row->KonyuKanoKensu, 9);
            continue;
        }
        EXPECT_EQ(now, c.shown);
        EXPECT_EQ(site->paths().mid(3), (QStringList{"/pw_090_i.cgi", "/pw_100_i.cgi"}));
        // The figures come back the same way when the window is opened again.
        frmZandaka again;
        EXPECT_EQ(figures(again), c.shown);
        // A reopened window shows the short title "累計購入金" again, while after a refresh the label
        // reads "累計購入金額", as the next test shows.
        EXPECT_EQ(again.lblinfoTitle[1]->text(), QStringLiteral("累計購入金"));
    }
}

TEST_F(AccountWindowsTest, BalanceStoresWhatThePageSays) {
    site->scenario().balance[0].second = QStringLiteral("12,345円");
    frmZandaka w;
    w.cmdRefresh->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(w.lblinfoTitle[1]->text(), QStringLiteral("累計購入金額"));
    EXPECT_EQ(w.lblinfoTitle[6]->text(), QStringLiteral("購入可能ベット数"));
    // The progress bar stays at 9 after the refresh has finished.
    EXPECT_EQ(w.ProgressBar1->value(), 9);
    Recordset rs = DB().query(QStringLiteral("SELECT sokupad, GinkoZandaka, RuikeiKonyuKin, KonyuKin, RuikeiHaraimodoshi, "
                                             "Haraimodoshi, KonyuGendoKin, KonyuKanoBetSu, KonyuKanoKensu, updDate FROM Zandaka"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("0"));
    // The bet count is stored as 0 although the page shows "無制限".
    const qlonglong expected[] = {12345, 45600, 3200, 38750, 1980, 200000, 0, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rs.value(i + 1).toLongLong(), expected[i]) << i;
    // The moment of storing, a few seconds of the run after it began.
    EXPECT_EQ(rs.value(9).toString().left(12), QStringLiteral("202612191000"));
    EXPECT_FALSE(rs.next());

    // With instant deposit on, a second refresh stores sokupad "1" and bank balance 0, and still
    // stores the other figures such as KonyuKin 3200.
    site->scenario().sokupad = true;
    w.cmdRefresh->click();
    const std::optional<ZandakaRow> row = stored();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->sokupad, QStringLiteral("1"));
    EXPECT_EQ(row->GinkoZandaka, 0);
    EXPECT_EQ(row->KonyuKin, 3200);
}

// Each time the fake records a request, a zero-delay timer calls `CloseAllForms` while the run is
// still going, and every such call that returns false is counted. The run must still finish its
// work: one 10000 deposit, one settlement, or a refresh. Once the run is over, closing must
// succeed.
TEST_F(AccountWindowsTest, AWindowDoesNotCloseUnderItsRun) {
    struct Case {
        const char* form;
        const char* runButton;
        QStringList boxes;       // shown by the run's end
        QList<qint64> deposits;  // what the site took
        int settlements;
    };
    const Case cases[] = {
        {"frmNyukin", "cmdNyukin", {kDeposited}, {10000}, 0},
        {"frmSeisan", "cmdSeisan", {}, {}, 1},
        {"frmZandaka", "cmdRefresh", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        restart([](IpatSite&) {});
        boxes.clear();
        for (int i = 0; i < c.boxes.size(); ++i)
            boxes.expect();
        const QString name = QLatin1String(c.form);
        // Picks the window to open from the case's form name; anything other than frmNyukin or
        // frmSeisan gets the balance window.
        QWidget* w = name == QLatin1String("frmNyukin")   ? static_cast<QWidget*>(new frmNyukin)
                     : name == QLatin1String("frmSeisan") ? static_cast<QWidget*>(new frmSeisan)
                                                          : static_cast<QWidget*>(new frmZandaka);
        int refused = 0;
        QObject::connect(site.get(), &IpatSite::recorded, w, [&] {
            // The main window closing meanwhile asks every window to close.
            QTimer::singleShot(0, w, [&] { refused += CloseAllForms() ? 0 : 1; });
        });
        TrackForm(w, name);
        w->findChild<QPushButton*>(QLatin1String(c.runButton))->click();
        EXPECT_GT(refused, 0);
        EXPECT_EQ(site->deposits(), c.deposits);
        EXPECT_EQ(site->settlements(), c.settlements);
        EXPECT_EQ(boxes.texts(), c.boxes);
        EXPECT_TRUE(CloseAllForms());
        delete w;
    }
}

// Clear needs no site. It shows and stores zeros, and sets sokupad to "0", replacing the stored
// "1" and fives, without showing a box or sending a request.
TEST_F(AccountWindowsTest, ClearStoresZerosAndNoInstantDepositText) {
    ZandakaRow row{QStringLiteral("1"), 0, 5, 5, 5, 5, 5, 5};
    StoreZandaka(DB(), row, clock.now());
    {
        frmZandaka w;
        w.cmdClear->click();
        EXPECT_EQ(figures(w), (QStringList{"0 円", "0 円", "0 円", "0 円", "0 円", "0 円", "無制限", "0 件"}));
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_TRUE(site->requests().isEmpty());
    }
    const std::optional<ZandakaRow> zero = stored();
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->sokupad, QStringLiteral("0"));
    EXPECT_EQ(zero->RuikeiKonyuKin, 0);
    EXPECT_EQ(zero->KonyuKanoKensu, 0);
    frmZandaka again;
    EXPECT_EQ(again.lblInfoValue[0]->text(), QStringLiteral("0 円"));
}

// A PIN of only a space counts as unset. Each window shows one warning box and opens the login
// settings window, sends no request and leaves its run button enabled.
TEST_F(AccountWindowsTest, AMissingCredentialShowsTheLoginSettings) {
    gAnsyoNo = QStringLiteral(" ");
    boxes.expect();
    boxes.expect();
    auto* nyukin = new frmNyukin;
    nyukin->cmdNyukin->click();
    auto* zandaka = new frmZandaka;
    zandaka->cmdRefresh->click();
    ASSERT_EQ(boxes.shown().size(), 2u);
    for (const auto& b : boxes.shown()) {
        EXPECT_EQ(b.text, QStringLiteral("暗証番号が未設定です。"));
        EXPECT_EQ(b.title, QStringLiteral("警告メッセージ"));
    }
    EXPECT_NE(FindForm(form::frmLoginSettei), nullptr);
    EXPECT_TRUE(nyukin->cmdNyukin->isEnabled());
    EXPECT_TRUE(zandaka->cmdRefresh->isEnabled());
    EXPECT_TRUE(site->requests().isEmpty());
    delete nyukin;
    delete zandaka;
}

// The window opens with 10000 and accepts at most 9 characters. Each invalid amount shows exactly
// one exclamation box titled メッセージ, and nothing reaches the site, so the amount is checked before
// any login.
TEST_F(AccountWindowsTest, DepositAmountIsCheckedBeforeTheLogin) {
    frmNyukin w;
    EXPECT_EQ(w.txtNyuykinGaku->text(), QStringLiteral("10000"));
    EXPECT_EQ(w.txtNyuykinGaku->maxLength(), 9);
    const char* const amounts[] = {"abc", "99", "999999901", "150", "1000.5"};
    for (const char* amount : amounts) {
        boxes.clear();
        boxes.expect();
        w.txtNyuykinGaku->setText(QString::fromUtf8(amount));
        w.cmdNyukin->click();
        ASSERT_EQ(boxes.shown().size(), 1u) << amount;
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));
        EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbExclamation));
        EXPECT_TRUE(w.cmdNyukin->isEnabled());
        EXPECT_TRUE(w.cmdClose->isEnabled());
    }
    EXPECT_TRUE(site->requests().isEmpty());
}

// One deposit or settlement scenario. `settlements` is how many settlement instructions the fake
// must have taken.
struct InstructionCase {
    const char* name;
    bool deposit;
    std::function<void(IpatSite&)> setup;
    QStringList boxes;         // texts; a box that only contains its text starts with "~"
    QStringList accountPaths;  // requests to the deposit and withdrawal host; {"*"}: not looked at
    QList<qint64> deposits;
    int settlements;
};

// A full deposit is the menu request followed by three posts to the deposit path, and a full
// settlement is the menu followed by two posts to the withdrawal path. `faultOccurrence` picks
// which post to the fault path goes wrong, and with `faultAfterAccept` the fake takes the
// instruction before the answer fails. Then the site has the money, and the box can only ask for a
// check of the balance.
TEST_F(AccountWindowsTest, DepositAndSettlementAgainstTheSite) {
    const QString menu = QStringLiteral("/jraaccount2033/menu");
    const QStringList depositAll{menu, kNyukinPath, kNyukinPath, kNyukinPath};
    const QStringList settleAll{menu, kSyukkinPath, kSyukkinPath};
    // Each helper returns a setup callback that sets the text the fake puts on its menu page or
    // its password page.
    const auto menuText = [](const char* t) { return [t](IpatSite& s) { s.scenario().accountMenuText = QString::fromUtf8(t); }; };
    const auto passwordText = [](const char* t) {
        return [t](IpatSite& s) { s.scenario().accountPasswordText = QString::fromUtf8(t); };
    };
    const InstructionCase cases[] = {
        {"deposit accepted", true, [](IpatSite&) {}, {kDeposited}, depositAll, {999999900}, 0},
        {"deposit out of hours on the menu", true, menuText("現在受付時間外です WE0G06"), {kOutOfHours},
         {menu, kNyukinPath}, {}, 0},
        {"deposit closed today on the menu", true, menuText("WE0G06"), {"本日の入金受付は終了しました。"}, {menu, kNyukinPath}, {}, 0},
        {"deposit over the limit", true, passwordText("WE0G05 現在受付時間外です"),
         {"今節の入金制限金額をオーバーしたため新たな入金指示は実行できません｡"}, depositAll, {}, 0},
        {"deposit out of hours at the password", true, passwordText("現在受付時間外です"), {kOutOfHours}, depositAll, {}, 0},
        {"deposit closed today at the password", true, passwordText("WE0G06"), {"本日の入金受付は終了しました。"}, depositAll, {}, 0},
        {"deposit without the menu button", true, [](IpatSite& s) { s.scenario().noSokuButton = true; }, {kNoMenu}, {}, {}, 0},
        {"deposit menu not captured", true, [](IpatSite& s) { s.scenario().sokuMenuInPlace = true; }, {kMenuOpen}, {"*"}, {}, 0},
        {"deposit answer cut off after the site took it", true,
         [](IpatSite& s) {
             s.scenario().faultPath = QStringLiteral("/jraaccount2033/nyukin");
             s.scenario().faultOccurrence = 3;
             s.scenario().fault = Fault::Reset;
             s.scenario().faultAfterAccept = true;
         },
         {"~入金指示が受け付けられたかどうかは、残高照会でお確かめください。"}, depositAll, {999999900}, 0},
        // Answers that are no page of the site: the instruction may have been taken.
        {"deposit answered with an empty page after the site took it", true,
         [](IpatSite& s) {
             s.scenario().faultPath = QStringLiteral("/jraaccount2033/nyukin");
             s.scenario().faultOccurrence = 3;
             s.scenario().fault = Fault::EmptyPage;
             s.scenario().faultAfterAccept = true;
         },
         {"~入金指示が受け付けられたかどうかは、残高照会でお確かめください。"}, depositAll, {999999900}, 0},
        {"deposit answered with a redirect to nowhere", true,
         [](IpatSite& s) {
             s.scenario().faultPath = QStringLiteral("/jraaccount2033/nyukin");
             s.scenario().faultOccurrence = 3;
             s.scenario().fault = Fault::Redirect;
         },
         {"~入金指示が受け付けられたかどうかは、残高照会でお確かめください。"}, depositAll, {}, 0},
        {"deposit menu post failing", true,
         [](IpatSite& s) {
             s.scenario().faultPath = QStringLiteral("/jraaccount2033/nyukin");
             s.scenario().fault = Fault::Http500;
         },
         {"~サーバーとの通信に失敗しました。"}, {menu, kNyukinPath}, {}, 0},
        {"settlement accepted", false, [](IpatSite&) {}, {}, settleAll, {}, 1},
        {"settlement out of hours on the menu", false, menuText("現在受付時間外です WE0G08"), {kOutOfHours},
         {menu, kSyukkinPath}, {}, 0},
        {"settlement closed today on the menu", false, menuText("WE0G08"), {"本日の出金受付は終了しました。"},
         {menu, kSyukkinPath}, {}, 0},
        {"settlement impossible", false, menuText("WE0G15"), {"出金処理できません。"}, {menu, kSyukkinPath}, {}, 0},
        {"settlement login refused", false, menuText("WE0F01"), {"ログインできません。"}, {menu, kSyukkinPath}, {}, 0},
        {"settlement closed today at the password", false, passwordText("WE0G08"), {"本日の出金受付は終了しました。"},
         settleAll, {}, 0},
        {"settlement out of hours at the password", false, passwordText("現在受付時間外です"), {kOutOfHours}, settleAll, {}, 0},
        {"settlement answered with an empty page after the site took it", false,
         [](IpatSite& s) {
             s.scenario().faultPath = QStringLiteral("/jraaccount2033/syukkin");
             s.scenario().faultOccurrence = 2;
             s.scenario().fault = Fault::EmptyPage;
             s.scenario().faultAfterAccept = true;
         },
         {"~精算指示が受け付けられたかどうかは、残高照会でお確かめください。"}, settleAll, {}, 1},
        {"settlement answered with a redirect to nowhere", false,
         [](IpatSite& s) {
             s.scenario().faultPath = QStringLiteral("/jraaccount2033/syukkin");
             s.scenario().faultOccurrence = 2;
             s.scenario().fault = Fault::Redirect;
         },
         {"~精算指示が受け付けられたかどうかは、残高照会でお確かめください。"}, settleAll, {}, 0},
        {"settlement without the menu button", false, [](IpatSite& s) { s.scenario().noSokuButton = true; }, {kNoMenu}, {}, {}, 0},
        // The menu opened in the second browser itself, which the settlement waits for first.
        {"settlement menu not captured", false, [](IpatSite& s) { s.scenario().sokuMenuInPlace = true; }, {kMenuOpen},
         {menu}, {}, 0},
    };
    // Each case restarts the fake, arms one box per expected text and runs a deposit of 999999900
    // or a settlement. It then checks the boxes, the account paths, what the fake accepted and the
    // final state.
    for (const InstructionCase& c : cases) {
        SCOPED_TRACE(c.name);
        restart(c.setup);
        boxes.clear();
        for (int i = 0; i < c.boxes.size(); ++i)
            boxes.expect();
        std::unique_ptr<QWidget> w;
        IpatAccountRun* run = nullptr;
        QList<QPushButton*> buttons;
        QProgressBar* progress = nullptr;
        if (c.deposit) {
            auto* n = new frmNyukin;
            w.reset(n);
            run = &n->ipatRun();
            buttons = {n->cmdNyukin, n->cmdClose};
            progress = n->ProgressBar1;
            n->txtNyuykinGaku->setText(QStringLiteral("999999900"));
            n->cmdNyukin->click();
        } else {
            auto* s = new frmSeisan;
            w.reset(s);
            run = &s->ipatRun();
            buttons = {s->cmdSeisan, s->cmdClose};
            progress = s->ProgressBar1;
            s->cmdSeisan->click();
        }
        ASSERT_EQ(boxes.shown().size(), size_t(c.boxes.size()));
        for (int i = 0; i < c.boxes.size(); ++i) {
            const auto& b = boxes.shown()[size_t(i)];
            if (c.boxes[i].startsWith(QLatin1Char('~')))
                EXPECT_TRUE(b.text.contains(c.boxes[i].mid(1))) << b.text.toStdString();
            else
                EXPECT_EQ(b.text, c.boxes[i]);
            // The accepted-deposit box uses the information icon, every other box the exclamation
            // icon, and every box is shown in the foreground.
            EXPECT_EQ(b.icon(), unsigned(c.boxes[i] == kDeposited ? vbInformation : vbExclamation));
            EXPECT_TRUE(b.style & vbMsgBoxSetForeground);
        }
        if (c.accountPaths != QStringList{"*"}) {
            EXPECT_EQ(accountPaths(), c.accountPaths);
        }
        EXPECT_EQ(site->deposits(), c.deposits);
        EXPECT_EQ(site->settlements(), c.settlements);
        expectEnded(*w, *run, buttons);
        // The bar is full when no box was shown or the deposit was accepted. Runs that stop early
        // are not checked for this.
        if (c.boxes.isEmpty() || c.boxes[0] == kDeposited) {
            EXPECT_EQ(progress->value(), progress->maximum());  // full at the end of an accepted instruction
        }
        // For an accepted maximum deposit the three posts must carry exactly these field names in
        // this order, and the second post must send the amount as plain digits.
        if (c.deposit && c.deposits == QList<qint64>{999999900} && c.boxes[0] == kDeposited) {
            const QList<sim::IpatRequest> posts = site->requestsTo(kNyukinPath);
            ASSERT_EQ(posts.size(), 3);
            EXPECT_EQ(posts[0].names(), (QStringList{"i", "p", "r", "u", "acc", "inetid"}));
            EXPECT_EQ(posts[0].values("u"), QStringList{"1234567812345678"});
            EXPECT_EQ(posts[1].names(), (QStringList{"COMMAND", "NYUKIN", "acc"}));
            EXPECT_EQ(posts[1].value("NYUKIN"), QStringLiteral("999999900"));
            EXPECT_EQ(posts[2].names(), (QStringList{"PASS_WORD", "acc", "COMMAND", "NYUKIN"}));
        }
    }
}

}  // namespace
}  // namespace koravel
