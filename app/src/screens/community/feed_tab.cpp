#include "screens/community/feed_tab.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "models/community_posts.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/intent_providers.h"
#include "providers/push_intents.h"
#include "platform/crash_reporting.h"
#include "providers/refresh_providers.h"
#include "providers/staff_permissions_provider.h"
#include "services/client_service.h"
#include "services/image_precache.h"
#include "services/post_view_tracker.h"
#include "utils/optimistic_toggle.h"
#include "utils/image_urls.h"
#include "utils/reply_details.h"
#include "widgets/app_anim.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/after_paint.h"
#include "widgets/app_toast.h"
#include "widgets/community/banner_cta_router.h"
#include "widgets/community/community_controls.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/pinned_showcase.h"
#include "widgets/community/post_actions.h"
#include "widgets/community/post_card.h"
#include "widgets/community/post_media.h"
#include "widgets/community/event_card.h"
#include "widgets/account/email_verification.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/overlay_host.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/wheel_pull_refresh.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

// Cards built in one turn of the event loop: one (a card takes a few ms to
// build and lay out; the opening's turn also reads the page), and the next
// only in a turn after the list's paint.
constexpr int kCardsPerStep = 1;
// Distance from the end of the list, before px() scaling, at which onScrolled asks for the next
// page.
constexpr int kPagingMarginPx = 200;

// The floating pill "3 nuovi post".
class NewPostsPill final : public QWidget {
public:
    // The pill is no part of a layout: its owner sizes and places it, and onTap may be empty, as
    // the release handler tests it before calling.
    NewPostsPill(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("newPostsPill"));
        setCursor(Qt::PointingHandCursor);
        m_label = ui::text(QString(), ui::TextStyle::of(13, 800, Qt::white), this);
        m_label->setObjectName(QStringLiteral("newPostsText"));
        auto* row = ui::hbox({m_label});
        ui::padding(row, 16, 8, 16, 8);
        setLayout(row);
    }
    // Italian needs the singular for one: 1 gives "1 nuovo post", 3 gives "3 nuovi post". The
    // width changes with the text and no layout holds the pill, so it resizes itself here; the
    // caller then has to centre it again with placePill.
    void setCount(int count) {
        m_label->setText(QString::number(count) + QStringLiteral(" nuov") + (count == 1 ? QStringLiteral("o") : QStringLiteral("i")) +
                         QStringLiteral(" post"));
        adjustSize();
    }
    QLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::primary());
        // A radius of half the height makes both ends full half circles at whatever height the
        // text gives.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    // Acts on release and only inside the pill, so pressing and sliding off before letting go
    // cancels the tap.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
    QLabel* m_label = nullptr;
};

// The feed's loading skeleton: four post placeholders under a shimmer.
QWidget* communityFeedShimmer() {
    auto* inner = new QWidget();
    auto* column = new QVBoxLayout(inner);
    ui::padding(column, 16, 16, 16, 16);
    column->setSpacing(px(28));
    for (int i = 0; i < 4; ++i) {
        auto* header = ui::hbox({new ShimmerCircle(19), ui::gap(10), ui::vbox({new ShimmerBox(140, 12), ui::gap(6), new ShimmerBox(90, 10)}),
                                 ui::stretch()});
        column->addLayout(header);
        column->addWidget(new ShimmerBox(420, 12));
        column->addWidget(new ShimmerBox(300, 12));
        // Placeholders 0 and 2 get a picture block and 1 and 3 are text only, so the skeleton
        // looks like a mixed feed.
        if (i % 2 == 0) column->addWidget(new ShimmerBox(420, 160, 12));
    }
    column->addStretch(1);
    auto* wrap = new ShimmerWrap(inner);
    wrap->setObjectName(QStringLiteral("feedShimmer"));
    return wrap;
}

// Wraps content so that it fills the viewport when short and scrolls when tall. QScrollArea takes
// ownership of content, so deleting the returned area deletes what is inside it too; onState
// relies on that when it replaces the empty view.
QScrollArea* pullableScroll(QWidget* content) {
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollArea(scroll);
    return scroll;
}

// A centred column of the community (at most 600 px wide over 1024 px).
QWidget* feedCentred(QWidget* child) {
    // The host takes the full width and holds the limited column, so the scroll area stays as wide
    // as the page while its content is centred.
    auto* host = new QWidget();
    QWidget* column = ui::centredColumn(host, 600);
    auto* inner = new QVBoxLayout(column);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(child);
    return host;
}

// A thin line under every post but the last.
QWidget* feedSeparator() {
    // The object name matters beyond styling: relayoutCards finds the separators by it to delete
    // them when it empties the posts layout.
    QWidget* line = ui::hairline(QStringLiteral("feedSeparator"));
    return line;
}

}  // namespace

