// Entry of every test program: an offscreen application in a temporary
// HOME/XDG folder of its own and on a D-Bus session bus of its own, so that
// no test touches the user's files, keyring or desktop, and a program runs
// the same straight from ctest as under scripts/test.

#include "support/test_util.h"

#include "config/app_fonts.h"
#include "core/log.h"

#include "app_binding.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A session bus daemon of this test process (dbus-daemon), gone with it. Empty address when none could be started (the bus tests skip).
class PrivateSessionBus {
public:
    // A bus that starts no service on demand (no service folders): a call to
    // the Secret Service or a notification daemon nobody registered fails at
    // once instead of starting the machine's own daemon and waiting for it.
    QByteArray start(const QString& folder) {
        const QString config = folder + QStringLiteral("/session-bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                   folder.toUtf8() +
                   "</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        const QByteArray configArg = "--config-file=" + config.toUtf8();
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return {};
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid < 0) {
            close(out[0]);
            close(out[1]);
            return {};
        }
        if (m_pid == 0) {
            // The daemon ends with the test process, however it ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            dup2(out[1], STDOUT_FILENO);
            const int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, STDIN_FILENO);
                dup2(devnull, STDERR_FILENO);
            }
            execlp("dbus-daemon", "dbus-daemon", configArg.constData(), "--nofork", "--nopidfile", "--print-address=1",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        QByteArray address;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') address.append(c);
        close(out[0]);
        if (address.isEmpty()) stop();
        return address;
    }
    void stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    ~PrivateSessionBus() { stop(); }

private:
    pid_t m_pid = -1;
};

// What the process keeps between tests and a test may change without
// meaning to leave it: each test starts with the application's font and the
// substitutions of the program's family as the process had them, and with
// the pointer parked in the screen's far corner, so that no test finds the
// font another one set (the program's Inter instead of the default) or a
// pointer already where it moves it (a move to where the pointer is sends
// no event). Any order, any number of times.
class ProcessStateBetweenTests : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        m_font = QApplication::font();
        m_substitutes = QFont::substitutes(QString::fromLatin1(AppFonts::family));
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        if (QScreen* screen = QGuiApplication::primaryScreen()) QCursor::setPos(screen, screen->geometry().bottomRight());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const QString family = QString::fromLatin1(AppFonts::family);
        if (QFont::substitutes(family) != m_substitutes) {
            QFont::removeSubstitutions(family);
            if (!m_substitutes.isEmpty()) QFont::insertSubstitutions(family, m_substitutes);
        }
        if (QApplication::font() != m_font) QApplication::setFont(m_font);
    }

private:
    QFont m_font;
    QStringList m_substitutes;
};

// A widget made visible before it has a parent becomes a window of its own
// for a moment: on a desktop it flashes on the screen (and takes the
// activation from the program's window) until a layout takes it in. Any
// widget taken in by a parent while it is still shown as its own window
// fails the test that showed it.
class StrayWindows : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget->isWindow() && widget->windowType() == Qt::Window)
            widget->setProperty(testsupport::kShownAsWindowProperty, true);
        else if (event->type() == QEvent::ParentChange && widget->parentWidget() && widget->property(testsupport::kShownAsWindowProperty).toBool()) {
            widget->setProperty(testsupport::kShownAsWindowProperty, QVariant());
            ADD_FAILURE() << "a " << widget->metaObject()->className() << " (\"" << widget->objectName().toStdString()
                          << "\") was shown as a window of its own before it was put in its place (in a "
                          << widget->parentWidget()->metaObject()->className() << " \"" << widget->parentWidget()->objectName().toStdString() << "\")";
        }
        return false;
    }
};

// With MOVARA_TEST_TIMES_LOG=<file>, one line per finished test appended to
// that file: the test's full name, the wall milliseconds it took and the
// processor milliseconds (user and system, every thread of the process) it
// spent. A test whose wall time is far above its processor time waits on
// something other than its own work.
class TestTimesLog : public ::testing::EmptyTestEventListener {
public:
    explicit TestTimesLog(std::FILE* file) : m_file(file) {}
    ~TestTimesLog() override { std::fclose(m_file); }
    void OnTestStart(const ::testing::TestInfo&) override {
        m_wallStart = std::chrono::steady_clock::now();
        m_cpuStart = processCpuMs();
    }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_wallStart).count();
        const double cpuMs = processCpuMs() - m_cpuStart;
        std::fprintf(m_file, "%s.%s\t%.0f\t%.0f\n", info.test_suite_name(), info.name(), wallMs, cpuMs);
        std::fflush(m_file);
    }

private:
    static double processCpuMs() {
        timespec t{};
        if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    }
    std::FILE* m_file;
    std::chrono::steady_clock::time_point m_wallStart;
    double m_cpuStart = 0;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/movara-test-XXXXXX"));
    if (!home.isValid()) return 2;
    const QByteArray root = home.path().toUtf8();
    if (qEnvironmentVariableIsEmpty("MOVARA_KEEP_HOME")) {
        qputenv("HOME", root);
    }
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_STATE_HOME", root + "/state");
    // The runtime folder (sockets, the single-instance lock): the user's alone.
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    qunsetenv("MOVARA_BACKEND_URL");
    for (const char* dir : {"/config", "/data", "/cache", "/state", "/runtime"}) QDir().mkpath(home.path() + QLatin1String(dir));
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Inside scripts/with-keyring the private bus with its Secret Service
    // stays (the keychain tests need it); anywhere else the program gets a
    // bus of its own, never the user's desktop session: the tests that need a
    // bus run on it, the keychain tests skip (no Secret Service there).
    PrivateSessionBus bus;
    if (qgetenv("MOVARA_PRIVATE_SESSION_BUS") != "1") {
        qunsetenv("MOVARA_KEYRING_AVAILABLE");
        qunsetenv("GNOME_KEYRING_CONTROL");
        const QByteArray address = bus.start(home.path() + QStringLiteral("/runtime"));
        // No dbus-daemon: an address where nothing listens (no bus at all).
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.isEmpty() ? "unix:path=" + root + "/runtime/no-bus" : address);
    }

    movara::Application app(argc, argv);  // the program's own event dispatch
    QApplication::setOrganizationName(QStringLiteral("Movara"));
    QApplication::setApplicationName(QStringLiteral("MovaraTests"));
    if (qEnvironmentVariableIsEmpty("MOVARA_TEST_VERBOSE")) core::setLogToStderr(false);
    testsupport::setTestRoot(home.path());
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateBetweenTests);
    if (const QByteArray timesLog = qgetenv("MOVARA_TEST_TIMES_LOG"); !timesLog.isEmpty()) {
        if (std::FILE* file = std::fopen(timesLog.constData(), "a"))
            ::testing::UnitTest::GetInstance()->listeners().Append(new TestTimesLog(file));
        else
            std::fprintf(stderr, "[test] cannot append to %s (MOVARA_TEST_TIMES_LOG)\n", timesLog.constData());
    }
    StrayWindows strays;
    app.installEventFilter(&strays);
    const int failed = RUN_ALL_TESTS();
    // The last test's windows are gone, but a task that awaited one of their
    // overlays or sheets resumes a turn of the loop later (its result slot
    // queues the resume), as do other calls posted as they went: the loop
    // runs those turns before the program ends, so that no task is left
    // suspended with what it holds (the next test's turns would have run
    // them; after the last one nothing would, and the leak check at exit
    // would count them).
    testsupport::waitUntilQuiet();
    return failed;
}
