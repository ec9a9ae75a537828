#pragma once

#include "platform/web/Browser.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace koravel::web {

// The site's pages take a few milliseconds to parse; a page that keeps the
// parser longer than this (real time on the thread that builds it) is refused,
// so that no page holds its builder and the parser's memory for long.
inline constexpr int kParseTimeLimitMs = 1000;
// The site's pages nest some twenty elements deep; the document model's walks
// recurse, so a deeper page is refused.
inline constexpr int kMaxNesting = 400;
// The site's pages name one frame at most, and each name becomes a browser of
// its own: a page that names more frames than this is refused.
inline constexpr int kMaxNamedFrames = 32;

class PageModel;

// A page parsed by gumbo into the document model, within the limits above,
// on the thread that constructs it. Its controls submit through `owner`,
// addresses resolve against `base`. The texts and indexes are made here too,
// so that reading the document later costs next to nothing.
class HtmlDocument : public Document {
public:
    enum class Refusal {
        None,
        TooComplex,     // past the time, memory or nesting limit
        TooManyFrames,  // more named frames than kMaxNamedFrames
        Cancelled,      // `cancelled` was set while it was built
    };

    // `cancelled`, where given, ends the work early once it is set.
    HtmlDocument(const QString& html, Browser* owner, const QUrl& base, const std::atomic<bool>* cancelled = nullptr);
    ~HtmlDocument() override;

    Form* form(const QString& name) const override;
    QString bodyText() const override;
    QString bodyHtml() const override;
    // The names of the page's frames, each once, in document order.
    QStringList frameNames() const;
    // Why the page was refused; a refused document is empty.
    Refusal refusal() const;
    bool refused() const { return refusal() != Refusal::None; }

private:
    std::unique_ptr<PageModel> page_;
};

// A page as the network brought it.
struct PageSource {
    QByteArray bytes;
    QByteArray contentType;  // the Content-Type header, which may name the charset
    QUrl url;
};

// Decodes the page (the header's charset, else the page's own, else the site's
// code page 932) and builds its document.
std::unique_ptr<HtmlDocument> BuildPage(const PageSource& page, Browser* owner, const std::atomic<bool>* cancelled);

// What builds the documents of pages; it is called on a worker thread, never on
// the window's. Tests put a builder of their own in its place.
class PageBuilder {
public:
    virtual ~PageBuilder() = default;
    virtual std::unique_ptr<HtmlDocument> build(const PageSource& page, Browser* owner,
                                                const std::atomic<bool>& cancelled) {
        return BuildPage(page, owner, &cancelled);
    }
};
PageBuilder& ThePageBuilder();
// Replaces the builder (tests); nullptr restores the real one.
void SetPageBuilder(PageBuilder* builder);

// One page being built on a worker thread; the finished document comes back on
// the thread of the object that asked for it.
class PendingPage {
public:
    using Done = std::function<void(std::unique_ptr<HtmlDocument>)>;
    // Starts building. `done` runs on `context`'s thread, unless the build is
    // cancelled first; `context` must cancel it before it is destroyed.
    static std::shared_ptr<PendingPage> Start(const PageSource& page, Browser* owner, QObject* context, Done done);
    // `done` will not run, and the build stops soon; what was built is freed
    // off the calling thread.
    void cancel();

private:
    std::atomic<bool> cancelled_{false};
    std::mutex lock_;
    std::unique_ptr<HtmlDocument> built_;
};

// Frees a document on a worker thread: a large one takes a while to take apart.
void DisposeDocument(std::unique_ptr<Document> document);

}  // namespace koravel::web
