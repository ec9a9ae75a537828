#pragma once

#include "platform/web/Browser.h"

#include <QStringList>
#include <QUrl>
#include <memory>

namespace koravel::web {

// The site's pages take a few milliseconds to parse; a page that keeps the
// parser longer than this (real time: it bounds work on the window's thread,
// not a wait) is refused, so that no page holds the window still.
inline constexpr int kParseTimeLimitMs = 1000;
// The site's pages nest some twenty elements deep; the document model's walks
// recurse, so a deeper page is refused.
inline constexpr int kMaxNesting = 400;

class PageModel;

// A page parsed by gumbo into the document model, within the limits above.
// Its controls submit through `owner`, addresses resolve against `base`.
class HtmlDocument : public Document {
public:
    HtmlDocument(const QString& html, Browser* owner, const QUrl& base);
    ~HtmlDocument() override;

    Form* form(const QString& name) const override;
    QString bodyText() const override;
    QString bodyHtml() const override;
    // The names of the page's frames, in document order.
    QStringList frameNames() const;
    // The page went past the parser's time, memory or nesting limit; the
    // document is empty.
    bool refused() const;

private:
    std::unique_ptr<PageModel> page_;
};

}  // namespace koravel::web
