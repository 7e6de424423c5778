// The post composer in the real program against the demo community: the
// client opens it from the community's compose control, picks two real
// pictures, chooses #forza, attaches a workout and publishes to "Entrambi"
// (a dismissed audience menu sends nothing); refusals keep what was typed
// and show the backend's reason, an unverified e-mail opens its sheet; a
// video replaces the pictures and plays in the preview; the owner speaks for
// the gym and attaches nothing.

#include "screens/community/community_app_fixture.h"

#include "platform/crash_reporting.h"
#include "platform/media_player.h"
#include "providers/community_providers.h"
#include "providers/refresh_providers.h"
#include "screens/community/create_post_sheet.h"
#include "support/demo_exercise_clip.h"
#include "support/fake_gym.h"
#include "widgets/app_button.h"
#include "widgets/file_pickers.h"
#include "widgets/community/mention_autocomplete_field.h"

#include <QImage>
#include <QTemporaryDir>

using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

namespace {

// Plays the whole way of a post: sign in, open the composer, fill it in, press publish, choose an
// audience, then compare the form the backend received with what was entered. Publishing takes two
// steps, since the button only opens the audience menu and the request follows the choice made
// there. After a success the tests wait for the composer to close and, in most cases, for the post
// to turn up in the feed provider. Refusals are scripted for a single request, so the next attempt
// meets the next script or the backend's normal answer. The file dialog's handler has to be set
// before a picture or video is picked.
const QString kPcPost = QStringLiteral("POST");
const QString kPcPosts = QStringLiteral("/api/community/posts");

// Adds what composer tests share to the community fixture: the way to the open sheet, picture
// files, the audience choice and a readable form of the last post sent.
class PostComposerTest : public testsupport::CommunityAppTest {
protected:
    void TearDown() override {
        // The handler is set by the tests themselves and is not tied to the fixture's life, so it
        // is emptied here for the next test.
        setFileDialogForTesting({});
        CommunityAppTest::TearDown();
    }
    // Gives nullptr at the first step that fails, since a function with a return value cannot use
    // ASSERT; callers assert on the result.
    CreatePostSheet* openComposer(const QString& user, const QString& home, const QString& community) {
        if (!signInTo(user, home)) return nullptr;
        if (!openCommunity(community)) return nullptr;
        QWidget* compose = visible<QWidget>(QStringLiteral("communityCompose"));
        if (!compose) return nullptr;
        QTest::mouseClick(compose, Qt::LeftButton, {}, compose->rect().center());
        CreatePostSheet* sheet = nullptr;
        // The assignment inside the condition keeps the sheet that ended the wait, so no second
        // lookup is needed.
        if (!waitUntil([&] { return (sheet = visible<CreatePostSheet>()) != nullptr; })) return nullptr;
        settle();
        return sheet;
    }
    // Returns the path of a small real picture in the test's folder. Callers pass a name ending in
    // .png, from which QImage::save takes the format.
    QString picture(const char* name, QColor color) {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(QString::fromLatin1(name));
        image.save(path);
        return path;
    }
    // Picks the audience entry with this label in the open menu.
    bool chooseAudience(const QString& value) {
        // Found by object name, not by the text on it: for "both" the widget is
        // composeAudience-both. The publish button must have been pressed first, and false means
        // that no such entry appeared.
        QWidget* entry = nullptr;
        if (!waitUntil([&] { return (entry = visible<QWidget>(QStringLiteral("composeAudience-") + value)) != nullptr; }))
            return false;
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        return true;
    }
    // Groups the form's parts by name, in the order they were sent, so a repeated field keeps all
    // its values and an absent one is missing from the hash. Needs at least one recorded post,
    // because last() may not be called on an empty list.
    QHash<QString, QStringList> lastPostParts() {
        QHash<QString, QStringList> parts;
        for (const fake::FormPart& p : backend.requests(kPcPost, kPcPosts).last().multipartParts())
            parts[p.name].append(p.text());
        return parts;
    }
    // Holds the picked files until the fixture is destroyed, so that they still exist when the
    // composer reads them.
    QTemporaryDir dir;
};

}  // namespace

