#pragma once
// A websocket channel. The protocol (Qt WebSockets) lives in the websocket
// module (platform/web_channel_qt, core/modules), loaded when the first
// channel is made: a start, whose sign-in page opens none, neither loads
// nor relocates it. The channel reports what a QWebSocket reports, in the
// same order, on the thread that made it. Without the module a channel
// fails every open (errorOccurred on the next turn, "the websocket module
// is missing"), so callers handle it as a connection that cannot be made.

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace platform {

class WebChannel : public QObject {
    Q_OBJECT
public:
    // A new channel, not yet opened, owned by parent.
    static WebChannel* make(QObject* parent);
    // Makes a channel's first construction cheap: the TLS backend it sets up
    // (Qt's OpenSSL plug-in and its library, about 10 ms) is loaded on a
    // worker thread, once per process; the task ends when it is (at once
    // after the first time).
    static QCoro::Task<void> prepare();

    virtual void open(const QUrl& url) = 0;
    virtual QAbstractSocket::SocketState state() const = 0;
    // The bytes sent (0 or less: not sent).
    virtual qint64 sendTextMessage(const QString& text) = 0;
    // A closing handshake (close) or the connection dropped at once (abort).
    virtual void close() = 0;
    virtual void abort() = 0;
    virtual QString errorString() const = 0;

Q_SIGNALS:
    void connected();
    void disconnected();
    void textMessageReceived(const QString& text);
    void binaryMessageReceived(const QByteArray& data);
    void errorOccurred(QAbstractSocket::SocketError error);

protected:
    explicit WebChannel(QObject* parent) : QObject(parent) {}
};

}  // namespace platform
