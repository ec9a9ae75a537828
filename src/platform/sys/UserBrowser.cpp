#include "platform/sys/UserBrowser.h"

#include <QDesktopServices>

namespace koravel {

namespace {

class DesktopBrowser : public UserBrowser {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

UserBrowser*& current() {
    static UserBrowser* b = nullptr;
    return b;
}

}  // namespace

UserBrowser& TheUserBrowser() {
    static DesktopBrowser real;
    return current() ? *current() : real;
}

void SetUserBrowser(UserBrowser* browser) { current() = browser; }

}  // namespace koravel