TEST_F(PostComposerTest, TheClientPublishesTwoPhotosATagAndAWorkoutToBothFeeds) {
    CreatePostSheet* sheet = openComposer(QStringLiteral("demo.client"), QStringLiteral("/home"), QStringLiteral("/community"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->toolbarEntries(), (QStringList{"photo", "video", "workout", "diet", "split", "poll", "emoji"}));
    EXPECT_FALSE(sheet->publishButton()->isActive()) << "nothing to publish yet";
    sheet->body()->setFocus();
    // Typed key by key, not set as text, so the counter and the publish button react as they do to
    // a person.
    QTest::keyClicks(sheet->body(), QStringLiteral("Gambe distrutte oggi"));
    // The words have 5, 9 and 4 letters, and two spaces make 20.
    EXPECT_EQ(sheet->counterText(), QStringLiteral("20/500"));
    EXPECT_TRUE(sheet->publishButton()->isActive());
    // The entry is cleaned before it is kept: blanks, the leading # and the exclamation mark go,
    // and the capital becomes small, which leaves "forza".
    sheet->addTag(QStringLiteral("  #Forza!"));
    EXPECT_EQ(sheet->selectedTags(), QStringList{"forza"});

    const QStringList files{picture("squat.png", QColor(200, 60, 40)), picture("stacco.png", QColor(40, 120, 200))};
    // One dialog answers with both files, so a single pickImages() has to add two pictures.
    setFileDialogForTesting([files](const FileDialogRequest&) { return files; });
    sheet->pickImages();
    ASSERT_EQ(sheet->images().size(), 2);

    // The workout from the client's own library.
    platform::runDetached(sheet->attach(QStringLiteral("workout")));
    KitPressable* row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = visible<KitPressable>(QStringLiteral("attachSourceRow"))) != nullptr; }));
    // The attach started above is still running and ends with this choice. Waiting for it instead
    // of detaching it would block the test before it could choose a row.
    row->activate();
    ASSERT_TRUE(waitUntil([&] { return sheet->source().has_value(); }));
    EXPECT_EQ(sheet->source()->kind, QStringLiteral("workout"));
    // Copied now, because the sheet is gone by the time later checks could ask it.
    const QString workoutId = sheet->source()->id;
    keep(QStringLiteral("client-post-composer"));

    // A dismissed audience menu sends nothing.
    const int before = backend.count(kPcPost, kPcPosts);
    sheet->publishButton()->activate();
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("composeAudience-both")) != nullptr; }));
    keep(QStringLiteral("client-post-audience"));
    // Escape goes where the keyboard is: the menu's barrier.
    QWidget* keys = QApplication::focusWidget();
    // With no focused widget, as when the window is not active, the key goes to the window that
    // holds the menu.
    QTest::keyClick(keys ? keys : visible<QWidget>(QStringLiteral("composeAudience-both"))->window(), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<QWidget>(QStringLiteral("composeAudience-both")) == nullptr; }))
        << "the menu went away";
    // Compared after the menu has gone, so a post sent while it was closing would be counted.
    EXPECT_EQ(backend.count(kPcPost, kPcPosts), before);
    // A composer still marked as posting could not be relied on to take the second press below.
    EXPECT_FALSE(sheet->posting());

    // Read before publishing; the step of exactly one is checked after the composer has closed.
    const int revision = c().read(communityPostsRevisionProvider);
    // Counts the feed reads of every scope so far, despite the name. It is the index at which the
    // reads caused by publishing begin.
    const int localReads = backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/feed"));
    sheet->publishButton()->activate();
    ASSERT_TRUE(chooseAudience(QStringLiteral("both")));
    // The number is the total to wait for, not how many are new: the earlier count plus this one
    // post.
    ASSERT_TRUE(backend.waitForRequests(kPcPost, kPcPosts, before + 1));
    const QHash<QString, QStringList> parts = lastPostParts();
    EXPECT_EQ(parts.value("post_type"), QStringList{"image"});
    EXPECT_EQ(parts.value("scope"), QStringList{"both"});
    // The tag is not sent as a field of its own here; it follows the text after an empty line.
    EXPECT_EQ(parts.value("content"), QStringList{"Gambe distrutte oggi\n\n#forza"});
    EXPECT_EQ(parts.value("source_type"), QStringList{"workout"});
    EXPECT_EQ(parts.value("source_id"), QStringList{workoutId});
    // Two pictures are split over two fields: the first goes as the main one and the other as
    // additional, so each field has one value.
    EXPECT_EQ(parts.value("image_object_path").size(), 1);
    EXPECT_EQ(parts.value("additional_image_object_paths").size(), 1);
    // For a client the field is left out altogether, not sent as false.
    EXPECT_FALSE(parts.contains("posted_as_gym"));
    // The composer closes; both feeds are read again and the post leads the gym feed.
    ASSERT_TRUE(waitUntil([&] { return visible<CreatePostSheet>() == nullptr; }));
    EXPECT_EQ(c().read(communityPostsRevisionProvider), revision + 1);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        bool local = false, global = false;
        const QList<fake::RecordedRequest> reads = backend.requests(QStringLiteral("GET"), QStringLiteral("/api/community/feed"));
        // Starts behind the earlier reads: if there were 3, the first one looked at has index 3.
        // Otherwise the reads made when the page opened could satisfy the check.
        for (qsizetype i = localReads; i < reads.size(); ++i) {
            local = local || reads.at(i).queryValue(QStringLiteral("scope")) == QStringLiteral("local");
            global = global || reads.at(i).queryValue(QStringLiteral("scope")) == QStringLiteral("global");
        }
        return local && global;
    }));
    // A request on record does not mean that its answer has reached the provider, so the feed's
    // state is polled separately. The post may stand anywhere in the list.
    ASSERT_TRUE(waitUntil([&] {
        const QList<QJsonObject> posts = c().read(communityFeedProvider(QStringLiteral("local"))).posts;
        for (const QJsonObject& p : posts)
            if (p.value("content").toString() == QStringLiteral("Gambe distrutte oggi\n\n#forza"))
                return p.value("source_preview").toObject().value("type").toString() == QStringLiteral("workout");
        return false;
    }));

    // A plan alone, without a word or a picture, may be published: the gym feed shows it with its preview.
    QWidget* compose = visible<QWidget>(QStringLiteral("communityCompose"));
    ASSERT_TRUE(compose);
    QTest::mouseClick(compose, Qt::LeftButton, {}, compose->rect().center());
    CreatePostSheet* plan = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (plan = visible<CreatePostSheet>()) != nullptr; }));
    settle();
    EXPECT_FALSE(plan->publishButton()->isActive());
    platform::runDetached(plan->attach(QStringLiteral("workout")));
    KitPressable* source = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (source = visible<KitPressable>(QStringLiteral("attachSourceRow"))) != nullptr; }));
    source->activate();
    ASSERT_TRUE(waitUntil([&] { return plan->source().has_value(); }));
    EXPECT_TRUE(plan->publishButton()->isActive()) << "the plan is something to publish";
    const QString planId = plan->source()->id;
    // Counted afresh, since the first post is already on record.
    const int sent = backend.count(kPcPost, kPcPosts);
    // The audience menu of the first post has gone.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return visible<QWidget>(QStringLiteral("composeAudience-local")) == nullptr; }));
    // An entry left from the first menu would satisfy chooseAudience() and take its click, hence
    // the wait just before this press.
    plan->publishButton()->activate();
    ASSERT_TRUE(chooseAudience(QStringLiteral("local")));
    ASSERT_TRUE(backend.waitForRequests(kPcPost, kPcPosts, sent + 1));
    const QHash<QString, QStringList> alone = lastPostParts();
    EXPECT_EQ(alone.value("scope"), QStringList{"local"});
    EXPECT_EQ(alone.value("source_type"), QStringList{"workout"});
    EXPECT_EQ(alone.value("source_id"), QStringList{planId});
    // Accepts both an absent field and an empty one: a missing key gives an empty list, which
    // joins to an empty string.
    EXPECT_TRUE(alone.value("content").join(QString()).isEmpty()) << "no text was sent";
    EXPECT_FALSE(alone.contains("image_object_path") || alone.contains("video_object_path"));
    ASSERT_TRUE(waitUntil([&] { return visible<CreatePostSheet>() == nullptr; }));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        // The first row may be the same workout as in the first post, so the id alone is not
        // enough and the content must be empty too. Going through a variant lets the id be a
        // number or a string in the JSON.
        for (const QJsonObject& p : c().read(communityFeedProvider(QStringLiteral("local"))).posts)
            if (p.value("source_id").toVariant().toString() == planId && p.value("content").toString().isEmpty())
                return p.value("source_preview").toObject().value("type").toString() == QStringLiteral("workout");
        return false;
    }));
}