// Builds the fixed views first and subscribes last, so a provider callback finds the stack, the
// list and the pill already made. The scope is fixed for the life of the tab; it selects the feed
// provider and switches off the showcase, the join prompt and the staff rights for "global".
FeedTab::FeedTab(core::ProviderContainer& container, QString scope, OpenProfile openProfile, QWidget* parent)
    : QWidget(parent), m_container(container), m_scope(std::move(scope)), m_openProfile(std::move(openProfile)) {
    setObjectName(m_scope == L1("global") ? QStringLiteral("feedTabGlobal") : QStringLiteral("feedTabLocal"));
    m_tracker = container.read(postViewTrackerProvider);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    m_loadingView = communityFeedShimmer();
    m_stack->addWidget(m_loadingView);

    // The list.
    m_content = new CommunityColumn();
    m_content->setObjectName(QStringLiteral("feedContent"));
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto* tray = new QWidget(m_content);
    tray->setObjectName(QStringLiteral("storyTray"));
    tray->setFixedHeight(0);
    m_column->addWidget(tray);
    // The slot exists from the start, so the showcase keeps its place above the posts however late
    // its data comes. syncShowcase fills it on first need and afterwards only shows or hides it.
    m_showcaseSlot = new QWidget(m_content);
    m_showcaseSlot->setObjectName(QStringLiteral("showcaseSlot"));
    auto* slotBox = new QVBoxLayout(m_showcaseSlot);
    slotBox->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_showcaseSlot);
    // This inner layout holds nothing but post slots and their separators, because relayoutCards
    // takes out all its items. The no-posts line and the footer therefore live in the outer
    // column, where a relayout cannot touch them.
    m_postsBox = new QVBoxLayout();
    m_postsBox->setSpacing(0);
    m_column->addLayout(m_postsBox);
    m_noPostsLine = ui::text(AppLang::t(QStringLiteral("Ancora nessun post: sii il primo a postare!")),
                             ui::TextStyle::of(13.5, 600, ClientColors::textTertiary()), m_content);
    m_noPostsLine->setObjectName(QStringLiteral("feedNoPostsLine"));
    m_noPostsLine->setAlignment(Qt::AlignCenter);
    m_noPostsLine->setContentsMargins(px(16), px(32), px(16), px(32));
    m_column->addWidget(m_noPostsLine);
    m_footer = ui::text(AppLang::t(QStringLiteral("Caricamento…")), ui::TextStyle::of(12.5, 600, ClientColors::textTertiary()),
                        m_content);
    m_footer->setObjectName(QStringLiteral("feedFooter"));
    static_cast<QLabel*>(m_footer)->setAlignment(Qt::AlignCenter);
    m_footer->setContentsMargins(0, px(14), 0, px(14));
    m_column->addWidget(m_footer);
    m_column->addSpacing(px(AppBottomNav::kPageEndRoom));
    m_column->addStretch(1);
    m_scroll = pullableScroll(feedCentred(m_content));
    m_scroll->setObjectName(QStringLiteral("feedScroll"));
    m_stack->addWidget(m_scroll);
    // valueChanged also fires for moves made in code, so the jump in onState and each step of
    // scrollToTop build, restore and record just as a wheel turn does.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScrolled(); });
    m_pull = new WheelPullRefresh(m_scroll, this, [this] { refresh(); });

    // The pill is a child of the tab, not of the scrolled content, so it floats over the list and
    // stays put while the posts move. A tap first marks the new posts as consumed, then animates
    // to the top.
    m_pill = new NewPostsPill(
        [this] {
            feed().consumeNewPosts();
            scrollToTop();
        },
        this);
    m_pill->hide();

    QPointer<FeedTab> self(this);
    // The watchers ignore the value they are given: onState reads each provider again, so
    // whichever one changes, the view is chosen from the current state of all of them.
    container.watch(communityFeedProvider(m_scope), this, [self](const CommunityFeedState&) {
        if (self) self->onState();
    });
    // The global feed has no showcase, so it does not subscribe to one.
    if (m_scope != L1("global"))
        container.watch(pinnedShowcaseProvider(QString()), this, [self](const core::AsyncValue<QJsonObject>&) {
            if (self) self->onState();
        });
    container.watch(currentUserProvider, this, [self](const std::optional<User>&) {
        if (self) self->onState();
    });
    // A staff member's rights decide the banners' menu: it follows them.
    const std::optional<User> viewer = container.read(currentUserProvider);
    if (m_scope != L1("global") && viewer && viewer->role == L1("staff"))
        container.watch(myStaffPermissionsProvider, this, [self](const auto&) {
            if (self) self->onState();
        });
    // A post named by a notification opens once this feed is shown.
    container.listen(pendingOpenPostId, this, [self](const std::optional<QString>& id) {
        if (!self || !id || id->isEmpty()) return;
        // Put off to the next turn because openPendingPost sets this same provider back to null,
        // which would otherwise happen inside the provider's own notification.
        QTimer::singleShot(0, self, [self] {
            if (self) platform::runDetached(self->openPendingPost());
        });
    });
    // Covers an id that was already pending when this tab was built. If the listener gets there
    // first, the id is cleared by then and this call ends at once.
    QTimer::singleShot(0, this, [self] {
        if (self) platform::runDetached(self->openPendingPost());
    });
    const std::optional<User> user = container.read(currentUserProvider);
    // joinPromptApplies reads the client's gym from this provider, so a client who joins or leaves
    // a gym moves between the prompt and the feed without reopening the tab.
    if (user && user->role == L1("client") && m_scope != L1("global"))
        container.watch(clientDataProvider, this, [self](const core::AsyncValue<ClientProfile>&) {
            if (self) self->onState();
        });
}

FeedTab::~FeedTab() {
    // Views still waiting go out now.
    if (m_tracker) m_tracker->flush();
}

// Looked up by scope at each call rather than kept as a member reference.
CommunityFeedNotifier& FeedTab::feed() const { return m_container.notifier(communityFeedProvider(m_scope)); }

// True with either a gym object or at least one pinned post. onState uses it to decide whether a
// feed without posts still deserves the list, and syncShowcase to show or hide the slot, so the
// two agree.
bool FeedTab::showcaseVisible() const {
    if (m_scope == L1("global")) return false;
    const QJsonObject map = showcaseMap();
    return map.value(L1("gym")).isObject() || !map.value(L1("posts")).toArray().isEmpty();
}

QJsonObject FeedTab::showcaseMap() const {
    if (m_scope == L1("global")) return {};
    const core::AsyncValue<QJsonObject> value = m_container.read(pinnedShowcaseProvider(QString()));
    // While the showcase has no value to give, an empty object stands for it, which
    // showcaseVisible reads as nothing to show.
    return value.valueOr(QJsonObject());
}

// Holds only for a signed-in client, outside the global feed, whose profile has loaded and names
// no gym. Until the profile has a value the answer is false, so a member does not see the prompt
// flash during loading.
bool FeedTab::joinPromptApplies() const {
    if (m_scope == L1("global")) return false;
    const std::optional<User> user = m_container.read(currentUserProvider);
    if (!user || user->role != L1("client")) return false;
    const core::AsyncValue<ClientProfile> bundle = m_container.read(clientDataProvider);
    if (!bundle.hasValue()) return false;
    return !bundle.value().gymId || bundle.value().gymId->isEmpty();
}

PostCard* FeedTab::cardOf(const QString& postId) const { return m_cardById.value(postId); }

QWidget* FeedTab::newPostsPill() const { return m_pill; }

