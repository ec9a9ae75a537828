#include "shell/Windows.h"

#include <QHash>

namespace koravel {

namespace {

FormWindows*& windows() {
    static FormWindows* w = nullptr;
    return w;
}

QHash<QString, FormCommand>& commands() {
    static QHash<QString, FormCommand> c;
    return c;
}

}  // namespace

void InstallFormWindows(FormWindows* w) { windows() = w; }

bool OpenForm(const QString& name) { return windows() && windows()->openForm(name); }

void EnableMainForms() {
    if (windows())
        windows()->enableMainForms();
}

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
