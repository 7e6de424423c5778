#include "single_instance.h"

#include "core/log.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QUrl>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char ack = '1';

// For the log: files by their path, links by their scheme and host only (a
// one-time sign-in link carries its token in the path).
QString describedArguments(const QStringList& arguments) {
    QStringList out;
    for (const QString& a : arguments) {
        const QUrl url(a);
        const bool link = a.contains(QLatin1String(":/")) && !url.scheme().isEmpty() && url.scheme() != QLatin1String("file");
        out << (link ? url.scheme() + QStringLiteral("://") + url.host() + QStringLiteral("/…") : a);
    }
    return out.join(QLatin1Char(' '));
}

#ifdef Q_OS_UNIX
// A real folder (not a link) of this user that nobody else may enter or change.
bool ownClosedFolder(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The socket file is this user's.
bool ownSocketFile(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

// The process at the other end of a connected socket runs as this user.
bool peerIsThisUser(qintptr descriptor) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == ::getuid();
}
#endif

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

QString SingleInstance::socketFolder() {
#ifdef Q_OS_UNIX
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && ownClosedFolder(runtime)) return runtime;
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("movara-%1").arg(static_cast<qulonglong>(::getuid())));
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) return {};
    if (!ownClosedFolder(folder)) {
        core::logLine(QStringLiteral("[Host] %1 is not a folder of this user closed to others: no single-instance socket").arg(folder));
        return {};
    }
    return folder;
#else
    return QDir::tempPath();
#endif
}

QString SingleInstance::socketPath(const QString& key) {
    const QString folder = socketFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(key);
}

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_key(key), m_path(socketPath(key)), m_server(new QLocalServer(this)) {
    // No socket options: with one, Qt binds the socket in a temporary folder
    // of a random name and moves it (a folder made and removed, and the
    // random generator seeded, about 1 ms of every start). The folder the
    // socket lives in is closed to others already; the socket file itself is
    // made the user's only once bound (listen).
    connect(m_server, &QLocalServer::newConnection, this, [this] { acceptConnections(); });
}

SingleInstance::~SingleInstance() {
    if (m_server->isListening()) m_server->close();
}

bool SingleInstance::forwardArguments(const QString& key, const QStringList& arguments, int timeoutMs) {
    const QString path = socketPath(key);
    if (path.isEmpty()) return false;
#ifdef Q_OS_UNIX
    if (QFileInfo::exists(path) && !ownSocketFile(path)) {
        core::logLine(QStringLiteral("[Host] the single-instance socket is not this user's: arguments kept"));
        return false;
    }
#endif
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) return false;
#ifdef Q_OS_UNIX
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        core::logLine(QStringLiteral("[Host] the single-instance socket answers for another user: arguments kept"));
        return false;
    }
#endif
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
    if (m_path.isEmpty()) return false;
    // This user's program answers: it keeps the name. Nobody (or a socket of
    // somebody else in the user's own folder): the file goes.
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(500)) {
#ifdef Q_OS_UNIX
        const bool own = ownSocketFile(m_path) && peerIsThisUser(probe.socketDescriptor());
#else
        const bool own = true;
#endif
        probe.abort();
        if (own) return false;
    }
    QLocalServer::removeServer(m_path);
    if (m_server->listen(m_path)) {
#ifdef Q_OS_UNIX
        ::chmod(QFile::encodeName(m_path).constData(), S_IRUSR | S_IWUSR);
#endif
        return true;
    }
    core::logLine(QStringLiteral("[Host] single-instance socket failed: ") + m_server->errorString());
    return false;
}

bool SingleInstance::isListening() const { return m_server->isListening(); }

QString SingleInstance::serverName() const { return m_server->fullServerName(); }

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
#ifdef Q_OS_UNIX
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
#endif
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(socket);
        auto tryRead = [this, guard] {
            if (!guard) return;
            QStringList arguments;
            if (!readArguments(guard, arguments)) return;
            guard->putChar(ack);
            guard->flush();
            guard->disconnectFromServer();
            core::logLine(QStringLiteral("[Host] arguments from a second launch: ") + describedArguments(arguments));
            Q_EMIT argumentsReceived(arguments);
        };
        connect(socket, &QLocalSocket::readyRead, this, tryRead);
        tryRead();
    }
}
