/*
 * Lays out one post as a read-only page for a visitor who has yet to sign in: a top bar, then a
 * scrolling column with the author, the post's content, its counts and a card inviting sign-in.
 * The constructor builds everything once from the post's JSON, and a text, gallery, video or
 * source card the post lacks is left out rather than shown empty. After that only the buttons act:
 * back moves the router, share starts a detached task on the stored post. The back button is a
 * free function, so it depends only on the page handed to it.
 */
#include "screens/community/public_post_preview.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "platform/crash_reporting.h"
#include "widgets/sign_up_cta_buttons.h"
#include "widgets/app_button.h"
#include "widgets/community/post_actions.h"
#include "widgets/community/post_media.h"
#include "widgets/community/rich_post_text.h"
#include "widgets/community/source_preview_card.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/plan_widgets.h"
#include "widgets/community/post_video_tile.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

// An icon of the set followed by a count, both muted.
QLayout* previewCounter(const QString& icon, int count, const char* object) {
    // The returned layout has no parent yet; its label and icon get a parent widget once it is
    // added to a layout installed on one.
    auto* number = ui::text(QString::number(count), ui::TextStyle::of(14, 700, ClientColors::textSecondary()));
    number->setObjectName(QString::fromLatin1(object));
    return ui::hbox({new PlanSetIcon(icon, 18, ClientColors::textSecondary()), ui::gap(6), number});
}

}  // namespace

// Never returns an empty string: a post without a username gets the fixed name, so the avatar
// letter is then "M".
QString PublicPostPreview::authorNameOf(const QJsonObject& post) {
    const QString name = posts::text(post, L1("author_username"));
    return name.isEmpty() ? QStringLiteral("Movara Fit") : name;
}

// Goes back when there is history, otherwise to the route that `elsewhere` returns. Both the
// navigator and that route are looked up at the click, not when the button is built, so they
// reflect the state at that moment. The guard turns a click after the page is gone into a no-op.
QWidget* postLinkBackButton(QWidget* page, std::function<QString()> elsewhere) {
    QPointer<QWidget> guard(page);
    auto* back = new AppActionIconButton(AppIcons::arrowBack, [guard, elsewhere = std::move(elsewhere)] {
        if (!guard) return;
        core::Navigator* navigator = core::Navigator::of(guard);
        if (navigator && navigator->canPop()) {
            navigator->pop();
        } else if (navigator && navigator->router()) {
            // Reached when the page is the first one, as when a link opened it directly: there is
            // nothing to pop, so it needs a route. An empty function means the login page.
            navigator->router()->go(elsewhere ? elsewhere() : QStringLiteral("/login"));
        }
    }, AppIconButtonLook{.ghost = true});
    back->setObjectName(QStringLiteral("postLinkBack"));
    return back;
}

