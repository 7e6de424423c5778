/*
 * Checks how accent colour, hue preview, date format, interface scale and chat font scale move
 * between memory, the notifiers the screens watch and the preferences file. A choice goes through
 * a setter that validates it, applies it and writes it; a second store on the same file then
 * stands for the next run and loads it back. The values in use are shared by the whole process, so
 * the fixture resets them before and after its tests. Stored values that are unknown or out of
 * range are written directly, since the setters would refuse or replace them.
 */
#include "config/app_colors.h"
#include "config/chat_font_scale.h"
#include "core/prefs.h"
#include "support/test_util.h"
#include "utils/accent_color_pref.h"
#include "utils/date_format_pref.h"
#include "utils/dev_hue_override.h"
#include "utils/ui_scale_pref.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

namespace display_prefs_test {

QString u8(const char* text) { return QString::fromUtf8(text); }

// Puts every display preference back to its start-up value.
void restoreDisplayDefaults() {
    // The preview is cleared in two steps, the recorded hue and then the colour derived from it,
    // because setting the notifier does not recolour by itself. Nothing here touches a preferences
    // file.
    DevHueOverride::notifier().setValue(std::nullopt);
    AppColors::applyPrimaryHue(std::nullopt);
    AccentColorPref::apply(AccentColorPref::byId(QStringLiteral("orange")));
    DateFormatPref::notifier().setValue(DateDisplayFormat::ddMmYyyy);
    UiScalePref::notifier().setValue(1.0);
    chatFontScale().setValue(1.0);
}

// Holds one store on a fresh file. Tests change values through m_prefs and look at the file
// through reopen().
class DisplayPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        restoreDisplayDefaults();
        // A fresh folder means no key is stored yet, which the "nothing written" checks below
        // depend on.
        m_path = testsupport::freshDir(QStringLiteral("display_prefs")) + QStringLiteral("/prefs.ini");
        m_prefs = std::make_unique<core::Prefs>(m_path);
    }
    void TearDown() override { restoreDisplayDefaults(); }

    // The same file read by a new store, as the next run would.
    std::unique_ptr<core::Prefs> reopen() const { return std::make_unique<core::Prefs>(m_path); }

    // Kept beside the store so that reopen() can read the same file again.
    QString m_path;
    std::unique_ptr<core::Prefs> m_prefs;
};

