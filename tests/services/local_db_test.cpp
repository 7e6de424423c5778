/*
 * Exercises LocalDb over a real BoxStore folder on disk, mostly by writing through its coroutines,
 * which run() drives to their end, and reading back through its plain getters. Beside the messages
 * the store keeps an order box with entries derived from them, which serve pages and the queue of
 * unsent messages and have to follow each change of a message. The tests also open boxes directly
 * to count records, to lose or damage them, or to see what the getters filter out. restart()
 * closes and reopens the folder without init, so a test can alter the files in between.
 */
#include "services/local_db.h"

#include "core/box_store.h"
#include "support/disk_commit_watch.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using testsupport::run;

namespace {

// Builds a message whose id may be text or a number. An empty conv leaves _conv_id out, as in a
// server page where saveMessages has to add it; an undefined createdAt leaves created_at out.
QJsonObject localDbMessage(const QJsonValue& id, const QString& conv, const QJsonValue& createdAt = QJsonValue::Undefined) {
    QJsonObject m{{QStringLiteral("id"), id}, {QStringLiteral("content"), QString(QStringLiteral("m-") + id.toVariant().toString())}};
    if (!conv.isEmpty()) m.insert(QStringLiteral("_conv_id"), conv);
    if (!createdAt.isUndefined()) m.insert(QStringLiteral("created_at"), createdAt);
    return m;
}

// Goes through QVariant so that a numeric id is listed as text: 9 becomes "9", where toString() on
// the JSON value would give an empty string.
QStringList localDbIds(const QList<QJsonObject>& list) {
    QStringList out;
    for (const auto& o : list) out.append(o.value(QLatin1String("id")).toVariant().toString());
    return out;
}

// db is built on *store, so it is declared after it: members are destroyed in reverse order and db
// goes first.
class LocalDbTest : public ::testing::Test {
protected:
    // Also called by hand in the damaged box test, to begin each case with a new store.
    void SetUp() override {
        folder = testsupport::freshDir(QStringLiteral("localdb"));
        store = std::make_unique<core::BoxStore>(folder);
        db = std::make_unique<LocalDb>(*store);
        run(db->init());
    }
    // A new run of the program over the same folder; init is left to the caller.
    void restart() {
        // db goes before the store it was built on, and the old store is closed before another one
        // opens the same folder.
        db.reset();
        store.reset();
        store = std::make_unique<core::BoxStore>(folder);
        db = std::make_unique<LocalDb>(*store);
    }
    // Reads the box itself and not LocalDb, so records that getMessages filters out are counted
    // too.
    qsizetype countOf(const QString& box) { return store->open(box)->count(); }
    // Each box has a folder of its own with its data file inside, which lets a test damage one box
    // and leave the others intact.
    QString dataFile(const QString& box) const { return folder + QLatin1Char('/') + box + QStringLiteral("/data.mdb"); }

    QString folder;
    std::unique_ptr<core::BoxStore> store;
    std::unique_ptr<LocalDb> db;
};

}  // namespace

TEST_F(LocalDbTest, BeforeInitWritersDoNothingAndReadersAnswerEmpty) {
    run(db->addMessage(localDbMessage("m1", "c1")));
    run(db->hideMessage(QStringLiteral("m1")));
    run(db->saveConversations(QJsonArray{QJsonObject{{"id", "c1"}}}));
    restart();  // not initialised
    run(db->addMessage(localDbMessage("m2", "c1")));
    run(db->saveMessages(QStringLiteral("c1"), QJsonArray{localDbMessage("m3", {})}));
    run(db->hideMessage(QStringLiteral("m4")));
    run(db->savePosts(QJsonArray{QJsonObject{{"id", "p1"}}}));
    run(db->saveNotifications(QJsonArray{QJsonObject{{"id", "n1"}}}));
    run(db->saveConversations(QJsonArray{QJsonObject{{"id", "c2"}}}));
    run(db->markConversationRead(QStringLiteral("c1")));
    // Has to do nothing before init, like the writers above: conversation c1, stored before the
    // restart, is still there after init.
    run(db->clearAll());
    EXPECT_TRUE(db->getMessages(QStringLiteral("c1")).isEmpty());
    EXPECT_TRUE(db->getConversations().isEmpty());
    EXPECT_TRUE(db->hiddenMessageIds().isEmpty());
    EXPECT_FALSE(db->isInitialized());

    testsupport::LogCapture logs;
    run(db->init());
    EXPECT_EQ(logs.lines(), QStringList{QStringLiteral("[LocalDb] Initialized (0 msgs, 0 posts, 0 notifs)")});
    // Only what was written while open: one message (hidden), one conversation, one hidden id.
    EXPECT_TRUE(db->getMessages(QStringLiteral("c1")).isEmpty());
    EXPECT_EQ(localDbIds(db->getConversations()), QStringList{"c1"});
    EXPECT_EQ(db->hiddenMessageIds(), QSet<QString>{"m1"});
    EXPECT_EQ(countOf(LocalDb::kMessagesBox), 0);  // hideMessage deleted it
}

