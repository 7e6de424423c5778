// The post card on a shown window of a program signed in against the demo
// backend: the role pill and where the author link leads for each kind of
// author, and every kind of post drawn as a full card (pinned strip by
// feed, text, pictures, video still, event, promotion, attached plan, the
// four actions with their counts and bounces, challenges left out).

#include "widgets/account_sheets_fixture.h"

#include "models/community_rules.h"
#include "widgets/community/event_card.h"
#include "widgets/community/post_card.h"
#include "widgets/community/post_media.h"
#include "widgets/community/promo_card.h"
#include "widgets/community/source_preview_card.h"
#include "widgets/community/post_video_tile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Text that does not parse gives an empty object and no failure, because QJsonDocument::fromJson
// then returns a null document. A slip in one of the JSON literals below therefore shows up as a
// post without fields.
QJsonObject cardJson(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

class PostCardTest : public testsupport::AccountSheetsTest {
protected:
    // The base set-up comes first, since the sign-in uses the session. A failed assertion in SetUp
    // makes googletest skip the test body, so no card is built without a signed-in session.
    void SetUp() override {
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    // The window is the card's parent, so a card the test does not delete goes with the window.
    // Each card takes the same place, which is why the loops below delete theirs before building
    // the next one.
    PostCard* card(const QJsonObject& post, const QString& scope = QStringLiteral("local"), PostCardActions actions = {}) {
        auto* w = new PostCard(c(), post, scope, false, std::move(actions), window.get());
        // The floor of 40 gives a height even to a card whose size hint is next to nothing, as
        // with a challenge. Checks on an empty card must therefore read the size hint, not the
        // height.
        w->setGeometry(20, 20, 560, std::max(40, w->sizeHint().height()));
        w->show();
        // Pending layout and show events run here, so that the child widgets have their final
        // rectangles before a test clicks at the centre of one.
        QCoreApplication::processEvents();
        return w;
    }
    // No pill gives a null string, which compares equal to the empty string in the case tables, so
    // a missing pill and an expected "" match without a separate check.
    static QString pillOn(PostCard* card) {
        QWidget* pill = card->findChild<QWidget*>(QStringLiteral("postRolePill"));
        return pill ? pill->accessibleName() : QString();
    }
};

}  // namespace

TEST_F(PostCardTest, ThePillAndTheAuthorLinkFollowWhoSpeaks) {
    // Each row holds just the fields that decide the outcome. The order of precedence shows in the
    // first two: a post made as the gym wins over the official mark and the owner role, and the
    // official mark wins over the trainer role. An owner leads to the gym by gym_id, even a
    // numeric one (12 becomes "12"), and by author_id when there is none: u7.
    struct Case {
        const char* post;
        QString pill;
        QString kind, id;  // where the author link leads (empty: nowhere)
    };
    const QList<Case> cases{
        {R"({"author_id": "u1", "posted_as_gym": true, "author_is_official": true, "gym_id": "g1", "author_role": "owner"})",
         "Palestra", "gym", "g1"},
        {R"({"author_id": "u1", "author_is_official": true, "author_role": "trainer"})", "Ufficiale", "user", "u1"},
        {R"({"author_id": "u7", "author_role": "owner"})", "Gym", "gym", "u7"},
        {R"({"author_id": "u7", "author_role": "owner", "gym_id": 12})", "Gym", "gym", "12"},
        {R"({"author_id": "u2", "author_role": "trainer"})", "Trainer", "user", "u2"},
        {R"({"author_id": "u3", "author_role": "client"})", "", "user", "u3"},
        {R"({"author_id": "u3"})", "", "user", "u3"},
        {R"({"author_id": "g9", "author_role": "gym"})", "", "gym", "g9"},
        {R"({"posted_as_gym": true})", "Palestra", "", ""},
        {R"({"author_role": "client", "author_id": ""})", "", "", ""},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.post);
        QJsonObject post = cardJson(tc.post);
        // The id and the user name are added here because they do not affect the pill or the link.
        // No row sets either key, so nothing from the table is overwritten.
        post.insert("id", "p-x");
        post.insert("author_username", "marco.rossi");
        // The static functions are checked on the bare map first, then the widget built from the
        // same map, so a failure tells whether the rule or the drawing is off.
        EXPECT_EQ(PostCard::rolePillOf(post), tc.pill);
        const auto [kind, id] = PostCard::authorTargetOf(post);
        EXPECT_EQ(kind, tc.kind);
        EXPECT_EQ(id, tc.id);
        // The card shows that pill (or none) and the name the post gives.
        PostCard* shown = card(post);
        EXPECT_EQ(pillOn(shown), tc.pill);
        delete shown;
    }
    // An empty post still gets a name to show, and a user name wins over the gym's name when a
    // post has both.
    EXPECT_EQ(PostCard::authorNameOf(QJsonObject{}), QStringLiteral("Unknown"));
    EXPECT_EQ(PostCard::authorNameOf(cardJson(R"({"author_username": "Movara Milano", "gym_name": "Altro"})")),
              QStringLiteral("Movara Milano"));

    // A person's link reaches the owner with the kind and the id.
    QStringList opened;
    // The callback keeps a reference to the local list, while the two cards below stay with the
    // window after the body ends. It may therefore run only while this test is running.
    PostCardActions actions;
    actions.onOpenProfile = [&opened](const QString& kind, const QString& id) { opened << kind + QLatin1Char(':') + id; };
    PostCard* person = card(cardJson(R"({"id": "p-1", "author_id": "u5", "author_username": "giulia.b", "author_role": "client"})"),
                            QStringLiteral("local"), actions);
    QWidget* name = person->findChild<QWidget*>(QStringLiteral("postAuthor"));
    ASSERT_TRUE(name);
    // QTest sends the click straight to the label, in the label's own coordinates, so it arrives
    // whatever else lies over that spot in the window.
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    EXPECT_EQ(opened, QStringList{QStringLiteral("user:u5")});
    // Without an author id the name leads nowhere.
    PostCard* anonymous = card(cardJson(R"({"id": "p-2", "author_username": "?"})"), QStringLiteral("local"), actions);
    name = anonymous->findChild<QWidget*>(QStringLiteral("postAuthor"));
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    // The count is still the one left by the first click, which proves the second called nothing,
    // not even with an empty id.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(PostCardTest, EveryKindOfPostIsAFullCard) {
    // 200 + 1 + 99 makes 300 characters, 20 over the limit of 280, with the only space at position
    // 200, well before the cut.
    const QString longText = QString(200, QLatin1Char('a')) + QLatin1Char(' ') + QString(99, QLatin1Char('b'));
    // One row lists every optional part, so each case also proves which parts are absent. The
    // scope matters for the strip: a pinned post shows it in the local feed and not in the global
    // one.
    struct Case {
        const char* name;
        QJsonObject post;
        QString scope;
        bool strip;
        bool text;  // the folding text block
        int pictures;
        bool video, event, promo;
        QString plan;  // the attached card's text ("" = none)
    };
    QJsonObject text = cardJson(R"({"id": "p-t", "post_type": "text", "is_pinned": true, "author_username": "sara"})");
    text.insert("content", longText);
    // The main picture comes with four extra entries of mixed shape: a bare string, an object with
    // an empty url, an object with a real one and a number. The table expects a gallery of two, so
    // entries that cannot be used drop out without costing the post its card. The unknown
    // post_type must not cost it either.
    QJsonObject images = cardJson(R"({"id": "p-i", "post_type": "weird", "content": "Foto",
        "image_url": "/media/demo/feed-corsa.jpg",
        "additional_image_urls": ["/media/a.jpg", {"url": ""}, {"url": "/media/demo/feed-gara.jpg", "blurhash": "LEHV6n"}, 4]})");
    // There is no post_type here: the video address alone has to bring up the video tile.
    const QJsonObject video = cardJson(R"({"id": "p-v", "content": "HIIT", "video_url": "/media/demo/hiit.mp4", "is_pinned": true})");
    // The date lies far ahead, as does the promotion's expiry below, so the outcome does not hang
    // on the day the test runs.
    const QJsonObject event = cardJson(R"({"id": "p-e", "post_type": "event", "content": "Open day", "event_title": "Open day",
        "event_date": "2099-06-14", "event_time": "18:30"})");
    const QJsonObject promo = cardJson(R"({"id": "p-p", "post_type": "promo", "content": "Sconto del 20% sull'annuale",
        "expires_at": "2099-01-01T00:00:00Z"})");
    // Only the source type is given, so the attached card has to fall back on its general text.
    // The diet below has a preview, whose title and subtitle make up the text, and no content,
    // hence no text block.
    const QJsonObject split = cardJson(R"({"id": "p-s", "content": "La mia split", "source_type": "split"})");
    const QJsonObject diet = cardJson(R"({"id": "p-d", "source_preview": {"type": "diet", "title": "Dieta di Giulia", "subtitle": "2000 kcal"}})");
    const QList<Case> cases{
        {"pinned text in the gym feed", text, "local", true, true, 0, false, false, false, ""},
        {"pinned video in the global feed", video, "global", false, true, 0, true, false, false, ""},
        {"an unknown kind is text with pictures", images, "local", false, true, 2, false, false, false, ""},
        {"event", event, "local", false, true, 0, false, true, false, ""},
        {"promotion: its text is inside its block", promo, "local", false, false, 0, false, false, true, ""},
        {"attached split without a preview", split, "global", false, true, 0, false, false, false,
         "Split allegato  ·  Tocca per vederlo e salvarlo nei tuoi piani"},
        {"attached diet", diet, "local", false, false, 0, false, false, false, "Dieta di Giulia  ·  2000 kcal"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        PostCard* shown = card(tc.post, tc.scope);
        EXPECT_EQ(shown->findChild<QWidget*>(QStringLiteral("postPinnedStrip")) != nullptr, tc.strip);
        EXPECT_TRUE(shown->findChild<QWidget*>(QStringLiteral("postHeader")));
        EXPECT_EQ(shown->findChild<ExpandableContent*>() != nullptr, tc.text);
        auto* gallery = shown->findChild<PostImageGallery*>();
        // A post without pictures may have no gallery at all, so a missing one counts as zero.
        EXPECT_EQ(gallery ? gallery->count() : 0, tc.pictures);
        EXPECT_EQ(shown->findChild<PostVideoTile*>() != nullptr, tc.video);
        EXPECT_EQ(shown->eventCard() != nullptr, tc.event);
        EXPECT_EQ(shown->findChild<PromoCard*>() != nullptr, tc.promo);
        auto* plan = shown->findChild<SourcePreviewCard*>();
        EXPECT_EQ(plan ? plan->shownText() : QString(), tc.plan);
        // The four actions, always.
        for (PostActionButton* b : {shown->likeButton(), shown->commentButton(), shown->saveButton(), shown->shareButton()})
            ASSERT_TRUE(b && b->isVisible());
        delete shown;
    }
    // The long text folds at 280 (no space late enough).
    PostCard* folded = card(text);
    ASSERT_TRUE(folded->findChild<ExpandableContent*>());
    // The cut keeps 280 characters, 200 + 1 + 79, and puts the ellipsis after them, so the last 20
    // of the 99 b's are hidden.
    EXPECT_EQ(folded->findChild<ExpandableContent*>()->shownText(), QString(200, QLatin1Char('a')) + QLatin1Char(' ') +
                                                                         QString(79, QLatin1Char('b')) + QString::fromUtf8("…"));
    EXPECT_TRUE(folded->findChild<ExpandableContent*>()->hasToggle());
    delete folded;

    // A challenge is no card at all, pinned or not.
    for (const char* quest : {R"({"id": "q1", "post_type": "quest", "content": "Sfida"})",
                              R"({"id": "q2", "post_type": "quest", "content": "Sfida", "is_pinned": true})"}) {
        // The helper's default scope is the local feed, where a pinned post would otherwise get
        // its strip, so the second challenge covers that path too.
        PostCard* none = card(cardJson(quest));
        EXPECT_FALSE(none->findChild<QWidget*>(QStringLiteral("postHeader"))) << quest;
        EXPECT_FALSE(none->likeButton()) << quest;
        // A hint equal to the two vertical margins means the layout holds nothing that takes up
        // height, not even an empty row.
        EXPECT_EQ(none->sizeHint().height(), none->layout()->contentsMargins().top() + none->layout()->contentsMargins().bottom());
        delete none;
    }
}

