// What the server receives for the community, group chat, sticker, GIF,
// course and facility calls of ClientService.
#include "services/client_service_fixture.h"

#include "core/json.h"

#include <QJsonArray>

using clientsvc::ClientServiceTest;
using clientsvc::drop;
using clientsvc::WireCase;
using testsupport::run;

namespace {

// Wraps a member call in a lambda that fits WireCase::call; drop() discards the result, so methods
// with different return types share one table. The lambda captures nothing, so the arguments must
// be literals or globals. A case that needs a local variable has to write its own lambda, as
// "views" does.
#define CALL(expr) [](ClientService& s) { return drop(s.expr); }

// States that the request carries no body at all. That differs from QJsonObject() in the same
// column, which demands that an empty JSON object is really sent.
const std::optional<QJsonValue> kSocialNoBody = std::nullopt;
// The reply for methods that expect an array. With the default reply, an empty object, such a
// method throws a type error and the table's ASSERT_NO_THROW stops the run.
const QJsonArray kSocialList;

// The order of the pairs does not matter: QJsonObject compares by key and value, so bodies are
// checked for content and not for field order.
QJsonObject socialObj(std::initializer_list<QPair<QString, QJsonValue>> pairs) { return QJsonObject(pairs); }

}  // namespace

// Pins down the method, path, query and absent body of the read calls. The demo gym takes no part:
// each request gets the canned reply of its row.
TEST_F(ClientServiceTest, CommunityReadsSendWhatTheBackendExpects) {
    // The query is compared as an ordered list, so the pairs must stand in the order they are
    // sent. Rows that pass no limit fix the defaults: 20 for the feed, 10 for reels, 6 for events,
    // 8 for hashtags, 3 for likers. An empty hashtag is left out just like a missing one. The id
    // "p/1" must be escaped: its decoded path reads /posts/p/1 either way, so that row also checks
    // the raw target, where the slash has to appear as %2F.
    expectWire({
        {"feed, first page", CALL(getCommunityFeed("local")), "GET", "/api/community/feed",
         {{"limit", "20"}, {"scope", "local"}}, kSocialNoBody},
        {"feed, empty hashtag and no image filter", CALL(getCommunityFeed("global", std::nullopt, QString(), std::nullopt)),
         "GET", "/api/community/feed", {{"limit", "20"}, {"scope", "global"}}, kSocialNoBody},
        {"feed, every option",
         CALL(getCommunityFeed("discover", QStringLiteral("c2"), QStringLiteral("legday"), QStringLiteral("hot"), true)),
         "GET", "/api/community/feed",
         {{"limit", "20"}, {"scope", "discover"}, {"cursor", "c2"}, {"hashtag", "legday"}, {"ranking", "hot"},
          {"with_image", "true"}},
         kSocialNoBody},
        {"reels", CALL(getVideoFeed(std::nullopt)), "GET", "/api/community/videos-feed", {{"limit", "10"}}, kSocialNoBody},
        {"reels, next page", CALL(getVideoFeed(QStringLiteral("v9"))), "GET", "/api/community/videos-feed",
         {{"limit", "10"}, {"cursor", "v9"}}, kSocialNoBody},
        {"saved posts", CALL(getSavedPosts(50)), "GET", "/api/community/saved-posts", {{"limit", "50"}}, kSocialNoBody},
        {"my posts", CALL(getMyPosts()), "GET", "/api/community/my-posts", {{"limit", "50"}}, kSocialNoBody},
        {"my mentions", CALL(getMyMentions()), "GET", "/api/community/my-mentions", {{"limit", "50"}}, kSocialNoBody},
        {"pinned without a gym", CALL(getPinnedShowcase()), "GET", "/api/community/pinned", {{"limit", "10"}}, kSocialNoBody},
        {"pinned of a gym", CALL(getPinnedShowcase(QStringLiteral("g2"))), "GET", "/api/community/pinned",
         {{"gym_id", "g2"}, {"limit", "10"}}, kSocialNoBody},
        {"events", CALL(getUpcomingEvents()), "GET", "/api/community/events/upcoming", {{"limit", "6"}}, kSocialNoBody, kSocialList},
        {"hashtags", CALL(getSuggestedHashtags("local")), "GET", "/api/community/hashtags/suggested",
         {{"scope", "local"}, {"limit", "8"}}, kSocialNoBody, kSocialList},
        {"post, id with a slash", CALL(getPostById("p/1")), "GET", "/api/community/posts/p/1", {}, kSocialNoBody, QJsonObject(),
         "/api/community/posts/p%2F1"},
        {"public post", CALL(getPublicPostById("p1")), "GET", "/api/community/posts/p1/public", {}, kSocialNoBody},
        {"insights", CALL(getPostInsights("p1")), "GET", "/api/community/posts/p1/insights", {}, kSocialNoBody},
        {"likers", CALL(getPostLikers("p1")), "GET", "/api/community/posts/p1/likers", {{"limit", "3"}}, kSocialNoBody},
        {"likers sheet", CALL(getPostLikers("p1", 100)), "GET", "/api/community/posts/p1/likers", {{"limit", "100"}},
         kSocialNoBody},
        {"comments", CALL(getPostComments("p1")), "GET", "/api/community/posts/p1/comments", {{"limit", "20"}}, kSocialNoBody},
        {"attachment", CALL(getCommunityAttachmentPreview("p1")), "GET", "/api/community/posts/p1/attachment-preview",
         {}, kSocialNoBody},
        {"showcased mentions", CALL(getShowcasedMentions("u-7")), "GET", "/api/community/users/u-7/showcased-mentions",
         {{"limit", "30"}}, kSocialNoBody},
    });
}

