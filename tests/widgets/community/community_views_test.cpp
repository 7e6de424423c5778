// The community's views on a shown window over a program run against the
// demo backend: rich post text and its taps, the folding text, the image
// gallery and viewer, the event and promo blocks, the attached plan card,
// sharing a post's link, the pinned showcase's chips and tiles, the banner
// menu rules and what a video address may be.

#include "widgets/community/community_widgets_fixture.h"

#include "support/fake_demo_media.h"

#include "models/community_posts.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/client_data_providers.h"
#include "providers/community_providers.h"
#include "config/window_metrics.h"
#include "core/wall_clock.h"
#include "widgets/app_menu.h"
#include "widgets/app_scroll_behavior.h"
#include "widgets/overlay_host.h"
#include "screens/community/community_screen.h"
#include "screens/community/feed_tab.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/event_card.h"
#include "widgets/community/pinned_showcase.h"
#include "widgets/community/post_actions.h"
#include "widgets/community/post_media.h"
#include "widgets/community/promo_card.h"
#include "widgets/network_image.h"
#include "widgets/community/rich_post_text.h"
#include "widgets/community/source_preview_card.h"
#include "widgets/chat/plan_import_sheet.h"
#include "widgets/overlay_route.h"
#include "widgets/community/mention_autocomplete_field.h"
#include "support/test_util.h"
#include "platform/crash_reporting.h"
#include <functional>
#include "widgets/library/plan_share.h"
#include "widgets/community/post_video_tile.h"
#include "config/client_colors.h"
#include "utils/dead_image_urls.h"
#include "utils/emoji_image_cache.h"
#include "utils/emoji_text_style.h"
#include "utils/image_urls.h"

#include <QAccessible>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

namespace {

// Places community widgets on the fixture's window, works them through clicks, keys, wheel events
// or their own methods, and reads back their state, the toasts and the requests recorded by the
// demo backend. Replies can be scripted or held there, which lets a test look at a widget while a
// request is under way or after it failed. Waiting comes in two kinds: waitUntil for work that
// ends by itself, and moving the virtual clock for timers. Widgets and scripted replies share one
// window and one backend within a test, so several tests delete a widget before going on.
class CommunityViewsTest : public testsupport::CommunityWidgetsTest {
protected:
    QWidget* surface(const QString& name) {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->property("surfaceName").toString() == name) return w;
        return nullptr;
    }
    // Empties the overlay hosts directly and lets the window settle, so a test that opened sheets
    // can end with nothing left on top.
    void closeOverlays() {
        for (OverlayHost* host : window->findChildren<OverlayHost*>())
            for (QWidget* entry : host->entries()) host->remove(entry);
        settle();
    }
};

// Reads the program's clock, not the system's, so an expiry built from it lies at a known distance
// from what the widgets see, also after clock.advance().
QDateTime nowUtc() { return core::currentDateTimeUtc(); }

}  // namespace

TEST_F(CommunityViewsTest, RichTextLinksMentionsAndHashtagsAndKnowsWhoAMentionIs) {
    // Without a link or an emoji the label stays in plain text format, so nothing in the post can
    // be read as markup.
    auto* plain = place(new RichPostText(c(), QStringLiteral("Solo testo"), ui::TextStyle::of(14, 400)));
    EXPECT_EQ(plain->textFormat(), Qt::PlainText);
    EXPECT_EQ(plain->linkCount(), 0);
    // The key is in lower case while the post below writes @Marco_PT, so the lookup has to ignore
    // case to find this id.
    RichPostText::Mentions known{{QStringLiteral("marco_pt"), QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02")}};
    auto* rich = place(new RichPostText(c(), QStringLiteral("Grazie @Marco_PT e @nessuno_qui #legday <b>"),
                                        ui::TextStyle::of(14, 400), known));
    // Two mentions and one hashtag make the three links; a mention is a link before it is known
    // whether the person exists.
    EXPECT_EQ(rich->linkCount(), 3);
    EXPECT_TRUE(rich->text().contains(QStringLiteral("&lt;b&gt;"))) << "the text is escaped";
    // A mention in the post's map opens the profile without asking anyone (the page itself: the screen tests).
    rich->activate(QStringLiteral("mention:Marco_PT"));
    EXPECT_TRUE(testsupport::waitUntilQuiet());
    // Counts the user lookups recorded so far. The list of requests grows through the test, so the
    // same function gives 0 after the known mention and 1 after the unknown one.
    const auto lookups = [&] {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests())
            n += r.path.startsWith(QLatin1String("/api/client/user-by-username/"));
        return n;
    };
    // Read after the wait for quiet, so a lookup sent late would still have been counted.
    EXPECT_EQ(lookups(), 0);
    EXPECT_EQ(toastText(), QString());
    // One the backend does not know: the toast with the name as written.
    rich->activate(QStringLiteral("mention:nessuno_qui"));
    ASSERT_TRUE(waitToast(QStringLiteral("@nessuno_qui non trovato")));
    // The unknown name did cost a request: the toast follows the backend's answer, not a guess
    // from the map.
    EXPECT_EQ(lookups(), 1);
    // A hashtag runs the view's own action when it has one.
    QString tapped;
    rich->setHashtagAction([&](const QString& tag) { tapped = tag; });
    rich->activate(QStringLiteral("tag:legday"));
    // The action receives the tag without its # sign and without the tag: prefix of the link.
    EXPECT_EQ(tapped, QStringLiteral("legday"));
}

// Colour emoji in a post text are pictures of the shared emoji cache: drawn
// once, in colour, beside links that still work; a typed picture address is text.
TEST_F(CommunityViewsTest, PostTextDrawsItsEmojiFromTheSharedPictures) {
    // Without an emoji font there is no coloured flame to count, and the pixel checks below would
    // say nothing about the widget.
    ASSERT_TRUE(hasEmojiFont());
    const auto coloured = [](const QImage& image) {
        const QImage im = image.convertToFormat(QImage::Format_ARGB32);
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) {
                // A pixel counts when it is mostly opaque, clearly saturated, not too dark and
                // between red and yellow. QColor gives a hue of -1 to greys, which the lower bound
                // of 0 keeps out.
                const QColor px = QColor::fromRgba(im.pixel(x, y));
                n += px.alpha() > 128 && px.hsvSaturation() > 90 && px.value() > 60 && px.hue() >= 0 && px.hue() < 60;
            }
        return n;  // red to yellow: the flame, not the accent of a link
    };
    // Starts from an empty cache, so the count of misses at the end of the loop belongs to these
    // two texts.
    emoji_images::clear();
    struct Case {
        const char* name;
        QString text;
        int links;
    };
    const Case cases[] = {
        {"plain text with an emoji", QStringLiteral("Gambe distrutte oggi 🔥"), 0},
        {"hashtag and emoji", QStringLiteral("Gambe distrutte 🔥 #legday"), 1},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        auto* text = place(new RichPostText(c(), cs.text, ui::TextStyle::of(14, 400, ClientColors::textPrimary())));
        // An emoji is enough to switch to rich text, even in the first case with 0 links, because
        // it is drawn as an inline picture.
        EXPECT_EQ(text->textFormat(), Qt::RichText);
        EXPECT_EQ(text->linkCount(), cs.links);
        const QImage first = text->grab().toImage();
        EXPECT_GT(coloured(first), 20) << "the flame is not drawn in colour";
        // Taken after the first grab, which has to draw the emoji; the second grab must find it in
        // the cache and leave this number alone.
        const qint64 misses = emoji_images::stats().misses;
        text->grab();
        EXPECT_EQ(emoji_images::stats().misses, misses) << "a repaint drew the emoji again";
        delete text;
    }
    // Both texts use the flame at 14 px. The picture outlives the first label, which was deleted,
    // because it belongs to the cache.
    EXPECT_EQ(emoji_images::stats().misses, 1) << "one emoji, one size: drawn once for both texts";
    // Someone typing the pictures' address gets it shown as written, nothing loaded.
    auto* typed = place(new RichPostText(c(), QStringLiteral("<img src=\"movara-emoji:1f525/14\"> 💪"),
                                         ui::TextStyle::of(14, 400)));
    // What was typed is escaped before the widget adds its own markup, so the typed tag shows as
    // letters, quotes included.
    EXPECT_TRUE(typed->text().startsWith(QStringLiteral("&lt;img src=&quot;movara-emoji:1f525/14&quot;&gt;")));
    // The one real picture tag is that of the typed emoji; a second would mean that the typed
    // address had become a picture.
    EXPECT_EQ(typed->text().count(QStringLiteral("<img ")), 1);
}

