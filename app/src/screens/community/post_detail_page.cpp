/*
 * Shows one post with its actions, its threaded comments and a composer. The post's JSON in
 * m_params.post is the base state; m_liked, m_likeCountPatched and m_saved override it when set.
 * Comments belong to a CommentSession, whose onChanged callback makes the page rebuild the rows,
 * the reply bar and the action counters. Likes, saves and participation go through the feed
 * notifier of m_params.scope, and changes come back through the stats patch and feed listeners.
 * Callbacks hold the page through a QPointer, because it can close while a request or an animation
 * is running.
 */
#include "screens/community/post_detail_page.h"

#include "screens/community/comment_row_view.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/community_rules.h"
#include "models/post_comments.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "services/post_view_tracker.h"
#include "utils/optimistic_toggle.h"
#include "utils/reply_details.h"
#include "utils/server_time.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/community/comment_body.h"
#include "widgets/community/comment_composer.h"
#include "widgets/community/comment_session.h"
#include "widgets/community/community_controls.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/event_card.h"
#include "widgets/community/inline_post_video.h"
#include "widgets/community/post_actions.h"
#include "widgets/community/post_media.h"
#include "widgets/community/promo_card.h"
#include "widgets/community/rich_post_text.h"
#include "widgets/community/source_preview_card.h"
#include "widgets/account/email_verification.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/plan_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

constexpr double kDetailColumnWidth = 600;

// A line as wide as the list plus its 16 px margins on both sides.
class DetailFullBleedRule final : public QWidget {
public:
    DetailFullBleedRule() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The height is in logical pixels: at a device ratio of 2 the test is 1 > 1, so the line
        // is 1 high (2 physical pixels); at 3 it is 1.5 > 1 and the line is 0.5 high.
        p.fillRect(QRectF(0, 0, width(), 0.5 * devicePixelRatioF() > 1 ? 0.5 : 1), ClientColors::fg(0.08));
    }
};

// The side slot of the top bar: the same width filled or empty.
QWidget* detailBarSlot(QWidget* child) {
    // A null child still gives a slot of full width, which keeps the title centred when only one
    // side of the bar has a button.
    auto* slot = new QWidget();
    slot->setFixedWidth(px(44));
    auto* row = new QHBoxLayout(slot);
    row->setContentsMargins(0, 0, 0, 0);
    if (child) row->addWidget(child, 0, Qt::AlignCenter);
    return slot;
}

// The feed opens this page for its posts; a member's name closes it and opens the profile.
const bool kPostDetailFactoryRegistered = [] {
    community_open::setPostDetailFactory([](const community_open::PostDetailArgs& args,
                                            core::ProviderContainer& container) -> QWidget* {
        PostDetailParams params;
        params.post = args.post;
        params.scope = args.scope.isEmpty() ? QStringLiteral("local") : args.scope;
        params.onDelete = args.onDelete;
        params.highlightCommentId = args.highlightCommentId;
        params.resumeVideoAtMs = args.resumeVideoAtMs;
        // The tap callback has to be in params before the page exists, so it captures a shared
        // holder that is filled after construction. The holder wraps a QPointer and therefore
        // neither owns the page nor dangles once it is gone.
        auto page = std::make_shared<QPointer<PostDetailPage>>();
        if (args.onAuthorTap)
            params.onAuthorTap = [page, tap = args.onAuthorTap](const QString& userId) {
                // The page closes first, so that the profile is not opened on top of it and then
                // popped by mistake.
                if (*page) (*page)->close();
                tap(userId);
            };
        auto* view = new PostDetailPage(container, std::move(params));
        *page = view;
        return view;
    });
    return true;
}();

}  // namespace

// --- PostBounceButton ---------------------------------------------------------------

PostBounceButton::PostBounceButton(QString icon, std::function<void()> onTap, bool animate, bool showZero, QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_tint(ClientColors::textSecondary()), m_animate(animate), m_showZero(showZero),
      m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(px(40));
}

void PostBounceButton::setLook(const QString& icon, const QColor& tint, int count) {
    m_icon = icon;
    m_tint = tint;
    m_count = count;
    // The count changes the width sizeHint() reports, for instance from 9 to 10, so the layout
    // must be told as well as the painter.
    updateGeometry();
    update();
}

// Plays the bounce and runs the action at once, without waiting for the animation to end.
void PostBounceButton::tap() {
    if (m_animate) {
        QPointer<PostBounceButton> self(this);
        AppAnim::run(this, 350, [self](double t) {
            if (!self) return;
            // The last frame sets exactly 1.0, so the icon rests at its true size whatever the
            // curve returns there.
            self->m_scale = t >= 1.0 ? 1.0 : community_rules::actionBounceScale(t);
            self->update();
        });
    }
    if (m_onTap) m_onTap();
}

QSize PostBounceButton::sizeHint() const {
    const bool withCount = m_count > 0 || m_showZero;
    // Without a visible number the button is a 40-unit square. With one it grows by the text's
    // width plus 6, and since paintEvent() starts the text at 34, 12 units stay free after the
    // digits.
    const int text = withCount ? QFontMetrics(ui::TextStyle::of(13.5, 700).font()).horizontalAdvance(QString::number(m_count)) + px(6) : 0;
    return QSize(px(40) + text, px(40));
}

void PostBounceButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bounce scales the side of the icon while its centre stays at x = 20, so it swells
    // evenly; at rest it spans 9 to 31, just short of the number at 34.
    const double s = pxF(22) * m_scale;
    const double cx = pxF(20);
    IconLibrary::paintTinted(p, QRectF(cx - s / 2, (height() - s) / 2, s, s), IconLibrary::setIconPath(m_icon), m_tint);
    if (m_count > 0 || m_showZero) {
        p.setFont(ui::TextStyle::of(13.5, 700).font());
        p.setPen(m_tint);
        p.drawText(QRectF(px(34), 0, width() - px(34), height()), Qt::AlignVCenter | Qt::AlignLeft, QString::number(m_count));
    }
}

void PostBounceButton::mouseReleaseEvent(QMouseEvent* e) {
    // The tap counts on release inside the button, so pressing and then dragging away cancels it.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos())) tap();
}

// --- PostDetailPage -------------------------------------------------------------------------

PostDetailPage::PostDetailPage(core::ProviderContainer& container, PostDetailParams params, QWidget* parent)
    : QWidget(parent), m_container(container), m_params(std::move(params)) {
    setObjectName(QStringLiteral("postDetailPage"));
    setProperty("postId", postId());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_column = new CommunityColumn(this);
    m_column->setObjectName(QStringLiteral("postDetailColumn"));
    outer->addStretch(1);
    // The factor of 100 against 1 on each side gives the column nearly all the width until it
    // reaches its maximum; from there the two outer stretches share the rest and centre it.
    outer->addWidget(m_column, 100);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_topBar = new QWidget(m_column);
    m_topBar->setObjectName(QStringLiteral("postDetailTopBar"));
    m_topBar->setFixedHeight(px(52));
    column->addWidget(m_topBar);

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("postDetailContent"));
    m_list = new QVBoxLayout(content);
    ui::padding(m_list, 16, 16, 16, 16);
    m_list->setSpacing(px(12));
    m_list->addWidget(buildPostBlock());
    m_list->addWidget(new DetailFullBleedRule());
    m_list->addWidget(buildActionRow());
    m_list->addWidget(new DetailFullBleedRule());
    m_commentsBox = new QVBoxLayout();
    m_commentsBox->setSpacing(px(2));
    m_list->addLayout(m_commentsBox);
    m_list->addStretch(1);
    m_scroll = new QScrollArea(m_column);
    m_scroll->setObjectName(QStringLiteral("postDetailScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    ui::clearScrollArea(m_scroll);
    column->addWidget(m_scroll, 1);

    m_replyBar = new QWidget(m_column);
    m_replyBar->setObjectName(QStringLiteral("postReplyBar"));
    // Stays hidden until the session has a reply target; rebuildReplyBar() turns it on and off.
    m_replyBar->hide();
    column->addWidget(m_replyBar);

    column->addWidget(ui::hairline(QStringLiteral("postComposerRule")));
    m_composerBar = new QWidget(m_column);
    m_composerBar->setObjectName(QStringLiteral("postComposerBar"));
    auto* composerBox = new QVBoxLayout(m_composerBar);
    ui::padding(composerBox, 12, 8, 12, 10);
    column->addWidget(m_composerBar);

    CommentSession::Config config;
    config.postId = postId();
    config.newestOnTop = false;
    config.withReplies = true;
    config.translateYou = true;
    config.liveChannel = QStringLiteral("comments:") + postId();
    // Has to exist before the rebuildComments() and refreshActions() calls below, since both read
    // the session without a null check.
    m_session = new CommentSession(m_container, config, this);
    QPointer<PostDetailPage> self(this);
    CommentComposer::Callbacks callbacks;
    callbacks.onSend = [self] {
        if (self) self->m_session->sendComment();
    };
    callbacks.onMedia = [self](const QString& kind, const QString& url) {
        if (self) self->m_session->sendMediaComment(kind, url);
    };
    // The bytes and the name are taken by value, so they live in this coroutine's frame for as
    // long as the upload is awaited.
    callbacks.onImage = [self](QByteArray bytes, QString name) -> QCoro::Task<void> {
        if (!self) co_return;
        QCoro::Task<void> sending = self->m_session->sendImageComment(bytes, name);
        co_await std::move(sending);
    };
    m_composer = new CommentComposer(m_container, callbacks, 240, m_composerBar);
    composerBox->addWidget(m_composer);
    m_session->setComposer(m_composer);
    // Any session change redraws all three parts: the comment counter in the action row is the
    // number of session items, so it would go stale if only the rows were rebuilt.
    m_session->onChanged = [self] {
        if (!self) return;
        self->rebuildComments();
        self->rebuildReplyBar();
        self->refreshActions();
    };
    const QString id = postId();
    const QString scope = m_params.scope;
    // Passes the difference to the feed so that the card there shows the same number of comments.
    // The id and scope are copies, independent of later changes to m_params.
    m_session->onCountChanged = [self, id, scope](int delta) {
        if (self) self->m_container.notifier(communityFeedProvider(scope)).incrementCommentCount(id, delta);
    };

    buildTopBar();
    rebuildComments();
    refreshActions();

    m_container.listen(postStatsPatchProvider, this, [self](const std::optional<QJsonObject>& patch) {
        if (self && patch) self->onPatch(*patch);
    });
    m_container.listen(communityFeedProvider(m_params.scope), this, [self](const CommunityFeedState&) {
        if (self) self->onFeed();
    });
    // The lambda captures nothing and takes the page as a parameter: parameters are copied into
    // the coroutine frame, while captures would die with this temporary lambda at the first
    // suspension.
    platform::runDetached([](QPointer<PostDetailPage> page) -> QCoro::Task<void> {
        if (!page) co_return;
        QCoro::Task<void> loading = page->m_session->load();
        co_await std::move(loading);
        // The highlight needs the loaded comments, so it waits for the first read and is skipped
        // if the page closed meanwhile.
        if (page) page->maybeHighlight();
    }(self));
    m_session->subscribe();
    const std::optional<User> user = m_container.read(currentUserProvider);
    // Authors do not count as viewers of their own post, and the tracker provider may hold no
    // tracker.
    if (!posts::isPostAuthor(m_params.post, user ? std::optional<QString>(user->id) : std::nullopt))
        if (const std::shared_ptr<PostViewTracker> tracker = m_container.read(postViewTrackerProvider))
            tracker->record(id, QStringLiteral("detail"));
}

PostDetailPage::~PostDetailPage() = default;

QString PostDetailPage::postId() const { return posts::postId(m_params.post); }

// A value set by a patch wins over the one the post arrived with. An explicit false counts too:
// value_or falls back only when no patch has spoken.
bool PostDetailPage::liked() const { return m_liked.value_or(posts::flag(m_params.post, L1("is_liked_by_me"))); }
int PostDetailPage::likeCount() const { return m_likeCountPatched.value_or(posts::count(m_params.post, L1("like_count"))); }
bool PostDetailPage::saved() const { return m_saved.value_or(posts::flag(m_params.post, L1("is_saved_by_me"))); }

QString PostDetailPage::stampText() const { return m_stamp ? m_stamp->text() : QString(); }

// The id is compared as an optional, so a row whose comment has no id matches nothing; the result
// is null when no row fits, as when the reply sits in a collapsed thread.
CommentRowView* PostDetailPage::rowOf(qint64 commentId) const {
    for (CommentRowView* row : m_rows)
        if (comments::commentId(row->comment()) == commentId) return row;
    return nullptr;
}

// Builds the bar for the current width: a close button on the right when wide, a back arrow on the
// left when narrow. m_wideBar records the choice so that the resize and show handlers call this
// again only when it flips.
void PostDetailPage::buildTopBar() {
    m_wideBar = wideTopBar(WindowMetrics::logicalWidth(window()));
    // A widget takes a single layout, so the old one and its buttons must go before a new one can
    // be installed.
    if (QLayout* old = m_topBar->layout()) {
        ui::clear(old);
        delete old;
    }
    QPointer<PostDetailPage> self(this);
    QWidget* left = nullptr;
    QWidget* right = nullptr;
    if (m_wideBar) {
        auto* close = new AppCloseButton([self] {
            if (self) self->close();
        });
        close->setObjectName(QStringLiteral("postDetailClose"));
        right = close;
    } else {
        auto* back = new AppActionIconButton(AppIcons::arrowBack, [self] {
            if (self) self->close();
        }, AppIconButtonLook{.ghost = true});
        back->setObjectName(QStringLiteral("postDetailBack"));
        back->setTip(AppLang::t(QStringLiteral("Indietro")));
        left = back;
    }
    auto* title = ui::text(QStringLiteral("Post"), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("postDetailTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout(m_topBar);
    row->setContentsMargins(px(8), 0, px(8), 0);
    row->addWidget(detailBarSlot(left));
    row->addWidget(title, 1);
    row->addWidget(detailBarSlot(right));
}

// Pops the route when something lies beneath it; otherwise it replaces the location according to
// the session. Without a navigator nothing happens.
void PostDetailPage::close() {
    core::Navigator* navigator = core::Navigator::of(this);
    if (navigator && navigator->canPop()) {
        popRoute(this);
        return;
    }
    // Opened from a link with nothing under it: the user's home.
    if (navigator && navigator->router()) {
        const std::optional<User> user = m_container.read(currentUserProvider);
        navigator->router()->go(user ? QStringLiteral("/loading") : QStringLiteral("/login"));
    }
}

// Called once by the constructor, so later changes to m_params.post do not redraw this block by
// themselves. The event card is the exception: m_event is kept and fed through setPost().
QWidget* PostDetailPage::buildPostBlock() {
    auto* block = new QWidget();
    block->setObjectName(QStringLiteral("postDetailBlock"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    const QJsonObject& post = m_params.post;
    QPointer<PostDetailPage> self(this);
    // Header.
    const QString author = posts::text(post, L1("author_username")).isEmpty() ? QStringLiteral("Unknown")
                                                                               : posts::text(post, L1("author_username"));
    const auto openAuthor = [self] {
        if (self) self->openAuthor();
    };
    auto* avatar = commentAvatar(posts::text(post, L1("author_profile_picture")), author, 20, QStringLiteral("?"), openAuthor);
    auto* name = new CommentTapLabel(author, openAuthor);
    name->setObjectName(QStringLiteral("postDetailAuthor"));
    ui::TextStyle::of(15, 800, ClientColors::textPrimary()).apply(name);
    auto* top = new QHBoxLayout();
    top->setSpacing(px(6));
    top->addWidget(name);
    const QString role = posts::text(post, L1("author_role")).isEmpty() ? QStringLiteral("client") : posts::text(post, L1("author_role"));
    const bool asGym = posts::flag(post, L1("posted_as_gym"));
    // The first match wins, so a trainer flagged as official reads "Ufficiale", and a post made as
    // the gym reads "Palestra" whatever the author's own role. A plain client gets no badge.
    QString badge;
    if (asGym || role == L1("gym")) {
        badge = AppLang::t(QStringLiteral("Palestra"));
    } else if (posts::flag(post, L1("author_is_official"))) {
        badge = AppLang::t(QStringLiteral("Ufficiale"));
    } else if (role == L1("owner")) {
        badge = QStringLiteral("Gym");
    } else if (role == L1("trainer")) {
        badge = QStringLiteral("Trainer");
    }
    if (!badge.isEmpty()) {
        auto* pill = ui::text(badge, ui::TextStyle::of(10.5, 800, AppColors::primary()));
        pill->setObjectName(QStringLiteral("postDetailBadge"));
        pill->setContentsMargins(px(7), px(1), px(7), px(1));
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.12);
        pill->setStyleSheet(QStringLiteral("QLabel#postDetailBadge{background:%1;border-radius:%2px;}").arg(tint.name(QColor::HexArgb)).arg(px(8)));
        top->addWidget(pill);
    }
    top->addStretch(1);
    auto* age = ui::text(relativeTimeLabel(posts::text(post, L1("created_at"))), ui::TextStyle::of(12, 500, ClientColors::textTertiary()));
    auto* header = ui::hbox({avatar, ui::gap(10), ui::vbox({ui::stretch(), top, ui::gap(1), age, ui::stretch()}), ui::stretch()});
    // Index 2 is the column with name and age, after the avatar at 0 and the gap at 1; it takes
    // the free width and pushes the tag and the options button to the right edge.
    header->setStretch(2, 1);
    if (QWidget* tag = post_actions::postTypeTag(posts::postType(post))) header->addWidget(tag, 0, Qt::AlignVCenter);
    // The options button appears only when the opener supplied a way to delete the post.
    if (m_params.onDelete) {
        auto* more = new CommunityIconButton(QStringLiteral("three-dots"), 30, 7, [self](QPoint at) {
            if (!self) return;
            std::function<void()> onDelete = [self] {
                if (!self) return;
                if (self->m_params.onDelete) self->m_params.onDelete();
                // The opener's callback may already have destroyed the page, hence the second
                // check of self before closing.
                if (self) self->close();
            };
            post_actions::showPostOptions(self, self->m_container, self->m_params.post, at, onDelete);
        });
        more->setObjectName(QStringLiteral("postDetailMore"));
        more->setToolTip(AppLang::t(QStringLiteral("Altre azioni")));
        header->addWidget(more, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);
    // Body.
    const QString type = posts::postType(post);
    const QString content = posts::text(post, L1("content"));
    if (!content.isEmpty()) {
        auto* text = new RichPostText(m_container, content, ui::TextStyle::of(16, 400, ClientColors::textPrimary()), posts::mentionsOf(post));
        text->setObjectName(QStringLiteral("postDetailText"));
        column->addWidget(text);
    }
    // For other types m_event stays null, which onFeed() and participate() test before touching
    // the card.
    if (type == L1("event") || type == L1("quest")) {
        m_event = new EventQuestCard(post, m_params.scope, [self] {
            if (self) platform::runDetached(self->participate());
        });
        m_event->setUnpinHandler(EventQuestCard::feedUnpinner(m_container, m_params.scope));
        column->addWidget(m_event);
    }
    if (type == L1("promo")) column->addWidget(new PromoCard(m_container, post));
    const QList<posts::PostImage> images = posts::imagesFromPost(post);
    if (!images.isEmpty()) {
        auto* gallery = new PostImageGallery(images, 520);
        gallery->followWidth();
        column->addWidget(gallery);
    }
    if (!posts::text(post, L1("video_url")).isEmpty()) {
        // Tests presence and not the value, so a resume position of 0 ms still counts as coming
        // back to the video.
        const bool returns = m_params.resumeVideoAtMs.has_value();
        column->addWidget(new InlinePostVideo(m_container, post, m_params.resumeVideoAtMs, returns));
    }
    if (const std::optional<QJsonObject> preview = posts::attachedPreview(post))
        column->addWidget(new SourcePreviewCard(m_container, postId(), *preview), 0, Qt::AlignLeft);
    // An empty stamp builds no label; m_stamp is then null and stampText() returns an empty
    // string.
    const QString stamp = community_rules::absoluteStamp(posts::text(post, L1("created_at")));
    if (!stamp.isEmpty()) {
        m_stamp = ui::text(stamp, ui::TextStyle::of(12, 500, ClientColors::textTertiary()));
        m_stamp->setObjectName(QStringLiteral("postDetailStamp"));
        column->addWidget(m_stamp);
    }
    return block;
}

// The two flags given to each button are animate and showZero. Likes and comments show a 0, while
// save and share hide it and, as refreshActions() gives them a count of 0, stay without a number.
QWidget* PostDetailPage::buildActionRow() {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("postDetailActions"));
    QPointer<PostDetailPage> self(this);
    m_like = new PostBounceButton(QStringLiteral("heart"), [self] {
        if (self) platform::runDetached(self->like());
    }, true, true, box);
    m_like->setObjectName(QStringLiteral("postDetailLike"));
    m_like->setToolTip(AppLang::t(QStringLiteral("Mi piace")));
    // A plain counter: its tap callback is empty and it does not bounce.
    m_commentCount = new PostBounceButton(QStringLiteral("chat"), {}, false, true, box);
    m_commentCount->setObjectName(QStringLiteral("postDetailComments"));
    m_commentCount->setToolTip(AppLang::t(QStringLiteral("Commenti")));
    m_save = new PostBounceButton(QStringLiteral("bookmark"), [self] {
        if (self) self->save();
    }, true, false, box);
    m_save->setObjectName(QStringLiteral("postDetailSave"));
    m_save->setToolTip(AppLang::t(QStringLiteral("Salva")));
    m_share = new PostBounceButton(QStringLiteral("send"), [self] {
        if (self) self->share();
    }, false, false, box);
    m_share->setObjectName(QStringLiteral("postDetailShare"));
    m_share->setToolTip(AppLang::t(QStringLiteral("Condividi")));
    auto* row = ui::hbox({m_like, ui::gap(4), m_commentCount, ui::gap(4), m_save, ui::stretch(), m_share});
    ui::padding(row, 0, 2, 0, 2);
    box->setLayout(row);
    return box;
}

void PostDetailPage::refreshActions() {
    if (!m_like) return;
    const bool on = liked();
    m_like->setLook(on ? QStringLiteral("heart-fill") : QStringLiteral("heart"), on ? AppColors::primary() : ClientColors::textSecondary(),
                    likeCount());
    // Counts the comments the session holds, not the comment count stored in the post.
    m_commentCount->setLook(QStringLiteral("chat"), ClientColors::textSecondary(), int(m_session->items().size()));
    const bool kept = saved();
    m_save->setLook(kept ? QStringLiteral("bookmark-fill") : QStringLiteral("bookmark"),
                    kept ? ClientColors::textPrimary() : ClientColors::textSecondary(), 0);
    m_share->setLook(QStringLiteral("send"), ClientColors::textSecondary(), 0);
}

// Throws all rows away and builds them anew from the session, ending early with a spinner during a
// read or with the failure view. Pointers to rows are therefore good only until the next call.
void PostDetailPage::rebuildComments() {
    while (QLayoutItem* item = m_commentsBox->takeAt(0)) {
        // Removing a layout item does not delete its widget, so the widget is discarded
        // separately; otherwise the old row would stay on screen under the new ones.
        if (QWidget* w = item->widget()) ui::discard(w);
        delete item;
    }
    m_rows.clear();
    m_commentsSpinner = nullptr;
    if (m_session->loading()) {
        m_commentsSpinner = new KitSpinner(18, AppColors::primary(), 2);
        m_commentsSpinner->setObjectName(QStringLiteral("postCommentsLoading"));
        m_commentsBox->addWidget(m_commentsSpinner, 0, Qt::AlignHCenter);
        return;
    }
    // Needs both conditions: when a read fails but comments are already held, the list stays.
    if (m_session->items().isEmpty() && m_session->loadFailure()) {
        // A first read that failed says why, with Riprova, instead of an empty list.
        m_commentsBox->addWidget(m_session->makeFailureView(QStringLiteral("postCommentsError"), QStringLiteral("postCommentsRetry")));
        return;
    }
    const QList<CommentItem>& items = m_session->items();
    const QList<QJsonObject> maps = m_session->maps();
    // entry.index is used on items() below, so maps() and items() must keep the same order and
    // length.
    const QList<comments::ThreadedEntry> entries = comments::threadComments(maps, m_session->expandedThreads());
    const QString viewer = m_session->viewerId();
    const std::optional<QString> highlight = m_params.highlightCommentId;
    QPointer<PostDetailPage> self(this);
    for (const comments::ThreadedEntry& entry : entries) {
        const CommentItem& item = items.at(entry.index);
        // Actions capture the key and not the item's address, because the list can change before
        // the tap; showCommentMenu() looks the item up again and does nothing if it has gone.
        const quint64 key = item.key;
        const QJsonObject map = item.map;
        CommentRowView::Actions actions;
        actions.onReply = [self, map] {
            if (self) self->m_session->startReply(map);
        };
        actions.onLike = [self, key] {
            if (self) platform::runDetached(self->m_session->toggleLike(key));
        };
        actions.onMore = [self, key] {
            if (self) platform::runDetached(self->showCommentMenu(key));
        };
        const std::optional<qint64> id = comments::commentId(map);
        actions.onToggleThread = [self, id] {
            if (self && id) self->m_session->toggleThread(*id);
        };
        const QString authorId = posts::idText(map.value(L1("author_id")));
        // The author is tappable only with a real id and a handler for it. A comment just sent
        // carries a placeholder author, which leads to no profile.
        if (!authorId.isEmpty() && authorId != QLatin1StringView(comments::kOwnPlaceholderAuthor) && m_params.onAuthorTap)
            actions.onAuthor = [self, map] {
                if (self) self->openCommentAuthor(map);
            };
        const bool expanded = id && m_session->expandedThreads().contains(*id);
        auto* row = new CommentRowView(m_container, map, item.localImage, entry.isReply, entry.replyCount, expanded, actions);
        // Rows are new after each rebuild, so the highlight is applied again as long as
        // m_highlightOn lasts.
        if (highlight && m_highlightOn && posts::postId(map) == *highlight) row->setHighlighted(true);
        m_commentsBox->addWidget(row);
        m_rows.append(row);
    }
}

// Follows the session's reply target: without one the bar is emptied and hidden. The old layout is
// deleted first because setLayout() does not replace an existing one.
void PostDetailPage::rebuildReplyBar() {
    const std::optional<CommentReplyTarget> target = m_session->replyTarget();
    if (QLayout* old = m_replyBar->layout()) {
        ui::clear(old);
        delete old;
    }
    m_replyBar->setVisible(target.has_value());
    if (!target) return;
    QPointer<PostDetailPage> self(this);
    auto* icon = new PlanSetIcon(QStringLiteral("reply"), 16, ClientColors::textSecondary());
    auto* label = ui::text(AppLang::tArgs(QStringLiteral("Rispondi a @{u}"), {{QStringLiteral("u"), target->name}}),
                           ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()));
    label->setObjectName(QStringLiteral("postReplyBarText"));
    auto* close = new CommunityIconButton(QStringLiteral("x-lg"), 26, 7, [self](QPoint) {
        if (self) self->m_session->clearReplyTarget();
    });
    close->setObjectName(QStringLiteral("postReplyBarClose"));
    auto* row = ui::hbox({icon, ui::gap(8), label, ui::stretch(), close});
    ui::padding(row, 16, 6, 10, 0);
    m_replyBar->setLayout(row);
}

void PostDetailPage::openAuthor() {
    const QJsonObject& post = m_params.post;
    const QString role = posts::text(post, L1("author_role"));
    const bool asGym = posts::flag(post, L1("posted_as_gym"));
    // Posts of a gym or its owner open the gym's page, with no need for onAuthorTap. If gym_id is
    // missing the author's id is used instead, so an author 12 without a gym_id opens gym page 12.
    if (asGym || role == L1("gym") || role == L1("owner")) {
        QString gym = posts::idText(post.value(L1("gym_id")));
        if (gym.isEmpty()) gym = posts::idText(post.value(L1("author_id")));
        community_open::openGymPage(this, m_container, gym);
        return;
    }
    const QString author = posts::idText(post.value(L1("author_id")));
    if (!author.isEmpty() && m_params.onAuthorTap) m_params.onAuthorTap(author);
}

void PostDetailPage::openCommentAuthor(const QJsonObject& comment) {
    const QString author = posts::idText(comment.value(L1("author_id")));
    // Repeats the test made when the rows are built, since the comment menu reaches this method
    // too.
    if (author.isEmpty() || author == QLatin1StringView(comments::kOwnPlaceholderAuthor) || !m_params.onAuthorTap) return;
    const QString gym = posts::idText(comment.value(L1("author_gym_id")));
    // Unlike openAuthor(), only the gym role leads to the gym page here, and only with a gym id;
    // owners and gyms without one go to onAuthorTap.
    if (posts::text(comment, L1("author_role")) == L1("gym") && !gym.isEmpty()) {
        community_open::openGymPage(this, m_container, gym);
        return;
    }
    m_params.onAuthorTap(author);
}

// The patch stream covers all posts, so other ids are dropped. A patch may be partial: one with
// only like_count moves the number and leaves the heart as it was.
void PostDetailPage::onPatch(const QJsonObject& patch) {
    if (posts::idText(patch.value(L1("id"))) != postId()) return;
    if (patch.contains(L1("is_liked_by_me"))) m_liked = posts::flag(patch, L1("is_liked_by_me"));
    if (patch.contains(L1("like_count"))) m_likeCountPatched = posts::count(patch, L1("like_count"));
    refreshActions();
}

void PostDetailPage::onFeed() {
    // The participation the feed changed for this post reaches the event block.
    if (!m_event) return;
    for (const QJsonObject& p : m_container.read(communityFeedProvider(m_params.scope)).posts) {
        if (posts::postId(p) != postId()) continue;
        // Just these two fields are copied, and only when the feed has them; the rest of the post
        // stays as this page knows it.
        for (const char* key : {"is_participating", "participant_count"})
            if (p.contains(QLatin1StringView(key))) m_params.post.insert(QString::fromLatin1(key), p.value(QLatin1StringView(key)));
        m_event->setPost(m_params.post);
        return;
    }
}

// Sends the toggle to the feed along with the state shown here. Nothing is written to m_liked in
// this method: the new look arrives through onPatch(), and so would a reversal.
QCoro::Task<void> PostDetailPage::like() {
    QPointer<PostDetailPage> self(this);
    const QString id = postId();
    const std::optional<bool> knownLiked = liked();
    const std::optional<int> knownCount = likeCount();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> toggling = m_container.notifier(communityFeedProvider(m_params.scope)).toggleLike(id, knownLiked, knownCount);
        co_await std::move(toggling);
    } catch (...) {
        failure = std::current_exception();
    }
    // A refusal is announced only while the page is still there to show it.
    if (!self || !failure) co_return;
    sayRefusedChange(self, m_container, failure);
}

// Switches the flag at once and asks the backend afterwards. Unlike like(), this method writes the
// page's own state, so it must also restore it on a refusal.
void PostDetailPage::save() {
    // Taps during a running request are dropped; a second one would take the unconfirmed flag as
    // the value to restore.
    if (m_saving) return;
    const bool was = saved();
    const bool next = !was;
    m_saved = next;
    // The post is kept in step with m_saved, because sharing and the options menu are handed this
    // JSON.
    m_params.post.insert(QStringLiteral("is_saved_by_me"), next);
    refreshActions();
    if (next) post_actions::showPostSavedSnack(this, m_container);
    m_saving = true;
    // The page, id, scope and earlier flag are parameters and not captures, so they outlive this
    // temporary lambda across the await.
    platform::runDetached([](QPointer<PostDetailPage> self, QString id, QString scope, bool known) -> QCoro::Task<void> {
        if (!self) co_return;
        const std::optional<bool> knownSaved = known;
        QCoro::Task<bool> saving = self->m_container.notifier(communityFeedProvider(scope)).toggleSave(id, knownSaved);
        const bool held = co_await std::move(saving);
        if (!self) co_return;
        self->m_saving = false;
        if (held) co_return;
        // The backend refused: the flag comes back.
        self->m_saved = known;
        self->m_params.post.insert(QStringLiteral("is_saved_by_me"), known);
        self->refreshActions();
        showAppToast(self, AppLang::t(QStringLiteral("Salvataggio non riuscito")), ToastOptions::errorIf(true));
    }(QPointer<PostDetailPage>(this), postId(), m_params.scope, was));
}

void PostDetailPage::share() {
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QPointer<PostDetailPage> self(this);
    const QJsonObject post = m_params.post;
    // The callback holds its own copies of the post and the service, so only the page has to be
    // checked when it runs.
    community_open::sendPostToChat(this, m_container, post, [self, post, service] {
        if (self) post_actions::sharePost(self, post, service);
    });
}

QCoro::Task<void> PostDetailPage::participate() {
    // On the post itself, whether or not the loaded feed holds it, through
    // the feed's optimistic toggle: the card shows the change at once, one
    // request is on its way at a time, the newest tap is sent once the first
    // answered, and a refusal is taken back and said by the shared hook.
    QPointer<PostDetailPage> self(this);
    // Given to the toggle to draw a state, be it a new choice or a reversal. It writes into
    // m_params.post first, so a later onFeed() starts from the same values, and a participant
    // count of -1 is shown as 0.
    const auto show = [self](bool taking, int participants) {
        if (!self) return;
        self->m_params.post.insert(QStringLiteral("is_participating"), taking);
        self->m_params.post.insert(QStringLiteral("participant_count"), std::max(0, participants));
        if (self->m_event) self->m_event->setPost(self->m_params.post);
    };
    // A copy, since show() changes m_params.post while the toggle is still working with the post
    // it was given.
    const QJsonObject post = m_params.post;
    QCoro::Task<std::optional<bool>> toggling = m_container.notifier(communityFeedProvider(m_params.scope))
                                                    .toggleParticipationOf(post, show, refusedChangeSayer(this, m_container));
    co_await std::move(toggling);
}

// Lists the menu entries in display order. A published comment by someone else gives copy, reply,
// profile, report and block; one's own gives copy, reply and delete. Before publication the
// backend actions are left out. An empty author id removes profile and block, and profile also
// needs memberTaps.
QStringList PostDetailPage::commentMenuValues(const QJsonObject& comment, const QString& viewerId, bool memberTaps) {
    QStringList values{QStringLiteral("copy"), QStringLiteral("reply")};
    const bool mine = comments::isMine(comment, viewerId);
    const QString author = posts::idText(comment.value(L1("author_id")));
    if (!mine && !author.isEmpty() && memberTaps) values << QStringLiteral("profile");
    if (!comments::isPublished(comment)) return values;
    if (mine) {
        values << QStringLiteral("delete");
    } else {
        values << QStringLiteral("report");
        if (!author.isEmpty()) values << QStringLiteral("block");
    }
    return values;
}

QCoro::Task<void> PostDetailPage::showCommentMenu(quint64 key) {
    const CommentItem* item = m_session->item(key);
    if (!item) co_return;
    QPointer<PostDetailPage> self(this);
    // The item pointer must not be used after the await, as the session may change its list while
    // the sheet is open, so the comment is copied here.
    const QJsonObject comment = item->map;
    const QStringList values = commentMenuValues(comment, m_session->viewerId(), bool(m_params.onAuthorTap));
    const QString name = posts::text(comment, L1("author_username"));
    // The builder captures its values by copy and does not touch the page.
    std::function<QWidget*(const DialogRoute<QString>&)> build = [values, name](const DialogRoute<QString>& route) -> QWidget* {
        auto* box = new QWidget();
        box->setObjectName(QStringLiteral("commentMenu"));
        auto* column = new QVBoxLayout(box);
        ui::padding(column, 8, 12, 8, 16);
        column->setSpacing(0);
        for (const QString& value : values) {
            QString icon;
            QString label;
            bool danger = false;
            if (value == L1("copy")) {
                icon = QStringLiteral("clipboard");
                label = AppLang::t(QStringLiteral("Copia testo"));
            } else if (value == L1("reply")) {
                icon = QStringLiteral("reply");
                label = AppLang::t(QStringLiteral("Rispondi"));
            } else if (value == L1("profile")) {
                icon = QStringLiteral("person");
                label = QLatin1Char('@') + name;
            } else if (value == L1("delete")) {
                icon = QStringLiteral("trash");
                label = QStringLiteral("Elimina");
                danger = true;
            } else if (value == L1("report")) {
                icon = QStringLiteral("flag");
                label = AppLang::t(QStringLiteral("Segnala"));
                // Marks the entry for the danger colour, which is used for both its icon and its
                // text.
                danger = true;
            } else {
                icon = QStringLiteral("slash-circle");
                label = AppLang::tArgs(QStringLiteral("Blocca @{u}"), {{QStringLiteral("u"), name}});
                danger = true;
            }
            const QColor ink = danger ? ClientColors::danger() : ClientColors::textPrimary();
            // The chosen value travels back as the result of the route, and the action runs after
            // the sheet has closed.
            auto* row = new ChoiceRow([route, value] { route.pop(value); });
            row->setObjectName(QStringLiteral("commentMenu-") + value);
            auto* text = ui::text(label, ui::TextStyle::of(14.5, 600, ink));
            auto* line = ui::hbox({new PlanSetIcon(icon, 18, ink), ui::gap(12), text, ui::stretch()});
            ui::padding(line, 14, 12, 14, 12);
            row->setLayout(line);
            column->addWidget(row);
        }
        return box;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 380;
    options.shapeRadius = 20;
    const QColor background = ClientColors::surface();
    QWidget* context = this;
    const std::optional<QString> chosen = co_await showAppBottomSheet<QString>(context, build, background, options);
    // No value means the sheet was dismissed without a choice; the page may also have closed
    // beneath it.
    if (!self || !chosen) co_return;
    QCoro::Task<void> running = runCommentAction(key, *chosen);
    co_await std::move(running);
}

// Finds the comment again by its key, because it may have been removed while the menu was open.
// The published state is read afresh too, so the delete, report and block branches rely on the
// current comment and not on the menu's older copy.
QCoro::Task<void> PostDetailPage::runCommentAction(quint64 key, QString value) {
    const CommentItem* item = m_session->item(key);
    if (!item) co_return;
    const QJsonObject comment = item->map;
    const std::optional<qint64> id = comments::commentId(comment);
    const QString author = posts::idText(comment.value(L1("author_id")));
    const bool published = comments::isPublished(comment);
    if (value == L1("copy")) {
        m_session->copyText(comment);
    } else if (value == L1("reply")) {
        m_session->startReply(comment);
    } else if (value == L1("profile")) {
        openCommentAuthor(comment);
    } else if (value == L1("delete") && published) {
        QCoro::Task<void> deleting = m_session->deleteComment(*id);
        co_await std::move(deleting);
    } else if (value == L1("report") && published) {
        QCoro::Task<void> reporting = m_session->report(*id);
        co_await std::move(reporting);
    } else if (value == L1("block") && published) {
        QCoro::Task<void> blocking = m_session->block(author);
        co_await std::move(blocking);
    }
}

void PostDetailPage::maybeHighlight() {
    // Runs at most once with success: m_highlightDone is set further down, after the comment has
    // been found, so a miss leaves the highlight unused.
    if (m_highlightDone || !m_params.highlightCommentId || m_params.highlightCommentId->isEmpty()) return;
    bool found = false;
    for (const CommentItem& item : m_session->items())
        if (posts::postId(item.map) == *m_params.highlightCommentId) found = true;
    if (!found) return;
    m_highlightDone = true;
    // Must be set before the rebuild below, which reads it to mark the row.
    m_highlightOn = true;
    // Replies of a collapsed thread are not built: the thread of a highlighted reply opens.
    for (const CommentItem& item : m_session->items())
        if (posts::postId(item.map) == *m_params.highlightCommentId)
            if (const std::optional<qint64> parent = comments::parentId(item.map))
                if (!m_session->expandedThreads().contains(*parent)) m_session->toggleThread(*parent);
    // Needed even when no thread had to open: for a top-level comment nothing else would redraw
    // the rows with the highlight.
    rebuildComments();
    QPointer<PostDetailPage> self(this);
    // Waits one turn of the event loop so that the new rows are in the layout before their
    // positions are read.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        CommentRowView* target = nullptr;
        // The row is found by its flag and not by a stored pointer, since another rebuild may have
        // replaced it in the meantime.
        for (CommentRowView* row : self->m_rows)
            if (row->highlighted()) target = row;
        if (target) self->scrollRowIntoView(target);
        // The 250 ms match the scroll animation, so the highlight keeps its full kHighlightMs
        // after the row has arrived. Clearing m_highlightOn stops later rebuilds from bringing it
        // back.
        core::Clock::instance().singleShot(250 + kHighlightMs, self, [self] {
            if (!self) return;
            self->m_highlightOn = false;
            for (CommentRowView* row : self->m_rows) row->setHighlighted(false);
        });
    });
}

void PostDetailPage::scrollRowIntoView(QWidget* row) {
    if (!row || !m_scroll->widget()) return;
    // Freshly built rows may not have changed the content's size yet; without this the row's
    // position and the bar's maximum could be out of date.
    m_scroll->widget()->adjustSize();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int rowTop = row->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    // Leaves the row about 30% below the top of the view. With a viewport of 600 and a row at 1000
    // the target is 820; a row at 100 gives -80, which is raised to 0.
    const int target = std::clamp(rowTop - int(m_scroll->viewport()->height() * 0.3), 0, bar->maximum());
    const int from = bar->value();
    QPointer<QScrollBar> guard(bar);
    AppAnim::run(this, 250, [guard, from, target](double t) {
        // Moves linearly between the two positions by t and lands exactly on target at t = 1; the
        // easing curve supplies the slowdown.
        if (guard) guard->setValue(int(from + (target - from) * t));
    }, QEasingCurve::OutCubic);
}

void PostDetailPage::placeComposer() {
    const int windowHeight = WindowMetrics::logicalSize(window()).height();
    // The panel takes what is left after 320 units, within 160 to 330: a window 800 high gives
    // 330, one of 500 gives 180 and one of 400 gives 160. The limits apply before px() scales the
    // result.
    m_composer->setPanelHeight(px(std::clamp(windowHeight - 320, 160, 330)));
}

void PostDetailPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The width of the whole window decides, not that of this page, so the page keeps the wide
    // layout when it fills only part of a wide window.
    const bool wide = wideTopBar(WindowMetrics::logicalWidth(window()));
    m_column->setMaximumWidth(wide ? px(kDetailColumnWidth) : QWIDGETSIZE_MAX);
    if (wide != m_wideBar) buildTopBar();
    placeComposer();
}

// Repeats the work of resizeEvent(), because during construction window() can still be the page
// itself; by the time it is shown it sits in its real window, whose width may call for the other
// bar.
void PostDetailPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    const bool wide = wideTopBar(WindowMetrics::logicalWidth(window()));
    m_column->setMaximumWidth(wide ? px(kDetailColumnWidth) : QWIDGETSIZE_MAX);
    if (wide != m_wideBar) buildTopBar();
    placeComposer();
}
