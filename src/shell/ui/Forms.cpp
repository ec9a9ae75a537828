/*
 * Keeps the named-window registry: factories by name, the loaded windows, and an optional FormHost
 * that adopts, raises, enables and releases them. ShowForm makes a window from its factory the
 * first time, tracks it by object name and installs CloseWatch on it; later calls reuse it.
 * CloseWatch holds back a close while a modal box is open, retrying every 100 ms. Once the
 * window's own close handling accepts, CloseWatch drops it from the list and the host. Without a
 * host, plain widget calls do the raising and enabling.
 */
#include "shell/ui/Forms.h"

#include "platform/ui/Modal.h"
#include "shell/FormNames.h"
#include "shell/ReportError.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace koravel {

namespace {

// Sees every close of a loaded window. A window that accepts its close is no
// longer loaded from that moment, and its frame in the main window goes with
// it. While a box or modal dialog is open, a close waits until it is gone, so
// that no window is destroyed under the box it opened.
class CloseWatch : public QObject {
public:
    CloseWatch();
    bool eventFilter(QObject* watched, QEvent* e) override;
    void forget() {
        waiting_.clear();
        retry_.stop();
    }

private:
    void retry();
    // QPointer entries turn null when a waiting window is deleted, and retry() prunes them.
    QList<QPointer<QWidget>> waiting_;
    QTimer retry_;
};

// The registry's side of what the computation reaches through shell/Windows.h.
class RegistryWindows : public FormWindows {
public:
    bool openForm(const QString& name) override;
    void enableMainForms() override;
};

// Made with the first use of any window; from then on the computation reaches the windows.
struct Registry {
    // Constructing the registry installs its FormWindows, so the computation reaches windows from
    // the first use of reg().
    Registry() { InstallFormWindows(&windows); }
    RegistryWindows windows;
    QHash<QString, FormFactory> factories;
    QList<QPointer<QWidget>> loaded;
    FormHost* host = nullptr;
    // Made lazily and parented to the application object, which deletes it, so an application must
    // exist before the first TrackForm.
    CloseWatch* watch = nullptr;
};

Registry& reg() {
    static Registry r;
    return r;
}

CloseWatch& watch() {
    if (!reg().watch)
        reg().watch = new CloseWatch;
    return *reg().watch;
}

void prune() { reg().loaded.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); }); }

bool isLoaded(const QWidget* w) {
    return std::any_of(reg().loaded.begin(), reg().loaded.end(), [w](const QPointer<QWidget>& p) { return p == w; });
}

CloseWatch::CloseWatch() : QObject(QCoreApplication::instance()) {
    retry_.setInterval(100);
    connect(&retry_, &QTimer::timeout, this, [this] { retry(); });
}

bool CloseWatch::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::Close || !watched->isWidgetType())
        return false;
    auto* form = static_cast<QWidget*>(watched);
    if (!isLoaded(form))
        return false;
    // Ignoring the event and returning true keeps the window open, with its own close handling
    // unrun, until retry() closes it again.
    if (IsModalOpen(form)) {
        e->ignore();
        if (!waiting_.contains(form))
            waiting_.append(form);
        retry_.start();
        return true;
    }
    // The window's own closing steps decide; only then is it known whether it goes.
    const QPointer<QWidget> alive = form;
    // The event is delivered here directly and the filter then returns true, so the window's
    // closing steps run once. `alive` guards against the window being destroyed during them.
    watched->event(e);
    if (alive && e->isAccepted()) {
        reg().loaded.removeAll(alive);
        waiting_.removeAll(alive);
        if (reg().host)
            reg().host->releaseForm(form);
    }
    return true;
}

void CloseWatch::retry() {
    waiting_.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
    // Iterates a copy because close() re-enters eventFilter, which edits waiting_.
    const QList<QPointer<QWidget>> due = waiting_;
    for (const QPointer<QWidget>& w : due)
        if (w && !IsModalOpen(w)) {
            waiting_.removeAll(w);
            w->close();
        }
    if (waiting_.isEmpty())
        retry_.stop();
}

