/*
 * `SetRunButtonsEnabled` enables or disables a window's buttons by their object names. Of six
 * buttons made with the account windows' names plus one other, disabling must turn off every
 * button except `cmdOther`, and enabling must turn every button back on. The buttons are children
 * of `window` and are deleted with it.
 */
#include "ipat/ui/AccountControls.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace koravel {
namespace {

TEST(SetRunButtonsEnabledTest, SwitchesTheRunButtonsOfAnAccountWindowOnly) {
    QWidget window;
    QStringList names{"cmdRefresh", "cmdClear", "cmdClose", "cmdNyukin", "cmdSeisan", "cmdOther"};
    std::vector<QPushButton*> buttons;
    for (const QString& n : names) {
        buttons.push_back(new QPushButton(&window));
        buttons.back()->setObjectName(n);
    }
    SetRunButtonsEnabled(&window, false);
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->isEnabled(), names[int(i)] == QLatin1String("cmdOther")) << names[int(i)].toStdString();
    SetRunButtonsEnabled(&window, true);
    for (QPushButton* b : buttons)
        EXPECT_TRUE(b->isEnabled());
}

}  // namespace
}  // namespace koravel
