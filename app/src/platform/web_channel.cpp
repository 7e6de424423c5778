#include "platform/web_channel.h"

#include "core/background_pool.h"
#include "core/modules.h"

#include <QFuture>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>
#ifndef QT_NO_SSL
#include <QSslConfiguration>
#endif

#include <qcoro/qcorofuture.h>

namespace platform {

namespace {

// Without the websocket module: every open fails, on the next turn (as a
// QWebSocket reports a failed connection).
class MissingWebChannel final : public WebChannel {
public:
    explicit MissingWebChannel(QObject* parent) : WebChannel(parent) {}

    void open(const QUrl&) override {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT errorOccurred(QAbstractSocket::UnsupportedSocketOperationError); },
            Qt::QueuedConnection);
    }
    QAbstractSocket::SocketState state() const override { return QAbstractSocket::UnconnectedState; }
    qint64 sendTextMessage(const QString&) override { return -1; }
    void close() override {}
    void abort() override {}
    QString errorString() const override { return QStringLiteral("the websocket module is missing"); }
};

}  // namespace

QCoro::Task<void> WebChannel::prepare() {
    static const QFuture<void> ready = QtConcurrent::run(&core::backgroundPool(), [] {
#ifndef QT_NO_SSL
        // A socket's construction asks for the default TLS configuration,
        // which loads and initialises the TLS backend the first time.
        (void)QSslConfiguration::defaultConfiguration();
#endif
    });
    QFuture<void> waited = ready;
    co_await waited;
}

WebChannel* WebChannel::make(QObject* parent) {
    using Make = WebChannel*(QObject*);
    if (auto* make = core::moduleFunction<Make>("AppWebSockets", "movaraCreateWebChannel")) return make(parent);
    return new MissingWebChannel(parent);
}

}  // namespace platform
