#include "platform/ui/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QList>

namespace koravel {

namespace {
ModalDriver& driver() {
    static ModalDriver d;
    return d;
}

// The boxes and dialogs open now, innermost last.
QList<const QWidget*>& open() {
    static QList<const QWidget*> o;
    return o;
}
}  // namespace

int ShowModal(QDialog& dialog) {
    const ModalScope scope(&dialog);
    if (driver())
        return driver()(dialog);
    return dialog.exec();
}

void SetModalDriver(ModalDriver d) { driver() = std::move(d); }

ModalScope::ModalScope(const QWidget* dialog) { open().append(dialog); }

ModalScope::~ModalScope() { open().removeLast(); }

bool IsModalOpen(const QWidget* self) {
    for (const QWidget* w : open())
        if (!w || w != self)
            return true;
    // One shown some other way, such as a file chooser of Qt's own.
    const QWidget* active = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget()
                                                                                       : nullptr;
    return active && active != self;
}

}  // namespace koravel
