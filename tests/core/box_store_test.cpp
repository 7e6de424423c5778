/*
 * Exercises BoxStore and Box, mostly on real files, through a fixture that owns one fresh folder,
 * one store and the handles a test opens. Many tests write through a handle, call restart() to
 * drop handles and store, then open the box again and compare what comes back from disk. Others
 * put two stores over the folder, damage a data file while its box is closed, start with a tiny
 * map, cap the file size, or hold the writer thread back. Failures are observed as thrown
 * BoxStoreError objects and, in several tests, as captured log lines.
 */
#include "core/box_store.h"

#include "support/disk_commit_watch.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <lmdb.h>  // error codes only
#include <atomic>
#include <csignal>
#include <thread>
#include <sys/resource.h>

using core::Box;
using core::BoxStore;
using core::BoxStoreError;

namespace {

// Members are destroyed in reverse order of declaration, so at the end of a test the handles go
// before the store, the same order restart() uses.
class BoxStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared first because a test may call SetUp() again for another round, and handles of
        // the previous round must not be carried into the new folder.
        handles.clear();
        folder = testsupport::freshDir(QStringLiteral("boxes"));
        store = std::make_unique<BoxStore>(folder);
    }
    // A new process' view: every handle and the store go, then a new store over the same folder.
    void restart(BoxStore::Options options = {}) {
        // Only the handles in this list are dropped here. One that a test keeps in a local
        // variable lives until it is reassigned or leaves its scope.
        handles.clear();
        store.reset();
        store = std::make_unique<BoxStore>(folder, options);
    }
    // The extra reference kept in `handles` lets a test use the result as a temporary, as in
    // open(name)->count(), without the Box object being destroyed at the end of that statement.
    std::shared_ptr<Box> open(const QString& name) {
        auto b = store->open(name);
        handles.push_back(b);
        return b;
    }
    QString dataFile(const QString& box) const { return folder + QLatin1Char('/') + box + QStringLiteral("/data.mdb"); }

    QString folder;
    std::unique_ptr<BoxStore> store;
    std::vector<std::shared_ptr<Box>> handles;
};

// Runs `fn` and hands back a copy of the error it throws, so the caller can check several of its
// fields. If nothing is thrown the test is marked failed but goes on, with a placeholder error of
// code -1. Exceptions of other types pass through.
BoxStoreError boxErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const BoxStoreError& e) {
        return e;
    }
    ADD_FAILURE() << "no BoxStoreError";
    return BoxStoreError({}, -1, {});
}

}  // namespace

TEST_F(BoxStoreTest, ValuesOfEveryJsonKindSurviveARestart) {
    const QList<QPair<QString, QJsonValue>> values = {
        {QStringLiteral("map"), QJsonObject{{"a", 1}, {"nested", QJsonObject{{"t", "è"}}}}},
        {QStringLiteral("list"), QJsonArray{1, "two", QJsonValue::Null}},
        {QStringLiteral("text"), QStringLiteral("plain")},
        {QStringLiteral("number"), 42.5},
        {QStringLiteral("flag"), true},
        {QStringLiteral("null"), QJsonValue::Null},
    };
    auto box = open(QStringLiteral("values"));
    for (const auto& [k, v] : values) box->put(k, v);
    // Writing an existing key replaces its value and adds no entry, which is why the count below
    // is still the size of the list.
    box->put(QStringLiteral("text"), QStringLiteral("replaced"));

    restart();
    box = open(QStringLiteral("values"));
    EXPECT_EQ(box->count(), values.size());
    for (const auto& [k, v] : values) {
        const auto got = box->get(k);
        // The optional tells a stored JSON null from a missing key: "null" gives an optional
        // holding a null value, "missing" gives an empty one.
        ASSERT_TRUE(got) << k.toStdString();
        EXPECT_EQ(*got, k == QLatin1String("text") ? QJsonValue(QStringLiteral("replaced")) : v) << k.toStdString();
    }
    EXPECT_FALSE(box->get(QStringLiteral("missing")));
    EXPECT_TRUE(box->remove(QStringLiteral("flag")));
    // The second removal finds nothing and says so by returning false.
    EXPECT_FALSE(box->remove(QStringLiteral("flag")));
    EXPECT_EQ(box->count(), values.size() - 1);
    // Stored as compact JSON.
    EXPECT_EQ(box->getRaw(QStringLiteral("map")), QByteArray(R"({"a":1,"nested":{"t":"è"}})"));
}

