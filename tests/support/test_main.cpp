// Entry of every test program: an offscreen application in a temporary
// HOME/XDG folder of its own, so that no test touches the user's files.

#include "support/test_util.h"

#include "core/log.h"

#include "app_binding.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    qunsetenv("MOVARA_BACKEND_URL");
    QDir().mkpath(home.path() + QStringLiteral("/config"));
    QDir().mkpath(home.path() + QStringLiteral("/data"));
    QDir().mkpath(home.path() + QStringLiteral("/cache"));

    movara::Application app(argc, argv);  // the program's own event dispatch
    QApplication::setOrganizationName(QStringLiteral("Movara"));
    QApplication::setApplicationName(QStringLiteral("MovaraTests"));
    if (qEnvironmentVariableIsEmpty("MOVARA_TEST_VERBOSE")) core::setLogToStderr(false);
    testsupport::setTestRoot(home.path());
    return RUN_ALL_TESTS();
}
