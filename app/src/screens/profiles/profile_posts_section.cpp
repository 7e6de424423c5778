/*
 * Shows one of four lists of posts (own posts, those with a picture, mentions, saved ones) under a
 * tab strip, building its cards a few at a time. Replies from the client service fill the stored
 * lists, rebuild() empties the layout and copies the shown list into m_pending, and fillCards()
 * turns that queue into cards as far as the scroll position asks for. Likes, saves and the
 * showcase switch travel as small JSON patches that are merged into the stored lists and then into
 * the live cards, and likes and saves also go through a shared provider to other views. Replies
 * are matched against a load number, so an overtaken one is dropped.
 */
#include "screens/profiles/profile_posts_section.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/intent_providers.h"
#include "providers/refresh_providers.h"
#include "providers/session_toggles.h"
#include "providers/session_providers.h"
#include "screens/community/post_by_id_page.h"
#include "screens/profiles/user_profile_screen.h"
#include "services/client_service.h"
#include "services/offline_mutations.h"
#include "utils/optimistic_toggle.h"
#include "utils/reply_details.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/chat/chat_post_share.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/community/post_actions.h"
#include "widgets/community/post_card.h"
#include "widgets/account/email_verification.h"
#include "widgets/after_paint.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/plan_widgets.h"
#include "widgets/profile_tab_strip.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Room below the view that is still filled with cards, so that a scroll meets finished ones.
constexpr int kPostsBuildAheadPx = 900;
const QLatin1StringView kPpsId("id");

// A missing or non-array "posts" gives an empty list and entries that are not objects are skipped.
// An empty result still counts as a successful load; the loaders tell failure apart by leaving
// their optional unset.
QList<QJsonObject> postsOfReply(const QJsonObject& reply) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : reply.value(QLatin1String("posts")).toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

// The card's copy: both counters under the names the card reads.
QJsonObject displayCopy(const QJsonObject& post) {
    // The stored post stays as the server sent it; the copy alone gets the settled counters. With
    // no like_count and likes_count 7 the card reads 7; with like_count 5 and likes_count 7 it
    // reads 5; with neither a number it reads 0.
    QJsonObject copy = post;
    const auto counter = [&post](const char* name, const char* alias) {
        const QJsonValue v = post.value(QLatin1String(name));
        if (v.isDouble()) return v.toInt();
        const QJsonValue w = post.value(QLatin1String(alias));
        return w.isDouble() ? w.toInt() : 0;
    };
    copy.insert(QStringLiteral("like_count"), counter("like_count", "likes_count"));
    copy.insert(QStringLiteral("comment_count"), counter("comment_count", "comments_count"));
    return copy;
}

// A boolean can_showcase decides by itself, and a value of another type counts as no. When it is
// absent or null the mention's kind decides: "post" or no kind may be shown on the profile,
// "comment" may not.
bool canShowcase(const QJsonObject& mention) {
    const QJsonValue can = mention.value(QLatin1String("can_showcase"));
    if (can.isBool()) return can.toBool();
    if (!can.isUndefined() && !can.isNull()) return false;
    const QString kind = mention.value(QLatin1String("mention_kind")).toString();
    return kind.isEmpty() || kind == QLatin1String("post");
}

// Indexed by _tab, in the order that _filteredPosts() and the empty texts in rebuild() use too: a
// change of order has to be made in all of them.
const char* const kPostTabIcons[] = {"grid-3x3", "image", "at", "bookmark"};
const char* const kPostEmptyIcons[] = {"camera", "image", "at", "bookmark"};

}  // namespace

