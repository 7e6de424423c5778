/*
 * Lists the posts a user has saved, page by page, and in pick mode lets some of them be chosen and
 * handed back to the route that opened the page. The screen keeps the loaded posts in m_pages and
 * rebuilds the whole body from them in render(), so a card holds no list state of its own and
 * reports unsaves and likes through callbacks. Unsaving is shown first and taken back if the
 * request fails. A successful change is also copied into the community feeds already loaded.
 * Cards, picks and requests can outlive each other, hence the QPointer guards around the
 * callbacks.
 */
#include "screens/community/saved_posts_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/session_toggles.h"
#include "screens/community/community_side_kit.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "services/offline_mutations.h"
#include "utils/optimistic_toggle.h"
#include "utils/reply_details.h"
#include "utils/server_time.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/post_actions.h"
#include "widgets/community/post_card.h"
#include "widgets/community/rich_post_text.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/account/email_verification.h"
#include "widgets/layout.h"
#include "widgets/initial_avatar.h"
#include "widgets/load_error_view.h"
#include "widgets/network_image.h"
#include "widgets/community/post_video_tile.h"
#include "widgets/wheel_pull_refresh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QSet>
#include <QVBoxLayout>

namespace {

using SPL1 = QLatin1StringView;

// Distance from the end of the list, in unscaled pixels, at which the next page is asked for;
// onScroll() passes it through px().
constexpr int kSavedNearEndPx = 400;
// 1 << 30 is 1073741824, which still fits a 32-bit int, so a clamped count has room for one more
// like without overflowing.
constexpr int kSavedMaxLikes = 1 << 30;

// The check mark at the top right of a pick tile: accent-filled with a white check when picked.
class SavedPickMarker final : public QWidget {
public:
    // The state is asked for at each paint through the callback rather than stored, so whoever
    // changes it must also call update() on the marker.
    SavedPickMarker(QWidget* parent, std::function<bool()> picked) : QWidget(parent), m_picked(std::move(picked)) {
        setObjectName(QStringLiteral("savedPickMarker"));
        // Clicks on the mark fall through to the pick tile beneath it, so the corner toggles like
        // the rest of the tile.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(px(24), px(24));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF mark = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (m_picked && m_picked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary());
            p.drawEllipse(mark);
            IconLibrary::paintTinted(p, mark.adjusted(pxF(4), pxF(4), -pxF(4), -pxF(4)), IconLibrary::setIconPath(QStringLiteral("check-lg")),
                                     Qt::white);
        } else {
            p.setPen(QPen(ClientColors::textSecondary(), pxF(1.5)));
            p.setBrush(ClientColors::surface());
            p.drawEllipse(mark);
        }
    }

private:
    std::function<bool()> m_picked;
};

// A saved post in pick mode: the card with its own taps off, a highlight and a check mark.
class SavedPickTile final : public QWidget {
public:
    // Takes over the given card: adding it to the layout makes this widget its parent, and it is
    // deleted along with it. An empty onTap is allowed and makes the tile ignore taps.
    SavedPickTile(SavedPostTile* tile, bool picked, std::function<void()> onTap) : m_picked(picked), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("savedPickTile"));
        setCursor(Qt::PointingHandCursor);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(px(4), px(4), px(4), px(4));
        // The attribute covers the card's children too, so its like, comment and unsave buttons
        // get no mouse events and the release reaches this widget.
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->addWidget(tile);
        m_tile = tile;
        // The marker is a child of this tile and dies with it, so capturing this in its callback
        // is sound. It stays out of the layout and is placed in resizeEvent().
        m_marker = new SavedPickMarker(this, [this] { return m_picked; });
    }
    bool picked() const { return m_picked; }
    // Both repaints are needed: the tile draws the tint and the frame, while the marker is a
    // separate widget that reads m_picked when it paints.
    void setPicked(bool picked) {
        m_picked = picked;
        update();
        m_marker->update();
    }
    SavedPostTile* tile() const { return m_tile; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The 18 is this tile's margin of 4 plus the card's own padding of 14, which lines the
        // mark up with the top right of the card's content. Raising it keeps it above the card.
        m_marker->move(width() - px(18) - m_marker->width(), px(18));
        m_marker->raise();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The tap counts on release and inside the tile, so pressing and then dragging off it
        // picks nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }
    void paintEvent(QPaintEvent*) override {
        if (!m_picked) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppColors::primary();
        fill.setAlphaF(0.06f);
        // The frame's pen follows the interface scale but never drops below one pixel, so it stays
        // visible at small scales.
        p.setPen(QPen(AppColors::primary(), std::max(1.0, pxF(1.25 * 0.5 * 2))));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), pxF(16), pxF(16));
    }