namespace {

// The kilobytes of `file` mapped in this process that are resident now (its
// mappings' Rss in /proc/self/smaps); -1 where the system does not say.
qint64 residentKbOfMapped(const QString& file) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    // smaps lists mappings under their resolved path, so symbolic links must be followed first.
    // The probe with /proc/self/exe, itself a link, depends on this.
    const QByteArray path = QFileInfo(file).canonicalFilePath().toUtf8();
    qint64 kb = 0;
    bool inFile = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        // A mapping starts with a header such as "start-end perms offset dev inode path", and
        // lines like "Rss: 12 kB" follow it. The dash in the first field, with no colon at its
        // end, tells the header apart.
        if (parts.size() >= 5 && parts.at(0).contains('-') && !parts.at(0).endsWith(':')) {
            // An anonymous mapping has no sixth field, so it switches the flag off and its Rss is
            // not counted.
            inFile = parts.size() >= 6 && parts.at(5) == path;
        } else if (inFile && parts.size() >= 2 && parts.at(0) == "Rss:") {
            // Summed, since one file can appear in several mappings.
            kb += parts.at(1).toLongLong();
        }
    }
    return kb;
}

}  // namespace

TEST_F(BoxStoreTest, ALargeValueReadLeavesNoneOfItsFileResident) {
    // The file is mapped to be read: a large value copied out (a stored
    // bundle of megabytes) gives its pages of the map back, in every read.
    if (residentKbOfMapped(QStringLiteral("/proc/self/exe")) < 0) GTEST_SKIP() << "no /proc/self/smaps here";
    QByteArray big;
    for (int i = 0; big.size() < 6 * 1024 * 1024; ++i) big += "{\"id\":\"m" + QByteArray::number(i) + "\",\"name\":\"Giulia Bianchi\"},";
    // Each piece ends in a comma, so the last one is cut off before the brackets make the text a
    // valid JSON array.
    big = "[" + big.chopped(1) + "]";
    {
        // The inner scope lets go of the writing handle before restart(), so the reads below start
        // from a newly opened box.
        auto box = open(QStringLiteral("response_cache"));
        box->putRaw(QStringLiteral("rc:bundle"), big);
        box->put(QStringLiteral("small"), QJsonObject{{"a", 1}});
    }
    restart();
    auto box = open(QStringLiteral("response_cache"));
    const QString file = dataFile(QStringLiteral("response_cache"));
    // Pages touched by merely opening the box are part of this baseline and are not charged to the
    // reads.
    const qint64 atOpen = residentKbOfMapped(file);
    // Each read returns a size, and a failed read falls back to an empty value of size 0, so the
    // check for more than 0 also proves that the read delivered something.
    const struct {
        const char* name;
        std::function<qsizetype()> read;
    } reads[] = {
        {"its raw bytes", [&] { return box->getRaw(QStringLiteral("rc:bundle")).value_or(QByteArray()).size(); }},
        {"its value", [&] { return box->get(QStringLiteral("rc:bundle")).value_or(QJsonValue()).toArray().size(); }},
        {"every entry", [&] { return box->entries().size(); }},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        EXPECT_GT(r.read(), 0);
        // The value takes at least 6144 KB, so a read that left its pages resident would go far
        // past 512 KB. The margin covers the few other pages a read touches.
        EXPECT_LT(residentKbOfMapped(file) - atOpen, 512) << "of a value of " << big.size() / 1024 << " KB";
    }
    EXPECT_EQ(box->getRaw(QStringLiteral("rc:bundle")), big) << "read again from the file";
}

TEST_F(BoxStoreTest, KeysAndEntriesComeInKeyOrderAndForEachMayWrite) {
    auto box = open(QStringLiteral("order"));
    // Keys compare character by character, not as numbers: "a10" comes before "a2" because '1' is
    // less than '2'.
    for (const char* k : {"b", "a2", "c", "a10", "a1"}) box->put(QString::fromLatin1(k), QString::fromLatin1(k));
    const QStringList expected{"a1", "a10", "a2", "b", "c"};
    EXPECT_EQ(box->keys(), expected);
    QStringList seen;
    box->forEach([&](const QString& k, const QJsonValue& v) {
        seen.append(v.toString());
        // The walk must not meet the entries it adds. "a1_copy" sorts after "a10" and before "a2",
        // so it lands ahead of the current position, yet `seen` still has only the five original
        // values.
        box->put(k + QStringLiteral("_copy"), v);  // a write inside the walk
    });
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(box->count(), 10);
}

