#pragma once

#include "platform/web/Browser.h"

#include <QStringList>
#include <QUrl>
#include <memory>

namespace koravel::web {

class PageModel;

// A page parsed by gumbo into the document model. Its controls submit through
// `owner`, addresses resolve against `base`.
class HtmlDocument : public Document {
public:
    HtmlDocument(const QString& html, Browser* owner, const QUrl& base);
    ~HtmlDocument() override;

    Form* form(const QString& name) const override;
    QString bodyText() const override;
    QString bodyHtml() const override;
    // The names of the page's frames, in document order.
    QStringList frameNames() const;

private:
    std::unique_ptr<PageModel> page_;
};

}  // namespace koravel::web
