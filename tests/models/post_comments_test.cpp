// The comment rules as tables: one-level threading (replies of replies and
// orphans go to the top level), the thread toggle's texts, the viewer's own
// and published comments, the placeholder of a comment being sent, the
// mentions a reply did not deliver, and the exact time of a post.

#include "models/community_rules.h"
#include "models/post_comments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Without a parent the key is still written, as an explicit JSON null, so the rows also cover a
// null parent and not just an absent one. Ids go through double because that is how a JSON number
// is passed here; whole numbers up to 2^53 stay exact, which covers the long placeholder ids.
QJsonObject threadComment(qint64 id, qint64 parent = 0) {
    QJsonObject c{{"id", double(id)}, {"content", QStringLiteral("c%1").arg(id)}};
    c.insert("parent_comment_id", parent > 0 ? QJsonValue(double(parent)) : QJsonValue());
    return c;
}

// "A", "B>" (a reply), "C+2" (a top-level comment with two replies) for each row.
QString threadShape(const QList<QJsonObject>& list, const QSet<qint64>& expanded) {
    // An entry refers to its comment by index in the input list, so the list must be the same one
    // that was threaded. An id that cannot be read is printed as 0, hence the "0" in the row with
    // "abc".
    QStringList out;
    for (const comments::ThreadedEntry& e : comments::threadComments(list, expanded)) {
        QString row = QString::number(comments::commentId(list.at(e.index)).value_or(0));
        if (e.isReply) row += QLatin1Char('>');
        if (e.replyCount > 0) row += QLatin1Char('+') + QString::number(e.replyCount);
        out << row;
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

TEST(PostComments, RepliesNestOneLevelAndTheRestGoesToTheTop) {
    struct Case {
        const char* what;
        QList<QJsonObject> list;
        QSet<qint64> expanded;
        const char* shape;
    };
    // In the first row, 2 answers 1 and is counted as "+1" but not listed while 1 is collapsed. 3
    // answers 2, which is itself a reply, so it becomes a top-level entry instead of a second
    // level. The orphan row shows that such moved comments come after the real top-level ones: 4
    // is printed before 2, though 2 is listed first.
    const QList<Case> cases{
        {"A, B replying to A, C to B: collapsed", {threadComment(1), threadComment(2, 1), threadComment(3, 2)}, {}, "1+1 3"},
        {"the same expanded: B under A, C after the top level",
         {threadComment(1), threadComment(2, 1), threadComment(3, 2)},
         {1},
         "1+1 2> 3"},
        {"a deleted parent: its replies are top-level", {threadComment(2, 1), threadComment(4)}, {1}, "4 2"},
        {"groups follow their parents' first reply, replies keep list order",
         {threadComment(1), threadComment(5), threadComment(6, 5), threadComment(7, 1), threadComment(8, 5)},
         {1, 5},
         "1+1 7> 5+2 6> 8>"},
        {"a reply listed before its parent still nests", {threadComment(9, 1), threadComment(1)}, {1}, "1+1 9>"},
        {"a placeholder (negative id) without parent is top-level", {threadComment(1), threadComment(-1700000000000)}, {}, "1 -1700000000000"},
        {"an id that is not a whole number never expands",
         {QJsonObject{{"id", "abc"}}, threadComment(3)},
         {},
         "0 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(threadShape(c.list, c.expanded), QString::fromLatin1(c.shape)) << c.what;
    // Text ids count as the same numbers.
    const QList<QJsonObject> texts{QJsonObject{{"id", "10"}}, QJsonObject{{"id", "11"}, {"parent_comment_id", "10"}}};
    // The expanded set holds the number 10 while the comments carry "10" as text; both the parent
    // link and the expansion must still match.
    EXPECT_EQ(threadShape(texts, {10}), QStringLiteral("10+1 11>"));
}

TEST(PostComments, TheThreadToggleNamesItsReplies) {
    EXPECT_EQ(comments::repliesToggleLabel(1, false), QStringLiteral("Mostra 1 risposta"));
    EXPECT_EQ(comments::repliesToggleLabel(3, false), QStringLiteral("Mostra 3 risposte"));
    // Once expanded, the label has no count, so 3 does not appear in it.
    EXPECT_EQ(comments::repliesToggleLabel(3, true), QStringLiteral("Nascondi risposte"));
}

TEST(PostComments, TheViewersPlaceholderIsHersButNotYetOnTheServer) {
    struct Case {
        QJsonObject comment;
        bool mine;
        bool published;
    };
    const QString me = QStringLiteral("u-1");
    // The two answers are independent. The author is the viewer if it is her id or the marker
    // "me", which placeholders carry; a missing author is not hers. Published needs a whole id
    // above zero, so a negative id, 1.5 and 0 all fail, whoever wrote the comment.
    const QList<Case> cases{
        {QJsonObject{{"id", -1700000000000.0}, {"author_id", "me"}}, true, false},
        {QJsonObject{{"id", 12}, {"author_id", "u-1"}}, true, true},
        {QJsonObject{{"id", 13}, {"author_id", "u-2"}}, false, true},
        {QJsonObject{{"id", 14}}, false, true},
        {QJsonObject{{"id", 1.5}, {"author_id", "u-2"}}, false, false},
        {QJsonObject{{"id", 0}, {"author_id", "u-1"}}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(comments::isMine(c.comment, me), c.mine) << QJsonDocument(c.comment).toJson().toStdString();
        EXPECT_EQ(comments::isPublished(c.comment), c.published) << QJsonDocument(c.comment).toJson().toStdString();
    }
    // Both texts are empty and would be equal in a plain comparison, which would make every
    // comment without an author belong to a signed-out viewer.
    EXPECT_FALSE(comments::isMine(QJsonObject{{"author_id", ""}}, QString())) << "signed out: an empty author is nobody's";
}

TEST(PostComments, APlaceholderCarriesItsMomentTheParentAndTheMedia) {
    comments::PlaceholderInput in;
    in.content = QStringLiteral("Forza!");
    in.parent = 0;
    in.authorName = QStringLiteral("Tu");
    in.mediaType = QStringLiteral("gif");
    in.fileUrl = QStringLiteral("https://gif.example/a.gif");
    // A fixed offset of two hours, given in seconds, keeps the result the same on a machine in any
    // time zone.
    const QDateTime at(QDate(2025, 5, 3), QTime(11, 5), QTimeZone(7200));
    const QJsonObject p = comments::placeholder(in, at.toMSecsSinceEpoch(), at);
    // The id is the given moment in milliseconds with its sign turned. Being negative, it cannot
    // pass for a published comment, whose id is above zero.
    EXPECT_EQ(comments::commentId(p), -at.toMSecsSinceEpoch());
    EXPECT_TRUE(p.value("parent_comment_id").isNull()) << "a parent of 0 is no parent";
    EXPECT_EQ(p.value("author_id").toString(), QStringLiteral("me"));
    EXPECT_EQ(p.value("media_type").toString(), QStringLiteral("gif"));
    EXPECT_EQ(p.value("file_url").toString(), in.fileUrl);
    EXPECT_FALSE(p.contains("local_image_bytes")) << "a picture's bytes stay beside the map";
    // The text has no milliseconds, and the sample moment has none either, so it reads back as the
    // same instant.
    EXPECT_EQ(QDateTime::fromString(p.value("created_at").toString(), Qt::ISODate), at);
    in.parent = 42;
    in.mediaType.reset();
    in.fileUrl.reset();
    // The moment for the id and the creation time are separate arguments, so the id can be as
    // small as -1 here while the time stays the same.
    const QJsonObject reply = comments::placeholder(in, 1, at);
    EXPECT_EQ(comments::parentId(reply), 42);
    // An unset media type leaves the key out altogether instead of writing a null.
    EXPECT_FALSE(reply.contains("media_type"));
}

TEST(PostComments, UndeliveredMentionsLeaveOutTheViewerAndDeliveredOnes) {
    const QJsonObject resolvedMarco{{"resolved_mentions", QJsonArray{"Demo_Trainer"}}};
    struct Case {
        const char* what;
        const char* text;
        std::optional<QJsonObject> reply;
        std::optional<QString> own;
        QStringList expected;
    };
    // Three kinds of reply must be kept apart. With an empty resolved_mentions, nobody was reached
    // and every name is reported. Without the list, or without a reply, nothing is known about
    // delivery and the result stays empty. Names are compared and returned in lower case, and the
    // order by code puts digits before "_" and "_" before letters.
    const QList<Case> cases{
        {"case does not matter, repeats count once", "@Zeta ciao @zeta e @demo_trainer", resolvedMarco, std::nullopt, {"zeta"}},
        {"the viewer never warns herself", "@Giulia_R e @demo_trainer", resolvedMarco, QStringLiteral("giulia_r"), {}},
        {"no list: no notice", "@zeta", QJsonObject{{"id", 5}}, std::nullopt, {}},
        {"no reply (queued): no notice", "@zeta", std::nullopt, std::nullopt, {}},
        {"sorted by character code", "@zz @_x @a1 @9k", QJsonObject{{"resolved_mentions", QJsonArray()}}, std::nullopt,
         {"9k", "_x", "a1", "zz"}},
        {"an address or a glued @ is not a mention", "scrivi a x@mail.it o @@doppio",
         QJsonObject{{"resolved_mentions", QJsonArray()}}, std::nullopt, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(comments::undeliveredMentions(QString::fromUtf8(c.text), c.reply, c.own), c.expected) << c.what;
    EXPECT_EQ(comments::undeliveredMentionsNotice({"zeta"}), QStringLiteral("Menzione non inviata a @zeta"));
    // The plural begins at two names, each with its own "@"; an empty list gives no text at all,
    // so no notice is due.
    EXPECT_EQ(comments::undeliveredMentionsNotice({"a1", "zz"}), QStringLiteral("Menzioni non inviate a @a1, @zz"));
    EXPECT_EQ(comments::undeliveredMentionsNotice({}), QString());
}

TEST(PostComments, TheExactTimeOfAPostIsLocalWithTheItalianMonth) {
    const QTimeZone plusTwo(7200);
    struct Case {
        const char* in;
        const char* out;
    };
    // Times with a zone are moved to the viewer's: 09:05 UTC is 11:05 at +2, and 23:30 on 31
    // December becomes 01:30 in the next year, so the date must be taken after the conversion.
    // Text that is empty or no date gives an empty stamp.
    const QList<Case> cases{
        {"2025-05-03T09:05:00Z", "11:05 · 3 mag 2025"},
        {"2025-05-03T09:05:00.250+00:00", "11:05 · 3 mag 2025"},
        {"2025-12-31T23:30:00Z", "01:30 · 1 gen 2026"},
        {"2025-08-14T07:00:00", "07:00 · 14 ago 2025"},  // no zone: already local
        {"", ""},
        {"ieri", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(community_rules::absoluteStamp(QString::fromLatin1(c.in), plusTwo), QString::fromUtf8(c.out)) << c.in;
}
