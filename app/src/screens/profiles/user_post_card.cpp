/*
 * Builds the widgets of one post once, in the constructor, and afterwards redraws only the like
 * and comment counters. Every later change goes through setPost, which ignores an equal post. A
 * tap on the heart runs toggleLike, whose show hook changes the card and then publishes a patch;
 * the card's own listener receives that patch too and finds nothing left to change. Callbacks that
 * can outlive the card hold it through a QPointer and test it before use.
 */
#include "screens/profiles/user_post_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/session_toggles.h"
#include "screens/community/post_by_id_page.h"
#include "screens/profiles/user_profile_screen.h"
#include "services/offline_mutations.h"
#include "utils/optimistic_toggle.h"
#include "utils/reply_details.h"
#include "utils/server_time.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/post_card.h"
#include "widgets/community/rich_post_text.h"
#include "widgets/account/email_verification.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/profile_kit.h"
#include "widgets/initial_avatar.h"
#include "widgets/network_image.h"
#include "widgets/community/post_video_tile.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

inline QLatin1StringView upcL1(const char* s) { return QLatin1StringView(s); }

// The "Palestra" badge of a post written as the gym.
QWidget* upcGymBadge() {
    return tintedPill(AppLang::t(QStringLiteral("Palestra")), AppColors::primary(), ProfilePillStyle{9, 0.12, 4, 1, 5},
                      QStringLiteral("userPostGymBadge"));
}

// The avatar: the picture, else the username's first letter on the accent.
QWidget* upcAuthorAvatar(const QJsonObject& post) {
    // Without a username the initial is "?", so the fallback avatar has a character to draw.
    const QString username = posts::text(post, upcL1("author_username"));
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.2f);
    auto* initial = new InitialAvatar(username.isEmpty() ? QStringLiteral("?") : username, 28, fill, AppColors::primary());
    const QString picture = posts::text(post, upcL1("author_profile_picture"));
    const QString blurhash = posts::text(post, upcL1("author_profile_picture_blurhash"));
    // An empty picture text becomes nullopt, so the avatar is told there is no picture instead of
    // being given an empty address.
    return new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 14, NetImageSize::avatarSm,
                         std::nullopt, initial, blurhash);
}

// like_count wins when it is present and not null, even when it is 0; otherwise likes_count is
// read. With like_count null and likes_count 7 the result is 7, with like_count 0 and likes_count
// 7 it is 0. Code that changes the count has to write both keys, as applyLike does.
int upcLikeCount(const QJsonObject& post) {
    if (post.contains(upcL1("like_count")) && !post.value(upcL1("like_count")).isNull()) return posts::count(post, upcL1("like_count"));
    return posts::count(post, upcL1("likes_count"));
}

}  // namespace