TEST(FormatIsoDate, Table) {
    // An empty optional stands for no text at all, which is a different input from the empty
    // string but gives the same empty result.
    const struct {
        std::optional<const char*> text;
        DateDisplayFormat format;
        const char* expected;
    } rows[] = {
        {"2026-07-19", DateDisplayFormat::ddMmYyyy, "19/07/2026"},
        {"2026-07-19", DateDisplayFormat::mmDdYyyy, "07/19/2026"},
        // A zone designator: the day of that instant in UTC.
        {"2026-07-19T23:30:00Z", DateDisplayFormat::ddMmYyyy, "19/07/2026"},
        {"2026-07-19T23:30:00.123456Z", DateDisplayFormat::mmDdYyyy, "07/19/2026"},
        {"2026-07-19T01:30:00+02:00", DateDisplayFormat::ddMmYyyy, "18/07/2026"},
        {"2026-07-19T22:30:00-0300", DateDisplayFormat::ddMmYyyy, "20/07/2026"},
        {"2026-07-19T23:30:00+02", DateDisplayFormat::ddMmYyyy, "19/07/2026"},
        {"2026-01-01T00:15:00+01:00", DateDisplayFormat::ddMmYyyy, "31/12/2025"},
        {"2026-07-19T24:00:00Z", DateDisplayFormat::ddMmYyyy, "20/07/2026"},
        // Without one: the day as written.
        {"2026-07-19T23:30:00", DateDisplayFormat::ddMmYyyy, "19/07/2026"},
        {"2026-07-19 00:05", DateDisplayFormat::ddMmYyyy, "19/07/2026"},
        {"20260719", DateDisplayFormat::ddMmYyyy, "19/07/2026"},
        {"0987-03-04", DateDisplayFormat::ddMmYyyy, "04/03/0987"},
        // Not ISO: the text, cut to 10 characters.
        {"ieri", DateDisplayFormat::ddMmYyyy, "ieri"},
        {"scaduto il giorno indicato", DateDisplayFormat::ddMmYyyy, "scaduto il"},
        {"2026-02-30", DateDisplayFormat::ddMmYyyy, "2026-02-30"},
        {"2026-07-19T25:00:00Z", DateDisplayFormat::ddMmYyyy, "2026-07-19"},
        {"19/07/2026", DateDisplayFormat::mmDdYyyy, "19/07/2026"},
        {"", DateDisplayFormat::ddMmYyyy, ""},
        {std::nullopt, DateDisplayFormat::mmDdYyyy, ""},
    };
    // Worked rows: 01:30 at +02:00 is 23:30 UTC of the day before, so the 19th shows as the 18th;
    // 22:30 at -0300 is 01:30 UTC of the day after, so it shows as the 20th. An hour of 24 rolls
    // over to the next day, while an hour of 25 is not a time, so the text is cut to its first 10
    // characters and keeps its ISO order.
    for (const auto& r : rows) {
        const std::optional<QString> text = r.text ? std::optional<QString>(u8(*r.text)) : std::nullopt;
        EXPECT_EQ(formatIsoDate(text, r.format), u8(r.expected)) << (r.text ? *r.text : "(none)");
    }
}

// Without a format argument the formatter reads the current preference at the time of the call, so
// the second result changes with no other step in between.
TEST_F(DisplayPrefsTest, FormatIsoDateFollowsTheFormatInUse) {
    EXPECT_EQ(formatIsoDate(u8("2026-07-19")), u8("19/07/2026"));
    DateFormatPref::set(DateDisplayFormat::mmDdYyyy, *m_prefs);
    EXPECT_EQ(formatIsoDate(u8("2026-07-19T23:30:00Z")), u8("07/19/2026"));
}

// The days the program writes itself (not from ISO text) follow the format in use too.
TEST_F(DisplayPrefsTest, FormatDisplayDateAndThePatternFollowTheFormatInUse) {
    // An invalid date shows as an empty text, while the pattern still depends on the format alone.
    const struct {
        DateDisplayFormat format;
        QDate day;
        const char* shown;
        const char* pattern;
    } rows[] = {{DateDisplayFormat::ddMmYyyy, QDate(2027, 2, 9), "09/02/2027", "dd/MM/yyyy"},
                {DateDisplayFormat::mmDdYyyy, QDate(2027, 2, 9), "02/09/2027", "MM/dd/yyyy"},
                {DateDisplayFormat::ddMmYyyy, QDate(), "", "dd/MM/yyyy"}};
    for (const auto& r : rows) {
        // The first row asks for the format already in use, so the condition accepts either a
        // successful set or a format that is already current.
        ASSERT_TRUE(DateFormatPref::set(r.format, *m_prefs) || DateFormatPref::current() == r.format);
        EXPECT_EQ(formatDisplayDate(r.day), u8(r.shown)) << r.shown;
        EXPECT_EQ(displayDatePattern(), u8(r.pattern)) << r.shown;
        // The same day through the ISO formatter reads the same.
        if (r.day.isValid()) { EXPECT_EQ(formatIsoDate(r.day.toString(Qt::ISODate)), formatDisplayDate(r.day)); }
    }
}

