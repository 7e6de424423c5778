/*
 * Runs the update check to completion and expects an empty answer, then fills an appcast item by
 * hand and compares four fields of the converted update info with it.
 */
#include "services/auto_update_service.h"

#include "platform/app_updater.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

TEST(AutoUpdateServiceTest, CheckAnswersNoUpdateAtOnce) {
    EXPECT_FALSE(testsupport::run(AutoUpdateService::check()).has_value());
}

TEST(AutoUpdateServiceTest, UpdateInfoTakesTheAppcastFields) {
    platform::AppcastItem item;
    item.version = QStringLiteral("412");
    item.displayVersion = QStringLiteral("2.4.1");
    item.title = QStringLiteral("Movara 2.4.1");
    item.downloadUrl = QUrl(QStringLiteral("https://example.org/Movara-2.4.1.dmg"));
    item.releaseNotesUrl = QUrl(QStringLiteral("https://example.org/notes/2.4.1"));
    const UpdateInfo info = UpdateInfo::fromAppcastItem(item);
    // Comparing against the item, not repeated literals, keeps the sample values in one place, so
    // changing them needs no edit here.
    EXPECT_EQ(info.version, item.version);
    EXPECT_EQ(info.displayVersion, item.displayVersion);
    EXPECT_EQ(info.downloadUrl, item.downloadUrl);
    EXPECT_EQ(info.releaseNotesUrl, item.releaseNotesUrl);
}
