#pragma once

// Controls of a window that lie over each other, as a screenshot would show them.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QStringList>
#include <QWidget>

namespace koravel::test {

// What the user clicks, types into or reads progress from; labels and rules may lie under them.
inline bool IsControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractSlider*>(w);
}

// Pairs of visible sibling controls under `root` that lie over each other by more than
// the pixel twips may round to; the views' own parts are left to the views.
inline QStringList ControlsOverEachOther(QWidget* root) {
    QStringList out;
    const QList<QWidget*> parents = QList<QWidget*>{root} + root->findChildren<QWidget*>();
    for (QWidget* parent : parents) {
        if (qobject_cast<QAbstractScrollArea*>(parent) || (parent->parentWidget() && qobject_cast<QAbstractScrollArea*>(parent->parentWidget())))
            continue;
        QList<QWidget*> kids;
        for (QObject* o : parent->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisibleTo(root) && IsControl(w))
                kids << w;
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j)
                if (kids[i]->geometry().adjusted(1, 1, -1, -1).intersects(kids[j]->geometry()))
                    out << kids[i]->objectName() + QStringLiteral(" / ") + kids[j]->objectName() + QStringLiteral(" in ") +
                               parent->objectName();
    }
    return out;
}

}  // namespace koravel::test
