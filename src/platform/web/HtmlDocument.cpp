#include "platform/web/HtmlDocument.h"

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

// Gumbo's allocations for one parse. Past the time or memory limit the parse
// is left by a jump out of the allocator (gumbo is plain C: nothing there
// needs unwinding) and everything it took is freed here.
struct Arena {
    struct Block {
        Block* prev;
        Block* next;
        size_t size;
        size_t pad;  // keeps what follows aligned for any type
    };
    Block ring{&ring, &ring, 0, 0};
    size_t live = 0;
    std::chrono::steady_clock::time_point deadline;
    std::jmp_buf escape;
    GumboOptions options{};
    const char* text = nullptr;
    size_t length = 0;

    Arena() : deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(kParseTimeLimitMs)) {}
    ~Arena() {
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
        if (size > kParseMemoryLimit - a.live || std::chrono::steady_clock::now() > a.deadline)
            std::longjmp(a.escape, 1);
        auto* b = static_cast<Block*>(std::malloc(sizeof(Block) + size));
        if (!b)
            std::longjmp(a.escape, 1);
        b->size = size;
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
    if (setjmp(arena.escape) != 0)
        return nullptr;
    return gumbo_parse_with_options(&self->options, self->text, self->length);
}

// True when no element lies deeper than the nesting limit (walked without recursion).
bool withinNesting(const GumboNode* root) {
    std::vector<std::pair<const GumboNode*, int>> stack{{root, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxNesting)
            return false;
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        const GumboVector& children =
            node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            stack.push_back({static_cast<const GumboNode*>(children.data[i]), depth + 1});
    }
    return true;
}

struct Node {
    bool isText = false;
    QString text;   // text nodes
    QString tag;    // lower case
    QList<std::pair<QString, QString>> attrs;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;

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
};

QString fromUtf8(const char* s, size_t n) { return QString::fromUtf8(s, qsizetype(n)); }

std::unique_ptr<Node> convert(const GumboNode* g, Node* parent) {
    auto node = std::make_unique<Node>();
    node->parent = parent;
    switch (g->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        node->isText = true;
        node->text = QString::fromUtf8(g->v.text.text);
        return node;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const GumboElement& e = g->v.element;
        if (e.tag == GUMBO_TAG_UNKNOWN) {
            GumboStringPiece piece = e.original_tag;
            gumbo_tag_from_original_text(&piece);
            node->tag = fromUtf8(piece.data, piece.length).toLower();
        } else {
            node->tag = QString::fromLatin1(gumbo_normalized_tagname(e.tag));
        }
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
            node->attrs.append({QString::fromUtf8(a->name).toLower(), QString::fromUtf8(a->value)});
        }
        for (unsigned i = 0; i < e.children.length; ++i)
            if (auto child = convert(static_cast<const GumboNode*>(e.children.data[i]), node.get()))
                node->children.push_back(std::move(child));
        return node;
    }
    default:
        return nullptr;  // comments and the document node's doctype
    }
}

bool isBlock(const QString& tag) {
    static const QStringList blocks{"p", "div", "table", "tr", "li", "ul", "ol", "h1", "h2", "h3", "h4", "h5",
                                    "h6", "form", "center", "pre", "blockquote", "dl", "dt", "dd", "hr"};
    return blocks.contains(tag);
}

