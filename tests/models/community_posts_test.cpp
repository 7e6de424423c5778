// The community post records apart from any view: ids compared as text,
// exact flags, counts, who may manage a post, a post's images, the stand-in
// preview of an attached plan, the mentions map, and the two list
// operations the feed runs over pages (stats patch merge, re-applied flags).

#include "models/community_posts.h"

#include <QJsonArray>
#include <gtest/gtest.h>


namespace {

// Builds a record from pairs with values of mixed JSON types. An empty list gives an empty object,
// which the tests use as a post with every field missing.
QJsonObject recordOf(std::initializer_list<QPair<QString, QJsonValue>> fields) {
    QJsonObject o;
    for (const auto& [k, v] : fields) o.insert(k, v);
    return o;
}

}  // namespace

TEST(CommunityPostRecords, ReadsIdsFlagsAndCountsByTheSameRules) {
    EXPECT_EQ(posts::postId(recordOf({{"id", 42}})), QStringLiteral("42"));
    EXPECT_EQ(posts::postId(recordOf({{"id", "p-7"}})), QStringLiteral("p-7"));
    // A null id reads as empty text, not as a word such as "null" that could match another post.
    EXPECT_EQ(posts::postId(recordOf({{"id", QJsonValue()}})), QString());
    // Only the JSON true counts as true.
    EXPECT_TRUE(posts::flag(recordOf({{"is_liked_by_me", true}}), QLatin1StringView("is_liked_by_me")));
    EXPECT_FALSE(posts::flag(recordOf({{"is_liked_by_me", "true"}}), QLatin1StringView("is_liked_by_me")));
    EXPECT_FALSE(posts::flag(recordOf({{"is_liked_by_me", 1}}), QLatin1StringView("is_liked_by_me")));
    EXPECT_FALSE(posts::flag(recordOf({}), QLatin1StringView("is_liked_by_me")));
    // Counts: numbers and numeric texts; never below 0.
    const struct {
        // Fractions are cut, so 3.9 gives 3, and texts that are no number give 0. 1e30 stops at
        // the largest int; the limit has to come before the conversion, since converting a double
        // outside the int range is undefined.
        QJsonValue value;
        int count;
    } counts[] = {{12, 12}, {"7", 7}, {-3, 0}, {"molti", 0}, {QJsonValue(), 0}, {3.9, 3}, {1e30, 2147483647}};
    for (const auto& c : counts) EXPECT_EQ(posts::count(recordOf({{"like_count", c.value}}), QLatin1StringView("like_count")), c.count);
    // A missing and an empty type both read as "text". Other types pass through unchanged.
    EXPECT_EQ(posts::postType(recordOf({})), QStringLiteral("text"));
    EXPECT_EQ(posts::postType(recordOf({{"post_type", ""}})), QStringLiteral("text"));
    EXPECT_EQ(posts::postType(recordOf({{"post_type", "promo"}})), QStringLiteral("promo"));
}

