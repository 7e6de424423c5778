// One program per user: a later launch's arguments reach the running one
// over a local socket that only the same user can open.

#include "single_instance.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <QLocalServer>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString uniqueKey() {
    return QStringLiteral("movara-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12);
}

// Runs the second launch's blocking hand-over on a thread of its own, so that
// the listening instance keeps serving on this one.
struct SecondLaunch {
    SecondLaunch(const QString& key, const QStringList& arguments) {
        thread.reset(QThread::create([this, key, arguments] { delivered = SingleInstance::forwardArguments(key, arguments, 3000); }));
        thread->start();
    }
    ~SecondLaunch() { thread->wait(); }
    bool finish() {
        testsupport::waitUntil([this] { return thread->isFinished(); });
        return thread->isFinished() && delivered;
    }
    std::unique_ptr<QThread> thread;
    std::atomic<bool> delivered{false};
};

}  // namespace

TEST(SingleInstance, ASecondLaunchsArgumentsReachTheFirstInstance) {
    SingleInstance first(uniqueKey());
    ASSERT_TRUE(first.listen());
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::argumentsReceived, &first,
                     [&](const QStringList& args) { received.append(args); });

    const QStringList sent{QStringLiteral("/home/u/Libreria è.mvdoc"), QStringLiteral("movarafit://post/42")};
    SecondLaunch second(first.key(), sent);
    EXPECT_TRUE(second.finish());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QStringList>{sent});

    // A launch without arguments is confirmed too (the first one comes to the front).
    SecondLaunch bare(first.key(), {});
    EXPECT_TRUE(bare.finish());
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 2; }));
    EXPECT_TRUE(received.at(1).isEmpty());
}

TEST(SingleInstance, NobodyListeningMeansTheLaunchIsTheFirstAndOnlyTheUserMayConnect) {
    const QString key = uniqueKey();
    EXPECT_FALSE(SingleInstance::forwardArguments(key, {QStringLiteral("/x.mvdoc")}, 500));

    SingleInstance first(key);
    ASSERT_TRUE(first.listen());
    const QFileInfo socket(first.serverName());
    ASSERT_TRUE(socket.exists()) << first.serverName().toStdString();
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions{});

    // A second server on the same name sees the running one and stays out.
    SingleInstance rival(key);
    EXPECT_FALSE(rival.listen());
    EXPECT_TRUE(first.isListening());
}

TEST(SingleInstance, ASocketFileLeftBehindIsRemoved) {
    const QString key = uniqueKey();
    const QString path = SingleInstance::socketPath(key);
    ASSERT_FALSE(path.isEmpty());
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("left behind");
    }
    SingleInstance first(key);
    ASSERT_TRUE(first.listen());
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::argumentsReceived, &first,
                     [&](const QStringList& args) { received.append(args); });
    SecondLaunch second(key, {QStringLiteral("/y.mvdoc")});
    EXPECT_TRUE(second.finish());
    EXPECT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
}

TEST(SingleInstance, TheSocketNameComesFromTheUserUnlessOverridden) {
    const QByteArray saved = qgetenv("MOVARA_INSTANCE_KEY");
    qunsetenv("MOVARA_INSTANCE_KEY");
    const QString fromUser = SingleInstance::defaultKey();
    EXPECT_TRUE(fromUser.startsWith(QStringLiteral("movara-")));
    EXPECT_GT(fromUser.size(), 7);
    qputenv("MOVARA_INSTANCE_KEY", "movara-test-override");
    EXPECT_EQ(SingleInstance::defaultKey(), QStringLiteral("movara-test-override"));
    if (saved.isNull()) {
        qunsetenv("MOVARA_INSTANCE_KEY");
    } else {
        qputenv("MOVARA_INSTANCE_KEY", saved);
    }
}

namespace {

// An environment variable set for one test and put back after it.
struct EnvFor {
    EnvFor(const char* name, const std::optional<QByteArray>& value) : m_name(name), m_saved(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }
    ~EnvFor() {
        if (m_had) qputenv(m_name, m_saved);
        else qunsetenv(m_name);
    }
    const char* m_name;
    QByteArray m_saved;
    bool m_had;
};

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : mode_t(0);
}

}  // namespace

// The socket's folder: the user's runtime folder when it is closed to others,
// else a folder of the user's own in the temporary folder (0700); a folder of
// that name that somebody made first, or that anybody may write in, is never
// used: no socket, no hand-over, and the program starts on its own.
TEST(SingleInstance, TheSocketLivesInAFolderOnlyItsUserCanEnter) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    const QString temp = root.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    const EnvFor tmpdir("TMPDIR", temp.toUtf8());
    const QString ownTemp = QDir(temp).filePath(QStringLiteral("movara-%1").arg(::getuid()));

    {   // A runtime folder of the user's own, closed to others.
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        const EnvFor xdg("XDG_RUNTIME_DIR", runtime.toUtf8());
        EXPECT_EQ(SingleInstance::socketFolder(), runtime);
        SingleInstance first(uniqueKey());
        ASSERT_TRUE(first.listen());
        EXPECT_EQ(QFileInfo(first.serverName()).absolutePath(), runtime);
    }
    {   // A runtime folder others may enter is passed over for one of the user's own.
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
        const EnvFor xdg("XDG_RUNTIME_DIR", runtime.toUtf8());
        EXPECT_EQ(SingleInstance::socketFolder(), ownTemp);
        EXPECT_EQ(modeOf(ownTemp), mode_t(0700));
    }
    {   // No runtime folder, and the temporary one's name taken by a folder anybody may write in.
        const EnvFor xdg("XDG_RUNTIME_DIR", std::nullopt);
        ASSERT_TRUE(QDir(ownTemp).removeRecursively());
        ASSERT_EQ(::mkdir(QFile::encodeName(ownTemp).constData(), 0777), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(ownTemp).constData(), 0777), 0);
        const QString key = uniqueKey();
        // A listener there (somebody's) is never written to.
        QLocalServer squatter;
        ASSERT_TRUE(squatter.listen(QDir(ownTemp).filePath(key)));
        EXPECT_TRUE(SingleInstance::socketFolder().isEmpty());
        EXPECT_FALSE(SingleInstance::forwardArguments(key, {QStringLiteral("movarafit://login/secret-token")}, 500));
        SingleInstance first(key);
        EXPECT_FALSE(first.listen()) << "no safe folder: the program runs without the hand-over";
        QCoreApplication::processEvents();
        EXPECT_FALSE(squatter.hasPendingConnections());
    }
}

