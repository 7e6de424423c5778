// The demo gym's community, group chats, courses and facilities, read and
// changed through ClientService as the screens will.
#include "services/client_service_fixture.h"
#include "core/wall_clock.h"

#include <QImage>
#include <QJsonArray>
#include <QSet>

using clientsvc::ClientServiceTest;
using testsupport::run;

// Follows the cursor from page to page, then tries the filters, and only then changes likes, saves
// and posts, so the paging checks see the feed before this test alters it.
TEST_F(ClientServiceTest, TheDemoFeedPagesByCursorWithPhotosCommentsAndLikes) {
    const QJsonObject first = run(service->getCommunityFeed(QStringLiteral("local")));
    const QJsonArray page1 = first.value("posts").toArray();
    ASSERT_EQ(page1.size(), ClientService::kCommunityFeedPageSize);
    ASSERT_TRUE(first.value("has_more").toBool());
    // The cursor is handed back exactly as received; the test relies on nothing about its content
    // except that it is not empty.
    const QString cursor = first.value("next_cursor").toString();
    ASSERT_FALSE(cursor.isEmpty());
    // The demo gym's feed runs to a third page, the last one.
    const QJsonObject second = run(service->getCommunityFeed(QStringLiteral("local"), cursor));
    const QJsonArray page2 = second.value("posts").toArray();
    ASSERT_EQ(page2.size(), ClientService::kCommunityFeedPageSize);
    ASSERT_TRUE(second.value("has_more").toBool());
    const QJsonObject third = run(service->getCommunityFeed(QStringLiteral("local"), second.value("next_cursor").toString()));
    const QJsonArray page3 = third.value("posts").toArray();
    ASSERT_FALSE(page3.isEmpty());
    EXPECT_FALSE(third.value("has_more").toBool());
    // The key has to be present with an explicit null: a missing key gives an undefined value, for
    // which isNull() is false.
    EXPECT_TRUE(third.value("next_cursor").isNull());
    // Collects ids over all three pages, so a cursor that steps back or overlaps by one post shows
    // up as a repeated id.
    QSet<QString> ids;
    int withPhotos = 0, withSeveral = 0;
    for (const QJsonArray& page : {page1, page2, page3}) {
        for (const QJsonValue& v : page) {
            const QJsonObject p = v.toObject();
            EXPECT_FALSE(ids.contains(p.value("id").toString())) << "a post on two pages";
            ids.insert(p.value("id").toString());
            EXPECT_FALSE(p.value("content").toString().isEmpty());
            EXPECT_FALSE(p.value("author").toObject().value("name").toString().isEmpty());
            const int images = int(p.value("images").toArray().size());
            // Each comparison adds 0 or 1. A post with three images raises both counters, one with
            // a single image only the first.
            withPhotos += images > 0;
            withSeveral += images > 1;
        }
    }
    EXPECT_GE(withPhotos, 10);
    EXPECT_GE(withSeveral, 2);

    // Only photos, only one hashtag, the wider world.
    for (const QJsonValue& v : run(service->getCommunityFeed("local", std::nullopt, std::nullopt, std::nullopt, true))
                                   .value("posts")
                                   .toArray())
        EXPECT_FALSE(v.toObject().value("images").toArray().isEmpty());
    // The skipped arguments are passed as nullopt to reach the hashtag filter. The list must not
    // be empty, or the loop after it would pass without checking anything.
    const QJsonArray pr = run(service->getCommunityFeed("local", std::nullopt, QStringLiteral("pr"))).value("posts").toArray();
    ASSERT_FALSE(pr.isEmpty());
    for (const QJsonValue& v : pr) EXPECT_TRUE(v.toObject().value("hashtags").toArray().contains(QJsonValue("pr")));
    // Counts posts whose own scope is global, so a global feed that merely repeated the local
    // posts would fail.
    int fromElsewhere = 0;
    for (const QJsonValue& v : run(service->getCommunityFeed("global")).value("posts").toArray())
        fromElsewhere += v.toObject().value("scope").toString() == QLatin1String("global");
    EXPECT_GE(fromElsewhere, 2);

    // A post with comments; a like counts once and can be taken back.
    const QJsonObject comments = run(service->getPostComments(QStringLiteral("p-102")));
    EXPECT_GE(comments.value("comments").toArray().size(), 3);
    // Likes are measured against this starting count n: liking gives n + 1, liking again stays at
    // n + 1, and taking it back returns to n. The flag states the wanted end state, so repeating a
    // call changes nothing.
    const int likes = run(service->getPostById(QStringLiteral("p-102"))).value("like_count").toInt();
    EXPECT_EQ(run(service->togglePostLike(QStringLiteral("p-102"), true)).value("like_count").toInt(), likes + 1);
    EXPECT_EQ(run(service->togglePostLike(QStringLiteral("p-102"), true)).value("like_count").toInt(), likes + 1);
    EXPECT_EQ(run(service->togglePostLike(QStringLiteral("p-102"), false)).value("like_count").toInt(), likes);

    // Saved posts follow the save button.
    run(service->toggleSavePost(QStringLiteral("p-120"), true));
    // Ids are gathered and searched, so the check does not depend on the order of the saved posts
    // or on others being saved already.
    QStringList saved;
    for (const QJsonValue& v : run(service->getSavedPosts(20)).value("posts").toArray()) saved.append(v.toObject().value("id").toString());
    EXPECT_TRUE(saved.contains("p-120"));
    EXPECT_FALSE(run(service->getUpcomingEvents()).isEmpty());
    EXPECT_FALSE(run(service->getSuggestedHashtags(QStringLiteral("local"))).isEmpty());

    // A new post goes to the top of the feed, below the gym's pinned posts.
    const QJsonObject created = run(service->createCommunityPost(QStringLiteral("Ci vediamo domani alle 7!"), "text"));
    // Starts as a JSON null, so a feed with no unpinned post at all fails the comparison with the
    // new post's id.
    QJsonValue firstUnpinned;
    for (const QJsonValue& v : run(service->getCommunityFeed("local")).value("posts").toArray()) {
        // Pinned posts stand above the newest one and are passed over; the first other post ends
        // the search.
        if (v.toObject().value("is_pinned").toBool()) continue;
        firstUnpinned = v.toObject().value("id");
        break;
    }
    EXPECT_EQ(firstUnpinned, created.value("id"));
}