void appendText(const Node& n, QString& out) {
    if (n.isText) {
        QString t = n.text;
        t.replace(QChar(0x00a0), QLatin1Char(' '));
        out += t;
        return;
    }
    if (n.tag == QLatin1String("script") || n.tag == QLatin1String("style") || n.tag == QLatin1String("noscript"))
        return;
    if (n.tag == QLatin1String("br"))
        out += QLatin1Char('\n');
    for (const auto& c : n.children)
        appendText(*c, out);
    if (n.tag == QLatin1String("td") || n.tag == QLatin1String("th"))
        out += QLatin1Char('\t');
    else if (isBlock(n.tag) && !out.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n');
}

QString escaped(const QString& s, bool attribute) {
    QString out = s.toHtmlEscaped();
    if (!attribute)
        out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    return out;
}

bool isVoid(const QString& tag) {
    static const QStringList voids{"area", "base", "br", "col", "embed", "hr", "img", "input",
                                   "link", "meta", "param", "source", "track", "wbr"};
    return voids.contains(tag);
}

void appendHtml(const Node& n, QString& out) {
    if (n.isText) {
        const bool raw = n.parent && (n.parent->tag == QLatin1String("script") || n.parent->tag == QLatin1String("style"));
        out += raw ? n.text : escaped(n.text, false);
        return;
    }
    out += QLatin1Char('<') + n.tag;
    for (const auto& [name, value] : n.attrs)
        out += QLatin1Char(' ') + name + QStringLiteral("=\"") + escaped(value, true) + QLatin1Char('"');
    out += QLatin1Char('>');
    if (isVoid(n.tag))
        return;
    for (const auto& c : n.children)
        appendHtml(*c, out);
    out += QStringLiteral("</") + n.tag + QLatin1Char('>');
}

}  // namespace

class PageModel;

class HtmlElement : public Element {
public:
    HtmlElement(PageModel& doc, Node& node) : doc_(doc), node_(node) {}
    QString tagName() const override { return node_.tag.toUpper(); }
    QString type() const override { return node_.attr(QStringLiteral("type")); }
    QString name() const override { return node_.attr(QStringLiteral("name")); }
    QString value() const override;
    void click() override;
    Node& node() const { return node_; }

private:
    PageModel& doc_;
    Node& node_;
};

class HtmlForm : public Form {
public:
    explicit HtmlForm(Node& node) : node_(node) {}
    QString name() const override { return node_.attr(QStringLiteral("name")); }
    QList<Element*> elements() const override { return elements_; }
    Node& node() const { return node_; }
    QList<Element*> elements_;

private:
    Node& node_;
};

// The parsed page behind an HtmlDocument.
class PageModel {
public:
    PageModel(const QString& html, Browser* owner, const QUrl& base) : owner_(owner), base_(base) {
        const QByteArray utf8 = html.toUtf8();  // the tree points into it
        Arena arena;
        const GumboOutput* out = parseWithin(arena, utf8);
        if (!out || !withinNesting(out->document)) {
            refused_ = true;
            return;
        }
        root_ = convert(out->root, nullptr);
        if (root_)
            index(*root_, nullptr);
    }

    bool refused() const { return refused_; }

    Form* form(const QString& name) const {
        for (const auto& f : forms_)
            if (f->name() == name)
                return f.get();
        return nullptr;
    }
    QString bodyText() const {
        QString out;
        if (const Node* body = find(root_.get(), QStringLiteral("body")))
            for (const auto& c : body->children)
                appendText(*c, out);
        return out;
    }
    QString bodyHtml() const {
        QString out;
        if (const Node* body = find(root_.get(), QStringLiteral("body")))
            for (const auto& c : body->children)
                appendHtml(*c, out);
        return out;
    }

    // The names of the page's frames, in document order.
    QStringList frameNames() const { return frames_; }

    Browser* owner() const { return owner_; }
    const QUrl& base() const { return base_; }
    HtmlForm* formOf(const Node& control) const {
        for (const auto& f : forms_)
            for (Element* e : f->elements_)
                if (&static_cast<HtmlElement*>(e)->node() == &control)
                    return f.get();
        return nullptr;
    }

private:
    static const Node* find(const Node* n, const QString& tag) {
        if (!n || n->isText)
            return nullptr;
        if (n->tag == tag)
            return n;
        for (const auto& c : n->children)
            if (const Node* hit = find(c.get(), tag))
                return hit;
        return nullptr;
    }

