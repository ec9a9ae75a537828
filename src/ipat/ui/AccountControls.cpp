/*
 * Lets an account window's run reach its buttons and progress bar. The buttons are found by object
 * name, and the bar through the progress pointer that the window sets.
 */
#include "ipat/ui/AccountControls.h"

#include "shell/ReportError.h"

#include <QProgressBar>
#include <QWidget>
#include <algorithm>

namespace koravel {

void SetRunButtonsEnabled(QWidget* window, bool enabled) {
    Guard(QStringLiteral("SetRunButtonsEnabled"), [&] {
        if (!window)
            return;
        // Names the window lacks are skipped, so one list serves every account window.
        for (const char* name : {"cmdRefresh", "cmdClear", "cmdClose", "cmdNyukin", "cmdSeisan"})
            if (auto* w = window->findChild<QWidget*>(QString::fromLatin1(name)))
                w->setEnabled(enabled);
    });
}

void AccountControls::showProgress(int maximum) {
    progress->setRange(0, maximum);
    progress->setValue(0);
    progress->show();
}

void AccountControls::stepProgress() {
    if (progress)
        progress->setValue(std::min(progress->value() + 1, progress->maximum()));
}

void AccountControls::hideProgress() { progress->hide(); }

}  // namespace koravel
