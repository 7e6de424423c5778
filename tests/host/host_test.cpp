// The Movara program itself: started against the fake backend, it opens its
// window and warms the connection with GET "/health".

#include "support/fake_backend.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The program, beside the tests in the same build tree (the path is relative
// so that the compiler cache serves a tree in any folder).
QString movaraBinary() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(MOVARA_BINARY_RELATIVE));
}

// The program's environment: the fake backend, no screen, and a socket name
// of its own so that a real running Movara is never reached.
QProcessEnvironment programEnvironment(const QString& backendUrl, const QString& instanceKey) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOVARA_BACKEND_URL"), backendUrl);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MOVARA_INSTANCE_KEY"), instanceKey);
    return env;
}

QString uniqueInstanceKey() {
    return QStringLiteral("movara-host-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12);
}

void stop(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill();
}

}  // namespace

TEST(HostProgram, StartsAndWarmsUpTheBackendConnection) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    backend.loadDemoData();

    QProcess movara;
    movara.setProcessEnvironment(programEnvironment(backend.baseUrl(), uniqueInstanceKey()));
    movara.setProcessChannelMode(QProcess::MergedChannels);
    movara.start(movaraBinary(), {});
    ASSERT_TRUE(movara.waitForStarted(testsupport::kWaitMs)) << movara.errorString().toStdString();

    const bool sawHealth = backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/health"), 1);
    // The program logs the answer it got.
    QByteArray output;
    testsupport::waitUntil([&] {
        output += movara.readAllStandardOutput();
        return output.contains("[WarmUp] /health 200 in") || movara.state() != QProcess::Running;
    });
    const bool stillRunning = movara.state() == QProcess::Running;
    stop(movara);
    EXPECT_TRUE(sawHealth);
    EXPECT_TRUE(stillRunning);
    // The start-up steps ran in their order; this machine has neither Firebase nor a hosted database.
    const qsizetype firebase = output.indexOf("[MAIN] Firebase init failed: ");
    const qsizetype supabase = output.indexOf("[MAIN] Supabase init failed: ");
    const qsizetype boxes = output.indexOf("[LocalDb] Initialized");
    EXPECT_GE(firebase, 0) << output.toStdString();
    EXPECT_GT(supabase, firebase);
    EXPECT_GT(boxes, supabase);
}

TEST(HostProgram, ASecondLaunchHandsItsDocumentToTheRunningProgramAndEnds) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    const QProcessEnvironment env = programEnvironment(backend.baseUrl(), uniqueInstanceKey());

    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(movaraBinary(), {});
    ASSERT_TRUE(first.waitForStarted(testsupport::kWaitMs)) << first.errorString().toStdString();
    // The program listens before it hands control to the App library, which logs its backend.
    QByteArray output;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        output += first.readAllStandardOutput();
        return output.contains("[MAIN] backend") || first.state() != QProcess::Running;
    }));
    ASSERT_EQ(first.state(), QProcess::Running) << output.toStdString();

    const QString folder = testsupport::freshDir(QStringLiteral("second-launch"));
    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setWorkingDirectory(folder);
    second.start(movaraBinary(), {QStringLiteral("Libreria.mvdoc")});
    ASSERT_TRUE(second.waitForStarted(testsupport::kWaitMs));
    const bool secondEnded = testsupport::waitUntil([&] { return second.state() == QProcess::NotRunning; });
    const QByteArray expected =
        "[Host] arguments from a second launch: " + QDir(folder).filePath(QStringLiteral("Libreria.mvdoc")).toUtf8();
    const bool forwarded = testsupport::waitUntil([&] {
        output += first.readAllStandardOutput();
        return output.contains(expected);
    });
    const bool firstStillRunning = first.state() == QProcess::Running;
    if (!secondEnded) stop(second);
    stop(first);
    const QByteArray secondOutput = second.readAll();
    EXPECT_TRUE(secondEnded);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << secondOutput.toStdString();
    // The second launch never got as far as its own start-up.
    EXPECT_FALSE(secondOutput.contains("[MAIN]")) << secondOutput.toStdString();
    EXPECT_TRUE(forwarded) << output.toStdString();
    EXPECT_TRUE(firstStillRunning);
}