TEST_F(CommunityViewsTest, LongTextFoldsAndUnfoldsAndShortTextHasNoLink) {
    // Seven characters times 60 is 420, and trimming the last blank leaves 419, well over the 280
    // that the last case shows whole.
    const QString longText = QStringLiteral("parola ").repeated(60).trimmed();
    auto* folded = place(new ExpandableContent(c(), longText, ui::TextStyle::of(15, 400), std::nullopt));
    EXPECT_TRUE(folded->hasToggle());
    EXPECT_TRUE(folded->shownText().endsWith(QStringLiteral("…")));
    auto* toggle = folded->findChild<QLabel*>(QStringLiteral("expandableToggle"));
    EXPECT_EQ(toggle->text(), QStringLiteral("Mostra altro"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(folded->expanded());
    // Unfolding brings back the full string, not the shortened one with its ellipsis removed.
    EXPECT_EQ(folded->shownText(), longText);
    EXPECT_EQ(toggle->text(), QStringLiteral("Mostra meno"));
    // Exactly 280 characters still fit, so the limit itself counts as short.
    auto* whole = place(new ExpandableContent(c(), QStringLiteral("x").repeated(280), ui::TextStyle::of(15, 400), std::nullopt));
    EXPECT_FALSE(whole->hasToggle());
}

TEST_F(CommunityViewsTest, TheGalleryCountsItsPicturesAndTheViewerOpensOnTheSameOne) {
    QList<posts::PostImage> five;
    for (int i = 0; i < 5; ++i) five.append(posts::PostImage{QStringLiteral("/media/demo/feed-g%1.jpg").arg(i), std::nullopt});
    auto* one = place(new PostImageGallery(five.mid(0, 1), 360));
    EXPECT_EQ(one->counterText(), QString()) << "one picture: no counter";
    // The counter label is absent from the gallery, not just empty or hidden.
    EXPECT_EQ(one->findChild<QLabel*>(QStringLiteral("mediaCounter")), nullptr);
    auto* gallery = place(new PostImageGallery(five, 360));
    EXPECT_EQ(gallery->counterText(), QStringLiteral("1/5"));
    gallery->setCurrentIndex(2);
    EXPECT_EQ(gallery->counterText(), QStringLiteral("3/5"));
    gallery->setCurrentIndex(9);
    // An index past the end stops at the last picture: 9 among five becomes 4, with no wrap to the
    // start.
    EXPECT_EQ(gallery->currentIndex(), 4);
    gallery->setCurrentIndex(2);
    QTest::mouseClick(gallery, Qt::LeftButton);
    ImageLightbox* viewer = nullptr;
    // The viewer opens through an overlay and may come after the click, so the wait asks for it to
    // exist and be visible before its index is read.
    ASSERT_TRUE(waitUntil([&] { return (viewer = window->findChild<ImageLightbox*>()) != nullptr && viewer->isVisible(); }));
    EXPECT_EQ(viewer->currentIndex(), 2);
    EXPECT_EQ(viewer->counterText(), QStringLiteral("3/5"));
    // Paging in the viewer leaves the gallery where it was; zoom stays between 1 and 4.
    QTest::keyClick(viewer, Qt::Key_Right);
    // The viewer starts from the gallery's index but keeps its own from then on: 3 here, while the
    // gallery stays on 2.
    EXPECT_EQ(viewer->currentIndex(), 3);
    EXPECT_EQ(gallery->currentIndex(), 2);
    viewer->setZoom(9);
    EXPECT_DOUBLE_EQ(viewer->zoom(), 4.0);
    viewer->setZoom(0.2);
    EXPECT_DOUBLE_EQ(viewer->zoom(), 1.0);
    QTest::keyClick(viewer, Qt::Key_Escape);
    // Escape must remove the viewer from the window altogether; one that was merely hidden would
    // still be found as a child.
    ASSERT_TRUE(waitUntil([&] { return window->findChild<ImageLightbox*>() == nullptr; }));
}

// On the post page the gallery is as high as its width and the first
// picture's shape ask (4:3 until it shows), between 200 and 520; in cards it
// stays 360 whatever the width.
TEST_F(CommunityViewsTest, ThePostPageGalleryFollowsItsWidthAndThePictureShape) {
    const struct {
        const char* picture;
        int width;
        int before;  // the height before the picture shows
        int after;   // and once it shows
    } cases[] = {
        {"feed-g0.jpg", 600, 450, 450},        // 4:3
        {"feed-g0.jpg", 300, 225, 225},
        {"feed-g0.jpg", 150, 200, 200},        // never below 200
        {"physique-front.jpg", 600, 450, 520},  // 3:4 is taken as 4:5: 750, at most 520
        {"physique-front.jpg", 320, 240, 400},
    };
    // The height is the width times the shape, brought into the limits afterwards: 150 wide at 4:3
    // asks for 112 and is raised to 200, while 320 wide at 4:5 asks for 400 and is kept.
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.picture) + " at " + std::to_string(k.width));
        const QList<posts::PostImage> images{posts::PostImage{fake::demoMediaPath(QString::fromLatin1(k.picture)), std::nullopt}};
        auto* gallery = place(new PostImageGallery(images, 520));
        // This call turns on the height that follows the width; the last gallery of this test
        // leaves it out and keeps 360.
        gallery->followWidth();
        ASSERT_TRUE(gallery->hasHeightForWidth());
        auto* picture = gallery->findChild<NetImage*>(QStringLiteral("postImage"));
        ASSERT_TRUE(picture);
        // The same file serves several cases, so a picture may already be showing at this point.
        // The height before it shows can be checked just when it is not.
        if (picture->shown() != NetImage::Shown::image) { EXPECT_EQ(gallery->heightForWidth(k.width), k.before); }
        ASSERT_TRUE(waitUntil([&] { return picture->shown() == NetImage::Shown::image; }));
        EXPECT_EQ(gallery->heightForWidth(k.width), k.after);
        // In a column the layout gives it that height.
        QWidget column;
        auto* box = new QVBoxLayout(&column);
        box->setContentsMargins(0, 0, 0, 0);
        gallery->setParent(&column);
        box->addWidget(gallery);
        // The stretch takes what is left of the 900 px, so the gallery gets the height it asks for
        // and is not pulled to fill the column.
        box->addStretch(1);
        column.resize(k.width, 900);
        column.show();
        // Makes the layout place its items now, so the height read next is the one the layout
        // gave.
        box->activate();
        EXPECT_EQ(gallery->height(), k.after);
        // The column has become the gallery's parent. Deleting the child first takes it off the
        // parent's list, so the column's own end does not delete it again.
        delete gallery;
    }
    auto* card = place(new PostImageGallery({posts::PostImage{fake::demoMediaPath(QStringLiteral("feed-g1.jpg")), std::nullopt}}, 360));
    EXPECT_FALSE(card->hasHeightForWidth());
    // Asks for 900 by 700; the width may change, but the height is fixed at 360 and stays there.
    card->resize(900, 700);
    EXPECT_EQ(card->height(), 360);
}