// Order matters here: the tab strip and m_list have to exist before rebuild() runs, and the
// requested tab is read before the strip is made so that it starts on the right icon. With
// loadOnStart false nothing is fetched for the posts here, and the lists can be handed in through
// showLoaded().
ProfilePostsSection::ProfilePostsSection(core::ProviderContainer& container, bool loadOnStart, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("profilePostsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QStringList icons;
    for (const char* icon : kPostTabIcons) icons << QString::fromLatin1(icon);
    ProfileTabStrip::Options options;
    options.icons = true;
    QPointer<ProfilePostsSection> self(this);
    const std::optional<int> requested = m_container.read(pendingProfilePostsTabProvider);
    // A request outside 0 to 3, such as 7, leaves the default tab; the turn below still clears it
    // from the provider.
    if (requested && *requested >= 0 && *requested <= 3) _tab = *requested;
    m_tabs = new ProfileTabStrip(icons, _tab,
                                 [self](int index) {
                                     if (self) self->selectTab(index);
                                 },
                                 options, this);
    m_tabs->setObjectName(QStringLiteral("profilePostsTabs"));
    column->addWidget(m_tabs);
    m_list = new QVBoxLayout();
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    column->addLayout(m_list);

    // A tab asked for by another screen: selected now, fetched after the first frame.
    if (requested) {
        // The request is cleared after it was served, so that a section built later does not open
        // the same tab again.
        QTimer::singleShot(0, this, [self, tab = *requested] {
            if (!self) return;
            self->_openRequestedTab(tab);
            self->m_container.notifier(pendingProfilePostsTabProvider).set(std::nullopt);
        });
    }
    // Requests that arrive while the section exists. Clearing the provider notifies this listener
    // again with no value, which the first check ignores; the clearing waits for the next turn so
    // that the provider is not changed inside its own notification.
    m_container.listen(pendingProfilePostsTabProvider, this, [self](const std::optional<int>& tab) {
        if (!self || !tab) return;
        self->_openRequestedTab(*tab);
        QTimer::singleShot(0, self, [self] {
            if (self) self->m_container.notifier(pendingProfilePostsTabProvider).set(std::nullopt);
        });
    });
    m_container.listen(communityPostsRevisionProvider, this, [self](int) {
        if (self) self->_reloadLoadedTabs();
    });
    // m_handlingPatch is set while publishPatch() sends the section's own patch, which was already
    // applied to the lists.
    m_container.listen(postStatsPatchProvider, this, [self](const std::optional<QJsonObject>& patch) {
        if (self && patch && !self->m_handlingPatch) self->_applyPostPatch(*patch);
    });
    rebuild();
    if (loadOnStart) platform::runDetached(_loadPosts());
}

// Takes ready lists in place of the three loads. Setting both loaded flags also makes a later
// revision change fetch mentions and saved posts again, as if they had been loaded here.
void ProfilePostsSection::showLoaded(QList<QJsonObject> posts, QList<QJsonObject> mentions, QList<QJsonObject> saved) {
    _posts = std::move(posts);
    _mentions = std::move(mentions);
    _savedPosts = std::move(saved);
    _loadingPosts = false;
    _mentionsLoaded = true;
    _savedLoaded = true;
    rebuild();
}

// Without a scroll area fillCards() has no lower limit and a visible section builds the whole list
// at once. With one, filling stops past the view and depends on these two signals to go on.
void ProfilePostsSection::setScrollArea(QScrollArea* scroll) {
    m_scroll = scroll;
    if (!scroll) return;
    QPointer<ProfilePostsSection> self(this);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [self] {
        if (self) self->fillCards();
    });
    // The range changes when the page grows or shrinks, for instance once new cards are laid out
    // or the window is resized, and there may then be room for more cards without any scroll.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [self] {
        if (self) self->fillCards();
    });
}

void ProfilePostsSection::selectTab(int index) { _openRequestedTab(index); }

// Common path of taps on the strip and requests from other screens. An index outside 0 to 3 is
// ignored, which keeps _tab valid for the icon and text arrays. Posts and photos are drawn from
// _posts and need no fetch of their own, while mentions and saved posts are fetched on every
// opening.
void ProfilePostsSection::_openRequestedTab(int index) {
    if (index < 0 || index > 3) return;
    _tab = index;
    m_tabs->setSelected(index);
    if (index == 2) {
        // The loader returns at once while this flag is set, so it has to be cleared before the
        // call.
        _mentionsLoaded = false;
        platform::runDetached(_loadMentions());
    } else if (index == 3) {
        _savedLoaded = false;
        platform::runDetached(_loadSavedPosts());
    }
    rebuild();
}

