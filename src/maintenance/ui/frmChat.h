#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

namespace koravel {

// The chat room page, in a browser of its own that keeps nothing on disk and shares
// nothing with the betting site's pages.
class frmChat : public QWidget {
    Q_OBJECT
public:
    explicit frmChat(QWidget* owner = nullptr);
    ~frmChat() override;

    QWebEngineView* WebBrowser1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Load();
    void Form_Resize();

    QWebEngineProfile* profile_ = nullptr;
};

// http://HOST/common/chat.mpl?roomnum=ROOM
QUrl ChatPageUrl(const QString& host, const QString& room);
// http://SERVER/koravel2/support/
QUrl SupportPageUrl(const QString& publisherServer);

// Shows the chat window modeless, owned by the main window; an open one comes to the front.
void ShowChat();
// Opens the support page in the user's own browser.
void OpenSupport();

}  // namespace koravel