private:
    bool m_picked;
    std::function<void()> m_onTap;
    SavedPostTile* m_tile = nullptr;
    SavedPickMarker* m_marker = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------

void mirrorSavedFlagToFeeds(core::ProviderContainer& container, const QString& postId, bool saved) {
    for (const QString& scope : {QStringLiteral("local"), QStringLiteral("global")}) {
        // The try sits inside the loop so that one feed's failure does not keep the other from
        // being patched.
        try {
            const auto feed = communityFeedProvider(scope);
            if (!container.exists(feed)) continue;  // a feed nobody loaded is not made for this
            container.notifier(feed).setSavedFlag(postId, saved);
        } catch (...) {
            // The next scope is patched all the same.
        }
    }
}

namespace saved_posts {

// Returns the picks in the order they were tapped, not in list order: with a, b, c loaded and the
// picks c, a, the result is c, a. An id that is not among the loaded posts is skipped. The hash
// spares a search of the whole list for each pick.
QList<QJsonObject> pickedPosts(const QList<QJsonObject>& loaded, const QStringList& pickedIds) {
    QHash<QString, QJsonObject> byId;
    for (const QJsonObject& p : loaded) byId.insert(posts::postId(p), p);
    QList<QJsonObject> out;
    for (const QString& id : pickedIds)
        if (const auto it = byId.constFind(id); it != byId.constEnd()) out.append(*it);
    return out;
}

// Where a removed post goes back when the list may have changed meanwhile. Removed at 7 with 4
// posts left, it lands at 4, the end; removed at 2 it returns to 2. The inner max keeps the upper
// bound from falling below 0, which std::clamp requires.
int undoIndex(int removedAt, int length) { return std::clamp(removedAt, 0, std::max(0, length)); }

// Zero gives an empty text, so the bar shows no count before the first pick; 1 gets the singular
// form and 4 gives "4 selezionati".
QString pickedLabel(int count) {
    if (count <= 0) return {};
    if (count == 1) return QStringLiteral("1 selezionato");
    return QString::number(count) + QStringLiteral(" selezionati");
}

// The clamp keeps a stale count from going negative: removing a like at 0 stays at 0, while adding
// one at 5 gives 6.
int likeCountAfter(int count, bool liked) { return std::clamp(liked ? count + 1 : count - 1, 0, kSavedMaxLikes); }

}  // namespace saved_posts

// ---------------------------------------------------------------------------
// The card

