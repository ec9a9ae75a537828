#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

namespace koravel::web {

// Navigation flags a caller combines with |.
enum NavFlags : int {
    navNoHistory = 2,
    navNoReadFromCache = 4,
    navNoWriteToCache = 8,
};

// Where a page stands; 4 is complete.
enum ReadyState : int {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_LOADED = 2,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4,
};

class Browser;
class Form;

// One element of a page.
class Element {
public:
    virtual ~Element() = default;
    // Upper case: "INPUT", "FORM", ...
    virtual QString tagName() const = 0;
    // The type attribute as written ("" where it has none).
    virtual QString type() const = 0;
    virtual QString name() const = 0;
    virtual QString value() const = 0;
    // A submit button submits its form; other elements do nothing.
    virtual void click() = 0;
};

// A form of a page and its controls in document order.
class Form {
public:
    virtual ~Form() = default;
    virtual QString name() const = 0;
    virtual QList<Element*> elements() const = 0;
};

// The document of a loaded page.
class Document {
public:
    virtual ~Document() = default;
    // The first form of that name, nullptr when there is none.
    virtual Form* form(const QString& name) const = 0;
    // The body's text without script and style; non-breaking spaces read as
    // spaces and blanks are kept as they stand.
    virtual QString bodyText() const = 0;
    virtual QString bodyHtml() const = 0;
};

// Why the last navigation did not bring a page of the site.
enum class LoadFailure {
    None,
    Connection,   // no answer: refused, reset, certificate, ...
    Cancelled,    // the navigation was called off
    Refused,      // an address that is not allowed
    HttpStatus,   // the site answered with a status of 400 or more
    BadRedirect,  // a redirect that names no address to go to
    TooManyCookies, // the answer sets more cookies than any site sends at once
    TooLarge,     // the answer went past its size limit
    TooComplex,   // the page could not be read within its time and nesting limits
    TooManyFrames, // the page names more frames than a page may open
    Malformed,    // the answer was not HTTP
    TimedOut,     // the answer did not end within its time limit
};

// Asked for when a navigation names a window that does not exist yet. The handler
// gives the browser that shall hold the new window, or cancels it.
struct NewWindowRequest {
    Browser* newWindow = nullptr;
    bool cancel = false;
};

class Browser {
public:
    virtual ~Browser() = default;

    // Loads `url` (absolute, or "about:blank"). A target window name other than
    // "" and "_self" loads it into the window of that name, asking for a new
    // window when there is none. `headers` are "Name: value" lines ended by CR LF.
    virtual void navigate(const QString& url, int flags, const QString& targetName,
                          const QByteArray& postData, const QString& headers) = 0;
    virtual bool busy() const = 0;
    virtual int readyState() const = 0;
    // The document of the page shown; never null (about:blank has an empty one).
    virtual Document& document() const = 0;
    virtual QString locationUrl() const = 0;
    // How the last navigation failed, and its HTTP status where one came.
    virtual LoadFailure failure() const = 0;
    virtual int httpStatus() const = 0;

    // The new-window request; without a handler the new window is cancelled.
    std::function<void(NewWindowRequest&)> onNewWindow;
};

// Whether two https addresses are of one origin: host (in any case) and port.
bool SameHttpsOrigin(const QUrl& a, const QUrl& b);

// A page parsed into the document model without a browser of its own; a
// submit button of it navigates `owner`.
std::unique_ptr<Document> ParseHtml(const QString& html, Browser* owner = nullptr);

// Form data: names and values in the order they are sent.
using FormPairs = QList<std::pair<QString, QString>>;

// Percent-encodes a form name or value over its CP932 bytes ("+" for a blank).
QByteArray EncodeFormComponent(const QString& text);
// "name=value&..." with every name and value encoded.
QByteArray EncodeFormData(const FormPairs& pairs);
// The reverse: pairs in order, decoded from CP932.
FormPairs DecodeFormData(const QByteArray& body);

}  // namespace koravel::web