// Managing is the wider right: an author has it, and so does an owner for a post made in the name
// of his gym. The two results are checked separately because an owner may manage a post without
// being its author.
TEST(CommunityPostRecords, TheAuthorAndTheGymsOwnerMayManageAPostOthersMayNot) {
    const QString owner = QStringLiteral("u-owner");
    // The ids the owner acts for: his own, the brand account and two gyms. An empty set in a row
    // stands for a user with none of these.
    const QSet<QString> ownerGyms{owner, QStringLiteral("brand-1"), QStringLiteral("g1"), QStringLiteral("g2")};
    // The owner's way needs two things. The post must be marked as the gym's, by posted_as_gym or
    // by the author role "gym", and its gym_id must be in the set or be the user's own id. The
    // member's post in g1 has the right gym but no mark, and g9 has the mark but isn't in the set;
    // both fail. For a post under the gym's name, real_author_id identifies the writer.
    const struct Case {
        const char* what;
        QJsonObject post;
        // No value means nobody is signed in, and then both answers are no.
        std::optional<QString> user;
        QSet<QString> brand;
        bool author, manage;
    } cases[] = {
        {"the writer of a gym's post is its author", recordOf({{"author_id", "g1"}, {"real_author_id", "u-staff"}, {"posted_as_gym", true}, {"gym_id", "g1"}}),
         QStringLiteral("u-staff"), {}, true, true},
        {"a numeric author id is compared as text", recordOf({{"author_id", 77}}), QStringLiteral("77"), {}, true, true},
        {"nobody signed in", recordOf({{"author_id", "u1"}}), std::nullopt, {}, false, false},
        {"an owner, the gym one of his", recordOf({{"author_id", "g2"}, {"posted_as_gym", true}, {"gym_id", "g2"}}), owner, ownerGyms, false, true},
        {"an owner, by the brand account", recordOf({{"author_id", "x"}, {"author_role", "gym"}, {"gym_id", "brand-1"}}), owner, ownerGyms, false,
         true},
        {"an owner, by his own id", recordOf({{"author_id", "x"}, {"posted_as_gym", true}, {"gym_id", owner}}), owner, {}, false, true},
        {"an owner, another gym", recordOf({{"author_id", "g9"}, {"posted_as_gym", true}, {"gym_id", "g9"}}), owner, ownerGyms, false, false},
        {"an owner, a member's post of his gym", recordOf({{"author_id", "u5"}, {"gym_id", "g1"}}), owner, ownerGyms, false, false},
        {"staff may not manage the gym's post he did not write",
         recordOf({{"author_id", "g1"}, {"real_author_id", "u-owner"}, {"posted_as_gym", true}, {"gym_id", "g1"}}), QStringLiteral("u-staff"), {},
         false, false},
        {"a gym post without a gym id", recordOf({{"author_id", "g1"}, {"posted_as_gym", true}}), owner, ownerGyms, false, false},
    };
    for (const Case& c : cases) {
        // Adds the row's description to failures, as both expectations look alike for every row.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(posts::isPostAuthor(c.post, c.user), c.author);
        EXPECT_EQ(posts::canManagePost(c.post, c.user, c.brand), c.manage);
    }
}

TEST(CommunityPostRecords, ImagesComeInOrderAndEntriesWithoutAnAddressAreSkipped) {
    // The extra list has four entries, two of them unusable: an object without url and a bare
    // text. With the main image first, three images remain. Skipping must not end the walk,
    // because "/c.jpg" comes after both.
    const QJsonObject both = recordOf({{"image_url", "/a.jpg"},
                                   {"image_url_blurhash", "LKO2"},
                                   {"additional_image_urls", QJsonArray{QJsonObject{{"url", "/b.jpg"}, {"blurhash", QJsonValue()}},
                                                                        QJsonObject{{"blurhash", "x"}}, "loose", QJsonObject{{"url", "/c.jpg"}}}}});
    const QList<posts::PostImage> images = posts::imagesFromPost(both);
    // ASSERT, because the at() calls below need these three elements to exist.
    ASSERT_EQ(images.size(), 3);
    EXPECT_EQ(images.at(0), (posts::PostImage{QStringLiteral("/a.jpg"), QStringLiteral("LKO2")}));
    // A null blurhash becomes an empty optional, not empty text, so a view can tell that there is
    // no placeholder to draw.
    EXPECT_EQ(images.at(1), (posts::PostImage{QStringLiteral("/b.jpg"), std::nullopt}));
    EXPECT_EQ(images.at(2).url, QStringLiteral("/c.jpg"));
    // No first image: the additional ones alone, in order.
    const QList<posts::PostImage> tail = posts::imagesFromPost(recordOf({{"image_url", ""},
                                                       {"additional_image_urls", QJsonArray{QJsonObject{{"url", "/x.jpg"}},
                                                                                            QJsonObject{{"url", "/y.jpg"}}}}}));
    ASSERT_EQ(tail.size(), 2);
    EXPECT_EQ(tail.at(0).url, QStringLiteral("/x.jpg"));
    EXPECT_EQ(tail.at(1).url, QStringLiteral("/y.jpg"));
    // A text where the array belongs counts as no additional images.
    EXPECT_TRUE(posts::imagesFromPost(recordOf({{"additional_image_urls", "none"}})).isEmpty());
}

