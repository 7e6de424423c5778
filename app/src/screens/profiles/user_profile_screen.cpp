/*
 * Builds a user's profile page from a few members: the profile JSON, the mentions, the open tab,
 * the error and the loading flag. load() runs doLoad(), which stores the answer and calls
 * rebuild(), then starts the mentions load and, for a trainer, the plan loads. rebuild() lays out
 * the whole page; rebuildHeader() and rebuildList() redo one part and return early when that part
 * does not exist. Post cards are made in portions by fillCards(), which drains m_pending as the
 * page scrolls. Two provider listeners bring in post and follow changes, and a static initialiser
 * registers the page by name.
 */
#include "screens/profiles/user_profile_screen.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/result_slot.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "platform/crash_reporting.h"
#include "providers/follow_providers.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/trainer_data_providers.h"
#include "screens/profiles/followers_screen.h"
#include "screens/shell/page_registry.h"
#include "screens/profiles/user_post_card.h"
#include "screens/profiles/user_profile_trainer.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "core/http_types.h"
#include "icons/iconsax_icon.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/community/community_controls.h"
#include "widgets/community/community_openers.h"
#include "widgets/load_error_view.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/profile_kit.h"
#include "widgets/initial_avatar.h"
#include "widgets/network_image.h"
#include "widgets/plan_widgets.h"
#include "widgets/profile_tab_strip.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/shell/surface_views.h"
#include "widgets/tinted_box.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/pro/trainer_commissions_section.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

inline QLatin1StringView upL1(const char* s) { return QLatin1StringView(s); }

// Missing, null and non-string values all read as empty, so callers need one isEmpty() test for
// "not there". A numeric value is empty here too; ids are read with posts::idText() instead.
QString upText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(upL1(key));
    return v.isString() ? v.toString() : QString();
}

// A missing key or a value that is not a JSON bool reads as false.
bool upFlag(const QJsonObject& o, const char* key) { return o.value(upL1(key)).toBool(false); }

// The distance below the viewport within which cards are built.
constexpr int kBuildAheadPx = 900;

}  // namespace

// ---------------------------------------------------------------------------
// Rules

namespace user_profile {

// Below 1000 the number is written out. Above, the quotient gets one decimal while it is under 10
// and none from 10 on: 950 gives "950", 1500 is 1.5 and gives "1.5K", 15000 is 15 and gives "15K".
QString formatCount(qint64 n) {
    const auto compact = [](double q, const char* suffix) -> QString {
        return number_text::fixed(q, q < 10 ? 1 : 0) + QLatin1String(suffix);
    };
    if (n < 1000) return QString::number(n);
    if (n < 1000000) return compact(double(n) / 1000.0, "K");
    return compact(double(n) / 1000000.0, "M");
}

// Only the exact mode "private" locks, so a profile without a mode is open. Being a friend or the
// owner lifts the lock; following does not. rebuildTabs() and rebuildList() both ask here, so the
// notice and the missing posts go together.
bool isLocked(const QJsonObject& profile) {
    const QString mode = upText(profile, "privacy_mode");
    return mode == QLatin1String("private") && !upFlag(profile, "is_friend") && !upFlag(profile, "is_self");
}

// The official mark wins over the role when it is asked for, as the header does. The info card
// passes false and so names the role of an official account too. A client, an owner or a missing
// role has no label.
std::optional<QString> headerChipLabel(const QJsonObject& profile, bool withOfficial) {
    if (withOfficial && upFlag(profile, "is_official")) return AppLang::t(QStringLiteral("Ufficiale"));
    const QString role = upText(profile, "role");
    if (role == QLatin1String("trainer")) return QStringLiteral("Trainer");
    if (role == QLatin1String("nutritionist")) return AppLang::t(QStringLiteral("Nutrizionista"));
    if (role == QLatin1String("staff")) return QStringLiteral("Staff");
    return std::nullopt;
}

// A missing role counts as a client. A client's gym is shown only with an active subscription
// there, while for the other roles a non-empty name is enough.
std::optional<QString> shownGymName(const QJsonObject& profile) {
    const QString role = upText(profile, "role").isEmpty() ? QStringLiteral("client") : upText(profile, "role");
    if (role == QLatin1String("client") && !upFlag(profile, "has_active_gym_subscription")) return std::nullopt;
    const QString name = upText(profile, "gym_name");
    if (name.isEmpty()) return std::nullopt;
    return name;
}

// Undoing stays possible in a blocked state, but muting or limiting anew is not offered there.
// With muted and blocked set and restricted not, the menu is unmute, unblock, report; with nothing
// set it is mute, restrict, block, report. The labels leave here as Italian source texts, not yet
// translated.
QList<SafetyEntry> safetyMenu(bool muted, bool restricted, bool blocked) {
    QList<SafetyEntry> out;
    if (muted) {
        out.append({QStringLiteral("unmute"), QStringLiteral("Riattiva audio")});
    } else if (!blocked) {
        out.append({QStringLiteral("mute"), QStringLiteral("Silenzia")});
    }
    if (restricted) {
        out.append({QStringLiteral("unrestrict"), QStringLiteral("Rimuovi limite")});
    } else if (!blocked) {
        out.append({QStringLiteral("restrict"), QStringLiteral("Limita")});
    }
    out.append(blocked ? SafetyEntry{QStringLiteral("unblock"), QStringLiteral("Sblocca"), true}
                       : SafetyEntry{QStringLiteral("block"), QStringLiteral("Blocca"), true});
    out.append({QStringLiteral("report"), QStringLiteral("Segnala"), true});
    return out;
}

// Friends get no button at all. The last line serves "none" and also a status this code does not
// know, so an unexpected value offers to send a request. The flag tells whether the button gets
// the primary look.
std::optional<FriendshipButton> friendshipButtonFor(const QString& status) {
    if (status == QLatin1String("friends")) return std::nullopt;
    if (status == QLatin1String("pending_outgoing"))
        return FriendshipButton{FriendAction::withdraw, QStringLiteral("Richiesta inviata — tocca per annullare"), false};
    if (status == QLatin1String("pending_incoming"))
        return FriendshipButton{FriendAction::accept, QStringLiteral("Accetta richiesta di amicizia"), true};
    return FriendshipButton{FriendAction::send, QStringLiteral("Aggiungi amico"), true};
}

QList<std::pair<QString, QString>> reportReasons() {
    return {{QStringLiteral("spam"), QStringLiteral("Spam")},
            {QStringLiteral("harassment"), QStringLiteral("Molestia o bullismo")},
            {QStringLiteral("hate_speech"), QStringLiteral("Discorso d'odio o discriminazione")},
            {QStringLiteral("nudity"), QStringLiteral("Nudità o contenuto sessuale")},
            {QStringLiteral("violence"), QStringLiteral("Violenza o minacce")},
            {QStringLiteral("impersonation"), QStringLiteral("Impersonificazione")},
            {QStringLiteral("other"), QStringLiteral("Altro")}};
}

// A shallow merge: keys in the patch replace those of the post, the rest stay. A post with id 7
// and 3 likes, patched with 4 likes, keeps its id and shows 4. A nested object is replaced whole,
// and a null in the patch overwrites the old value.
QJsonObject mergedPost(const QJsonObject& post, const QJsonObject& patch) {
    QJsonObject out = post;
    for (auto it = patch.constBegin(); it != patch.constEnd(); ++it) out.insert(it.key(), it.value());
    return out;
}

// Returns nothing for empty or unreadable text, so callers can choose a wording without a day. The
// formats are tried from the full stamp with milliseconds down to a bare day, which is taken as
// local midnight and therefore shows as that same day.
std::optional<QString> formatPeriodEnd(const QString& iso) {
    const QString text = iso.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid()) return std::nullopt;
        at = QDateTime(day, QTime(0, 0));
    }
    // A stamp with a zone shows its UTC day; one without, its own (local) day.
    const QDate day = at.timeSpec() == Qt::LocalTime ? at.date() : at.toUTC().date();
    const QStringList months = AppLang::months();
    // Guards the index below: months.at() must not be reached with a month beyond the names the
    // language supplies.
    if (day.month() < 1 || day.month() > months.size()) return std::nullopt;
    return QString::number(day.day()) + QLatin1Char(' ') + months.at(day.month() - 1) + QLatin1Char(' ') +
           QString::number(day.year());
}

}  // namespace user_profile

