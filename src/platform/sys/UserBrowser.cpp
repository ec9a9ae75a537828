/*
 * Holds the browser used to open pages. Until a browser is installed with InstallUserBrowser or
 * put in place with SetUserBrowser, the default opens nothing and returns false.
 */
#include "platform/sys/UserBrowser.h"

#include "platform/Replaceable.h"

namespace koravel {

namespace {

class NoBrowser : public UserBrowser {
public:
    bool open(const QUrl&) override { return false; }
};

}  // namespace

UserBrowser& TheUserBrowser() {
    static NoBrowser none;
    return Replaceable<UserBrowser>::Use(none);
}

void SetUserBrowser(UserBrowser* browser) { Replaceable<UserBrowser>::Set(browser); }

void InstallUserBrowser(UserBrowser* browser) { Replaceable<UserBrowser>::Install(browser); }

}  // namespace koravel
