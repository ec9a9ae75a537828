#pragma once

#include "ipat/IpatAccountRun.h"

class QProgressBar;
class QWidget;

namespace koravel {

// Enables or disables the run buttons of an account window (those of them it has).
void SetRunButtonsEnabled(QWidget* window, bool enabled);

// An account window's controls as its run reaches them: the run buttons by name and
// the window's ProgressBar1.
class AccountControls : public AccountRunWindow {
public:
    explicit AccountControls(QWidget* window) : window_(window) {}
    QProgressBar* progress = nullptr;

    void setRunButtonsEnabled(bool enabled) override { SetRunButtonsEnabled(window_, enabled); }
    void showProgress(int maximum) override;
    void stepProgress() override;
    void hideProgress() override;

private:
    QWidget* window_;
};

}  // namespace koravel
