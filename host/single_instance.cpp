#include "single_instance.h"

#include "core/log.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr char ack = '1';

// Reads one length-prefixed argument list once it has fully arrived.
bool readArguments(QLocalSocket* socket, QStringList& out) {
    QDataStream in(socket);
    in.setVersion(QDataStream::Qt_6_4);
    in.startTransaction();
    QStringList arguments;
    in >> arguments;
    if (!in.commitTransaction()) return false;
    out = arguments;
    return true;
}

}  // namespace

QString SingleInstance::defaultKey() {
    const QString fromEnv = qEnvironmentVariable("MOVARA_INSTANCE_KEY").trimmed();
    if (!fromEnv.isEmpty()) return fromEnv;
#ifdef Q_OS_UNIX
    return QStringLiteral("movara-%1").arg(static_cast<qulonglong>(::getuid()));
#else
    return QStringLiteral("movara-") + qEnvironmentVariable("USERNAME");
#endif
}

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_key(key), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] { acceptConnections(); });
}

SingleInstance::~SingleInstance() {
    if (m_server->isListening()) m_server->close();
}

bool SingleInstance::forwardArguments(const QString& key, const QStringList& arguments, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(key);
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << arguments;
    socket.write(frame);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    }
    char reply = 0;
    return socket.getChar(&reply) && reply == ack;
}

bool SingleInstance::listen() {
    if (m_server->isListening()) return true;
    // Somebody answers: a running instance, which keeps the name. Nobody: any
    // file under the name was left behind and goes.
    QLocalSocket probe;
    probe.connectToServer(m_key);
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(m_key);
    if (m_server->listen(m_key)) return true;
    core::logLine(QStringLiteral("[Host] single-instance socket failed: ") + m_server->errorString());
    return false;
}

bool SingleInstance::isListening() const { return m_server->isListening(); }

QString SingleInstance::serverName() const { return m_server->fullServerName(); }

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(socket);
        auto tryRead = [this, guard] {
            if (!guard) return;
            QStringList arguments;
            if (!readArguments(guard, arguments)) return;
            guard->putChar(ack);
            guard->flush();
            guard->disconnectFromServer();
            core::logLine(QStringLiteral("[Host] arguments from a second launch: ") + arguments.join(QLatin1Char(' ')));
            Q_EMIT argumentsReceived(arguments);
        };
        connect(socket, &QLocalSocket::readyRead, this, tryRead);
        tryRead();
    }
}