// Switches between the lasting views. The "empty" and "error" views are not handled here, because
// onState builds them anew each time and sets m_view itself. m_view must name what is on screen:
// card building, release and view counting all stop unless it is "list".
void FeedTab::showView(const QString& view) {
    m_view = view;
    if (view == L1("join")) {
        // Built on first need and then kept, since its content depends on no state; many users
        // never meet it.
        if (!m_joinView) {
            m_joinView = buildJoinPrompt();
            m_stack->addWidget(m_joinView);
        }
        m_stack->setCurrentWidget(m_joinView);
    } else if (view == L1("loading")) {
        m_stack->setCurrentWidget(m_loadingView);
    } else if (view == L1("list")) {
        m_stack->setCurrentWidget(m_scroll);
    }
    // The pill belongs to the list alone; onState shows it again when the list is back and new
    // posts are counted.
    if (view != L1("list")) m_pill->hide();
}

// Chooses the view in a fixed order: join prompt, loading, empty or error, then the list. The
// first match wins, so a client without a gym sees the prompt even while posts load, and a load
// error shows only when there are neither posts nor a showcase to keep on screen.
void FeedTab::onState() {
    // A feed not shown yet (the global tab behind the gym's) lays out what came in once it shows.
    if (!m_shownOnce && !isVisible()) {
        // Just a flag is kept, not the state: showEvent calls this method again and it reads
        // whatever is newest then, so ten changes before the first showing cost one layout.
        m_statePending = true;
        return;
    }
    m_statePending = false;
    ++m_stateBuilds;
    const CommunityFeedState state = m_container.read(communityFeedProvider(m_scope));
    if (joinPromptApplies()) {
        showView(QStringLiteral("join"));
        return;
    }
    if (state.loading) {
        showView(QStringLiteral("loading"));
        return;
    }
    if (state.posts.isEmpty() && !showcaseVisible()) {
        // The empty state in a list that can always be pulled.
        QWidget* view = buildEmptyState(state);
        // The old view leaves the stack before deletion, and deletion waits for the event loop
        // because this call can stem from the retry button inside that very view.
        if (m_emptyScroll) {
            m_stack->removeWidget(m_emptyScroll);
            m_emptyScroll->deleteLater();
        }
        m_emptyScroll = pullableScroll(view);
        m_emptyScroll->setObjectName(QStringLiteral("feedEmptyScroll"));
        m_stack->addWidget(m_emptyScroll);
        m_stack->setCurrentWidget(m_emptyScroll);
        m_view = state.error ? QStringLiteral("error") : QStringLiteral("empty");
        m_pill->hide();
        return;
    }
    showView(QStringLiteral("list"));
    // Compared before the stored generation is updated below. The first list shown never counts as
    // a jump, whatever generation it carries; later, a changed generation means the feed was
    // reloaded and the reader goes to the top, while a like or another page keeps the scroll
    // position.
    const bool jump = !m_firstState && state.refreshGeneration != m_refreshGeneration;
    m_refreshGeneration = state.refreshGeneration;
    m_firstState = false;
    // The showcase made now paints before the first card is made: the two,
    // their first layout and their paint went over a frame together.
    const bool showcaseFirst = syncShowcase() && m_builtCount == 0;
    // With 0 no new card is made in this turn, and queueNearWork makes the first one after the
    // showcase has painted. syncShowcase stands first in the condition above because it has to run
    // on every state, even when cards already exist and the second test fails.
    rebuildList(state, showcaseFirst ? 0 : kCardsPerStep);
    if (state.newPostCount > 0) {
        static_cast<NewPostsPill*>(m_pill)->setCount(state.newPostCount);
        m_pill->show();
        m_pill->raise();
        // Placed after setCount, since the centring uses the width the new text gives.
        placePill();
    } else {
        m_pill->hide();
    }
    if (jump && m_scroll->verticalScrollBar()->value() > 0) m_scroll->verticalScrollBar()->setValue(0);
}

QWidget* FeedTab::buildEmptyState(const CommunityFeedState& state) {
    if (state.error) {
        LoadErrorView::Options look;
        look.icon = AppIcons::cloudWarning;
        look.dangerIcon = true;
        look.heading = AppLang::t(QStringLiteral("Impossibile caricare i post"));
        look.messageName = QStringLiteral("feedErrorText");
        look.retryName = QStringLiteral("feedRetry");
        auto* failed = new LoadErrorView(*state.error, look);
        failed->setObjectName(QStringLiteral("feedError"));
        QPointer<FeedTab> self(this);
        connect(failed, &LoadErrorView::retryRequested, this, [self] {
            // Retrying changes the feed state, which comes back through the watcher and replaces
            // this view.
            if (self) self->feed().loadFeed(false);
        });
        return failed;
    }
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("feedEmpty"));
    auto* column = new QVBoxLayout(box);
    ui::padding(column, 24, 80, 24, 40);
    column->setSpacing(px(8));
    // With a stretch of 1 above and 2 below, the block sits a little above the middle: 300 px to
    // spare become 100 over it and 200 under it.
    column->addStretch(1);
    auto* icon = new AppGlyphIcon(AppIcons::users, 44, ClientColors::textTertiary(), box);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* heading = ui::text(AppLang::t(QStringLiteral("Nessun post")), ui::TextStyle::of(17, 800, ClientColors::textPrimary()), box);
    heading->setObjectName(QStringLiteral("feedEmptyTitle"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    const QString line = m_scope == L1("global") ? AppLang::t(QStringLiteral("Sii il primo a condividere con tutti!"))
                                                 : AppLang::t(QStringLiteral("Sii il primo a postare!"));
    auto* sub = ui::text(line, ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()), box);
    sub->setObjectName(QStringLiteral("feedEmptyLine"));
    sub->setAlignment(Qt::AlignCenter);
    column->addWidget(sub);
    column->addStretch(2);
    return box;
}

QWidget* FeedTab::buildJoinPrompt() {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("joinGymPrompt"));
    auto* column = new QVBoxLayout(box);
    ui::padding(column, 28, 80, 28, 40);
    column->setSpacing(px(10));
    column->addStretch(1);
    auto* badge = new AppGlyphIcon(AppIcons::accessGate, 46, AppColors::primary(), box);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto* title = ui::text(AppLang::t(QStringLiteral("Unisciti a una palestra Movara")),
                           ui::TextStyle::of(18, 900, ClientColors::textPrimary()), box);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = ui::text(AppLang::t(QStringLiteral("La community Palestra è riservata ai membri.\nEntra in una palestra Movara per partecipare!")),
                          ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()), box);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    QPointer<FeedTab> self(this);
    auto* find = new AppActionButton(AppLang::t(QStringLiteral("Trova una palestra")), [self] {
        if (self) community_open::openGymDiscovery(self, self->m_container);
    }, AppActionVariant::primary, box);
    find->setObjectName(QStringLiteral("joinGymFind"));
    column->addSpacing(px(8));
    column->addWidget(find, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return pullableScroll(box);
}

