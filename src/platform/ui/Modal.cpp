#include "platform/ui/Modal.h"

#include <QDialog>

namespace koravel {

namespace {
ModalDriver& driver() {
    static ModalDriver d;
    return d;
}
}  // namespace

int ShowModal(QDialog& dialog) {
    if (driver())
        return driver()(dialog);
    return dialog.exec();
}

void SetModalDriver(ModalDriver d) { driver() = std::move(d); }

}  // namespace koravel
