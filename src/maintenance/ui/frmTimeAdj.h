#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace koravel {

class SntpExchange;

// Sets the computer's clock from a time server with one SNTP exchange.
class frmTimeAdj : public QWidget {
    Q_OBJECT
public:
    explicit frmTimeAdj(QWidget* parent = nullptr);

    QLabel* lblServer = nullptr;
    QListWidget* lstServer = nullptr;
    QLabel* lblMess = nullptr;
    QPushButton* cmdGetTime = nullptr;
    QPushButton* cmdClose = nullptr;
    SntpExchange* wscSmtpSock = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void cmdGetTime_Click();
    void wscSmtpSock_DataArrival(const QByteArray& datagram);
    void wscSmtpSock_Error();
};

}  // namespace koravel
