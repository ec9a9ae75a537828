#pragma once

#include "shell/ui/Forms.h"

#include <QMainWindow>

#include <QPointer>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;

namespace koravel {

// The frame of the program: the race list and the analysis screen live in it,
// its menus open the tool windows, and closing it ends the program.
class MDIfrmMain : public QMainWindow, public FormHost {
    Q_OBJECT
public:
    MDIfrmMain();
    ~MDIfrmMain() override;

    static MDIfrmMain* instance();

    // Shows the race list; runs whenever the main window becomes active.
    void Form_Activate();

    QMdiArea* mdiArea;
    QStatusBar* StatusBar1;
    QLabel* StatusBar1_Panel1;

    QMenu* mnuKihon;
    QAction* mnuEnv;
    QMenu* mnuIPAT;
    QAction* mnuLogin;
    QAction* mnuNyukin;
    QAction* mnuSeisan;
    QAction* mnuZandaka;
    QAction* mnuIPATLogin;
    QMenu* mnuTool;
    QAction* mnuTimeAdj;
    QAction* mnuDBSaitekika;
    QMenu* mnuChat;
    QAction* mnuBrisel;
    QMenu* mnuHelp;
    QAction* mnuSupport;
    QAction* mnuVersion;

    void adoptForm(QWidget* form) override;
    void releaseForm(QWidget* form) override;
    void setFormEnabled(QWidget* form, bool enabled) override;
    void raiseForm(QWidget* form) override;
    void setStatusText(const QString& text) override;
    void endProgram() override { close(); }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // While a window is disabled, the front and the keyboard belong to the window in use:
    // the frontmost frame whose window is enabled.
    QMdiSubWindow* frameInUse() const;
    void bringForward(QMdiSubWindow* frame);
    void keepFrontInUse();

    // The frame that was current when each frame was made: it comes back when that one closes.
    std::vector<std::pair<QPointer<QMdiSubWindow>, QPointer<QMdiSubWindow>>> openedFrom_;

    void Form_Load();
    QAction* addFormItem(QMenu* menu, const char* name, const QString& caption, const QString& form);
    QAction* addCommandItem(QMenu* menu, const char* name, const QString& caption, const QString& command);
};

}  // namespace koravel
