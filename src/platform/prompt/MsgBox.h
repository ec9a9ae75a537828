#pragma once

#include <QString>
#include <memory>

namespace koravel {

// Buttons and icon of a message box, combined with |.
enum MsgStyle : unsigned {
    vbOKOnly = 0x0,
    vbOKCancel = 0x1,
    vbYesNo = 0x4,
    vbCritical = 0x10,
    vbQuestion = 0x20,
    vbExclamation = 0x30,
    vbInformation = 0x40,
    // The box is brought to the front of every window.
    vbMsgBoxSetForeground = 0x10000,
};

enum MsgResult { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

inline constexpr unsigned kMsgButtonMask = 0x0f;
inline constexpr unsigned kMsgIconMask = 0xf0;

// Shows one message box. Lines inside `text` are joined by a single CR.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MsgResult show(const QString& text, unsigned style, const QString& title) = 0;
};

MsgResult MsgBox(const QString& text, unsigned style, const QString& title);

// The title of the program's boxes, all but the common error box.
inline const QString kMessageTitle = QStringLiteral("メッセージ");
// A warning with an OK button, titled as the program's boxes are.
inline void Warn(const QString& text) { MsgBox(text, vbOKOnly | vbExclamation, kMessageTitle); }

// Replaces the boxes (tests); nullptr puts back the ones before (in the end the real ones).
void SetMessageBoxes(MessageBoxes* boxes);
// The real boxes, which the library of windows provides; installed once at start-up.
// Until then a box is not shown: it goes to the log and takes the answer that changes
// nothing (No, Cancel, OK).
void InstallMessageBoxes(MessageBoxes* boxes);

// The single carriage return that joins the lines of a box.
inline const QString CR = QStringLiteral("\r");

}  // namespace koravel