SavedPostTile::SavedPostTile(core::ProviderContainer& container, QJsonObject post, std::function<void()> onUnsave,
                             std::function<void(const QJsonObject&)> onPostUpdated, QWidget* parent)
    : QWidget(parent), m_container(container), m_post(std::move(post)), m_onUnsave(std::move(onUnsave)),
      m_onPostUpdated(std::move(onPostUpdated)) {
    setObjectName(QStringLiteral("savedPostTile"));
    setCursor(Qt::PointingHandCursor);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(px(14), px(14), px(14), px(10));
    outer->setSpacing(px(10));
    // The name falls back from author_username to author_name and then to a fixed word, so the
    // initial avatar has a letter to draw even for a post without an author.
    QString name = posts::text(m_post, SPL1("author_username"));
    if (name.isEmpty()) name = posts::text(m_post, SPL1("author_name"));
    if (name.isEmpty()) name = QStringLiteral("Anonimo");
    QString picture = posts::text(m_post, SPL1("author_profile_picture"));
    if (picture.isEmpty()) picture = posts::text(m_post, SPL1("author_avatar"));
    auto* initial = new InitialAvatar(name, 36, AppColors::primary(), Qt::white);
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 18, NetImageSize::avatarSm,
                                 std::nullopt, initial, posts::text(m_post, SPL1("author_profile_picture_blurhash")));
    // The avatar lets the mouse through, so a click on it lands on the card and opens the post.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(avatar, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(px(8));
    auto* head = new QVBoxLayout();
    head->setSpacing(0);
    auto* author = community_side::plainText(name, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    author->setObjectName(QStringLiteral("savedPostAuthor"));
    head->addWidget(author);
    const QString age = relativeTimeLabel(posts::text(m_post, SPL1("created_at")));
    if (!age.isEmpty()) head->addWidget(community_side::plainText(age, ui::TextStyle::of(12, 400, ClientColors::textSecondary())));
    column->addLayout(head);
    const QString content = posts::text(m_post, SPL1("content"));
    if (!content.isEmpty()) {
        auto* text = new RichPostText(m_container, content, ui::TextStyle::of(14.5, 400, ClientColors::textPrimary()), posts::mentionsOf(m_post));
        text->setObjectName(QStringLiteral("savedPostText"));
        column->addWidget(text);
    }
    const QList<posts::PostImage> images = posts::imagesFromPost(m_post);
    // Two conditions: the post must carry image_url, and the parsed list must hold at least one
    // picture, since first() on an empty list is not allowed. The address and blurhash drawn come
    // from that list.
    if (!posts::text(m_post, SPL1("image_url")).isEmpty() && !images.isEmpty()) {
        NetImageOptions options;
        options.url = images.first().url;
        options.blurhash = images.first().blurhash.value_or(QString());
        options.size = NetImageSize::feed;
        options.fit = NetImageFit::cover;
        options.radius = 12;
        auto* image = new NetImage(options);
        image->setObjectName(QStringLiteral("savedPostImage"));
        image->setFixedHeight(px(360));
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A single picture gets no badge; three give "1/3", as the card draws just the first one.
        if (images.size() > 1) {
            auto* badge = community_side::plainText(QStringLiteral("1/") + QString::number(images.size()), ui::TextStyle::of(11, 700, Qt::white));
            badge->setObjectName(QStringLiteral("savedPostImageCount"));
            badge->setParent(image);
            badge->setStyleSheet(QStringLiteral("background: rgba(0,0,0,140); border-radius: %1px; padding: 2px 8px;").arg(px(10)));
            // The badge is a bare child of the picture, outside any layout, so it has to be given
            // its size here before eventFilter() can use its width to place it.
            badge->adjustSize();
            image->installEventFilter(this);  // the badge keeps to the top right corner
        }
        column->addWidget(image);
    }
    // The button callbacks hold this guarded pointer instead of this, because render() replaces
    // the cards and a callback may be run after its card is gone.
    QPointer<SavedPostTile> self(this);
    if (!posts::text(m_post, SPL1("video_url")).isEmpty()) {
        auto* video = new PostVideoTile(m_post, 300, [self] {
            if (self) platform::runDetached(community_open::openCommunityReels(self, self->m_container, self->m_post, std::nullopt));
        });
        column->addWidget(video);
    }
    column->addWidget(ui::hairline());
    auto* actions = new QHBoxLayout();
    actions->setSpacing(px(16));
    const bool liked = posts::flag(m_post, SPL1("is_liked_by_me"));
    // The button does not change its own state; toggleLike() does so through the callback that
    // reaches the screen's applyPostUpdate().
    auto* like = new PostActionButton(QStringLiteral("heart"), QStringLiteral("heart-fill"), AppColors::primary(), [self] {
        if (self) platform::runDetached(self->toggleLike());
    }, true);
    like->setObjectName(QStringLiteral("savedPostLike"));
    like->setState(liked, posts::count(m_post, SPL1("like_count")));
    m_like = like;
    auto* comment = new PostActionButton(QStringLiteral("chat"), QStringLiteral("chat"), ClientColors::textSecondary(), [self] {
        if (self) self->openPost();
    }, false);
    comment->setObjectName(QStringLiteral("savedPostComments"));
    comment->setState(false, posts::count(m_post, SPL1("comment_count")));
    auto* unsave = new PostActionButton(QStringLiteral("bookmark-fill"), QStringLiteral("bookmark-fill"), AppColors::primary(), [self] {
        if (self && self->m_onUnsave) self->m_onUnsave();
    }, false);
    unsave->setObjectName(QStringLiteral("savedPostUnsave"));
    // The bookmark is drawn as filled throughout: unsaving takes the card out of the list, so
    // there is no unsaved look to show.
    unsave->setState(true, std::nullopt);
    unsave->setToolTip(QStringLiteral("Rimuovi dai salvati"));
    m_unsave = unsave;
    auto* send = new PostActionButton(QStringLiteral("send"), QStringLiteral("send"), ClientColors::textSecondary(), [self] {
        if (!self) return;
        QPointer<SavedPostTile> tile = self;
        // The post is copied because the inner callback may run after this card has been rebuilt.
        // The container is reached there only once the card is known to be alive.
        const QJsonObject post = self->m_post;
        core::ProviderContainer* c = &self->m_container;
        platform::runDetached(community_open::sendPostToChat(self, self->m_container, post, [tile, post, c] {
            if (tile) platform::runDetached(post_actions::sharePost(tile, post, c->read(clientServiceProvider)));
        }));
    }, false);
    send->setObjectName(QStringLiteral("savedPostSend"));
    send->setState(false, std::nullopt);
    m_send = send;
    actions->addWidget(like);
    actions->addWidget(comment);
    actions->addWidget(unsave);
    actions->addStretch();
    actions->addWidget(send);
    column->addLayout(actions);
    outer->addLayout(column, 1);
}