TEST_F(DisplayPrefsTest, AccentSetAppliesStoresAndSurvivesARestart) {
    // "from" is the accent in use before the choice, "id" the one asked for and "applied" the one
    // expected. In these rows "from" differs from "applied", because choosing the accent already
    // in use changes nothing and would give no tick.
    const struct {
        const char* from;
        const char* id;
        const char* applied;
        QRgb color, hover;
    } rows[] = {
        {"orange", "blue", "blue", 0xFF3982FF, 0xFF146AFF},
        {"orange", "yellow", "yellow", 0xFFAA8000, 0xFF967000},
        {"blue", "teal", "orange", 0xFFFF3700, 0xFFE03100},  // unknown id: the first entry
    };
    for (const auto& r : rows) {
        // Applied before the spy exists, so the tick it causes is not counted and exactly one is
        // left for set().
        AccentColorPref::apply(AccentColorPref::byId(u8(r.from)));
        QSignalSpy ticks(&AppColors::primaryTick(), &core::Tick::changed);
        AccentColorPref::set(u8(r.id), *m_prefs);
        EXPECT_EQ(AccentColorPref::notifier().value(), u8(r.applied)) << r.id;
        EXPECT_EQ(AppColors::primary().rgba(), r.color) << r.id;
        EXPECT_EQ(AppColors::primaryHover().rgba(), r.hover) << r.id;
        EXPECT_EQ(ticks.count(), 1) << r.id;
        // The file holds the id that was applied: asking for "teal" stores "orange".
        EXPECT_EQ(reopen()->getString(QStringLiteral("accent_color")), u8(r.applied)) << r.id;

        // The next run starts orange and loads the stored choice.
        AccentColorPref::apply(AccentColorPref::byId(u8(r.applied) == u8("orange") ? u8("blue") : u8("orange")));
        // Another accent was applied just above, so a load that did nothing would leave the wrong
        // colour and fail here.
        AccentColorPref::load(*reopen());
        EXPECT_EQ(AccentColorPref::notifier().value(), u8(r.applied)) << r.id;
        EXPECT_EQ(AppColors::basePrimary().rgba(), r.color) << r.id;
    }
}

TEST_F(DisplayPrefsTest, AChoiceThePreferencesFileRefusesKeepsTheOldValue) {
    // A folder where the file would be: no write reaches it, whoever runs the test.
    const QString blocked = testsupport::freshDir(QStringLiteral("display_prefs_refused")) + QStringLiteral("/prefs.ini");
    // The folder takes the file's own name. The test stops if it cannot be made, because the
    // writes would then succeed and the refusals below would mean nothing.
    ASSERT_TRUE(QDir().mkpath(blocked));
    core::Prefs refusing(blocked);
    // "choose" makes the choice on a given store and returns whether it was accepted; "inUseIsNew"
    // tells whether the new value is the current one. Each choice differs from the start-up values
    // of orange, 1.0 and day/month/year, so the two states can be told apart.
    const struct {
        const char* name;
        std::function<bool(core::Prefs&)> choose;
        std::function<bool()> inUseIsNew;
        QString key;
    } cases[] = {
        {"accent", [](core::Prefs& p) { return AccentColorPref::set(QStringLiteral("blue"), p); },
         [] { return AccentColorPref::current().id == QStringLiteral("blue"); }, AccentColorPref::prefsKey()},
        {"scale", [](core::Prefs& p) { return UiScalePref::set(1.2, p); }, [] { return UiScalePref::current() == 1.2; },
         UiScalePref::prefsKey()},
        {"date format", [](core::Prefs& p) { return DateFormatPref::set(DateDisplayFormat::mmDdYyyy, p); },
         [] { return DateFormatPref::current() == DateDisplayFormat::mmDdYyyy; }, DateFormatPref::prefsKey()},
    };
    // The refusing store goes first. The good store can then show a real change, since the value
    // in use is still the old one.
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        EXPECT_FALSE(cs.choose(refusing)) << "the refusal is reported";
        EXPECT_FALSE(cs.inUseIsNew()) << "the old value stays in use";
        EXPECT_FALSE(refusing.contains(cs.key)) << "nor is it kept in the store's memory";
        // The same choice where the file takes it: used, and read back by the next run.
        EXPECT_TRUE(cs.choose(*m_prefs));
        EXPECT_TRUE(cs.inUseIsNew());
        EXPECT_TRUE(reopen()->contains(cs.key));
    }
}