// Brings the showcase in line with its data and the reader's role. Returns true only when it was
// created or given a new config in this call, which tells onState that a costly paint is due;
// hidden or unchanged gives false.
bool FeedTab::syncShowcase() {
    const bool visible = showcaseVisible();
    m_showcaseSlot->setVisible(visible);
    if (!visible) return false;
    const QJsonObject map = showcaseMap();
    PinnedShowcaseConfig config;
    for (const QJsonValue& v : map.value(L1("posts")).toArray())
        if (v.isObject()) config.posts.append(v.toObject());
    if (map.value(L1("gym")).isObject()) config.gym = map.value(L1("gym")).toObject();
    QPointer<FeedTab> self(this);
    const std::optional<QJsonObject> gym = config.gym;
    // Tries the banner's own link first and opens the detail sheet only when routeBannerCta
    // reports that it did not handle the tap. A target that is not a string is passed on as no
    // link.
    config.onOpenPost = [self, gym](const QJsonObject& banner) {
        if (!self) return;
        const QJsonValue target = banner.value(L1("banner_cta_target"));
        const std::optional<QString> link = target.isString() ? std::optional<QString>(target.toString()) : std::nullopt;
        if (!routeBannerCta(self, self->m_container, gym, banner, link))
            community_open::showPromoDetailSheet(self, self->m_container, banner);
    };
    const std::optional<User> user = m_container.read(currentUserProvider);
    const QString role = user ? user->role : QString();
    const bool staffEditor = role == L1("staff") && staffPermissionsOf(m_container.read(myStaffPermissionsProvider)).canEdit(QStringLiteral("community"));
    // The same showcase for the same reader stays as it is built (a new page
    // of posts, a like or a save changes nothing in it; its own timer redraws
    // what expires).
    const QJsonObject shownFor{{"showcase", map}, {"role", role}, {"staffEditor", staffEditor}};
    // The key holds the data, the role and the staff right because these are what the config built
    // here depends on. Anything new that changes the config must go into the key as well, or the
    // showcase will keep its old handlers.
    if (m_showcase && shownFor == m_showcaseShownFor) return false;
    m_showcaseShownFor = shownFor;
    // Other roles get no handler at all. A trainer gets one for every banner, and
    // showBannerManageMenu then checks whether that banner is the trainer's own.
    if (role == L1("owner") || staffEditor || role == L1("trainer"))
        config.onManagePost = [self](const QJsonObject& banner, QPoint at) {
            if (self) self->showBannerManageMenu(banner, at);
        };
    if (gym)
        config.onOpenGym = [self, gym] {
            const QString owner = posts::idText(gym->value(L1("owner_id")));
            if (self && !owner.isEmpty()) community_open::openGymPage(self, self->m_container, owner);
        };
    config.onBook = [self] {
        if (self) showBookAppointmentSheet(self, self->m_container);
    };
    config.onOpenPerson = [self](const QString& userId) {
        if (self) community_open::openUserProfile(self, self->m_container, userId);
    };
    // The widget is made once together with its separator; later configs go into the same widget,
    // so the slot's layout never gains a second copy.
    if (!m_showcase) {
        m_showcase = new PinnedShowcase(std::move(config), m_showcaseSlot);
        m_showcaseSlot->layout()->addWidget(m_showcase);
        m_showcaseSlot->layout()->addWidget(ui::hairline(QStringLiteral("showcaseSeparator")));
    } else {
        m_showcase->setConfig(std::move(config));
    }
    return true;
}

// Matches the built slots to a new list of posts, reusing cards by post id. The number of built
// positions stays the same unless posts run out or firstCards asks for more: with 3 built, 10
// posts and firstCards 1 it is min(10, max(1, 3)) = 3. If a new post N arrives above A, B and C,
// the three positions become N, A and B; C's card is discarded and made again by buildMoreCards
// when it is near.
void FeedTab::rebuildList(const CommunityFeedState& state, int firstCards) {
    QList<QJsonObject> shown;
    // Posts of type "quest" get no card. Every index used later refers to this filtered list,
    // never to state.posts.
    for (const QJsonObject& post : state.posts)
        if (posts::postType(post) != L1("quest")) shown.append(post);
    m_posts = shown;
    // With no posts at all the list is shown only for the sake of the showcase, and this line then
    // fills the space below it.
    m_noPostsLine->setVisible(state.posts.isEmpty());
    m_footer->setVisible(state.loadingMore);
    // The cards already built follow the posts; the first (`firstCards`) is built now, the rest
    // after the list's paints as they come near the view. A card let go while the feed was hidden
    // keeps its stand-in until it comes near the view.
    const int want = std::min<int>(m_posts.size(), std::max<int>(firstCards, m_builtCount));
    QList<PostCard*> next;
    QSet<QString> kept;
    for (int i = 0; i < want; ++i) {
        const QJsonObject& post = m_posts.at(i);
        const QString id = posts::postId(post);
        kept.insert(id);
        if (m_standIns.contains(id)) continue;
        PostCard* card = m_cardById.value(id);
        if (card) {
            // An existing card takes the new data in place, which keeps its position and spares
            // building it again.
            card->setPost(post);
        } else {
            card = makeCard(post);
            m_cardById.insert(id, card);
        }
        next.append(card);
    }
    // Drops the cards whose post left the built range. erase returns the next iterator, so the
    // loop advances by hand only when it keeps an entry.
    for (auto it = m_cardById.begin(); it != m_cardById.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        ui::discard(it.value());
        it = m_cardById.erase(it);
    }
    for (auto it = m_standIns.begin(); it != m_standIns.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        ui::discard(it.value());
        it = m_standIns.erase(it);
    }
    m_cards = next;
    m_builtCount = want;
    // m_posts, m_builtCount, m_cardById and m_standIns must all be up to date by now, as slotAt
    // reads them to find each slot's widget.
    relayoutCards();
    queueNearWork();
    // New posts while hidden: what lies away from the view goes again.
    if (m_shownOnce && !isVisible()) queueRelease();
}

