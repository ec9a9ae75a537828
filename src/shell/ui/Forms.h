#pragma once

#include "shell/Windows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace koravel {

// The program's windows by name. Each exists at most once; a subsystem
// registers how to make its windows, and anything may open one by name
// without knowing its class.
using FormFactory = std::function<QWidget*()>;

void RegisterForm(const QString& name, FormFactory factory);
void UnregisterForms();  // tests: the commands too
bool IsFormAvailable(const QString& name);
// Every name a window is registered under.
QStringList RegisteredFormNames();

// The window of that name if it is loaded, else nullptr. A window stops being
// loaded once it has accepted its close, before it is deleted.
QWidget* FindForm(const QString& name);
// Every loaded window, in load order.
QList<QWidget*> LoadedForms();

// Shows the window modeless inside the main window and brings it to the front;
// makes it first when it is not loaded. Gives nullptr for a window nobody registered.
QWidget* ShowForm(const QString& name);

// Lets every loaded window run its closing steps (storing what it holds).
// Gives false when one of them refused to close or has to wait for an open box.
bool CloseAllForms();

// The main window puts the forms inside itself and owns the status bar.
class FormHost {
public:
    virtual ~FormHost() = default;
    virtual void adoptForm(QWidget* form) = 0;
    // The form has accepted its close: its frame closes with it.
    virtual void releaseForm(QWidget* form) { (void)form; }
    virtual void raiseForm(QWidget* form) = 0;
    // The window-enabling rule enables and disables forms through the host.
    virtual void setFormEnabled(QWidget* form, bool enabled);
    virtual void setStatusText(const QString& text) = 0;
    virtual void endProgram() = 0;
};
void SetFormHost(FormHost* host);

// The main window, owner of the program's modal windows; nullptr before it is made.
QWidget* MainWindow();

// Ends the program as closing the main window does.
void EndProgram();

// The first panel of the main window's status bar.
void SetStatusText(const QString& text);

// A form calls this once it is made, so that it is found by name.
void TrackForm(QWidget* form, const QString& name);

// The race list and the analysis screen take no input while a tool window is open.
// EnableMainForms() (shell/Windows.h) lets them take it again.
void DisableMainForms(QWidget* caller);

}  // namespace koravel
