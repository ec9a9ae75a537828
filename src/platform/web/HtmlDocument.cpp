/*
 * Parses an HTML page with gumbo into the Document model the browsers expose. PageModel runs the
 * parse in an Arena that caps memory and time, and refuses pages nested too deep. It then copies
 * gumbo's tree into its own Node tree, indexes forms, controls and named frames, and extracts the
 * body's text and markup, all under one Budget whose cancel flag can stop each walk.
 * PendingPage::Start builds a page on a shared pool and hands it back through a queued call to the
 * context's thread, and DisposeDocument frees documents on the same pool.
 */
#include "platform/web/HtmlDocument.h"

#include "platform/Replaceable.h"
#include "platform/text/Cp932.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <functional>
#include <gumbo.h>

namespace koravel::web {

namespace {

// Memory gumbo may take for one page. It takes some tens of bytes for each
// byte of a page of tiny elements: a page at the page limit needs well under
// a quarter of this.
constexpr size_t kParseMemoryLimit = 256u * 1024 * 1024;

using Steady = std::chrono::steady_clock;

// The parser's time for one page, and the flag that calls the whole build off.
// The walks over our own tree after the parse are linear in the page, which
// the page limit bounds; they only look at the flag.
struct Budget {
    // The clock starts when the Budget is made, which PageModel does just before the parse.
    Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(kParseTimeLimitMs);
    const std::atomic<bool>* cancelled = nullptr;
    // Counted by cancelledAfterStep, which reads the flag only when the count is a multiple of
    // 256.
    unsigned steps = 0;

    bool isCancelled() const { return cancelled && cancelled->load(std::memory_order_relaxed); }
    // For the parser: called off, or out of time.
    bool over() const { return isCancelled() || Steady::now() > deadline; }
    // For the walks, every few hundred steps: called off.
    bool cancelledAfterStep() { return (++steps & 255) == 0 && isCancelled(); }
};

// Thrown out of the walks over our own tree: the parse ran out of time, the
// build was called off, or the page names too many frames.
struct Spent {};
struct TooManyFrames {};

// Gumbo's allocations for one parse. Past the budget or the memory limit the
// parse is left by a jump out of the allocator (gumbo is plain C: nothing
// there needs unwinding) and everything it took is freed here.
struct Arena {
    // Each allocation is preceded by this header, which links it into the ring so the arena can
    // free whatever gumbo leaves behind.
    struct Block {
        Block* prev;
        Block* next;
        size_t size;
        size_t pad;  // keeps what follows aligned for any type
    };
    // The ring is a sentinel: in an empty arena it points at itself.
    Block ring{&ring, &ring, 0, 0};
    // Bytes handed out and not yet released. This never exceeds kParseMemoryLimit.
    size_t live = 0;
    const Budget& budget;
    std::jmp_buf escape;
    GumboOptions options{};
    const char* text = nullptr;
    size_t length = 0;