// Builds a card whose callbacks hold the post's id rather than the post. Each tap looks the post
// up again through postById, so it acts on the latest likes, saves and text and not on those from
// when the card was built.
PostCard* FeedTab::makeCard(const QJsonObject& post) {
    const std::optional<User> user = m_container.read(currentUserProvider);
    const std::optional<QString> uid = user ? std::optional<QString>(user->id) : std::nullopt;
    QSet<QString> brand;
    if (user)
        for (const QString& id : user->brandGymIds()) brand.insert(id);
    const QString id = posts::postId(post);
    QPointer<FeedTab> self(this);
    PostCardActions actions;
    actions.onLike = [self, id] {
        if (self) self->like(id);
    };
    actions.onSave = [self, id] {
        if (!self) return;
        self->save(id, self->postById(id));
    };
    actions.onComment = [self, id] {
        if (!self) return;
        const QString scope = self->m_scope;
        community_open::openCommentsSheet(self, self->m_container, self->postById(id), scope, std::nullopt,
                                          self->m_openProfile);
    };
    actions.onParticipate = [self, id] {
        if (self) self->participate(id);
    };
    actions.onShare = [self, id] {
        if (!self) return;
        const QJsonObject p = self->postById(id);
        const std::shared_ptr<ClientService> service = self->m_container.read(clientServiceProvider);
        QPointer<FeedTab> again = self;
        // This callback can run well after the tap, so it owns a copy of the post and a share of
        // the service, and uses the tab only through the guarded pointer.
        community_open::sendPostToChat(self, self->m_container, p, [again, p, service] {
            if (again) post_actions::sharePost(again, p, service);
        });
    };
    actions.onDelete = [self, id] {
        if (self) self->deletePost(id);
    };
    const bool manage = posts::canManagePost(post, uid, brand);
    actions.onOpen = [self, id] {
        if (self) self->openPost(self->postById(id), std::nullopt);
    };
    actions.onOpenProfile = [self](const QString& kind, const QString& who) {
        if (self && self->m_openProfile) self->m_openProfile(kind, who);
    };
    auto* card = new PostCard(m_container, post, m_scope, manage, std::move(actions), m_content);
    return card;
}

// Opens the detail of any post, in this feed or not; openPendingPost passes posts fetched from the
// service. The delete action is given only to a reader who may manage the post.
void FeedTab::openPost(const QJsonObject& post, std::optional<QString> highlightCommentId) {
    const std::optional<User> user = m_container.read(currentUserProvider);
    QSet<QString> brand;
    if (user)
        for (const QString& gym : user->brandGymIds()) brand.insert(gym);
    const QString id = posts::postId(post);
    QPointer<FeedTab> self(this);
    community_open::PostDetailArgs args;
    args.post = post;
    args.scope = m_scope;
    args.highlightCommentId = std::move(highlightCommentId);
    if (posts::canManagePost(post, user ? std::optional<QString>(user->id) : std::nullopt, brand))
        args.onDelete = [self, id] {
            if (self) self->deletePost(id);
        };
    args.onAuthorTap = [self](const QString& who) {
        if (self && self->m_openProfile) self->m_openProfile(QStringLiteral("user"), who);
    };
    community_open::openPostDetail(this, m_container, args);
}

// Opens the post named by a notification, trying the cheapest source first: the loaded feed, then
// the service, and last a stub with only the id, which is enough to open the comments.
QCoro::Task<void> FeedTab::openPendingPost() {
    const std::optional<QString> pending = m_container.read(pendingOpenPostId);
    if (!pending || pending->isEmpty()) co_return;
    const std::optional<QString> comment = m_container.read(pendingOpenCommentId);
    // Both ids are cleared before the first co_await. A second call arriving while the post is
    // being fetched then finds nothing pending and does not open it twice.
    m_container.notifier(pendingOpenPostId).set(std::nullopt);
    m_container.notifier(pendingOpenCommentId).set(std::nullopt);
    const QString id = *pending;
    // An empty comment id counts as none, so the post opens without a highlight.
    const std::optional<QString> highlight = comment && !comment->isEmpty() ? comment : std::nullopt;
    QPointer<FeedTab> self(this);
    for (const QJsonObject& p : m_container.read(communityFeedProvider(m_scope)).posts)
        if (posts::postId(p) == id) {
            openPost(p, highlight);
            co_return;
        }
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::optional<QJsonObject> fetched;
    try {
        QCoro::Task<QJsonObject> reading = service->getPostById(id);
        fetched = co_await std::move(reading);
    } catch (...) {
    }
    // The tab may have been destroyed while the request ran, so no member may be touched before
    // this test.
    if (!self) co_return;
    if (fetched) {
        openPost(*fetched, highlight);
        co_return;
    }
    // The post cannot be read: its comments still can.
    QJsonObject stub;
    stub.insert(QStringLiteral("id"), id);
    const QString scope = m_scope;
    QWidget* context = self;
    const community_open::OpenProfileFn open = m_openProfile;
    QCoro::Task<void> opening = community_open::openCommentsSheet(context, m_container, stub, scope, highlight, open);
    co_await std::move(opening);
}

// Prefers the feed's copy, then the one a card still shows, which helps when the post has just
// left the feed. The last resort is an object with only the id, so callers get something usable
// but cannot count on any other field.
QJsonObject FeedTab::postById(const QString& id) const {
    for (const QJsonObject& p : m_container.read(communityFeedProvider(m_scope)).posts)
        if (posts::postId(p) == id) return p;
    if (PostCard* card = m_cardById.value(id)) return card->post();
    return QJsonObject{{"id", id}};
}

QWidget* FeedTab::slotAt(int index) const {
    const QString id = posts::postId(m_posts.at(index));
    if (QWidget* standIn = m_standIns.value(id)) return standIn;
    return m_cardById.value(id);
}