TEST_F(CommunityViewsTest, EventBlocksSayWhoCanStillJoin) {
    // Counted from the program's clock, so the event lies in the future whatever date that clock
    // starts from.
    const QString tomorrow = core::currentDate().addDays(1).toString(Qt::ISODate);
    // The label and the active state are separate. A full event still has a working button for
    // someone taking part, and without an action the label stays Partecipa while the button is
    // inactive.
    const struct Case {
        const char* what;
        QJsonObject post;
        bool action;
        QString label;
        bool active;
        QString participants;
        QString countdown;
    } cases[] = {
        {"open", QJsonObject{{"post_type", "event"}, {"event_date", tomorrow}, {"participant_count", 3}, {"max_participants", 10}}, true,
         "Partecipa", true, "3/10 partecipanti", ""},
        {"full", QJsonObject{{"post_type", "event"}, {"event_date", tomorrow}, {"participant_count", 10}, {"max_participants", 10}}, true,
         "Completo", false, "10/10 partecipanti", ""},
        {"full, taking part", QJsonObject{{"post_type", "event"}, {"event_date", tomorrow}, {"participant_count", 10},
                                          {"max_participants", 10}, {"is_participating", true}},
         true, "Partecipo", true, "10/10 partecipanti", ""},
        {"no date: ended", QJsonObject{{"post_type", "event"}, {"participant_count", 4}}, true, "Concluso", false, "4 partecipanti", ""},
        {"unreadable date, not expired", QJsonObject{{"post_type", "event"}, {"event_date", "sabato"}}, true, "Partecipa", true,
         "0 partecipanti", ""},
        {"no action given", QJsonObject{{"post_type", "event"}, {"event_date", tomorrow}}, false, "Partecipa", false, "0 partecipanti", ""},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // An empty function stands for a card without an action, which is how the last case gets
        // its inactive button.
        auto* card = place(new EventQuestCard(tc.post, QStringLiteral("local"), tc.action ? std::function<void()>([] {}) : nullptr));
        EXPECT_EQ(card->buttonLabel(), tc.label);
        EXPECT_EQ(card->buttonActive(), tc.active);
        EXPECT_EQ(card->participantText(), tc.participants);
        EXPECT_EQ(card->countdownText(), tc.countdown);
        delete card;
    }
    // The last ten minutes count down; red from two minutes.
    const QDateTime soon = core::currentDateTime().addSecs(600);
    QJsonObject inTen{{"post_type", "event"}, {"event_date", soon.date().toString(Qt::ISODate)},
                      {"event_time", soon.time().toString(QStringLiteral("HH:mm:ss"))}};
    auto* counting = place(new EventQuestCard(inTen, QStringLiteral("local"), [] {}));
    EXPECT_EQ(counting->countdownText(), QStringLiteral("10:00"));
    clock.advance(1000);
    // Handing over the same post makes the card work out its state again from the clock, which is
    // now one second further on.
    counting->setPost(inTen);
    EXPECT_EQ(counting->countdownText(), QStringLiteral("09:59"));
    // A challenge: no participants, no button, its deadline and reward.
    auto* quest = place(new EventQuestCard(QJsonObject{{"post_type", "quest"}, {"event_title", "Sfida squat"},
                                                       {"quest_deadline", "2026-02-01"}, {"quest_xp_reward", 250}},
                                           QStringLiteral("local"), [] {}));
    EXPECT_EQ(quest->findChild<QWidget*>(QStringLiteral("participateButton")), nullptr);
    EXPECT_EQ(quest->findChild<QLabel*>(QStringLiteral("eventXp"))->text(), QStringLiteral("+250 XP"));
}

TEST_F(CommunityViewsTest, APromotionShowsItsTimeLeftAndLeadsToItsAuthor) {
    // Taken once and used both for the expiries and for the urgency check, so the limit is exact:
    // 23h 59min left is urgent, a full 24 hours is not.
    const QDateTime now = nowUtc();
    const struct Case {
        const char* what;
        QJsonObject post;
        QString title, body;
        bool pill;
        QString label;
        bool urgent;
    } cases[] = {
        {"a gym's", QJsonObject{{"post_type", "promo"}, {"content", "Trimestrale -30%\n\nSolo questa settimana"}, {"posted_as_gym", true},
                                {"expires_at", now.addSecs(3 * 86400).toString(Qt::ISODate)}},
         "Trimestrale -30%", "Solo questa settimana", true, "Vedi abbonamenti", false},
        {"a trainer's", QJsonObject{{"post_type", "promo"}, {"content", "Pacchetto\n \n"}, {"author_role", "trainer"},
                                    {"expires_at", now.addSecs(23 * 3600 + 59 * 60).toString(Qt::ISODate)}},
         "Pacchetto", "", true, "Vedi offerte", true},
        {"its own label", QJsonObject{{"post_type", "promo"}, {"content", "Prova"}, {"author_role", "gym"}, {"banner_cta_label", " Prenota "}},
         "Prova", "", true, "Prenota", false},
        {"a client's", QJsonObject{{"post_type", "promo"}, {"content", "Vendo bici"}, {"author_role", "client"}}, "Vendo bici", "", false,
         "", false},
        {"exactly a day left", QJsonObject{{"post_type", "promo"}, {"content", "X"}, {"expires_at", now.addSecs(86400).toString(Qt::ISODate)}},
         "X", "", false, "", false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // The first line is the title and the rest, trimmed, the body: the trainer's text has just
        // blank lines after its title, so its body is empty.
        EXPECT_EQ(PromoCard::titleOf(tc.post), tc.title);
        EXPECT_EQ(PromoCard::bodyOf(tc.post), tc.body);
        // The call to action depends on who wrote the post: a gym's or a trainer's has one, a
        // client's or one without an author role does not.
        EXPECT_EQ(PromoCard::showsCallToAction(tc.post), tc.pill);
        // A post's own label is trimmed and goes before the one chosen from the role. Without a
        // pill the label is not asked for.
        if (tc.pill) { EXPECT_EQ(PromoCard::callToActionLabel(tc.post), tc.label); }
        EXPECT_EQ(PromoCard::urgent(tc.post, now), tc.urgent);
    }
    auto* card = place(new PromoCard(c(), cases[0].post));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("promoExpiry"))->text(), QStringLiteral("Scade fra 3g"));
    // An expired one has no expiry line.
    auto* expired = place(new PromoCard(c(), QJsonObject{{"post_type", "promo"}, {"content", "Fine"},
                                                          {"expires_at", now.addSecs(-60).toString(Qt::ISODate)}}));
    // The label is missing altogether once the time is over, so the card keeps no empty line for
    // it.
    EXPECT_EQ(expired->findChild<QLabel*>(QStringLiteral("promoExpiry")), nullptr);

}