TEST_F(PostComposerTest, ARefusedPostKeepsEverythingAndAnUnverifiedEmailOpensItsSheet) {
    CreatePostSheet* sheet = openComposer(QStringLiteral("demo.client"), QStringLiteral("/home"), QStringLiteral("/community"));
    ASSERT_TRUE(sheet);
    sheet->body()->setFocus();
    QTest::keyClicks(sheet->body(), QStringLiteral("Allenamento di oggi"));
    // Refuses one request only. The reason is expected word for word in the banner.
    backend.script(kPcPost, kPcPosts, fake::Reply::detail(400, QStringLiteral("Contenuto non consentito")), 1);
    sheet->publishButton()->activate();
    ASSERT_TRUE(chooseAudience(QStringLiteral("local")));
    ASSERT_TRUE(waitUntil([&] { return sheet->errorText().has_value(); }));
    EXPECT_EQ(*sheet->errorText(), QStringLiteral("Contenuto non consentito"));
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("createPostError")));
    EXPECT_EQ(sheet->body()->toPlainText(), QStringLiteral("Allenamento di oggi"));
    // The composer must be out of its posting state, because the same sheet is published from
    // twice more.
    EXPECT_FALSE(sheet->posting());
    keep(QStringLiteral("client-post-refused"));
    // The mark lands at the end of the old text, which shows that the refusal left both the text
    // and the cursor in place.
    QTest::keyClicks(sheet->body(), QStringLiteral("!"));
    EXPECT_EQ(sheet->body()->toPlainText(), QStringLiteral("Allenamento di oggi!"));
    EXPECT_FALSE(sheet->errorText().has_value()) << "typing clears the banner: " << sheet->errorText().value_or(QString()).toStdString();

    // A 500 without a reason: the plain message; publishing again asks the audience again.
    backend.script(kPcPost, kPcPosts, fake::Reply::empty(500), 1);
    sheet->publishButton()->activate();
    ASSERT_TRUE(chooseAudience(QStringLiteral("global")));
    // An empty optional is not equal to any string, so the wait goes on until a message is set and
    // is this one.
    ASSERT_TRUE(waitUntil([&] { return sheet->errorText() == QStringLiteral("Errore nella pubblicazione"); }));
    // Refused requests are recorded as well, so the last one is the post that just failed, with
    // the newly chosen audience.
    EXPECT_EQ(lastPostParts().value("scope"), QStringList{"global"});

    // The account's state is changed along with the scripted answer, so that the demo backend
    // agrees with the refusal it gives.
    backend.gym().account(QStringLiteral("demo.client"))->emailVerified = false;
    backend.script(kPcPost, kPcPosts, fake::Reply::detail(403, QStringLiteral("email_not_verified")), 1);
    sheet->publishButton()->activate();
    ASSERT_TRUE(chooseAudience(QStringLiteral("local")));
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("emailVerificationBody")) != nullptr; }));
    // The reason here is a code and not a sentence for people; it has to lead to the sheet and
    // must not show up as a banner.
    EXPECT_FALSE(sheet->errorText().has_value()) << "no banner for an unverified e-mail";
    backend.gym().account(QStringLiteral("demo.client"))->emailVerified = true;
}