namespace {

// Another account's program: a child process that turns into the "nobody"
// user, listens on a socket at `path` and reports on a pipe how many bytes
// reached it. Needs the rights to change user (the tests run as root here).
class OtherUsersListener {
public:
    explicit OtherUsersListener(const QString& path) {
        int ready[2], report[2];
        if (::pipe(ready) != 0 || ::pipe(report) != 0) return;
        const QByteArray where = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(report[0]);
            // The first byte says how far it got: 'u' no other account to
            // become (a container that maps only its own user), 'a' the
            // folder is out of that account's reach, 'b' no socket, 'r' ready.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                (void)!::write(ready[1], "u", 1);
                ::_exit(2);
            }
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, where.constData(), sizeof address.sun_path - 1);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
                (void)!::write(ready[1], errno == EACCES ? "a" : "b", 1);
                ::_exit(3);
            }
            (void)!::write(ready[1], "r", 1);
            long received = 0;
            for (;;) {
                pollfd wait{fd, POLLIN, 0};
                if (::poll(&wait, 1, 20000) <= 0) break;
                const int peer = ::accept(fd, nullptr, nullptr);
                if (peer < 0) break;
                char buffer[256];
                pollfd more{peer, POLLIN, 0};
                while (::poll(&more, 1, 1000) > 0) {
                    const ssize_t n = ::read(peer, buffer, sizeof buffer);
                    if (n <= 0) break;
                    received += n;
                }
                ::close(peer);
                (void)!::write(report[1], &received, sizeof received);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(report[1]);
        m_report = report[0];
        char byte = 0;
        pollfd wait{ready[0], POLLIN, 0};
        if (m_pid > 0 && ::poll(&wait, 1, 20000) > 0 && ::read(ready[0], &byte, 1) == 1) m_state = byte;
        m_listening = m_state == 'r';
        ::close(ready[0]);
    }
    // Why it is not listening, when the machine rather than the program is the
    // cause (empty otherwise).
    QString unavailable() const {
        if (m_state == 'u') return QStringLiteral("this machine gives no other account to act as");
        if (m_state == 'a') return QStringLiteral("the temporary folder is out of another account's reach");
        return {};
    }
    ~OtherUsersListener() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_report >= 0) ::close(m_report);
    }
    bool listening() const { return m_listening; }
    // The bytes of the last connection it saw (0 when nobody connected).
    long received() {
        long last = 0;
        ::fcntl(m_report, F_SETFL, O_NONBLOCK);
        long n = 0;
        while (::read(m_report, &n, sizeof n) == sizeof n) last = n;
        return last;
    }

private:
    pid_t m_pid = -1;
    int m_report = -1;
    bool m_listening = false;
    char m_state = 0;
};

}  // namespace

// A socket of the expected name in the user's own folder whose other end runs
// as somebody else (its file made to look like the user's) is never written
// to: the launch keeps its arguments and the program starts, listening itself.
TEST(SingleInstance, ALaunchHandsItsArgumentsOnlyToAProgramOfItsOwnUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another account needs the rights to change user";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    const QString shared = root.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const EnvFor xdg("XDG_RUNTIME_DIR", runtime.toUtf8());
    const QString key = uniqueKey();
    const QString expected = SingleInstance::socketPath(key);
    ASSERT_EQ(QFileInfo(expected).absolutePath(), runtime);

    OtherUsersListener other(QDir(shared).filePath(key));
    if (!other.unavailable().isEmpty()) GTEST_SKIP() << other.unavailable().toStdString();
    ASSERT_TRUE(other.listening());
    // Its socket put where this user's program listens, the file made this user's.
    ASSERT_EQ(::rename(QFile::encodeName(QDir(shared).filePath(key)).constData(), QFile::encodeName(expected).constData()), 0);
    ASSERT_EQ(::chown(QFile::encodeName(expected).constData(), ::getuid(), ::getgid()), 0);

    EXPECT_FALSE(SingleInstance::forwardArguments(key, {QStringLiteral("movarafit://login/secret-token")}, 2000));
    EXPECT_EQ(other.received(), 0) << "the other account's program read the arguments";
    SingleInstance first(key);
    EXPECT_TRUE(first.listen()) << "the stranger's socket goes; this program listens";
    EXPECT_EQ(first.serverName(), expected);
}
