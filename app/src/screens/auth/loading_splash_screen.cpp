/*
 * Shows the start-up splash while the data of the user's landing page loads, then sends the router
 * there. The first show starts _prefetchAndGo, which carries out a pending gym switch, gives a
 * deep link a short time to arrive, loads data by role and then either navigates or, with a link
 * pending, ends without navigating. The steps are coroutines, and the page can be destroyed while
 * they are suspended. They learn of it from the shared flag m_alive, and the destructor ends the
 * waits listed in m_waits. Flows that reach their end with the page alive set m_finished and emit
 * finished.
 */
#include "screens/auth/loading_splash_screen.h"

#include "config/app_fonts.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/log_times.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/result_slot.h"
#include "core/router.h"
#include "icons/icon_library.h"
#include "icons/named_icon.h"
#include "l10n/app_lang.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/gym_providers.h"
#include "providers/nutritionist_data_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/push_intents.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "providers/trainer_data_providers.h"
#include "providers/unread_counters.h"
#include "screens/auth/biometric_unlock_screen.h"
#include "screens/shell/page_registry.h"
#include "services/share_intent_service.h"
#include "widgets/app_loader.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Other roles, "client" among them, can take the short way out for deep links in _prefetchAndGo.
bool isProfessional(const QString& role) {
    return role == QLatin1String("owner") || role == QLatin1String("trainer") || role == QLatin1String("nutritionist") ||
           role == QLatin1String("staff");
}

// The product icon over the loader and the caption.
class SplashIcon : public QWidget {
public:
    SplashIcon() { setFixedSize(px(96), px(96)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintNamedIcon(p, QRectF(rect()), QStringLiteral("_logo"), ClientColors::textPrimary());
    }
};

}  // namespace

// The flag lives in a shared_ptr so that a coroutine holding a copy can still read it after the
// page is gone.
LoadingSplashScreen::LoadingSplashScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("loadingSplash"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* icon = new SplashIcon();
    icon->setObjectName(QStringLiteral("loadingSplashIcon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(px(24));
    column->addWidget(new AppLoader(this, 64), 0, Qt::AlignHCenter);
    column->addSpacing(px(16));
    // Shown as written in both languages.
    auto* caption = ui::text(QStringLiteral("Caricamento..."), ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
    caption->setObjectName(QStringLiteral("loadingSplashCaption"));
    column->addWidget(caption, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// The flag drops before the waits are abandoned, because a task resumed by abandon tests it to
// learn that it has to stop. The exchange empties m_waits first, so the loop runs over a list of
// its own that a resumed task cannot change.
LoadingSplashScreen::~LoadingSplashScreen() {
    *m_alive = false;
    // The tasks waiting on the page resume now, see it gone and end.
    for (const std::weak_ptr<core::ResultSlot::State>& wait : std::exchange(m_waits, {}))
        if (const std::shared_ptr<core::ResultSlot::State> state = wait.lock()) state->abandon();
}

// Registers the slot so the destructor can end the wait, and first drops entries whose waits are
// over, which keeps the list from growing. The entries are weak and do not prolong a finished
// wait.
QCoro::Task<std::optional<QVariant>> LoadingSplashScreen::waitWhileShown(const core::ResultSlot& slot) {
    std::erase_if(m_waits, [](const std::weak_ptr<core::ResultSlot::State>& w) { return w.expired(); });
    m_waits.push_back(slot.state());
    return slot.wait();
}

// Gives true when the time ran out with the page still there, false when the page ended the wait.
// The flag is copied up front because the page's members are out of reach if it went during the
// wait.
QCoro::Task<bool> LoadingSplashScreen::pauseWhileShown(qint64 ms) {
    const std::shared_ptr<bool> alive = m_alive;
    core::ResultSlot slot;
    // The timer ends with the wait, also when the page ends it first.
    auto guard = std::make_unique<QObject>();
    m_container.clock().singleShot(ms, guard.get(), [state = slot.state()] { state->complete(QVariant(true)); });
    const std::optional<QVariant> ended = co_await waitWhileShown(slot);
    co_return ended.has_value() && *alive;
}

void LoadingSplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::background());
}

// An unknown role and a missing one share the fallback: "staff" gives "/staff", while "admin" or
// no role gives "/home".
QString LoadingSplashScreen::routeForRole(const std::optional<QString>& role) {
    if (role) {
        if (*role == QLatin1String("owner")) return QStringLiteral("/owner");
        if (*role == QLatin1String("trainer")) return QStringLiteral("/trainer");
        if (*role == QLatin1String("nutritionist")) return QStringLiteral("/nutritionist");
        if (*role == QLatin1String("staff")) return QStringLiteral("/staff");
    }
    return QStringLiteral("/home");
}

// An empty id counts as no link, the counters count from 1, and the reconfirmation counts by its
// presence whatever it holds. It works on the container alone, so the listeners below can call it
// without holding the page.
bool LoadingSplashScreen::_hasPendingDeepLink(core::ProviderContainer& c) {
    const std::optional<QString> chat = c.read(pendingOpenChatId);
    if (chat && !chat->isEmpty()) return true;
    const std::optional<QString> post = c.read(pendingOpenPostId);
    if (post && !post->isEmpty()) return true;
    if (c.read(pendingOpenAppointments) >= 1) return true;
    if (c.read(pendingOpenFriends) >= 1) return true;
    if (c.read(pendingOpenNotifications) >= 1) return true;
    return c.read(pendingOpenLessonReconfirm).has_value();
}

void LoadingSplashScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown more than once; the flow must start only the first time.
    if (m_started) return;
    m_started = true;
    // After the first frame, not from inside the router's own change of pages.
    QTimer::singleShot(0, this, [this] {
        _prefetchAndGo();
        // While the wait runs, the console's fonts are made ready (those
        // the last start's home asked for among them).
        QTimer::singleShot(0, this, [this] {
            AppFonts::warmUp(m_container.read(prefsProvider)->getString(QString::fromLatin1(AppFonts::usesKey)).value_or(QString()));
        });
    });
}

// Climbs the parents to the nearest router. Without one, the route is still recorded in
// m_dispatchedTo and nothing else happens.
void LoadingSplashScreen::go(const QString& route) {
    m_dispatchedTo = route;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* router = qobject_cast<core::Router*>(w)) {
            router->go(route);
            return;
        }
    }
}