void FeedTab::relayoutCards() {
    // A like or a save changes its card in place: the same cards in the same
    // order (and the same line under the last one) leave the list as it is laid out.
    const bool moreBelow = m_builtCount < m_posts.size();
    // The wanted sequence of widgets is compared with the one laid out last time. moreBelow takes
    // part because it decides the line under the last slot: with 3 of 10 posts built there is one,
    // with 3 of 3 there is none, though the widgets are the same.
    QList<QWidget*> slots;
    slots.reserve(m_builtCount);
    for (int i = 0; i < m_builtCount; ++i) slots.append(slotAt(i));
    bool same = moreBelow == m_laidOutMoreBelow && slots.size() == m_laidOut.size();
    for (int i = 0; same && i < slots.size(); ++i) same = m_laidOut.at(i) == slots.at(i);  // a card gone is null
    if (same) return;
    m_laidOut.clear();
    for (QWidget* slot : std::as_const(slots)) m_laidOut.append(slot);
    m_laidOutMoreBelow = moreBelow;
    while (QLayoutItem* item = m_postsBox->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w->objectName() == QLatin1StringView("feedSeparator")) w->deleteLater();
        delete item;
    }
    for (int i = 0; i < slots.size(); ++i) {
        m_postsBox->addWidget(slots.at(i));
        slots.at(i)->show();
        if (i + 1 < m_posts.size()) m_postsBox->addWidget(feedSeparator());
    }
}

// Exchanges one slot's widget without a full relayout. replaceWidget returns the old layout item,
// which the caller owns, and m_laidOut is updated too; otherwise relayoutCards would see a
// difference next time and lay out the whole list again. The replaced widget is left for the
// caller to discard.
void FeedTab::swapSlot(QWidget* from, QWidget* to) {
    if (QLayoutItem* item = m_postsBox->replaceWidget(from, to)) delete item;
    for (QPointer<QWidget>& laid : m_laidOut)
        if (laid == from) laid = to;
    to->show();
}

// Scrolled to 1000 with a viewport 800 high, the view covers 1000 to 1800 and the band runs from
// 200 to 2600. Release and restore share it, so a card brought back is not one that a release at
// the same position would drop.
std::pair<int, int> FeedTab::keptBand() const {
    // The view and a screen above and below it.
    const int top = m_scroll->verticalScrollBar()->value();
    const int screen = m_scroll->viewport()->height();
    return {top - screen, top + 2 * screen};
}

// Several requests in one turn become a single pass in the next. The flag falls before the work
// starts, so the pass or anything after it can queue another.
void FeedTab::queueRelease() {
    if (m_releaseQueued) return;
    m_releaseQueued = true;
    QPointer<FeedTab> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->m_releaseQueued = false;
        self->releaseFarCards();
    });
}

// Swaps cards outside the kept band for blank widgets of the same height, which frees the cards
// while the list's length and scroll position hold still. It tests visibility again because the
// tab may have been shown between the request and this turn.
void FeedTab::releaseFarCards() {
    if (isVisible() || m_view != L1("list") || m_cards.isEmpty()) return;
    const auto [top, bottom] = keptBand();
    QWidget* host = m_scroll->widget();
    QList<PostCard*> next;
    for (PostCard* card : std::as_const(m_cards)) {
        const int y = card->mapTo(host, QPoint(0, 0)).y();
        const int h = card->height();
        // A card the reader changed (its text opened, another picture, the focus) stays as it is.
        const bool touched = card->textExpanded() || card->isAncestorOf(QApplication::focusWidget()) ||
                             [card] {
                                 for (PostImageGallery* g : card->findChildren<PostImageGallery*>())
                                     if (g->currentIndex() != 0) return true;
                                 return false;
                             }();
        // A card with no height yet has not been laid out, so its position means nothing and it
        // stays. Touching the band is enough to stay: in a band from 200 to 2600, a card from 0 to
        // 200 is kept and one from 0 to 199 is let go.
        if (touched || h <= 0 || (y + h >= top && y <= bottom)) {
            next.append(card);
            continue;
        }
        auto* standIn = new QWidget(m_content);
        standIn->setObjectName(QStringLiteral("feedCardStandIn"));
        standIn->setFixedHeight(h);
        swapSlot(card, standIn);
        const QString id = posts::postId(card->post());
        m_standIns.insert(id, standIn);
        m_cardById.remove(id);
        ui::discard(card);
    }
    if (next.size() == m_cards.size()) return;
    core::logLine(QStringLiteral("[Community] hidden: %1 cards let go, %2 kept").arg(m_cards.size() - next.size()).arg(next.size()));
    m_cards = next;
}

void FeedTab::restoreNearCards() {
    if (m_standIns.isEmpty() || !isVisible() || m_view != L1("list")) return;
    const auto [top, bottom] = keptBand();
    QWidget* host = m_scroll->widget();
    int made = 0;
    bool more = false;
    for (int i = 0; i < m_builtCount; ++i) {
        const QString id = posts::postId(m_posts.at(i));
        QWidget* standIn = m_standIns.value(id);
        if (!standIn) continue;
        const int y = standIn->mapTo(host, QPoint(0, 0)).y();
        if (y + standIn->height() < top || y > bottom) continue;
        if (made == kCardsPerStep) {
            more = true;
            break;
        }
        PostCard* card = makeCard(m_posts.at(i));
        swapSlot(standIn, card);
        m_standIns.remove(id);
        m_cardById.insert(id, card);
        ui::discard(standIn);
        ++made;
    }
    if (made == 0) return;
    // Rebuilt from the posts rather than appended to, because a restored card may belong between
    // two others and m_cards has to follow the order on screen.
    m_cards.clear();
    for (int i = 0; i < m_builtCount; ++i)
        if (PostCard* card = m_cardById.value(posts::postId(m_posts.at(i)))) m_cards.append(card);
    if (more) {
        QPointer<FeedTab> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->restoreNearCards();
        });
    }
}

// Adds the next cards at the end of the built range until it reaches one screen below the view.
// With a viewport 800 high at scroll position 0, cards are added until the built part ends beyond
// 1600.
void FeedTab::buildMoreCards() {
    if (m_builtCount >= m_posts.size() || m_view != L1("list")) return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int viewportBottom = bar->value() + m_scroll->viewport()->height();
    QWidget* last = m_builtCount > 0 ? slotAt(m_builtCount - 1) : nullptr;
    const int builtBottom = last ? last->mapTo(m_content, QPoint(0, last->height())).y() : 0;
    if (builtBottom > viewportBottom + m_scroll->viewport()->height()) return;
    const int target = std::min<int>(m_posts.size(), m_builtCount + kCardsPerStep);
    for (int i = m_builtCount; i < target; ++i) {
        const QJsonObject& post = m_posts.at(i);
        const QString id = posts::postId(post);
        PostCard* card = m_cardById.value(id);
        if (!card) {
            card = makeCard(post);
            m_cardById.insert(id, card);
        }
        m_cards.append(card);
    }
    m_builtCount = target;
    relayoutCards();
    // Pictures of the next posts are warmed while these show.
    QJsonArray upcoming;
    for (const QJsonObject& p : m_posts) upcoming.append(p);
    ImageFieldMap fields;
    fields.append({QStringLiteral("author_profile_picture"), ImageUrlFn(&avatarSm)});
    fields.append({QStringLiteral("image_url"), ImageUrlFn(&feedImageUrl)});
    precacheUpcoming(m_builtCount - 1, upcoming, fields);
    // Comes back after the next paint to check the distance again. This repeats until the built
    // part reaches far enough or the posts run out, when the early returns above end the chain.
    queueNearWork();
}