TEST_F(PostComposerTest, AVideoReplacesThePicturesPlaysInThePreviewAndIsSent) {
    CreatePostSheet* sheet = openComposer(QStringLiteral("demo.client"), QStringLiteral("/home"), QStringLiteral("/community"));
    ASSERT_TRUE(sheet);
    const QString photo = picture("panca.png", QColor(90, 160, 60));
    setFileDialogForTesting([photo](const FileDialogRequest&) { return QStringList{photo}; });
    // A picture goes in first, so that there is something for the video to replace.
    sheet->pickImages();
    ASSERT_EQ(sheet->images().size(), 1);
    const QString clip = dir.filePath(QStringLiteral("squat.mp4"));
    QFile out(clip);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The bytes come from the demo clip and not from filler text, because the preview has to open
    // the file and report a size.
    out.write(fake::demoExerciseClip(QStringLiteral("squat.mp4")));
    // Closing writes out what is still buffered; the composer opens the same file right after.
    out.close();
    setFileDialogForTesting([clip](const FileDialogRequest&) { return QStringList{clip}; });
    // Can be waited for, unlike attach(): the dialog's handler answers at once and no further
    // choice is needed.
    testsupport::run(sheet->pickVideo());
    ASSERT_TRUE(sheet->video().has_value());
    EXPECT_TRUE(sheet->images().isEmpty()) << "a video replaces the pictures";
    ASSERT_TRUE(sheet->previewPlayer());
    // The size is valid only once the player has read the clip, so this shows that the preview
    // really loaded it.
    ASSERT_TRUE(waitUntil([&] { return sheet->previewPlayer()->videoSize().isValid(); }));
    // Only the beginning is compared; what follows the dot is left open.
    EXPECT_TRUE(shownText(QStringLiteral("createPostVideoBadge")).startsWith(QStringLiteral("Video pronto · ")));
    keep(QStringLiteral("client-post-video"));
    sheet->publishButton()->activate();
    ASSERT_TRUE(chooseAudience(QStringLiteral("local")));
    // No count is needed, as this is the first post of the test.
    ASSERT_TRUE(backend.waitForRequests(kPcPost, kPcPosts));
    const QHash<QString, QStringList> parts = lastPostParts();
    EXPECT_EQ(parts.value("post_type"), QStringList{"video"});
    EXPECT_EQ(parts.value("video_object_path").size(), 1);
    // Absent, not empty: a video is enough to publish without text.
    EXPECT_FALSE(parts.contains("content")) << "no text, no content";
    ASSERT_TRUE(waitUntil([&] { return visible<CreatePostSheet>() == nullptr; }));
}

