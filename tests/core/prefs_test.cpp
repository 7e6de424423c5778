/*
 * Exercises the typed settings store core::Prefs against real ini files and judges it from two
 * sides: through its getters, which answer from memory, and through fileBytes or a plain
 * QSettings, which see the disk. Changes are handed to a writer thread, so a test calls
 * lastWriteOk or waitForWrites before it expects them in the file. FileRefused makes writes fail,
 * PrefsWritesHeld delays them and PrefsWriteWatch shows which thread made them. The last two act
 * on static state of Prefs and undo it in their destructors.
 */
#include "core/prefs.h"

#include "support/test_util.h"
#include "support/thread_split_log.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests take their path from here and not from a fixed name, because Prefs objects on one path
// share their memory and values would leak from one test to the next.
QString freshPrefsPath() { return testsupport::freshDir(QStringLiteral("prefs")) + QStringLiteral("/prefs.ini"); }

}  // namespace

TEST(PrefsTest, TypedValuesSurviveReopening) {
    const QString path = freshPrefsPath();
    {
        core::Prefs prefs(path);
        prefs.setString(QStringLiteral("text"), QStringLiteral("a, b; \"c\" = d"));
        prefs.setBool(QStringLiteral("flag"), true);
        prefs.setBool(QStringLiteral("off"), false);
        // This is 2^53 + 1, which a double cannot hold: stored through one it would come back as
        // 9007199254740992.
        prefs.setInt(QStringLiteral("count"), 9007199254740993LL);
        prefs.setDouble(QStringLiteral("ratio"), 0.1);
    }
    core::Prefs prefs(path);
    EXPECT_EQ(prefs.getString(QStringLiteral("text")), QStringLiteral("a, b; \"c\" = d"));
    EXPECT_EQ(prefs.getBool(QStringLiteral("flag")), true);
    EXPECT_EQ(prefs.getBool(QStringLiteral("off")), false);
    EXPECT_EQ(prefs.getInt(QStringLiteral("count")), 9007199254740993LL);
    // An exact comparison on purpose: the text in the file must have enough digits to give back
    // the same double.
    EXPECT_EQ(prefs.getDouble(QStringLiteral("ratio")), 0.1);
    prefs.remove(QStringLiteral("flag"));
    // A second Prefs on the path, opened while the first one lives and without waiting for the
    // disk, must already miss the key.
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
        // Only whether a text is there, not which one. The list has none: getString does not join
        // its items.
        bool asString;
    };
    // A value that does not convert whole gives none instead of a near one: "2.5" is a double but
    // not the integer 2, and "yes" is not taken as true.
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
        // A list of one is the hard case, since an ini file written by QSettings shows it just
        // like a plain text. Here it must stay apart from the text "pasta" set below under another
        // key.
        prefs.setStringList(QStringLiteral("one"), {QStringLiteral("pasta")});
        prefs.setStringList(QStringLiteral("none"), {});
        prefs.setStringList(QStringLiteral("many"), {QStringLiteral("a, b"), QStringLiteral("c")});
        prefs.setString(QStringLiteral("text"), QStringLiteral("pasta"));
    }
    core::Prefs prefs(path);
    EXPECT_EQ(prefs.getStringList(QStringLiteral("one")), QStringList{QStringLiteral("pasta")});
    // An empty list is a value of its own: it comes back as an empty list, while the missing key
    // below gives none.
    EXPECT_EQ(prefs.getStringList(QStringLiteral("none")), QStringList());
    EXPECT_EQ(prefs.getStringList(QStringLiteral("many")), (QStringList{QStringLiteral("a, b"), QStringLiteral("c")}));
    // A text is not a list, and a list is not a text.
    EXPECT_FALSE(prefs.getStringList(QStringLiteral("text")));
    EXPECT_FALSE(prefs.getString(QStringLiteral("one")));
    EXPECT_FALSE(prefs.getStringList(QStringLiteral("missing")));
}