TEST_F(PostCardTest, TheActionsShowTheirCountsAndHandEveryTapToTheOwner) {
    QStringList taps;
    PostCardActions actions;
    actions.onLike = [&taps] { taps << QStringLiteral("like"); };
    actions.onComment = [&taps] { taps << QStringLiteral("comment"); };
    actions.onSave = [&taps] { taps << QStringLiteral("save"); };
    actions.onShare = [&taps] { taps << QStringLiteral("share"); };
    // Both counts are given as 0, not left out, to tell a count of zero from a button that has no
    // count at all, which is std::nullopt.
    PostCard* shown = card(cardJson(R"({"id": "p-a", "content": "Ciao", "like_count": 0, "comment_count": 0})"),
                           QStringLiteral("local"), actions);
    // Likes and comments show 0; save and share never a number.
    EXPECT_EQ(shown->likeButton()->count(), std::optional<int>(0));
    EXPECT_EQ(shown->commentButton()->count(), std::optional<int>(0));
    EXPECT_EQ(shown->saveButton()->count(), std::nullopt);
    EXPECT_EQ(shown->shareButton()->count(), std::nullopt);
    // Like and save bounce, the other two do not.
    EXPECT_TRUE(shown->likeButton()->bounces());
    EXPECT_TRUE(shown->saveButton()->bounces());
    EXPECT_FALSE(shown->commentButton()->bounces());
    EXPECT_FALSE(shown->shareButton()->bounces());
    for (PostActionButton* b : {shown->likeButton(), shown->commentButton(), shown->saveButton(), shown->shareButton()})
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    // The order follows the loop above, and the exact list also proves that each click reached one
    // callback, once.
    EXPECT_EQ(taps, (QStringList{"like", "comment", "save", "share"}));
    // The feed's new map: liked and saved, counts in place, the body not rebuilt.
    const int rebuilds = shown->rebuilds();
    // The id and the content stay the same and just the counts and the two flags differ. That is
    // the case a card must take in place; the rebuild counter read beforehand would go up if the
    // body were made again.
    shown->setPost(cardJson(R"({"id": "p-a", "content": "Ciao", "like_count": 1, "comment_count": 3,
                              "is_liked_by_me": true, "is_saved_by_me": true})"));
    EXPECT_EQ(shown->rebuilds(), rebuilds);
    EXPECT_TRUE(shown->likeButton()->isOn());
    EXPECT_TRUE(shown->saveButton()->isOn());
    EXPECT_EQ(shown->likeButton()->count(), std::optional<int>(1));
    EXPECT_EQ(shown->commentButton()->count(), std::optional<int>(3));
}