TEST_F(ClientServiceTest, TheDemoFeedPicturesAreRealImages) {
    const QJsonObject post = run(service->getPostById(QStringLiteral("p-105")));
    const QString path = post.value("images").toArray().first().toString();
    // The path is asserted before use because a post without images would give an empty string
    // here.
    ASSERT_TRUE(path.startsWith(QLatin1String("/media/demo/")));
    const http::HttpResponse reply = run(api->get(path));
    // Decoding the bytes is the real test: data that is not a readable picture gives a null image,
    // whatever the reply's headers say.
    const QImage image = QImage::fromData(reply.bytes);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 480);
    // The same name draws the same picture.
    EXPECT_EQ(run(api->get(path)).bytes, reply.bytes);
}

TEST_F(ClientServiceTest, TheDemoClientHasThreeGroupChatsWithStickers) {
    const QJsonArray conversations = run(service->getConversations(true));
    QStringList groups;
    for (const QJsonValue& v : conversations)
        if (v.toObject().value("is_group").toBool()) groups.append(v.toObject().value("id").toString());
    // Fatal because the loop and the last check use this list, and first() needs at least one
    // entry.
    ASSERT_EQ(groups.size(), 3);
    // With the flag off exactly the three groups disappear: the size drops by three and the
    // one-to-one chats stay.
    EXPECT_EQ(run(service->getConversations(false)).size(), conversations.size() - 3);
    for (const QString& id : groups) {
        SCOPED_TRACE(id.toStdString());
        const QJsonArray messages = run(service->getConversationMessages(id)).value("messages").toArray();
        int stickers = 0;
        for (const QJsonValue& m : messages) stickers += m.toObject().value("media_type").toString() == "sticker";
        EXPECT_GE(stickers, 1);
        const QJsonObject info = run(service->getGroupInfo(id));
        EXPECT_GE(info.value("members").toArray().size(), 3);
    }
    EXPECT_EQ(run(service->myStickers()).value("items").toArray().size(), 3);
    EXPECT_FALSE(run(service->gifTrending()).value("items").toArray().isEmpty());
    // The same favourite is added twice. The first answer says it was new, the second that it was
    // already there, and one removal then empties the list, so the repeat did not store a second
    // entry.
    EXPECT_FALSE(run(service->addGifFavorite(256, std::nullopt, "/media/demo/gif-forza.png", 256)).value("already").toBool());
    EXPECT_TRUE(run(service->addGifFavorite(256, std::nullopt, "/media/demo/gif-forza.png", 256)).value("already").toBool());
    run(service->removeGifFavorite("/media/demo/gif-forza.png"));
    EXPECT_TRUE(run(service->gifFavorites()).value("items").toArray().isEmpty());
    // Only administrators edit a group; the demo client is not one of the first group.
    EXPECT_THROW(run(service->updateGroupChat(groups.first(), std::nullopt, QStringLiteral("Altro nome"))), http::HttpError);
}

