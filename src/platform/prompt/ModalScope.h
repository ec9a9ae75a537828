#pragma once

class QWidget;

namespace koravel {

// Marks a message box or modal dialog as open for as long as it lives; a
// message box passes nullptr. Windows are not destroyed under an open one.
class ModalScope {
public:
    explicit ModalScope(const QWidget* dialog);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

// True while a box or dialog other than `self` is open under a ModalScope.
bool IsScopeOpen(const QWidget* self = nullptr);

}  // namespace koravel