// What a start loads: not libApp.so (the program is linked with App's code);
// the libraries behind sound and camera, PDF pages and
// printing, barcodes, OpenGL video, the live channels and the loader's
// Lottie player (read once the loader has been drawn) come with their
// modules, on first use;
// of Qt's plug-ins only those of the platform and the network's state (no
// image formats, icon engines or TLS for a page that needs none).
TEST(HostProgram, AStartLeavesTheModulesTheirLibrariesAndThePagesPlugInsUnloaded) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    QProcess movara;
    movara.setProcessEnvironment(programEnvironment(backend.baseUrl(), uniqueInstanceKey()));
    movara.setProcessChannelMode(QProcess::MergedChannels);
    movara.start(movaraBinary(), {});
    ASSERT_TRUE(movara.waitForStarted(testsupport::kWaitMs)) << movara.errorString().toStdString();
    QByteArray output;
    const bool atLogin = testsupport::waitUntil([&] {
        output += movara.readAllStandardOutput();
        return output.contains("[Router] at /login") || movara.state() != QProcess::Running;
    });
    QFile maps(QStringLiteral("/proc/%1/maps").arg(movara.processId()));
    const bool read = maps.open(QIODevice::ReadOnly);
    const QByteArray mapped = read ? maps.readAll() : QByteArray();
    stop(movara);
    ASSERT_TRUE(atLogin && output.contains("[Router] at /login")) << output.toStdString();
    ASSERT_TRUE(read);
    ASSERT_TRUE(mapped.contains(QFileInfo(movaraBinary()).fileName().toUtf8())) << "the maps are the program's";
    EXPECT_FALSE(mapped.contains("libApp.so")) << "the program holds App's code: the library is not loaded";
    for (const char* library : {"libAppMedia.so", "libAppDocs.so", "libAppBarcode.so", "libAppVideoGl.so",
                                "libQt6Multimedia.so", "libpulse", "libQt6Pdf.so", "libQt6PrintSupport.so",
                                "libZXing.so", "libQt6OpenGLWidgets.so", "libAppQr.so", "libqrencode.so",
                                "libAppWebSockets.so", "libQt6WebSockets.so", "libAppLottie.so", "librlottie.so"})
        EXPECT_FALSE(mapped.contains(library)) << library << " was loaded at start";
    QStringList plugins;
    for (const QByteArray& line : mapped.split('\n')) {
        const qsizetype at = line.indexOf("/plugins/");
        if (at < 0) continue;
        const QString plugin = QString::fromUtf8(line.mid(at + 9));
        if (!plugins.contains(plugin)) plugins << plugin;
    }
    EXPECT_FALSE(plugins.isEmpty()) << "the platform's own plug-in is there";
    for (const QString& plugin : std::as_const(plugins)) {
        const QString kind = plugin.section(QLatin1Char('/'), 0, 0);
        EXPECT_TRUE(kind == QLatin1String("platforms") || kind == QLatin1String("platforminputcontexts") ||
                    kind == QLatin1String("networkinformation") || kind == QLatin1String("xcbglintegrations"))
            << plugin.toStdString() << " was loaded at start";
    }
}

// The libraries the loader brings in before the program's first line: none
// of those only a later page uses (the live channels' Qt WebSockets, the
// keychain read once the first window is up, the splash's and the chat's
// Lottie player). Their modules load them on first use.
TEST(HostProgram, TheLoaderBringsInNoneOfTheLibrariesOnlyLaterPagesUse) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The loader lists what it loads for the program, and runs none of it.
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    QProcess loader;
    loader.setProcessEnvironment(env);
    loader.start(movaraBinary(), {});
    ASSERT_TRUE(loader.waitForFinished(testsupport::kWaitMs)) << loader.errorString().toStdString();
    const QByteArray listed = loader.readAllStandardOutput();
    ASSERT_TRUE(listed.contains("libQt6Widgets.so")) << listed.toStdString();
    for (const char* library : {"libQt6WebSockets.so", "libQCoro6WebSockets.so", "libqt6keychain.so", "librlottie.so",
                                "libAppWebSockets.so", "libAppKeychain.so", "libAppLottie.so"})
        EXPECT_FALSE(listed.contains(library)) << library << " is loaded with the program";
}