TEST_F(PostComposerTest, TheOwnerPostsAsTheGymWithoutAttachments) {
    CreatePostSheet* sheet = openComposer(QStringLiteral("demo.owner"), QStringLiteral("/owner"), QStringLiteral("/owner/community"));
    ASSERT_TRUE(sheet);
    // Workout, diet and split, which the client is offered, are missing for the owner.
    EXPECT_EQ(sheet->toolbarEntries(), (QStringList{"photo", "video", "poll", "emoji"}));
    sheet->body()->setFocus();
    QTest::keyClicks(sheet->body(), QStringLiteral("Sabato open day: porta un amico!"));
    keep(QStringLiteral("owner-post-composer"));
    sheet->publishButton()->activate();
    ASSERT_TRUE(chooseAudience(QStringLiteral("local")));
    ASSERT_TRUE(backend.waitForRequests(kPcPost, kPcPosts));
    // Form fields are text, so the flag arrives as the word "true".
    EXPECT_EQ(lastPostParts().value("posted_as_gym"), QStringList{"true"});
    ASSERT_TRUE(waitUntil([&] { return visible<CreatePostSheet>() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonObject& p : c().read(communityFeedProvider(QStringLiteral("local"))).posts)
            if (p.value("content").toString() == QStringLiteral("Sabato open day: porta un amico!"))
                return p.value("posted_as_gym").toBool();
        return false;
    }));
}