    explicit Arena(const Budget& b) : budget(b) {}
    ~Arena() {
        // Frees every block still on the ring, gumbo's output tree included, so the tree ends with
        // the arena.
        while (ring.next != &ring) {
            Block* b = ring.next;
            ring.next = b->next;
            std::free(b);
        }
    }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    static void* allocate(void* self, size_t size) {
        auto& a = *static_cast<Arena*>(self);
        // The test is written as size > limit - live so that a huge request cannot overflow. Since
        // live never passes the limit, the subtraction cannot wrap. Time and the cancel flag are
        // checked here too, but only as often as gumbo allocates.
        if (size > kParseMemoryLimit - a.live || a.budget.over())
            std::longjmp(a.escape, 1);
        auto* b = static_cast<Block*>(std::malloc(sizeof(Block) + size));
        if (!b)
            std::longjmp(a.escape, 1);
        b->size = size;
        // Each new block goes right after the sentinel, and the caller gets the memory just past
        // its header.
        b->prev = &a.ring;
        b->next = a.ring.next;
        a.ring.next->prev = b;
        a.ring.next = b;
        a.live += size;
        return b + 1;
    }
    static void release(void* self, void* p) {
        if (!p)
            return;
        auto& a = *static_cast<Arena*>(self);
        // Steps back over the header that allocate put in front, takes the block off the ring and
        // subtracts its size from live.
        Block* b = static_cast<Block*>(p) - 1;
        b->prev->next = b->next;
        b->next->prev = b->prev;
        a.live -= b->size;
        std::free(b);
    }
};

// Gumbo's tree of `utf8`, or nullptr when the parse went past a limit. The
// tree lives in `arena`.
GumboOutput* parseWithin(Arena& arena, const QByteArray& utf8) {
    arena.options = kGumboDefaultOptions;
    arena.options.allocator = &Arena::allocate;
    arena.options.deallocator = &Arena::release;
    arena.options.userdata = &arena;
    arena.options.max_errors = 0;  // the parse errors are not used
    arena.text = utf8.constData();
    arena.length = size_t(utf8.size());
    // Only this survives the jump; everything else the parse needs is in the arena.
    Arena* volatile self = &arena;
    // setjmp returns 0 on the first pass. A longjmp from allocate comes back here with 1, the
    // parse is abandoned, and its memory is left to the arena's destructor.
    if (setjmp(arena.escape) != 0)
        return nullptr;
    return gumbo_parse_with_options(&self->options, self->text, self->length);
}

// True when no element lies deeper than the nesting limit (walked without recursion).
bool withinNesting(const GumboNode* root, Budget& budget) {
    // Each node carries its depth on an explicit stack, so a deep page cannot exhaust this
    // thread's stack here. The recursive walks that follow depend on this check.
    std::vector<std::pair<const GumboNode*, int>> stack{{root, 0}};
    while (!stack.empty()) {
        if (budget.cancelledAfterStep())
            throw Spent();
        const auto [node, depth] = stack.back();
        stack.pop_back();
        // The document node is depth 0. One node deeper than kMaxNesting fails the whole page.
        if (depth > kMaxNesting)
            return false;
        // Only element, template and document nodes have children to push.
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        const GumboVector& children =
            node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            stack.push_back({static_cast<const GumboNode*>(children.data[i]), depth + 1});
    }
    return true;
}

// The lower-case names of gumbo's known tags, made once and shared by every
// node that carries one.
const QString& knownTagName(GumboTag tag) {
    // Entry t holds the name of tag t for every tag before GUMBO_TAG_UNKNOWN, and convert passes
    // only such tags. The list is made on the first call, and C++ guards that first call across
    // threads.
    static const QList<QString> names = [] {
        QList<QString> all;
        for (int t = 0; t < GUMBO_TAG_UNKNOWN; ++t)
            all << QString::fromLatin1(gumbo_normalized_tagname(GumboTag(t)));
        return all;
    }();
    return names[tag];
}

// One node of the copy of gumbo's tree: either text, or an element with its lower-case tag, its
// attributes in source order and its owned children. parent is a plain back pointer.
struct Node {
    bool isText = false;
    GumboTag id = GUMBO_TAG_UNKNOWN;  // elements
    QString text;   // text nodes
    QString tag;    // lower case
    QList<std::pair<QString, QString>> attrs;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;