TEST_F(CommunityViewsTest, AnAttachedPlanSavesOnceAndExplainsAFailedSave) {
    const QJsonObject workout{{"type", "workout"}, {"title", ""}, {"subtitle", "5 esercizi"}, {"icon", "fitness_center"}};
    auto* card = place(new SourcePreviewCard(c(), QStringLiteral("p-134"), workout));
    EXPECT_EQ(card->shownText(), QStringLiteral("workout  ·  5 esercizi")) << "no title: the kind's word";
    auto* diet = place(new SourcePreviewCard(c(), QStringLiteral("p-136"), posts::fallbackPreview(QStringLiteral("diet"))));
    EXPECT_EQ(diet->type(), QStringLiteral("diet"));
    // A known kind is named in the toast; the word piano is not one of them and gets the general
    // text.
    EXPECT_EQ(SourcePreviewCard::savedToastText(QStringLiteral("split")), QStringLiteral("Split salvato nei tuoi piani"));
    EXPECT_EQ(SourcePreviewCard::savedToastText(QStringLiteral("piano")), QStringLiteral("Salvato"));
    // Opening the copy needs the kind's own object in the reply: a workout without it is refused
    // and a split with even an empty one is accepted. A diet is refused although its object is
    // there.
    EXPECT_FALSE(SourcePreviewCard::canOpenCopy(QJsonObject{{"type", "workout"}}));
    EXPECT_FALSE(SourcePreviewCard::canOpenCopy(QJsonObject{{"type", "diet"}, {"diet", QJsonObject()}}));
    EXPECT_TRUE(SourcePreviewCard::canOpenCopy(QJsonObject{{"type", "split"}, {"split", QJsonObject()}}));
    // The save: one request even when tapped twice.
    backend.setAnswersHeld(true, QStringLiteral("/api/community/posts/p-134/save-to-my-plans"));
    // With the answer held, the first save cannot finish before the second call comes, so the
    // second meets a card that is still saving.
    card->save();
    card->save();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; }));
    EXPECT_TRUE(card->saving());
    // Ending the hold covers later requests; the one already waiting needs releaseHeld() to get
    // its answer.
    backend.setAnswersHeld(false, QStringLiteral("/api/community/posts/p-134/save-to-my-plans"));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return card->saved(); }));
    // Counted after the save has finished, so a second request sent late by the other tap would
    // show as well.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/community/posts/p-134/save-to-my-plans")), 1);
    EXPECT_TRUE(waitToast(QStringLiteral("Workout salvato nei tuoi piani")));
    // Failures: the server's reason, the status, or the error itself.
    const struct {
        // A detail that is a string is shown as it is. A list is no text for a person, so the
        // status is named instead, and a dropped connection has no status, hence the question
        // mark.
        fake::Reply reply;
        QString text;
    } failures[] = {
        {fake::Reply::detail(409, QStringLiteral("Hai già questo piano")), "Hai già questo piano"},
        {fake::Reply::json(QJsonObject{{"detail", QJsonArray{"x"}}}, 422), "Salvataggio fallito (HTTP 422)"},
        {fake::Reply::dropped(), "Salvataggio fallito (HTTP ?)"},
    };
    for (const auto& f : failures) {
        // The final 1 limits the script to one request, so a reply is not left over for the next
        // case.
        backend.script(QStringLiteral("POST"), QStringLiteral("/api/community/posts/p-136/save-to-my-plans"), f.reply, 1);
        auto* other = place(new SourcePreviewCard(c(), QStringLiteral("p-136"), QJsonObject{{"type", "other"}, {"title", "Guida"}}));
        testsupport::run(other->openPreview());  // another kind saves on a tap of the pill
        EXPECT_EQ(toastText(), f.text);
        EXPECT_FALSE(other->saved());
        // After a failure the card is neither saved nor saving, which leaves it ready for another
        // try.
        EXPECT_FALSE(other->saving());
        delete other;
    }
}

TEST_F(CommunityViewsTest, SharingALinkRecordsItsChannelAndAPostWithoutOneSaysSo) {
    const QJsonObject post{{"id", "p-104"}, {"share_url", "https://movara.app/p/p-104"}};
    // Copying is recorded under its own channel, while WhatsApp and email share the same one.
    EXPECT_EQ(post_actions::shareChannelFor(QStringLiteral("copy")), QStringLiteral("copy_link"));
    EXPECT_EQ(post_actions::shareChannelFor(QStringLiteral("whatsapp")), QStringLiteral("share_sheet"));
    EXPECT_EQ(post_actions::shareChannelFor(QStringLiteral("email")), QStringLiteral("share_sheet"));
    const std::shared_ptr<ClientService> service = c().read(clientServiceProvider);
    testsupport::run(post_actions::recordShare(service, post, QStringLiteral("copy_link")));
    ASSERT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/community/posts/p-104/share")), 1);
    // Comparing the whole object also shows that nothing besides the channel is sent.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/community/posts/p-104/share")).last().jsonObject(),
              (QJsonObject{{"channel", "copy_link"}}));
    // Without a service or an id nothing is recorded; a refusal is never reported.
    testsupport::run(post_actions::recordShare(nullptr, post, QStringLiteral("copy_link")));
    // The post has a link but no id, so there is no address under which the share could be
    // recorded.
    testsupport::run(post_actions::recordShare(service, QJsonObject{{"share_url", "x"}}, QStringLiteral("copy_link")));
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/community/posts/p-104/share"), fake::Reply::detail(500, QStringLiteral("x")), 1);
    EXPECT_NO_THROW(testsupport::run(post_actions::recordShare(service, post, QStringLiteral("share_sheet"))));
    // The first share and the one answered with 500 make two; the calls without a service or an id
    // sent nothing.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/community/posts/p-104/share")), 2);
    // A link of blanks is no link.
    testsupport::run(post_actions::sharePost(window.get(), QJsonObject{{"id", "p-110"}, {"share_url", "   "}}, service));
    EXPECT_EQ(toastText(), QStringLiteral("Link non disponibile"));
    // The menu of a managed post: statistics, a divider, deletion.
    const QList<AppMenuEntry> items = post_actions::postOptionsItems();
    // Three entries with the divider in the middle, which is why the deletion is read at index 2.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).value.toString(), QStringLiteral("insights"));
    EXPECT_EQ(items.at(2).value.toString(), QStringLiteral("delete"));
}