// Looks for a lesson with room and for full ones in next week's timetable, then walks one booking
// from enrolment to cancellation, and ends with the same round for a facility slot. Later steps
// depend on the state left by earlier ones.
TEST_F(ClientServiceTest, TheDemoWeekHasLessonsWithFreeAndFullPlaces) {
    // Qt numbers days from Monday = 1 to Sunday = 7, so this is the Monday of next week. On a
    // Wednesday it goes back 2 days and forward 7; on a Sunday back 6 and forward 7, which is
    // tomorrow. Every lesson looked at therefore lies ahead, whatever day the test runs.
    const QDate monday = core::currentDate().addDays(1 - core::currentDate().dayOfWeek()).addDays(7);
    const QJsonArray week =
        run(service->getGymCourseLessons(monday.toString(Qt::ISODate), monday.addDays(6).toString(Qt::ISODate)));
    ASSERT_GE(week.size(), 15);
    QSet<QString> courses;
    QList<QJsonObject> full;
    QJsonObject free;
    for (const QJsonValue& v : week) {
        const QJsonObject l = v.toObject();
        courses.insert(l.value("course_name").toString());
        // Only lessons the demo client has no status in are picked, so the enrolments below start
        // from a clean state.
        if (l.value("is_full").toBool() && l.value("my_status").isNull()) full.append(l);
        // Each match replaces the one before, so the last suitable lesson of the week is used.
        if (l.value("spots_left").toInt() > 2 && l.value("my_status").isNull()) free = l;
    }
    EXPECT_GE(courses.size(), 6);
    ASSERT_FALSE(full.isEmpty());
    ASSERT_FALSE(free.isEmpty());

    const qint64 freeId = free.value("id").toInteger();
    EXPECT_EQ(run(service->enrollInLesson(freeId)).value("status").toString(), QStringLiteral("enrolled"));
    // Compared with the count read from the timetable before enrolling: with 5 places left then, 4
    // must remain now.
    EXPECT_EQ(run(service->getLesson(freeId)).value("spots_left").toInt(), free.value("spots_left").toInt() - 1);
    // Comes after enrolling, as it confirms a place already held. The course detail further down
    // still reports the lesson as enrolled, so reconfirming leaves that status alone.
    EXPECT_EQ(run(service->reconfirmLesson(freeId)).value("status").toString(), QStringLiteral("reconfirmed"));
    // A full lesson: a course with a waiting list puts the member on it, one without refuses with 400.
    bool waitlisted = false;
    // Whether a course keeps a waiting list is not visible in the week's data, so full lessons are
    // tried in turn until one accepts the member. Each refusal on the way must be a 400.
    for (const QJsonObject& l : full) {
        try {
            const QJsonObject waiting = run(service->enrollInLesson(l.value("id").toInteger()));
            EXPECT_EQ(waiting.value("status").toString(), QStringLiteral("waitlisted"));
            EXPECT_GE(waiting.value("position").toInt(), 1);
            waitlisted = true;
            break;
        } catch (const http::HttpError& e) {
            EXPECT_EQ(e.statusCode(), std::optional<int>(400)) << l.value("course_name").toString().toStdString();
        }
    }
    EXPECT_TRUE(waitlisted) << "a full lesson of a course with a waiting list";
    // Passing the lesson id along with the course id makes the answer carry that one lesson beside
    // the course's schedule.
    const QJsonObject detail = run(service->getCourseDetail(free.value("course_id").toString(), freeId));
    EXPECT_EQ(detail.value("lesson").toObject().value("my_status").toString(), QStringLiteral("enrolled"));
    EXPECT_FALSE(detail.value("schedule").toArray().isEmpty());
    QList<qint64> mine;
    for (const QJsonValue& v : run(service->getMyCourseBookings())) mine.append(v.toObject().value("id").toInteger());
    EXPECT_TRUE(mine.contains(freeId));
    // Cancelling must bring the status back to null, the same value that marked the lesson as not
    // booked when it was chosen.
    run(service->cancelLessonEnrollment(freeId));
    EXPECT_TRUE(run(service->getLesson(freeId)).value("my_status").isNull());

    // Facilities: a free slot is booked once; the second try is refused.
    const QJsonArray types = run(service->getFacilityActivityTypes());
    ASSERT_EQ(types.size(), 3);
    const QJsonArray padel = run(service->getFacilitiesForType(QStringLiteral("at-padel")));
    ASSERT_EQ(padel.size(), 2);
    const QString facility = padel.first().toObject().value("id").toString();
    // Wednesday of the same coming week, so none of its slots has passed yet.
    const QString day = monday.addDays(2).toString(Qt::ISODate);
    QString start;
    int taken = 0;
    for (const QJsonValue& v : run(service->getFacilitySlots(facility, day))) {
        // Keeps the first free slot only, while the loop runs on to count the taken ones.
        if (v.toObject().value("available").toBool() && start.isEmpty()) start = v.toObject().value("start_time").toString();
        taken += !v.toObject().value("available").toBool();
    }
    ASSERT_FALSE(start.isEmpty());
    EXPECT_GE(taken, 1);
    const QJsonObject booking = run(service->bookFacility(day, facility, start));
    EXPECT_EQ(booking.value("status").toString(), QStringLiteral("confirmed"));
    EXPECT_THROW(run(service->bookFacility(day, facility, start)), http::HttpError);
    // Cancelling by the booking's id has to release the slot: the same day, facility and start,
    // refused a moment ago, are accepted again afterwards.
    run(service->cancelFacilityBooking(booking.value("id").toString()));
    EXPECT_EQ(run(service->bookFacility(day, facility, start)).value("status").toString(), QStringLiteral("confirmed"));
    EXPECT_GE(run(service->getMyFacilityBookings()).size(), 1);
}