    // Returns the first attribute of that lower-case name, and an empty string when there is none.
    QString attr(const QString& name) const {
        for (const auto& [n, v] : attrs)
            if (n == name)
                return v;
        return QString();
    }
    bool hasAttr(const QString& name) const {
        for (const auto& a : attrs)
            if (a.first == name)
                return true;
        return false;
    }
    // Text nodes never match a tag.
    bool is(GumboTag t) const { return !isText && id == t; }
};

QString fromUtf8(const char* s, size_t n) { return QString::fromUtf8(s, qsizetype(n)); }

std::unique_ptr<Node> convert(const GumboNode* g, Node* parent, Budget& budget) {
    // Each node counts as one step, so a large page can be called off while it is being copied.
    if (budget.cancelledAfterStep())
        throw Spent();
    auto node = std::make_unique<Node>();
    node->parent = parent;
    switch (g->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        node->isText = true;
        // Whitespace and CDATA nodes become text nodes like any other text.
        node->text = QString::fromUtf8(g->v.text.text);
        return node;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const GumboElement& e = g->v.element;
        node->id = e.tag;
        // A tag gumbo does not know keeps its own name, taken from the source and lower-cased,
        // with id GUMBO_TAG_UNKNOWN, so is() never mistakes it for a known tag.
        if (e.tag == GUMBO_TAG_UNKNOWN || e.tag == GUMBO_TAG_LAST) {
            node->id = GUMBO_TAG_UNKNOWN;
            GumboStringPiece piece = e.original_tag;
            gumbo_tag_from_original_text(&piece);
            node->tag = fromUtf8(piece.data, piece.length).toLower();
        } else {
            node->tag = knownTagName(e.tag);
        }
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
            // Attribute names are lower-cased here, and attr() and hasAttr() rely on that.
            node->attrs.append({QString::fromUtf8(a->name).toLower(), QString::fromUtf8(a->value)});
        }
        node->children.reserve(e.children.length);
        for (unsigned i = 0; i < e.children.length; ++i)
            if (auto child = convert(static_cast<const GumboNode*>(e.children.data[i]), node.get(), budget))
                node->children.push_back(std::move(child));
        return node;
    }
    default:
        return nullptr;  // comments and the document node's doctype
    }
}

// In the body text, these elements end with a line break.
bool isBlock(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_TABLE: case GUMBO_TAG_TR: case GUMBO_TAG_LI:
    case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
    case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_FORM: case GUMBO_TAG_CENTER:
    case GUMBO_TAG_PRE: case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_DL: case GUMBO_TAG_DT: case GUMBO_TAG_DD:
    case GUMBO_TAG_HR:
        return true;
    default:
        return false;
    }
}