UserPostCard::UserPostCard(core::ProviderContainer& container, const QJsonObject& post, QWidget* parent)
    : QWidget(parent), m_container(container), m_post(post) {
    setObjectName(QStringLiteral("userPostCard"));
    setCursor(Qt::PointingHandCursor);
    auto* outer = new QVBoxLayout(this);
    ui::padding(outer, 12, 6, 12, 6);
    auto* column = new QVBoxLayout();
    ui::padding(column, 16, 14, 12, 12);
    column->setSpacing(0);
    outer->addLayout(column);

    // Author line.
    auto* header = new QHBoxLayout();
    header->setSpacing(0);
    QWidget* avatar = upcAuthorAvatar(m_post);
    const bool asGym = posts::flag(m_post, upcL1("posted_as_gym"));
    // For a post written as the gym, author_id is used as the id of the gym page.
    const QString gymId = posts::idText(m_post.value(upcL1("author_id")));
    // A gym post without an author id gets the plain avatar, since there would be no page to open;
    // the badge below depends on the flag alone.
    if (asGym && !gymId.isEmpty()) {
        // The avatar of a gym's post opens the gym.
        const TintedBox::Look look = plainTapLook(14);
        auto* tap = new TintedBox(look);
        tap->setObjectName(QStringLiteral("userPostGymAvatar"));
        auto* inner = new QVBoxLayout(tap);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(avatar);
        QPointer<UserPostCard> card(this);
        tap->setOnTap([card, gymId] {
            if (card) platform::runDetached(community_open::openGymPage(card, card->m_container, gymId));
        });
        header->addWidget(tap);
    } else {
        header->addWidget(avatar);
    }
    header->addSpacing(px(8));
    const QString username = posts::text(m_post, upcL1("author_username"));
    QLabel* author = ui::text(username, ui::TextStyle::of(13.5, 700, ClientColors::textPrimary()));
    author->setObjectName(QStringLiteral("userPostAuthor"));
    // QLabel guesses the format by default; plain text keeps a username with markup characters
    // from being rendered as rich text.
    author->setTextFormat(Qt::PlainText);
    header->addWidget(author);
    if (asGym) {
        header->addSpacing(px(6));
        header->addWidget(upcGymBadge(), 0, Qt::AlignVCenter);
    }
    header->addSpacing(px(6));
    const QString created = posts::text(m_post, upcL1("created_at"));
    QLabel* age = ui::text(QStringLiteral("· ") + relativeTimeLabel(created.isEmpty() ? std::nullopt : std::optional<QString>(created)),
                           ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
    age->setObjectName(QStringLiteral("userPostAge"));
    header->addWidget(age);
    header->addStretch();
    column->addLayout(header);

    const QString content = posts::text(m_post, upcL1("content"));
    // Text, picture and video each add their own gap together with their widget, so an absent part
    // leaves no empty space.
    if (!content.isEmpty()) {
        column->addSpacing(px(10));
        auto* body = new RichPostText(m_container, content, ui::TextStyle::of(14, 400, ClientColors::textPrimary()),
                                      posts::mentionsOf(m_post));
        body->setObjectName(QStringLiteral("userPostText"));
        column->addWidget(body);
    }
    const QString image = posts::text(m_post, upcL1("image_url"));
    if (!image.isEmpty()) {
        column->addSpacing(px(10));
        NetImageOptions o;
        o.url = image;
        o.size = NetImageSize::feed;
        o.fit = NetImageFit::contain;
        o.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        o.radius = 12;
        o.height = 360;
        auto* picture = new NetImage(o);
        picture->setObjectName(QStringLiteral("userPostImage"));
        picture->setFixedHeight(px(240));
        // The order of these two calls matters: setFixedHeight sets both minimum and maximum to
        // px(240), then this raises the maximum alone. The picture can therefore take from px(240)
        // to px(360); the other way round it would be fixed at px(240).
        picture->setMaximumHeight(px(360));
        column->addWidget(picture);
    }
    // Only the presence of a video address is tested here; the tile receives the whole post.
    if (!posts::idText(m_post.value(upcL1("video_url"))).isEmpty()) {
        column->addSpacing(px(10));
        QPointer<UserPostCard> self(this);
        auto* video = new PostVideoTile(m_post, 300, [self] {
            if (self) self->openPost();
        });
        video->setObjectName(QStringLiteral("userPostVideo"));
        column->addWidget(video);
    }

    // Actions.
    column->addSpacing(px(10));
    auto* actions = new QHBoxLayout();
    actions->setSpacing(0);
    QPointer<UserPostCard> self(this);
    // The click handler is not a coroutine, so the toggle is started detached and the tap returns
    // without waiting for the request.
    m_like = new PostActionButton(QStringLiteral("heart"), QStringLiteral("heart-fill"), AppColors::primary(), [self] {
        if (self) platform::runDetached(self->toggleLike());
    }, true);
    m_like->setObjectName(QStringLiteral("userPostLike"));
    m_comment = new PostActionButton(QStringLiteral("chat"), QStringLiteral("chat"), ClientColors::textSecondary(), [self] {
        if (self) self->openPost();
    }, false);
    m_comment->setObjectName(QStringLiteral("userPostComments"));
    actions->addWidget(m_like);
    actions->addSpacing(px(16));
    actions->addWidget(m_comment);
    actions->addStretch();
    column->addLayout(actions);
    // Needs both buttons to exist, because refreshCounters uses them without a null check. It also
    // makes redraws() equal to 1 on a new card.
    refreshCounters();

    // Patches for this post, from any screen (its own included: merging them changes nothing).
    m_container.listen(postStatsPatchProvider, this, [self](const std::optional<QJsonObject>& patch) {
        // The provider's value is optional, so an empty one is skipped; mergePatch then drops the
        // patches meant for other posts.
        if (self && patch) self->mergePatch(*patch);
    });
}

void UserPostCard::refreshCounters() {
    ++m_redraws;
    m_like->setState(posts::flag(m_post, upcL1("is_liked_by_me")), upcLikeCount(m_post));
    // The comment button has no active state: it opens the post, so only its number changes.
    m_comment->setState(false, posts::count(m_post, upcL1("comment_count")));
}

void UserPostCard::setPost(const QJsonObject& post) {
    // The whole JSON object is compared, not just the counters. This is what makes a patch the
    // card published itself end here, without a second redraw.
    if (post == m_post) return;
    m_post = post;
    // Only the counters follow the new post. Author line, text, picture and video keep what the
    // constructor gave them, even if those keys changed in m_post.
    refreshCounters();
}

void UserPostCard::mergePatch(const QJsonObject& patch) {
    const QString id = posts::idText(patch.value(upcL1("id")));
    // The empty test comes first so that a patch without an id can't match a post that has none
    // either.
    if (id.isEmpty() || id != posts::postId(m_post)) return;
    setPost(user_profile::mergedPost(m_post, patch));
}

// Goes through the same merge as an incoming patch and uses the keys that toggleLike publishes.
// Both count keys are written, so upcLikeCount gives the new number whichever one the post came
// with.
void UserPostCard::applyLike(bool liked, int count) {
    const QJsonObject patch{{"id", m_post.value(upcL1("id"))},
                            {"is_liked_by_me", liked},
                            {"like_count", count},
                            {"likes_count", count}};
    setPost(user_profile::mergedPost(m_post, patch));
}

QCoro::Task<void> UserPostCard::toggleLike() {
    const QString id = posts::postId(m_post);
    // A post without an id can't be addressed in a request, so the tap does nothing.
    if (id.isEmpty()) co_return;
    QPointer<UserPostCard> self(this);
    const QPointer<core::ProviderContainer> container(&m_container);
    // The raw JSON value is kept beside the text form: patches carry the id in its original type,
    // number or string, while the request and the toggle use the text.
    const QJsonValue idValue = m_post.value(upcL1("id"));
    const std::shared_ptr<OfflineMutations> mutations = m_container.read(offlineMutationsProvider);
    // The session's toggle: the newest tap is sent also after the card went,
    // and what it shows reaches every view of the post.
    optimistic::ToggleHooks hooks;
    // The card is changed before the patch is published, so the copy that returns through the
    // listener is equal and stops in setPost. If the card is gone the patch is still published, as
    // long as the container exists and is not disposed.
    hooks.show = [self, container, idValue](bool liked, int count) {
        if (self) self->applyLike(liked, count);
        if (container && !container->isDisposed())
            publishPostStatsPatch(*container, QJsonObject{{"id", idValue}, {"is_liked_by_me", liked}, {"like_count", count}, {"likes_count", count}});
    };
    // The service was read before the first suspension and is held by shared pointer, so sending
    // needs neither the card nor the container. A null service ends in an exception, not in a null
    // dereference.
    hooks.send = [mutations, id](bool liked) -> QCoro::Task<void> {
        if (!mutations) throw std::runtime_error("offline mutations unavailable");
        co_await mutations->toggleLike(liked, id);
    };
    hooks.refused = refusedChangeSayer(this, m_container);
    // The state on the card at the time of the tap, read with the same fallback between count keys
    // as the drawn number.
    const optimistic::Shown shown{posts::flag(m_post, upcL1("is_liked_by_me")), upcLikeCount(m_post)};
    QCoro::Task<optimistic::TapOutcome> tapping =
        session_toggles::tapAsShown(m_container, session_toggles::Kind::postLike, id, shown, std::move(hooks));
    co_await std::move(tapping);
}

void UserPostCard::openPost() {
    const QString id = posts::postId(m_post);
    if (id.isEmpty()) return;
    // The nearest navigator above the card is preferred; the root one serves a card that has none
    // above it.
    core::Navigator* navigator = core::Navigator::of(this);
    if (!navigator) navigator = rootNavigator();
    auto* page = new PostByIdPage(m_container, id, std::nullopt);
    platform::runDetached(presentRoute(navigator, inPlaceRoute(this, page)));
}

void UserPostCard::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the card, so pressing, dragging out and letting go opens
    // nothing. A release that a child widget accepts, such as a button's, does not travel up to
    // the card.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openPost();
    QWidget::mouseReleaseEvent(event);
}