TEST_F(CommunityViewsTest, TheChipRowScrollsByTouchAndTrackpadButNeverByAMouseDrag) {
    AppScrollBehavior::install();
    PinnedShowcaseConfig config;
    config.posts = {QJsonObject{{"id", "p"}, {"post_type", "promo"}}, QJsonObject{{"id", "n"}, {"content", "Orari"}}};
    auto* showcase = place(new PinnedShowcase(config));
    showcase->setFixedWidth(150);  // narrower than its four chips
    QCoreApplication::processEvents();
    QScrollArea* row = showcase->chipRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->height(), px(48));
    QScrollBar* bar = row->horizontalScrollBar();
    // If the chips fitted into the row there would be nothing to scroll, and the check that a
    // mouse leaves the bar at 0 would pass for the wrong reason.
    ASSERT_GT(bar->maximum(), 0);
    const QList<QWidget*> chips = row->findChildren<QWidget*>(QStringLiteral("showcaseChip"));
    ASSERT_EQ(chips.size(), 4);
    QWidget* first = chips.first();
    // Worked out once, with the bar still at its start. The drags follow this fixed path on the
    // screen while the chip itself moves with the row.
    const QPoint from = first->mapToGlobal(first->rect().center());
    // One drag of the left button from the first chip to the left, by the given device.
    const auto drag = [&](const QPointingDevice* device) {
        const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
            // The chip shifts under the pointer as the row scrolls, so its local position has to
            // be worked out afresh for each event; a local point kept from the start would make
            // the drag drift.
            const QPointF local = first->mapFromGlobal(global);
            QMouseEvent e(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier, device);
            QApplication::sendEvent(first, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Six moves of 12 px bring the pointer 72 px to the left, in steps like those of a real
        // hand, and the release comes at the same point.
        for (int i = 1; i <= 6; ++i) send(QEvent::MouseMove, from - QPoint(12 * i, 0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from - QPoint(72, 0), Qt::NoButton);
        QCoreApplication::processEvents();
    };
    struct Case {
        const char* name;
        const QPointingDevice* device;
        bool scrolls;
    };
    // The test owns the two made devices, and the cases below hold plain pointers to them, so both
    // must live until the loop is over.
    const std::unique_ptr<QPointingDevice> finger(QTest::createTouchDevice());
    const std::unique_ptr<QPointingDevice> pen(QTest::createTouchDevice(QInputDevice::DeviceType::Stylus));
    const QList<Case> cases{{"a mouse", QPointingDevice::primaryPointingDevice(), false},
                            {"a finger", finger.get(), true},
                            {"a pen", pen.get(), true}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Checks the test's own setup: the case that must not scroll is the one whose device
        // reports itself as a mouse.
        ASSERT_EQ(tc.device->type() == QInputDevice::DeviceType::Mouse, !tc.scrolls);
        bar->setValue(0);
        drag(tc.device);
        // More than 24 of the 72 px is enough. The rest leaves room for the distance spent on
        // recognising the drag and for the end of the row.
        if (tc.scrolls)
            EXPECT_GT(bar->value(), 24) << "the row follows the drag";
        else
            EXPECT_EQ(bar->value(), 0);
        // Press and release both went to the same chip, which would choose its category if a drag
        // were taken for a tap.
        EXPECT_FALSE(showcase->selected().has_value()) << "a drag is no tap";
    }
    // A trackpad's sideways swipe moves it; an upright wheel is left to the feed.
    const auto wheel = [&](QPoint pixels) {
        const QPointF at = row->viewport()->rect().center();
        // Carries both kinds of distance: 30 px give an angle of 120, one ordinary wheel step, so
        // the result does not depend on which of the two the row reads.
        QWheelEvent e(at, row->viewport()->mapToGlobal(at), pixels, pixels * 4, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(row->viewport(), &e);
        QCoreApplication::processEvents();
    };
    // Starting from the middle leaves room on both sides, so a bar that stays put was left alone
    // and did not merely reach its end.
    bar->setValue(bar->maximum() / 2);
    const int middle = bar->value();
    wheel(QPoint(0, -30));
    EXPECT_EQ(bar->value(), middle);
    wheel(QPoint(-30, 0));
    EXPECT_NE(bar->value(), middle);
    // A plain mouse click on a chip still chooses it.
    QWidget* promo = chips.at(1);
    bar->setValue(0);
    // The same button that must not drag still has to work as a click, so ignoring the mouse
    // altogether would fail here.
    QTest::mouseClick(promo, Qt::LeftButton, {}, promo->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(showcase->selected(), community_rules::PinnedCategory::promo);
}

TEST_F(CommunityViewsTest, TheShowcaseOffersItsChipsAndSaysWhenACategoryIsEmpty) {
    const QDateTime now = nowUtc();
    PinnedShowcaseConfig config;
    config.posts = {QJsonObject{{"id", "q"}, {"post_type", "quest"}},
                    QJsonObject{{"id", "old"}, {"post_type", "promo"}, {"expires_at", now.addSecs(-10).toString(Qt::ISODate)}},
                    QJsonObject{{"id", "e"}, {"post_type", "event"}, {"content", "Open day"}, {"event_date", "2026-04-11"}},
                    QJsonObject{{"id", "n"}, {"content", "Orari\nChiusi domenica"}, {"expires_at", now.addSecs(600).toString(Qt::ISODate)}}};
    QStringList opened;
    config.onOpenPost = [&](const QJsonObject& p) { opened << posts::postId(p); };
    auto* showcase = place(new PinnedShowcase(config));
    // Of the four posts the challenge and the promotion that expired 10 s ago drop out, which
    // leaves the event and the news.
    EXPECT_EQ(showcase->visiblePosts().size(), 2) << "expired posts and challenges never show";
    EXPECT_TRUE(showcase->refreshTimerRunning()) << "a post has an expiry";
    QStringList chips;
    for (QWidget* chip : showcase->findChildren<QWidget*>(QStringLiteral("showcaseChip"))) chips << chip->property("chipLabel").toString();
    // The chips are fixed and do not follow the posts: Promo is offered although its one post has
    // expired.
    EXPECT_EQ(chips, (QStringList{"Tutti", "Promo", "Eventi", "News"}));
    showcase->choose(community_rules::PinnedCategory::promo);
    // A chosen category without posts gives a sentence with the chip's name instead of an empty
    // space.
    EXPECT_EQ(showcase->emptyText(), QStringLiteral("Nessun contenuto in “Promo”"));
    showcase->choose(community_rules::PinnedCategory::event);
    ASSERT_EQ(showcase->tiles().size(), 1);
    QTest::mouseClick(showcase->tiles().first(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("e")});
    // A screen reader finds the tile as a button named by its texts and opens it the same way.
    QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(showcase->tiles().first());
    ASSERT_TRUE(tile && tile->actionInterface());
    EXPECT_EQ(tile->role(), QAccessible::Button);
    EXPECT_TRUE(tile->text(QAccessible::Name).contains(QStringLiteral("Open day"))) << tile->text(QAccessible::Name).toStdString();
    // The action is looked for by name before it is used, since a role of button alone would not
    // let a screen reader press the tile.
    ASSERT_TRUE(tile->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press may be delivered after doAction() returns, so the second opening is waited for.
    EXPECT_TRUE(testsupport::waitUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened.last(), QStringLiteral("e"));
    // Choosing the category that is already chosen clears the choice, and the tiles go with it.
    showcase->choose(community_rules::PinnedCategory::event);
    EXPECT_FALSE(showcase->selected().has_value());
    EXPECT_TRUE(showcase->tiles().isEmpty());
    // When the expiring post is over, the 60 s redraw drops its tile.
    showcase->choose(community_rules::PinnedCategory::all);
    ASSERT_EQ(showcase->tiles().size(), 2);
    // The news expires 600 s after the start, so 540 s leave it one more minute.
    clock.advance(540 * 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(showcase->tiles().size(), 2) << "still 60 s to go";
    clock.advance(120 * 1000);
    QCoreApplication::processEvents();
    // 660 s have passed, 60 past the expiry, so a redraw has come since then. The event has no
    // expiry and is the tile that stays.
    EXPECT_EQ(showcase->tiles().size(), 1);
    // Nothing at all: an empty showcase.
    PinnedShowcaseConfig empty;
    empty.posts = {QJsonObject{{"post_type", "quest"}}};
    // Posts were given, but a challenge does not count for the showcase, so it is as empty as one
    // without posts.
    EXPECT_TRUE(place(new PinnedShowcase(empty))->isEmptyShowcase());
    PinnedShowcaseConfig gymOnly;
    gymOnly.gym = QJsonObject{{"name", "Movara"}};
    // A gym's name is enough to give the showcase something to show, even without posts.
    EXPECT_FALSE(place(new PinnedShowcase(gymOnly))->isEmptyShowcase());
}

TEST_F(CommunityViewsTest, TheBannerMenuFollowsTheRoleAndTheVideoAddressIsChecked) {
    // The banner was written by u-marco, so the two trainer cases differ just in whether their
    // user id matches its author.
    const QJsonObject marcos{{"id", "b1"}, {"author_id", "u-marco"}};
    StaffPermissions communityView = StaffPermissions::none();
    // Starts from no rights and adds the lowest useful one, which lets a staff member see the
    // community but change nothing.
    communityView.levels.set(QStringLiteral("community"), StaffLevel::view);
    StaffPermissions unavailable = StaffPermissions::none();
    unavailable.unavailable = true;
    const struct {
        const char* name;
        const char* role;
        const char* user;
        StaffPermissions rights;
        // Whether this one banner may be managed. It is not the same as creating: another trainer
        // may write a banner but not touch this one.
        bool may;
        // The entries follow from the role alone, so a staff member without rights still has a
        // list here; whether the banner may be managed is the separate answer above.
        QStringList values;
        bool creates;  // the banner composer is offered
    } cases[] = {
        {"the owner", "owner", "u-owner", StaffPermissions::all(), true, {"edit", "unpin", "delete"}, true},
        {"a staff community editor", "staff", "u-staff", StaffPermissions::all(), true, {"edit", "unpin", "delete"}, true},
        {"a staff member who only sees the community", "staff", "u-staff", communityView, false, {"edit", "unpin", "delete"}, false},
        {"a staff member whose rights failed to load", "staff", "u-staff", unavailable, false, {"edit", "unpin", "delete"}, false},
        {"a staff member whose rights are loading", "staff", "u-staff", StaffPermissions::none(), false, {"edit", "unpin", "delete"}, false},
        {"the trainer who wrote it", "trainer", "u-marco", StaffPermissions::all(), true, {"edit", "delete"}, true},
        {"another trainer", "trainer", "u-other", StaffPermissions::all(), false, {"edit", "delete"}, true},
        {"a client", "client", "u-client", StaffPermissions::all(), false, {"edit", "delete"}, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(FeedTab::mayManageBanner(QString::fromLatin1(tc.role), QString::fromLatin1(tc.user), marcos, tc.rights), tc.may);
        EXPECT_EQ(FeedTab::bannerMenuValues(QString::fromLatin1(tc.role)), tc.values);
        EXPECT_EQ(CommunityScreen::canCreateBanner(QString::fromLatin1(tc.role), tc.rights), tc.creates);
    }
    // Only http(s) and the backend's own paths play.
    EXPECT_TRUE(isPlayableVideoUrl(QStringLiteral("/media/demo/reel-hiit.mp4")));
    EXPECT_TRUE(isPlayableVideoUrl(QStringLiteral("https://cdn.example.com/v.mp4")));
    EXPECT_FALSE(isPlayableVideoUrl(QStringLiteral("file:///etc/passwd")));
    // Begins with a slash like the backend's own paths, but two slashes name another host, so
    // testing the first character would not be enough.
    EXPECT_FALSE(isPlayableVideoUrl(QStringLiteral("//evil.example.com/v.mp4")));
    // The drive letter reads like an address scheme, which is neither http nor https.
    EXPECT_FALSE(isPlayableVideoUrl(QStringLiteral("C:\\video.mp4")));
    EXPECT_FALSE(isPlayableVideoUrl(QStringLiteral("ftp://x/v.mp4")));
    EXPECT_FALSE(isPlayableVideoUrl(QString()));
}

TEST_F(CommunityViewsTest, AClientWithoutAGymIsAskedToJoinOneOnTheGymFeedOnly) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                   fake::Reply::json(QJsonObject{{"profile", QJsonObject{{"name", "Giulia Rossi"}}}, {"progress", QJsonObject()}}));
    // Client data read earlier would still name a gym, so it is dropped to make the provider ask
    // again and get the scripted profile.
    c().invalidate(clientDataProvider);
    // Both tabs live side by side on the same client data, so the different views can come just
    // from the feed they are for.
    auto* local = place(new FeedTab(c(), QStringLiteral("local"), {}));
    auto* global = place(new FeedTab(c(), QStringLiteral("global"), {}));
    // The views depend on loads and on timers, so the clock is moved while waiting, and both tabs
    // must have arrived before either is examined.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return local->shownView() == QLatin1String("join") && global->shownView() == QLatin1String("list");
    }));
    EXPECT_TRUE(local->findChild<QWidget*>(QStringLiteral("joinGymPrompt")));
    EXPECT_FALSE(global->showcaseVisible()) << "the global feed never shows the showcase";
    delete local;
    delete global;
    // This reply was scripted without a count, so it would go on answering until it is cleared.
    backend.clearScripts();
}

TEST_F(CommunityViewsTest, AnEmptyFeedInvitesToPostAndAFailedOneOffersToTryAgain) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/community/feed"),
                   fake::Reply::json(QJsonObject{{"posts", QJsonArray()}, {"has_more", false}}), 1);
    auto* global = place(new FeedTab(c(), QStringLiteral("global"), {}));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return global->shownView() == QLatin1String("empty"); }));
    auto* line = global->findChild<QLabel*>(QStringLiteral("feedEmptyLine"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), QStringLiteral("Sii il primo a condividere con tutti!"));
    // A failed page 1 with nothing shown: the reason and "Riprova", which loads again (not forced).
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/community/feed"), fake::Reply::detail(503, QStringLiteral("Servizio in manutenzione")), 1);
    // The empty page was scripted for one request, and the new script answers this forced load
    // with 503. The feed has no posts to keep on screen, so the tab turns to its error view.
    testsupport::run(c().notifier(communityFeedProvider(QStringLiteral("global"))).loadFeed(true));
    ASSERT_TRUE(waitUntil([&] { return global->shownView() == QLatin1String("error"); }));
    QLabel* reason = nullptr;
    // The tab can hold more than one label of this name. Visibility is asked relative to the tab,
    // which picks the label of the view now showing.
    for (QLabel* l : global->findChildren<QLabel*>(QStringLiteral("feedErrorText")))
        if (l->isVisibleTo(global)) reason = l;
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->text(), QStringLiteral("Servizio in manutenzione"));
    // Both numbers are taken just before the retry, so the comparison below sees its effect and
    // not that of the loads before it.
    const int reads = backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/feed"));
    const int generation = c().read(communityFeedProvider(QStringLiteral("global"))).refreshGeneration;
    KitPressable* retry = nullptr;
    for (KitPressable* b : global->findChildren<KitPressable*>(QStringLiteral("feedRetry")))
        if (b->isVisibleTo(global)) retry = b;
    ASSERT_TRUE(retry);
    retry->activate();
    // The 503 was scripted for one request as well, so the retry gets the demo backend's ordinary
    // posts.
    ASSERT_TRUE(waitUntil([&] { return global->shownView() == QLatin1String("list"); }));
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/feed")), reads + 1);
    // A forced load would have raised this number; left as it was, it shows that the retry went
    // out as an ordinary load.
    EXPECT_EQ(c().read(communityFeedProvider(QStringLiteral("global"))).refreshGeneration, generation);
    delete global;
}

