// The websocket module's channel: a QWebSocket whose signals are passed on
// as they come (platform/web_channel).

#include "platform/web_channel.h"

#include <QWebSocket>

namespace platform {

namespace {

// The socket is created as a child of the channel, so deleting the channel deletes the socket with
// it and no destructor is needed.
class QtWebChannel final : public WebChannel {
public:
    // The signals are joined here, before `open` can be called, so nothing the socket reports
    // about a connection is missed.
    explicit QtWebChannel(QObject* parent)
        : WebChannel(parent), m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this)) {
        connect(m_socket, &QWebSocket::connected, this, &WebChannel::connected);
        connect(m_socket, &QWebSocket::disconnected, this, &WebChannel::disconnected);
        connect(m_socket, &QWebSocket::textMessageReceived, this, &WebChannel::textMessageReceived);
        connect(m_socket, &QWebSocket::binaryMessageReceived, this, &WebChannel::binaryMessageReceived);
        // `error` names both a getter and a signal in QWebSocket; qOverload picks the signal by
        // its argument.
        connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                &WebChannel::errorOccurred);
    }

    void open(const QUrl& url) override { m_socket->open(url); }
    QAbstractSocket::SocketState state() const override { return m_socket->state(); }
    qint64 sendTextMessage(const QString& text) override { return m_socket->sendTextMessage(text); }
    void close() override { m_socket->close(); }
    void abort() override { m_socket->abort(); }
    QString errorString() const override { return m_socket->errorString(); }

private:
    QWebSocket* m_socket;
};

}  // namespace

}  // namespace platform

// C linkage keeps the exported name unmangled. A non-null `parent` owns the result; with null the
// caller must delete it.
extern "C" Q_DECL_EXPORT platform::WebChannel* movaraCreateWebChannel(QObject* parent) {
    return new platform::QtWebChannel(parent);
}
