// bench_pages: how long a page of the betting site takes to become a document
// (on the worker thread that builds it): a page of dense table rows with
// forms at the page limit and at a tenth of it, and the hostile pages the parser
// refuses (200,000 nested elements, 200,000 unclosed formatting elements).
//
// Each timing is the best of its runs. The last line is
//   page at the limit parsed S   (seconds)
#include "platform/sys/Usage.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/HttpExchange.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace koravel::web;

namespace {

constexpr int kRuns = 5;

QString rows(qint64 bytes) {
    QString page = QStringLiteral("<html><body><form name=\"s\"><table>");
    for (int i = 0; page.size() < bytes; ++i)  // nearly all ASCII: about a byte a character
        page += QStringLiteral("<tr><td class=\"k\">%1 締切 10:45</td><td><input type=\"hidden\" name=\"h%1\" "
                               "value=\"%1\"></td></tr>\n")
                    .arg(i);
    return page + QStringLiteral("</table></form></body></html>");
}

QString repeated(const QString& open, int times) {
    QString page = QStringLiteral("<html><body>");
    for (int i = 0; i < times; ++i)
        page += open.contains(QLatin1String("%1")) ? open.arg(i) : open;
    return page;
}

double best(const QString& html, bool& refused) {
    double seconds = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const HtmlDocument doc(html, nullptr, QUrl());
        seconds = std::min(seconds, t.nsecsElapsed() / 1e9);
        refused = doc.refused();
    }
    return seconds;
}

const char kUsage[] =
    "usage: bench_pages\n"
    "Times betting-site pages parsed into the document model, at the page limit, at a tenth of\n"
    "it and hostile.\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    QCoreApplication app(argc, argv);
    struct Page {
        const char* name;
        QString html;
    };
    const Page pages[] = {
        {"rows, a tenth of the page limit", rows(kPageLimit / 10)},
        {"nested 200,000 deep", repeated(QStringLiteral("<div>"), 200000)},
        {"200,000 unclosed <b>", repeated(QStringLiteral("<b id=%1>x"), 200000)},
        {"rows at the page limit", rows(kPageLimit)},
    };
    double last = 0;
    for (const Page& p : pages) {
        bool refused = false;
        last = best(p.html, refused);
        std::printf("%-34s %8.3f s  %s\n", p.name, last, refused ? "refused" : "parsed");
    }
    std::printf("page at the limit parsed %.3f\n", last);
    return 0;
}