TEST_F(BoxStoreTest, BatchesAndPrefixRemoval) {
    auto box = open(QStringLiteral("batch"));
    box->putAll({{QStringLiteral("rc:u1:a"), 1}, {QStringLiteral("rc:u2:b"), 2}, {QStringLiteral("sync:u1:a"), 3},
                 {QStringLiteral("rc"), 4}, {QStringLiteral("other"), 5}});
    // Only "rc:u1:a" and "rc:u2:b" match. The key "rc" lacks the colon and stays.
    EXPECT_EQ(box->removeWithPrefix(QStringLiteral("rc:")), 2);
    EXPECT_EQ(box->keys(), (QStringList{"other", "rc", "sync:u1:a"}));
    // The result counts keys really removed, so "nope" adds nothing and is no error.
    EXPECT_EQ(box->removeAll({QStringLiteral("other"), QStringLiteral("nope"), QStringLiteral("rc")}), 2);
    EXPECT_EQ(box->removeWithPrefix(QString()), 1);  // the empty prefix takes everything
    EXPECT_EQ(box->count(), 0);
    // An empty key is refused, and the batch it is in stores nothing.
    const auto e = boxErrorOf([&] { box->putAll({{QStringLiteral("fine"), 1}, {QString(), 2}}); });
    EXPECT_EQ(e.code(), MDB_BAD_VALSIZE);
    EXPECT_EQ(box->count(), 0);
}

TEST_F(BoxStoreTest, SequenceKeysFollowInsertionOrderAcrossRestartsAndClears) {
    // The same steps run on a box with a file and on one in memory, and both must number their
    // keys alike. Only the durable one can be reopened halfway.
    for (const bool durable : {true, false}) {
        SCOPED_TRACE(durable ? "durable" : "in memory");
        std::shared_ptr<Box> box = durable ? open(QStringLiteral("queue")) : Box::inMemory(QStringLiteral("queue"));
        QStringList made;
        for (int i = 0; i < 3; ++i) made.append(box->append(QJsonObject{{"i", i}}));
        if (durable) {
            restart();
            box = open(QStringLiteral("queue"));
        }
        // Taking a key uses it up even though nothing is stored under it: after keys 1 to 3 this
        // gives 4, and the next append must not give 4 again.
        made.append(box->nextSequenceKey());
        box->clear();
        made.append(box->append(QJsonObject{{"i", 4}}));  // after clear the counter goes on
        // A key copied in from elsewhere lifts the counter above it.
        box->put(Box::sequenceKey(1000), QJsonObject{{"i", 1000}});
        // The counter now stands at 1000 because of the key put above, so this append gets 1001.
        made.append(box->append(QJsonObject{{"i", 1001}}));

        QStringList sorted = made;
        // Keys are padded with zeros to twenty digits, so sorting them as text gives the order of
        // their numbers. If `made` is already sorted, the keys were handed out in rising order.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, made);
        EXPECT_EQ(QSet<QString>(made.begin(), made.end()).size(), made.size());
        EXPECT_EQ(made.first(), QStringLiteral("00000000000000000001"));
        EXPECT_EQ(made.last(), Box::sequenceKey(1001));
        // The clear removed the first three entries, and the fourth key was never stored. What is
        // left is the append after the clear, the copied key and the last append.
        EXPECT_EQ(box->keys(), (QStringList{made[4], Box::sequenceKey(1000), made[5]}));
    }
    EXPECT_EQ(Box::parseSequenceKey(QStringLiteral("00000000000000000042")), 42u);
    EXPECT_EQ(Box::parseSequenceKey(QStringLiteral("00000000000000000042-abc")), 42u);
    // Exactly twenty digits are required, optionally followed by a dash and a suffix. "42" is too
    // short, and a twenty-first digit is refused rather than cut off.
    EXPECT_FALSE(Box::parseSequenceKey(QStringLiteral("42")));
    EXPECT_FALSE(Box::parseSequenceKey(QStringLiteral("000000000000000000421")));
}

