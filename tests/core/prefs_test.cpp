#include "core/prefs.h"

#include "support/test_util.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

QString freshPrefsPath() { return testsupport::freshDir(QStringLiteral("prefs")) + QStringLiteral("/prefs.ini"); }

}  // namespace

TEST(PrefsTest, TypedValuesSurviveReopening) {
    const QString path = freshPrefsPath();
    {
        core::Prefs prefs(path);
        prefs.setString(QStringLiteral("text"), QStringLiteral("a, b; \"c\" = d"));
        prefs.setBool(QStringLiteral("flag"), true);
        prefs.setBool(QStringLiteral("off"), false);
        prefs.setInt(QStringLiteral("count"), 9007199254740993LL);
        prefs.setDouble(QStringLiteral("ratio"), 0.1);
    }
    core::Prefs prefs(path);
    EXPECT_EQ(prefs.getString(QStringLiteral("text")), QStringLiteral("a, b; \"c\" = d"));
    EXPECT_EQ(prefs.getBool(QStringLiteral("flag")), true);
    EXPECT_EQ(prefs.getBool(QStringLiteral("off")), false);
    EXPECT_EQ(prefs.getInt(QStringLiteral("count")), 9007199254740993LL);
    EXPECT_EQ(prefs.getDouble(QStringLiteral("ratio")), 0.1);
    prefs.remove(QStringLiteral("flag"));
    EXPECT_EQ(core::Prefs(path).getBool(QStringLiteral("flag")), std::nullopt);
}

TEST(PrefsTest, AbsentOrUnconvertibleValuesAreNone) {
    const QString path = freshPrefsPath();
    {
        // Values as another program (or a hand edit) may leave them in the file.
        QSettings raw(path, QSettings::IniFormat);
        raw.setValue(QStringLiteral("word"), QStringLiteral("yes"));
        raw.setValue(QStringLiteral("half"), QStringLiteral("2.5"));
        raw.setValue(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    }
    core::Prefs prefs(path);
    struct Case {
        const char* key;
        std::optional<bool> asBool;
        std::optional<qint64> asInt;
        std::optional<double> asDouble;
        bool asString;
    };
    const Case cases[] = {
        {"missing", std::nullopt, std::nullopt, std::nullopt, false},
        {"word", std::nullopt, std::nullopt, std::nullopt, true},
        {"half", std::nullopt, std::nullopt, 2.5, true},
        {"list", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(prefs.getBool(key), c.asBool);
        EXPECT_EQ(prefs.getInt(key), c.asInt);
        EXPECT_EQ(prefs.getDouble(key), c.asDouble);
        EXPECT_EQ(prefs.getString(key).has_value(), c.asString);
    }
}

TEST(PrefsTest, TextListsReadBackAsListsAfterReopening) {
    const QString path = freshPrefsPath();
    {
        core::Prefs prefs(path);
        prefs.setStringList(QStringLiteral("one"), {QStringLiteral("pasta")});
        prefs.setStringList(QStringLiteral("none"), {});
        prefs.setStringList(QStringLiteral("many"), {QStringLiteral("a, b"), QStringLiteral("c")});
        prefs.setString(QStringLiteral("text"), QStringLiteral("pasta"));
    }
    core::Prefs prefs(path);
    EXPECT_EQ(prefs.getStringList(QStringLiteral("one")), QStringList{QStringLiteral("pasta")});
    EXPECT_EQ(prefs.getStringList(QStringLiteral("none")), QStringList());
    EXPECT_EQ(prefs.getStringList(QStringLiteral("many")), (QStringList{QStringLiteral("a, b"), QStringLiteral("c")}));
    // A text is not a list, and a list is not a text.
    EXPECT_FALSE(prefs.getStringList(QStringLiteral("text")));
    EXPECT_FALSE(prefs.getString(QStringLiteral("one")));
    EXPECT_FALSE(prefs.getStringList(QStringLiteral("missing")));
}