TEST(CommunityPostRecords, AnAttachedPlanWithoutAPreviewGetsTheStandInOfItsKind) {
    EXPECT_EQ(posts::fallbackPreview(QStringLiteral("diet")).value("subtitle").toString(),
              QStringLiteral("Tocca per vederla e salvarla nei tuoi piani"));
    EXPECT_EQ(posts::fallbackPreview(QStringLiteral("split")).value("icon").toString(), QStringLiteral("calendar_view_week"));
    EXPECT_EQ(posts::fallbackPreview(QStringLiteral("workout")).value("title").toString(), QStringLiteral("Workout allegato"));
    const QJsonObject video = posts::fallbackPreview(QStringLiteral("video"));
    EXPECT_EQ(video.value("type").toString(), QStringLiteral("video"));
    EXPECT_EQ(video.value("title").toString(), QStringLiteral("Contenuto allegato"));
    EXPECT_EQ(video.value("subtitle").toString(), QString());
    EXPECT_FALSE(video.contains("icon"));
    // A server preview wins; without a source type there is none.
    const QJsonObject own{{"type", "workout"}, {"title", "Full body"}};
    EXPECT_EQ(posts::attachedPreview(recordOf({{"source_type", "workout"}, {"source_preview", own}})), own);
    EXPECT_FALSE(posts::attachedPreview(recordOf({{"source_type", ""}})).has_value());
    // Types without a tag return no value rather than an empty tag.
    EXPECT_EQ(posts::postTypeTag(QStringLiteral("quest")), std::optional<QString>(QStringLiteral("SFIDA")));
    EXPECT_FALSE(posts::postTypeTag(QStringLiteral("image")).has_value());
}

// Names are put in lower case when the map is built, so whoever looks one up must do the same:
// "Runner_7" is found only as "runner_7".
TEST(CommunityPostRecords, MentionsAreKeyedByLowerCaseNamesWithIdsAsText) {
    const auto map = posts::mentionsOf(recordOf({{"mentions", QJsonObject{{"Runner_7", 42}, {"anna", "u-9"}}}}));
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->value(QStringLiteral("runner_7")), QStringLiteral("42"));
    EXPECT_EQ(map->value(QStringLiteral("anna")), QStringLiteral("u-9"));
    // An entry without a usable id is dropped, and if that leaves nothing the result is no map at
    // all. A value of the wrong type and a missing field end the same way, so callers have a
    // single "no mentions" state to handle.
    EXPECT_FALSE(posts::mentionsOf(recordOf({{"mentions", QJsonObject{{"ghost", QJsonValue()}}}})).has_value());
    EXPECT_FALSE(posts::mentionsOf(recordOf({{"mentions", QJsonArray{"anna"}}})).has_value());
    EXPECT_FALSE(posts::mentionsOf(recordOf({})).has_value());
}

TEST(CommunityPostRecords, AStatsPatchMatchesIdsAsTextAndKeepsThePostsOwnId) {
    // The same post stands at 0 and 2, so a merge that stopped at its first match would leave the
    // second copy with old counts.
    QList<QJsonObject> list{recordOf({{"id", "42"}, {"like_count", 3}}), recordOf({{"id", 7}, {"like_count", 1}}),
                            recordOf({{"id", "42"}, {"like_count", 3}, {"is_pinned", true}})};
    // A numeric id in the patch finds the text id, and the text stays in the post.
    const QJsonObject patch{{"id", 42}, {"is_liked_by_me", true}, {"like_count", 4}, {"likes_count", 4}};
    // The result tells whether any post matched, which the last two checks rely on.
    ASSERT_TRUE(posts::mergeStatsPatch(list, patch));
    for (int i : {0, 2}) {
        // JSON values of different types are never equal, so this fails if the patch's number 42
        // replaced the text "42". The merge has to copy every patch field except the id.
        EXPECT_EQ(list.at(i).value("id"), QJsonValue(QStringLiteral("42")));
        EXPECT_EQ(list.at(i).value("like_count").toInt(), 4);
        EXPECT_EQ(list.at(i).value("likes_count").toInt(), 4);
    }
    EXPECT_TRUE(list.at(2).value("is_pinned").toBool()) << "the rest of the post is kept";
    EXPECT_EQ(list.at(1).value("like_count").toInt(), 1);
    // A later patch with a text id still finds the post (the earlier merge did not make its id a number).
    ASSERT_TRUE(posts::mergeStatsPatch(list, QJsonObject{{"id", "42"}, {"comment_count", 9}}));
    EXPECT_EQ(list.at(0).value("comment_count").toInt(), 9);
    // The number id of a post meets a text id in a patch.
    ASSERT_TRUE(posts::mergeStatsPatch(list, QJsonObject{{"id", "7"}, {"like_count", 2}}));
    // The same rule the other way round: the post's number stays a number after a patch with the
    // text "7".
    EXPECT_EQ(list.at(1).value("id"), QJsonValue(7));
    EXPECT_FALSE(posts::mergeStatsPatch(list, QJsonObject{{"id", "nope"}, {"like_count", 1}}));
    // Without an id a patch can't be assigned to a post, so it changes nothing and returns false.
    EXPECT_FALSE(posts::mergeStatsPatch(list, QJsonObject{{"like_count", 1}}));
}

