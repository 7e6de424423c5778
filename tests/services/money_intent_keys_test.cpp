// How the money intents are kept on disk: a name of any length (an id of
// hundreds of characters) is kept and read back after a restart, short names
// stay as they are in the box, and an intent that cannot be written is said
// to the clerk instead of only in the log.

#include "services/money_intents.h"

#include "core/box_store.h"
#include "support/test_util.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString longName(const QString& lead, int length) { return lead + QString(length - lead.size(), QLatin1Char('7')); }

TEST(MoneyIntentKeys, ANameOfAnyLengthIsKeptAcrossARestartAndShortNamesStayReadable) {
    struct Case {
        const char* name;
        QString intent;
        bool readableKey;  // the box key is the name itself
    };
    const Case cases[] = {
        {"a renewal of a member", QStringLiteral("renewal/m-103/plan-7"), true},
        {"400 bytes", longName(QStringLiteral("storno/"), 400), true},
        {"401 bytes", longName(QStringLiteral("storno/"), 401), false},
        {"an id of 500 characters", longName(QStringLiteral("payments/credit-note/"), 21 + 500), false},
        {"an id of 2000 characters", longName(QStringLiteral("refund/"), 2000), false},
        {"accented, over the limit in bytes only", QStringLiteral("renewal/") + QString(300, QChar(0x00E8)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QString key;
        {
            core::BoxStore boxes(folder.path());
            MoneyIntentStore first(boxes.open(QStringLiteral("money_intents")));
            QSignalSpy notKept(&first, &MoneyIntentStore::notKept);
            key = first.begin(c.intent).key;
            first.markSending(c.intent, QJsonObject{{"amount", 49}});
            first.markUnknown(c.intent);
            EXPECT_TRUE(first.kept(c.intent));
            EXPECT_EQ(notKept.count(), 0);
            const QStringList keys = boxes.open(QStringLiteral("money_intents"))->keys();
            ASSERT_EQ(keys.size(), 1);
            EXPECT_LE(keys[0].toUtf8().size(), 511) << "within the store's key limit";
            if (c.readableKey) EXPECT_EQ(keys[0], c.intent);
            else EXPECT_TRUE(keys[0].startsWith(c.intent.left(40))) << "starts as the name does";
        }  // the program goes

        core::BoxStore boxes(folder.path());
        MoneyIntentStore second(boxes.open(QStringLiteral("money_intents")));
        ASSERT_TRUE(second.contains(c.intent)) << "read back after the restart";
        EXPECT_EQ(second.find(c.intent)->key, key) << "with its key";
        EXPECT_TRUE(second.unknown(c.intent));
        EXPECT_EQ(second.names(), QStringList{c.intent}) << "under its whole name";
        second.resolve(c.intent);
        EXPECT_EQ(boxes.open(QStringLiteral("money_intents"))->count(), 0) << "settled: gone from the disk too";
    }
}

// Two long names that begin alike are two intents, each with its key.
TEST(MoneyIntentKeys, LongNamesThatBeginAlikeStayApart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString a = longName(QStringLiteral("renewal/"), 700) + QStringLiteral("a");
    const QString b = longName(QStringLiteral("renewal/"), 700) + QStringLiteral("b");
    QString keyA, keyB;
    {
        core::BoxStore boxes(folder.path());
        MoneyIntentStore first(boxes.open(QStringLiteral("money_intents")));
        keyA = first.begin(a).key;
        keyB = first.begin(b).key;
    }
    core::BoxStore boxes(folder.path());
    MoneyIntentStore second(boxes.open(QStringLiteral("money_intents")));
    EXPECT_EQ(second.find(a)->key, keyA);
    EXPECT_EQ(second.find(b)->key, keyB);
    EXPECT_NE(keyA, keyB);
}

// A name kept under itself by an older version (401 to 511 bytes) is read and
// moved under its new key, so that settling it removes it for good.
TEST(MoneyIntentKeys, AnIntentKeptUnderItsLongNameByAnOlderVersionIsReadAndMoved) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = longName(QStringLiteral("storno/"), 480);
    {
        core::BoxStore boxes(folder.path());
        boxes.open(QStringLiteral("money_intents"))
            ->put(name, QJsonObject{{"key", "k-old"}, {"state", "unknown"}, {"body", QJsonObject{{"amount", 10}}}, {"sendings", 1}});
    }
    {
        core::BoxStore boxes(folder.path());
        MoneyIntentStore store(boxes.open(QStringLiteral("money_intents")));
        ASSERT_TRUE(store.contains(name));
        EXPECT_EQ(store.find(name)->key, QStringLiteral("k-old"));
        EXPECT_TRUE(store.unknown(name));
        EXPECT_EQ(boxes.open(QStringLiteral("money_intents"))->keys(), QStringList{MoneyIntentStore::storedKeyOf(name)});
        store.resolve(name);
    }
    core::BoxStore boxes(folder.path());
    EXPECT_EQ(boxes.open(QStringLiteral("money_intents"))->count(), 0);
    MoneyIntentStore again(boxes.open(QStringLiteral("money_intents")));
    EXPECT_FALSE(again.contains(name));
}

// The disk refuses the write: the clerk is told, once, and the intent goes on in memory.
TEST(MoneyIntentKeys, AnIntentThatCannotBeKeptIsSaidToTheClerk) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    core::BoxStore boxes(folder.path());
    MoneyIntentStore store(boxes.open(QStringLiteral("money_intents")));
    QStringList told;
    MoneyIntentStore::setNotKeptReporter([&told](const QString& text) { told.append(text); });
    const auto uninstall = qScopeGuard([] { MoneyIntentStore::setNotKeptReporter(nullptr); });
    QSignalSpy notKept(&store, &MoneyIntentStore::notKept);
    boxes.close(QStringLiteral("money_intents"));  // every write fails from now on
    testsupport::LogCapture logs;
    const QString intent = QStringLiteral("renewal/m-1");
    const QString key = store.begin(intent).key;
    store.markSending(intent, QJsonObject{{"amount", 49}});
    store.markUnknown(intent);
    ASSERT_EQ(notKept.count(), 1) << "once, not at every change";
    EXPECT_EQ(notKept[0][0].toString(), intent);
    EXPECT_EQ(told, QStringList{MoneyIntentStore::notKeptText()});
    EXPECT_FALSE(store.kept(intent));
    EXPECT_EQ(store.find(intent)->key, key) << "the key stays for this run";
    EXPECT_TRUE(store.unknown(intent));
    EXPECT_FALSE(logs.linesContaining(QStringLiteral("[MONEY] Intent not kept")).isEmpty());
    EXPECT_TRUE(MoneyIntentStore::notKeptText().contains(QStringLiteral("due volte")));
}

}  // namespace