namespace {

// Puts a folder where the preferences file is (no write reaches it, whoever
// runs the test) and back: while it is there, a write of the file is refused.
class FileRefused {
public:
    // The file must exist already, or the first rename fails, so tests make a finished write
    // before they create one of these. The checks are EXPECT because ASSERT returns from its
    // function, which a constructor does not allow.
    explicit FileRefused(const QString& path) : m_path(path), m_aside(path + QStringLiteral(".aside")) {
        EXPECT_TRUE(QFile::rename(m_path, m_aside));
        EXPECT_TRUE(QDir().mkpath(m_path));
    }
    ~FileRefused() {
        // The folder has to go first: QFile::rename does not replace something that already has
        // the target name.
        EXPECT_TRUE(QDir(m_path).removeRecursively());
        EXPECT_TRUE(QFile::rename(m_aside, m_path));
    }
    // A copy would put the file back a second time when it is destroyed.
    FileRefused(const FileRefused&) = delete;
    FileRefused& operator=(const FileRefused&) = delete;

private:
    QString m_path;
    QString m_aside;
};

// The file's bytes as they are on the disk (another Prefs of this process
// would share this one's memory).
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a test that compares bytes first asserts
    // that they are not empty.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// One kind of value, with two ways to set its key: setSame gives the value that asText stands for,
// setOther a different one.
struct SetCase {
    const char* name;
    // The value as another run leaves it in the file: text.
    const char* key;
    QVariant asText;
    std::function<void(core::Prefs&)> setSame;
    std::function<void(core::Prefs&)> setOther;
};

// The pairs differ by little where a loose comparison could miss it: the two counts,
// 9007199254740993 and 9007199254740992, become equal once turned into doubles, so a check for
// "same value" made that way would skip a needed write.
const std::vector<SetCase>& setCases() {
    static const std::vector<SetCase> cases = {
        {"text", "text", QStringLiteral("a = b"), [](core::Prefs& p) { p.setString(QStringLiteral("text"), QStringLiteral("a = b")); },
         [](core::Prefs& p) { p.setString(QStringLiteral("text"), QStringLiteral("a = c")); }},
        {"flag", "flag", QStringLiteral("true"), [](core::Prefs& p) { p.setBool(QStringLiteral("flag"), true); },
         [](core::Prefs& p) { p.setBool(QStringLiteral("flag"), false); }},
        {"count", "count", QStringLiteral("9007199254740993"), [](core::Prefs& p) { p.setInt(QStringLiteral("count"), 9007199254740993LL); },
         [](core::Prefs& p) { p.setInt(QStringLiteral("count"), 9007199254740992LL); }},
        {"ratio", "ratio", QStringLiteral("0.1"), [](core::Prefs& p) { p.setDouble(QStringLiteral("ratio"), 0.1); },
         [](core::Prefs& p) { p.setDouble(QStringLiteral("ratio"), 0.2); }},
        {"list", "list", QByteArray("[\"pasta\"]"), [](core::Prefs& p) { p.setStringList(QStringLiteral("list"), {QStringLiteral("pasta")}); },
         [](core::Prefs& p) { p.setStringList(QStringLiteral("list"), {QStringLiteral("riso")}); }},
    };
    return cases;
}

}  // namespace

TEST(PrefsTest, SettingWhatTheFileHoldsWritesNothingAndAnotherValueIsWritten) {
    for (const SetCase& c : setCases()) {
        // Set in this run (typed), and read back from the file as another run left it (text).
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromFile ? ", read from the file" : ", set in this run"));
            const QString path = freshPrefsPath();
            // The temporary QSettings is destroyed at the end of this statement, which writes the
            // file before Prefs opens it.
            if (fromFile) QSettings(path, QSettings::IniFormat).setValue(QString::fromLatin1(c.key), c.asText);
            core::Prefs prefs(path);
            if (!fromFile) c.setSame(prefs);
            // Also waits for the writer when setSame was called, so that the bytes read next are
            // the finished file.
            ASSERT_TRUE(prefs.lastWriteOk());
            const QByteArray before = fileBytes(path);
            ASSERT_FALSE(before.isEmpty());
            {
                // With the file refused, lastWriteOk shows whether a write was tried: it stays
                // true if the set was skipped and turns false if the store went to the disk.
                const FileRefused refused(path);
                c.setSame(prefs);
                EXPECT_TRUE(prefs.lastWriteOk()) << "the same value again is not written";
                c.setOther(prefs);
                EXPECT_FALSE(prefs.lastWriteOk()) << "another value is written, and its refusal told at once";
                // This is the value the file held before the refusal. A store that compared only
                // with its last good write would skip it, and one that compared with memory sees
                // setOther's value; either way the answer must stay false until a write succeeds.
                c.setSame(prefs);
                EXPECT_FALSE(prefs.lastWriteOk()) << "after a refusal the file may not hold it: written again";
            }
            // The original file is back under its name by now, and none of the refused sets has
            // touched it.
            EXPECT_EQ(fileBytes(path), before);
        }
    }
}