// The order matters beyond display: the first entry, orange, is the fallback for an empty or
// unknown id.
TEST_F(DisplayPrefsTest, AccentPaletteOrderAndLookup) {
    QStringList ids;
    for (const AccentColor& e : AccentColorPref::palette()) {
        ids << e.id;
        EXPECT_EQ(AccentColorPref::byId(e.id).color, e.color) << e.id.toStdString();
    }
    EXPECT_EQ(ids, QStringList({u8("orange"), u8("red"), u8("pink"), u8("purple"), u8("blue"), u8("cyan"),
                                u8("green"), u8("yellow")}));
    EXPECT_EQ(AccentColorPref::byId(u8("cyan")).label, u8("Azzurro"));
    EXPECT_EQ(AccentColorPref::byId(u8("")).id, u8("orange"));
    // A stored id outside the palette loads as orange.
    AccentColorPref::apply(AccentColorPref::byId(u8("green")));
    // Written straight to the store, because set() would replace the unknown id with "orange"
    // before storing it. Green is in use beforehand, so the orange seen afterwards comes from the
    // load.
    m_prefs->setString(QStringLiteral("accent_color"), u8("teal"));
    AccentColorPref::load(*m_prefs);
    EXPECT_EQ(AccentColorPref::notifier().value(), u8("orange"));
    EXPECT_EQ(AppColors::primary().rgba(), 0xFFFF3700u);
}

TEST_F(DisplayPrefsTest, AccentSameIdDoesNothingUnlessAHuePreviewIsActive) {
    // The key is removed after the choice so that a second write of the same accent would show up
    // as the key coming back.
    AccentColorPref::set(u8("blue"), *m_prefs);
    m_prefs->remove(QStringLiteral("accent_color"));
    {
        QSignalSpy ticks(&AppColors::primaryTick(), &core::Tick::changed);
        QSignalSpy ids(&AccentColorPref::notifier(), &AccentColorId::changed);
        AccentColorPref::set(u8("blue"), *m_prefs);
        EXPECT_EQ(ticks.count(), 0);
        EXPECT_EQ(ids.count(), 0);
        EXPECT_FALSE(m_prefs->contains(QStringLiteral("accent_color")));  // nothing written
    }

    // The preview replaces the colour on screen and is stored under a key of its own, apart from
    // the accent.
    DevHueOverride::setHue(200, *m_prefs);
    ASSERT_TRUE(DevHueOverride::isActive());
    EXPECT_NE(AppColors::primary().rgba(), 0xFF3982FFu);
    EXPECT_EQ(reopen()->getDouble(QStringLiteral("dev_hue_override_deg")), 200.0);

    QSignalSpy ticks(&AppColors::primaryTick(), &core::Tick::changed);
    // The id equals the one in use, but with a preview active the choice still goes through: it
    // ends the preview, removes the stored hue, brings both shades of blue back and writes the
    // accent again.
    AccentColorPref::set(u8("blue"), *m_prefs);
    EXPECT_FALSE(DevHueOverride::isActive());
    // At least one tick is asked for, not an exact number, since ending the preview and applying
    // the accent may both repaint.
    EXPECT_GE(ticks.count(), 1);
    EXPECT_EQ(AppColors::primary().rgba(), 0xFF3982FFu);
    EXPECT_EQ(AppColors::primaryHover().rgba(), 0xFF146AFFu);
    EXPECT_FALSE(reopen()->contains(QStringLiteral("dev_hue_override_deg")));
    EXPECT_EQ(reopen()->getString(QStringLiteral("accent_color")), u8("blue"));
}

