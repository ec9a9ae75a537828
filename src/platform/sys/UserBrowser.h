#pragma once

#include <QUrl>

namespace koravel {

// Opens a page in the user's own web browser, in a window of its own.
// Tests record the address instead.
class UserBrowser {
public:
    virtual ~UserBrowser() = default;
    // False when no browser could be started.
    virtual bool open(const QUrl& url) = 0;
};

UserBrowser& TheUserBrowser();
// Replaces the browser (tests); nullptr puts back the one before (in the end the real one).
void SetUserBrowser(UserBrowser* browser);
// The desktop's browser, which the library of windows provides; installed once at start-up.
// Until then no page opens.
void InstallUserBrowser(UserBrowser* browser);

}  // namespace koravel