// The same checks for calls that change something. What matters here is whether the wish travels
// in the body, in the HTTP method or in neither.
TEST_F(ClientServiceTest, CommunityActionsSendWhatTheBackendExpects) {
    // Built outside the table because both the call and the expected body need it. The lambda of
    // the "views" row captures it by copy.
    const QJsonArray views{socialObj({{"post_id", "p1"}, {"source", "feed"}}), socialObj({{"post_id", "p2"}, {"source", "reels"}})};
    // Like, participation and showcase always POST and carry the wanted state as a boolean, while
    // saving uses POST to save and DELETE to undo, with no body. Optional text that is
    // std::nullopt is left out: sharing a workout without content sends just workout_id and scope.
    // For savePostToMyPlans the last argument decides: without it the given name "Copia" and cover
    // URL are not sent at all; with it both keys go out, and a missing cover becomes an empty
    // image_url.
    expectWire({
        {"like", CALL(togglePostLike("p1", true)), "POST", "/api/community/posts/p1/like", {}, socialObj({{"liked", true}})},
        {"save", CALL(toggleSavePost("p1", true)), "POST", "/api/community/posts/p1/save", {}, kSocialNoBody},
        {"unsave", CALL(toggleSavePost("p1", false)), "DELETE", "/api/community/posts/p1/save", {}, kSocialNoBody},
        {"share record", CALL(recordPostShare("p1", "copy_link")), "POST", "/api/community/posts/p1/share", {},
         socialObj({{"channel", "copy_link"}})},
        {"views", [views](ClientService& s) { return drop(s.recordPostViews(views)); }, "POST",
         "/api/community/posts/views", {}, socialObj({{"events", views}})},
        {"participate", CALL(toggleEventParticipation("p1", false)), "POST", "/api/community/posts/p1/participate", {},
         socialObj({{"participating", false}})},
        {"pin", CALL(pinCommunityPost("p1")), "POST", "/api/community/posts/p1/pin", {}, kSocialNoBody},
        {"delete post", CALL(deleteCommunityPost("p1")), "DELETE", "/api/community/posts/p1", {}, kSocialNoBody},
        {"mention showcase", CALL(setMentionShowcase("m4", true)), "POST", "/api/community/mentions/m4/showcase", {},
         socialObj({{"show", true}})},
        {"comment like", CALL(toggleCommentLike(812, true)), "POST", "/api/community/comments/812/like", {},
         socialObj({{"liked", true}})},
        {"delete comment", CALL(deleteComment(812)), "DELETE", "/api/community/comments/812", {}, kSocialNoBody},
        {"report comment", CALL(reportComment(812)), "POST", "/api/comments/812/report", {}, socialObj({{"reason", "other"}})},
        {"share workout", CALL(shareWorkoutToCommunity("w-push", std::nullopt, "local")), "POST",
         "/api/community/share-workout", {}, socialObj({{"workout_id", "w-push"}, {"scope", "local"}})},
        {"share split", CALL(shareSplitToCommunity("s-ppl", QStringLiteral("La mia settimana"), "global")), "POST",
         "/api/community/share-split", {},
         socialObj({{"split_id", "s-ppl"}, {"content", "La mia settimana"}, {"scope", "global"}})},
        {"share diet", CALL(shareDietToCommunity(std::nullopt, "local")), "POST", "/api/community/share-diet", {},
         socialObj({{"scope", "local"}})},
        {"save to my plans, no overrides", CALL(savePostToMyPlans("p1", QStringLiteral("https://x/c.jpg"), "Copia")),
         "POST", "/api/community/posts/p1/save-to-my-plans", {}, kSocialNoBody},
        {"save to my plans, overrides", CALL(savePostToMyPlans("p1", std::nullopt, "Copia", true)), "POST",
         "/api/community/posts/p1/save-to-my-plans", {}, socialObj({{"name", "Copia"}, {"image_url", ""}})},
        {"edit post", CALL(updateCommunityPost("p1", socialObj({{"content", "Nuovo orario"}}))), "PUT",
         "/api/community/posts/p1", {}, socialObj({{"content", "Nuovo orario"}})},
    });
    // An empty 204 reply says nothing about the saved state, so what the calls below return has to
    // come from the state that was asked for.
    backend.setHandler([](const fake::RecordedRequest&) -> std::optional<fake::Reply> { return fake::Reply::empty(204); });
    // Asking for false gives false, although the request itself succeeded: the result is the new
    // state, not a success flag.
    EXPECT_FALSE(run(service->toggleSavePost("p1", false)));
    EXPECT_TRUE(run(service->toggleSavePost("p1", true)));
}