TEST(PrefsTest, AValueTheFileHoldsInAnotherFormIsWrittenInTheNewOne) {
    const QString path = freshPrefsPath();
    {
        // As a hand edit may leave them: the same meaning, another text.
        QSettings raw(path, QSettings::IniFormat);
        raw.setValue(QStringLiteral("flag"), QStringLiteral("1"));
        raw.setValue(QStringLiteral("ratio"), QStringLiteral("0.10"));
    }
    core::Prefs prefs(path);
    ASSERT_EQ(prefs.getBool(QStringLiteral("flag")), true);
    ASSERT_EQ(prefs.getDouble(QStringLiteral("ratio")), 0.1);
    // The getter already answers true for "1", so comparing meanings would skip this write. The
    // stored text is what counts: "1" becomes "true", and "0.10" becomes "0.1".
    prefs.setBool(QStringLiteral("flag"), true);
    prefs.setDouble(QStringLiteral("ratio"), 0.1);
    ASSERT_TRUE(prefs.lastWriteOk());
    const QByteArray text = fileBytes(path);
    EXPECT_TRUE(text.contains("flag=true")) << text.toStdString();
    // The line end is part of the check, because the old "ratio=0.10" also contains "ratio=0.1".
    EXPECT_TRUE(text.contains("ratio=0.1\n")) << text.toStdString();
}

TEST(PrefsTest, AnEditWritesItsSetsTogetherAndAnswersForTheFileWhenAsked) {
    const QString path = freshPrefsPath();
    core::Prefs prefs(path);
    prefs.setString(QStringLiteral("kept"), QStringLiteral("before"));
    ASSERT_TRUE(prefs.lastWriteOk());
    const QByteArray before = fileBytes(path);
    ASSERT_TRUE(before.contains("kept=before"));
    {
        // While an Edit lives, sets and removals change memory only, and its end hands them over
        // as one write. Asking lastWriteOk inside it writes at once what has been set so far.
        const core::Prefs::Edit edit(prefs);
        prefs.setString(QStringLiteral("user"), QStringLiteral("u1"));
        prefs.setString(QStringLiteral("name"), QStringLiteral("demo.client"));
        prefs.remove(QStringLiteral("kept"));
        {
            // Edits nest: the end of the inner one must not write, which the unchanged file bytes
            // below prove. Only the end of the outer one does.
            const core::Prefs::Edit inner(prefs);
            prefs.setBool(QStringLiteral("seen"), true);
        }
        // Read at once; not in the file before the edit ends.
        EXPECT_EQ(prefs.getString(QStringLiteral("name")), QStringLiteral("demo.client"));
        EXPECT_EQ(prefs.getBool(QStringLiteral("seen")), true);
        EXPECT_FALSE(prefs.contains(QStringLiteral("kept")));
        EXPECT_EQ(fileBytes(path), before);
    }
    // The edit's one write is made on the writer thread.
    ASSERT_TRUE(core::Prefs::waitForWrites());
    const QByteArray after = fileBytes(path);
    EXPECT_TRUE(after.contains("user=u1")) << after.toStdString();
    EXPECT_TRUE(after.contains("name=demo.client")) << after.toStdString();
    EXPECT_TRUE(after.contains("seen=true")) << after.toStdString();
    EXPECT_FALSE(after.contains("kept")) << after.toStdString();

    // Asked within an edit, the answer is the file's: what was set is on the
    // disk when it says so, and a refusal is told at once.
    {
        const core::Prefs::Edit edit(prefs);
        prefs.setString(QStringLiteral("name"), QStringLiteral("demo.staff"));
        EXPECT_TRUE(prefs.lastWriteOk());
        EXPECT_TRUE(fileBytes(path).contains("name=demo.staff"));
        // Declared after edit and so destroyed before it: the real file is back in place when the
        // edit ends.
        const FileRefused refused(path);
        prefs.setString(QStringLiteral("name"), QStringLiteral("demo.owner"));
        EXPECT_FALSE(prefs.lastWriteOk());
    }
    EXPECT_TRUE(fileBytes(path).contains("name=demo.staff"));
}