PublicPostPreview::PublicPostPreview(core::ProviderContainer& container, const QJsonObject& post, QWidget* parent)
    : QWidget(parent), m_post(post) {
    setObjectName(QStringLiteral("publicPostPreview"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The top bar.
    QPointer<PublicPostPreview> self(this);
    QWidget* back = postLinkBackButton(this, [] { return QStringLiteral("/login"); });
    auto* title = ui::text(QStringLiteral("Post"), ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("postLinkTitle"));
    auto* bar = ui::hbox({back, ui::gap(8), title, ui::stretch()});
    ui::padding(bar, 8, 8, 16, 8);
    outer->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    // The page follows the viewport's width, so with the horizontal bar off, long text has to wrap
    // instead of running sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollArea(scroll);
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("postLinkPreview"));
    scroll->setWidget(page);
    // Only the scroll area has a stretch factor: it takes the height the top bar leaves, and the
    // bar stays put while the post scrolls.
    outer->addWidget(scroll, 1);
    QWidget* column = ui::centredColumn(page, 600);
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(px(16), px(12), px(16), px(28));
    box->setSpacing(px(14));

    // The author.
    const QString name = authorNameOf(post);
    auto* letter = ui::text(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(),
                            ui::TextStyle::of(17, 800, ClientColors::textSecondary()));
    letter->setAlignment(Qt::AlignCenter);
    const QString picture = posts::text(post, L1("author_profile_picture"));
    // An empty picture address becomes nullopt, so the avatar is told there is no picture instead
    // of getting a blank address to load.
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 22, NetImageSize::avatarSm,
                                 ClientColors::fg(0.08), letter, posts::text(post, L1("author_profile_picture_blurhash")));
    avatar->setObjectName(QStringLiteral("postLinkAvatar"));
    avatar->setFixedSize(px(44), px(44));
    auto* author = ui::text(name, ui::TextStyle::of(15.5, 800, ClientColors::textPrimary()));
    author->setObjectName(QStringLiteral("postLinkAuthor"));
    // The name comes from the post's data. Without this the label would guess the format and could
    // render a name containing tags as rich text.
    author->setTextFormat(Qt::PlainText);
    box->addLayout(ui::hbox({avatar, ui::gap(12), author, ui::stretch()}));

    // The text, whole and plain.
    if (const QString content = posts::text(post, L1("content")); !content.isEmpty()) {
        // Drawn like a post text (colour emoji included) but nothing in it reacts to taps.
        auto* text = new RichPostText(container, content, ui::TextStyle::of(16, 400, ClientColors::textPrimary()));
        text->setObjectName(QStringLiteral("postLinkText"));
        text->setTextInteractionFlags(Qt::NoTextInteraction);
        text->setCursor(Qt::ArrowCursor);
        box->addWidget(text);
    }
    const QList<posts::PostImage> images = posts::imagesFromPost(post);
    if (!images.isEmpty()) {
        auto* gallery = new PostImageGallery(images, 520);
        gallery->followWidth();
        box->addWidget(gallery);
    }
    if (!posts::text(post, L1("video_url")).isEmpty()) {
        auto* video = new PostVideoTile(post, 420, {});
        video->setObjectName(QStringLiteral("postLinkVideo"));
        video->setCursor(Qt::ArrowCursor);
        box->addWidget(video);
    }
    // With an alignment set, the card keeps its own preferred width instead of being stretched
    // across the column.
    if (const std::optional<QJsonObject> preview = posts::attachedPreview(post))
        box->addWidget(new SourcePreviewCard(container, posts::postId(post), *preview), 0, Qt::AlignLeft);

    // The counts and the share control.
    auto* share = new AppActionIconButton(std::nullopt, [self] {
        if (self) platform::runDetached(post_actions::sharePost(self, self->m_post, nullptr));
    }, AppIconButtonLook{.ghost = true});
    share->setAssetName(QStringLiteral("send"));
    share->setObjectName(QStringLiteral("postLinkShare"));
    share->setTip(AppLang::t(QStringLiteral("Condividi")));
    auto* counts = new QHBoxLayout();
    // With no automatic spacing, the gaps are just the explicit ones: 22 between the counters,
    // then a stretch that pushes share to the right edge.
    counts->setSpacing(0);
    counts->addLayout(previewCounter(QStringLiteral("heart"), posts::count(post, L1("like_count")), "postLinkLikes"));
    counts->addSpacing(px(22));
    counts->addLayout(previewCounter(QStringLiteral("chat"), posts::count(post, L1("comment_count")), "postLinkComments"));
    counts->addStretch(1);
    counts->addWidget(share);
    box->addLayout(counts);

    // The sign-in card.
    auto* card = new QWidget();
    card->setObjectName(QStringLiteral("postLinkSignIn"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector must match the object name set above; it keeps the border and background off
    // the card's children. HexArgb writes the colours as #AARRGGBB; the default name() would drop
    // the alpha and make these faint tints opaque.
    card->setStyleSheet(QStringLiteral("#postLinkSignIn{background:%1;border:1px solid %2;border-radius:%3px;}")
                            .arg(ClientColors::fg(0.035).name(QColor::HexArgb), ClientColors::fg(0.10).name(QColor::HexArgb))
                            .arg(px(16)));
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(px(20), px(20), px(20), px(20));
    inner->setSpacing(px(8));
    inner->addWidget(new PlanSetIcon(QStringLiteral("lock"), 26, AppColors::primary()), 0, Qt::AlignHCenter);
    auto* heading = ui::text(AppLang::t(QStringLiteral("Accedi per interagire")), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    heading->setObjectName(QStringLiteral("postLinkSignInTitle"));
    heading->setAlignment(Qt::AlignHCenter);
    inner->addWidget(heading);
    auto* line = ui::text(AppLang::t(QStringLiteral("Commenta, metti like e salva i contenuti che ti interessano nel tuo profilo.")),
                          ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignHCenter);
    inner->addWidget(line);
    inner->addSpacing(px(6));
    inner->addWidget(signUpCtaButtons(this, card));
    box->addSpacing(px(4));
    box->addWidget(card);
    // Takes up spare height, so a short post stays at the top instead of having its parts spread
    // down the page.
    box->addStretch(1);
}