TEST_F(LocalDbTest, RecordsWithoutIdAreIgnoredAndIdsBecomeText) {
    // Four entries that must be dropped (no id, a null id, an empty id, not an object) and one to
    // keep. Its id 42 becomes the key "42", while the stored record keeps the number.
    const QJsonArray items{QJsonObject{{"title", "no id"}}, QJsonObject{{"id", QJsonValue::Null}},
                           QJsonObject{{"id", ""}}, QJsonValue(7), QJsonObject{{"id", 42}}};
    struct Case {
        const char* what;
        QString box;
        std::function<void()> write;
    } cases[] = {
        {"saveMessages", LocalDb::kMessagesBox, [&] { run(db->saveMessages(QStringLiteral("c1"), items)); }},
        {"addMessage",
         LocalDb::kMessagesBox,
         [&] {
             // toObject() turns the bare 7 into an empty object, so addMessage sees it as one more
             // record without an id.
             for (const auto& v : items) run(db->addMessage(v.toObject()));
         }},
        {"savePosts", LocalDb::kPostsBox, [&] { run(db->savePosts(items)); }},
        {"saveConversations", LocalDb::kConversationsBox, [&] { run(db->saveConversations(items)); }},
        {"saveNotifications", LocalDb::kNotificationsBox, [&] { run(db->saveNotifications(items)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases write to the messages box, so it is emptied first; otherwise the "42" of one
        // case would hide a failure of the next.
        run(db->clearAll());
        c.write();
        const auto box = store->open(c.box);
        EXPECT_EQ(box->keys(), QStringList{"42"});
        EXPECT_EQ(box->get(QStringLiteral("42"))->toObject().value(QLatin1String("id")), QJsonValue(42));
    }
}

TEST_F(LocalDbTest, HiddenMessagesStayOut) {
    run(db->hideMessage(QStringLiteral("h1")));
    run(db->saveMessages(QStringLiteral("c1"), QJsonArray{localDbMessage("h1", {}), localDbMessage("v1", {})}));
    EXPECT_EQ(countOf(LocalDb::kMessagesBox), 1);  // saveMessages skips the hidden one
    run(db->addMessage(localDbMessage("h1", "c1")));          // addMessage does not look
    EXPECT_EQ(countOf(LocalDb::kMessagesBox), 2);
    // The reader filters as well: h1 is in the box again through addMessage but is not listed.
    EXPECT_EQ(localDbIds(db->getMessages(QStringLiteral("c1"))), QStringList{"v1"});

    // Hiding does two things, it deletes the stored record and remembers the id. The count falls
    // from 2 to 1, and what remains is h1.
    run(db->hideMessage(QStringLiteral("v1")));
    EXPECT_EQ(countOf(LocalDb::kMessagesBox), 1);
    run(db->removeMessage(QStringLiteral("h1")));
    EXPECT_EQ(countOf(LocalDb::kMessagesBox), 0);
    // Removing h1 deleted its record only; the id stays hidden.
    EXPECT_EQ(db->hiddenMessageIds(), (QSet<QString>{"h1", "v1"}));
}

TEST_F(LocalDbTest, MessagesOfOneConversationOldestFirst) {
    // The times come in several forms: with a Z, with milliseconds, and with a space and no zone.
    // "yesterday" cannot be read and counts the same as having no time.
    run(db->saveMessages(QStringLiteral("c1"),
                         QJsonArray{localDbMessage("late", {}, "2026-01-02T10:00:00Z"), localDbMessage("early", {}, "2026-01-01T10:00:00.500Z"),
                                    localDbMessage("none", {}), localDbMessage("bad", {}, "yesterday"), localDbMessage("mid", {}, "2026-01-01 12:00:00")}));
    run(db->saveMessages(QStringLiteral("c2"), QJsonArray{localDbMessage("other", {}, "2025-01-01T00:00:00Z")}));
    run(db->addMessage(QJsonObject{{"id", 9}, {"_conv_id", 7}, {"created_at", "2026-01-01T00:00:00Z"}}));

    const auto c1 = db->getMessages(QStringLiteral("c1"));
    ASSERT_EQ(c1.size(), 5);
    // Compared as a set because nothing here fixes the order of two messages without a readable
    // time.
    EXPECT_EQ(QSet<QString>({localDbIds(c1)[0], localDbIds(c1)[1]}), (QSet<QString>{"none", "bad"}));  // no readable time: first
    EXPECT_EQ(localDbIds(c1).mid(2), (QStringList{"early", "mid", "late"}));
    // The messages were built without a conversation id, so this shows that saveMessages writes it
    // into each of them.
    for (const auto& m : c1) EXPECT_EQ(m.value(QLatin1String("_conv_id")), QJsonValue("c1"));
    EXPECT_EQ(localDbIds(db->getMessages(QStringLiteral("7"))), QStringList{"9"});  // a number conversation id as text
    EXPECT_TRUE(db->getMessages(QStringLiteral("c3")).isEmpty());
}

TEST_F(LocalDbTest, PagesOfAConversationFollowItsOrderFromTheNewest) {
    // Equal times, unreadable times, other conversations and two batches.
    QJsonArray first, second;
    // Messages 2k and 2k+1 share a minute, for example m2 and m3 at 10:01, and land in different
    // batches. The exceptions are m5, m11, m17 and m23, whose time cannot be read.
    for (int i = 0; i < 25; ++i) {
        const QString time = i % 6 == 5 ? QStringLiteral("soon") : QStringLiteral("2026-01-01T10:%1:00Z").arg(i / 2, 2, 10, QLatin1Char('0'));
        (i % 2 ? first : second).append(localDbMessage(QStringLiteral("m%1").arg(i), {}, time));
    }
    run(db->saveMessages(QStringLiteral("c1"), first));
    run(db->saveMessages(QStringLiteral("c1"), second));
    // "c10" begins with "c1" and its message is newer than the others, so a lookup by a bare
    // prefix would put x on the newest page of c1.
    run(db->saveMessages(QStringLiteral("c10"), QJsonArray{localDbMessage("x", {}, "2027-01-01T00:00:00Z")}));
    // Walks from the newest page to the oldest. An empty cursor asks for the newest page and an
    // empty older ends the walk. Each page is oldest first inside, so it is put in front of what
    // was gathered before. The limit of 100 pages stops the loop if a cursor never runs out.
    const auto pagesOf = [&](int size) {
        QList<QJsonObject> all;
        QString cursor;
        int pages = 0;
        do {
            const LocalDb::MessagePage page = db->getMessagePage(QStringLiteral("c1"), size, cursor);
            all = page.messages + all;
            cursor = page.older;
            ++pages;
        } while (!cursor.isEmpty() && pages < 100);
        return all;
    };
    const QStringList full = localDbIds(db->getMessages(QStringLiteral("c1")));
    ASSERT_EQ(full.size(), 25);
    // mid(15) of 25 messages is positions 15 to 24, the last ten.
    EXPECT_EQ(localDbIds(db->getMessagePage(QStringLiteral("c1"), 10).messages), full.mid(15)) << "the newest ten, oldest first";
    // One message a page, an uneven split (7, 7, 7, 4), exactly the whole conversation, and more
    // than there is.
    for (int size : {1, 7, 25, 60}) EXPECT_EQ(localDbIds(pagesOf(size)), full) << size;
    EXPECT_TRUE(db->getMessagePage(QStringLiteral("c1"), 60).older.isEmpty());
    EXPECT_TRUE(db->getMessagePage(QStringLiteral("c2"), 10).messages.isEmpty());

    // A message saved again with a later time moves; hidden and removed ones leave.
    run(db->addMessage(localDbMessage("m3", "c1", "2026-02-01T00:00:00Z")));
    run(db->hideMessage(QStringLiteral("m8")));
    run(db->removeMessage(QStringLiteral("m9")));
    // m8 is hidden, so saving it again with the latest time of all must not bring it back, neither
    // in the list nor in the order.
    run(db->saveMessages(QStringLiteral("c1"), QJsonArray{localDbMessage("m8", {}, "2026-03-01T00:00:00Z")}));
    const QStringList changed = localDbIds(db->getMessages(QStringLiteral("c1")));
    // 25 less m8 and m9. m3 moved to the end and must not be listed at its old place as well.
    EXPECT_EQ(changed.size(), 23);
    EXPECT_EQ(changed.last(), QStringLiteral("m3"));
    EXPECT_EQ(localDbIds(pagesOf(4)), changed);

    // A store written before the order entries existed (or with them lost) is read the same.
    restart();
    // Deleted between restart and init, so init meets messages without order entries and has to
    // build them from the messages box.
    store->deleteBox(LocalDb::kMessageOrderBox);
    run(db->init());
    EXPECT_EQ(localDbIds(pagesOf(5)), changed);
    run(db->clearAll());
    EXPECT_TRUE(db->getMessagePage(QStringLiteral("c1"), 10).messages.isEmpty());
    run(db->addMessage(localDbMessage("n1", "c1", "2026-01-01T00:00:00Z")));
    restart();
    run(db->init());
    EXPECT_EQ(localDbIds(db->getMessagePage(QStringLiteral("c1"), 10).messages), QStringList{"n1"});
}

TEST_F(LocalDbTest, LongAndOddIdsAreStoredWithTheRestOfThePageAndReadBack) {
    const QString loneHigh(QChar(0xD800));
    const QString loneLow(QChar(0xDC00));
    // Ids that are hard to use as a key as they stand. The 300 accented letters take 600 bytes in
    // UTF-8, so characters and bytes differ. A lone surrogate has no valid UTF-8 form, yet has to
    // come back unchanged. The last id looks like a hashed key and must still be treated as an
    // ordinary id.
    struct Case {
        const char* name;
        QString id;
    } cases[] = {
        {"an id of 600 characters", QString(600, QLatin1Char('x'))},
        {"an id of 481 characters", QString(481, QLatin1Char('y'))},
        {"an id of 300 accented letters", QString(300, QChar(0x00E8))},
        {"a lone high surrogate", loneHigh},
        {"another lone surrogate", QStringLiteral("a") + loneLow},
        {"an id that reads as a hashed key", QStringLiteral("#") + QString(64, QLatin1Char('0'))},
    };
    // Ordinary messages at 10:00 and 10:59 enclose the odd ones, which get 10:01 to 10:06. The
    // order by time is therefore the order of the list, and one id that cannot be stored must not
    // cost the rest of the page.
    QJsonArray page{localDbMessage("first", {}, "2026-03-01T10:00:00Z")};
    int minute = 1;
    for (const Case& c : cases) page.append(localDbMessage(c.id, {}, QStringLiteral("2026-03-01T10:%1:00Z").arg(minute++, 2, 10, QLatin1Char('0'))));
    page.append(localDbMessage("last", {}, "2026-03-01T10:59:00Z"));
    // A conversation id past the key limit as well.
    const QString conv = QString(700, QLatin1Char('c'));
    run(db->saveMessages(conv, page));
    // Reading after a restart shows that the full ids were stored on disk and not just held in
    // memory.
    restart();
    run(db->init());
    QStringList expected{"first"};
    for (const Case& c : cases) expected.append(c.id);
    expected.append("last");
    EXPECT_EQ(localDbIds(db->getMessages(conv)), expected);
    EXPECT_EQ(localDbIds(db->getMessagePage(conv, 100).messages), expected);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These messages were never queued; the point is that marking and hiding find a record by
        // its full id even where its key is a hashed one.
        run(db->markMessageSynced(c.id));
        run(db->hideMessage(c.id));
        EXPECT_TRUE(db->hiddenMessageIds().contains(c.id));
        EXPECT_FALSE(localDbIds(db->getMessages(conv)).contains(c.id));
        // Hidden: a later page of the server leaves it out.
        run(db->saveMessages(conv, QJsonArray{localDbMessage(c.id, {})}));
        EXPECT_FALSE(localDbIds(db->getMessages(conv)).contains(c.id));
    }
    EXPECT_EQ(localDbIds(db->getMessagePage(conv, 100).messages), (QStringList{"first", "last"}));
    // Conversations and posts with such ids are kept too.
    run(db->saveConversations(QJsonArray{QJsonObject{{"id", conv}, {"last_message_at", "2026-03-01"}}, QJsonObject{{"id", "c2"}}}));
    run(db->markConversationRead(conv));
    ASSERT_EQ(db->getConversations().size(), 2);
    // The default of -1 tells a missing count from a real 0. The long conversation comes first
    // because c2 has no time and such conversations sort last.
    EXPECT_EQ(db->getConversations().first().value("unread_count").toInt(-1), 0);
}

TEST_F(LocalDbTest, QueuedMessagesAreReadFromTheirOwnEntries) {
    // An unsent message is one with _queued set to true; the conversation and time are given so
    // that it can be listed under its conversation in order.
    const auto queued = [](const QString& id, const QString& conv, const char* time) {
        return QJsonObject{{"id", id}, {"_conv_id", conv}, {"_queued", true}, {"created_at", time}};
    };
    const auto queuedIds = [&](const QString& conv) { return localDbIds(db->getQueuedMessages(conv)); };
    const QString c1 = QStringLiteral("c1"), c2 = QStringLiteral("c2");
    // q2 is stored before q1, so the expected order can only come from the times.
    run(db->addMessage(queued("q2", c1, "2026-01-01T10:02:00Z")));
    run(db->addMessage(queued("q1", c1, "2026-01-01T10:01:00Z")));
    run(db->addMessage(queued("q3", c1, "2026-01-01T10:03:00Z")));
    run(db->addMessage(queued("r1", c2, "2026-01-01T10:00:00Z")));
    run(db->saveMessages(c1, QJsonArray{localDbMessage("s1", {}, "2026-01-01T09:00:00Z")}));
    EXPECT_EQ(queuedIds(c1), (QStringList{"q1", "q2", "q3"})) << "oldest first, the sent one left out";
    EXPECT_EQ(queuedIds(c2), QStringList{"r1"});
    EXPECT_TRUE(queuedIds(QStringLiteral("c3")).isEmpty());

    // Sent (marked, or saved again as the server's copy), hidden, removed or moved: no longer queued there.
    run(db->markMessageSynced(QStringLiteral("q1")));
    // The server's copy has no _queued field. Saving replaces the record, and the queue entry has
    // to go with it.
    run(db->saveMessages(c1, QJsonArray{QJsonObject{{"id", "q2"}, {"created_at", "2026-01-01T10:02:00Z"}}}));
    run(db->hideMessage(QStringLiteral("r1")));
    run(db->addMessage(queued("q4", c1, "2026-01-01T10:04:00Z")));
    // The same id now belongs to c2, so its queue entry under c1 must be dropped as well as one
    // made under c2.
    run(db->addMessage(queued("q4", c2, "2026-01-01T10:04:00Z")));
    EXPECT_EQ(queuedIds(c1), QStringList{"q3"});
    EXPECT_EQ(queuedIds(c2), QStringList{"q4"});
    // value_or gives an empty object for a missing message, whose _queued would be undefined and
    // not false, so this also proves that q1 is still stored.
    EXPECT_EQ(db->getMessage(QStringLiteral("q1")).value_or(QJsonObject()).value(QLatin1String("_queued")), QJsonValue(false));
    EXPECT_FALSE(db->getMessage(QStringLiteral("r1")).has_value());
    run(db->removeMessage(QStringLiteral("q4")));
    EXPECT_TRUE(queuedIds(c2).isEmpty());

    // Ids past the key limit, in a conversation past it too: kept under their hashed keys and read back.
    const QString longConv(700, QLatin1Char('c')), longId(600, QLatin1Char('x'));
    run(db->addMessage(queued(longId, longConv, "2026-01-01T11:00:00Z")));
    run(db->addMessage(queued(QString(QChar(0xD800)), longConv, "2026-01-01T11:01:00Z")));
    EXPECT_EQ(queuedIds(longConv), (QStringList{longId, QString(QChar(0xD800))}));
    EXPECT_TRUE(db->getMessage(longId).has_value());
    run(db->markMessageSynced(longId));
    EXPECT_EQ(queuedIds(longConv), QStringList{QString(QChar(0xD800))});
    run(db->hideMessage(QString(QChar(0xD800))));
    EXPECT_TRUE(queuedIds(longConv).isEmpty());

    // A store whose order box predates the queue entries gets them at the next start.
    store->open(LocalDb::kMessageOrderBox)->removeWithPrefix(QStringLiteral("q"));
    // The vq mark goes together with the q entries. The box then looks as if the queue had not
    // been built yet, and init has to fill it from the messages.
    store->open(LocalDb::kMessageOrderBox)->remove(QStringLiteral("vq"));
    restart();
    run(db->init());
    EXPECT_EQ(queuedIds(c1), QStringList{"q3"});
    // q1 and q2 left the queue but not the conversation; the page order was untouched by the
    // removal above.
    EXPECT_EQ(localDbIds(db->getMessagePage(c1, 10).messages), (QStringList{"s1", "q1", "q2", "q3"}));
    run(db->clearAll());
    EXPECT_TRUE(queuedIds(c1).isEmpty());
    run(db->addMessage(queued("n1", c1, "2026-01-01T10:00:00Z")));
    restart();
    run(db->init());
    EXPECT_EQ(queuedIds(c1), QStringList{"n1"}) << "the box emptied by clearAll is still complete";
}

TEST_F(LocalDbTest, ConversationsNewestFirstWithoutTimeLast) {
    run(db->saveConversations(QJsonArray{
        QJsonObject{{"id", "a"}}, QJsonObject{{"id", "b"}, {"last_message_at", "2026-01-01T10:00:00Z"}},
        QJsonObject{{"id", "c"}, {"last_message_at", "2026-03-01T10:00:00Z"}}, QJsonObject{{"id", "d"}}}));
    const QStringList ids = localDbIds(db->getConversations());
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(ids.mid(0, 2), (QStringList{"c", "b"}));
    // Untimed conversations come last, unlike untimed messages, which come first. Their order
    // among themselves is left open.
    EXPECT_EQ(QSet<QString>(ids.begin() + 2, ids.end()), (QSet<QString>{"a", "d"}));
}

TEST_F(LocalDbTest, UpdatesChangeOnlyStoredRecords) {
    run(db->saveConversations(QJsonArray{QJsonObject{{"id", "c1"}, {"unread_count", 3}, {"title", "Gym"}}}));
    run(db->addMessage(QJsonObject{{"id", "q1"}, {"_conv_id", "c1"}, {"_queued", true}}));

    // Updates to an unknown id must not create a record: both boxes keep the single one stored
    // above.
    struct Case {
        const char* what;
        std::function<void()> update;
    } absent[] = {
        {"preview", [&] { run(db->updateConversationPreview(QStringLiteral("nope"), QStringLiteral("hi"), QStringLiteral("t"))); }},
        {"read", [&] { run(db->markConversationRead(QStringLiteral("nope"))); }},
        {"synced", [&] { run(db->markMessageSynced(QStringLiteral("nope"))); }},
    };
    for (const auto& c : absent) {
        SCOPED_TRACE(c.what);
        c.update();
        EXPECT_EQ(countOf(LocalDb::kConversationsBox), 1);
        EXPECT_EQ(countOf(LocalDb::kMessagesBox), 1);
    }

    run(db->updateConversationPreview(QStringLiteral("c1"), QStringLiteral("ciao"), QStringLiteral("2026-01-05T08:00:00Z")));
    run(db->markConversationRead(QStringLiteral("c1")));
    run(db->markMessageSynced(QStringLiteral("q1")));
    // The whole object is compared, so title must survive the updates and no further field may
    // appear.
    EXPECT_EQ(db->getConversations().value(0),
              (QJsonObject{{"id", "c1"}, {"unread_count", 0}, {"title", "Gym"}, {"last_message_preview", "ciao"},
                           {"last_message_at", "2026-01-05T08:00:00Z"}}));
    EXPECT_EQ(db->getMessages(QStringLiteral("c1")).value(0),
              (QJsonObject{{"id", "q1"}, {"_conv_id", "c1"}, {"_queued", false}}));

    // Results are copies.
    auto list = db->getConversations();
    list[0].insert(QStringLiteral("title"), QStringLiteral("changed"));
    EXPECT_EQ(db->getConversations().value(0).value(QLatin1String("title")), QJsonValue("Gym"));
}

TEST_F(LocalDbTest, ClearAllKeepsHiddenIdsAndDataSurvivesRestart) {
    run(db->saveMessages(QStringLiteral("c1"), QJsonArray{localDbMessage("m1", {}), localDbMessage("m2", {})}));
    run(db->savePosts(QJsonArray{QJsonObject{{"id", "p1"}}}));
    run(db->saveNotifications(QJsonArray{QJsonObject{{"id", "n1"}}, QJsonObject{{"id", "n2"}}}));
    run(db->hideMessage(QStringLiteral("m2")));

    restart();
    testsupport::LogCapture logs;
    run(db->init());
    // m2 was deleted when it was hidden, hence one message.
    EXPECT_EQ(logs.lines(), QStringList{QStringLiteral("[LocalDb] Initialized (1 msgs, 1 posts, 2 notifs)")});
    EXPECT_EQ(localDbIds(db->getMessages(QStringLiteral("c1"))), QStringList{"m1"});

    // Written straight to the box, so that clearAll has something to remove there too.
    store->open(LocalDb::kProfilesBox)->put(QStringLiteral("u1"), QJsonObject{{"name", "x"}});
    run(db->clearAll());
    restart();
    run(db->init());
    for (const QString& box : LocalDb::dataBoxNames()) EXPECT_EQ(countOf(box), 0) << box.toStdString();
    // The hidden ids are kept apart from the boxes in dataBoxNames, which are all empty at this
    // point.
    EXPECT_EQ(db->hiddenMessageIds(), QSet<QString>{"m2"});
    run(db->saveMessages(QStringLiteral("c1"), QJsonArray{localDbMessage("m2", {})}));  // still hidden after the reset
    EXPECT_EQ(countOf(LocalDb::kMessagesBox), 0);
}

TEST_F(LocalDbTest, DamagedDataBoxIsWipedAndNothingElseIsLost) {
    // damage gets the closed data file, opened for reading and writing without truncation. The
    // first case overwrites its first 32 KiB, the second cuts the file in half.
    struct Case {
        const char* what;
        QString box;
        std::function<void(QFile&)> damage;
    } cases[] = {
        {"garbage messages", LocalDb::kMessagesBox, [](QFile& f) { f.write(QByteArray(32 * 1024, '\x5A')); }},
        {"half-written profiles", LocalDb::kProfilesBox, [](QFile& f) { f.resize(f.size() / 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (int i = 0; i < 60; ++i) {
            const QString id = QString::number(i);
            run(db->saveMessages(QStringLiteral("c1"), QJsonArray{localDbMessage(id, {}, "2026-01-01T00:00:00Z")}));
            store->open(LocalDb::kProfilesBox)->put(id, QJsonObject{{"bio", QString(200, QChar('b'))}});
        }
        run(db->savePosts(QJsonArray{QJsonObject{{"id", "p1"}}}));
        run(db->hideMessage(QStringLiteral("gone")));
        // Boxes of other owners in the same folder.
        store->open(QStringLiteral("response_cache"))->put(QStringLiteral("rc:u1:_:/api/client/data"), 1);
        store->open(QStringLiteral("sync_queue"))->append(QJsonObject{{"path", "/api/messages/send"}});

        // Closes the boxes before their file is changed. init is not run yet, so it is the first
        // to meet the damage.
        restart();
        {
            QFile f(dataFile(c.box));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            c.damage(f);
        }
        // Plain init does not repair anything: it throws, names the damaged box and leaves db
        // uninitialised. Recovery is the job of initLocalDbWithRecovery.
        try {
            run(db->init());
            ADD_FAILURE() << "init did not fail";
        } catch (const core::BoxStoreError& e) {
            EXPECT_EQ(e.box(), c.box);
        }
        EXPECT_FALSE(db->isInitialized());

        testsupport::LogCapture logs;
        EXPECT_TRUE(run(initLocalDbWithRecovery(*db)));
        EXPECT_TRUE(db->isInitialized());
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[MAIN] LocalDb init FAILED: box ") + c.box).size(), 1);
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[MAIN] LocalDb recovered after wiping corrupted boxes")).size(), 1);
        // Recovery empties the whole set of data boxes and not just the damaged one, so post p1
        // goes too. The hidden ids and the boxes of other owners stay.
        for (const QString& box : LocalDb::dataBoxNames()) EXPECT_EQ(countOf(box), 0) << box.toStdString();
        EXPECT_EQ(db->hiddenMessageIds(), QSet<QString>{"gone"});
        EXPECT_EQ(countOf(QStringLiteral("response_cache")), 1);
        EXPECT_EQ(countOf(QStringLiteral("sync_queue")), 1);

        run(db->addMessage(localDbMessage("new", "c1")));  // usable again, and it lasts
        restart();
        // On a healthy store the same call must succeed without wiping: "new" is still there.
        EXPECT_TRUE(run(initLocalDbWithRecovery(*db)));
        EXPECT_EQ(localDbIds(db->getMessages(QStringLiteral("c1"))), QStringList{"new"});
    }
}

TEST_F(LocalDbTest, RecoveryThatFailsIsReportedNotThrown) {
    // Leaves db without init, so the folder can be replaced before LocalDb tries to use a box in
    // it.
    restart();
    // A file where the store's folder should be: no box can be created, and wiping does not help.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    testsupport::LogCapture logs;
    // The failure comes back as false and a log line that names the box, so the caller has no
    // exception to handle and db stays uninitialised.
    EXPECT_FALSE(run(initLocalDbWithRecovery(*db)));
    EXPECT_FALSE(db->isInitialized());
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[MAIN] LocalDb recovery FAILED: box db_messages")).size(), 1);
    EXPECT_TRUE(db->getConversations().isEmpty());
    run(db->addMessage(localDbMessage("m1", "c1")));  // still a no-op, no crash
}

// A first start has no messages to order: it writes nothing into the order
// box (no transaction waits on the disk before the first window); the first
// messages put mark the order as built, and the next start pages them.
TEST_F(LocalDbTest, AFirstStartWritesNoOrderAndTheFirstMessagesMarkItBuilt) {
    EXPECT_EQ(countOf(LocalDb::kMessageOrderBox), 0) << "nothing written at a first start";
    restart();
    run(db->init());
    EXPECT_EQ(countOf(LocalDb::kMessageOrderBox), 0) << "nor at a second one without messages";

    run(db->saveMessages(QStringLiteral("c1"), QJsonArray{localDbMessage("m1", {}, "2026-01-01T10:00:00Z"),
                                                          localDbMessage("m2", {}, "2026-01-01T11:00:00Z")}));
    // One order entry for each of m1 and m2, plus two marks that record the order and the queue as
    // built.
    EXPECT_EQ(countOf(LocalDb::kMessageOrderBox), 4) << "two entries and the two marks";
    restart();
    run(db->init());
    // Still 4: with the marks in place the start adds nothing.
    EXPECT_EQ(countOf(LocalDb::kMessageOrderBox), 4);
    EXPECT_EQ(localDbIds(db->getMessagePage(QStringLiteral("c1"), 10).messages), (QStringList{"m1", "m2"}));
    run(db->addMessage(localDbMessage("m3", "c1", "2026-01-01T12:00:00Z")));
    // A page of two after adding a third message: the new entry joins the ones kept from before
    // the restart, and m1 falls off.
    EXPECT_EQ(localDbIds(db->getMessagePage(QStringLiteral("c1"), 2).messages), (QStringList{"m2", "m3"}));
}

TEST_F(LocalDbTest, AClearIsReadAtOnceAndCommittedOffTheUiThread) {
    run(db->saveMessages(QStringLiteral("c1"), QJsonArray{localDbMessage("m1", {}, "2026-01-01T10:00:00Z"),
                                                          localDbMessage("m2", {}, "2026-01-01T11:00:00Z")}));
    run(db->saveConversations(QJsonArray{QJsonObject{{"id", "c1"}, {"last_message_at", "2026-01-01T11:00:00Z"}}}));
    run(db->savePosts(QJsonArray{QJsonObject{{"id", "p1"}}}));
    run(db->saveNotifications(QJsonArray{QJsonObject{{"id", "n1"}}}));
    store->open(LocalDb::kProfilesBox)->put(QStringLiteral("u1"), QJsonObject{{"name", "x"}});
    run(db->hideMessage(QStringLiteral("m9")));
    ASSERT_EQ(db->getConversations().size(), 1);
    // The saves above may still be on their way to disk. Waiting here keeps their commits out of
    // the watch created next.
    ASSERT_TRUE(core::BoxStore::waitForLaterWrites());

    QStringList boxes = LocalDb::dataBoxNames();
    // dataBoxNames does not include the order box, but a clear has to empty it with the messages
    // it describes.
    boxes.append(LocalDb::kMessageOrderBox);
    testsupport::DiskCommitWatch watch;
    {
        testsupport::DiskWritesHeld held;
        // A QCoro task starts running when it is called, so the boxes already read as empty before
        // anything awaits it.
        QCoro::Task<void> clearing = db->clearAll();
        EXPECT_FALSE(clearing.isReady()) << "the clear ends once the disk has it";
        // The previous account's data is gone for every read at once, the disk still holding it.
        EXPECT_TRUE(db->getConversations().isEmpty());
        EXPECT_TRUE(db->getMessages(QStringLiteral("c1")).isEmpty());
        EXPECT_TRUE(db->getMessagePage(QStringLiteral("c1"), 10).messages.isEmpty());
        EXPECT_EQ(db->getMessage(QStringLiteral("m1")), std::nullopt);
        for (const QString& box : boxes) EXPECT_EQ(countOf(box), 0) << box.toStdString();
        EXPECT_EQ(db->hiddenMessageIds(), QSet<QString>{"m9"});
        EXPECT_EQ(watch.onThisThread(), QStringList());
        // Must come before run(): the clear cannot finish while disk writes are held.
        held.release();
        run(std::move(clearing));
    }
    ASSERT_TRUE(core::BoxStore::waitForLaterWrites());
    EXPECT_EQ(watch.onThisThread(), QStringList());
    QStringList committed = watch.elsewhere();
    // The order of commits between boxes does not matter here. The equality still demands one
    // commit for each box and none for a box outside the list.
    committed.sort();
    boxes.sort();
    EXPECT_EQ(committed, boxes);

    // What comes after the clear is ordered and kept as before.
    run(db->addMessage(localDbMessage("m3", "c1", "2026-01-01T12:00:00Z")));
    EXPECT_EQ(localDbIds(db->getMessagePage(QStringLiteral("c1"), 10).messages), QStringList{"m3"});
    restart();
    run(db->init());
    for (const QString& box : {LocalDb::kPostsBox, LocalDb::kNotificationsBox, LocalDb::kConversationsBox, LocalDb::kProfilesBox})
        EXPECT_EQ(countOf(box), 0) << box.toStdString();
    EXPECT_EQ(localDbIds(db->getMessagePage(QStringLiteral("c1"), 10).messages), QStringList{"m3"});
    // m3 has one entry, and both marks are there again although the clear had emptied the box.
    EXPECT_EQ(countOf(LocalDb::kMessageOrderBox), 3) << "the entry and the two marks";
    EXPECT_EQ(db->hiddenMessageIds(), QSet<QString>{"m9"});
}

TEST_F(LocalDbTest, PostsAndNotificationsAreCommittedOffTheUiThreadAndReadBack) {
    testsupport::DiskCommitWatch watch;
    run(db->savePosts(QJsonArray{QJsonObject{{"id", "p1"}}, QJsonObject{{"id", "p2"}}}));
    run(db->saveNotifications(QJsonArray{QJsonObject{{"id", "n1"}}}));
    ASSERT_TRUE(core::BoxStore::waitForLaterWrites());
    EXPECT_EQ(watch.onThisThread(), QStringList());
    // Two posts saved in one call make a single commit, and the boxes are committed in the order
    // of the calls.
    EXPECT_EQ(watch.elsewhere(), (QStringList{LocalDb::kPostsBox, LocalDb::kNotificationsBox}));
    restart();
    testsupport::LogCapture logs;
    run(db->init());
    EXPECT_EQ(logs.lines(), QStringList{QStringLiteral("[LocalDb] Initialized (0 msgs, 2 posts, 1 notifs)")});
    EXPECT_EQ(store->open(LocalDb::kPostsBox)->keys(), (QStringList{"p1", "p2"}));
}

TEST_F(LocalDbTest, ConversationsAreCommittedOffTheUiThreadAndAFailedCommitIsStillRaised) {
    // Sorted, since c1 has a time and c2 has none, and these checks are about which conversations
    // exist.
    const auto ids = [&] {
        QStringList out;
        for (const QJsonObject& c : db->getConversations()) out.append(c.value(QStringLiteral("id")).toString());
        out.sort();
        return out;
    };
    ASSERT_TRUE(db->getConversations().isEmpty());  // read once: kept in memory from now on
    testsupport::DiskCommitWatch watch;
    {
        testsupport::DiskWritesHeld held;
        QCoro::Task<void> saving =
            db->saveConversations(QJsonArray{QJsonObject{{"id", "c1"}, {"last_message_at", "2026-01-01T11:00:00Z"}}});
        EXPECT_FALSE(saving.isReady()) << "the save ends once the disk has it";
        EXPECT_EQ(watch.onThisThread(), QStringList());
        held.release();
        run(std::move(saving));
    }
    ASSERT_TRUE(core::BoxStore::waitForLaterWrites());
    EXPECT_EQ(watch.onThisThread(), QStringList());
    EXPECT_EQ(watch.elsewhere(), QStringList{LocalDb::kConversationsBox});
    EXPECT_EQ(ids(), QStringList{"c1"});

    {
        const testsupport::DiskCommitsRefused refused({LocalDb::kConversationsBox});
        // The refused commit comes out of the awaited save as an exception, so a caller learns
        // that the data was not kept.
        EXPECT_THROW(run(db->saveConversations(QJsonArray{QJsonObject{{"id", "c2"}}})), core::BoxStoreError);
        EXPECT_EQ(refused.refused(), 1);
    }
    // The conversations are served from memory, so the failed save must leave c2 out of there too.
    // The check after the restart shows that the disk does not have it either.
    EXPECT_EQ(ids(), QStringList{"c1"}) << "what the disk did not take is not read";
    restart();
    run(db->init());
    EXPECT_EQ(ids(), QStringList{"c1"});
}
