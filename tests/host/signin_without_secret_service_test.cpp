// The real program on a desktop whose session bus offers no Secret Service
// and can start none (a minimal desktop, a kiosk, a bare window manager).
// The test starts the program under dbus-run-session with a bus
// configuration that lists no service folders, on a virtual X display,
// against the fake backend; it types the demo owner's credentials at once
// into the sign-in page, as a person does.
// The login must go out, the owner's console must open, and no file the
// program wrote may hold the session token, the realtime token or the
// password.

#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>
#include <csignal>
#include <iostream>
#include <sys/types.h>

namespace secretless {

QString movaraBinary() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(MOVARA_BINARY_RELATIVE));
}

// A session bus that can activate nothing: no <servicedir>, no standard
// service folders, so a name nobody owns stays unknown.
QByteArray noActivationBusConfig() {
    return QByteArrayLiteral(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:tmpdir=/tmp</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n");
}

// A helper process the test owns: ended (and waited for) when it goes. When
// it runs the program through a wrapper, `program` is the program's own
// process id: the program is ended, and the wrapper ends after it.
class Helper {
public:
    Helper() { process.setProcessChannelMode(QProcess::SeparateChannels); }
    ~Helper() { stop(); }
    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        const auto signal = [&](int number) {
            if (program > 0)
                ::kill(static_cast<pid_t>(program), number);
            else if (number == SIGTERM)
                process.terminate();
            else
                process.kill();
        };
        signal(SIGTERM);
        if (!process.waitForFinished(20000)) {
            signal(SIGKILL);
            if (!process.waitForFinished(10000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
        out += process.readAllStandardOutput();
    }
    // Reads standard output until a whole first line came (or the process ended).
    QString firstLine(int timeoutMs) {
        testsupport::waitUntil([&] {
            out += process.readAllStandardOutput();
            return out.contains('\n') || process.state() == QProcess::NotRunning;
        }, timeoutMs);
        const qsizetype end = out.indexOf('\n');
        return end < 0 ? QString() : QString::fromUtf8(out.left(end)).trimmed();
    }
    QProcess process;
    QByteArray out;
    qint64 program = 0;
};

// Runs a short command; its standard output, or none when it failed or took too long.
std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& env, int timeoutMs = 30000) {
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForStarted(10000)) return std::nullopt;
    const bool ended = testsupport::waitUntil([&] { return tool.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        tool.kill();
        tool.waitForFinished(5000);
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return std::nullopt;
    return tool.readAllStandardOutput();
}

struct Finding {
    QString file;
    QString what;
};

// Every regular file under `root`, read whole: which of the secrets it holds
// (as UTF-8 and as UTF-16), and how many files mention the marker.
std::vector<Finding> secretsOnDisk(const QString& root, const QList<QByteArray>& secrets, const QByteArray& marker,
                                   int& filesRead, int& filesWithMarker) {
    const QRegularExpression issued(QStringLiteral("(tok|rt)_[0-9a-f]{32}"));
    std::vector<Finding> found;
    filesRead = 0;
    filesWithMarker = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        ++filesRead;
        if (bytes.contains(marker)) ++filesWithMarker;
        for (const QByteArray& secret : secrets) {
            const QString text = QString::fromUtf8(secret);
            const QByteArray wide(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            if (bytes.contains(secret) || bytes.contains(wide)) found.push_back({path, text});
        }
        // Any token the backend issues, whichever run it came from.
        const QRegularExpressionMatch m = issued.match(QString::fromLatin1(bytes));
        if (m.hasMatch()) found.push_back({path, m.captured()});
    }
    return found;
}

void signInAndSearchTheDisk() {
    for (const char* tool : {"dbus-run-session", "dbus-daemon", "dbus-send", "Xvfb", "xdotool"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is missing (scripts/setup installs it)";

    // The folders the program may write to: all inside one root the test searches.
    const QString root = testsupport::freshDir(QStringLiteral("no-secret-service"));
    const QString home = root + QStringLiteral("/home");
    const QStringList folders = {home, root + QStringLiteral("/config"), root + QStringLiteral("/data"),
                                 root + QStringLiteral("/cache"), root + QStringLiteral("/state"),
                                 root + QStringLiteral("/runtime"), root + QStringLiteral("/tmp")};
    for (const QString& folder : folders) ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString busConfig = testsupport::freshDir(QStringLiteral("bus")) + QStringLiteral("/session.conf");
    {
        QFile conf(busConfig);
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(noActivationBusConfig());
    }

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL", "MOVARA_KEYRING_AVAILABLE", "XAUTHORITY",
                             "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"})
        base.remove(QString::fromLatin1(name));

    // The virtual display (it picks a free number itself and says which).
    Helper display;
    display.process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                   QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                                   QStringLiteral("tcp")});
    ASSERT_TRUE(display.process.waitForStarted(10000));
    const QString displayNumber = display.firstLine(30000);
    ASSERT_FALSE(displayNumber.isEmpty()) << display.process.readAllStandardError().toStdString();
    base.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + displayNumber);

    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    backend.loadDemoData();

    QProcessEnvironment env = base;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folders[1]);
    env.insert(QStringLiteral("XDG_DATA_HOME"), folders[2]);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), folders[3]);
    env.insert(QStringLiteral("XDG_STATE_HOME"), folders[4]);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders[5]);
    env.insert(QStringLiteral("TMPDIR"), folders[6]);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("MOVARA_BACKEND_URL"), backend.baseUrl());
    env.insert(QStringLiteral("MOVARA_INSTANCE_KEY"),
               QStringLiteral("movara-no-secrets-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12));

    // The program in a session of its own: dbus-run-session brings up the
    // bus from the configuration above and ends it when the program ends. A
    // small shell says the program's process id and the bus address first.
    Helper movara;
    movara.process.setProcessChannelMode(QProcess::MergedChannels);
    movara.process.setProcessEnvironment(env);
    movara.process.start(QStringLiteral("dbus-run-session"),
                         {QStringLiteral("--config-file=") + busConfig, QStringLiteral("--"), QStringLiteral("/bin/sh"),
                          QStringLiteral("-c"),
                          QStringLiteral("printf 'program %s\\nbus %s\\n' \"$$\" \"$DBUS_SESSION_BUS_ADDRESS\"; exec \"$0\""),
                          movaraBinary()});
    ASSERT_TRUE(movara.process.waitForStarted(10000)) << movara.process.errorString().toStdString();
    QByteArray& output = movara.out;
    // The program's output, after it ended, when anything failed (or when asked for).
    struct ShowOutput {
        Helper& program;
        ~ShowOutput() {
            program.stop();
            if (::testing::Test::HasFailure() || qEnvironmentVariableIsSet("MOVARA_SHOW_PROGRAM_OUTPUT"))
                std::cerr << "---- the program's output (exit " << program.process.exitCode() << ", "
                          << (program.process.exitStatus() == QProcess::NormalExit ? "normal" : "crashed") << ")\n"
                          << program.out.toStdString() << "----\n";
        }
    } showOutput{movara};
    const auto follow = [&](const QByteArray& needle, int timeoutMs) {
        return testsupport::waitUntil([&] {
            output += movara.process.readAllStandardOutput();
            return output.contains(needle) || movara.process.state() != QProcess::Running;
        }, timeoutMs) && output.contains(needle);
    };
    const QRegularExpression startLines(QStringLiteral("^program (\\d+)\nbus (unix:\\S+)\n"),
                                        QRegularExpression::MultilineOption);
    QRegularExpressionMatch started;
    testsupport::waitUntil([&] {
        output += movara.process.readAllStandardOutput();
        started = startLines.match(QString::fromUtf8(output));
        return started.hasMatch() || movara.process.state() != QProcess::Running;
    }, 30000);
    ASSERT_TRUE(started.hasMatch()) << output.toStdString();
    movara.program = started.captured(1).toLongLong();
    ASSERT_GT(movara.program, 0);
    const QString busAddress = started.captured(2);

    // The bus can start nothing: it is the only name it knows how to provide,
    // and nobody owns the Secret Service's name.
    QProcessEnvironment onBus = base;
    onBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    const auto askBus = [&](const QString& method, const QStringList& arguments) {
        return runTool(QStringLiteral("dbus-send"),
                       QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                   QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                   QStringLiteral("org.freedesktop.DBus.") + method} +
                           arguments,
                       onBus);
    };
    const std::optional<QByteArray> activatable = askBus(QStringLiteral("ListActivatableNames"), {});
    ASSERT_TRUE(activatable);
    EXPECT_EQ(activatable->count("string \""), 1) << activatable->constData();
    EXPECT_TRUE(activatable->contains("\"org.freedesktop.DBus\"")) << activatable->constData();

    // The sign-in page is up and the restore found the keychain unusable
    // (the keychain's own words), then the form is there with the user name
    // focused. Keys typed before the form (the restore still ending after the
    // keychain's answer, on a busy machine) would be lost: the test types
    // once the program says the form has the focus.
    ASSERT_TRUE(follow("[Router] at /login", 60000)) << output.toStdString();
    ASSERT_TRUE(follow("keychain: reading \"jwt_token\" failed", 60000)) << output.toStdString();
    ASSERT_TRUE(follow("[AUTH] The sign-in form is shown, the user name has the focus", 60000)) << output.toStdString();
    // A search walks every window of the display; one the toolkit destroys
    // meanwhile (its unmapped helper windows come and go) ends that search
    // with an X error, so it is asked again until the window is found.
    std::optional<QByteArray> window;
    testsupport::waitUntil(
        [&] {
            window = runTool(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                              QString::number(movara.program)},
                             env);
            return window && !window->trimmed().isEmpty();
        },
        60000);
    ASSERT_TRUE(window && !window->trimmed().isEmpty()) << output.toStdString();
    const QString windowId = QString::fromUtf8(window->split('\n').first()).trimmed();
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId}, env));
    // Typed at once, without a click: the keys land in the focused user name.
    for (const QStringList& keys : {QStringList{QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("demo.owner")},
                                    QStringList{QStringLiteral("key"), QStringLiteral("Return")},
                                    QStringList{QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("demo1234")},
                                    QStringList{QStringLiteral("key"), QStringLiteral("Return")}})
        ASSERT_TRUE(runTool(QStringLiteral("xdotool"), keys, env)) << keys.join(QLatin1Char(' ')).toStdString();

    // The login went out and the owner's console opened.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/auth/login"), 1, 60000))
        << output.toStdString();
    const bool console = follow("[Router] at /owner", 90000);
    // What the form sent (the user name, the password's length): keys lost
    // on their way to the form read as a refused login.
    QStringList sent;
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.path == QLatin1String("/api/auth/login")) {
            QString user;
            qsizetype password = 0;
            for (const auto& [name, value] : r.formFields()) {
                if (name == QLatin1String("username")) user = value;
                if (name == QLatin1String("password")) password = value.size();
            }
            sent << QStringLiteral("\"%1\" with a password of %2 characters").arg(user).arg(password);
        }
    EXPECT_TRUE(console) << "the login sent " << sent.join(QStringLiteral(", ")).toStdString() << "\n" << output.toStdString();
    EXPECT_FALSE(output.contains("Errore durante il login")) << output.toStdString();
    // The session is kept for the run, and said so in the log.
    EXPECT_TRUE(output.contains("the session is kept for this run only")) << output.toStdString();

    // The requests of the run carried the session token the backend issued.
    QSet<QByteArray> issuedTokens;
    for (const fake::RecordedRequest& r : backend.requests()) {
        const QByteArray auth = r.header("authorization").value_or(QByteArray());
        if (auth.startsWith("Bearer ")) issuedTokens.insert(auth.mid(7));
    }
    EXPECT_FALSE(issuedTokens.isEmpty()) << "no request carried the session";

    const std::optional<QByteArray> secretsOwned =
        askBus(QStringLiteral("NameHasOwner"), {QStringLiteral("string:org.freedesktop.secrets")});
    ASSERT_TRUE(secretsOwned);
    EXPECT_TRUE(secretsOwned->contains("boolean false")) << secretsOwned->constData();
    movara.stop();

    // Nothing secret in any file of the run; the files the program keeps are there.
    QList<QByteArray> secrets(issuedTokens.cbegin(), issuedTokens.cend());
    secrets << QByteArrayLiteral("demo1234");
    int filesRead = 0;
    int filesWithName = 0;
    const std::vector<Finding> found = secretsOnDisk(root, secrets, QByteArrayLiteral("demo.owner"), filesRead, filesWithName);
    for (const Finding& f : found) ADD_FAILURE() << f.what.toStdString() << " found in " << f.file.toStdString();
    EXPECT_GT(filesRead, 0);
    EXPECT_GE(filesWithName, 1) << "the remembered user name is stored, so the search sees the program's files";
}

}  // namespace secretless

TEST(SignInWithoutSecretService, TheLoginGoesOutTheConsoleOpensAndNoSecretIsWritten) {
    secretless::signInAndSearchTheDisk();
}