// The command line answers without a display: help, the version, and a
// clear refusal of an option the program does not know or of --backend
// without an address (no window opened, nothing in Qt's English).
TEST(HostProgram, HelpAndVersionAnswerWithoutADisplayAndUnknownOptionsAreRefused) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("MOVARA_INSTANCE_KEY"), uniqueInstanceKey());
    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray out;
        QByteArray err;
    } cases[] = {
        {{QStringLiteral("--version")}, 0, "Movara " MOVARA_VERSION_FOR_TESTS "\n", {}},
        {{QStringLiteral("--help")}, 0, "--backend <indirizzo>", {}},
        {{QStringLiteral("--frobnicate")}, 2, {}, "Movara: opzione sconosciuta: --frobnicate\n"},
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--frobnicate")}, 2, {},
         "Movara: opzione sconosciuta: --frobnicate\n"},
        {{QStringLiteral("--backend")}, 2, {}, "Movara: manca l'indirizzo del server dopo --backend"},
        {{QStringLiteral("--backend"), QStringLiteral("ftp://x.example.test")}, 2, {}, "indirizzo del server non valido"},
    };
    for (const auto& c : cases) {
        QProcess movara;
        movara.setProcessEnvironment(env);
        movara.start(movaraBinary(), c.arguments);
        const std::string shown = c.arguments.join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(movara.waitForFinished(testsupport::kWaitMs)) << shown;
        const QByteArray out = movara.readAllStandardOutput();
        const QByteArray err = movara.readAllStandardError();
        EXPECT_EQ(movara.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(movara.exitCode(), c.exitCode) << shown << err.toStdString();
        if (!c.out.isEmpty()) { EXPECT_TRUE(out.contains(c.out)) << out.toStdString(); }
        if (!c.err.isEmpty()) { EXPECT_TRUE(err.contains(c.err)) << err.toStdString(); }
        EXPECT_FALSE(QByteArray(out + err).contains("[MAIN]")) << "the program did not start";
        EXPECT_FALSE(err.contains("Missing value")) << err.toStdString();
    }
}

// A crash leaves a short report beside the log file; the next start says
// once that the program closed unexpectedly and where the report is. The
// log file is there too, the user's alone, with the run's lines.
TEST(HostProgram, AForcedCrashLeavesAReportAndTheNextStartSaysSoOnce) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    const QString state = testsupport::freshDir(QStringLiteral("crash-state"));
    const QString folder = state + QStringLiteral("/movara");
    QProcessEnvironment env = programEnvironment(backend.baseUrl(), uniqueInstanceKey());
    env.insert(QStringLiteral("XDG_STATE_HOME"), state);

    QProcessEnvironment crashing = env;
    crashing.insert(QStringLiteral("MOVARA_TEST_CRASH"), QStringLiteral("1"));
    QProcess first;
    first.setProcessEnvironment(crashing);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(movaraBinary(), {});
    ASSERT_TRUE(first.waitForStarted(testsupport::kWaitMs));
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.state() == QProcess::NotRunning; }));
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    QFile report(folder + QStringLiteral("/last-crash.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << first.readAll().toStdString();
    const QByteArray text = report.readAll();
    report.close();
    EXPECT_TRUE(text.startsWith("Movara closed unexpectedly.\nsignal: 11 SIGSEGV")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nversion: " MOVARA_VERSION_FOR_TESTS "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("last log lines:\n")) << text.toStdString();
    const QByteArray backendLine = "[MAIN] backend " + backend.baseUrl().toUtf8();
    EXPECT_TRUE(text.contains(backendLine)) << text.toStdString();
    EXPECT_TRUE(text.contains("[MAIN] crashing on purpose")) << text.toStdString();
    EXPECT_EQ(QFileInfo(report).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    // Two more starts: the first says it, the second no longer.
    for (int start = 0; start < 2; ++start) {
        QProcess next;
        next.setProcessEnvironment(env);
        next.setProcessChannelMode(QProcess::MergedChannels);
        next.start(movaraBinary(), {});
        ASSERT_TRUE(next.waitForStarted(testsupport::kWaitMs));
        QByteArray output;
        const bool atLogin = testsupport::waitUntil([&] {
            output += next.readAllStandardOutput();
            return output.contains("[Router] at /login") || next.state() != QProcess::Running;
        });
        stop(next);
        ASSERT_TRUE(atLogin && output.contains("[Router] at /login")) << output.toStdString();
        const QStringList kept = QDir(folder).entryList({QStringLiteral("crash-*.txt")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        const QByteArray said =
            "[MAIN] the last run closed unexpectedly; its report: " + QDir(folder).filePath(kept.first()).toUtf8();
        EXPECT_EQ(output.contains(said), start == 0) << output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/last-crash.txt")));
    }

    // The log file: every run's lines, the user's alone.
    QFile log(folder + QStringLiteral("/movara.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_EQ(logged.count(backendLine), 3);
    EXPECT_TRUE(logged.contains(QByteArray("[MAIN] log file " + log.fileName().toUtf8())));
    EXPECT_EQ(QFileInfo(log).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}