// --- the video tile --------------------------------------------------------------

TEST_F(CommunityViewsTest, AVideoTileAsksAgainForAThumbnailStillBeingMade) {
    // Attempt 0 asks for the address as it stands. Later ones add their number as r, joined with ?
    // or with & when the address already has a query, so that a cached failure is not met again.
    struct Bust {
        const char* url;
        int attempt;
        const char* loaded;
    };
    const Bust busts[] = {{"/v/a.mp4.thumb.jpg", 0, "/v/a.mp4.thumb.jpg"},
                          {"/v/a.mp4.thumb.jpg", 1, "/v/a.mp4.thumb.jpg?r=1"},
                          {"https://cdn.example/t.jpg?w=800", 2, "https://cdn.example/t.jpg?w=800&r=2"}};
    for (const Bust& b : busts)
        EXPECT_EQ(PostVideoTile::bustedUrl(QString::fromLatin1(b.url), b.attempt), QString::fromLatin1(b.loaded)) << b.url;
    // The waits grow from 3 to 45 s. Four retries after the first load make five requests, the
    // number expected of a thumbnail that does not come.
    EXPECT_EQ((QList<qint64>{PostVideoTile::retryDelayMs(0), PostVideoTile::retryDelayMs(1), PostVideoTile::retryDelayMs(2),
                             PostVideoTile::retryDelayMs(3)}),
              (QList<qint64>{3000, 8000, 20000, 45000}));

    // The demo's fresh clip has its thumbnail from the second retry on. Its
    // addresses given up on by the image views elsewhere are asked all the same.
    const QString thumb = QStringLiteral("/media/demo/reel-hiit.mp4.thumb.jpg");
    // The addresses of both retries are marked in their resolved form before the tile exists. If
    // the tile heeded those marks, it would stop after its first load.
    for (int attempt : {1, 2}) markDeadImageUrl(resolveImageUrl(PostVideoTile::bustedUrl(thumb, attempt)).value());
    auto* fresh = place(new PostVideoTile(QJsonObject{{"video_url", "/media/demo/reel-hiit.mp4"}}, 300, {}));
    // The post names no thumbnail, so its address is built from that of the video by adding
    // .thumb.jpg, and this kind is the one tried again.
    EXPECT_TRUE(fresh->derivedThumbnail());
    ASSERT_TRUE(waitUntil([&] { return fresh->failed() && fresh->retryPending(); }));
    EXPECT_EQ(fresh->captionText(), QStringLiteral("Anteprima in arrivo…"));
    testsupport::keepScreenshot(window.get(), QStringLiteral("video-tile-waiting"));
    // Nothing before its time, then the next address.
    clock.advance(2900);
    settle();
    // 2.9 of the 3 s have passed, so the first load is still the one request.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), thumb), 1);
    // The second retry is due about 11 s after the first failure, 3 and then 8, so the clock has
    // to be moved while waiting.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return fresh->attempt() == 2 && fresh->showsPicture(); }));
    settle();
    EXPECT_FALSE(fresh->retryPending());
    EXPECT_EQ(fresh->captionText(), QString());
    testsupport::keepScreenshot(window.get(), QStringLiteral("video-tile-shown"));
    QStringList asked;
    for (const fake::RecordedRequest& r : backend.requests(QStringLiteral("GET"), thumb))
        asked << r.queryValue(QStringLiteral("r")).value_or(QStringLiteral("-"));
    // A dash stands for a request without r. The list holds the order too: the plain address
    // first, then each retry once.
    EXPECT_EQ(asked, (QStringList{"-", "1", "2"}));

    // A thumbnail that never comes: five loads, then the caption goes and nothing more is asked.
    const QString never = QStringLiteral("/storage/v1/object/public/community/u-1/mai.mp4.thumb.jpg");
    auto* gone = place(new PostVideoTile(QJsonObject{{"video_url", "/storage/v1/object/public/community/u-1/mai.mp4"}}, 300, {}));
    // Attempts count from 0, so attempt 4 is the fifth and last load; its failure has to be in
    // before the silence after it is tested.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return gone->attempt() == 4 && gone->failed(); }, 250));
    settle();
    // Far longer than the longest wait of 45 s, so one more planned retry would have been sent in
    // this time.
    clock.advance(120 * 1000);
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("GET"), never), 5);
    EXPECT_FALSE(gone->retryPending());
    EXPECT_EQ(gone->captionText(), QString());

    // A thumbnail the post names is not tried again and says nothing.
    const QString named = QStringLiteral("/storage/v1/object/public/community/u-1/copertina.jpg");
    auto* given = place(new PostVideoTile(QJsonObject{{"video_url", "/media/demo/reel-hiit.mp4"}, {"video_thumb_url", named}}, 300, {}));
    ASSERT_TRUE(waitUntil([&] { return given->failed(); }));
    // Also past the 45 s, so a single request shows that no retry was planned for a thumbnail the
    // post names.
    clock.advance(60 * 1000);
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("GET"), named), 1);
    EXPECT_EQ(given->captionText(), QString());

    // A tile that goes while a retry waits asks nothing more.
    const QString later = QStringLiteral("/storage/v1/object/public/community/u-1/dopo.mp4.thumb.jpg");
    auto* leaving = place(new PostVideoTile(QJsonObject{{"video_url", "/storage/v1/object/public/community/u-1/dopo.mp4"}}, 300, {}));
    ASSERT_TRUE(waitUntil([&] { return leaving->retryPending(); }));
    // The retry is waiting when the tile goes. A timer that outlived it would fire during the next
    // 60 s and show as a second request.
    delete leaving;
    clock.advance(60 * 1000);
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("GET"), later), 1);

    // No video: an empty tile that asks for nothing.
    auto* none = new PostVideoTile(QJsonObject{{"content", "solo testo"}}, 300, {});
    // Without a video the tile takes no room at all. It is made without a parent, so the test
    // deletes it itself.
    EXPECT_EQ(none->sizeHint(), QSize(0, 0));
    EXPECT_TRUE(none->thumbnailUrl().isEmpty());
    delete none;
}

