/*
 * Holds the window registry behind a replaceable FormWindows, falling back to NoWindows so
 * OpenForm gives false until a registry is installed, and keeps the commands in a name-to-function
 * hash.
 */
#include "shell/Windows.h"

#include "platform/Replaceable.h"

#include <QHash>

namespace koravel {

namespace {

class NoWindows : public FormWindows {
public:
    bool openForm(const QString&) override { return false; }
    void enableMainForms() override {}
};

FormWindows& windows() {
    static NoWindows none;
    return Replaceable<FormWindows>::Use(none);
}

// A function-local static built on first use, so commands registered from other files' static
// setup never meet an unbuilt hash.
QHash<QString, FormCommand>& commands() {
    static QHash<QString, FormCommand> c;
    return c;
}

}  // namespace

void InstallFormWindows(FormWindows* w) { Replaceable<FormWindows>::Install(w); }

void SetFormWindows(FormWindows* w) { Replaceable<FormWindows>::Set(w); }

bool OpenForm(const QString& name) { return windows().openForm(name); }

void EnableMainForms() { windows().enableMainForms(); }

// QHash::insert replaces any command already under that name.
void RegisterCommand(const QString& name, FormCommand command) { commands().insert(name, std::move(command)); }

bool IsCommandAvailable(const QString& name) { return commands().contains(name); }

QStringList RegisteredCommandNames() { return commands().keys(); }

bool RunCommand(const QString& name) {
    const auto it = commands().constFind(name);
    if (it == commands().constEnd())
        return false;
    it.value()();
    return true;
}

void UnregisterCommands() { commands().clear(); }

}  // namespace koravel