// Read from the session's shared toggles, not from a card, so the answer holds across rebuilds.
// The keys are the post ids that toggleLike() passes in.
QSet<QString> SavedPostTile::likesInFlight(core::ProviderContainer& container) {
    return session_toggles::of(container, session_toggles::Kind::postLike)->busyKeys();
}

// Does nothing for a post without an id or where no router is found for this widget.
void SavedPostTile::openPost() {
    const QString id = posts::postId(m_post);
    if (id.isEmpty()) return;
    if (core::Router* router = community_open::routerOf(this)) router->push(QStringLiteral("/post/") + id);
}

// Shows the new like at once and sends it through the session's shared toggle. Without an update
// callback, as in pick mode, or without a post id it returns before anything changes. What the
// hooks need is copied into locals first, since they can run after this card has been deleted.
QCoro::Task<void> SavedPostTile::toggleLike() {
    const QString id = posts::postId(m_post);
    if (!m_onPostUpdated || id.isEmpty()) co_return;
    Haptics::medium();
    const QJsonObject post = m_post;
    std::function<void(const QJsonObject&)> update = m_onPostUpdated;
    core::ProviderContainer* c = &m_container;
    QPointer<SavedPostTile> self(this);
    optimistic::ToggleHooks hooks;
    const QPointer<core::ProviderContainer> guard(c);
    // Called with the state and count to display. It rebuilds the post from the copy taken at the
    // tap, hands it to the list, then tells the other places that show this post. A count of -1 is
    // shown as 0.
    hooks.show = [post, update, guard](bool on, int n) {
        const int shown = std::clamp(n, 0, kSavedMaxLikes);
        QJsonObject copy = post;
        copy.insert(QStringLiteral("is_liked_by_me"), on);
        copy.insert(QStringLiteral("like_count"), shown);
        if (update) update(copy);
        // The container is touched only while it exists and is not disposed, as a late answer can
        // arrive during shutdown. The count goes out under both like_count and likes_count.
        if (guard && !guard->isDisposed())
            publishPostStatsPatch(*guard, QJsonObject{{"id", post.value(SPL1("id"))}, {"is_liked_by_me", on}, {"like_count", shown}, {"likes_count", shown}});
    };
    // Held by shared pointer and captured by the send hook, so the service lives as long as a
    // request that still needs it.
    const std::shared_ptr<OfflineMutations> mutations = c->read(offlineMutationsProvider);
    hooks.send = [mutations, id](bool liked) -> QCoro::Task<void> {
        // Throwing makes the missing service count as a failed send; a plain return would look
        // like a like that was delivered.
        if (!mutations) throw std::runtime_error("offline mutations unavailable");
        co_await mutations->toggleLike(liked, id);
    };
    hooks.refused = refusedChangeSayer(this, *c);
    const optimistic::Shown shown{posts::flag(m_post, SPL1("is_liked_by_me")), posts::count(m_post, SPL1("like_count"))};
    // The session's post likes (a card is rebuilt while its request runs, and
    // the newest tap is sent also after the page closed).
    QCoro::Task<optimistic::TapOutcome> tapping = session_toggles::tapAsShown(*c, session_toggles::Kind::postLike, id, shown, std::move(hooks));
    co_await std::move(tapping);
}

