#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace koravel {

// Shows a dialog modally and gives its result. Tests install a driver that
// receives the dialog instead, works its controls and closes it.
int ShowModal(QDialog& dialog);

using ModalDriver = std::function<int(QDialog&)>;
void SetModalDriver(ModalDriver driver);

// Marks a message box or modal dialog as open for as long as it lives; a
// message box passes nullptr. Windows are not destroyed under an open one.
class ModalScope {
public:
    explicit ModalScope(const QWidget* dialog);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

// True while a message box or a modal dialog other than `self` is open.
bool IsModalOpen(const QWidget* self = nullptr);

}  // namespace koravel
