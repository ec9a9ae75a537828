#pragma once

#include <functional>

class QDialog;

namespace koravel {

// Shows a dialog modally and gives its result. Tests install a driver that
// receives the dialog instead, works its controls and closes it.
int ShowModal(QDialog& dialog);

using ModalDriver = std::function<int(QDialog&)>;
void SetModalDriver(ModalDriver driver);

}  // namespace koravel