// A client opening the workout a post carries gets "Salva e modifica": the
// copy is saved, the sheet closes, and the saved copy goes to the editor the
// screens installed. While the save is on its way the sheet cannot be
// dismissed (a tap beside it, Escape, a drag down): it says so and stays.
TEST_F(CommunityViewsTest, SaveAndEditHandsTheCopyToTheEditorAndTheSheetStaysWhileSaving) {
    // Kept so that the editor the screens installed can be put back, since the setter replaces one
    // value shared by the program.
    const SourcePreviewCard::CopyEditor installed = SourcePreviewCard::installedCopyEditor();
    ASSERT_TRUE(installed) << "the community screen installs the editor of saved copies";
    QStringList edited;
    // Runs on every way out of the test, also when an ASSERT returns early. Declared after edited,
    // it goes first, so the replacement that refers to edited is gone before the list is.
    const auto restore = qScopeGuard([installed] { SourcePreviewCard::setCopyEditor(installed); });
    SourcePreviewCard::setCopyEditor([&](QWidget*, core::ProviderContainer&, const QString& type, const QJsonObject& copy) {
        edited << type + QLatin1Char(':') + copy.value("title").toString();
    });
    const QString savePath = QStringLiteral("/api/community/posts/p-134/save-to-my-plans");
    const QJsonObject workout{{"type", "workout"}, {"title", "Full body 45'"}, {"subtitle", "5 esercizi"}, {"icon", "fitness_center"}};
    auto* card = place(new SourcePreviewCard(c(), QStringLiteral("p-134"), workout));
    bool finished = false;
    // A coroutine copies its parameters into its own frame, while captures stay in the lambda
    // object, so the card and the flag are passed in and the lambda captures nothing.
    const auto openAndNote = [](SourcePreviewCard* opened, bool* done) -> QCoro::Task<void> {
        co_await opened->openPreview();
        *done = true;
    };
    // openPreview() ends when the sheet is done, so waiting for it here would block the test; it
    // runs detached and the flag tells when it has finished.
    platform::runDetached(openAndNote(card, &finished));
    PlanImportSheet* sheet = nullptr;
    // The condition also stores the pointer. The sheet must have left its loading state before its
    // save and edit button can be asked for.
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<PlanImportSheet*>()) && !sheet->isLoading(); }));
    ASSERT_NE(sheet->saveEditButton(), nullptr) << "a client can save and edit";
    // Becomes null if the sheet is deleted, so the loop below can report a sheet that closed
    // instead of reading a dead pointer.
    QPointer<PlanImportSheet> guard(sheet);

    backend.setAnswersHeld(true, savePath);
    platform::runDetached(sheet->save(true));
    // One request held means that the save has reached the backend and cannot end, which is the
    // state the three attempts need.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(savePath) == 1; }));
    QWidget* barrier = nullptr;
    // Several hosts may hold a barrier; the visible one lies behind the open sheet and takes the
    // tap and the Escape key.
    for (OverlayHost* h : window->findChildren<OverlayHost*>())
        for (QWidget* b : h->findChildren<QWidget*>(QStringLiteral("overlayBarrier")))
            if (b->isVisible()) barrier = b;
    ASSERT_NE(barrier, nullptr);
    const struct {
        const char* how;
        std::function<void()> close;
    } attempts[] = {
        {"a dismissal of its route", [&] { OverlayRoute::pop(guard.data()); }},
        {"a tap beside it", [&] { QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(4, 4)); }},
        {"Escape", [&] { QTest::keyClick(barrier, Qt::Key_Escape); }},
    };
    // The attempts run one after the other on the same sheet, so each also shows that the one
    // before it left the sheet usable.
    for (const auto& a : attempts) {
        a.close();
        EXPECT_TRUE(waitToast(QStringLiteral("Salvataggio in corso: attendi che finisca"))) << a.how;
        // A close that had begun despite the toast gets time to finish here, so the next line
        // would catch it.
        settle();
        EXPECT_TRUE(guard && guard->isVisible() && guard->isSaving()) << a.how << " closed the sheet while saving";
    }
    // The preview has not ended behind the toasts either; the flag turns true after the answer is
    // let through.
    EXPECT_FALSE(finished);

    backend.setAnswersHeld(false, savePath);
    backend.releaseHeld(savePath);
    // From here the sheet may close by itself, and with it the detached preview comes to its end.
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_TRUE(card->saved());
    EXPECT_EQ(edited, QStringList{QStringLiteral("workout:Full body 45'")}) << "the saved copy opens in the editor";
    // The attempts to close neither cancelled the save nor caused a second one.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), savePath), 1);
    closeOverlays();
}