bool isMainForm(const QWidget* w) {
    return w->objectName() == form::frmBunseki || w->objectName() == form::frmBangumi;
}

void setMainFormsEnabled(bool enabled) {
    for (QWidget* w : LoadedForms())
        if (isMainForm(w)) {
            if (reg().host)
                reg().host->setFormEnabled(w, enabled);
            else
                w->setEnabled(enabled);
        }
}

bool RegistryWindows::openForm(const QString& name) { return ShowForm(name) != nullptr; }

void RegistryWindows::enableMainForms() {
    // A failure shows the common box instead of reaching the caller.
    Guard(QStringLiteral("EnableMainForms"), [] { setMainFormsEnabled(true); });
}

}  // namespace

void RegisterForm(const QString& name, FormFactory factory) { reg().factories.insert(name, std::move(factory)); }

void UnregisterForms() {
    reg().factories.clear();
    UnregisterCommands();
    reg().loaded.clear();
    reg().host = nullptr;
    if (reg().watch)
        reg().watch->forget();
}

bool IsFormAvailable(const QString& name) { return reg().factories.contains(name); }

QStringList RegisteredFormNames() { return reg().factories.keys(); }

void TrackForm(QWidget* form, const QString& name) {
    form->setObjectName(name);
    // An accepted close then deletes the window, and its QPointer entries turn null.
    form->setAttribute(Qt::WA_DeleteOnClose);
    prune();
    // The check keeps a second call for the same window from adding it, or its filter, twice.
    if (!reg().loaded.contains(form)) {
        reg().loaded.append(form);
        form->installEventFilter(&watch());
    }
}

QWidget* FindForm(const QString& name) {
    for (QWidget* w : LoadedForms())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

QList<QWidget*> LoadedForms() {
    prune();
    QList<QWidget*> out;
    for (const auto& w : reg().loaded)
        out.append(w.data());
    return out;
}

QWidget* ShowForm(const QString& name) {
    QWidget* form = FindForm(name);
    if (!form) {
        const auto it = reg().factories.constFind(name);
        if (it == reg().factories.constEnd())
            return nullptr;
        // A factory that returns nullptr leaves nothing tracked and gives nullptr, as an unknown
        // name does. A second ShowForm of the same name finds the loaded window and only shows and
        // raises it.
        form = it.value()();
        if (!form)
            return nullptr;
        TrackForm(form, name);
        if (reg().host)
            reg().host->adoptForm(form);
    }
    form->show();
    if (reg().host)
        reg().host->raiseForm(form);
    else {
        form->raise();
        form->activateWindow();
    }
    return form;
}

bool CloseAllForms() {
    bool all = true;
    // Newest first, so tool windows end before the screens they lock.
    QList<QWidget*> forms = LoadedForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        QPointer<QWidget> w = *it;
        // QPointer skips a window deleted while an earlier one closed. close() also gives false
        // when CloseWatch holds the close for an open box.
        if (w && !w->close())
            all = false;
    }
    return all;
}

void FormHost::setFormEnabled(QWidget* form, bool enabled) { form->setEnabled(enabled); }

void SetFormHost(FormHost* host) { reg().host = host; }

void EndProgram() {
    if (reg().host)
        reg().host->endProgram();
    else
        QCoreApplication::quit();
}

void SetStatusText(const QString& text) {
    if (reg().host)
        reg().host->setStatusText(text);
}

// The main forms are disabled first, then the caller is raised so it stays in front of them.
void DisableMainForms(QWidget* caller) {
    Guard(QStringLiteral("DisableMainForms"), [&] {
        setMainFormsEnabled(false);
        if (caller) {
            if (reg().host)
                reg().host->raiseForm(caller);
            else
                caller->raise();
        }
    });
}

QWidget* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == form::MDIfrmMain)
            return w;
    return nullptr;
}

}  // namespace koravel
