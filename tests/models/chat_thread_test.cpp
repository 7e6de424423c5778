/*
 * Checks how a chat's message list is kept in step with the server, using plain JSON rows built in
 * memory. One group of tests merges a full refresh with queued and remembered rows. Others feed
 * single events, such as a send's reply, a receipt, a reaction or a deletion, to functions that
 * edit the list in place and return whether it changed. The last group asks, row by row, where day
 * dividers and author runs begin. The shared viewer kMe decides which rows count as the user's
 * own, and the time zone fixture restores the process-wide setting that its tests change.
 */
#include "models/chat_thread.h"

#include <QJsonArray>
#include <QStringList>
#include <ctime>

#include <gtest/gtest.h>

namespace chat_thread_test {

using chat_thread::Messages;

// The id is a QJsonValue so that a row can carry a number, as server rows do here, or a text such
// as "pending-1-aa".
QJsonObject msg(const QJsonValue& id, const char* at, const char* sender = "u2", const char* content = "x") {
    QJsonObject m{{QStringLiteral("id"), id}, {QStringLiteral("sender_id"), QString::fromLatin1(sender)},
                  {QStringLiteral("content"), QString::fromUtf8(content)}};
    // A null time leaves the key out altogether instead of storing an empty text; the ordering and
    // divider tests rely on such rows.
    if (at) m.insert(QStringLiteral("created_at"), QString::fromLatin1(at));
    return m;
}

// Lists are compared by id text in order, so one comparison catches a lost row, a duplicate and a
// wrong position. idOf gives numbers and texts the same form: 12 and "12" both read "12".
QStringList idsOf(const Messages& list) {
    QStringList out;
    for (const QJsonObject& m : list) out.append(chat_thread::idOf(m));
    return out;
}

// mergeRefresh takes the server's answer as a JSON array but the remembered and queued rows as
// Messages, hence this conversion.
QJsonArray arrayOf(const Messages& list) {
    QJsonArray a;
    for (const QJsonObject& m : list) a.append(m);
    return a;
}

// The user's id comes first, the other party's second. Rows sent by "u1" are therefore own rows,
// and so are local rows whose sender is "me".
const chat_thread::Viewer kMe{QStringLiteral("u1"), QStringLiteral("u2")};

TEST(ChatThread, RefreshMergesServerQueuedAndMemoryRowsInTimeOrder) {
    struct Case {
        const char* name;
        Messages current;
        Messages server;
        Messages queued;
        QSet<QString> hidden;
        QStringList expected;
        bool grew;
        QStringList dropped;
    };
    // The local rows differ by their flags: _sending true is a request still running, _queued true
    // is waiting in the queue, and _queued false has left the queue and may be replaced by its
    // server copy.
    QJsonObject sending = msg("pending-1-aa", "2026-01-01T10:05:00Z", "me", "ciao");
    sending.insert(QStringLiteral("_sending"), true);
    QJsonObject queued = msg("pending-2-bb", "2026-01-01T10:06:00Z", "me", "in coda");
    queued.insert(QStringLiteral("_queued"), true);
    QJsonObject delivered = msg("pending-3-cc", "2026-01-01T10:07:00Z", "me", "consegnato");
    delivered.insert(QStringLiteral("_queued"), false);
    QJsonObject echoed = msg(501, "2026-01-01T10:07:02Z", "u1", "consegnato");
    // The idempotency key repeats the local row's id, which ties a server copy to its send without
    // comparing texts.
    QJsonObject keyed = echoed;
    keyed.insert(QStringLiteral("idempotency_key"), QStringLiteral("pending-3-cc"));
    // Same text, same author and a later time, but the key names another send. It would pass the
    // text comparison, so it shows that a key which disagrees rules the match out.
    QJsonObject otherKey = msg(502, "2026-01-01T10:07:03Z", "u1", "consegnato");
    otherKey.insert(QStringLiteral("idempotency_key"), QStringLiteral("pending-9-zz"));
    // grew compares the merged length with the current one. In the older history case three rows
    // become four, so it is true; in the hidden case id 3 leaves and id 1 arrives, one row each
    // way, so it is false although the content changed.
    const Case cases[] = {
        {"first answer: the server's list",
         {}, {msg(1, "2026-01-01T10:00:00Z"), msg(2, "2026-01-01T10:01:00Z")}, {}, {}, {"1", "2"}, true, {}},
        {"older history and a pending send are kept",
         {msg(0, "2026-01-01T09:00:00Z"), msg(1, "2026-01-01T10:00:00Z"), sending},
         {msg(1, "2026-01-01T10:00:00Z"), msg(2, "2026-01-01T10:01:00Z")}, {}, {}, {"0", "1", "2", "pending-1-aa"}, true, {}},
        {"nothing new: the same length", {msg(1, "2026-01-01T10:00:00Z")}, {msg(1, "2026-01-01T10:00:00Z")}, {}, {},
         {"1"}, false, {}},
        {"ties keep server, queued, memory order",
         {msg(7, "2026-01-01T10:00:00Z")},
         {msg(5, "2026-01-01T10:00:00Z")}, {msg("pending-6-dd", "2026-01-01T10:00:00Z", "me")}, {},
         {"5", "pending-6-dd", "7"}, true, {}},
        {"rows without a time come first", {}, {msg(1, "2026-01-01T10:00:00Z"), msg(2, nullptr)}, {}, {}, {"2", "1"}, true, {}},
        {"hidden ids never come back",
         {msg(3, "2026-01-01T10:02:00Z")}, {msg(1, "2026-01-01T10:00:00Z"), msg(3, "2026-01-01T10:02:00Z")},
         {msg("pending-4-ee", "2026-01-01T10:03:00Z", "me")}, {"3", "pending-4-ee"}, {"1"}, false, {}},
        {"a number id and a text id are one message", {msg(12, "2026-01-01T10:00:00Z")},
         {msg(QStringLiteral("12"), "2026-01-01T10:00:00Z")}, {}, {}, {"12"}, false, {}},
        {"a queued send stays while the queue holds it", {queued}, {msg(1, "2026-01-01T10:00:00Z")}, {queued}, {},
         {"1", "pending-2-bb"}, true, {}},
        {"a delivered send gives way to its copy named by the key", {delivered}, {keyed}, {}, {}, {"501"}, false,
         {"pending-3-cc"}},
        {"without keys: the own copy of the same text sent after it", {delivered}, {echoed}, {}, {}, {"501"}, false,
         {"pending-3-cc"}},
        {"a copy keyed for another send is not its twin", {delivered}, {otherKey}, {}, {}, {"pending-3-cc", "502"}, true,
         {}},
        {"a send still running is never matched", {sending}, {msg(800, "2026-01-01T10:05:01Z", "u1", "ciao")}, {}, {},
         {"pending-1-aa", "800"}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const chat_thread::Merged merged = chat_thread::mergeRefresh(c.current, arrayOf(c.server), c.queued, c.hidden, kMe);
        EXPECT_EQ(idsOf(merged.list), c.expected);
        EXPECT_EQ(merged.grew, c.grew);
        // droppedLocal names the local rows that gave way to a server copy. A row left out because
        // its id is hidden is not reported: pending-4-ee disappears and the expected list stays
        // empty.
        EXPECT_EQ(merged.droppedLocal, c.dropped);
    }
}

TEST(ChatThread, NewIdsAreThoseNotShownBefore) {
    const Messages current{msg(1, "2026-01-01T10:00:00Z")};
    // Id 1 is already on screen, so of the three server rows just 2 and 3 count as new, in list
    // order.
    const chat_thread::Merged merged = chat_thread::mergeRefresh(
        current, arrayOf({msg(1, "2026-01-01T10:00:00Z"), msg(2, "2026-01-01T10:01:00Z"), msg(3, "2026-01-01T10:02:00Z")}),
        {}, {}, kMe);
    EXPECT_EQ(merged.newIds, (QStringList{"2", "3"}));
}

// The reply to a send and its live echo can arrive in either order, and the row may be gone by
// then. Each block starts from one of those states and must end with a single copy, id 900; the
// return value tells whether the list changed.
TEST(ChatThread, PendingRowsMeetTheirServerCopyOnce) {
    QJsonObject pending = msg("pending-1-aa", "2026-01-01T10:00:00Z", "me", "ciao");
    pending.insert(QStringLiteral("_sending"), true);
    const QJsonObject server = msg(900, "2026-01-01T10:00:01Z", "u1", "ciao");
    {
        SCOPED_TRACE("reply first: the copy takes the row's place");
        Messages list{msg(1, "2026-01-01T09:00:00Z"), pending};
        EXPECT_TRUE(chat_thread::replacePending(list, QStringLiteral("pending-1-aa"), server));
        EXPECT_EQ(idsOf(list), (QStringList{"1", "900"}));
        // The default is true, so this passes only if replacePending wrote _queued as false on the
        // copy. The server row carries no such key, and a missing one would read as true here.
        EXPECT_FALSE(list.last().value(QLatin1String("_queued")).toBool(true));
    }
    {
        SCOPED_TRACE("echo first: adopted, then the reply only removes nothing more");
        Messages list{pending};
        const qsizetype twin = chat_thread::pendingTwinOf(list, server);
        // Fatal on failure, because the result is used as an index on the next line and -1 stands
        // for no twin.
        ASSERT_EQ(twin, 0);
        list[twin] = server;
        // The pending id is gone and id 900 is already listed, so the late reply has nothing to
        // replace or append and reports no change.
        EXPECT_FALSE(chat_thread::replacePending(list, QStringLiteral("pending-1-aa"), server));
        EXPECT_EQ(idsOf(list), QStringList{"900"});
    }
    {
        SCOPED_TRACE("live copy already listed beside the row: the row goes");
        Messages list{pending, server};
        // Putting the copy in the row's place would list id 900 twice, so the pending row is
        // removed instead; that counts as a change.
        EXPECT_TRUE(chat_thread::replacePending(list, QStringLiteral("pending-1-aa"), server));
        EXPECT_EQ(idsOf(list), QStringList{"900"});
    }
    {
        SCOPED_TRACE("no row (view left and came back): appended once");
        Messages list{msg(1, "2026-01-01T09:00:00Z")};
        EXPECT_TRUE(chat_thread::replacePending(list, QStringLiteral("pending-1-aa"), server));
        // The second call finds id 900 in the list and must not append it again.
        EXPECT_FALSE(chat_thread::replacePending(list, QStringLiteral("pending-1-aa"), server));
        EXPECT_EQ(idsOf(list), (QStringList{"1", "900"}));
    }
    // Only rows still being sent take an echo, and only with the same kind and text.
    QJsonObject queued = pending;
    queued.insert(QStringLiteral("_sending"), false);
    queued.insert(QStringLiteral("_queued"), true);
    // This is the counterpart of the refresh rule: mergeRefresh leaves a row still being sent
    // alone, while pendingTwinOf considers no other kind. A queued row with the same text gives
    // -1.
    EXPECT_EQ(chat_thread::pendingTwinOf(Messages{queued}, server), -1);
    EXPECT_EQ(chat_thread::pendingTwinOf(Messages{pending}, msg(901, nullptr, "u1", "altro")), -1);
}

TEST(ChatThread, ReceiptsMarkOnlyOwnRows) {
    Messages list{msg(1, "2026-01-01T10:00:00Z", "u1"), msg(2, "2026-01-01T10:01:00Z", "u2"),
                  msg("pending-3-aa", "2026-01-01T10:02:00Z", "me"), msg(4, "2026-01-01T10:03:00Z", "u1")};
    EXPECT_TRUE(chat_thread::markOwnDelivered(list, kMe, QStringLiteral("2026-01-01T10:04:00.000Z")));
    // The only delivery time kept is the first. Every own row already has one, so the second call
    // changes nothing and the 10:04 stamp survives the later 11:00.
    EXPECT_FALSE(chat_thread::markOwnDelivered(list, kMe, QStringLiteral("2026-01-01T11:00:00.000Z")));
    EXPECT_EQ(list[0].value(QLatin1String("delivered_at")).toString(), QStringLiteral("2026-01-01T10:04:00.000Z"));
    EXPECT_FALSE(list[1].contains(QLatin1String("delivered_at")));
    // The group watermark reads own rows up to it.
    const qint64 mark = QDateTime::fromString(QStringLiteral("2026-01-01T10:02:00Z"), Qt::ISODate).toMSecsSinceEpoch();
    // The limit is inclusive and in milliseconds: the pending row sent at exactly 10:02:00 becomes
    // read, the own row of 10:03:00 does not, and the other party's row of 10:01:00 stays
    // untouched though it is older.
    EXPECT_TRUE(chat_thread::applyReadWatermark(list, kMe, mark));
    EXPECT_TRUE(list[0].value(QLatin1String("is_read")).toBool());
    EXPECT_TRUE(list[2].value(QLatin1String("is_read")).toBool());
    EXPECT_FALSE(list[3].value(QLatin1String("is_read")).toBool());
    EXPECT_FALSE(list[1].value(QLatin1String("is_read")).toBool());
    EXPECT_TRUE(chat_thread::markOwnRead(list, kMe));
    EXPECT_TRUE(list[3].value(QLatin1String("is_read")).toBool());
    EXPECT_FALSE(list[1].value(QLatin1String("is_read")).toBool());
    // Without the user's id, "mine" is whoever is not the other party.
    EXPECT_TRUE((chat_thread::Viewer{QString(), QStringLiteral("u2")}.isMine(msg(5, nullptr, "u9"))));
    // With neither id known there is nothing to compare with, so no row is claimed as own. An
    // empty sender is likewise not own, even when the user's id is known.
    EXPECT_FALSE((chat_thread::Viewer{QString(), QString()}.isMine(msg(5, nullptr, "u9"))));
    EXPECT_FALSE(kMe.isMine(msg(5, nullptr, "")));
}

TEST(ChatThread, ReactionsDeletionsAndPolls) {
    QJsonObject m = msg(10, "2026-01-01T10:00:00Z", "u2");
    m.insert(QStringLiteral("reactions"), QJsonArray{QJsonObject{{"emoji", "❤️"}, {"count", 1}, {"by_me", true}}});
    Messages list{m};
    // The by_me flags here are the reverse of what the list holds, so the test can tell whose
    // marks win. The trailing 7 is not a reaction and must pass through unchanged.
    const QJsonArray fromServer{QJsonObject{{"emoji", "❤️"}, {"count", 2}, {"by_me", false}},
                                QJsonObject{{"emoji", "🔥"}, {"count", 1}, {"by_me", true}}, 7};
    // The user's own reaction comes back as a frame: nothing to do.
    EXPECT_FALSE(chat_thread::applyReactionFrame(
        list, QJsonObject{{"message_id", 10}, {"reactions", fromServer}, {"actor_id", "u1"}}, QStringLiteral("u1")));
    // Someone else's: the server's counts, the user's own marks.
    ASSERT_TRUE(chat_thread::applyReactionFrame(
        list, QJsonObject{{"message_id", "10"}, {"reactions", fromServer}, {"actor_id", "u2"}}, QStringLiteral("u1")));
    const QJsonArray now = list[0].value(QLatin1String("reactions")).toArray();
    ASSERT_EQ(now.size(), 3);
    // The heart stays marked because the list had it marked, although the frame says false; the
    // fire stays unmarked although the frame says true.
    EXPECT_TRUE(now[0].toObject().value(QLatin1String("by_me")).toBool());
    EXPECT_FALSE(now[1].toObject().value(QLatin1String("by_me")).toBool());
    EXPECT_EQ(now[2], QJsonValue(7));
    EXPECT_FALSE(chat_thread::applyReactionFrame(list, QJsonObject{{"message_id", "10"}, {"reactions", "x"}}, {}));
    EXPECT_FALSE(chat_thread::applyReactionFrame(list, QJsonObject{{"message_id", "99"}, {"reactions", fromServer}}, {}));

    // A local change: withdraw the heart (count 2 -> 1), then react with the fire.
    EXPECT_EQ(chat_thread::myReactionFor(list[0]), QStringLiteral("❤️"));
    // A user has one reaction at a time, so choosing the fire also withdraws the heart. The fire
    // goes from 1 to 2 and the heart from 2 to 1, which puts the fire first.
    ASSERT_TRUE(chat_thread::applyLocalReaction(list, QStringLiteral("10"), QStringLiteral("🔥")));
    EXPECT_EQ(chat_thread::myReactionFor(list[0]), QStringLiteral("🔥"));
    const QJsonArray after = list[0].value(QLatin1String("reactions")).toArray();
    EXPECT_EQ(after[0].toObject().value(QLatin1String("emoji")).toString(), QStringLiteral("🔥"));
    EXPECT_EQ(after[0].toObject().value(QLatin1String("count")).toInt(), 2);
    ASSERT_TRUE(chat_thread::applyLocalReaction(list, QStringLiteral("10"), std::nullopt));
    EXPECT_EQ(chat_thread::myReactionFor(list[0]), std::nullopt);

    QJsonObject quoted = msg(11, "2026-01-01T10:01:00Z", "u2", "foto");
    quoted.insert(QStringLiteral("media_type"), QStringLiteral("image"));
    quoted.insert(QStringLiteral("file_url"), QStringLiteral("/media/a.jpg"));
    quoted.insert(QStringLiteral("reply_to"), QJsonObject{{"id", 10}});
    list.append(quoted);
    ASSERT_TRUE(chat_thread::applyDeletion(list, QJsonObject{{"message_id", 11}, {"deleted_at", "2026-01-01T11:00:00Z"}}));
    EXPECT_EQ(list[1].value(QLatin1String("content")).toString(), QString());
    // isNull() is false for a key that is absent, so the deletion has to leave these keys in place
    // with a JSON null.
    EXPECT_TRUE(list[1].value(QLatin1String("media_type")).isNull());
    EXPECT_TRUE(list[1].value(QLatin1String("file_url")).isNull());
    EXPECT_TRUE(list[1].value(QLatin1String("reply_to")).isNull());
    EXPECT_FALSE(chat_thread::applyDeletion(list, QJsonObject{{"message_id", 404}}));

    const QJsonObject poll{{"question", "Quando?"}, {"options", QJsonArray{QJsonObject{{"id", 1}, {"text", "Lun"}}}}};
    EXPECT_TRUE(chat_thread::applyPollFrame(list, QJsonObject{{"message_id", 10}, {"poll", poll}}));
    EXPECT_EQ(list[0].value(QLatin1String("poll")).toObject(), poll);
    // A frame must carry the poll as an object. Text is accepted by withDecodedPoll alone, under
    // poll_data.
    EXPECT_FALSE(chat_thread::applyPollFrame(list, QJsonObject{{"message_id", 10}, {"poll", "x"}}));
    // Realtime rows carry the poll as text.
    EXPECT_EQ(chat_thread::withDecodedPoll(QJsonObject{{"poll_data", R"({"question":"Q"})"}}).value(QLatin1String("poll")),
              QJsonValue(QJsonObject{{"question", "Q"}}));
    // Cut-off JSON and valid JSON that is not an object both leave the row without a poll key.
    EXPECT_FALSE(chat_thread::withDecodedPoll(QJsonObject{{"poll_data", "[1,2"}}).contains(QLatin1String("poll")));
    EXPECT_FALSE(chat_thread::withDecodedPoll(QJsonObject{{"poll_data", "[1,2]"}}).contains(QLatin1String("poll")));
}

// Runs of one author and day dividers follow the local calendar day.
class ChatThreadPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembered apart from the value, because an unset variable and one set to an empty text
        // would both come back as an empty array, and TearDown restores them differently.
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        m_tz = qgetenv("TZ");
    }
    void TearDown() override {
        if (m_hadTz)
            qputenv("TZ", m_tz);
        else
            qunsetenv("TZ");
        // The C library caches the zone, so it has to read the variable again after each change;
        // otherwise later tests in this process would keep the last zone used here.
        tzset();
    }
    static void zone(const char* tz) {
        qputenv("TZ", tz);
        tzset();
    }

private:
    bool m_hadTz = false;
    QByteArray m_tz;
};

