#include "platform/ui/Modal.h"

#include <QApplication>
#include <QDialog>

namespace koravel {

namespace {
ModalDriver& driver() {
    static ModalDriver d;
    return d;
}
}  // namespace

int ShowModal(QDialog& dialog) {
    const ModalScope scope(&dialog);
    if (driver())
        return driver()(dialog);
    return dialog.exec();
}

void SetModalDriver(ModalDriver d) { driver() = std::move(d); }

bool IsModalOpen(const QWidget* self) {
    if (IsScopeOpen(self))
        return true;
    // One shown some other way, such as a file chooser of Qt's own.
    const QWidget* active = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget()
                                                                                       : nullptr;
    return active && active != self;
}

}  // namespace koravel
