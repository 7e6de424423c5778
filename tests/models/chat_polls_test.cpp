// A chat poll as its bubble shows it and the viewer's vote applied to it:
// tallies of single and multiple choice, the viewer's own marks, and every
// change a tap makes (choose, change, withdraw, add, remove), with values of
// the wrong type ignored.

#include "models/chat_polls.h"
#include "models/chat_thread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonObject pollOf(bool multiple, const QJsonObject& votes, int options = 3) {
    QJsonArray list;
    for (int i = 0; i < options; ++i) list.append(QJsonObject{{"id", i}, {"text", QStringLiteral("Opzione %1").arg(i)}});
    return {{"question", "Quando?"}, {"options", list}, {"multiple", multiple}, {"votes", votes}};
}

QList<int> countsOf(const chat_polls::PollView& v) {
    QList<int> out;
    for (const auto& o : v.options) out.append(o.count);
    return out;
}

TEST(ChatPolls, TheBubbleTalliesPeopleAndBallots) {
    // Single choice: two chose 2, one chose 1.
    const chat_polls::PollView single = chat_polls::pollViewOf(pollOf(false, {{"a", 2}, {"b", 2}, {"c", 1}}), QStringLiteral("c"));
    EXPECT_EQ(single.voters, 3);
    EXPECT_EQ(countsOf(single), (QList<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(single.options.at(2).fraction, 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(single.options.at(1).fraction, 1.0 / 3.0);
    EXPECT_TRUE(single.options.at(1).mine);
    EXPECT_FALSE(single.options.at(2).mine);
    EXPECT_EQ(chat_polls::votersText(single.voters), QStringLiteral("3 voti"));

    // Multiple choice: one person, two options, both full bars.
    const chat_polls::PollView multiple = chat_polls::pollViewOf(pollOf(true, {{"me", QJsonArray{1, 2}}}), QStringLiteral("me"));
    EXPECT_TRUE(multiple.multiple);
    EXPECT_EQ(multiple.voters, 1);
    EXPECT_EQ(chat_polls::votersText(multiple.voters), QStringLiteral("1 voto"));
    EXPECT_DOUBLE_EQ(multiple.options.at(1).fraction, 1.0);
    EXPECT_DOUBLE_EQ(multiple.options.at(2).fraction, 1.0);
    EXPECT_TRUE(multiple.options.at(1).mine && multiple.options.at(2).mine);

    // No votes, a "votes" that is not a map, and values of the wrong type.
    EXPECT_EQ(chat_polls::votersText(chat_polls::pollViewOf(pollOf(false, {}), QString()).voters), QStringLiteral("0 voti"));
    QJsonObject broken = pollOf(false, {});
    broken.insert("votes", QJsonArray{1, 2});
    EXPECT_EQ(chat_polls::pollViewOf(broken, QStringLiteral("a")).voters, 0);
    const chat_polls::PollView odd = chat_polls::pollViewOf(pollOf(false, {{"a", "2"}, {"b", 1.7}}), QStringLiteral("a"));
    EXPECT_EQ(odd.voters, 2) << "people, whatever they chose";
    EXPECT_EQ(countsOf(odd), (QList<int>{0, 1, 0})) << "a text counts for nothing, 1.7 is option 1";
    QJsonObject withJunk = pollOf(false, {});
    QJsonArray options = withJunk.value("options").toArray();
    options.insert(1, QStringLiteral("not a map"));
    options.append(QJsonObject{{"text", "Senza id"}});
    withJunk.insert("options", options);
    const chat_polls::PollView junk = chat_polls::pollViewOf(withJunk, QString());
    ASSERT_EQ(junk.options.size(), 4);
    EXPECT_EQ(junk.options.at(3).id, 0) << "an option without id is 0";
}

TEST(ChatPolls, ATapChangesOnlyTheViewersChoice) {
    struct Case {
        const char* what;
        bool multiple;
        QJsonObject votes;
        qint64 tap;
        QJsonValue after;  // undefined: the viewer's entry is gone
    };
    const Case cases[] = {
        {"single, first vote", false, {}, 1, 1},
        {"single, the chosen option again withdraws", false, {{"me", 1}}, 1, QJsonValue(QJsonValue::Undefined)},
        {"single, another option replaces", false, {{"me", 1}}, 2, 2},
        {"multiple, a chosen one is removed", true, {{"me", QJsonArray{0, 2}}}, 2, QJsonArray{0}},
        {"multiple, a new one is added at the end", true, {{"me", QJsonArray{0, 2}}}, 1, QJsonArray{0, 2, 1}},
        {"multiple, the last one removed leaves no entry", true, {{"me", QJsonArray{0}}}, 0, QJsonValue(QJsonValue::Undefined)},
        {"multiple, a single number stored", true, {{"me", 3}}, 1, QJsonArray{3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject votes = c.votes;
        votes.insert("other", 0);
        const QJsonObject after = chat_polls::withVote(pollOf(c.multiple, votes, 4), QStringLiteral("me"), c.tap);
        const QJsonObject nextVotes = after.value("votes").toObject();
        EXPECT_EQ(nextVotes.value("me"), c.after);
        EXPECT_EQ(nextVotes.value("other"), QJsonValue(0)) << "nobody else's vote moves";
    }
    // A poll without votes, or a message without a poll, starts from empty maps.
    QJsonObject bare{{"question", "?"}, {"options", QJsonArray{QJsonObject{{"id", 0}}}}};
    EXPECT_EQ(chat_polls::withVote(bare, QStringLiteral("me"), 0).value("votes").toObject(), (QJsonObject{{"me", 0}}));
    chat_thread::Messages list{QJsonObject{{"id", 7}, {"media_type", "poll"}}};
    ASSERT_TRUE(chat_thread::applyLocalVote(list, QStringLiteral("7"), QStringLiteral("me"), 2));
    EXPECT_EQ(list.first().value("poll").toObject().value("votes").toObject(), (QJsonObject{{"me", 2}}));
    EXPECT_FALSE(chat_thread::applyLocalVote(list, QStringLiteral("8"), QStringLiteral("me"), 2));
    // The backend's poll replaces the optimistic one.
    const QJsonObject server = pollOf(false, {{"me", 1}, {"x", 1}});
    ASSERT_TRUE(chat_thread::replacePoll(list, QStringLiteral("7"), server));
    EXPECT_EQ(list.first().value("poll").toObject(), server);
}

}  // namespace
