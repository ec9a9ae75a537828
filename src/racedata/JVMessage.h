#pragma once

#include <QString>

namespace koravel {

// The message label a download and its importers write to.
class JVMessage {
public:
    virtual ~JVMessage() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

// A window that runs downloads: its label, its progress bar where it has one,
// and its controls, which a command that ends early enables again.
class JVWindow : public JVMessage {
public:
    virtual void showProgress(int maximum) { (void)maximum; }
    virtual void setProgress(int value) { (void)value; }
    virtual void hideProgress() {}
    virtual void enableControls() = 0;
};

}  // namespace koravel