// Keeps the picture count 10 from the top right corner whenever the picture is resized: a width of
// 500 with a badge 30 wide gives x = 460 at scale 1. The event is passed on to the base class, so
// the picture still handles its own resize.
bool SavedPostTile::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize)
        if (auto* image = qobject_cast<QWidget*>(watched))
            if (auto* badge = image->findChild<QLabel*>(QStringLiteral("savedPostImageCount")))
                badge->move(image->width() - px(10) - badge->width(), px(10));
    return QWidget::eventFilter(watched, event);
}

void SavedPostTile::mouseReleaseEvent(QMouseEvent* event) {
    // Clicks not taken by a child widget end up here, so the free areas of the card, its picture
    // and its avatar all open the post.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openPost();
    QWidget::mouseReleaseEvent(event);
}

void SavedPostTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ClientColors::border(), 1));
    p.setBrush(ClientColors::surface());
    // The half-pixel inset puts the one-pixel border on whole pixels and inside the widget, so no
    // side is cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(16), pxF(16));
}

// ---------------------------------------------------------------------------
// The screen

SavedPostsScreen::SavedPostsScreen(core::ProviderContainer& container, bool pickMode, QWidget* parent)
    : QWidget(parent), m_container(container), m_pickMode(pickMode) {
    setObjectName(QStringLiteral("savedPostsScreen"));
    setProperty("surfaceName", QStringLiteral("SavedPostsScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QList<QWidget*> actions;
    // m_picked, and further down m_pickBar, m_hint and m_share, are created in pick mode alone.
    // Code that uses them must check m_pickMode first, as refreshPickBar() does.
    if (m_pickMode) {
        m_picked = community_side::plainText(QString(), ui::TextStyle::of(13, 600, AppColors::primary()));
        m_picked->setObjectName(QStringLiteral("savedPickedCount"));
        actions << m_picked;
    }
    column->addWidget(new AppModuleBar(m_pickMode ? QStringLiteral("Scegli i post") : QStringLiteral("Salvati"), QString(), actions, {}, this,
                                       AppModuleBarExit::back));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("savedPostsList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(m_scroll);
    column->addWidget(m_scroll, 1);
    QPointer<SavedPostsScreen> self(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [self] {
        if (self) self->onScroll();
    });
    // A page that leaves the list shorter than the view asks for the next one.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [self] {
        if (self) self->onScroll();
    });
    // The task ends when refresh() does, which includes reading the first page, so the pull
    // indicator can follow the whole reload.
    WheelPullRefresh::whileRunning(m_scroll, this, [self]() -> QCoro::Task<void> {
        if (self) co_await self->refresh();
    });
    if (m_pickMode) {
        m_pickBar = new QWidget(this);
        m_pickBar->setObjectName(QStringLiteral("savedPickBar"));
        auto* bar = new QHBoxLayout(m_pickBar);
        bar->setContentsMargins(px(16), px(10), px(16), px(14));
        m_hint = community_side::plainText(QString(), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        m_hint->setObjectName(QStringLiteral("savedPickHint"));
        bar->addWidget(m_hint, 1);
        m_share = new AppActionButton(QStringLiteral("Condividi"), [self] {
            if (self) self->finishPick();
        }, AppActionVariant::primary);
        m_share->setObjectName(QStringLiteral("savedPickShare"));
        bar->addWidget(m_share);
        column->addWidget(m_pickBar);
    }
    // The order matters: the bar and the scroll area must exist before these calls use them, and
    // render() gives the list a body before the first page is requested.
    refreshPickBar();
    render();
    platform::runDetached(loadMore());
}

QString SavedPostsScreen::shownBody() const { return m_pages.shownBody(); }

// The search goes through all levels, so it also finds the cards wrapped in pick tiles. The
// pointers hold until the next render(), which deletes the old body.
QList<SavedPostTile*> SavedPostsScreen::tiles() const {
    QWidget* host = m_scroll->widget();
    return host ? host->findChildren<SavedPostTile*>() : QList<SavedPostTile*>();
}

QString SavedPostsScreen::pickedText() const { return saved_posts::pickedLabel(int(m_pickedIds.size())); }

QString SavedPostsScreen::hintText() const {
    return m_pickedIds.isEmpty() ? QStringLiteral("Tocca i post da condividere") : QStringLiteral("Pronti da inviare in chat");
}

// Reads the next page and redraws through the callback given to loadNext(). The cursor comes from
// m_pages, so repeated calls walk on through the list.
QCoro::Task<void> SavedPostsScreen::loadMore() {
    const QPointer<QObject> alive(this);
    co_await m_pages.loadNext(this, [this](std::optional<QString> cursor) -> QCoro::Task<QJsonObject> {
        const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        if (!service) throw std::runtime_error("no client service");
        co_return co_await service->getSavedPosts(saved_posts::kPageSize, cursor);
    }, [this] { render(); });
    // The list laid out with the page: a view still not full reads the next one.
    if (alive) QTimer::singleShot(0, this, [this] { onScroll(); });
}

QCoro::Task<void> SavedPostsScreen::refresh() {
    // The restart has to come first; otherwise loadMore() would go on from the old cursor instead
    // of the first page.
    m_pages.restart();
    co_await loadMore();
}

// Reached from scrolling, from a change of the scroll range and from the timer in loadMore(), so
// it can run several times for one page; m_pages decides whether a request is due.
void SavedPostsScreen::onScroll() {
    if (!m_scroll->isVisible()) return;  // hidden, the list has no height to fill
    if (m_pages.wantsMoreAt(m_scroll->verticalScrollBar(), px(kSavedNearEndPx))) platform::runDetached(loadMore());
}

// Builds a new body for the current state and swaps it in. Cards from the earlier body are deleted
// by the swap, so nothing may keep a plain pointer to one across this call. Picks survive because
// they live in m_pickedIds, not in the tiles.
void SavedPostsScreen::render() {
    // The new body would otherwise lose the reader's place. The value is put back after the swap,
    // and the scroll bar limits it if the list has become shorter.
    const int keep = m_scroll->verticalScrollBar()->value();
    auto* host = new QWidget();
    host->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(host);
    outer->setContentsMargins(px(12), px(12), px(12), px(16));
    auto* page = new QWidget();
    page->setMaximumWidth(px(680));
    outer->addStretch();
    // The stretch of 100 against two of 0 gives the column all the width up to its maximum of 680;
    // what is left over is split between the two sides, which centres it.
    outer->addWidget(page, 100);
    outer->addStretch();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    QPointer<SavedPostsScreen> self(this);
    const QString shown = shownBody();
    if (shown == QLatin1String("loading")) {
        column->addStretch();
        column->addWidget(new KitSpinner(24), 0, Qt::AlignHCenter);
        column->addStretch();
    } else if (shown == QLatin1String("error")) {
        LoadErrorView::Options look;
        look.messageName = QStringLiteral("savedPostsError");
        look.retryName = QStringLiteral("savedPostsRetry");
        auto* failed = new LoadErrorView(m_pages.failure, AppLang::t(QStringLiteral("Errore di rete")), look);
        connect(failed, &LoadErrorView::retryRequested, this, [self] {
            if (self) platform::runDetached(self->refresh());
        });
        column->addWidget(failed, 1);
    } else if (shown == QLatin1String("empty")) {
        column->addStretch();
        auto* icon = new QLabel();
        const int s = px(48);
        icon->setPixmap(QPixmap::fromImage(IconLibrary::renderTinted(IconLibrary::setIconPath(QStringLiteral("archive")), s,
                                                                     ClientColors::textSecondary(), 1.0)));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto* title = community_side::plainText(QStringLiteral("Nessun post salvato"), ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("savedPostsEmpty"));
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto* line = community_side::plainText(QStringLiteral("I post che salvi compariranno qui"), ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
        column->addStretch();
    } else {
        for (const QJsonObject& post : std::as_const(m_pages.posts)) {
            if (m_pickMode) {
                const QString id = posts::postId(post);
                // The card gets no callbacks in pick mode, so neither a like nor an unsave could
                // start from it.
                auto* tile = new SavedPostTile(m_container, post, {}, {});
                // A post without an id could not be told apart from another such post, so its tile
                // gets an empty tap handler and cannot be picked.
                auto* pick = new SavedPickTile(tile, m_pickedIds.contains(id), id.isEmpty() ? std::function<void()>() : [self, id] {
                    if (self) self->togglePick(id);
                });
                // togglePick() finds the tile to repaint by this property.
                pick->setProperty("postId", id);
                column->addWidget(pick);
            } else {
                auto* tile = new SavedPostTile(m_container, post, [self, post] {
                    if (self) platform::runDetached(self->unsave(post));
                }, [self](const QJsonObject& replacement) {
                    if (self) self->applyPostUpdate(replacement);
                });
                column->addWidget(tile);
            }
        }
        // The footer may be null, in which case nothing is added under the posts.
        if (QWidget* foot = community_side::pagesFooter(m_pages, QStringLiteral("savedPosts"), [self] {
                if (self) platform::runDetached(self->loadMore());
            }, this))
            column->addWidget(foot);
        column->addStretch();
    }
    // The scroll area takes ownership of the new body and deletes the former one.
    m_scroll->setWidget(host);
    m_scroll->verticalScrollBar()->setValue(keep);
}

// Must run after each change to m_pickedIds. No picks gives "Condividi" and a disabled button;
// three give "Condividi (3)". Outside pick mode the widgets do not exist, so it returns at once.
void SavedPostsScreen::refreshPickBar() {
    if (!m_pickMode) return;
    m_picked->setText(pickedText());
    m_hint->setText(hintText());
    const int n = int(m_pickedIds.size());
    m_share->setLabel(n == 0 ? QStringLiteral("Condividi") : QStringLiteral("Condividi (%1)").arg(n));
    m_share->setEnabledOverride(n > 0);
}

// Removes the post from the list first and asks the server afterwards. The post is taken by value,
// because render() deletes the card whose callback passed it in and the coroutine still needs it
// after the wait.
QCoro::Task<void> SavedPostsScreen::unsave(QJsonObject post) {
    const QString id = posts::postId(post);
    if (id.isEmpty()) co_return;
    const qsizetype at = m_pages.posts.indexOf(post);
    if (at < 0) co_return;
    m_pages.posts.removeAt(at);
    render();
    QPointer<SavedPostsScreen> self(this);
    // The container and the service are kept in locals so that the code after the wait can finish
    // without reading members of a page that may be closed.
    core::ProviderContainer* c = &m_container;
    const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
    bool ok = true;
    try {
        if (!service) throw std::runtime_error("no client service");
        co_await service->toggleSavePost(id, false);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        if (self) {
            // The request failed, so the post goes back to its old place: taken from index 2 of 5,
            // it returns to 2 among the 4 left. If a refresh has shortened the list to 1 post, it
            // goes to the end.
            m_pages.posts.insert(saved_posts::undoIndex(int(at), int(m_pages.posts.size())), post);
            render();
        }
        co_return;
    }
    // Runs before the check on the page, so the feeds learn of the change even when the user has
    // already left.
    mirrorSavedFlagToFeeds(*c, id, false);
    if (!self) co_return;
    ToastOptions options;
    options.actionLabel = AppLang::t(QStringLiteral("Annulla"));
    options.onAction = [self, c, service, post, id, at] {
        // The undo saves again; the list changes only while the page is shown.
        auto undo = [](QPointer<SavedPostsScreen> screen, core::ProviderContainer* container, std::shared_ptr<ClientService> s,
                       QJsonObject p, QString postId, qsizetype index) -> QCoro::Task<void> {
            bool saved = true;
            try {
                if (!s) throw std::runtime_error("no client service");
                co_await s->toggleSavePost(postId, true);
            } catch (...) {
                saved = false;
            }
            if (!saved) {
                // On failure the post simply stays out of the list, so there is nothing to roll
                // back, only an error to show if the page is still open.
                if (screen) showAppToast(screen, AppLang::t(QStringLiteral("Errore di rete")), ToastOptions::errorIf(true));
                co_return;
            }
            mirrorSavedFlagToFeeds(*container, postId, true);
            if (!screen) co_return;
            screen->m_pages.posts.insert(saved_posts::undoIndex(int(index), int(screen->m_pages.posts.size())), p);
            screen->render();
        };
        platform::runDetached(undo(self, c, service, post, id, at));
    };
    showAppToast(this, AppLang::t(QStringLiteral("Rimosso dai salvati")), options);
}

// Stores the changed post so that the next render() draws it, then adjusts the visible button in
// place. It does not call render(), which would delete the very card whose like is being handled.
void SavedPostsScreen::applyPostUpdate(const QJsonObject& post) {
    const QString id = posts::postId(post);
    if (id.isEmpty()) return;
    for (qsizetype i = 0; i < m_pages.posts.size(); ++i)
        if (posts::postId(m_pages.posts.at(i)) == id) {
            m_pages.posts[i] = post;
            break;
        }
    // The card already shows the change (it made it): only its counters follow.
    for (SavedPostTile* tile : tiles())
        if (posts::postId(tile->post()) == id)
            if (auto* like = qobject_cast<PostActionButton*>(tile->likeButton()))
                like->setState(posts::flag(post, SPL1("is_liked_by_me")), posts::count(post, SPL1("like_count")));
}

void SavedPostsScreen::togglePick(const QString& postId) {
    if (postId.isEmpty()) return;
    Haptics::light();
    // removeOne() returns false when the id was not there, which makes one line serve as a toggle.
    // A pick made again goes to the end: tapping a, b, a, a leaves b, a, and that is the order
    // finishPick() sends.
    if (!m_pickedIds.removeOne(postId)) m_pickedIds.append(postId);
    QWidget* host = m_scroll->widget();
    if (host)
        for (QWidget* w : host->findChildren<QWidget*>(QStringLiteral("savedPickTile")))
            if (w->property("postId").toString() == postId) {
                // The cast relies on the object name, which SavedPickTile sets in its constructor;
                // the class has no Q_OBJECT, so qobject_cast is not available for it. Another
                // widget must not be given that name inside this list. Repainting one tile keeps
                // the scroll position and the other cards.
                static_cast<SavedPickTile*>(w)->setPicked(m_pickedIds.contains(postId));
            }
    refreshPickBar();
}

// Closes the page and returns the chosen posts as a list of variant maps in tap order, which is
// the result the opener gets from the route.
void SavedPostsScreen::finishPick() {
    QVariantList out;
    for (const QJsonObject& p : saved_posts::pickedPosts(m_pages.posts, m_pickedIds)) out.append(p.toVariantMap());
    popRoute(this, QVariant(out));
}

// ---------------------------------------------------------------------------

namespace {

// The constant exists for its initialiser, which registers the page while static objects are being
// set up. Without a "picking" value in the arguments, toBool() gives false and the ordinary list
// opens.
const bool kSavedPostsRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("SavedPostsScreen"), [](const PageArgs& args) -> QWidget* {
        return new SavedPostsScreen(args.container, args.values.value(QStringLiteral("picking")).toBool());
    });
    return true;
}();

}  // namespace
