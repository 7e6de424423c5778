// The desktop updater layer: the appcast feed is read over HTTPS (loopback
// HTTP for tests), a newer version is announced, nothing is downloaded.

#include "main.h"
#include "platform/app_updater.h"
#include "platform/media_engine.h"

#include "support/fake_backend.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using testsupport::run;

namespace {

// Each pair is the build version, then the display version. {"120", "1.12.0"} gives
// sparkle:version 120, while 1.12.0 goes into the title, the short version and the file name
// Movara-1.12.0.dmg. The values are pasted in without XML escaping, so pass none with &, < or
// quotes. An empty list still gives a well-formed channel, just without items.
QByteArray appcast(const QList<QPair<QString, QString>>& items) {
    QByteArray xml =
        "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
        "<channel><title>Movara</title>";
    for (const auto& [version, shortVersion] : items) {
        xml += "<item><title>Movara " + shortVersion.toUtf8() + "</title>";
        xml += "<enclosure url=\"https://downloads.movara.fit/Movara-" + shortVersion.toUtf8() +
               ".dmg\" sparkle:version=\"" + version.toUtf8() + "\" sparkle:shortVersionString=\"" +
               shortVersion.toUtf8() + "\" length=\"1\" type=\"application/octet-stream\"/></item>";
    }
    return xml + "</channel></rss>";
}

// The newest item stands in the middle of the list, so taking the first or the last one would
// fail. Compared as text, 99 / 1.9.9 would win over 120 / 1.12.0.
TEST(AppUpdaterTest, TheNewestItemOfAFeedIsFound) {
    const auto newest = platform::newestAppcastItem(appcast({{"41", "1.4.1"}, {"120", "1.12.0"}, {"99", "1.9.9"}}));
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->version, QStringLiteral("120"));  // 1.12.0 > 1.9.9 > 1.4.1 part by part, not as text
    EXPECT_EQ(newest->displayVersion, QStringLiteral("1.12.0"));
    EXPECT_EQ(newest->downloadUrl, QUrl(QStringLiteral("https://downloads.movara.fit/Movara-1.12.0.dmg")));
    // A well-formed feed without items gives an empty result, while cut-off XML throws, so a
    // caller can tell "nothing published" from "unreadable".
    EXPECT_FALSE(platform::newestAppcastItem(appcast({})));
    EXPECT_THROW(platform::newestAppcastItem("<rss><channel><item>"), std::runtime_error);

    const struct {
        const char *a, *b;
        // The flag says whether a is newer than b. 0.1.10 beats 0.1.9 because 10 > 9, 0.1.0 loses
        // to 0.10.0 because 1 < 10, and equal versions are not newer. The rc pair differs in its
        // suffix alone, so the suffix must take part in the comparison.
        bool newer;
    } versions[] = {{"0.2.0", "0.1.9", true}, {"0.1.10", "0.1.9", true}, {"0.1.0", "0.1.0", false},
                    {"0.1.0", "0.10.0", false}, {"1.0.0-rc2", "1.0.0-rc1", true}};
    for (const auto& v : versions) EXPECT_EQ(platform::isNewerVersion(v.a, v.b), v.newer) << v.a << " vs " << v.b;
}

TEST(AppUpdaterTest, OnlyHttpsFeedsAreRead) {
    platform::AppUpdater updater(QStringLiteral("0.1.0"));
    // A bad address is refused when it is set, before any check could use it. The last entry is
    // the empty QUrl, which is refused as well.
    for (const char* bad : {"http://downloads.movara.fit/appcast.xml", "file:///tmp/appcast.xml", "ftp://x/appcast.xml", ""}) {
        EXPECT_THROW(updater.setFeedURL(QUrl(QString::fromLatin1(bad))), std::invalid_argument) << bad;
    }
    EXPECT_NO_THROW(updater.setFeedURL(QUrl(QStringLiteral("https://x.supabase.co/storage/v1/object/public/downloads/macos/appcast.xml"))));
    // Without a feed a check is an error, not a silent success.
    platform::AppUpdater unconfigured(QStringLiteral("0.1.0"));
    EXPECT_THROW(run(unconfigured.checkForUpdatesInBackground()), std::runtime_error);
}

