/*
 * Checks the headless web layer. Form data is encoded to and decoded from CP932 bytes. ParseHtml
 * and HtmlDocument expose forms, body text and frame names, and refuse pages that nest too deep or
 * name too many frames. PendingPage builds a document on a worker through the installed
 * PageBuilder and delivers it on the asking thread unless cancelled. GateBuilder's three
 * semaphores let the test pause that build. HeadlessBrowser navigation only reaches origins its
 * BrowserGroup allows, and submits forms and opens named windows through the group.
 */
#include "platform/web/HeadlessBrowser.h"

#include "platform/sys/Clock.h"
#include "platform/text/Cp932.h"
#include "platform/web/HtmlDocument.h"

#include <QThread>
#include <gtest/gtest.h>
#include <semaphore>

namespace koravel::web {
namespace {

// Lists every control of the form, hidden or not, as tag:type:name=value in document order.
// Attributes that are absent show as empty.
QStringList hiddenNames(const Form& f) {
    QStringList out;
    for (const Element* e : f.elements())
        out << e->tagName() + QLatin1Char(':') + e->type() + QLatin1Char(':') + e->name() + QLatin1Char('=') + e->value();
    return out;
}

// Spaces become '+'. Every byte outside letters, digits and "*-._" is percent-encoded in
// upper-case hex, '~' included. Each encoding must decode back to the same text.
TEST(FormDataTest, EncodesNamesAndValuesOverCp932) {
    struct Case {
        QString text;
        QByteArray encoded;
    };
    const Case cases[] = {
        {QStringLiteral("abcXYZ019"), "abcXYZ019"},
        {QStringLiteral("a b"), "a+b"},
        {QStringLiteral("a&b=c+d%"), "a%26b%3Dc%2Bd%25"},
        {QStringLiteral("*-._~"), "*-._%7E"},
        // 日本 in Shift-JIS is 93 FA 96 7B.
        {QStringLiteral("日本"), "%93%FA%96%7B"},
        {QStringLiteral("ｱ"), "%B1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeFormComponent(c.text), c.encoded) << c.text.toStdString();
        const FormPairs back = DecodeFormData("n=" + c.encoded);
        ASSERT_EQ(back.size(), 1);
        EXPECT_EQ(back[0].second, c.text);
    }
    // Pairs are joined with '&', and an empty value still keeps its '='.
    EXPECT_EQ(EncodeFormData({{QStringLiteral("a b"), QStringLiteral("1&2")}, {QStringLiteral("c"), QString()}}),
              QByteArray("a+b=1%262&c="));
}

TEST(DocumentTest, FormsTheirControlsAndHiddenValues) {
    const auto doc = ParseHtml(QStringLiteral(
        "<html><body><FORM NAME='FORM1'><Input Type='HIDDEN' name='a' value='1'>"
        "<input type=text name=t value=x><input name=plain><select name=s><option value=v1>A<option selected>B</select>"
        "<textarea name=ta>txt</textarea></FORM>"
        "<table><form name='s'><tr><td><input type=hidden name=h value='&#x65E5;&amp;'></td></tr></form></table>"
        "<input type=hidden name=outside value=o></body></html>"));
    ASSERT_NE(doc->form(QStringLiteral("FORM1")), nullptr);
    // Form names are matched case-sensitively.
    EXPECT_EQ(doc->form(QStringLiteral("form1")), nullptr);
    EXPECT_EQ(hiddenNames(*doc->form(QStringLiteral("FORM1"))),
              (QStringList{"INPUT:HIDDEN:a=1", "INPUT:text:t=x", "INPUT::plain=", "SELECT::s=B", "TEXTAREA::ta=txt"}));
    // A form the parser leaves empty inside a table keeps the controls that follow it.
    ASSERT_NE(doc->form(QStringLiteral("s")), nullptr);
    // Character references such as &#x65E5; and &amp; are decoded in values.
    EXPECT_EQ(hiddenNames(*doc->form(QStringLiteral("s"))), (QStringList{"INPUT:hidden:h=日&", "INPUT:hidden:outside=o"}));
}

TEST(DocumentTest, BodyTextKeepsBlanksAndLeavesOutScriptAndStyle) {
    const auto doc = ParseHtml(QStringLiteral(
        "<html><head><title>T</title><script>var a='head';</script></head><body>"
        "<p>投票する内容がありません</p><script>document.write('ページを表示できません')</script>"
        "<style>p { color: red }</style><p>締&nbsp;&nbsp;切</p><div>a  b</div></body></html>"));
    const QString text = doc->bodyText();
    // Repeated spaces and non-breaking spaces survive in bodyText, while script, style and head
    // text are left out. bodyHtml still keeps the script element.
    EXPECT_TRUE(text.contains(QStringLiteral("締  切")));
    EXPECT_TRUE(text.contains(QStringLiteral("a  b")));
    EXPECT_TRUE(text.contains(QStringLiteral("投票する内容がありません")));
    EXPECT_FALSE(text.contains(QStringLiteral("ページを表示できません")));
    EXPECT_FALSE(text.contains(QStringLiteral("color")));
    EXPECT_FALSE(text.contains(QStringLiteral("T")));
    EXPECT_TRUE(doc->bodyHtml().startsWith(QStringLiteral("<p>投票する内容がありません</p>")));
    EXPECT_TRUE(doc->bodyHtml().contains(QStringLiteral("<script>document.write('ページを表示できません')</script>")));
}

TEST(DocumentTest, APageNestedPastTheLimitIsRefused) {
    const auto nested = [](int depth) {
        QString html = QStringLiteral("<html><body>");
        for (int i = 0; i < depth; ++i)
            html += QStringLiteral("<div>");
        return html + QStringLiteral("<form name=f><input type=hidden name=h value=1></form>");
    };
    // html, body and the form's input lie below the divs.
    const HtmlDocument within(nested(kMaxNesting - 5), nullptr, QUrl());
    EXPECT_FALSE(within.refused());
    EXPECT_NE(within.form(QStringLiteral("f")), nullptr);
    // Past kMaxNesting the document is refused as a whole, so it has no forms and no body text.
    const HtmlDocument past(nested(kMaxNesting + 1), nullptr, QUrl());
    EXPECT_TRUE(past.refused());
    EXPECT_EQ(past.form(QStringLiteral("f")), nullptr);
    EXPECT_EQ(past.bodyText(), QString());
}

TEST(DocumentTest, EachFrameNameCountsOnceUpToTheLimit) {
    const auto frames = [](int names, int copies) {
        QString html = QStringLiteral("<html><body><form name=f></form>");
        for (int copy = 0; copy < copies; ++copy)
            for (int i = 0; i < names; ++i)
                html += QStringLiteral("<iframe name=n%1></iframe>").arg(i);
        return html + QStringLiteral("<iframe></iframe></body></html>");
    };
    // kMaxNamedFrames distinct names, each repeated three times, stay within the limit, and the
    // unnamed iframe does not count. Names keep their first-seen order, so n1 is second.
    const HtmlDocument within(frames(kMaxNamedFrames, 3), nullptr, QUrl());
    EXPECT_FALSE(within.refused());
    EXPECT_EQ(within.frameNames().size(), qsizetype(kMaxNamedFrames));
    EXPECT_EQ(within.frameNames().value(1), QStringLiteral("n1"));
    // One distinct name past the limit refuses the page with TooManyFrames, leaving no frame names
    // and no forms.
    const HtmlDocument past(frames(kMaxNamedFrames + 1, 1), nullptr, QUrl());
    EXPECT_EQ(past.refusal(), HtmlDocument::Refusal::TooManyFrames);
    EXPECT_TRUE(past.frameNames().isEmpty());
    EXPECT_EQ(past.form(QStringLiteral("f")), nullptr);
}

// Holds each build on its worker until the test lets it go on.
class GateBuilder : public PageBuilder {
public:
    // Installs itself as the page builder for its lifetime, and the destructor removes it again.
    GateBuilder() { SetPageBuilder(this); }
    ~GateBuilder() override { SetPageBuilder(nullptr); }
    std::unique_ptr<HtmlDocument> build(const PageSource& page, Browser* owner,
                                        const std::atomic<bool>& cancelled) override {
        // Signals that a build began, then waits up to 60 s for go. If the wait times out it
        // returns no document instead of building, and it always signals left.
        entered.release();
        const bool let = go.try_acquire_for(std::chrono::seconds(60));
        auto document = let ? PageBuilder::build(page, owner, cancelled) : nullptr;
        left.release();
        return document;
    }
    // Lets one build go on once it has begun, and waits for its end.
    bool pass() {
        // Each step waits at most 60 s, so a build that never starts or never ends fails the test
        // instead of hanging it.
        if (!entered.try_acquire_for(std::chrono::seconds(60)))
            return false;
        go.release();
        return left.try_acquire_for(std::chrono::seconds(60));
    }
    std::binary_semaphore entered{0}, go{0}, left{0};
};

TEST(PendingPageTest, TheDocumentComesBackOnTheAskingThreadUnlessCancelled) {
    GateBuilder gate;
    QObject context;
    const PageSource page{"<form name=f><input type=hidden name=h value=1></form>", "text/html; charset=utf-8", QUrl()};

    std::unique_ptr<HtmlDocument> got;
    QThread* on = nullptr;
    // The callback is expected on the thread that called Start, through the context object, not on
    // the build worker.
    auto pending = PendingPage::Start(page, nullptr, &context, [&](std::unique_ptr<HtmlDocument> d) {
        got = std::move(d);
        on = QThread::currentThread();
    });
    ASSERT_TRUE(gate.pass());
    EXPECT_TRUE(WaitUntil([&] { return got != nullptr; }, 60'000, 5));
    EXPECT_EQ(on, QThread::currentThread());
    ASSERT_NE(got, nullptr);
    EXPECT_NE(got->form(QStringLiteral("f")), nullptr);

    // Called off while it is built, or once it is built but before it came back:
    // it never comes back.
    for (const bool built : {false, true}) {
        SCOPED_TRACE(built ? "after the build" : "during the build");
        bool called = false;
        pending = PendingPage::Start(page, nullptr, &context, [&](std::unique_ptr<HtmlDocument>) { called = true; });
        if (built) {
            ASSERT_TRUE(gate.pass());
            pending->cancel();
        } else {
            // Cancels while the build is held inside the gate, then lets the build finish and
            // waits for it to leave.
            ASSERT_TRUE(gate.entered.try_acquire_for(std::chrono::seconds(60)));
            pending->cancel();
            gate.go.release();
            ASSERT_TRUE(gate.left.try_acquire_for(std::chrono::seconds(60)));
        }
        // Runs the event loop repeatedly so that any queued delivery would have run before the
        // check.
        for (int i = 0; i < 20; ++i)
            DoEvents();
        EXPECT_FALSE(called);
    }
}

TEST(BrowserTest, AboutBlankAndRefusedAddresses) {
    BrowserGroup group;
    group.setAllowedOrigins({QUrl(QStringLiteral("https://127.0.0.1:9443"))});
    HeadlessBrowser b(group);
    // about:blank completes at once, without going busy, and leaves an empty body.
    b.navigate(QStringLiteral("about:blank"), 14, QString(), QByteArray(), QString());
    EXPECT_EQ(b.readyState(), READYSTATE_COMPLETE);
    EXPECT_FALSE(b.busy());
    EXPECT_EQ(b.locationUrl(), QStringLiteral("about:blank"));
    EXPECT_EQ(b.document().bodyText(), QString());

    // http, another port, another host, credentials in the address: never reached.
    for (const char* url : {"http://127.0.0.1:9443/", "https://127.0.0.1:9444/", "https://127.0.0.2:9443/",
                            "https://u:p@127.0.0.1:9443/", "file:///etc/passwd"}) {
        b.navigate(QString::fromLatin1(url), 14, QString(), QByteArray(), QString());
        EXPECT_EQ(b.readyState(), READYSTATE_COMPLETE) << url;
        EXPECT_EQ(b.failure(), LoadFailure::Refused) << url;
        EXPECT_TRUE(b.document().bodyText().contains(QStringLiteral("ページを表示できません"))) << url;
    }
    // Paths on an allowed origin are accepted.
    EXPECT_TRUE(group.isAllowed(QUrl(QStringLiteral("https://127.0.0.1:9443/pw_080_i.cgi"))));
}

TEST(BrowserTest, ClickingASubmitButtonSubmitsItsForm) {
    BrowserGroup group;  // nothing allowed: every navigation stops at its address
    HeadlessBrowser b(group);
    const auto doc = ParseHtml(QStringLiteral(
        "<body><form name=f method=get action='https://site.invalid/find'>"
        "<input type=hidden name=h value='日'><input type=text name=t value='a b'>"
        "<input type=checkbox name=c value=1><input type=checkbox name=d value=2 checked>"
        "<input type=submit name=go value=OK><input type=submit name=other value=NO></form></body>"), &b);
    for (Element* e : doc->form(QStringLiteral("f"))->elements())
        if (e->name() == QLatin1String("go"))
            e->click();
    EXPECT_EQ(b.failure(), LoadFailure::Refused);
    // The form is sent with GET as a query. The hidden value is in CP932, the unchecked checkbox c
    // is left out, and only the clicked submit's name=value is added. The address is recorded even
    // though the group refuses it.
    EXPECT_EQ(b.locationUrl(), QStringLiteral("https://site.invalid/find?h=%93%FA&t=a+b&d=2&go=OK"));
}

TEST(BrowserTest, NamedWindowsAndTheNewWindowRequest) {
    BrowserGroup group;
    HeadlessBrowser first(group), second(group);
    int asked = 0;
    // The handler picks the window that will carry the target name, and the group then records it
    // under that name.
    first.onNewWindow = [&](NewWindowRequest& r) {
        ++asked;
        r.newWindow = &second;
    };
    first.navigate(QStringLiteral("about:blank"), 0, QStringLiteral("W"), QByteArray(), QString());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(group.findWindow(QStringLiteral("W")), &second);
    // The name is taken now: nothing more is asked.
    first.navigate(QStringLiteral("about:blank"), 0, QStringLiteral("W"), QByteArray(), QString());
    EXPECT_EQ(asked, 1);
    group.forgetNames();
    EXPECT_EQ(group.findWindow(QStringLiteral("W")), nullptr);
    // Without a handler the new window is cancelled.
    second.navigate(QStringLiteral("about:blank"), 0, QStringLiteral("X"), QByteArray(), QString());
    EXPECT_EQ(group.findWindow(QStringLiteral("X")), nullptr);
}

}  // namespace
}  // namespace koravel::web