TEST_F(DisplayPrefsTest, HuePreviewStoreAndReload) {
    AccentColorPref::set(u8("green"), *m_prefs);
    QSignalSpy changes(&DevHueOverride::notifier(), &HueOverrideValue::changed);
    DevHueOverride::setHue(480, *m_prefs);  // wraps to 120°
    // The hue is kept as given and wrapped only for the colour: 480 - 360 = 120 degrees, which is
    // pure green at full saturation and half lightness.
    EXPECT_EQ(DevHueOverride::notifier().value(), 480.0);
    EXPECT_EQ(AppColors::primary().rgba(), QColor::fromHslF(120 / 360.0f, 1.0f, 0.5f).rgba());
    EXPECT_EQ(AppColors::basePrimary().rgba(), 0xFF009C41u);  // the user's accent is kept underneath

    // Clears the preview in memory without touching the file, as if the program had just started.
    // The load then has to bring back both the hue and the colour.
    DevHueOverride::notifier().setValue(std::nullopt);
    AppColors::applyPrimaryHue(std::nullopt);
    DevHueOverride::load(*reopen());
    EXPECT_TRUE(DevHueOverride::isActive());
    EXPECT_EQ(AppColors::primary().rgba(), QColor::fromHslF(120 / 360.0f, 1.0f, 0.5f).rgba());

    // Reset falls back to the accent chosen at the start of the test, with its hover shade, so the
    // preview must not overwrite that accent.
    DevHueOverride::reset(*m_prefs);
    EXPECT_FALSE(DevHueOverride::isActive());
    EXPECT_EQ(AppColors::primary().rgba(), 0xFF009C41u);
    EXPECT_EQ(AppColors::primaryHover().rgba(), 0xFF008939u);
    EXPECT_FALSE(reopen()->contains(QStringLiteral("dev_hue_override_deg")));
    EXPECT_EQ(changes.count(), 4);  // set, cleared by hand, loaded, reset
}

TEST_F(DisplayPrefsTest, DateFormatTicksOnlyOnChangeAndRoundTrips) {
    EXPECT_EQ(DateDisplayFormat::fromName(u8("mmDdYyyy")), DateDisplayFormat::mmDdYyyy);
    EXPECT_EQ(DateDisplayFormat::fromName(u8("yyyyMmDd")), DateDisplayFormat::ddMmYyyy);
    EXPECT_EQ(DateDisplayFormat(DateDisplayFormat::mmDdYyyy).name(), u8("mmDdYyyy"));

    // The counter is shared by the process, so the checks below use the difference from this
    // value.
    const int before = DateFormatPref::tick().value();
    // The format already in use is neither announced nor stored.
    DateFormatPref::set(DateDisplayFormat::ddMmYyyy, *m_prefs);
    EXPECT_EQ(DateFormatPref::tick().value(), before);
    EXPECT_FALSE(m_prefs->contains(QStringLiteral("date_display_format")));

    // Two equal choices in a row count as one change, hence the single tick below.
    DateFormatPref::set(DateDisplayFormat::mmDdYyyy, *m_prefs);
    DateFormatPref::set(DateDisplayFormat::mmDdYyyy, *m_prefs);
    EXPECT_EQ(DateFormatPref::tick().value(), before + 1);
    EXPECT_EQ(reopen()->getString(QStringLiteral("date_display_format")), u8("mmDdYyyy"));

    // Loading does not tick; an unknown stored name is day/month/year.
    DateFormatPref::notifier().setValue(DateDisplayFormat::ddMmYyyy);
    DateFormatPref::load(*reopen());
    EXPECT_EQ(DateFormatPref::current(), DateDisplayFormat::mmDdYyyy);
    // Stored directly, as set() takes a format and not a free name. The format in use is
    // month/day/year here, so the fallback is a visible change.
    m_prefs->setString(QStringLiteral("date_display_format"), u8("giorno"));
    DateFormatPref::load(*m_prefs);
    EXPECT_EQ(DateFormatPref::current(), DateDisplayFormat::ddMmYyyy);
    EXPECT_EQ(DateFormatPref::tick().value(), before + 1);
}