void FeedTab::queueNearWork() {
    if (m_nearWorkQueued) return;
    m_nearWorkQueued = true;
    // After the list has painted what it shows now: a card built and the
    // paint of the one before never share a turn (each takes a few ms).
    QPointer<FeedTab> self(this);
    ui::afterNextPaintOf(m_scroll->viewport(), this, [self] {
        if (!self) return;
        // Cleared before the work, because buildMoreCards queues the next round itself and that
        // request would be swallowed if the flag were still set.
        self->m_nearWorkQueued = false;
        self->buildMoreCards();
        self->restoreNearCards();
        self->recordVisibleViews();
    });
}

// Reports the posts of which at least half the height is in view, leaving out the reader's own.
// For a card 400 px high, 200 px showing give 0.5 and count, while 199 do not.
void FeedTab::recordVisibleViews() {
    if (!m_tracker || m_view != L1("list") || !isVisible()) return;
    const std::optional<User> user = m_container.read(currentUserProvider);
    const std::optional<QString> uid = user ? std::optional<QString>(user->id) : std::nullopt;
    // Expressed in the content's coordinates, with the scroll value as its top, to match the card
    // boxes below that are mapped to m_content.
    const QRect viewport(QPoint(0, m_scroll->verticalScrollBar()->value()), m_scroll->viewport()->size());
    for (PostCard* card : m_cards) {
        const QRect box(card->mapTo(m_content, QPoint(0, 0)), card->size());
        if (box.height() <= 0) continue;
        const QRect seen = box.intersected(viewport);
        const double fraction = seen.isEmpty() ? 0.0 : double(seen.height()) / box.height();
        if (fraction < 0.5 || posts::isPostAuthor(card->post(), uid)) continue;
        m_tracker->record(posts::postId(card->post()), QStringLiteral("feed"));
    }
}

void FeedTab::onScrolled() {
    QScrollBar* bar = m_scroll->verticalScrollBar();
    buildMoreCards();
    restoreNearCards();
    recordVisibleViews();
    // More posts are requested only when every loaded one has its slot; before that, the end of
    // the scroll bar is just the end of what has been built. A maximum of 0 means the content does
    // not scroll yet, and its bottom says nothing about the reader.
    if (m_builtCount >= m_posts.size() && bar->maximum() > 0 && bar->value() >= bar->maximum() - px(kPagingMarginPx))
        feed().loadMore();
}

// Centres the pill by hand, so it has to run after each change of the pill's text or the tab's
// width.
void FeedTab::placePill() {
    if (!m_pill) return;
    m_pill->adjustSize();
    m_pill->move((width() - m_pill->width()) / 2, px(14));
}

void FeedTab::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    m_shownOnce = true;
    if (m_statePending) onState();
    queueNearWork();
}

void FeedTab::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // The window minimised: the feed is still the page shown.
    if (!e->spontaneous() && m_shownOnce) queueRelease();
}

void FeedTab::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placePill();
}

void FeedTab::scrollToTop() {
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int from = bar->value();
    // Already at the top, no animation is started.
    if (from == 0) return;
    QPointer<QScrollBar> guard(bar);
    AppAnim::run(this, 300, [guard, from](double t) {
        // The animation value runs from 0 to 1: from 1000, a value of 0.5 puts the bar at 500 and
        // 1 at the top.
        if (guard) guard->setValue(int(from * (1.0 - t)));
    }, QEasingCurve::OutCubic);
}

void FeedTab::refreshShowcase() { m_container.invalidate(pinnedShowcaseProvider(QString())); }

// Reloads showcase and posts together, but the pull indicator waits only for the posts. It is
// reset here and nowhere else in this class, so the pull has to pass through this method.
QCoro::Task<void> FeedTab::refresh() {
    QPointer<FeedTab> self(this);
    refreshShowcase();
    co_await feed().loadFeed(true);
    if (self && self->m_pull) self->m_pull->setRefreshing(false);
}

// --- actions ------------------------------------------------------------------------

QCoro::Task<void> FeedTab::like(QString postId) {
    QPointer<FeedTab> self(this);
    std::exception_ptr failure;
    try {
        const std::optional<bool> knownLiked;
        const std::optional<int> knownCount;
        co_await feed().toggleLike(postId, knownLiked, knownCount);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure) co_return;
    sayRefusedChange(self, m_container, failure);
}

// slotPost is used only when the feed no longer holds the post; otherwise the feed's copy tells
// whether it was saved.
QCoro::Task<void> FeedTab::save(QString postId, QJsonObject slotPost) {
    QPointer<FeedTab> self(this);
    QJsonObject before = slotPost;
    for (const QJsonObject& p : m_container.read(communityFeedProvider(m_scope)).posts)
        if (posts::postId(p) == postId) before = p;
    const bool wasSaved = posts::flag(before, L1("is_saved_by_me"));
    // Shown before the request is answered, and only when saving, not when removing a save. If the
    // change does not hold, the error toast below follows.
    if (!wasSaved) post_actions::showPostSavedSnack(this, m_container);
    const std::optional<bool> knownSaved;
    const bool held = co_await feed().toggleSave(postId, knownSaved);
    if (self && !held) showAppToast(self, AppLang::t(QStringLiteral("Salvataggio non riuscito")), ToastOptions::errorIf(true));
}