// Returns a copy, which rebuild() uses as its queue; taking cards from it leaves the stored lists
// whole.
QList<QJsonObject> ProfilePostsSection::_filteredPosts() const {
    switch (_tab) {
    case 1: {
        QList<QJsonObject> photos;
        for (const QJsonObject& p : _posts) {
            const QJsonValue image = p.value(QLatin1String("image_url"));
            // A post whose image_url is missing, null or empty is not a photo.
            if (image.isString() && !image.toString().isEmpty()) photos.append(p);
        }
        return photos;
    }
    case 2:
        return _mentions;
    case 3:
        return _savedPosts;
    default:
        return _posts;
    }
}

// Does not raise _loadingPosts, so a reload leaves the present cards in place until the reply
// comes. A failed load keeps the old posts and still ends the spinner.
QCoro::Task<void> ProfilePostsSection::_loadPosts() {
    QPointer<ProfilePostsSection> self(this);
    // If load 4 resumes after load 5 was started, its own number no longer equals the member and
    // it leaves without touching the list, whatever order the replies come in.
    const quint64 load = ++m_postsLoad;
    std::optional<QList<QJsonObject>> list;
    try {
        list = postsOfReply(co_await m_container.read(clientServiceProvider)->getMyPosts());
    } catch (...) {
    }
    // A later load was started: its reply decides.
    if (!self || load != m_postsLoad) co_return;
    if (list) _posts = *list;
    _loadingPosts = false;
    rebuild();
}

// Does nothing when the mentions are already marked as loaded, so callers that want fresh ones
// clear the flag first. A failure keeps the earlier mentions and leaves the flag cleared, so a
// revision change will not retry, but opening the tab will.
QCoro::Task<void> ProfilePostsSection::_loadMentions() {
    if (_mentionsLoaded) co_return;
    QPointer<ProfilePostsSection> self(this);
    const quint64 load = ++m_mentionsLoad;
    _loadingMentions = true;
    // Draws the spinner; on another tab the present cards need not be disturbed.
    if (_tab == 2) rebuild();
    std::optional<QList<QJsonObject>> list;
    try {
        list = postsOfReply(co_await m_container.read(clientServiceProvider)->getMyMentions());
    } catch (...) {
    }
    // The widget may have been destroyed during the wait, so self has to be tested before any
    // member is read. An overtaken load must also leave _loadingMentions alone, as the newer one
    // is still running.
    if (!self || load != m_mentionsLoad) co_return;
    _loadingMentions = false;
    if (list) {
        _mentions = *list;
        _mentionsLoaded = true;
        _mentionsError = false;
    } else {
        // Shown as an error text by rebuild() when there are no mentions to show; earlier ones
        // stay visible.
        _mentionsError = true;
    }
    rebuild();
}

// Works like _loadMentions() with its own load number and flags, so the two can run side by side
// without dropping each other's reply.
QCoro::Task<void> ProfilePostsSection::_loadSavedPosts() {
    if (_savedLoaded) co_return;
    QPointer<ProfilePostsSection> self(this);
    const quint64 load = ++m_savedLoad;
    _loadingSaved = true;
    if (_tab == 3) rebuild();
    std::optional<QList<QJsonObject>> list;
    try {
        list = postsOfReply(co_await m_container.read(clientServiceProvider)->getSavedPosts(50));
    } catch (...) {
    }
    if (!self || load != m_savedLoad) co_return;
    _loadingSaved = false;
    if (list) {
        _savedPosts = *list;
        _savedLoaded = true;
    }
    rebuild();
}

// Posts are always fetched again, the other two lists when they are marked as loaded: a tab that
// was never opened costs no request. The flags are cleared first because the loaders return early
// while they are set.
void ProfilePostsSection::_reloadLoadedTabs() {
    platform::runDetached(_loadPosts());
    if (_mentionsLoaded) {
        _mentionsLoaded = false;
        platform::runDetached(_loadMentions());
    }
    if (_savedLoaded) {
        _savedLoaded = false;
        platform::runDetached(_loadSavedPosts());
    }
}

