/*
 * MsgBox shows each box through whatever MessageBoxes Replaceable currently holds, falling back to
 * a set that only logs while none is installed, and keeps a ModalScope open while the box is
 * shown.
 */
#include "platform/prompt/MsgBox.h"

#include "platform/Replaceable.h"
#include "platform/prompt/ModalScope.h"

#include <QDebug>

namespace koravel {

namespace {

// The boxes of a program without windows.
class UnshownBoxes : public MessageBoxes {
public:
    MsgResult show(const QString& text, unsigned style, const QString& title) override {
        // The CR-joined lines become one log line separated by slashes, and the answer chosen is
        // the one that changes nothing.
        qWarning().noquote() << title + QStringLiteral(": ") + QString(text).replace(CR, QStringLiteral(" / "));
        switch (style & kMsgButtonMask) {
        case vbYesNo: return vbNo;
        case vbOKCancel: return vbCancel;
        default: return vbOK;
        }
    }
};

}  // namespace

MsgResult MsgBox(const QString& text, unsigned style, const QString& title) {
    static UnshownBoxes unshown;
    MessageBoxes& boxes = Replaceable<MessageBoxes>::Use(unshown);
    const ModalScope scope(nullptr);
    return boxes.show(text, style, title);
}

void SetMessageBoxes(MessageBoxes* boxes) { Replaceable<MessageBoxes>::Set(boxes); }

void InstallMessageBoxes(MessageBoxes* boxes) { Replaceable<MessageBoxes>::Install(boxes); }

}  // namespace koravel