// ---------------------------------------------------------------------------
// Page

UserProfileScreen::UserProfileScreen(core::ProviderContainer& container, QString userId, std::function<void()> onClose,
                                     bool loadOnStart, QWidget* parent)
    : QWidget(parent), m_container(container), m_userId(std::move(userId)), m_onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("userProfileScreen"));
    setProperty("surfaceName", QStringLiteral("UserProfileScreen"));
    // A plain QWidget paints no background of its own; filled with the palette colour, the page
    // hides what lies beneath it.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    QPointer<UserProfileScreen> self(this);
    // Both listeners are registered with the page as their owner and test `self` as well. An empty
    // value carries no change and is skipped.
    m_container.listen(postStatsPatchProvider, this, [self](const std::optional<QJsonObject>& patch) {
        if (self && patch) self->applyStatsPatch(*patch);
    });
    m_container.listen(followChangeProvider, this, [self](const std::optional<FollowChange>& change) {
        if (self && change) self->applyFollowChange(*change);
    });
    // The page is built before a load starts, so it has a body while the answer is awaited. With
    // loadOnStart false nothing is fetched, and showLoaded() can fill the page instead.
    rebuild();
    if (loadOnStart) platform::runDetached(load());
}

// Puts the page straight into the loaded state without asking a service. Error and loading flag
// must be cleared before rebuild(), which looks at them first and would otherwise draw the error
// or the skeleton. The plan loads are not started from here.
void UserProfileScreen::showLoaded(QJsonObject profile, QList<QJsonObject> mentions) {
    m_profile = std::move(profile);
    m_mentions = std::move(mentions);
    m_mentionsFailed = false;
    m_error.reset();
    m_loading = false;
    rebuild();
}

UserProfileScreen::~UserProfileScreen() = default;

QString UserProfileScreen::username() const { return m_profile ? upText(*m_profile, "username") : QString(); }

// Overlapping calls share one request: the first puts its slot in m_loadSlot before it waits, and
// a later one finds the slot, waits for it and returns. A pull to refresh during the first load
// thus sends no second request.
QCoro::Task<void> UserProfileScreen::load() {
    if (m_loadSlot) {
        // A load runs: wait for that one.
        const std::shared_ptr<core::ResultSlot::State> running = m_loadSlot;
        co_await core::ResultSlot::waitOn(running);
        co_return;
    }
    core::ResultSlot slot;
    m_loadSlot = slot.state();
    QPointer<UserProfileScreen> self(this);
    co_await doLoad();
    // The member is cleared before the waiters are released, so one that calls load() again at
    // once starts a new request instead of finding the finished slot. The slot is completed even
    // if the page is gone; otherwise its waiters would hang.
    if (self && self->m_loadSlot == slot.state()) self->m_loadSlot.reset();
    slot.complete(std::nullopt);
}