TEST_F(BoxStoreTest, DeletingOneBoxLeavesTheOthers) {
    auto a = open(QStringLiteral("a"));
    auto b = open(QStringLiteral("b"));
    a->put(QStringLiteral("k"), 1);
    b->put(QStringLiteral("k"), 2);

    testsupport::LogCapture logs;
    store->deleteBox(QStringLiteral("a"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/a")));
    // Deleting closes the box under handles that are still held. Such a handle stays a valid
    // object, but using it throws and logs one line.
    EXPECT_FALSE(a->isOpen());
    const auto closed = boxErrorOf([&] { a->put(QStringLiteral("k"), 3); });
    EXPECT_EQ(closed.box(), QStringLiteral("a"));
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[LocalDb] box a: the box is closed")).size(), 1);
    EXPECT_EQ(b->get(QStringLiteral("k")), QJsonValue(2));

    a = open(QStringLiteral("a"));
    // The same name opens as a new, empty box, and the old value of "k" does not come back.
    EXPECT_EQ(a->count(), 0);

    // A stray file in a box's place: opening fails (not as damage), deleting clears the way.
    {
        QFile stray(folder + QStringLiteral("/c"));
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    }
    // The error must not count as corruption, since the box has no damaged data: a plain file
    // stands where its directory belongs.
    EXPECT_FALSE(boxErrorOf([&] { open(QStringLiteral("c")); }).isCorruption());
    store->deleteBox(QStringLiteral("c"));
    EXPECT_EQ(open(QStringLiteral("c"))->count(), 0);

    store->deleteAll();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(b->isOpen());
    // deleteAll() removed the whole folder, so this open has to create it again.
    EXPECT_EQ(open(QStringLiteral("b"))->count(), 0);
}

TEST_F(BoxStoreTest, TwoStoresOverOneFolderShareTheBox) {
    // LMDB forbids opening one environment twice in the same process, so two stores over one
    // folder are a case of their own and not just two independent files.
    BoxStore second(folder);
    auto mine = open(QStringLiteral("shared"));
    auto theirs = second.open(QStringLiteral("shared"));
    mine->put(QStringLiteral("k"), 1);
    EXPECT_EQ(theirs->get(QStringLiteral("k")), QJsonValue(1));
    // Both references to the first store's handle go before that store does, so from here only the
    // second store keeps the box in use.
    handles.clear();
    mine.reset();
    store.reset();  // the other store's handle stays usable
    theirs->put(QStringLiteral("k"), 2);
    EXPECT_EQ(theirs->get(QStringLiteral("k")), QJsonValue(2));
}

// Values read again come from the bytes stored now: an entry overwritten
// (here or by another store over the same folder), two keys holding the same
// bytes, an entry removed, and one too large to be kept in memory.
TEST_F(BoxStoreTest, ReadingAgainFollowsWhatIsStoredNow) {
    auto box = open(QStringLiteral("messages"));
    const QJsonObject first{{"id", 1}, {"content", "Ok, ci vediamo giovedì"}};
    const QJsonObject second{{"id", 1}, {"content", "Spostiamo a venerdì"}};
    box->put(QStringLiteral("m1"), first);
    EXPECT_EQ(box->get(QStringLiteral("m1")), QJsonValue(first));
    // Read twice on purpose: the repeated read must give the same value as the first, whether or
    // not it is parsed anew.
    EXPECT_EQ(box->get(QStringLiteral("m1")), QJsonValue(first));
    box->put(QStringLiteral("m1"), second);
    EXPECT_EQ(box->get(QStringLiteral("m1")), QJsonValue(second)) << "overwritten here";
    BoxStore other(folder);
    // This write goes through another store's handle, so `box` has to notice a change it did not
    // make itself.
    other.open(QStringLiteral("messages"))->put(QStringLiteral("m1"), first);
    EXPECT_EQ(box->get(QStringLiteral("m1")), QJsonValue(first)) << "overwritten by another store";
    box->put(QStringLiteral("m2"), first);
    EXPECT_EQ(box->get(QStringLiteral("m2")), QJsonValue(first)) << "the same bytes under another key";
    box->remove(QStringLiteral("m1"));
    EXPECT_FALSE(box->get(QStringLiteral("m1")).has_value());
    const QJsonObject large{{"text", QString(10000, QLatin1Char('x'))}};
    box->put(QStringLiteral("big"), large);
    EXPECT_EQ(box->get(QStringLiteral("big")), QJsonValue(large));
    // Replacing the large value by a small one checks that the size of the earlier value has no
    // influence on later reads.
    box->put(QStringLiteral("big"), second);
    EXPECT_EQ(box->get(QStringLiteral("big")), QJsonValue(second));
}

TEST_F(BoxStoreTest, BadNamesAreRefused) {
    // An empty name, a leading dot, a path separator, a parent path, a space and a non-ASCII
    // letter: a box name becomes a directory name, so none of these may get through.
    for (const char* name : {"", ".hidden", "a/b", "../up", "sp ace", "é"}) {
        const auto e = boxErrorOf([&] { store->open(QString::fromUtf8(name)); });
        EXPECT_EQ(e.detail(), QStringLiteral("invalid box name")) << name;
    }
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(BoxStoreTest, DamagedFilesFailToOpenWithoutHarmingOtherBoxes) {
    // Each `damage` gets the victim's data file open for reading and writing, positioned at its
    // start. `opens` says whether the box must open afterwards.
    struct Case {
        const char* what;
        std::function<void(QFile&)> damage;
        bool opens;  // an empty file is a new box
    } cases[] = {
        {"garbage", [](QFile& f) { f.resize(0); f.write(QByteArray(64 * 1024, '\xA5')); }, false},
        {"garbage over the first page", [](QFile& f) { f.write(QByteArray(4096, 'x')); }, false},
        {"cut after the headers", [](QFile& f) { f.resize(2 * 4096 + 100); }, false},
        {"cut inside the headers", [](QFile& f) { f.resize(3000); }, false},
        {"empty", [](QFile& f) { f.resize(0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework calls SetUp() once per test, so each case calls it again to get an
        // undamaged folder and store.
        SetUp();
        // Two hundred values of 100 characters make over 20 KB, enough to put data well behind the
        // header pages that some cases leave intact.
        for (int i = 0; i < 200; ++i)
            open(QStringLiteral("victim"))->put(QString::number(i), QJsonObject{{"payload", QString(100, QChar('p'))}});
        open(QStringLiteral("other"))->put(QStringLiteral("keep"), QStringLiteral("me"));
        // Both boxes are closed before the file is touched. Cutting a file that is still mapped
        // can kill the process with SIGBUS when a lost page is read.
        restart();
        {
            QFile f(dataFile(QStringLiteral("victim")));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            c.damage(f);
        }
        testsupport::LogCapture logs;
        if (c.opens) {
            EXPECT_EQ(open(QStringLiteral("victim"))->count(), 0);
        } else {
            const auto e = boxErrorOf([&] { open(QStringLiteral("victim")); });
            EXPECT_EQ(e.box(), QStringLiteral("victim"));
            EXPECT_TRUE(e.isCorruption()) << e.message().toStdString();
            EXPECT_TRUE(e.detail().startsWith(QStringLiteral("open failed: "))) << e.detail().toStdString();
            EXPECT_EQ(logs.linesContaining(QStringLiteral("[LocalDb] box victim: open failed")).size(), 1);
            // A failed open must not leave the box registered as open. deleteBox() then clears the
            // damaged files, and the name works again.
            EXPECT_FALSE(store->isOpen(QStringLiteral("victim")));
            store->deleteBox(QStringLiteral("victim"));
            EXPECT_EQ(open(QStringLiteral("victim"))->count(), 0);
        }
        EXPECT_EQ(open(QStringLiteral("other"))->get(QStringLiteral("keep")), QJsonValue(QStringLiteral("me")));
    }
}

TEST_F(BoxStoreTest, ValueThatIsNotJsonIsLoggedAndLeftOut) {
    // Opened on the store directly because the fixture's open() takes no log tag. The tag given
    // here starts the log lines checked below.
    auto box = store->open(QStringLiteral("mixed"), QStringLiteral("[SyncQueue]"));
    // putRaw() stores the bytes without parsing them, which is how text that is not JSON can get
    // into a box.
    box->putRaw(QStringLiteral("bad"), QByteArray("{\"half\":"));
    box->put(QStringLiteral("good"), 1);
    testsupport::LogCapture logs;
    EXPECT_FALSE(box->get(QStringLiteral("bad")));
    // The entry still exists and is merely unreadable: contains() finds it while get() and
    // entries() leave it out.
    EXPECT_TRUE(box->contains(QStringLiteral("bad")));
    const auto entries = box->entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().first, QStringLiteral("good"));
    // One line comes from get() and one from entries(). contains() does not parse the value and
    // logs nothing.
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] box mixed: value of \"bad\" is not JSON")).size(), 2);
}

TEST_F(BoxStoreTest, FullMapGrowsOnceThenReportsMapFull) {
    restart(BoxStore::Options{256 * 1024, QStringLiteral("[LocalDb]")});
    auto box = open(QStringLiteral("tiny"));
    box->put(QStringLiteral("small"), QStringLiteral("kept"));
    testsupport::LogCapture logs;

    // As JSON the text takes one byte per character, a little over 300 KiB. One doubling, from
    // 262144 to 524288 bytes, makes room, and the put succeeds without the caller noticing.
    box->put(QStringLiteral("big"), QString(300 * 1024, QChar('b')));  // needs more than 256 KiB
    EXPECT_EQ(logs.linesContaining(QStringLiteral("map full, grown to 524288 bytes")).size(), 1);
    EXPECT_EQ(box->get(QStringLiteral("big"))->toString().size(), 300 * 1024);

    // Growing once more cannot make room for 4 MiB, so this put fails for good instead of
    // enlarging the map without end.
    const auto e = boxErrorOf([&] { box->put(QStringLiteral("huge"), QString(4 * 1024 * 1024, QChar('h'))); });
    EXPECT_EQ(e.code(), MDB_MAP_FULL);
    EXPECT_TRUE(e.detail().contains(QStringLiteral("MDB_MAP_FULL"))) << e.detail().toStdString();
    // A full map is a limit and not damage. Were it reported as corruption, a caller could take it
    // as a reason to delete a healthy box.
    EXPECT_FALSE(e.isCorruption());
    EXPECT_FALSE(box->contains(QStringLiteral("huge")));
    EXPECT_EQ(box->get(QStringLiteral("small")), QJsonValue(QStringLiteral("kept")));
    box->put(QStringLiteral("after"), 1);

    restart();
    // "small", "big" and "after" remain, and the refused "huge" left nothing behind.
    EXPECT_EQ(open(QStringLiteral("tiny"))->count(), 3);
}

// The response cache's writer thread writes a box while the UI thread reads
// and writes it: every transaction of either thread succeeds, also while the
// map grows under them (many times over), and everything reads back.
TEST_F(BoxStoreTest, TwoThreadsUseOneBoxWhileItsMapGrowsUnderThem) {
    restart(BoxStore::Options{64 * 1024, QStringLiteral("[LocalDb]")});
    constexpr int kRounds = 4;  // each a new box, whose map grows from 64 KiB
    constexpr int kWrites = 120;
    const auto boxName = [](int round) -> QString { return QStringLiteral("shared%1").arg(round); };
    // The number at the end keeps values apart when the letter repeats: 0 and 26 both use 'a', but
    // end in "0" and "26". A value read under the wrong key is therefore noticed.
    const auto bigValue = [](int i) -> QByteArray { return QByteArray(24 * 1024, char('a' + i % 26)) + QByteArray::number(i); };
    const auto writerKey = [](int i) -> QString { return QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')); };
    const auto uiKey = [](int i) -> QString { return QStringLiteral("u%1").arg(i, 4, 10, QLatin1Char('0')); };
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto box = open(boxName(round));
        std::atomic<int> writerFailures{0};
        std::atomic<bool> writerDone{false};
        // Errors are counted inside the thread, because an exception leaving a thread's function
        // ends the whole process.
        std::thread writer([&] {
            for (int i = 0; i < kWrites; ++i) {
                try {
                    box->putRaw(writerKey(i), bigValue(i));
                } catch (const BoxStoreError&) {
                    ++writerFailures;
                }
            }
            writerDone = true;
        });
        int uiFailures = 0;
        int wrongReads = 0;
        // Runs for at least 120 rounds and then goes on, only reading, until the writer is done,
        // so reads overlap all of its writes.
        for (int i = 0; i < kWrites || !writerDone; ++i) {
            try {
                if (i < kWrites) box->put(uiKey(i), QJsonObject{{"n", i}, {"pad", QString(2048, QChar('p'))}});
                // Past the last write the index wraps around: 130 reads the writer's key 10 again.
                const int w = i % kWrites;
                // A key not yet written is no error here. Only a value that is present and differs
                // counts as wrong.
                if (const auto v = box->getRaw(writerKey(w)); v && *v != bigValue(w)) ++wrongReads;
                (void)box->count();
            } catch (const BoxStoreError&) {
                ++uiFailures;
            }
        }
        // The thread uses this round's variables by reference, so it must have ended before they
        // are checked and go out of scope.
        writer.join();
        EXPECT_EQ(writerFailures, 0);
        EXPECT_EQ(uiFailures, 0);
        EXPECT_EQ(wrongReads, 0);
    }
    restart();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto again = open(boxName(round));
        EXPECT_EQ(again->count(), 2 * kWrites);
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(again->getRaw(writerKey(i)), bigValue(i)) << i;
            EXPECT_EQ(again->get(uiKey(i))->toObject().value(QLatin1String("n")), QJsonValue(i)) << i;
        }
    }
}