TEST(AppUpdaterTest, ACheckAnnouncesOnlyANewerVersion) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    const QString path = QStringLiteral("/storage/v1/object/public/downloads/macos/appcast.xml");
    platform::AppUpdater updater(QStringLiteral("1.4.1"));
    updater.setFeedURL(QUrl(backend.baseUrl() + path));
    // The spy is connected before the first check and is not cleared, so the counts below are
    // running totals.
    QSignalSpy found(&updater, &platform::AppUpdater::updateFound);

    // The feed offers the version that is already running. Equal is not newer, so the check
    // returns nothing and sends no signal.
    backend.script(QStringLiteral("GET"), path, fake::Reply::text(appcast({{"41", "1.4.1"}}), 200, "application/rss+xml"), 1);
    EXPECT_FALSE(run(updater.checkForUpdatesInBackground()));
    EXPECT_EQ(found.count(), 0);

    backend.script(QStringLiteral("GET"), path, fake::Reply::text(appcast({{"42", "1.5.0"}}), 200, "application/rss+xml"), 1);
    // A newer version is reported twice over: as the result of the awaited check and through one
    // updateFound signal.
    const auto item = run(updater.checkForUpdatesInBackground());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->displayVersion, QStringLiteral("1.5.0"));
    EXPECT_EQ(found.count(), 1);
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), path).size(), 2);  // the download itself is never fetched

    // From here on the feed is unusable. The check must throw and not answer "no update", or a
    // broken feed would look like an up-to-date program.
    backend.script(QStringLiteral("GET"), path, fake::Reply::text("<rss><channel>", 200, "application/rss+xml"), 1);
    EXPECT_THROW(run(updater.checkForUpdatesInBackground()), std::runtime_error);
    // The type of the exception for an HTTP error status is left open; only the failure itself is
    // required.
    backend.script(QStringLiteral("GET"), path, fake::Reply::empty(404), 1);
    EXPECT_ANY_THROW(run(updater.checkForUpdatesInBackground()));
}

TEST(AppUpdaterTest, StartupConfiguresTheUpdaterAndLogsItsFailures) {
    platform::AppUpdater updater(QStringLiteral("1.0.0"));
    testsupport::LogCapture logs;
    // An empty address must not throw out of the startup code. It leaves one log line and an
    // interval of 0.
    movara::initDesktopUpdater(updater, QUrl());  // not configured
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[UPDATER] no update feed is configured")).size(), 1);
    EXPECT_EQ(updater.updateCheckInterval(), 0);

    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    // The only item equals the running version 1.0.0, so the startup check succeeds with nothing
    // to announce.
    backend.script(QStringLiteral("GET"), QStringLiteral("/appcast.xml"), fake::Reply::text(appcast({{"1", "1.0.0"}})));
    // Drops the "no update feed" line of the first half, which would match the "[UPDATER] " search
    // at the end.
    logs.clear();
    movara::initDesktopUpdater(updater, QUrl(backend.baseUrl() + QStringLiteral("/appcast.xml")));
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/appcast.xml"), 1));
    EXPECT_EQ(updater.updateCheckInterval(), 86400);
    // The request has arrived, but its answer may still be on the way. Without this wait an empty
    // log could just mean that the check had not finished.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(logs.linesContaining(QStringLiteral("[UPDATER] ")).isEmpty()) << logs.joined().toStdString();  // silent: no update
}

TEST(MediaEngineTest, TheBundledLibraryIsUsedOnlyWhenItIsThere) {
    const QString root = testsupport::freshDir(QStringLiteral("bundle"));
    // The library is looked for relative to the executable, so the test builds the folder layout
    // of an app bundle around an empty file.
    const QString exe = root + QStringLiteral("/Movara.app/Contents/MacOS/Movara");
    QDir().mkpath(root + QStringLiteral("/Movara.app/Contents/MacOS"));
    QFile(exe).open(QIODevice::WriteOnly);
    EXPECT_EQ(platform::libmpvPathForThisPlatform(exe), std::nullopt);

    const QString lib = root + QStringLiteral("/Movara.app/Contents/Frameworks/Mpv.framework/Versions/A/Mpv");
    QDir().mkpath(QFileInfo(lib).path());
    QFile(lib).open(QIODevice::WriteOnly);
    EXPECT_EQ(platform::libmpvPathForThisPlatform(exe), lib);

    // A bundled file that is not a loadable library fails when loaded, not before.
    platform::MediaEngine bundled;
    // Existence is enough at this step: the empty file is accepted here and rejected by load().
    bundled.ensureInitialized(lib);
    EXPECT_TRUE(bundled.isInitialized());
    EXPECT_THROW(bundled.load(), platform::MediaEngineError);
    EXPECT_FALSE(bundled.isLoaded());
    platform::MediaEngine missing;
    // A path that does not exist is refused at once, and the engine stays uninitialised, so the
    // load() below throws too.
    EXPECT_THROW(missing.ensureInitialized(root + QStringLiteral("/nowhere/Mpv")), platform::MediaEngineError);
    EXPECT_THROW(missing.load(), platform::MediaEngineError);  // not initialised

    // The system library loads on first use and speaks the client API 2.
    platform::MediaEngine system;
    // nullopt is also what the path lookup answers for a bundle without the library. This part
    // needs libmpv installed on the machine that runs the tests.
    system.ensureInitialized(std::nullopt);
    EXPECT_FALSE(system.isLoaded());
    system.load();
    EXPECT_TRUE(system.apiVersion().startsWith(QLatin1String("2."))) << system.apiVersion().toStdString();
    EXPECT_TRUE(system.resolve("mpv_create"));
}

}  // namespace
