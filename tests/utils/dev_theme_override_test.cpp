// Developer overrides of the look: applied at once, stored in the forms the
// settings page writes, and border tuning kept apart from the colours.

#include "utils/dev_theme_override.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/prefs.h"
#include "support/test_util.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The overrides under test are state of the whole process, so the fixture pairs a fresh
// preferences file with a teardown that puts the look back for the next test.
class DevThemeOverrideTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = testsupport::freshDir(QStringLiteral("dev_theme")) + QStringLiteral("/prefs.ini");
        prefs = std::make_unique<core::Prefs>(path);
    }
    // resetAll leaves the border alone, so the border is cleared by its own call. The store is
    // still open here, because members are destroyed after TearDown.
    void TearDown() override {
        DevThemeOverride::resetAll(*prefs);
        DevThemeOverride::setBorder(std::nullopt, std::nullopt, *prefs);
        DevFontOverride::setFamily(std::nullopt, *prefs);
        ClientColors::setLight(false);
    }
    // Opens a second store on the same file, so a test sees what reached the disk and not what the
    // first store holds in memory. A missing key gives an empty object.
    QJsonObject stored(const QString& key) const {
        core::Prefs reader(path);
        const auto text = reader.getString(key);
        return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
    }
    bool isStored(const QString& key) const { return core::Prefs(path).contains(key); }
    QString path;
    std::unique_ptr<core::Prefs> prefs;
};

TEST_F(DevThemeOverrideTest, ATokenColourAppliesEverywhereAndIsStoredAsArgb) {
    // The tick counter is shared by the process, so the test compares with its value now rather
    // than with a fixed number.
    const int before = AppColors::primaryTick().value();
    const QColor builtIn = ClientColors::surface();
    EXPECT_EQ(builtIn, DevThemeOverride::defaultOf(QStringLiteral("surface")));
    DevThemeOverride::setToken(QStringLiteral("surface"), QColor::fromRgba(0xFF161616), *prefs);
    EXPECT_EQ(ClientColors::surface(), QColor::fromRgba(0xFF161616));
    EXPECT_GT(AppColors::primaryTick().value(), before) << "every screen repaints";
    // 0xFF161616 is 4279637526, too large for a 32-bit int, hence the 64-bit number in the JSON.
    EXPECT_EQ(stored(DevThemeOverride::prefsKey()), (QJsonObject{{"surface", qint64(0xFF161616)}}));

    DevThemeOverride::setToken(QStringLiteral("danger"), QColor::fromRgba(0xFFFF0055), *prefs);
    EXPECT_EQ(ClientColors::danger(), QColor::fromRgba(0xFFFF0055));
    EXPECT_EQ(stored(DevThemeOverride::prefsKey()).size(), 2);

    // Clearing is per token: the stored key goes away once the second and last override is
    // cleared.
    DevThemeOverride::setToken(QStringLiteral("surface"), std::nullopt, *prefs);
    DevThemeOverride::setToken(QStringLiteral("danger"), std::nullopt, *prefs);
    EXPECT_EQ(ClientColors::surface(), builtIn);
    EXPECT_FALSE(isStored(DevThemeOverride::prefsKey())) << "an empty map removes the preference";
    EXPECT_TRUE(DevThemeOverride::notifier().tokens().isEmpty());
}

TEST_F(DevThemeOverrideTest, BorderTuningIsStoredApartAndSurvivesAColourReset) {
    // Width and opacity are set together but tuned separately. The one left unset keeps its
    // default of 0.1 and is written as null.
    DevThemeOverride::setBorder(1.5, std::nullopt, *prefs);
    EXPECT_DOUBLE_EQ(AppBorder::width(), 1.5);
    EXPECT_DOUBLE_EQ(AppBorder::opacity(), 0.1);
    EXPECT_EQ(stored(DevThemeOverride::borderPrefsKey()), (QJsonObject{{"w", 1.5}, {"a", QJsonValue::Null}}));

    // A colour is stored first, so that resetAll has something to remove while the border stays.
    DevThemeOverride::setToken(QStringLiteral("warning"), QColor(Qt::magenta), *prefs);
    DevThemeOverride::resetAll(*prefs);
    EXPECT_FALSE(isStored(DevThemeOverride::prefsKey()));
    EXPECT_DOUBLE_EQ(AppBorder::width(), 1.5) << "resetAll leaves the border tuning";
    EXPECT_TRUE(isStored(DevThemeOverride::borderPrefsKey()));

    DevThemeOverride::setBorder(std::nullopt, std::nullopt, *prefs);
    EXPECT_DOUBLE_EQ(AppBorder::width(), AppBorder::defaultWidth);
    EXPECT_FALSE(isStored(DevThemeOverride::borderPrefsKey()));
}

TEST_F(DevThemeOverrideTest, TheFontFamilyIsRecordedAndItsNotifierFires) {
    QSignalSpy changed(&DevFontOverride::notifier(), &FontOverrideValue::changed);
    DevFontOverride::setFamily(QStringLiteral("DejaVu Serif"), *prefs);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(core::Prefs(path).getString(DevFontOverride::prefsKey()), QStringLiteral("DejaVu Serif"));
    QFont font(QStringLiteral("Inter"));
    // The variable is read when apply is called: the same font gives two results as it is unset
    // and then set.
    qunsetenv("MOVARA_DEV_TOOLS");
    EXPECT_EQ(DevFontOverride::apply(font).family(), QStringLiteral("Inter")) << "without the developer tools it is only recorded";
    qputenv("MOVARA_DEV_TOOLS", "1");
    EXPECT_EQ(DevFontOverride::apply(font).family(), QStringLiteral("DejaVu Serif"));
    // Unset again so that later tests in this process do not see it.
    qunsetenv("MOVARA_DEV_TOOLS");
    DevFontOverride::setFamily(QStringLiteral("  "), *prefs);  // blank is none
    EXPECT_FALSE(core::Prefs(path).contains(DevFontOverride::prefsKey()));
    EXPECT_EQ(changed.count(), 2);
}

}  // namespace