QCoro::Task<void> FeedTab::participate(QString postId) {
    QPointer<FeedTab> self(this);
    bool joined = false;
    std::exception_ptr failure;
    try {
        joined = co_await feed().toggleParticipation(postId);
    } catch (...) {
        // The exception is stored because C++ allows no co_await inside a catch handler, and
        // reporting it may have to wait on a sheet.
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        const QString fallback = AppLang::t(QStringLiteral("Impossibile partecipare. Riprova."));
        co_await reportFailure(failure, fallback, false);
        co_return;
    }
    // The toggle also serves to leave an event; in that case there is nothing to confirm.
    if (!joined) co_return;
    Haptics::medium();
    const QJsonObject post = postById(postId);
    const QString title = posts::text(post, L1("event_title"));
    const QString shownTitle = title.isEmpty() ? AppLang::t(QStringLiteral("Evento")) : title;
    const QString date = posts::text(post, L1("event_date"));
    QWidget* context = self;
    co_await showEventConfirmation(context, shownTitle, date);
}

// The service deletes first and the feed changes only on success, so a refused deletion leaves the
// post where it was. The revision tick then tells whatever follows communityPostsRevisionProvider
// that posts changed.
QCoro::Task<void> FeedTab::deletePost(QString postId) {
    QPointer<FeedTab> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::exception_ptr failure;
    try {
        co_await service->deleteCommunityPost(postId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        const QString fallback = AppLang::t(QStringLiteral("Impossibile eliminare il post. Riprova."));
        co_await reportFailure(failure, fallback, true);
        co_return;
    }
    feed().removePost(postId);
    bumpTick(m_container, communityPostsRevisionProvider);
}

// An unverified email takes precedence and gets its own sheet in place of a toast. Otherwise the
// service's own explanation is shown when withDetail asks for it and there is one, and the
// caller's fallback when not.
QCoro::Task<void> FeedTab::reportFailure(std::exception_ptr failure, QString fallback, bool withDetail) {
    if (isEmailNotVerifiedError(failure)) {
        co_await showEmailVerificationRequiredSheet(this, m_container);
        co_return;
    }
    const std::optional<QString> detail = withDetail ? replyStringDetailOf(failure) : std::nullopt;
    showAppToast(this, detail && !detail->isEmpty() ? AppLang::tServer(*detail) : fallback, ToastOptions::errorIf(true));
}

// Owners may manage every banner, staff depend on their community right, and all others must be
// the author. The test for an empty author matters: a reader without an id would otherwise match a
// banner without an author, as both would be empty strings.
bool FeedTab::mayManageBanner(const QString& role, const QString& userId, const QJsonObject& banner,
                              const StaffPermissions& rights) {
    if (role == L1("owner")) return true;
    if (role == L1("staff")) return rights.canEdit(QStringLiteral("community"));
    const QString author = posts::idText(banner.value(L1("author_id")));
    return !author.isEmpty() && author == userId;
}

// Only owners and staff can take a banner out of the showcase; an author is offered editing and
// deletion.
QStringList FeedTab::bannerMenuValues(const QString& role) {
    if (role == L1("owner") || role == L1("staff")) return {QStringLiteral("edit"), QStringLiteral("unpin"), QStringLiteral("delete")};
    return {QStringLiteral("edit"), QStringLiteral("delete")};
}

QCoro::Task<void> FeedTab::showBannerManageMenu(QJsonObject banner, QPoint globalPosition) {
    QPointer<FeedTab> self(this);
    const std::optional<User> user = m_container.read(currentUserProvider);
    const QString role = user ? user->role : QString();
    // The rights are read only for staff. For other roles the value is a filler that
    // mayManageBanner never looks at.
    const StaffPermissions rights =
        role == L1("staff") ? staffPermissionsOf(m_container.read(myStaffPermissionsProvider)) : StaffPermissions::all();
    if (!mayManageBanner(role, user ? user->id : QString(), banner, rights)) co_return;
    QList<AppMenuEntry> entries;
    for (const QString& value : bannerMenuValues(role)) {
        CtxMenuRowOptions o;
        QString label;
        if (value == L1("edit")) {
            label = AppLang::t(QStringLiteral("Modifica"));
            o.icon = AppIcons::pen;
        } else if (value == L1("unpin")) {
            label = AppLang::t(QStringLiteral("Rimuovi dall'evidenza"));
            o.icon = AppIcons::pin;
        } else {
            label = AppLang::t(QStringLiteral("Elimina"));
            o.icon = AppIcons::trash;
            o.color = ClientColors::danger();
        }
        entries << ctxMenuRow(label, value, o);
    }
    OverlayHost* host = OverlayHost::of(this);
    // The tap comes in screen coordinates, while the menu is placed in those of the overlay host.
    // The 1 by 1 rectangle below makes the tapped point itself the anchor.
    const QPoint at = host ? host->mapFromGlobal(globalPosition) : globalPosition;
    const QRect place(at, QSize(1, 1));
    const std::optional<AppMenuConstraints> limits;
    const std::optional<QVariant> chosen = co_await showAppMenu(this, entries, place, limits);
    // Closing the menu without a choice gives no value and ends here, before any request is sent.
    if (!self || !chosen) co_return;
    const QString value = chosen->toString();
    const QString id = posts::postId(banner);
    if (value == L1("edit")) {
        const std::optional<QJsonObject> editing = banner;
        QWidget* context = self;
        const bool saved = co_await community_open::showBannerComposerSheet(context, m_container, editing);
        if (self && saved) refreshShowcase();
        co_return;
    }
    if (value == L1("unpin")) {
        const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        bool done = true;
        try {
            co_await service->pinCommunityPost(id);
        } catch (...) {
            done = false;
        }
        if (self && done) refreshShowcase();
        co_return;
    }
    // Edit and unpin have returned by now, so only deletion gets this far, and it alone asks for
    // confirmation.
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Elimina"));
    options.cancelLabel = AppLang::t(QStringLiteral("Annulla"));
    options.danger = true;
    const QString title = AppLang::t(QStringLiteral("Elimina banner"));
    const QString text = QStringLiteral("Il banner verrà eliminato definitivamente. Se è collegato a un'offerta, l'offerta "
                                        "resta attiva e va gestita dalle impostazioni.");
    QWidget* context = self;
    const std::optional<bool> confirmed = co_await showConfirmDialog(context, title, text, options);
    // A dialog dismissed without an answer counts as a no.
    if (!self || !confirmed.value_or(false)) co_return;
    co_await deletePost(id);
    // deletePost reports its own failure and returns no result, so the showcase is read again in
    // either case.
    if (self) refreshShowcase();
}