// The composers' "@" field: where a mention is being typed, the
// suggestions after a pause, the chosen username written over the mention.
TEST_F(CommunityViewsTest, TheMentionFieldSuggestsAfterAnAtAndWritesTheChosenUsername) {
    using Mention = MentionAutocompleteField::ActiveMention;
    // A mention is a pair of positions, the @ sign and the cursor. In "Grazie @mar" the sign is at
    // 7 and the text ends at 11; a lone @ gives 7 and 8. An @ inside a word, as in a mail address,
    // starts none, and a blank after the name ends it.
    struct Case {
        const char* text;
        std::optional<Mention> mention;
    };
    const Case cases[] = {
        {"Grazie @mar", Mention{7, 11}},
        {"Grazie @", Mention{7, 8}},
        {"scrivimi a giulia@palestra", std::nullopt},
        {"Grazie @marco ciao", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& tc : cases) {
        const QString text = QString::fromUtf8(tc.text);
        // The cursor is put at the end of the text, as it is while someone types.
        EXPECT_EQ(MentionAutocompleteField::findActiveMention(text, int(text.size())), tc.mention) << tc.text;
    }

    auto* field = place(new MentionAutocompleteField(c(), MentionAutocompleteField::Options{}));
    window->activateWindow();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Grazie @sa"));
    // Typing alone does not ask the backend. The 400 ms let the pause after the last letter run
    // out, so the search goes out.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 400));
    // The panel may be open while results are on their way, so the rows are used once there are
    // some and the load is over.
    ASSERT_TRUE(waitUntil([&] { return field->suggestionsShown() && !field->suggestions().isEmpty() && !field->isLoading(); }));
    const QList<fake::RecordedRequest> searches = backend.requests(QStringLiteral("GET"), QStringLiteral("/api/client/search-users"));
    ASSERT_FALSE(searches.isEmpty());
    QWidget* row = nullptr;
    for (QWidget* w : field->suggestionPanel()->findChildren<QWidget*>(QStringLiteral("mentionSuggestion")))
        if (!row) row = w;
    ASSERT_NE(row, nullptr);
    // Taken from the row instead of being written here, so the test holds whichever person the
    // demo backend lists first.
    const QString username = row->property("username").toString();
    ASSERT_FALSE(username.isEmpty());
    // A person can match by username or by name, so either may contain the two letters typed; the
    // name is lowered first because names carry capitals.
    EXPECT_TRUE(username.contains(QStringLiteral("sa")) || field->suggestions().first().value("name").toString().toLower().contains(QStringLiteral("sa")));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    // The typed "@sa" is replaced, not added to, and a blank follows the username. By the rule in
    // the cases above that blank ends the mention, so the panel has no reason to stay.
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Grazie @") + username + QLatin1Char(' '));
    settle();
    EXPECT_FALSE(field->suggestionsShown()) << "the panel goes once the mention is written";
}