namespace {

// Which threads wrote the preferences files while it lives, and which files.
class PrefsWriteWatch : public testsupport::ThreadSplitLog {
public:
    PrefsWriteWatch() {
        core::Prefs::setWriteWatch([this](const QString& file) { note(file); });
    }
    // Prefs keeps the callback in static state and the callback captures this, so it has to be
    // cleared before the object goes.
    ~PrefsWriteWatch() { core::Prefs::setWriteWatch({}); }
    PrefsWriteWatch(const PrefsWriteWatch&) = delete;
    PrefsWriteWatch& operator=(const PrefsWriteWatch&) = delete;
};

// Holds the preferences' writer thread while it lives (a slow disk).
class PrefsWritesHeld {
public:
    PrefsWritesHeld() { core::Prefs::holdWrites(true); }
    // Runs also after an explicit release, so letting go twice has to be harmless.
    ~PrefsWritesHeld() { release(); }
    PrefsWritesHeld(const PrefsWritesHeld&) = delete;
    PrefsWritesHeld& operator=(const PrefsWritesHeld&) = delete;
    void release() { core::Prefs::holdWrites(false); }
};

}  // namespace

TEST(PrefsTest, SetsAndRemovalsNeverWriteOnTheThreadThatMakesThem) {
    const QString path = freshPrefsPath();
    const PrefsWriteWatch watch;
    {
        core::Prefs prefs(path);
        prefs.setString(QStringLiteral("last_username"), QStringLiteral("demo.client"));
        prefs.setBool(QStringLiteral("seen"), true);
        {
            const core::Prefs::Edit edit(prefs);
            prefs.setInt(QStringLiteral("count"), 3);
            prefs.remove(QStringLiteral("seen"));
        }
        prefs.setStringList(QStringLiteral("list"), {QStringLiteral("pasta")});
        ASSERT_TRUE(core::Prefs::waitForWrites());
        EXPECT_TRUE(watch.onThisThread().isEmpty()) << watch.onThisThread().join(u' ').toStdString();
        // Proves that the watch saw writes at all; without it the empty list for this thread would
        // say nothing.
        EXPECT_FALSE(watch.elsewhere().isEmpty());
        // Asked for, the answer waits for the writer; still nothing written here.
        EXPECT_TRUE(prefs.lastWriteOk());
        // A sync is the call most likely to write directly, so the thread is checked again after
        // it.
        prefs.sync();
        EXPECT_TRUE(watch.onThisThread().isEmpty()) << watch.onThisThread().join(u' ').toStdString();
    }
    const QByteArray text = fileBytes(path);
    EXPECT_TRUE(text.contains("last_username=demo.client")) << text.toStdString();
    EXPECT_TRUE(text.contains("count=3")) << text.toStdString();
    EXPECT_FALSE(text.contains("seen")) << text.toStdString();
}

TEST(PrefsTest, AValueSetIsReadAtOnceByEveryPrefsOfTheFileBeforeTheDiskHasIt) {
    const QString path = freshPrefsPath();
    core::Prefs first(path);
    first.setString(QStringLiteral("kept"), QStringLiteral("yes"));
    // The first value must be on the disk before the writer is held, since the answer waits for
    // that writer.
    ASSERT_TRUE(first.lastWriteOk());
    core::Prefs second(path);
    PrefsWritesHeld held;
    first.setString(QStringLiteral("name"), QStringLiteral("demo.owner"));
    // The key changes type, from the text "yes" to a flag. Both objects must see the new value,
    // not the old text that converts to no bool.
    first.setBool(QStringLiteral("kept"), false);
    second.setDouble(QStringLiteral("scale"), 1.25);
    // Removes through one object what the other one set, then sets it again: the removal must not
    // outlive the later set, neither in memory nor in the file.
    second.remove(QStringLiteral("name"));
    second.setString(QStringLiteral("name"), QStringLiteral("demo.staff"));
    for (const core::Prefs* prefs : {&first, &second}) {
        EXPECT_EQ(prefs->getString(QStringLiteral("name")), QStringLiteral("demo.staff"));
        EXPECT_EQ(prefs->getBool(QStringLiteral("kept")), false);
        EXPECT_EQ(prefs->getDouble(QStringLiteral("scale")), 1.25);
        // The keys come sorted and each once: name was set, removed and set again after scale, yet
        // it stands before it.
        EXPECT_EQ(prefs->keys(), (QStringList{QStringLiteral("kept"), QStringLiteral("name"), QStringLiteral("scale")}));
    }
    // The writer is held: none of it is on the disk yet.
    EXPECT_FALSE(fileBytes(path).contains("name")) << fileBytes(path).toStdString();
    held.release();
    ASSERT_TRUE(core::Prefs::waitForWrites());
    // In the order made: the last set of a key wins, after its removal.
    const QByteArray text = fileBytes(path);
    EXPECT_TRUE(text.contains("name=demo.staff")) << text.toStdString();
    EXPECT_TRUE(text.contains("kept=false")) << text.toStdString();
    EXPECT_TRUE(text.contains("scale=1.25")) << text.toStdString();
    // Read with QSettings too, because a further Prefs would answer from the shared memory and
    // prove nothing about the file.
    QSettings raw(path, QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("name")).toString(), QStringLiteral("demo.staff"));
}