    void index(Node& n, HtmlForm* enclosing) {
        if (n.isText)
            return;
        if (n.tag == QLatin1String("form")) {
            forms_.push_back(std::make_unique<HtmlForm>(n));
            enclosing = forms_.back().get();
        } else if ((n.tag == QLatin1String("iframe") || n.tag == QLatin1String("frame")) &&
                   !n.attr(QStringLiteral("name")).isEmpty()) {
            frames_ << n.attr(QStringLiteral("name"));
        } else if (n.tag == QLatin1String("input") || n.tag == QLatin1String("select") ||
                   n.tag == QLatin1String("textarea") || n.tag == QLatin1String("button")) {
            HtmlForm* owner = enclosing;
            // A form opened inside a table is left empty by the parser and its
            // controls follow it: they still belong to it.
            if (!owner && !forms_.empty() && forms_.back()->node().children.empty())
                owner = forms_.back().get();
            elements_.push_back(std::make_unique<HtmlElement>(*this, n));
            if (owner)
                owner->elements_.append(elements_.back().get());
        }
        for (const auto& c : n.children)
            index(*c, enclosing);
    }

    Browser* owner_;
    QUrl base_;
    std::unique_ptr<Node> root_;
    std::vector<std::unique_ptr<HtmlForm>> forms_;
    std::vector<std::unique_ptr<HtmlElement>> elements_;
    QStringList frames_;
    bool refused_ = false;
};

QString HtmlElement::value() const {
    if (node_.tag == QLatin1String("textarea")) {
        QString t;
        for (const auto& c : node_.children)
            if (c->isText)
                t += c->text;
        return t;
    }
    if (node_.tag == QLatin1String("select")) {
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
    return node_.attr(QStringLiteral("value"));
}

void HtmlElement::click() {
    Browser* browser = doc_.owner();
    if (!browser)
        return;
    const QString tag = node_.tag;
    const QString kind = type().toLower();
    const bool submits = (tag == QLatin1String("input") && (kind == QLatin1String("submit") || kind == QLatin1String("image"))) ||
                         (tag == QLatin1String("button") && (kind.isEmpty() || kind == QLatin1String("submit")));
    if (!submits)
        return;
    HtmlForm* form = doc_.formOf(node_);
    if (!form)
        return;
    FormPairs pairs;
    for (Element* e : form->elements_) {
        auto* el = static_cast<HtmlElement*>(e);
        const QString n = el->name();
        if (n.isEmpty() || el->node().hasAttr(QStringLiteral("disabled")))
            continue;
        const QString t = el->type().toLower();
        if (el->node().tag == QLatin1String("input")) {
            if (t == QLatin1String("submit") || t == QLatin1String("image") || t == QLatin1String("button") ||
                t == QLatin1String("reset")) {
                if (el == this)
                    pairs.append({n, el->value()});
                continue;
            }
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
        pairs.append({n, el->value()});
    }
    const QUrl action = doc_.base().resolved(QUrl(form->node().attr(QStringLiteral("action"))));
    const QString target = form->node().attr(QStringLiteral("target"));
    if (form->node().attr(QStringLiteral("method")).compare(QLatin1String("post"), Qt::CaseInsensitive) == 0) {
        browser->navigate(action.toString(), 0, target, EncodeFormData(pairs),
                          QStringLiteral("Content-type: application/x-www-form-urlencoded\r\n"));
    } else {
        QUrl url = action;
        url.setQuery(QString::fromLatin1(EncodeFormData(pairs)), QUrl::StrictMode);
        browser->navigate(url.toString(QUrl::FullyEncoded), 0, target, QByteArray(), QString());
    }
}

HtmlDocument::HtmlDocument(const QString& html, Browser* owner, const QUrl& base)
    : page_(std::make_unique<PageModel>(html, owner, base)) {}

HtmlDocument::~HtmlDocument() = default;

Form* HtmlDocument::form(const QString& name) const { return page_->form(name); }
QString HtmlDocument::bodyText() const { return page_->bodyText(); }
QString HtmlDocument::bodyHtml() const { return page_->bodyHtml(); }
QStringList HtmlDocument::frameNames() const { return page_->frameNames(); }
bool HtmlDocument::refused() const { return page_->refused(); }

std::unique_ptr<Document> ParseHtml(const QString& html, Browser* owner) {
    return std::make_unique<HtmlDocument>(html, owner, QUrl());
}

}  // namespace koravel::web