QCoro::Task<void> UserProfileScreen::doLoad() {
    QPointer<UserProfileScreen> self(this);
    // Copied out of the page because the log line after the wait needs it, and the page may be
    // destroyed by then.
    const QString id = m_userId;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    ++m_profileLoads;
    std::optional<QJsonObject> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await service->getPublicUserProfile(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        core::logLine(QStringLiteral("[UserProfile] Failed to load user ") + id + QStringLiteral(": ") + apiErrorText(failure));
        try {
            // Thrown again only to learn its type: an HttpError with a response adds the body of
            // that response to the log. Logging comes before the page test, so a failure is
            // recorded even when the page has closed.
            std::rethrow_exception(failure);
        } catch (const http::HttpError& e) {
            if (e.response()) core::logLine(QStringLiteral("[UserProfile] Response: ") + QString::fromUtf8(e.response()->bytes));
        } catch (...) {
        }
        if (!self) co_return;
        // m_profile tells a reload from a first load. Without one there is nothing to keep, and
        // the page turns to the error view with its retry button.
        if (self->m_profile) {
            // A failed reload keeps the page; the toast says it.
            showAppToast(self, AppLang::t(QStringLiteral("Impossibile aggiornare il profilo")), ToastOptions::errorIf(true));
            co_return;
        }
        self->m_error = loadFailureText(failure, AppLang::t(QStringLiteral("Impossibile caricare il profilo")));
        self->m_loading = false;
        self->rebuild();
        co_return;
    }
    if (!self) co_return;
    self->m_profile = *loaded;
    self->m_error.reset();
    self->m_loading = false;
    self->rebuild();
    // Plans and subscriptions are read for trainers only, after the page is already up. They run
    // detached, so load() ends without them, and loadOfferings() rebuilds the header itself if
    // plans turn up.
    if (upText(*loaded, "role") == QLatin1String("trainer")) {
        platform::runDetached(self->loadOfferings());
        platform::runDetached(self->loadActiveSub());
    }
    platform::runDetached(self->loadShowcasedMentions());
}

// Entries of "posts" that are no objects are skipped. On a failure the mentions from an earlier
// load stay in m_mentions; the exception is kept so that rebuildList() can word the error from it.
QCoro::Task<void> UserProfileScreen::loadShowcasedMentions() {
    QPointer<UserProfileScreen> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = m_userId;
    try {
        const QJsonObject reply = co_await service->getShowcasedMentions(id);
        if (!self) co_return;
        QList<QJsonObject> list;
        for (const QJsonValue& v : reply.value(upL1("posts")).toArray())
            if (v.isObject()) list.append(v.toObject());
        self->m_mentions = list;
        self->m_mentionsFailed = false;
        self->m_mentionsFailure = nullptr;
    } catch (...) {
        core::logLine(QStringLiteral("[UserProfile] showcased mentions failed: ") + apiErrorText(std::current_exception()));
        if (!self) co_return;
        self->m_mentionsFailed = true;
        self->m_mentionsFailure = std::current_exception();
    }
    // Redrawn only while the mentions tab is open. Otherwise setTab() builds the list from the
    // stored result when the user gets there.
    if (self->m_tab == 2) self->rebuildList();
}

// Tab 0 holds the posts, 1 those with an image, 2 the mentions. Another index, or the tab already
// open, is ignored, so tapping the open tab does not rebuild the cards.
void UserProfileScreen::setTab(int tab) {
    if (tab < 0 || tab > 2 || tab == m_tab) return;
    m_tab = tab;
    // On a locked profile m_tabs is the notice and not a strip; the cast then gives null and the
    // selection step is skipped.
    if (auto* strip = qobject_cast<ProfileTabStrip*>(m_tabs)) strip->setSelected(tab);
    rebuildList();
}

// The state lives in the page and not in the card, because the header, card included, is thrown
// away and built anew on each change.
void UserProfileScreen::setInfoExpanded(bool expanded) {
    if (expanded == m_infoExpanded) return;
    m_infoExpanded = expanded;
    rebuildHeader();
}