// Covers three groups of calls that differ in how they treat missing, empty and zero arguments.
TEST_F(ClientServiceTest, GroupChatStickerAndGifCallsSendWhatTheBackendExpects) {
    // Creating and updating a group treat an empty text differently. On creation an empty
    // description is left out; on update std::nullopt means "leave out" while an empty QString is
    // sent as "", so a description can be emptied. An update with no arguments still sends an
    // empty object. For a favourite GIF, an empty preview and a width of 0 or -3 are dropped, so
    // the request may hold nothing but the url. Removing a favourite puts that url in the body of
    // the DELETE, not in the path.
    expectWire({
        {"new group, no description, no photo", CALL(createGroupChat("", (QStringList{"u1", "u2"}), "Sala pesi", std::nullopt)),
         "POST", "/api/messages/groups", {}, socialObj({{"name", "Sala pesi"}, {"member_ids", QJsonArray{"u1", "u2"}}})},
        {"new group, everything",
         CALL(createGroupChat("Allenamenti del mattino", {"u1"}, "6:30 crew", QStringLiteral("groups/g.jpg"))), "POST",
         "/api/messages/groups", {},
         socialObj({{"name", "6:30 crew"}, {"member_ids", QJsonArray{"u1"}}, {"photo_object_path", "groups/g.jpg"},
              {"description", "Allenamenti del mattino"}})},
        {"group info", CALL(getGroupInfo("grp-1")), "GET", "/api/messages/groups/grp-1", {}, kSocialNoBody},
        {"update nothing", CALL(updateGroupChat("grp-1")), "PATCH", "/api/messages/groups/grp-1", {}, QJsonObject()},
        {"update all", CALL(updateGroupChat("grp-1", QString(), QStringLiteral("Nuovo nome"), QStringLiteral("p.jpg"))),
         "PATCH", "/api/messages/groups/grp-1", {},
         socialObj({{"name", "Nuovo nome"}, {"photo_object_path", "p.jpg"}, {"description", ""}})},
        {"add members", CALL(addGroupMembers("grp-1", {"u3"})), "POST", "/api/messages/groups/grp-1/members", {},
         socialObj({{"user_ids", QJsonArray{"u3"}}})},
        {"remove member", CALL(removeGroupMember("grp-1", "u3")), "DELETE", "/api/messages/groups/grp-1/members/u3", {},
         kSocialNoBody},
        {"promote", CALL(promoteGroupMember("grp-1", "u3")), "POST", "/api/messages/groups/grp-1/promote", {},
         socialObj({{"user_id", "u3"}})},
        {"my stickers", CALL(myStickers()), "GET", "/api/messages/stickers/custom", {}, kSocialNoBody},
        {"delete sticker", CALL(deleteCustomSticker("st-9")), "DELETE", "/api/messages/stickers/custom/st-9", {},
         kSocialNoBody},
        {"telegram pack", CALL(importTelegramStickers("https://t.me/addstickers/Gym")), "POST",
         "/api/messages/stickers/import-telegram", {}, socialObj({{"link", "https://t.me/addstickers/Gym"}})},
        {"gif search", CALL(gifSearch("squat fail")), "GET", "/api/messages/gif/search",
         {{"q", "squat fail"}, {"limit", "24"}}, kSocialNoBody},
        {"gif trending", CALL(gifTrending()), "GET", "/api/messages/gif/trending", {{"limit", "24"}}, kSocialNoBody},
        {"sticker search", CALL(stickerSearch("muscoli")), "GET", "/api/messages/sticker/search",
         {{"q", "muscoli"}, {"limit", "24"}}, kSocialNoBody},
        {"sticker trending", CALL(stickerTrending()), "GET", "/api/messages/sticker/trending", {{"limit", "24"}},
         kSocialNoBody},
        {"gif favourites", CALL(gifFavorites()), "GET", "/api/messages/gifs/favorites", {}, kSocialNoBody},
        {"favourite, no width and no preview", CALL(addGifFavorite(240, QString(), "https://g/1.gif", 0)), "POST",
         "/api/messages/gifs/favorites", {}, socialObj({{"url", "https://g/1.gif"}, {"height", 240}})},
        {"favourite, everything", CALL(addGifFavorite(240, QStringLiteral("https://g/1s.gif"), "https://g/1.gif", 320)),
         "POST", "/api/messages/gifs/favorites", {},
         socialObj({{"url", "https://g/1.gif"}, {"preview", "https://g/1s.gif"}, {"width", 320}, {"height", 240}})},
        {"favourite, nothing but the url", CALL(addGifFavorite(std::nullopt, std::nullopt, "https://g/2.gif", -3)),
         "POST", "/api/messages/gifs/favorites", {}, socialObj({{"url", "https://g/2.gif"}})},
        {"unfavourite: the url in the body", CALL(removeGifFavorite("https://g/1.gif")), "DELETE",
         "/api/messages/gifs/favorites", {}, socialObj({{"url", "https://g/1.gif"}})},
    });

    // A custom sticker goes as one file part under its own name.
    backend.clearRequests();
    // Replaces the handler left behind by the last row of the table, so the upload gets a reply
    // with an id.
    answerAll(socialObj({{"id", "st-10"}}));
    // The content is eight fixed bytes followed by the text "png": enough to see whether the bytes
    // arrive unchanged.
    run(service->uploadCustomSticker(QByteArray::fromHex("89504e470d0a1a0a") + "png", QStringLiteral("bicipite.png")));
    const auto sent = backend.requests();
    // Exactly one request: the sticker is posted directly, with no signed URL asked for
    // beforehand. The check is fatal because first() below needs an element.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().path, QStringLiteral("/api/messages/stickers/custom"));
    // One part means that no further form fields travel with the file.
    const QList<fake::FormPart> parts = sent.first().multipartParts();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.first().name, QStringLiteral("file"));
    EXPECT_EQ(parts.first().filename, QStringLiteral("bicipite.png"));
    // Compared byte for byte against the same expression that was sent, so any re-encoding on the
    // way would show.
    EXPECT_EQ(parts.first().bytes, QByteArray::fromHex("89504e470d0a1a0a") + "png");
}