bool isVoid(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BR: case GUMBO_TAG_COL: case GUMBO_TAG_EMBED:
    case GUMBO_TAG_HR: case GUMBO_TAG_IMG: case GUMBO_TAG_INPUT: case GUMBO_TAG_LINK: case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

// Script, style and noscript add nothing. BR adds a line break, each cell adds a tab after its
// content, and each block adds a line break unless the text already ends in one. For example,
// "<tr><td>a</td><td>b</td></tr>" gives "a\tb\t\n".
void appendText(const Node& n, QString& out, Budget& budget) {
    if (budget.cancelledAfterStep())
        throw Spent();
    if (n.isText) {
        QString t = n.text;
        t.replace(QChar(0x00a0), QLatin1Char(' '));
        out += t;
        return;
    }
    if (n.id == GUMBO_TAG_SCRIPT || n.id == GUMBO_TAG_STYLE || n.id == GUMBO_TAG_NOSCRIPT)
        return;
    if (n.id == GUMBO_TAG_BR)
        out += QLatin1Char('\n');
    for (const auto& c : n.children)
        appendText(*c, out, budget);
    if (n.id == GUMBO_TAG_TD || n.id == GUMBO_TAG_TH)
        out += QLatin1Char('\t');
    else if (isBlock(n.id) && !out.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n');
}

QString escaped(const QString& s, bool attribute) {
    // toHtmlEscaped escapes &, <, > and the double quote. In text, the quote is put back because
    // only attribute values are written in quotes.
    QString out = s.toHtmlEscaped();
    if (!attribute)
        out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    return out;
}

void appendHtml(const Node& n, QString& out, Budget& budget) {
    if (budget.cancelledAfterStep())
        throw Spent();
    if (n.isText) {
        // Script and style text is written raw, as the parser kept it, so escaping does not change
        // the code.
        const bool raw = n.parent && (n.parent->is(GUMBO_TAG_SCRIPT) || n.parent->is(GUMBO_TAG_STYLE));
        out += raw ? n.text : escaped(n.text, false);
        return;
    }
    out += QLatin1Char('<') + n.tag;
    for (const auto& [name, value] : n.attrs)
        out += QLatin1Char(' ') + name + QStringLiteral("=\"") + escaped(value, true) + QLatin1Char('"');
    out += QLatin1Char('>');
    // Void elements get no closing tag.
    if (isVoid(n.id))
        return;
    for (const auto& c : n.children)
        appendHtml(*c, out, budget);
    out += QStringLiteral("</") + n.tag + QLatin1Char('>');
}

// Returns the first BODY in a depth-first walk, or nullptr when there is none.
const Node* findBody(const Node* n) {
    if (!n || n->isText)
        return nullptr;
    if (n->id == GUMBO_TAG_BODY)
        return n;
    for (const auto& c : n->children)
        if (const Node* hit = findBody(c.get()))
            return hit;
    return nullptr;
}

}  // namespace

class PageModel;
class HtmlForm;

class HtmlElement : public Element {
public:
    // An HtmlElement holds references into its PageModel's tree, so it lives only as long as that
    // PageModel.
    HtmlElement(PageModel& doc, Node& node, HtmlForm* form) : doc_(doc), node_(node), form_(form) {}
    QString tagName() const override { return node_.tag.toUpper(); }
    QString type() const override { return node_.attr(QStringLiteral("type")); }
    QString name() const override { return node_.attr(QStringLiteral("name")); }
    QString value() const override;
    void click() override;
    Node& node() const { return node_; }

private:
    PageModel& doc_;
    Node& node_;
    HtmlForm* form_;  // the form it belongs to, nullptr for none
};

class HtmlForm : public Form {
public:
    explicit HtmlForm(Node& node) : node_(node) {}
    QString name() const override { return node_.attr(QStringLiteral("name")); }
    QList<Element*> elements() const override { return elements_; }
    Node& node() const { return node_; }
    // Holds the form's controls in document order. The HtmlElements are owned by PageModel, and
    // the list is public so that index can fill it and click can read it.
    QList<Element*> elements_;

private:
    Node& node_;
};

// The parsed page behind an HtmlDocument, with its forms, controls, frames and
// texts, all made when it is built.
class PageModel {
public:
    using Refusal = HtmlDocument::Refusal;

    // The whole build runs here: parse, nesting check and copy, then index, then the body's text
    // and markup.
    PageModel(const QString& html, Browser* owner, const QUrl& base, const std::atomic<bool>* cancelled)
        : owner_(owner), base_(base) {
        Budget budget;
        budget.cancelled = cancelled;
        try {
            {
                // Declared before the arena so that it outlives it. The arena and gumbo's tree end
                // at this block's close, once the copy is made.
                const QByteArray utf8 = html.toUtf8();  // the tree points into it
                Arena arena(budget);
                const GumboOutput* out = parseWithin(arena, utf8);
                if (!out)
                    throw Spent();
                // A page nested too deep is refused before any copy is made, so every list stays
                // empty.
                if (!withinNesting(out->document, budget)) {
                    refusal_ = Refusal::TooComplex;
                    return;
                }
                root_ = convert(out->root, nullptr, budget);
            }
            if (root_)
                index(*root_, nullptr, budget);
            if (const Node* body = findBody(root_.get()))
                for (const auto& c : body->children) {
                    appendText(*c, text_, budget);
                    appendHtml(*c, html_, budget);
                }
        } catch (const Spent&) {
            // Spent comes from a time or memory limit or from the cancel flag, and the flag tells
            // which.
            empty(budget.isCancelled() ? Refusal::Cancelled : Refusal::TooComplex);
        } catch (const TooManyFrames&) {
            empty(Refusal::TooManyFrames);
        }
    }

    Refusal refusal() const { return refusal_; }
    Form* form(const QString& name) const { return byName_.value(name, nullptr); }
    const QString& bodyText() const { return text_; }
    const QString& bodyHtml() const { return html_; }
    const QStringList& frameNames() const { return frames_; }
    Browser* owner() const { return owner_; }
    const QUrl& base() const { return base_; }

private:
    // A refused page reads as empty: no forms, controls, frames or text.
    void empty(Refusal why) {
        refusal_ = why;
        byName_.clear();
        elements_.clear();
        forms_.clear();
        frames_.clear();
        frameSet_.clear();
        text_.clear();
        html_.clear();
        root_.reset();
    }

    void index(Node& n, HtmlForm* enclosing, Budget& budget) {
        if (budget.cancelledAfterStep())
            throw Spent();
        if (n.isText)
            return;
        // A nested form becomes the enclosing form for everything below it.
        if (n.id == GUMBO_TAG_FORM) {
            forms_.push_back(std::make_unique<HtmlForm>(n));
            enclosing = forms_.back().get();
            const QString name = enclosing->name();
            // Only the first form of each name can be found through form(); later ones of that
            // name are still indexed.
            if (!byName_.contains(name))
                byName_.insert(name, enclosing);
        } else if ((n.id == GUMBO_TAG_IFRAME || n.id == GUMBO_TAG_FRAME) && !n.attr(QStringLiteral("name")).isEmpty()) {
            const QString name = n.attr(QStringLiteral("name"));
            // Each distinct frame name counts once, and one more distinct name past
            // kMaxNamedFrames stops the build with TooManyFrames.
            if (!frameSet_.contains(name)) {
                if (frames_.size() >= kMaxNamedFrames)
                    throw TooManyFrames();
                frameSet_.insert(name);
                frames_ << name;
            }
        } else if (n.id == GUMBO_TAG_INPUT || n.id == GUMBO_TAG_SELECT || n.id == GUMBO_TAG_TEXTAREA ||
                   n.id == GUMBO_TAG_BUTTON) {
            HtmlForm* owner = enclosing;
            // A form opened inside a table is left empty by the parser and its
            // controls follow it: they still belong to it.
            if (!owner && !forms_.empty() && forms_.back()->node().children.empty())
                owner = forms_.back().get();
            // Every control gets an HtmlElement owned here, even when it belongs to no form.
            elements_.push_back(std::make_unique<HtmlElement>(*this, n, owner));
            if (owner)
                owner->elements_.append(elements_.back().get());
        }
        for (const auto& c : n.children)
            index(*c, enclosing, budget);
    }

    Browser* owner_;
    QUrl base_;
    std::unique_ptr<Node> root_;
    std::vector<std::unique_ptr<HtmlForm>> forms_;
    QHash<QString, HtmlForm*> byName_;  // the first form of each name
    std::vector<std::unique_ptr<HtmlElement>> elements_;
    QStringList frames_;
    QSet<QString> frameSet_;
    QString text_, html_;
    Refusal refusal_ = Refusal::None;
};

QString HtmlElement::value() const {
    // For a textarea, its direct text children are joined as written.
    if (node_.tag == QLatin1String("textarea")) {
        QString t;
        for (const auto& c : node_.children)
            if (c->isText)
                t += c->text;
        return t;
    }
    if (node_.tag == QLatin1String("select")) {
        // Searches depth-first in document order. The first option marked selected wins, and
        // otherwise the first option. Its value attribute is returned, or else its direct text,
        // trimmed.
        const Node* first = nullptr;
        std::function<const Node*(const Node&)> walk = [&](const Node& n) -> const Node* {
            for (const auto& c : n.children) {
                if (c->isText)
                    continue;
                if (c->tag == QLatin1String("option")) {
                    if (!first)
                        first = c.get();
                    if (c->hasAttr(QStringLiteral("selected")))
                        return c.get();
                }
                if (const Node* hit = walk(*c))
                    return hit;
            }
            return nullptr;
        };
        const Node* chosen = walk(node_);
        if (!chosen)
            chosen = first;
        if (!chosen)
            return QString();
        if (chosen->hasAttr(QStringLiteral("value")))
            return chosen->attr(QStringLiteral("value"));
        QString t;
        for (const auto& c : chosen->children)
            if (c->isText)
                t += c->text;
        return t.trimmed();
    }
    // Other controls report the value attribute as the page wrote it, so an input with value="x"
    // gives "x".
    return node_.attr(QStringLiteral("value"));
}

// Builds the form data and navigates the owning browser. An element of a page parsed without an
// owner, an element outside any form, or a control that does not submit does nothing.
void HtmlElement::click() {
    Browser* browser = doc_.owner();
    if (!browser)
        return;
    const QString tag = node_.tag;
    const QString kind = type().toLower();
    // A BUTTON with no type attribute submits.
    const bool submits = (tag == QLatin1String("input") && (kind == QLatin1String("submit") || kind == QLatin1String("image"))) ||
                         (tag == QLatin1String("button") && (kind.isEmpty() || kind == QLatin1String("submit")));
    if (!submits)
        return;
    HtmlForm* form = form_;
    if (!form)
        return;
    FormPairs pairs;
    for (Element* e : form->elements_) {
        auto* el = static_cast<HtmlElement*>(e);
        const QString n = el->name();
        // Unnamed and disabled controls send nothing.
        if (n.isEmpty() || el->node().hasAttr(QStringLiteral("disabled")))
            continue;
        const QString t = el->type().toLower();
        if (el->node().tag == QLatin1String("input")) {
            if (t == QLatin1String("submit") || t == QLatin1String("image") || t == QLatin1String("button") ||
                t == QLatin1String("reset")) {
                // Of all the buttons, only the one clicked sends its name and value.
                if (el == this)
                    pairs.append({n, el->value()});
                continue;
            }
            // Unchecked checkboxes and radio buttons are left out, and so are file inputs.
            if ((t == QLatin1String("checkbox") || t == QLatin1String("radio")) &&
                !el->node().hasAttr(QStringLiteral("checked")))
                continue;
            if (t == QLatin1String("file"))
                continue;
        } else if (el->node().tag == QLatin1String("button")) {
            if (el == this)
                pairs.append({n, el->value()});
            continue;
        }
        // For example, a text input a="x y", an unchecked checkbox and a clicked submit go="OK"
        // give "a=x+y&go=OK".
        pairs.append({n, el->value()});
    }
    // The action resolves against the page's base address, and an empty action gives the base
    // itself.
    const QUrl action = doc_.base().resolved(QUrl(form->node().attr(QStringLiteral("action"))));
    const QString target = form->node().attr(QStringLiteral("target"));
    if (form->node().attr(QStringLiteral("method")).compare(QLatin1String("post"), Qt::CaseInsensitive) == 0) {
        browser->navigate(action.toString(), 0, target, EncodeFormData(pairs),
                          QStringLiteral("Content-type: application/x-www-form-urlencoded\r\n"));
    } else {
        QUrl url = action;
        // For GET, the encoded pairs replace any query the action had.
        url.setQuery(QString::fromLatin1(EncodeFormData(pairs)), QUrl::StrictMode);
        browser->navigate(url.toString(QUrl::FullyEncoded), 0, target, QByteArray(), QString());
    }
}

// The whole parse and index run inside this constructor, on whichever thread makes the document.
HtmlDocument::HtmlDocument(const QString& html, Browser* owner, const QUrl& base, const std::atomic<bool>* cancelled)
    : page_(std::make_unique<PageModel>(html, owner, base, cancelled)) {}

HtmlDocument::~HtmlDocument() = default;

Form* HtmlDocument::form(const QString& name) const { return page_->form(name); }
QString HtmlDocument::bodyText() const { return page_->bodyText(); }
QString HtmlDocument::bodyHtml() const { return page_->bodyHtml(); }
QStringList HtmlDocument::frameNames() const { return page_->frameNames(); }
HtmlDocument::Refusal HtmlDocument::refusal() const { return page_->refusal(); }

std::unique_ptr<Document> ParseHtml(const QString& html, Browser* owner) {
    return std::make_unique<HtmlDocument>(html, owner, QUrl());
}

// ---------------------------------------------------------------------------
// Building off the window's thread

namespace {

QString decodePage(const QByteArray& bytes, const QByteArray& contentType) {
    // The charset is whatever follows "charset=" up to the end of the header, so "text/html;
    // charset=UTF-8" gives "utf-8".
    QByteArray charset = contentType.toLower();
    const qsizetype at = charset.indexOf("charset=");
    charset = at >= 0 ? charset.mid(at + 8).trimmed() : QByteArray();
    if (charset.isEmpty()) {
        // Without one in the header, the first 2048 bytes are searched, and the 12 bytes after
        // "charset=" are enough to match "utf-8" with or without a quote.
        const QByteArray head = bytes.left(2048).toLower();
        const qsizetype meta = head.indexOf("charset=");
        if (meta >= 0)
            charset = head.mid(meta + 8, 12);
    }
    // Any other charset, or none, is read as CP932.
    if (charset.startsWith("utf-8") || charset.startsWith("\"utf-8"))
        return QString::fromUtf8(bytes);
    return FromCp932(bytes);  // the site's code page
}

// The threads that build and free documents. What a build uses is made before
// the pool, so that it outlives the pool, whose end waits for the builds.
QThreadPool& pagePool() {
    static QThreadPool& pool = []() -> QThreadPool& {
        // Makes knownTagName's list before the pool, so the list is destroyed after the pool.
        knownTagName(GUMBO_TAG_HTML);
        static QThreadPool threads;
        // The document's walks recurse down to the nesting limit.
        threads.setStackSize(8u * 1024 * 1024);
        return threads;
    }();
    return pool;
}

}  // namespace

std::unique_ptr<HtmlDocument> BuildPage(const PageSource& page, Browser* owner, const std::atomic<bool>* cancelled) {
    return std::make_unique<HtmlDocument>(decodePage(page.bytes, page.contentType), owner, page.url, cancelled);
}

PageBuilder& ThePageBuilder() {
    static PageBuilder real;
    return Replaceable<PageBuilder>::Use(real);
}

void SetPageBuilder(PageBuilder* builder) { Replaceable<PageBuilder>::Set(builder); }

std::shared_ptr<PendingPage> PendingPage::Start(const PageSource& page, Browser* owner, QObject* context, Done done) {
    auto pending = std::make_shared<PendingPage>();
    PageBuilder* builder = &ThePageBuilder();
    // The task holds pending, so the shared state outlives the browser dropping its pointer.
    pagePool().start([pending, page, owner, context, builder, done = std::move(done)] {
        std::unique_ptr<HtmlDocument> built = builder->build(page, owner, pending->cancelled_);
        const std::lock_guard<std::mutex> hold(pending->lock_);
        // Checked under the lock. If cancel set the flag first, the document is dropped here; if
        // cancel comes later, it takes built_ itself.
        if (pending->cancelled_)
            return;  // freed here, on this thread
        pending->built_ = std::move(built);
        // Under the lock: `context` cancels before it goes, so it is still there.
        QMetaObject::invokeMethod(
            context,
            [pending, done] {
                std::unique_ptr<HtmlDocument> document;
                {
                    // When cancel has run after the call was queued, built_ is empty and done is
                    // not called.
                    const std::lock_guard<std::mutex> hold(pending->lock_);
                    document = std::move(pending->built_);
                }
                if (document)
                    done(std::move(document));
            },
            Qt::QueuedConnection);
    });
    return pending;
}

// A document built but not yet taken is freed on the pool, and the queued call then finds nothing.
void PendingPage::cancel() {
    std::unique_ptr<HtmlDocument> built;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        cancelled_ = true;
        built = std::move(built_);
    }
    DisposeDocument(std::move(built));
}

// A null document does nothing. Otherwise the delete runs on the pool, off the caller's thread.
void DisposeDocument(std::unique_ptr<Document> document) {
    if (!document)
        return;
    Document* doomed = document.release();
    pagePool().start([doomed] { delete doomed; });
}

}  // namespace koravel::web