TEST_F(DisplayPrefsTest, UiScaleLoadTakesOnlyANearStep) {
    const struct {
        std::optional<double> stored;
        double expected;
    } rows[] = {
        {1.2000001, 1.2}, {1.25, 1.0},  {1.3, 1.3},  {1.309, 1.3}, {0.8911, 0.9},
        {1.15, 1.0},      {5.0, 1.0},   {0.0, 1.0},  {std::nullopt, 1.1},  // nothing stored: unchanged
    };
    for (const auto& r : rows) {
        const QString path = testsupport::freshDir(QStringLiteral("ui_scale_load")) + QStringLiteral("/p.ini");
        {
            // The inner block closes the writing store before another one reads the file.
            core::Prefs writer(path);
            if (r.stored) writer.setDouble(QStringLiteral("ui_scale"), *r.stored);
        }
        // Starts from a step that is neither the fallback nor the result of a stored row, so
        // "unchanged" can be told from "reset to 1.0".
        UiScalePref::notifier().setValue(1.1);
        core::Prefs reader(path);
        UiScalePref::load(reader);
        // Compared exactly on purpose: 1.2000001 has to become the step 1.2 itself, not stay a
        // value near it.
        EXPECT_EQ(UiScalePref::current(), r.expected) << (r.stored ? *r.stored : -1);
    }
}

// Choosing is stricter than loading: 1.1000001 is refused here, though a stored 1.2000001 loads as
// 1.2.
TEST_F(DisplayPrefsTest, UiScaleSetAcceptsOnlyExactSteps) {
    QSignalSpy changes(&UiScalePref::notifier(), &UiScaleValue::changed);
    UiScalePref::set(1.15, *m_prefs);
    UiScalePref::set(1.1000001, *m_prefs);
    EXPECT_EQ(UiScalePref::current(), 1.0);
    EXPECT_FALSE(m_prefs->contains(QStringLiteral("ui_scale")));
    // A valid step, but the one already in use, so there is no signal and no write.
    UiScalePref::set(1.0, *m_prefs);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(m_prefs->contains(QStringLiteral("ui_scale")));

    UiScalePref::set(1.3, *m_prefs);
    EXPECT_EQ(UiScalePref::current(), 1.3);
    EXPECT_EQ(changes.count(), 1);
    // Puts the old value back in memory alone; the file still holds 1.3 for the load to find.
    UiScalePref::notifier().setValue(1.0);
    UiScalePref::load(*reopen());
    EXPECT_EQ(UiScalePref::current(), 1.3);
}

// Unlike the interface scale, a value out of range is pulled to the nearest limit instead of being
// dropped: 2.0 becomes 1.6 and 0.5 becomes 0.85. With nothing stored, the value in use stays.
TEST_F(DisplayPrefsTest, ChatFontScaleRestoreClamps) {
    const struct {
        std::optional<double> stored;
        double expected;
    } rows[] = {{1.3, 1.3}, {2.0, 1.6}, {0.5, 0.85}, {0.85, 0.85}, {std::nullopt, 1.2}};
    for (const auto& r : rows) {
        const QString path = testsupport::freshDir(QStringLiteral("chat_scale")) + QStringLiteral("/p.ini");
        {
            core::Prefs writer(path);
            if (r.stored) writer.setDouble(QStringLiteral("chat_font_scale"), *r.stored);
        }
        // 1.2 lies inside the range and is not stored by any row, so it appears only when the
        // restore left the value alone.
        chatFontScale().setValue(1.2);
        core::Prefs reader(path);
        restoreChatFontScale(reader);
        EXPECT_DOUBLE_EQ(chatFontScale().value(), r.expected) << (r.stored ? *r.stored : -1);
    }
}

}  // namespace display_prefs_test