// Merges a partial post, such as an id with is_saved_by_me, into the stored lists and then updates
// the view. A patch without an id, or for a post that is in none of the lists, changes nothing.
void ProfilePostsSection::_applyPostPatch(const QJsonObject& patch) {
    const QString id = posts::idText(patch.value(kPpsId));
    if (id.isEmpty()) return;
    bool matched = false;
    // No early exit: an own post may also be among the saved ones, and each copy has to take the
    // change or the tabs would disagree.
    for (QList<QJsonObject>* list : {&_posts, &_mentions, &_savedPosts})
        if (posts::mergeStatsPatch(*list, patch)) matched = true;
    if (!matched) return;
    // The showcase row is the section's own: redraw the list; counters and flags change in the cards.
    if (patch.contains(QLatin1String("shown_on_profile"))) {
        rebuild();
        return;
    }
    // The patch may carry a single field, while the card is given a complete post, so it gets the
    // merged copy.
    const std::optional<QJsonObject> stored = storedPost(id);
    if (!stored) return;
    const QJsonObject shown = displayCopy(*stored);
    // Updating the card in place keeps the layout and the scroll position, which a rebuild would
    // lose. The pointer is empty when the card's widget is already gone.
    for (const auto& [cardId, card] : std::as_const(m_cards))
        if (cardId == id && card) card->setPost(shown);
}

std::optional<QJsonObject> ProfilePostsSection::storedPost(const QString& id) const {
    // The shown tab's copy first (the same post may sit in several lists).
    const QList<const QList<QJsonObject>*> order =
        _tab == 2 ? QList<const QList<QJsonObject>*>{&_mentions, &_posts, &_savedPosts}
        : _tab == 3 ? QList<const QList<QJsonObject>*>{&_savedPosts, &_posts, &_mentions}
                    : QList<const QList<QJsonObject>*>{&_posts, &_savedPosts, &_mentions};
    for (const QList<QJsonObject>* list : order)
        for (const QJsonObject& p : *list)
            if (posts::postId(p) == id) return p;
    return std::nullopt;
}

// Applies the change here first and then tells the other views; the flag around the call keeps the
// listener made in the constructor from applying it a second time.
void ProfilePostsSection::publishPatch(const QJsonObject& patch) {
    _applyPostPatch(patch);
    m_handlingPatch = true;
    publishPostStatsPatch(m_container, patch);
    m_handlingPatch = false;
}

// A post that is in none of the lists cannot be toggled, as there is no shown state to start from.
// The change is drawn through hooks.show and sent through hooks.send, and both hooks can outlive
// this widget.
QCoro::Task<void> ProfilePostsSection::_toggleLike(QString postId) {
    const std::optional<QJsonObject> post = storedPost(postId);
    if (postId.isEmpty() || !post) co_return;
    QPointer<ProfilePostsSection> self(this);
    const QJsonValue likeCount = post->value(QLatin1String("like_count"));
    const QJsonValue likesCount = post->value(QLatin1String("likes_count"));
    // The same fallback as in displayCopy(), so the toggle starts from the number the card shows.
    const int count = likeCount.isDouble() ? likeCount.toInt() : likesCount.isDouble() ? likesCount.toInt() : 0;
    const std::shared_ptr<OfflineMutations> mutations = m_container.read(offlineMutationsProvider);
    const QPointer<core::ProviderContainer> container(&m_container);
    // The session's toggle: the newest tap is sent also after the lists
    // went, and what it shows reaches every view of the post.
    optimistic::ToggleHooks hooks;
    // Both counter names are written, so that a reader of either one sees the new value. Once the
    // section is gone the patch still goes to the provider for the other views, unless the
    // container is disposed.
    hooks.show = [self, container, postId](bool liked, int next) {
        const QJsonObject patch{{"id", postId}, {"is_liked_by_me", liked}, {"like_count", next}, {"likes_count", next}};
        if (self)
            self->publishPatch(patch);
        else if (container && !container->isDisposed())
            publishPostStatsPatch(*container, patch);
    };
    // Holds its own reference to the mutations object, so sending does not depend on the section.
    hooks.send = [mutations, postId](bool liked) -> QCoro::Task<void> { co_await mutations->toggleLike(liked, postId); };
    hooks.refused = refusedChangeSayer(this, m_container);
    const optimistic::Shown shown{post->value(QLatin1String("is_liked_by_me")).toBool(), count};
    QCoro::Task<optimistic::TapOutcome> tapping =
        session_toggles::tapAsShown(m_container, session_toggles::Kind::postLike, postId, shown, std::move(hooks));
    co_await std::move(tapping);
}