TEST_F(ChatThreadPlacement, DividersFollowTheLocalDay) {
    // 23:30 and 00:30 UTC: one day in New York and in Tokyo, two in London.
    const Messages list{msg(1, "2026-03-05T23:30:00Z"), msg(2, "2026-03-06T00:30:00Z"), msg(3, "2026-03-06T15:30:00Z"),
                        msg(4, nullptr), msg(5, "2026-03-06T15:40:00Z")};
    struct Case {
        const char* tz;
        bool dividers[5];
    };
    // In New York the first two rows fall at 18:30 and 19:30 on the 5th and the third at 10:30 on
    // the 6th. In Tokyo the first two are on the morning of the 6th and the third at 00:30 on the
    // 7th. The row without a time gets no divider, and the row after it gets one in every zone.
    const Case cases[] = {
        {"Europe/London", {true, true, false, false, true}},
        {"America/New_York", {true, false, true, false, true}},
        {"Asia/Tokyo", {true, false, true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        zone(c.tz);
        for (qsizetype i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(chat_thread::placementAt(list, i, false, kMe).showDivider, c.dividers[i]);
        }
    }
    // London: 15:30 and 15:40 UTC on the 6th share its day... and Tokyo crosses midnight between them? No: 00:30 and 00:40.
}

TEST_F(ChatThreadPlacement, GroupRunsBreakAtOtherAuthorsAndNotices) {
    zone("Europe/Rome");
    QJsonObject notice = msg(4, "2026-03-06T10:03:00Z", "u9", "Sara è entrata");
    notice.insert(QStringLiteral("media_type"), QStringLiteral("system"));
    const Messages list{msg(1, "2026-03-06T10:00:00Z", "u2"), msg(2, "2026-03-06T10:01:00Z", "u2"),
                        msg(3, "2026-03-06T10:02:00Z", "u3"), notice,
                        msg(5, "2026-03-06T10:04:00Z", "u3"), msg(6, "2026-03-06T10:05:00Z", "u1"),
                        msg("pending-7-aa", "2026-03-06T10:06:00Z", "me"), msg(8, "2026-03-06T10:07:00Z", "u3")};
    // The notice starts no run itself but ends the one before it, so u3 starts again at index 4.
    // The pending row at index 6 continues the run of u1, since "me" and "u1" are the same author.
    const bool groupFirst[] = {true, false, true, false, true, true, false, true};
    for (qsizetype i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        const chat_thread::Placement p = chat_thread::placementAt(list, i, true, kMe);
        EXPECT_EQ(p.firstOfRun, groupFirst[i]);
        EXPECT_EQ(p.system, i == 3);
        // One-to-one chats never start runs.
        EXPECT_FALSE(chat_thread::placementAt(list, i, false, kMe).firstOfRun);
    }
    EXPECT_TRUE(chat_thread::placementAt(list, 6, true, kMe).mine);
    EXPECT_TRUE(chat_thread::placementAt(list, 5, true, kMe).mine);
}

}  // namespace chat_thread_test
