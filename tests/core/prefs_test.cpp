#include "core/prefs.h"

#include "support/disk_commit_watch.h"
#include "support/test_util.h"

#include <QFile>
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

TEST(PrefsTest, WritesAreMadeOffTheCallingThreadAndReadAtOnce) {
    const QString path = freshPrefsPath();
    testsupport::DiskCommitWatch watch;
    core::Prefs prefs(path);
    {
        testsupport::DiskWritesHeld held;
        prefs.setString(QStringLiteral("lang"), QStringLiteral("en"));
        prefs.setBool(QStringLiteral("flag"), true);
        prefs.setInt(QStringLiteral("gone"), 1);
        prefs.remove(QStringLiteral("gone"));
        // Read here at once, before the file has them.
        EXPECT_EQ(prefs.getString(QStringLiteral("lang")), QStringLiteral("en"));
        EXPECT_EQ(prefs.getBool(QStringLiteral("flag")), true);
        EXPECT_FALSE(prefs.contains(QStringLiteral("gone")));
        EXPECT_EQ(prefs.keys(), (QStringList{QStringLiteral("flag"), QStringLiteral("lang")}));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(prefs.lastWriteOk());
    }
    prefs.sync();
    EXPECT_EQ(watch.onThisThread(), QStringList());
    EXPECT_FALSE(watch.elsewhere().isEmpty());
    EXPECT_EQ(watch.elsewhere(), QStringList(watch.elsewhere().size(), QStringLiteral("prefs:") + path));
    EXPECT_TRUE(prefs.lastWriteOk());
    // Another reader of the file (a new instance, QSettings itself) finds every change.
    EXPECT_EQ(core::Prefs(path).getString(QStringLiteral("lang")), QStringLiteral("en"));
    const QSettings raw(path, QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("flag")).toString(), QStringLiteral("true"));
    EXPECT_FALSE(raw.contains(QStringLiteral("gone")));
}

TEST(PrefsTest, ChangesMadeWhileTheFileIsWrittenGoInOneWriteAndTheLastOneWins) {
    const QString path = freshPrefsPath();
    testsupport::DiskCommitWatch watch;
    {
        core::Prefs prefs(path);
        {
            testsupport::DiskWritesHeld held;
            for (int i = 0; i < 50; ++i) prefs.setInt(QStringLiteral("n"), i);
            prefs.setString(QStringLiteral("last"), QStringLiteral("yes"));
        }
    }  // the destructor waits for the file
    EXPECT_EQ(watch.elsewhere(), QStringList{QStringLiteral("prefs:") + path}) << "one write of the file for them all";
    EXPECT_EQ(watch.onThisThread(), QStringList());
    core::Prefs again(path);
    EXPECT_EQ(again.getInt(QStringLiteral("n")), 49);
    EXPECT_EQ(again.getString(QStringLiteral("last")), QStringLiteral("yes"));
}