// Returns the posts of the open tab in the order the profile lists them. The mentions come from
// their own load and need no profile; entries that are no objects are left out of the other two
// tabs.
QList<QJsonObject> UserProfileScreen::tabPosts() const {
    if (m_tab == 2) return m_mentions;
    QList<QJsonObject> out;
    if (!m_profile) return out;
    for (const QJsonValue& v : m_profile->value(upL1("posts")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject post = v.toObject();
        if (m_tab == 1 && upText(post, "image_url").isEmpty()) continue;
        out.append(post);
    }
    return out;
}

// Tries the ways out from the nearest to the farthest: the opener's callback, the navigator around
// the page, the router's history, then the home route. The navigator counts only if its pop()
// succeeds; with nothing to pop the router is asked.
void UserProfileScreen::goBack() {
    if (m_onClose) {
        m_onClose();
        return;
    }
    if (core::Navigator* navigator = core::Navigator::of(this); navigator && navigator->pop()) return;
    core::Router* router = community_open::routerOf(this);
    if (router && router->canPop()) {
        router->pop();
    } else if (router) {
        router->go(QStringLiteral("/home"));
    }
}

// Throws the whole body away and builds one for the current state: gym page, skeleton, error or
// profile. The pointers into the old body are cleared first, because rebuildHeader(),
// rebuildList() and fillCards() test them for null, and not each state creates those widgets.
void UserProfileScreen::rebuild() {
    ++m_pageBuilds;
    if (m_body) {
        m_outer->removeWidget(m_body);
        ui::discard(m_body);
    }
    m_body = nullptr;
    m_scroll = nullptr;
    m_column = nullptr;
    m_header = nullptr;
    m_tabs = nullptr;
    m_list = nullptr;
    m_listColumn = nullptr;
    m_cards.clear();
    m_pending.clear();
    m_followButton = nullptr;
    m_messageButton = nullptr;
    m_friendButton = nullptr;
    m_safetyButton = nullptr;
    m_trainerSection = nullptr;
    m_retryButton = nullptr;

    // An owner's account is the gym's page.
    if (!m_loading && !m_error && m_profile && upText(*m_profile, "role") == QLatin1String("owner")) {
        // The gym page brings its own back button (showBack), so no top bar is added. It gets this
        // user's id. The early return leaves header and list null, which turns later calls to
        // rebuildHeader() and rebuildList() into no-ops.
        const QVariantMap values{{QStringLiteral("id"), m_userId}, {QStringLiteral("showBack"), true}};
        m_body = SurfaceViews::buildOrNeutral(QStringLiteral("GymProfileScreen"), AppLang::t(QStringLiteral("Palestra")), values,
                                              m_container);
        m_gymPage = m_body;
        m_outer->addWidget(m_body, 1);
        return;
    }

    m_body = new QWidget();
    auto* bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    m_outer->addWidget(m_body, 1);
    // Loading is tested before the error, so a retry shows the skeleton at once.
    if (m_loading) {
        bodyColumn->addWidget(dashboardShimmer(), 1);
        return;
    }
    if (m_error) {
        // The bar is added here too, so that the way back remains when nothing could be loaded.
        bodyColumn->addWidget(topBar());
        LoadErrorView::Options look;
        look.messageName = QStringLiteral("userProfileError");
        look.retryName = QStringLiteral("userProfileRetry");
        auto* failed = new LoadErrorView(*m_error, look);
        m_retryButton = failed->retryButton();
        QPointer<UserProfileScreen> self(this);
        connect(failed, &LoadErrorView::retryRequested, this, [self] {
            if (!self) return;
            // A first load that failed starts again from the skeleton.
            self->m_error.reset();
            self->m_loading = true;
            self->rebuild();
            platform::runDetached(self->load());
        });
        bodyColumn->addWidget(failed, 1);
        return;
    }

    m_scroll = new QScrollArea();
    m_scroll->setObjectName(QStringLiteral("userProfileScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    m_column = new QVBoxLayout(ui::centredColumn(content, 600));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_scroll->setWidget(content);
    ui::clearScrollArea(m_scroll);
    bodyColumn->addWidget(m_scroll, 1);
    QPointer<UserProfileScreen> self(this);
    // The refresh awaits load() and so lasts as long as the request does, also when it joins a
    // load already running. The later loads of mentions and plans are not part of it.
    WheelPullRefresh::whileRunning(m_scroll, this, [self]() -> QCoro::Task<void> {
        if (self) co_await self->load();
    });
    // Scrolling brings the end of the built cards nearer, and a change of range tells that the
    // content or the viewport has changed size. Both may call for more cards; fillCards() returns
    // at once when none are pending.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fillCards(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fillCards(); });

    m_column->addWidget(topBar());
    // An empty holder with a layout of its own: rebuildHeader() swaps what is inside, so the
    // widgets below keep their place in the column.
    m_header = new QWidget();
    new QVBoxLayout(m_header);
    m_header->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_header);
    rebuildHeader();
    m_column->addSpacing(px(16));
    m_column->addWidget(ui::hairline());
    rebuildTabs();
    m_list = new QWidget();
    m_list->setObjectName(QStringLiteral("userProfileList"));
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(0);
    m_column->addWidget(m_list);
    // The last post scrolls wholly above a compact shell's bottom bar.
    m_column->addSpacing(px(AppBottomNav::kPageEndRoom));
    m_column->addStretch();
    // Comes last because fillCards() maps m_list into the scroll content, and mapTo() needs m_list
    // to be a descendant of it by then.
    rebuildList();
}

// Serves the error state as well, where no profile may exist: the title is then a bare "@", and
// the menu button is left out. It is left out on the user's own page too.
QWidget* UserProfileScreen::topBar() {
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("userProfileTopBar"));
    auto* row = new QHBoxLayout(bar);
    ui::padding(row, 8, 6, 8, 6);
    QPointer<UserProfileScreen> self(this);
    auto* back = new AppActionIconButton(AppIcons::arrowBack, [self] {
        if (self) self->goBack();
    }, AppIconButtonLook{.ghost = true});
    back->setObjectName(QStringLiteral("userProfileBack"));
    back->setTip(AppLang::t(QStringLiteral("Indietro")));
    row->addWidget(back);
    row->addSpacing(px(6));
    QLabel* title = ui::text(QStringLiteral("@") + username(), ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("userProfileTitle"));
    title->setTextFormat(Qt::PlainText);
    row->addWidget(title, 1);
    if (m_profile && !upFlag(*m_profile, "is_self")) {
        auto* more = new CommunityIconButton(QStringLiteral("three-dots"), 34, 8, [self](QPoint) {
            if (self) self->showSafetyMenu();
        });
        more->setObjectName(QStringLiteral("userProfileSafety"));
        more->setToolTip(AppLang::t(QStringLiteral("Altre azioni")));
        more->setFixedSize(px(34), px(34));
        m_safetyButton = more;
        row->addWidget(more);
    }
    return bar;
}

QWidget* UserProfileScreen::counter(const QString& value, const QString& label, std::function<void()> onTap,
                                    const QString& name) {
    return profileCounter(value, label, std::move(onTap), name);
}

// The button pointers are cleared along with the widgets they point to; actionArea() and
// infoCard() set them again where they build such a widget. For a blocked user or one's own page
// the buttons stay null.
void UserProfileScreen::rebuildHeader() {
    if (!m_header || !m_profile) return;
    ui::clear(m_header->layout());
    m_followButton = nullptr;
    m_messageButton = nullptr;
    m_friendButton = nullptr;
    m_trainerSection = nullptr;
    m_header->layout()->addWidget(headerBlock());
}

// Dereferences m_profile, so it must be called with a profile present, as rebuildHeader() makes
// sure. Everything is read afresh from the JSON; a change to the profile shows only after the
// header is rebuilt.
QWidget* UserProfileScreen::headerBlock() {
    const QJsonObject& p = *m_profile;
    auto* block = new QWidget();
    auto* column = new QVBoxLayout(block);
    ui::padding(column, 20, 4, 20, 0);
    column->setSpacing(0);
    QPointer<UserProfileScreen> self(this);

    // Avatar and counters.
    auto* top = new QHBoxLayout();
    top->setSpacing(0);
    const QString user = username();
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.2f);
    auto* initial = new InitialAvatar(user.isEmpty() ? QStringLiteral("?") : user, 76, fill, AppColors::primary());
    const QString picture = upText(p, "profile_picture");
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 38, NetImageSize::avatarMd,
                                 std::nullopt, initial);
    avatar->setObjectName(QStringLiteral("userProfileAvatar"));
    TintedBox::Look ring;
    ring.fill = Qt::transparent;
    QColor ringColor = AppColors::primary();
    ringColor.setAlphaF(0.8f);
    ring.border = ringColor;
    ring.borderWidth = 0.5;
    ring.radius = 999;
    auto* ringBox = new TintedBox(ring);
    auto* ringLayout = new QVBoxLayout(ringBox);
    ringLayout->setContentsMargins(px(2.5), px(2.5), px(2.5), px(2.5));
    ringLayout->addWidget(avatar);
    top->addWidget(ringBox, 0, Qt::AlignVCenter);
    top->addSpacing(px(16));
    const QJsonArray postList = p.value(upL1("posts")).toArray();
    // The count sent by the server wins, since the posts array may hold fewer than all. Without a
    // numeric count the array's length is shown.
    const qint64 posts = p.value(upL1("post_count")).isDouble() ? json::clampToInt64(p.value(upL1("post_count")).toDouble()) : postList.size();
    const qint64 followers = json::clampToInt64(p.value(upL1("follower_count")).toDouble(0), 0);
    const qint64 following = json::clampToInt64(p.value(upL1("following_count")).toDouble(0), 0);
    // The post count is written in full and gets no tap handler. The other two are shortened by
    // formatCount() and open the follow page on tab 0 or 1.
    top->addWidget(counter(QString::number(posts), QStringLiteral("Post"), {}, QStringLiteral("userProfilePosts")), 1);
    top->addWidget(counter(user_profile::formatCount(followers), AppLang::t(QStringLiteral("Seguaci")), [self] {
        if (self) self->openFollowList(0);
    }, QStringLiteral("userProfileFollowers")), 1);
    top->addWidget(counter(user_profile::formatCount(following), AppLang::t(QStringLiteral("Seguiti")), [self] {
        if (self) self->openFollowList(1);
    }, QStringLiteral("userProfileFollowing")), 1);
    column->addLayout(top);
    column->addSpacing(px(12));

    // Name, role chip, handle, bio, gym.
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(0);
    const QString displayName = upText(p, "name").isEmpty() ? user : upText(p, "name");
    QLabel* name = ui::text(displayName, ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("userProfileName"));
    // Name, handle, bio and gym are free text; as plain text, tags in them are shown as typed and
    // not rendered by the label.
    name->setTextFormat(Qt::PlainText);
    nameRow->addWidget(name);
    if (const std::optional<QString> chip = user_profile::headerChipLabel(p, true)) {
        nameRow->addSpacing(px(8));
        nameRow->addWidget(tintedPill(*chip, AppColors::primary(), ProfilePillStyle{}, QStringLiteral("userProfileRoleChip")), 0,
                           Qt::AlignVCenter);
    }
    nameRow->addStretch();
    column->addLayout(nameRow);
    QLabel* handle = ui::text(QStringLiteral("@") + user, ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    handle->setObjectName(QStringLiteral("userProfileHandle"));
    handle->setTextFormat(Qt::PlainText);
    column->addWidget(handle);
    const QString bio = upText(p, "bio");
    if (!bio.isEmpty()) {
        column->addSpacing(px(8));
        QLabel* b = ui::text(bio, ui::TextStyle::of(14, 400, ClientColors::textPrimary()));
        b->setObjectName(QStringLiteral("userProfileBio"));
        b->setTextFormat(Qt::PlainText);
        b->setWordWrap(true);
        column->addWidget(b);
    }
    if (const std::optional<QString> gym = user_profile::shownGymName(p)) {
        column->addSpacing(px(8));
        const TintedBox::Look look = plainTapLook(8);
        auto* line = new TintedBox(look);
        line->setObjectName(QStringLiteral("userProfileGym"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, px(2), 0, px(2));
        row->addWidget(new PlanSetIcon(QStringLiteral("building"), 13, ClientColors::textSecondary()));
        row->addSpacing(px(6));
        QLabel* g = ui::text(*gym, ui::TextStyle::of(13, 600, ClientColors::textSecondary()));
        g->setTextFormat(Qt::PlainText);
        row->addWidget(g);
        row->addStretch();
        // Without an id there is no page to open: the gym's name is still shown, but the line gets
        // no tap handler.
        const QString gymId = posts::idText(p.value(upL1("gym_id")));
        if (!gymId.isEmpty())
            line->setOnTap([self, gymId] {
                if (self) platform::runDetached(community_open::openGymPage(self, self->m_container, gymId));
            });
        column->addWidget(line);
    }

    // Null on one's own page; the gap is added inside the test so that no empty space remains.
    if (QWidget* actions = actionArea()) {
        column->addSpacing(px(14));
        column->addWidget(actions);
    }
    const QString role = upText(p, "role").isEmpty() ? QStringLiteral("client") : upText(p, "role");
    if (role != QLatin1String("client")) {
        column->addSpacing(px(12));
        column->addWidget(infoCard());
    }
    const bool self_ = upFlag(p, "is_self");
    // A blocked user gets the box from actionArea() instead of these pills. The outer test makes
    // sure at least one pill is added, so the row is not left empty.
    if (!self_ && !upFlag(p, "is_blocked_by_me") && (upFlag(p, "is_muted_by_me") || upFlag(p, "is_restricted_by_me"))) {
        column->addSpacing(px(10));
        auto* pills = new QHBoxLayout();
        pills->setSpacing(px(6));
        const auto pill = [](const QString& text, const QString& name) {
            return tintedPill(AppLang::t(text), ClientColors::textSecondary(), ProfilePillStyle{11.5, 0.1, 10, 3, 9}, name);
        };
        if (upFlag(p, "is_muted_by_me")) pills->addWidget(pill(QStringLiteral("Silenziato"), QStringLiteral("userProfileMutedPill")));
        if (upFlag(p, "is_restricted_by_me"))
            pills->addWidget(pill(QStringLiteral("Limitato"), QStringLiteral("userProfileRestrictedPill")));
        pills->addStretch();
        column->addLayout(pills);
    }
    if (self_ && role == QLatin1String("trainer")) {
        column->addSpacing(px(24));
        column->addWidget(new TrainerRequestsLauncher(m_container));
        column->addSpacing(px(20));
        QLabel* earnings = ui::text(QStringLiteral("Guadagni"), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
        earnings->setObjectName(QStringLiteral("trainerEarningsHeading"));
        column->addWidget(earnings);
        column->addSpacing(px(8));
        column->addWidget(new TrainerCommissionsSection(m_container));
    }
    return block;
}

// Gives null on one's own page, the blocked notice with its unblock button, or the row with
// follow, message and friendship. The blocked case returns before the row is made, so none of the
// three can be used until the block is lifted.
QWidget* UserProfileScreen::actionArea() {
    const QJsonObject& p = *m_profile;
    if (upFlag(p, "is_self")) return nullptr;
    QPointer<UserProfileScreen> self(this);
    const QString user = username();
    if (upFlag(p, "is_blocked_by_me")) {
        TintedBox::Look look;
        // These are AARRGGBB values, and fromRgba() keeps the alpha: the same red at 0x14 (20 of
        // 255, about 8 %) for the fill and at 0x66 (102 of 255, 40 %) for the border.
        look.fill = QColor::fromRgba(0x14EF4444);
        look.border = QColor::fromRgba(0x66EF4444);
        look.borderWidth = 1;
        look.radius = 12;
        auto* box = new TintedBox(look);
        box->setObjectName(QStringLiteral("userProfileBlocked"));
        auto* column = new QVBoxLayout(box);
        ui::padding(column, 14, 12, 14, 12);
        column->setSpacing(px(6));
        QLabel* title = ui::text(AppLang::tArgs(QStringLiteral("Hai bloccato @{u}"), {{QStringLiteral("u"), user}}),
                                 ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
        title->setTextFormat(Qt::PlainText);
        column->addWidget(title);
        QLabel* text = ui::text(AppLang::t(QStringLiteral("Non vedete più i contenuti l'uno dell'altro.")),
                                ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
        text->setWordWrap(true);
        column->addWidget(text);
        auto* unblock = new AppActionButton(AppLang::t(QStringLiteral("Sblocca")), [self, user] {
            if (self) platform::runDetached(self->handleSafetyAction(QStringLiteral("unblock"), user));
        });
        unblock->setObjectName(QStringLiteral("userProfileUnblock"));
        unblock->setTone(ClientColors::danger(), AppToneStyle::outlined);
        column->addWidget(unblock);
        return box;
    }
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(8));
    const bool following = upFlag(p, "is_following");
    // The handler carries the state the button was built with and tells toggleFollow() what the
    // user saw. After a change the header has to be rebuilt, or the next tap would pass the old
    // state.
    std::function<void()> onFollow = [self, following] {
        if (self) platform::runDetached(self->toggleFollow(following));
    };
    m_followButton = new AppActionButton(AppLang::t(following ? QStringLiteral("Seguito") : QStringLiteral("Segui")), onFollow,
                                         following ? AppActionVariant::neutral : AppActionVariant::primary);
    m_followButton->setObjectName(QStringLiteral("userProfileFollow"));
    line->addWidget(m_followButton, 1);
    std::function<void()> onMessage;
    // While a message is being opened the button is built with an empty handler. The handler tests
    // the flag once more, because the flag may be set after the button was made.
    if (!m_messaging)
        onMessage = [self] {
            if (self && !self->m_messaging) platform::runDetached(self->messageUser());
        };
    m_messageButton = new AppActionButton(AppLang::t(QStringLiteral("Messaggio")), onMessage, AppActionVariant::neutral);
    m_messageButton->setObjectName(QStringLiteral("userProfileMessage"));
    m_messageButton->setIcon(AppIcons::message);
    line->addWidget(m_messageButton, 1);
    const QString status = upText(p, "friendship_status").isEmpty() ? QStringLiteral("none") : upText(p, "friendship_status");
    if (const std::optional<user_profile::FriendshipButton> spec = user_profile::friendshipButtonFor(status)) {
        // The id stays empty when the profile carries no numeric one, and it is handed on as an
        // optional. Sending a new request does not use it.
        const std::optional<qint64> requestId =
            p.value(upL1("friendship_request_id")).isDouble() ? std::optional<qint64>(json::clampToInt64(p.value(upL1("friendship_request_id")).toDouble()))
                                                                : std::nullopt;
        // Copied out because `spec` ends with this block while the handler lives on with the
        // button.
        const user_profile::FriendAction action = spec->action;
        AppIconButtonLook look;
        look.primary = spec->primary;
        std::function<void()> onFriend;
        if (!m_friendBusy)
            onFriend = [self, action, requestId] {
                if (!self || self->m_friendBusy) return;
                if (action == user_profile::FriendAction::send) platform::runDetached(self->addFriend());
                if (action == user_profile::FriendAction::accept) platform::runDetached(self->acceptFriendRequest(requestId));
                if (action == user_profile::FriendAction::withdraw) platform::runDetached(self->cancelFriendRequest(requestId));
            };
        m_friendButton = new AppActionIconButton(action == user_profile::FriendAction::send ? AppIcons::userAdd : AppIcons::users,
                                                 onFriend, look);
        m_friendButton->setObjectName(QStringLiteral("userProfileFriendship"));
        m_friendButton->setTip(AppLang::t(spec->label));
        // The tip is translated; this property keeps the source text, so the button can be told
        // apart in every language.
        m_friendButton->setProperty("friendshipLabel", spec->label);
        line->addWidget(m_friendButton);
    }
    return row;
}

// Closed, the card is one line with a summary. Open, the summary is blank and the gym row and the
// trainer's section follow. A tap on the head flips the state through setInfoExpanded(), which
// rebuilds the header with a new card.
QWidget* UserProfileScreen::infoCard() {
    const QJsonObject& p = *m_profile;
    QPointer<UserProfileScreen> self(this);
    const TintedBox::Look look = faintCardLook(14);
    auto* card = new TintedBox(look);
    card->setObjectName(QStringLiteral("userProfileInfo"));
    auto* column = new QVBoxLayout(card);
    ui::padding(column, 14, 12, 14, 12);
    column->setSpacing(0);
    const TintedBox::Look headLook = plainTapLook(8);
    auto* head = new TintedBox(headLook);
    head->setObjectName(QStringLiteral("userProfileInfoHeader"));
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(ui::text(AppLang::t(QStringLiteral("Informazioni")), ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())));
    headRow->addSpacing(px(10));
    QStringList summary;
    // Role and gym are gathered in a list and joined, so a missing one leaves no stray dot: a
    // trainer without a gym reads just "Trainer".
    if (const std::optional<QString> role = user_profile::headerChipLabel(p, false)) summary.append(*role);
    const QString gymName = upText(p, "gym_name");
    if (!gymName.isEmpty()) summary.append(gymName);
    QLabel* line = ui::text(m_infoExpanded ? QString() : summary.join(QStringLiteral(" · ")),
                            ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    line->setObjectName(QStringLiteral("userProfileInfoSummary"));
    line->setTextFormat(Qt::PlainText);
    headRow->addWidget(line, 1);
    headRow->addWidget(new PlanSetIcon(m_infoExpanded ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"), 14,
                                       ClientColors::textSecondary()));
    head->setOnTap([self] {
        if (self) self->setInfoExpanded(!self->m_infoExpanded);
    });
    column->addWidget(head);
    // A closed card ends here, so the trainer's section is not created and m_trainerSection stays
    // null until the card is opened.
    if (!m_infoExpanded) return card;
    column->addSpacing(px(10));
    column->addWidget(ui::hairline());
    if (!gymName.isEmpty()) {
        column->addSpacing(px(10));
        const TintedBox::Look rowLook = plainTapLook(8);
        auto* gymRow = new TintedBox(rowLook);
        gymRow->setObjectName(QStringLiteral("userProfileInfoGym"));
        auto* r = new QHBoxLayout(gymRow);
        r->setContentsMargins(0, 0, 0, 0);
        r->addWidget(new IconsaxIcon(QStringLiteral("dumbbell"), 13, ClientColors::textSecondary()));
        r->addSpacing(px(6));
        QLabel* g = ui::text(gymName, ui::TextStyle::of(12.5, 600, ClientColors::textPrimary()));
        g->setTextFormat(Qt::PlainText);
        r->addWidget(g, 1);
        const QString gymId = posts::idText(p.value(upL1("gym_id")));
        if (!gymId.isEmpty())
            gymRow->setOnTap([self, gymId] {
                if (self) platform::runDetached(community_open::openGymPage(self, self->m_container, gymId));
            });
        column->addWidget(gymRow);
    }
    if (upText(p, "role") == QLatin1String("trainer") && p.value(upL1("trainer")).isObject()) {
        TrainerCredentialsSection::Args args;
        args.trainerId = m_userId;
        args.trainer = p.value(upL1("trainer")).toObject();
        args.isSelf = upFlag(p, "is_self");
        // Fixed when the section is built. This is why loadOfferings() rebuilds the header when
        // the first plans arrive or the last ones go.
        args.hasPlans = !m_offerings.isEmpty();
        args.showPlans = [self] {
            if (self) platform::runDetached(self->showOfferingsSheet());
        };
        auto* section = new TrainerCredentialsSection(m_container, args);
        m_trainerSection = section;
        column->addWidget(section);
    }
    return card;
}

// A locked profile gets the notice where the strip would be, and m_tabs points to whichever was
// made. Code that needs the strip must therefore cast and test, as setTab() does.
void UserProfileScreen::rebuildTabs() {
    if (!m_column || !m_profile) return;
    const int at = m_column->indexOf(m_list);
    if (user_profile::isLocked(*m_profile)) {
        auto* locked = new QWidget();
        locked->setObjectName(QStringLiteral("userProfileLocked"));
        auto* column = new QVBoxLayout(locked);
        ui::padding(column, 40, 40, 40, 40);
        column->setSpacing(px(10));
        column->addWidget(new PlanSetIcon(QStringLiteral("lock"), 30, ClientColors::textSecondary()), 0, Qt::AlignHCenter);
        QLabel* text = ui::text(AppLang::t(QStringLiteral("Profilo privato")), ui::TextStyle::of(14.5, 600, ClientColors::textPrimary()));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        m_tabs = locked;
    } else {
        QPointer<UserProfileScreen> self(this);
        ProfileTabStrip::Options options;
        options.icons = true;
        // The order of the icons is the tab numbering used by setTab() and tabPosts(): posts,
        // photos, mentions. Starting from m_tab keeps the user's tab across a full rebuild.
        auto* strip = new ProfileTabStrip({QStringLiteral("grid-3x3"), QStringLiteral("image"), QStringLiteral("at")}, m_tab,
                                          [self](int index) {
                                              if (self) self->setTab(index);
                                          },
                                          options);
        strip->setObjectName(QStringLiteral("userProfileTabs"));
        m_tabs = strip;
    }
    if (at >= 0) {
        m_column->insertWidget(at, m_tabs);
    } else {
        m_column->addWidget(m_tabs);
    }
}

// Fills the list for the open tab with cards, an empty notice or the mentions error. A locked
// profile leaves it empty, as the notice from rebuildTabs() stands in its place.
void UserProfileScreen::rebuildList() {
    if (!m_listColumn || !m_profile) return;
    ui::clear(m_listColumn);
    // Cleared together with the widgets: fillCards() adds up the heights of the cards in m_cards
    // and would otherwise count cards that are no longer in the list.
    m_cards.clear();
    m_pending.clear();
    if (user_profile::isLocked(*m_profile)) return;
    m_pending = tabPosts();
    if (m_pending.isEmpty()) {
        // The error view appears only when there are no mentions to show. After a failed reload
        // the older ones are still listed.
        if (m_tab == 2 && m_mentionsFailed) {
            // A time-out or a server out of reach says so; any other failure the tab's words; "Riprova" reads them again.
            LoadErrorView::Options options;
            options.messageName = QStringLiteral("userProfileMentionsError");
            options.retryName = QStringLiteral("userProfileMentionsRetry");
            auto* failed = new LoadErrorView(m_mentionsFailure, AppLang::t(QStringLiteral("Impossibile caricare le menzioni")), options);
            failed->setContentsMargins(0, px(24), 0, px(24));
            QPointer<UserProfileScreen> self(this);
            connect(failed, &LoadErrorView::retryRequested, this, [self] {
                if (!self) return;
                platform::runDetached(self->loadShowcasedMentions());
            });
            m_listColumn->addWidget(failed);
            return;
        }
        QString text = m_tab == 0 ? QStringLiteral("Nessun post") : m_tab == 1 ? QStringLiteral("Nessuna foto") : QString();
        if (m_tab == 2) text = QStringLiteral("Nessuna menzione");
        QLabel* empty = ui::text(AppLang::t(text), ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
        empty->setObjectName(QStringLiteral("userProfileEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, px(40), 0, px(40));
        m_listColumn->addWidget(empty);
        return;
    }
    // Called directly, because a scroll bar whose value and range stay the same sends no signal,
    // and the first cards would not appear.
    fillCards();
}

// Moves posts from the front of m_pending into cards until they reach far enough below the
// viewport. The rest wait for the next scroll or range change, which keeps a long profile quick to
// open.
void UserProfileScreen::fillCards() {
    if (!m_listColumn || !m_scroll || m_pending.isEmpty()) return;
    // Cards are built while the end of the built ones is within reach of the viewport.
    const int viewportBottom = m_scroll->verticalScrollBar()->value() + std::max(m_scroll->viewport()->height(), px(600));
    int built = 0;
    while (!m_pending.isEmpty()) {
        const int listTop = m_list->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
        int listBottom = listTop;
        // Size hints are added up because cards added a moment ago have no geometry yet. The
        // hairlines between the cards are not counted, so the sum is an estimate.
        for (UserPostCard* c : std::as_const(m_cards)) listBottom += c->sizeHint().height();
        // The reach is tested only after one card has been built, so each call with posts pending
        // makes at least one.
        if (built > 0 && listBottom > viewportBottom + kBuildAheadPx) break;
        // A line goes between cards, so the first card gets none above it.
        if (!m_cards.isEmpty()) m_listColumn->addWidget(ui::hairline());
        auto* card = new UserPostCard(m_container, m_pending.takeFirst());
        m_listColumn->addWidget(card);
        m_cards.append(card);
        ++built;
    }
}

// Merges new figures into each copy of the post the page holds: the mentions, the profile's posts,
// the pending ones and the built cards. A patch without an id is dropped, since it could not be
// matched to a post.
void UserProfileScreen::applyStatsPatch(const QJsonObject& patch) {
    const QString id = posts::idText(patch.value(upL1("id")));
    if (id.isEmpty()) return;
    bool matched = false;
    // Returns a patched copy and notes in `matched` whether the id was found. The flag is shared
    // by both uses below, so a hit in either list is enough, and a post present in both is patched
    // in both.
    const auto mergeList = [&](const QList<QJsonObject>& list) {
        QList<QJsonObject> out;
        out.reserve(list.size());
        for (const QJsonObject& post : list) {
            if (posts::postId(post) == id) {
                matched = true;
                out.append(user_profile::mergedPost(post, patch));
            } else {
                out.append(post);
            }
        }
        return out;
    };
    const QList<QJsonObject> mentions = mergeList(m_mentions);
    std::optional<QJsonArray> postsArray;
    if (m_profile && m_profile->value(upL1("posts")).isArray()) {
        QList<QJsonObject> list;
        for (const QJsonValue& v : m_profile->value(upL1("posts")).toArray()) list.append(v.toObject());
        QJsonArray merged;
        for (const QJsonObject& post : mergeList(list)) merged.append(post);
        postsArray = merged;
    }
    // The patch need not concern a post of this page; without a hit, neither the lists nor the
    // cards are touched.
    if (!matched) return;
    m_mentions = mentions;
    // Written back into the profile as well, because tabPosts() reads from there: without it, the
    // old figures would return when the tab is changed.
    if (postsArray) m_profile->insert(QStringLiteral("posts"), *postsArray);
    // The built cards take their new copies; the unbuilt ones are built from the lists later.
    for (QJsonObject& pending : m_pending)
        if (posts::postId(pending) == id) pending = user_profile::mergedPost(pending, patch);
    // The card is given new data in place instead of rebuilding the list, which would drop the
    // built cards and could move the scroll position.
    for (UserPostCard* card : std::as_const(m_cards))
        if (posts::postId(card->post()) == id) card->setPost(user_profile::mergedPost(card->post(), patch));
}

// Tab 0 is followers and 1 following, as the two counters in headerBlock() pass them. The page is
// made without a parent and handed to the in-place push, which runs detached because a tap handler
// cannot await it.
void UserProfileScreen::openFollowList(int initialTab) {
    auto* page = new FollowersScreen(m_container, m_userId, username(), initialTab);
    platform::runDetached(pushInPlaceRaw(this, page));
}

// ---------------------------------------------------------------------------
// Registration: the routes and every opener by id.

namespace {

// The constant exists for its side effect: its initialiser runs when the program's static objects
// are set up and enters the page in the registry under the name openers use.
const bool kUserProfileRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("UserProfileScreen"), [](const PageArgs& args) -> QWidget* {
        // A page opened inside another (the community's side pane) closes through its opener.
        const std::function<void()> onClose = args.values.value(QStringLiteral("onClose")).value<std::function<void()>>();
        return new UserProfileScreen(args.container, args.values.value(QStringLiteral("id")).toString(), onClose);
    });
    return true;
}();

}  // namespace