// A page fetched while a like is still being sent may not know of it yet. For such posts the local
// flag and count are put over the fresh record, so the button doesn't jump back.
TEST(CommunityPostRecords, AFreshPageKeepsTheLocalValuesOfMutationsInFlight) {
    // The local list, already showing what the user did. It differs from the fresh page in the
    // flags and counts, so each value in the result reveals which side it came from.
    const QList<QJsonObject> current{
        recordOf({{"id", "a"}, {"is_liked_by_me", true}, {"like_count", 6}, {"is_saved_by_me", true}}),
        recordOf({{"id", "b"}, {"is_participating", true}, {"participant_count", 11}}),
        recordOf({{"id", "c"}, {"is_liked_by_me", true}, {"like_count", 2}})};
    const QList<QJsonObject> fresh{
        recordOf({{"id", "a"}, {"is_liked_by_me", false}, {"like_count", 5}, {"is_saved_by_me", false}, {"content", "new"}}),
        recordOf({{"id", "b"}, {"is_participating", false}, {"participant_count", 10}}),
        recordOf({{"id", "c"}, {"is_liked_by_me", false}, {"like_count", 1}}), recordOf({{"id", "d"}, {"like_count", 8}})};
    // Nothing in flight: the page as it came.
    EXPECT_EQ(posts::reapplyInFlight(fresh, current, posts::InFlightIds{}), fresh);
    // Ids are kept per kind of mutation, and each kind covers its own pair of fields: likes the
    // like flag and like_count, participations is_participating and participant_count.
    posts::InFlightIds ids;
    // "d" is listed although the current list has no such post, so there is no local value to take
    // over and the fresh record must come through as it is.
    ids.likes = {QStringLiteral("a"), QStringLiteral("d")};
    ids.participations = {QStringLiteral("b")};
    const QList<QJsonObject> out = posts::reapplyInFlight(fresh, current, ids);
    ASSERT_EQ(out.size(), 4);
    EXPECT_TRUE(out.at(0).value("is_liked_by_me").toBool());
    // Flag and count have to be taken over together: the local 6 includes the user's own like, the
    // fresh 5 doesn't. Mixing them would show a liked post with a count that leaves the like out.
    EXPECT_EQ(out.at(0).value("like_count").toInt(), 6);
    EXPECT_FALSE(out.at(0).value("is_saved_by_me").toBool()) << "the save was not in flight";
    // Everything outside the pair comes from the fresh page, so edits made elsewhere still arrive
    // while the like is in flight.
    EXPECT_EQ(out.at(0).value("content").toString(), QStringLiteral("new"));
    // The same for the participation pair: true and 11 from the local list replace false and 10.
    EXPECT_TRUE(out.at(1).value("is_participating").toBool());
    EXPECT_EQ(out.at(1).value("participant_count").toInt(), 11);
    EXPECT_EQ(out.at(2), fresh.at(2)) << "no mutation of c in flight";
    EXPECT_EQ(out.at(3), fresh.at(3)) << "no twin of d in the current list";
}