// Same course as _toggleLike(), but a save has no counter: the number handed to the toggle is 0
// and hooks.show ignores the one it gets back.
QCoro::Task<void> ProfilePostsSection::_toggleSave(QString postId) {
    const std::optional<QJsonObject> post = storedPost(postId);
    if (postId.isEmpty() || !post) co_return;
    QPointer<ProfilePostsSection> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QPointer<core::ProviderContainer> container(&m_container);
    optimistic::ToggleHooks hooks;
    hooks.show = [self, container, postId](bool saved, int) {
        const QJsonObject patch{{"id", postId}, {"is_saved_by_me", saved}};
        if (self)
            self->publishPatch(patch);
        else if (container && !container->isDisposed())
            publishPostStatsPatch(*container, patch);
    };
    hooks.send = [service, postId](bool saved) -> QCoro::Task<void> { co_await service->toggleSavePost(postId, saved); };
    hooks.refused = refusedChangeSayer(this, m_container);
    const optimistic::Shown shown{post->value(QLatin1String("is_saved_by_me")).toBool(), 0};
    QCoro::Task<optimistic::TapOutcome> tapping =
        session_toggles::tapAsShown(m_container, session_toggles::Kind::postSave, postId, shown, std::move(hooks));
    const optimistic::TapOutcome outcome = co_await std::move(tapping);
    // The patch changes the flag on stored posts but does not add to or remove from _savedPosts.
    // Clearing the mark says that this list no longer matches; opening the saved tab fetches it
    // anew.
    if (self && !outcome.joined && outcome.held) self->_savedLoaded = false;
}

// Not drawn ahead of the reply: the card stays until the service has accepted the deletion and the
// lists are fetched again. On failure the lists are untouched and a toast appears if the section
// still exists.
QCoro::Task<void> ProfilePostsSection::_deletePost(QString postId) {
    if (postId.isEmpty()) co_return;
    QPointer<ProfilePostsSection> self(this);
    core::ProviderContainer* container = &m_container;
    bool ok = true;
    try {
        co_await container->read(clientServiceProvider)->deleteCommunityPost(postId);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        if (self) showAppToast(self, AppLang::t(QStringLiteral("Eliminazione non riuscita")), ToastOptions{.isError = true});
        co_return;
    }
    // Sent even when the section is gone, so that other listeners of the revision learn of the
    // deletion. The section's own listener may start a reload as well as the call below; the load
    // numbers let the latest one decide.
    bumpTick(*container, communityPostsRevisionProvider);
    if (self) self->_reloadLoadedTabs();
}