// Gives true at once for a link already pending, true when one arrives during the wait, and false
// after kDeepLinkWaitMs.
QCoro::Task<bool> LoadingSplashScreen::_awaitDeepLinkIfAny() {
    core::ProviderContainer& c = m_container;  // the page may go while this waits
    if (_hasPendingDeepLink(c)) co_return true;
    core::ResultSlot slot;
    // The context of the six listeners and of the timer: they end with the wait.
    auto guard = std::make_unique<QObject>();
    auto onChange = [&c, state = slot.state()] {
        // Several providers can change before the wait resumes; the done test lets only the first
        // of them complete the slot.
        if (!state->done && _hasPendingDeepLink(c)) state->complete(QVariant(true));
    };
    c.listen(pendingOpenChatId, guard.get(), [onChange](const std::optional<QString>&) { onChange(); });
    c.listen(pendingOpenPostId, guard.get(), [onChange](const std::optional<QString>&) { onChange(); });
    c.listen(pendingOpenAppointments, guard.get(), [onChange](int) { onChange(); });
    c.listen(pendingOpenFriends, guard.get(), [onChange](int) { onChange(); });
    c.listen(pendingOpenNotifications, guard.get(), [onChange](int) { onChange(); });
    c.listen(pendingOpenLessonReconfirm, guard.get(), [onChange](const std::optional<QJsonObject>&) { onChange(); });
    // A late firing after a listener won finds the slot done.
    c.clock().singleShot(kDeepLinkWaitMs, guard.get(), [state = slot.state()] {
        if (!state->done) state->complete(QVariant(false));
    });
    // Ends without a value when the page goes first.
    const std::optional<QVariant> result = co_await waitWhileShown(slot);
    guard.reset();
    // A wait ended by the page also reads as false; the caller tells it from a timeout by testing
    // the alive flag.
    co_return result && result->toBool();
}

// The first match wins, in the order of _hasPendingDeepLink: with a chat and an appointment both
// pending, only the conversations load. A post or a reconfirmation loads nothing.
QCoro::Task<void> LoadingSplashScreen::_prefetchForDeepLink() {
    const std::optional<QString> chat = m_container.read(pendingOpenChatId);
    const std::optional<QString> post = m_container.read(pendingOpenPostId);
    if (chat && !chat->isEmpty()) {
        co_await core::settledRead(m_container, conversationsProvider);
    } else if (post && !post->isEmpty()) {
        co_return;
    } else if (m_container.read(pendingOpenAppointments) >= 1) {
        co_await core::settledRead(m_container, appointmentsProvider);
    } else if (m_container.read(pendingOpenFriends) >= 1) {
        co_await core::settledRead(m_container, friendsProvider);
    } else if (m_container.read(pendingOpenNotifications) >= 1) {
        co_await core::settledRead(m_container, notificationsProvider);
    }
}