TEST_F(BoxStoreTest, DiskFullWriteFailsAndKeepsTheStore) {
    auto box = open(QStringLiteral("disk"));
    box->put(QStringLiteral("before"), QStringLiteral("kept"));
    const qint64 size = QFileInfo(dataFile(QStringLiteral("disk"))).size();

    // The file may not grow: writes past the limit fail like on a full disk.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process when a write crosses the limit. Ignored, the write fails
    // with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit capped = old;
    // Only the soft limit is lowered, so it can be raised back without privileges. It leaves 4096
    // bytes of growth, far too few for the 200 KiB value.
    capped.rlim_cur = rlim_t(size + 4096);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    std::optional<BoxStoreError> error;
    // The error is only stored here and checked after the limit is restored, because the limit
    // holds for every file the process writes, the test's own output included.
    try {
        box->put(QStringLiteral("big"), QString(200 * 1024, QChar('x')));
    } catch (const BoxStoreError& e) {
        error = e;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(error);
    EXPECT_EQ(error->box(), QStringLiteral("disk"));
    // A write refused outright gives EFBIG, while one cut short at the limit is reported by LMDB
    // as EIO.
    EXPECT_TRUE(error->code() == EFBIG || error->code() == EIO) << error->code();
    EXPECT_FALSE(box->contains(QStringLiteral("big")));
    box->put(QStringLiteral("after"), 1);
    restart();
    box = open(QStringLiteral("disk"));
    EXPECT_EQ(box->keys(), (QStringList{"after", "before"}));
}

TEST_F(BoxStoreTest, WritesHandedToTheWriterThreadAreCommittedThereAndReadAsDoneAtOnce) {
    const auto a = open(QStringLiteral("a"));
    const auto b = open(QStringLiteral("b"));
    const auto c = open(QStringLiteral("c"));
    const auto empty = open(QStringLiteral("empty"));
    a->putAll({{QStringLiteral("k1"), 1}, {QStringLiteral("k2"), 2}});
    b->putAll({{QStringLiteral("k1"), 1}, {QStringLiteral("x:1"), 2}, {QStringLiteral("y:1"), 3}});
    // Collects the names of the boxes committed from now on, apart for this thread and for the
    // others. It starts after the setup writes so that those are not listed.
    testsupport::DiskCommitWatch watch;
    {
        // While this object lives the writer thread commits nothing, so whatever the reads below
        // return cannot come from a finished removal.
        testsupport::DiskWritesHeld held;
        a->clearLater();
        b->removeWithPrefixesLater({QStringLiteral("x:"), QStringLiteral("y:")});
        empty->clearLater();
        // Read as done here at once, before the writer thread has committed anything.
        EXPECT_EQ(a->count(), 0);
        EXPECT_EQ(a->get(QStringLiteral("k1")), std::nullopt);
        EXPECT_TRUE(a->keys().isEmpty());
        EXPECT_TRUE(a->entries().isEmpty());
        EXPECT_TRUE(a->keysBefore(QStringLiteral("k"), {}, 10).isEmpty());
        EXPECT_EQ(b->keys(), QStringList{QStringLiteral("k1")});
        EXPECT_EQ(b->count(), 1);
        EXPECT_EQ(b->get(QStringLiteral("x:1")), std::nullopt);
        EXPECT_EQ(b->get(QStringLiteral("k1")), std::optional<QJsonValue>(1));
        EXPECT_TRUE(b->keysBefore(QStringLiteral("y:"), {}, 10).isEmpty());
        // Neither list has an entry, so the reads did not force the pending removals through on
        // this thread.
        EXPECT_EQ(watch.onThisThread(), QStringList());
        EXPECT_EQ(watch.elsewhere(), QStringList());
    }
    ASSERT_TRUE(BoxStore::waitForLaterWrites());
    EXPECT_EQ(watch.onThisThread(), QStringList());
    EXPECT_EQ(watch.elsewhere(), (QStringList{QStringLiteral("a"), QStringLiteral("b")})) << "an empty box: no commit";

    const QJsonObject member{{QStringLiteral("nome"), QStringLiteral("Anna")}, {QStringLiteral("corsi"), QJsonArray{1, 2}}};
    c->putAllLater({{QStringLiteral("p"), 1}, {QStringLiteral("q"), 2}, {QStringLiteral("r"), member}});
    EXPECT_EQ(c->get(QStringLiteral("q")), std::optional<QJsonValue>(2)) << "a read waits for the write before it";
    a->put(QStringLiteral("k3"), 3);  // after the clear
    ASSERT_TRUE(BoxStore::waitForLaterWrites());
    EXPECT_EQ(watch.elsewhere(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // A plain put() commits on the calling thread, even after a clear of the same box was handed
    // to the writer.
    EXPECT_EQ(watch.onThisThread(), QStringList{QStringLiteral("a")});

    restart();
    // Only "k3" is there, so the clear reached the disk before the put and did not take the later
    // key with it.
    EXPECT_EQ(open(QStringLiteral("a"))->keys(), QStringList{QStringLiteral("k3")});
    EXPECT_EQ(open(QStringLiteral("b"))->keys(), QStringList{QStringLiteral("k1")});
    EXPECT_EQ(open(QStringLiteral("c"))->keys(), (QStringList{QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r")}));
    EXPECT_EQ(open(QStringLiteral("c"))->get(QStringLiteral("r")), std::optional<QJsonValue>(member));
}


TEST_F(BoxStoreTest, ALaterClearTheDiskFailsIsTheFuturesErrorAndItsKeysStayRemoved) {
    const auto a = open(QStringLiteral("a"));
    const auto other = open(QStringLiteral("other"));
    a->putAll({{QStringLiteral("k1"), 1}, {QStringLiteral("k2"), 2}});
    other->put(QStringLiteral("o"), 1);
    {
        // Refuses commits of box "a" only, until the end of this block.
        const testsupport::DiskCommitsRefused refused({QStringLiteral("a")});
        QFuture<void> clearing = a->clearLater();
        QFuture<void> elsewhere = other->clearLater();
        // waitForFinished() throws again in this thread what the writer thread ran into, so a
        // caller who drops the future never learns of the failure.
        EXPECT_THROW(clearing.waitForFinished(), BoxStoreError);
        EXPECT_NO_THROW(elsewhere.waitForFinished()) << "only the box the disk fails";
        EXPECT_EQ(refused.refused(), 1);
        // Nothing of what the disk still holds is read.
        EXPECT_EQ(a->count(), 0);
        EXPECT_EQ(a->get(QStringLiteral("k1")), std::nullopt);
        EXPECT_THROW(a->put(QStringLiteral("k3"), 3), BoxStoreError) << "a write while the disk fails fails too";
        // The refused put shows neither its own key nor the old ones.
        EXPECT_EQ(a->count(), 0);
    }
    // The disk well again: the next write removes the keys first.
    a->put(QStringLiteral("k4"), 4);
    EXPECT_EQ(a->keys(), QStringList{QStringLiteral("k4")});
    // Opening from disk shows that "k1" and "k2" are really gone from the file and were not just
    // hidden in memory.
    restart();
    EXPECT_EQ(open(QStringLiteral("a"))->keys(), QStringList{QStringLiteral("k4")});
    EXPECT_TRUE(open(QStringLiteral("other"))->keys().isEmpty());
}
