#pragma once

#include "platform/prompt/ModalScope.h"

#include <functional>

class QDialog;
class QWidget;

namespace koravel {

// Shows a dialog modally and gives its result. Tests install a driver that
// receives the dialog instead, works its controls and closes it.
int ShowModal(QDialog& dialog);

using ModalDriver = std::function<int(QDialog&)>;
void SetModalDriver(ModalDriver driver);

// True while a message box or a modal dialog other than `self` is open.
bool IsModalOpen(const QWidget* self = nullptr);

}  // namespace koravel