TEST(PrefsTest, WritesOfManyFilesReachTheirFilesInOrderAndTheEndWaitsForThem) {
    // As the program's own Prefs (kept until the end): nothing waits for the
    // writes but the end's call.
    struct Step {
        const char* key;
        std::optional<qint64> value;  // none: removed
    };
    // Traced by key: a goes 1, removed, 4, 6 and ends as 6; b goes 2, removed, 5 and ends as 5; c
    // goes 3, removed and is absent. A write lost or out of order would change one of these.
    const Step steps[] = {{"a", 1}, {"b", 2}, {"a", std::nullopt}, {"c", 3}, {"a", 4},
                          {"b", std::nullopt}, {"b", 5}, {"c", std::nullopt}, {"a", 6}};
    std::vector<QString> paths;
    std::vector<std::unique_ptr<core::Prefs>> prefs;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(freshPrefsPath());
        prefs.push_back(std::make_unique<core::Prefs>(paths.back()));
    }
    {
        const PrefsWritesHeld held;
        // The steps are the outer loop, so changes to the three files alternate and the writer has
        // to keep each file's order while they are mixed.
        for (const Step& step : steps)
            for (auto& p : prefs) {
                if (step.value) p->setInt(QString::fromLatin1(step.key), *step.value);
                else p->remove(QString::fromLatin1(step.key));
            }
        // No file exists yet, so what is read at the end comes only from writes made after the
        // hold is released.
        for (const QString& path : paths) EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    }
    // Comes after the scope that holds the writer, since held writes could not finish. The Prefs
    // objects are still alive, so it is this call and not their destruction that completes the
    // files.
    ASSERT_TRUE(core::Prefs::waitForWrites());
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QSettings raw(path, QSettings::IniFormat);
        EXPECT_EQ(raw.allKeys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        EXPECT_EQ(raw.value(QStringLiteral("a")).toString(), QStringLiteral("6"));
        EXPECT_EQ(raw.value(QStringLiteral("b")).toString(), QStringLiteral("5"));
    }
}

TEST(PrefsTest, AChangeTheFileRefusedIsWrittenWithTheNextWriteOnceTheFileTakesItAgain) {
    const QString path = freshPrefsPath();
    core::Prefs prefs(path);
    prefs.setString(QStringLiteral("name"), QStringLiteral("demo.client"));
    ASSERT_TRUE(prefs.lastWriteOk());
    {
        const FileRefused refused(path);
        // The refused change stays in memory as still to be written, while the file set aside
        // keeps demo.client.
        prefs.setString(QStringLiteral("name"), QStringLiteral("demo.owner"));
        EXPECT_FALSE(prefs.lastWriteOk());
        // Memory keeps what was set.
        EXPECT_EQ(prefs.getString(QStringLiteral("name")), QStringLiteral("demo.owner"));
    }
    // Sets a different key and never mentions name again, so demo.owner can reach the file only if
    // this write carries the refused change along.
    prefs.setBool(QStringLiteral("seen"), true);
    EXPECT_TRUE(prefs.lastWriteOk());
    const QByteArray text = fileBytes(path);
    EXPECT_TRUE(text.contains("name=demo.owner")) << text.toStdString();
    EXPECT_TRUE(text.contains("seen=true")) << text.toStdString();
}
