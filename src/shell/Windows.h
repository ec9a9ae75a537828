#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace koravel {

// The window registry as the computation reaches it: windows opened by name, the
// window-enabling rule, and the commands of higher subsystems.
class FormWindows {
public:
    virtual ~FormWindows() = default;
    virtual bool openForm(const QString& name) = 0;
    virtual void enableMainForms() = 0;
};
// The windows' side of the registry (shell/ui/Forms.h) puts itself in place with the first
// window it registers; until then no window opens.
void InstallFormWindows(FormWindows* windows);
// Replaces the registry (tests); nullptr puts back the one before (in the end the installed one).
void SetFormWindows(FormWindows* windows);

// Shows the window of that name modeless inside the main window and brings it to the
// front, making it first when it is not loaded. False for a window nobody registered.
bool OpenForm(const QString& name);

// The race list and the analysis screen take input again (after a tool window).
void EnableMainForms();

// Commands of higher subsystems that lower windows and the menus start by name.
using FormCommand = std::function<void()>;
void RegisterCommand(const QString& name, FormCommand command);
bool IsCommandAvailable(const QString& name);
// Every name a command is registered under.
QStringList RegisteredCommandNames();
// Runs the command; false when nobody registered it.
bool RunCommand(const QString& name);
// Forgets every command (tests).
void UnregisterCommands();

}  // namespace koravel