// Flips the flag at once, then asks the service, and flips it back if the call fails. The mention
// is copied out of the list first, because _mentions may be replaced during the wait. The patch
// stays inside this section and is not published to other views.
QCoro::Task<void> ProfilePostsSection::_toggleMentionShowcase(QString postId) {
    const std::optional<QJsonObject> mention = [&]() -> std::optional<QJsonObject> {
        for (const QJsonObject& m : _mentions)
            if (posts::postId(m) == postId) return m;
        return std::nullopt;
    }();
    if (postId.isEmpty() || !mention) co_return;
    QPointer<ProfilePostsSection> self(this);
    const bool shown = mention->value(QLatin1String("shown_on_profile")).toBool();
    // A patch with shown_on_profile makes _applyPostPatch() rebuild the list, which is how the row
    // gets its new icon and label.
    _applyPostPatch({{"id", postId}, {"shown_on_profile", !shown}});
    bool ok = true;
    try {
        co_await m_container.read(clientServiceProvider)->setMentionShowcase(postId, !shown);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    if (ok) {
        chat_sheet::showSnack(this, shown ? AppLang::t(QStringLiteral("Menzione nascosta")) : AppLang::t(QStringLiteral("Menzione mostrata sul profilo")));
        co_return;
    }
    // Puts back the value from before the tap: a mention that was hidden is shown for the length
    // of the call and then hidden again.
    _applyPostPatch({{"id", postId}, {"shown_on_profile", shown}});
    showAppToast(this, AppLang::t(QStringLiteral("Operazione non riuscita")), ToastOptions{.isError = true});
}

QList<PostCard*> ProfilePostsSection::shownCards() const {
    QList<PostCard*> out;
    for (const auto& [id, card] : m_cards)
        if (card) out.append(card);
    return out;
}

// Ends in one of three states: the spinner, the empty notice, or cards. m_cards and m_pending are
// emptied along with the layout, so a fill that was still waiting finds nothing of the old list to
// add.
void ProfilePostsSection::rebuild() {
    ui::clear(m_list);
    m_cards.clear();
    m_pending.clear();
    // While the posts are loading the spinner covers every tab; the loads of mentions and saved
    // posts cover just their own.
    const bool loading = _loadingPosts || (_tab == 2 && _loadingMentions) || (_tab == 3 && _loadingSaved);
    if (loading) {
        auto* box = new QWidget();
        box->setObjectName(QStringLiteral("profilePostsLoading"));
        auto* line = new QHBoxLayout(box);
        ui::padding(line, 0, 32);
        line->addStretch(1);
        line->addWidget(new KitSpinner(24, AppColors::primary()));
        line->addStretch(1);
        m_list->addWidget(box);
        return;
    }
    m_pending = _filteredPosts();
    if (m_pending.isEmpty()) {
        static const char* const kEmpty[] = {"Nessun post", "Nessuna foto", "Nessuna menzione", "Nessun post salvato"};
        // The error text needs both the mentions tab and an empty list, since this branch is not
        // reached when older mentions are still there.
        const QString text = _tab == 2 && _mentionsError ? QStringLiteral("Impossibile caricare le menzioni") : QString::fromUtf8(kEmpty[_tab]);
        auto* box = new QWidget();
        box->setObjectName(QStringLiteral("profilePostsEmpty"));
        auto* col = new QVBoxLayout(box);
        ui::padding(col, 24, 40);
        col->setSpacing(px(10));
        col->addWidget(new PlanSetIcon(QString::fromLatin1(kPostEmptyIcons[_tab]), 36, ClientColors::textSecondary()), 0, Qt::AlignHCenter);
        QLabel* label = ui::text(AppLang::t(text), ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
        label->setObjectName(QStringLiteral("profilePostsEmptyText"));
        label->setAlignment(Qt::AlignCenter);
        col->addWidget(label);
        m_list->addWidget(box);
        return;
    }
    fillCards();
}

// Remembers that the section has been painted once, which fillCards() waits for before it makes
// the first card of a visible section.
bool ProfilePostsSection::event(QEvent* event) {
    if (event->type() == QEvent::Paint) m_painted = true;
    return QWidget::event(event);
}

// Adds at most one card per call when there is a scroll area, then queues itself for the next, so
// that a long list does not block the interface. It stops when m_pending is empty or the cards
// reach past the limit.
void ProfilePostsSection::fillCards() {
    // A turn or a paint waited for comes back here: a scroll or a new range meanwhile makes nothing.
    if (m_pending.isEmpty() || m_fillQueued) return;
    int viewportBottom = INT_MAX, screenBottom = INT_MAX;
    if (m_scroll && m_scroll->widget()) {
        screenBottom = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height();
        // Two limits in page coordinates. Scrolled to 400 with a viewport 500 high, and px(600)
        // giving 600, the screen ends at 900 and cards are built down to 400 + 600 + 900 = 1900.
        // The minimum height keeps a viewport that is still small or not laid out from stopping
        // the fill too early.
        viewportBottom = m_scroll->verticalScrollBar()->value() + std::max(m_scroll->viewport()->height(), px(600)) + kPostsBuildAheadPx;
    }
    const bool shown = isVisible();
    const auto addItem = [this] {
        // The separator goes before an item and not after it, so none is left at the end. The test
        // has to come before buildItem(), which adds to m_cards.
        if (!m_cards.isEmpty()) m_list->addWidget(ui::hairline());
        QWidget* item = buildItem(m_pending.takeFirst());
        m_list->addWidget(item);
        return item;
    };
    // Shown without a scroll area (a preview): every card now.
    if (shown && viewportBottom == INT_MAX) {
        while (!m_pending.isEmpty()) addItem();
        return;
    }
    const QPointer<ProfilePostsSection> self(this);
    const auto again = [self] {
        if (!self) return;
        self->m_fillQueued = false;
        self->fillCards();
    };
    // Shown in its page: a card, its first layout and its paint take a few
    // ms each, the page's first paint more. The first card waits for the
    // section's first paint (the page's opening, with the header above it).
    if (shown && m_cards.isEmpty() && !m_painted) {
        m_fillQueued = true;
        ui::afterNextPaintOf(this, this, again);
        return;
    }
    // Where the items made so far end: no card past the room ahead of the
    // view (a scroll or a new range asks again).
    int top = -1;
    if (viewportBottom != INT_MAX) {
        // Where a shown item lies when it is laid out; the ones not shown yet by the heights they ask for.
        QWidget* page = m_scroll->widget();
        // Content begins under the tab strip. If the laid-out items end at 1200 and a newer one
        // not yet laid out asks for 420, top becomes 1620; with a limit of 1900 one more card is
        // made, and another 420 then gives 2040 and ends the fill.
        top = mapTo(page, QPoint(0, 0)).y() + m_tabs->height();
        for (int i = 0; i < m_list->count(); ++i) {
            QWidget* w = m_list->itemAt(i)->widget();
            if (!w) continue;
            if (w->isVisible() && !w->testAttribute(Qt::WA_PendingResizeEvent))
                top = std::max(top, w->mapTo(page, QPoint(0, w->height())).y());
            else
                top += w->sizeHint().height();
        }
        // The first card is made even when the section starts below the limit. m_fillQueued stays
        // false on this return, so the next scroll or range change can continue.
        if (!m_cards.isEmpty() && top > viewportBottom) return;
    }
    QWidget* item = addItem();
    if (m_pending.isEmpty()) return;
    // The next card: after the paint of this one while it starts on the
    // first screen (it paints there), else on a turn of its own; so is
    // each card of a section not on screen (a page built ahead, its posts
    // arrived while another page shows).
    m_fillQueued = true;
    // top is where the new card starts. One that starts at 1620 with the screen ending at 900 may
    // not be painted until the user scrolls there, and as m_fillQueued blocks other calls, waiting
    // for that paint would hold up the filling.
    if (shown && top >= 0 && top < screenBottom) ui::afterNextPaintOf(item, this, again);
    else QTimer::singleShot(0, this, again);
}

// Makes the widget for one entry and records its card in m_cards under the post's id, which is how
// patches find it later. The callbacks hold a guarded pointer and the id, not the post's place in
// a list, so they still work after the lists are replaced.
QWidget* ProfilePostsSection::buildItem(const QJsonObject& post) {
    const QString id = posts::postId(post);
    const std::optional<User> user = m_container.read(currentUserProvider);
    // The first tab holds the user's own posts, so author_id is not consulted there; on the others
    // it has to equal the signed-in user's id. Without a signed-in user no card counts as own.
    const bool own = user && (_tab == 0 || posts::idText(post.value(QLatin1String("author_id"))) == user->id);
    const QJsonObject display = displayCopy(post);
    QPointer<ProfilePostsSection> self(this);
    core::ProviderContainer* container = &m_container;
    const auto openPost = [self, container, id] {
        if (self && !id.isEmpty()) platform::runDetached(pushInPlaceRaw(self, new PostByIdPage(*container, id, std::nullopt)));
    };
    PostCardActions actions;
    actions.onLike = [self, id] {
        if (self) platform::runDetached(self->_toggleLike(id));
    };
    actions.onComment = openPost;
    actions.onOpen = openPost;
    actions.onDelete = [self, id] {
        if (self) platform::runDetached(self->_deletePost(id));
    };
    actions.onSave = [self, container, id] {
        if (!self) return;
        const std::optional<QJsonObject> stored = self->storedPost(id);
        // Read before the toggle starts, because the toggle's patch changes this same stored flag.
        // The notice appears on saving, not on removing, and does not wait for the service.
        const bool wasSaved = stored && stored->value(QLatin1String("is_saved_by_me")).toBool();
        platform::runDetached(self->_toggleSave(id));
        if (!wasSaved) post_actions::showPostSavedSnack(self, *container);
    };
    actions.onOpenProfile = [self, container](const QString& kind, const QString& userId) {
        if (self && kind == QLatin1String("user") && !userId.isEmpty())
            platform::runDetached(pushInPlaceRaw(self, new UserProfileScreen(*container, userId)));
    };
    actions.onShare = [self, container, display] {
        if (!self) return;
        // Sharing outside the app, handed to the chat sheet as its other way out. It shares the
        // post as it was when the card was built.
        std::function<void()> outside = [self, container, display] {
            if (self) platform::runDetached(post_actions::sharePost(self, display, container->read(clientServiceProvider)));
        };
        platform::runDetached(sendPostToChat(self, *container, display, outside));
    };
    auto* card = new PostCard(m_container, display, QStringLiteral("global"), own, actions);
    card->setObjectName(QStringLiteral("profilePostCard"));
    m_cards.append({id, QPointer<PostCard>(card)});
    // The other tabs show the bare card; a mention wraps it in a column, but m_cards holds the
    // card itself in both cases, so patches reach it the same way.
    if (_tab != 2) return card;

    // A mention: the comment's line above the card, the showcase row under it.
    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("profileMentionItem"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString excerpt = post.value(QLatin1String("mention_comment_excerpt")).toString().trimmed();
    if (post.value(QLatin1String("mention_kind")).toString() == QLatin1String("comment") && !excerpt.isEmpty()) {
        QString author = post.value(QLatin1String("mention_author_username")).toString();
        if (author.isEmpty()) author = QStringLiteral("Qualcuno");
        QLabel* line = ui::text(author + QStringLiteral(" ti ha menzionato in un commento: \"") + excerpt + QLatin1Char('"'),
                                ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
        line->setObjectName(QStringLiteral("profileMentionLine"));
        // The line contains text written by users: without this QLabel could take an excerpt with
        // tags for rich text.
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        // Room for two lines of text: with a line spacing of 16 the limit is 34.
        line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
        line->setContentsMargins(px(16), px(10), px(16), 0);
        layout->addWidget(line);
    }
    layout->addWidget(card);
    // The row's look is fixed when it is built and follows the stored flag; it changes through the
    // rebuild that the tap's patch sets off.
    if (canShowcase(post)) {
        const bool shown = post.value(QLatin1String("shown_on_profile")).toBool();
        TintedBox::Look look;
        look.fill = Qt::transparent;
        look.radius = 8;
        auto* row = new TintedBox(look);
        row->setObjectName(QStringLiteral("profileMentionShowcase"));
        auto* line = new QHBoxLayout(row);
        ui::padding(line, 16, 8);
        line->setSpacing(px(6));
        const QColor ink = shown ? AppColors::primary() : ClientColors::textSecondary();
        line->addWidget(new PlanSetIcon(shown ? QStringLiteral("person-check") : QStringLiteral("person-plus"), 16, ink));
        QLabel* label = ui::text(shown ? QStringLiteral("Sul profilo") : QStringLiteral("Mostra sul profilo"), ui::TextStyle::of(13, 600, ink));
        label->setObjectName(QStringLiteral("profileMentionShowcaseLabel"));
        line->addWidget(label);
        line->addStretch(1);
        row->setOnTap([self, id] {
            if (self) platform::runDetached(self->_toggleMentionShowcase(id));
        });
        layout->addWidget(row);
    }
    return column;
}