// Many of these calls are told apart by the path alone, which makes the difference between "no
// body" and "an empty object" easy to lose.
TEST_F(ClientServiceTest, CourseAndFacilityCallsSendWhatTheBackendExpects) {
    // Enrolling, cancelling, reconfirming and answering a waitlist spot send no body at all, while
    // cancelling a facility slot sends an empty object. The two booking lists add
    // include_past=false without being asked to. Numeric lesson ids are written as plain digits,
    // both in the path and in the lesson_id query. The arguments of bookFacility are date,
    // facility and time, and each must land under its own key: "18:30" under start_time, "f-1"
    // under facility_id.
    expectWire({
        {"lessons of a week", CALL(getGymCourseLessons("2026-03-02", "2026-03-08")), "GET",
         "/api/client/gym/course-lessons", {{"from_date", "2026-03-02"}, {"to_date", "2026-03-08"}}, kSocialNoBody, kSocialList},
        {"course with a lesson", CALL(getCourseDetail("crs-4", 1207)), "GET", "/api/client/courses/crs-4",
         {{"lesson_id", "1207"}}, kSocialNoBody},
        {"lesson", CALL(getLesson(1207)), "GET", "/api/client/lessons/1207", {}, kSocialNoBody},
        {"enrol: no body", CALL(enrollInLesson(1207)), "POST", "/api/lessons/1207/enroll", {}, kSocialNoBody},
        {"cancel enrolment: no body", CALL(cancelLessonEnrollment(1207)), "POST", "/api/lessons/1207/cancel", {},
         kSocialNoBody},
        {"reconfirm: no body", CALL(reconfirmLesson(1207)), "POST", "/api/lessons/1207/reconfirm", {}, kSocialNoBody},
        {"accept waitlist spot", CALL(acceptWaitlistSpot("wl-3")), "POST", "/api/waitlist/wl-3/accept", {}, kSocialNoBody},
        {"decline waitlist spot", CALL(declineWaitlistSpot("wl-3")), "POST", "/api/waitlist/wl-3/decline", {}, kSocialNoBody},
        {"my course bookings", CALL(getMyCourseBookings()), "GET", "/api/client/my-course-bookings",
         {{"include_past", "false"}}, kSocialNoBody, kSocialList},
        {"activity types", CALL(getFacilityActivityTypes()), "GET", "/api/client/facility/activity-types", {}, kSocialNoBody,
         kSocialList},
        {"facilities of a type", CALL(getFacilitiesForType("at-2")), "GET", "/api/client/facility/facilities/at-2", {},
         kSocialNoBody, kSocialList},
        {"free slots", CALL(getFacilitySlots("f-1", "2026-03-05")), "GET", "/api/client/facility/f-1/available-slots",
         {{"date", "2026-03-05"}}, kSocialNoBody, kSocialList},
        {"book a slot", CALL(bookFacility("2026-03-05", "f-1", "18:30")), "POST", "/api/client/facility/bookings", {},
         socialObj({{"facility_id", "f-1"}, {"date", "2026-03-05"}, {"start_time", "18:30"}})},
        {"cancel a slot: an empty object", CALL(cancelFacilityBooking("fb-8")), "POST",
         "/api/client/facility/bookings/fb-8/cancel", {}, QJsonObject()},
        {"my facility bookings", CALL(getMyFacilityBookings()), "GET", "/api/client/facility/bookings",
         {{"include_past", "false"}}, kSocialNoBody, kSocialList},
    });

    // A list where an object is due (and the reverse) is a type error.
    answerAll(kSocialList);
    // The reply is still an array, even though an empty one. It is not taken for "no lesson"; the
    // mismatch is raised as an error.
    EXPECT_THROW(run(service->getLesson(1)), json::JsonTypeError);
    answerAll(QJsonObject());
    // The reverse case: an empty object is not read as an empty list of bookings.
    EXPECT_THROW(run(service->getMyCourseBookings()), json::JsonTypeError);
    answerAll(QJsonArray{1, 2});
    // Here the outer shape is right and the elements are wrong: the numbers 1 and 2 are refused
    // because each event must be an object.
    EXPECT_THROW(run(service->getUpcomingEvents()), json::JsonTypeError);
}

#undef CALL
