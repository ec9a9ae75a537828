#include "platform/sys/UserBrowser.h"

#include "platform/Replaceable.h"

#include <QDesktopServices>

namespace koravel {

namespace {

class DesktopBrowser : public UserBrowser {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

}  // namespace

UserBrowser& TheUserBrowser() {
    static DesktopBrowser real;
    return Replaceable<UserBrowser>::Use(real);
}

void SetUserBrowser(UserBrowser* browser) { Replaceable<UserBrowser>::Set(browser); }

}  // namespace koravel