TEST_F(PostComposerTest, SuggestedTagsComeFromTheFeedOrFallBackToTheStandingFive) {
    // The composer's fallback, compared with capitals and order as they stand.
    const QStringList standing{"Allenamento", "Motivazione", "Forza", "Progressi", "Nutrizione"};
    const QString path = QStringLiteral("/api/community/hashtags/suggested");
    CreatePostSheet* sheet = openComposer(QStringLiteral("demo.client"), QStringLiteral("/home"), QStringLiteral("/community"));
    ASSERT_TRUE(sheet);
    // The demo's own tags, asked for the gym feed, eight at most.
    ASSERT_TRUE(waitUntil([&] { return !sheet->suggestedTags().isEmpty(); }));
    const fake::RecordedRequest asked = backend.requests(QStringLiteral("GET"), path).last();
    EXPECT_EQ(asked.queryValue(QStringLiteral("scope")), QStringLiteral("local"));
    EXPECT_EQ(asked.queryValue(QStringLiteral("limit")), QStringLiteral("8"));
    // Being filled is not enough, since the fallback is filled too; the tags must differ from it
    // to have come from the backend.
    EXPECT_NE(sheet->suggestedTags(), standing);
    EXPECT_LE(sheet->suggestedTags().size(), 8);
    struct Case {
        const char* name;
        fake::Reply reply;
    };
    // An empty answer and a failure must end the same way, with the five standing tags.
    const QList<Case> cases{{"nothing suggested", fake::Reply::json(QJsonArray())},
                            {"a failed request", fake::Reply::detail(500, QStringLiteral("giù"))}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Closes the composer of the round before, so that the lookup below cannot return it.
        closeOverlays();
        // Scripted before the composer opens, because opening it is what sends the request.
        backend.script("GET", path, tc.reply, 1);
        const int before = backend.count(QStringLiteral("GET"), path);
        QWidget* compose = visible<QWidget>(QStringLiteral("communityCompose"));
        ASSERT_TRUE(compose);
        QTest::mouseClick(compose, Qt::LeftButton, {}, compose->rect().center());
        ASSERT_TRUE(waitUntil([&] { return (sheet = visible<CreatePostSheet>()) != nullptr; }));
        // The count shows that this round's request was made, and the filled list that its answer
        // was dealt with; only then is the fallback compared.
        ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("GET"), path) > before && !sheet->suggestedTags().isEmpty(); }));
        EXPECT_EQ(sheet->suggestedTags(), standing);
    }
}

TEST_F(PostComposerTest, AUserOfNoGymIsOfferedTheGlobalTagsFromTheGymFeed) {
    const QString path = QStringLiteral("/api/community/hashtags/suggested");
    // The gyms are removed before signing in, so the session starts as that of a user without one.
    backend.gym().account(QStringLiteral("demo.client"))->gymIds.clear();
    const int before = backend.count(QStringLiteral("GET"), path);
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    app->router()->go(QStringLiteral("/community"));
    // The result of the wait is not used; the assertion after settling decides whether the feed is
    // there.
    waitUntilAdvancing(clock, [&] { return feed() != nullptr; });
    settle();
    ASSERT_TRUE(feed());
    QWidget* compose = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (compose = visible<QWidget>(QStringLiteral("communityCompose"))) != nullptr; }));
    QTest::mouseClick(compose, Qt::LeftButton, {}, compose->rect().center());
    CreatePostSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = visible<CreatePostSheet>()) != nullptr; }));
    // Tags may have been asked for earlier in the run, so only a request beyond the first count
    // will do.
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("GET"), path) > before && !sheet->suggestedTags().isEmpty(); }));
    const fake::RecordedRequest asked = backend.requests(QStringLiteral("GET"), path).last();
    // A gym's member gets "local" from the same feed, as the test above checks; without a gym the
    // scope has to switch to "global".
    EXPECT_EQ(asked.queryValue(QStringLiteral("scope")), QStringLiteral("global")) << "not the feed's own scope";
    EXPECT_EQ(asked.queryValue(QStringLiteral("limit")), QStringLiteral("8"));
}