QCoro::Task<bool> LoadingSplashScreen::_previousPageGone() {
    // Our page transitions run on the clock and end within their 300 ms;
    // two frames later the splash is alone on screen.
    const bool first = co_await pauseWhileShown(16);
    // After a false the page may be gone, so the second pause, which uses its members, must not
    // start.
    if (!first) co_return false;
    const bool second = co_await pauseWhileShown(16);
    co_return second;
}

QCoro::Task<void> LoadingSplashScreen::_switchGymIfAsked() {
    // With no switch pending this returns without waiting for the page transition.
    if (!m_container.read(pendingGymSwitchProvider)) co_return;
    core::ProviderContainer& container = m_container;  // outlives the page
    // A page gone before the switch began leaves it pending for the next visit.
    const bool shown = co_await _previousPageGone();
    if (!shown) co_return;
    // Switches, and on success replays the push tap parked for that gym.
    const GymSwitchOutcome outcome = co_await runPendingGymSwitch(container);
    // Global toasts: the splash may be gone by now.
    if (outcome.attempted && !outcome.message.isEmpty()) showAppToastGlobal(outcome.message, !outcome.switched);
}

QCoro::Task<void> LoadingSplashScreen::_prefetchAndGo() {
    // Both copies are taken before the first wait. The flag is tested after the waits below,
    // before the page's members are touched again.
    const std::shared_ptr<bool> alive = m_alive;
    QPointer<LoadingSplashScreen> self(this);
    core::ProviderContainer& c = m_container;
    co_await _switchGymIfAsked();
    if (!*alive) co_return;

    // Read after the gym switch, so the role comes from the state the switch left behind.
    const std::optional<User> user = c.read(authProvider).user;
    const std::optional<QString> role = user ? std::optional<QString>(user->role) : std::nullopt;
    const bool pending = co_await _awaitDeepLinkIfAny();
    if (!*alive) co_return;
    core::logTimedMark("[Splash] wait over");
    // A known role outside the professional ones loads just what its link needs and ends here
    // without navigating. A professional goes on to load the dashboard, and the link is looked at
    // again after that.
    if (pending && role && !isProfessional(*role)) {
        co_await _prefetchForDeepLink();
        if (*alive) {
            m_finished = true;
            Q_EMIT finished();
        }
        co_return;
    }

    // The role was copied before the waits, so the route and the data loaded for it match even if
    // the auth state changes meanwhile.
    const QString route = routeForRole(role);
    if (role && *role == QLatin1String("owner")) {
        co_await core::settledRead(c, ownerDashboardBundleProvider);
    } else if (role && *role == QLatin1String("trainer")) {
        co_await core::settledRead(c, trainerDataProvider);
    } else if (role && *role == QLatin1String("nutritionist")) {
        co_await core::settledRead(c, nutritionistDataProvider);
    } else if (role && *role == QLatin1String("staff")) {
        co_await core::settledRead(c, staffCheckinsProvider);
    } else {
        // Needs the exact role "client"; with no user or an unknown role only the client bundle
        // below is loaded.
        if (role && *role == QLatin1String("client")) {
            // The home's first build also reads the checklist's three sources:
            // asked beside the bundle, they answer (from disk or the network)
            // while it loads, and the home is built once, with them.
            core::warmRead(c, weightHistoryProvider(QStringLiteral("month")));
            core::warmRead(c, physiquePhotosProvider);
            core::warmRead(c, clientWorkoutsProvider);
        }
        co_await core::settledRead(c, clientDataProvider);
    }
    if (!*alive) co_return;
    // Catches a link that arrived during the load, after the short wait had given up, and also a
    // professional's link from before. The route stays untouched in both cases.
    if (_hasPendingDeepLink(c)) {
        m_finished = true;
        Q_EMIT finished();
        co_return;
    }
    // Narrower than the fallback of routeForRole: a missing role counts as a client, but "admin"
    // does not, although both go to "/home".
    const bool client = !role || *role == QLatin1String("client");
    if (client) {
        core::warmRead(c, unreadMessagesProvider);
        core::warmRead(c, unreadNotificationsProvider);
        // Awaited before the navigation, so that the change of route does not take the page away
        // from under an open dialog.
        co_await maybeShowBiometricEnrollPrompt(this, c);
        if (!*alive || !self) co_return;
    }
    core::logTimedMark("[Splash] going on");
    go(route);
    // The navigation may destroy this page before go returns, so the flag is tested once more
    // before the member and the signal are used.
    if (!*alive) co_return;
    m_finished = true;
    Q_EMIT finished();
}

namespace {

// Registers the splash by name when this unit's statics are initialised. The page is created
// without a parent, so the caller of the factory takes it over.
const bool splashRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("LoadingSplashScreen"),
                               [](const PageArgs& args) -> QWidget* { return new LoadingSplashScreen(args.container); });
    return true;
}();

}  // namespace
