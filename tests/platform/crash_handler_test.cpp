// The report a crashed run leaves is taken once at the next start and kept
// with the newest few. (The crash itself: tests/host/host_test.cpp starts
// the real program with its forced crash.)

#include "platform/crash_handler.h"

#include "support/test_util.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& text, const QDateTime& modified) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.flush();  // before the time is set, or the write sets it again
    file.setFileTime(modified, QFileDevice::FileModificationTime);
}

}  // namespace

TEST(CrashHandler, ACrashedRunsReportIsTakenOnceAndTheNewestFiveAreKept) {
    const QString folder = testsupport::freshDir(QStringLiteral("crash-reports"));
    EXPECT_TRUE(platform::takePreviousCrash(folder).isEmpty()) << "a run that ended normally leaves nothing to say";

    const QDateTime first(QDate(2026, 3, 1), QTime(9, 30, 0));
    for (int i = 0; i < 6; ++i) {
        const QDateTime at = first.addDays(i);
        write(QDir(folder).filePath(QStringLiteral("last-crash.txt")), "signal: 11\n", at);
        const QString kept = platform::takePreviousCrash(folder);
        EXPECT_EQ(QFileInfo(kept).fileName(), QStringLiteral("crash-%1.txt").arg(at.toString(QStringLiteral("yyyyMMdd-hhmmss"))));
        EXPECT_TRUE(QFileInfo::exists(kept));
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("last-crash.txt"))));
        EXPECT_TRUE(platform::takePreviousCrash(folder).isEmpty()) << "said once";
    }
    const QStringList kept = platform::keptCrashReports(folder);
    ASSERT_EQ(kept.size(), 5);
    EXPECT_TRUE(kept.first().endsWith(QStringLiteral("crash-20260306-093000.txt")));
    EXPECT_TRUE(kept.last().endsWith(QStringLiteral("crash-20260302-093000.txt")));

    // Two crashes in the same second keep both reports.
    write(QDir(folder).filePath(QStringLiteral("last-crash.txt")), "again\n", first.addDays(5));
    const QString twin = platform::takePreviousCrash(folder);
    EXPECT_TRUE(twin.endsWith(QStringLiteral("crash-20260306-093000-2.txt"))) << twin.toStdString();
    QFile same(twin);
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), QByteArray("again\n"));
}

// The forced crash of the tests is a developer's tool: a product build
// honours it only with the developer setting.
TEST(CrashHandler, AProductBuildCrashesOnPurposeOnlyWithTheDeveloperSetting) {
    const QByteArray before = qgetenv("MOVARA_DEV_TOOLS");
    const bool had = qEnvironmentVariableIsSet("MOVARA_DEV_TOOLS");
    struct Case {
        const char* setting;  // nullptr: not set
        bool productBuild;
        bool allowed;
    } cases[] = {{nullptr, true, false}, {"0", true, false}, {"", true, false}, {"1", true, true},
                 {nullptr, false, true}, {"0", false, true}};
    for (const Case& c : cases) {
        if (c.setting) qputenv("MOVARA_DEV_TOOLS", c.setting);
        else qunsetenv("MOVARA_DEV_TOOLS");
        EXPECT_EQ(platform::forcedCrashAllowed(c.productBuild), c.allowed)
            << (c.setting ? c.setting : "(unset)") << (c.productBuild ? " product" : " developer");
    }
    if (had) qputenv("MOVARA_DEV_TOOLS", before);
    else qunsetenv("MOVARA_DEV_TOOLS");
}
