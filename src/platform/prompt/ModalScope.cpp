#include "platform/prompt/ModalScope.h"

#include <QList>

namespace koravel {

namespace {
// The boxes and dialogs open now, innermost last.
QList<const QWidget*>& open() {
    static QList<const QWidget*> o;
    return o;
}
}  // namespace

ModalScope::ModalScope(const QWidget* dialog) { open().append(dialog); }

ModalScope::~ModalScope() { open().removeLast(); }

bool IsScopeOpen(const QWidget* self) {
    for (const QWidget* w : open())
        if (!w || w != self)
            return true;
    return false;
}

}  // namespace koravel
