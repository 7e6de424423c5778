/*
 * Ties the session to what the window shows: a loader until the stored session is known, then a
 * router that is built once and kept across later sign-ins and sign-outs. Changes of authProvider
 * arrive in onSession, which closes the former account's overlays, switches the stack, has the
 * redirect evaluated again and starts the work that waited for a sign-in. Links, opened files and
 * tapped pushes lead to the same router or its root navigator, and are retried or held while these
 * are not ready. Coroutines that touch the window after a wait check a QPointer first.
 */
#include "gym_app.h"

#include "app_router.h"
#include "config/app_colors.h"
#include "core/clock.h"
#include "core/heap_trim.h"
#include "core/log.h"
#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "platform/connectivity.h"
#include "platform/crash_reporting.h"
#include "platform/firebase_app.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/push_service.h"
#include "providers/refresh_providers.h"
#include "providers/session_providers.h"
#include "providers/stored_finish_resend.h"
#include "providers/swr.h"
#include "providers/websocket_providers.h"
#include "services/auto_update_service.h"
#include "services/deep_link_service.h"
#include "services/file_open_service.h"
#include "services/money_intents.h"
#include "services/sync_queue.h"
#include "services/system_wake_watcher.h"
#include "services/trainer_invite_flow.h"
#include "utils/date_format_pref.h"
#include "widgets/app_dialogs.h"
#include "widgets/library/library_backup_flow.h"
#include "widgets/app_loader.h"
#include "widgets/app_routes.h"
#include "widgets/app_scroll_behavior.h"
#include "widgets/plain_text.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/shell/side_panel.h"
#include "widgets/after_paint.h"
#include "widgets/app_toast.h"
#include "widgets/shell/offline_banner.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/calendar_paint.h"
#include "widgets/caret_rest.h"
#include "widgets/network_image.h"
#include "services/image_cache.h"
#include "widgets/page_focus.h"
#include "widgets/refresh_shortcut.h"
#include "widgets/shell/ui_scale_wrapper.h"
#include "screens/dev/theme_tuning_tiles.h"
#include "widgets/shell/update_sheet.h"

#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

std::optional<QString> roleOf(const AuthState& state) {
    if (!state.user) return std::nullopt;
    return state.user->role;
}

// Runs `fn` after `ms` on the program clock (virtual in tests), while `context` lives.
void after(QObject* context, qint64 ms, std::function<void()> fn) {
    core::ClockTimer* timer = core::Clock::instance().createTimer(context);
    timer->setSingleShot(true);
    // The timer is the sender of the running signal and its connection holds this lambda with
    // `fn`, so it is released with deleteLater. Deleting it directly would destroy `fn` before the
    // call.
    QObject::connect(timer, &core::ClockTimer::timeout, context, [timer, fn = std::move(fn)] {
        timer->deleteLater();
        fn();
    });
    timer->start(ms);
}

// A page pushed by location: over the whole window it slides up; inside a
// shell on a wide window it takes the content's place at once.
QString pushTransitionFor(const core::Navigator& navigator) {
    const bool nested = navigator.parentWidget() && core::Navigator::of(&navigator);
    if (nested && opensInPlace(&navigator)) return QString();
    return QStringLiteral("page");
}

// The root navigator's widget, or none.
QWidget* rootContext() {
    return globalNavigatorKey().currentWidget();
}

}  // namespace

GymApp::BackupOpener GymApp::defaultBackupOpener() {
    return [](QWidget* context, core::ProviderContainer& container, QString path) {
        // The leading :: picks the free function; without it the name would find the static member
        // openBackupFile, which takes no arguments.
        return ::openBackupFile(context, container, std::move(path));
    };
}

// Hands out the one shared opener by reference, so a caller can replace or empty it.
// tryOpenDocument tests for an empty one before calling.
GymApp::BackupOpener& GymApp::openBackupFile() {
    static BackupOpener opener = defaultBackupOpener();
    return opener;
}

QString GymApp::_homeForRole(const std::optional<QString>& role) {
    return approuter::homeForRole(role);
}

// The order matters: the session listener is connected before the state is read, and the services
// are set up before the first showForState. The router therefore does not exist yet while
// setUpServices runs, which is why the callbacks given out there test m_router when they are
// called.
GymApp::GymApp(core::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), m_container(container), m_options(options) {
    setObjectName(QStringLiteral("gymApp"));
    // The window made the active one with the keyboard focus nowhere: the page takes it.
    page_focus::followActivation(this);
    // A control Tab brings the focus to shows in its scroll area.
    page_focus::keepFocusInView();
    // Nobody at the window for a while: the caret stops blinking (an idle window repaints nothing).
    caret_rest::install();
    installPageTransitions();
    AppScrollBehavior::install();
    ui::installPlainText();
    // A money intent the disk refused is said over the window, not only in the log.
    MoneyIntentStore::setNotKeptReporter([](const QString& text) { showAppToastGlobal(text, true); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget();
    m_stack = new QStackedLayout(body);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // While the stored session is read: the loader alone.
    m_loader = new QWidget(body);
    m_loader->setObjectName(QStringLiteral("sessionLoader"));
    auto* loaderLayout = new QVBoxLayout(m_loader);
    loaderLayout->addWidget(new AppLoader(m_loader, 64), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loader);

    auto* observer = new AppLifecycleObserver(container, body, this);
    observer->setObjectName(QStringLiteral("appLifecycleObserver"));
    // Back in the foreground and after a wake: the queued actions go out,
    // and an unverified e-mail address is checked again.
    observer->drainSyncQueue = [this] {
        platform::runDetached(m_container.read(syncQueueProvider)->drainNow());
    };
    observer->refreshIfEmailUnverified = [this] {
        platform::runDetached(m_container.notifier(authProvider).refreshIfEmailUnverified());
    };
    outer->addWidget(observer);

    m_container.listen(authProvider, this,
                       [this](const AuthState& previous, const AuthState& next) { onSession(previous, next); });
    connect(m_container.read(syncQueueProvider).get(), &SyncQueue::itemRejected, this,
            [this] { tellRejectedQueueItems(); });

    // A language, accent or date-format change recreates every page.
    auto rebuild = [this] {
        // Before the session is known there is no router and no page to recreate; the pages built
        // later read the new values anyway.
        if (m_router) m_router->rebuildPages();
    };
    connect(&AppLang::tick(), &core::Tick::changed, this, rebuild);
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, rebuild);
    connect(&DateFormatPref::tick(), &core::Tick::changed, this, rebuild);

    // The store is given a bare pointer to preferences that the container holds, so the destructor
    // has to take it back.
    TrainerInviteIntentStore::instance().setPrefs(m_container.read(prefsProvider).get());
    if (m_options.connectServices) setUpServices();
    const AuthState state = m_container.read(authProvider);
    showForState(state);
    // A session restored before the window was built.
    if (state.status == AuthStatus::authenticated) scheduleStoredFinishes(state);
}

GymApp::~GymApp() {
    TrainerInviteIntentStore::instance().setPrefs(nullptr);  // the container's store goes with it
    if (m_router && m_container.exists(fcmServiceProvider)) m_container.read(fcmServiceProvider)->navigate = nullptr;
    // These callbacks capture this window and sit in process-wide services, so they are emptied
    // before the window is gone. Without connectServices this object never installed them through
    // setUpServices, and they are left as they are.
    if (m_options.connectServices) {
        DeepLinkService& links = DeepLinkService::instance();
        links.onOneTimeLogin = nullptr;
        links.onOpenPost = nullptr;
        links.onOpenSharedPlan = nullptr;
        links.onOpenTrainerInvite = nullptr;
        // The service is passed as a parameter, not captured: a coroutine copies its parameters
        // into its own frame, while the closure of this temporary lambda is destroyed at the end
        // of the statement, perhaps with dispose() still suspended.
        [](DeepLinkService* s) -> QCoro::Task<void> { co_await s->dispose(); }(&links);
        FileOpenService::instance().onFileOpened = nullptr;
    }
}

void GymApp::showForState(const AuthState& state) {
    // The role slot of the translation follows every build, without a tick.
    AppLang::setRoleSilently(roleOf(state).value_or(QString()));
    // A return to the initial state only brings the loader to the front; a router already made
    // stays behind it with its pages.
    if (state.status == AuthStatus::initial) {
        m_stack->setCurrentWidget(m_loader);
        return;
    }
    // Must come before the switch below, since m_routed is created in ensureRouter.
    ensureRouter(state);
    m_stack->setCurrentWidget(m_routed);
}

QWidget* GymApp::wrapPage(QWidget* page) {
    auto connectivity = m_container.read(connectivityProvider);
    auto queue = m_container.read(syncQueueProvider);
    return new OfflineBanner(*connectivity, *queue, page);
}

// Does its work once, on the first state that is not initial. Only that state chooses the initial
// location; later sessions move the same router through its redirect, so nothing here may depend
// on the account that happened to be first.
void GymApp::ensureRouter(const AuthState& state) {
    if (m_router) return;
    core::RouterOptions options;
    options.initialLocation = approuter::initialLocation(state);
    options.errorLocation = QStringLiteral("/loading");
    options.navigatorKey = &globalNavigatorKey();
    // Reads the session at each evaluation instead of keeping `state`, so the refresh() in
    // onSession is judged by the current session, not by the one the router was built with.
    options.redirect = [this](const core::RouteState& s) {
        return approuter::redirect(m_container.read(authProvider), s.path);
    };
    options.pageWrapper = [this](QWidget* page, const core::RouteState&) { return wrapPage(page); };
    options.pushTransition = [](const core::Navigator& navigator, const core::RouteState&) { return pushTransitionFor(navigator); };
    // The pages a console builds ahead come after its first page is drawn,
    // one a turn, not in the turn that shows it.
    options.deferPreload = [](QWidget* router, std::function<void()> start) { ui::afterNextPaint(router, std::move(start)); };
    auto* router = new core::Router(approuter::routes(m_container, [this] { return m_container.read(authProvider); }),
                                    options);
    router->setObjectName(QStringLiteral("router"));
    m_router = router;
    installSidePanelHostNavigatorObserver(router->rootNavigator());
    // A page shown while the keyboard focus is nowhere gives it to its first control.
    page_focus::followRouter(router);
    // A page left behind has let its decoded pictures and its sheets go: once
    // the new page has settled, the image cache lets go of the pictures no view
    // holds (the disk gives them back), the kept images of painted shapes
    // (calendar pills, field outlines) not drawn since the change go, and the
    // heap gives those pages back.
    connect(router, &core::Router::locationChanged, this, [](const QString& location) {
        core::logLine(QStringLiteral("[Router] at ") + location);
        // The mark is taken in the turn of the change and the release runs later, so shapes that
        // the new page paints in between count as drawn since the mark and are kept.
        const quint64 shapes = calendar_paint::markShapesDrawnFromNow();
        core::trimHeapSoon([shapes] {
            NetImage::cache().releaseUnshown();
            calendar_paint::releaseShapesNotDrawnSince(shapes);
        });
    });
    core::logLine(QStringLiteral("[Router] at ") + router->location());
    // The layers go from the inside out: router, scale wrapper, style lab, refresh shortcut. The
    // outermost one is m_routed, the widget the stack switches to.
    auto* scaled = new UiScaleWrapper(router);
    auto* styleLab = new DevStyleLabHost(scaled);
    m_routed = new RefreshShortcut([this] { refreshCurrentRole(m_container); }, styleLab);
    m_routed->setObjectName(QStringLiteral("routedApp"));
    m_stack->addWidget(m_routed);

    AuthNotifier& notifier = m_container.notifier(authProvider);
    notifier.navigate = [this](const QString& location) {
        if (m_router) m_router->go(location);
    };
    notifier.showToast = [](const QString& text) { showAppToastGlobal(text); };
    // Tapped pushes and notifications route through the root navigator.
    m_container.read(fcmServiceProvider)->navigate = [this](const QString& location) {
        if (m_router) m_router->go(location);
    };
    // Emitted last, so a listener finds the router on the stack with its observers and navigation
    // callbacks in place.
    Q_EMIT routerCreated(router);
}

// Three cases: session still unknown, the link is kept for onSession; somebody signed in, the
// switch of account is asked about; nobody signed in, the sign-in itself asks through `confirm`.
// Both questions need a yes before the link is used.
void GymApp::openOneTimeLink(const QString& token, bool verified) {
    const AuthState state = m_container.read(authProvider);
    if (state.status == AuthStatus::initial) {
        // There is one place for a waiting link, so a second link that arrives while the session
        // is still being read replaces the first.
        m_waitingOneTimeLink = OneTimeLink{token, verified};
        return;
    }
    if (state.status == AuthStatus::authenticated && state.user) {
        platform::runDetached(_confirmAccountSwitch(token, verified));
        return;
    }
    // Nobody is signed in: the link's account is named and asked about first
    // (any program of this computer can hand the program a link).
    QPointer<GymApp> self(this);
    // Captures the QPointer instead of `this`, because the question may be asked after the window
    // has been destroyed; confirmOneTimeSignIn then answers no.
    AuthNotifier::OneTimeConfirm confirm = [self](QString username) { return confirmOneTimeSignIn(self, std::move(username)); };
    platform::runDetached(m_container.notifier(authProvider).loginWithOneTimeToken(token, verified, std::move(confirm)));
}

QCoro::Task<bool> GymApp::confirmOneTimeSignIn(QPointer<GymApp> app, QString username) {
    if (!app) co_return false;
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Accedi"));
    const QString title = AppLang::tArgs(QStringLiteral("Accedere come {utente}?"), {{QStringLiteral("utente"), username}});
    const QString message = AppLang::t(QStringLiteral("Hai aperto un link di accesso. Entra solo se l'hai chiesto tu e l'account è il tuo."));
    const std::optional<bool> answer = co_await showConfirmDialog(app, title, message, options);
    // The window is tested again because it can go while the dialog is open. An empty optional
    // does not equal true, so a dialog that ends without an answer counts as a refusal.
    co_return app && answer == true;
}

// The token is taken by value since the caller's reference can be gone by the time the dialog is
// answered. `self` is checked after the wait, before m_container is touched through `this`.
QCoro::Task<void> GymApp::_confirmAccountSwitch(QString token, bool verified) {
    QPointer<GymApp> self(this);
    const AuthState state = m_container.read(authProvider);
    const QString current = state.user ? state.user->username : QString();
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Cambia account"));
    const QString title = AppLang::t(QStringLiteral("Cambiare account?"));
    const QString message = AppLang::tArgs(
        QStringLiteral("Hai aperto un link di accesso mentre sei connesso come {name}. Se continui esci da questo account "
                       "ed entri con quello del link."),
        {{QStringLiteral("name"), current}});
    const std::optional<bool> answer = co_await showConfirmDialog(this, title, message, options);
    if (!self || answer != true) {
        core::logLine(QStringLiteral("[DeepLink] one-time sign-in link left unused: another account is signed in"));
        co_return;
    }
    // No confirm callback is passed here: the user has just agreed in the dialog above.
    co_await m_container.notifier(authProvider).loginWithOneTimeToken(token, verified);
}

// The steps depend on their order. Overlays of the old account close before its successor's pages
// show, and the router exists and has been refreshed before the sign-in work below asks it to go
// anywhere.
void GymApp::onSession(const AuthState& previous, const AuthState& next) {
    const QString accountBefore = previous.user ? previous.user->id : QString();
    const QString accountNow = next.user ? next.user->id : QString();
    // Compares ids, so new details of the same user close nothing. From "7" to "9" or to no user
    // the overlays close; from no user to "7" there was no account whose overlays could remain.
    if (!accountBefore.isEmpty() && accountBefore != accountNow) closeAccountOverlays();
    showForState(next);
    // The link is copied and the slot emptied before the replay is posted, so it runs once. The
    // zero timer puts openOneTimeLink in a later turn, after the rest of this session change is
    // done.
    if (m_waitingOneTimeLink && previous.status == AuthStatus::initial && next.status != AuthStatus::initial) {
        const OneTimeLink link = *m_waitingOneTimeLink;
        m_waitingOneTimeLink.reset();
        QTimer::singleShot(0, this, [this, link] { openOneTimeLink(link.token, link.verified); });
    }
    // The router evaluates its redirect again.
    if (m_router) m_router->refresh();
    // True only on the step into authenticated. A later change of state that stays authenticated
    // does not run the invite, the rejected actions or the waiting document again.
    const bool signedInNow =
        next.status == AuthStatus::authenticated && previous.status != AuthStatus::authenticated;
    if (signedInNow) {
        TrainerInviteFlow::afterAuth(next.user, rootContext, [this](const QString& location) {
            if (m_router) m_router->go(location);
        });
        tellRejectedQueueItems();
        scheduleStoredFinishes(next);
        if (const std::optional<QString> waiting = FileOpenService::instance().takePending()) {
            const QString path = *waiting;
            after(this, kPendingDocumentDelayMs, [path] {
                // The action is looked up when the delay ends, not when the timer is set, so one
                // that was emptied or replaced meanwhile is respected.
                if (auto& action = FileOpenService::instance().onFileOpened) action(path);
            });
        }
    }
    AppLang::setRole(roleOf(next).value_or(QString()));
    tagCrashReports(previous, next);
}

// Reached from a fresh sign-in and from the constructor for a session that was already there.
// Without a user id there is no account to look up, so it does nothing.
void GymApp::scheduleStoredFinishes(const AuthState& state) {
    if (!state.user || state.user->id.isEmpty()) return;
    const QString account = state.user->id;
    // Nothing waiting (the usual case): no timer wakes the program later.
    if (!hasStoredFinishesToSend(m_container, account, *m_finishesTried)) return;
    // The account id is fixed now and travels with the timer, because another account may be
    // signed in when it fires.
    after(this, kStoredFinishDelayMs, [this, account] { platform::runDetached(_resendStoredFinishes(account)); });
}

QCoro::Task<void> GymApp::_resendStoredFinishes(QString userId) {
    QPointer<GymApp> self(this);
    // A copy of the shared pointer keeps the set alive for the whole resend, even if the window
    // and its own reference go during the wait.
    const std::shared_ptr<QSet<QString>> tried = m_finishesTried;
    const StoredFinishReport report = co_await resendStoredFinishes(m_container, this, userId, tried);
    // `self` is tested first, as nothing of this object may be read once it is gone. The signed-in
    // user is then compared with `userId`, so a refusal is not told to a different account.
    if (!self || report.refusals.isEmpty()) co_return;
    const std::optional<User> user = m_container.read(currentUserProvider);
    if (!user || user->id != userId) co_return;
    // A refused finish is said once; its workout opens again for changes.
    const QString text = AppLang::t(QStringLiteral("Un allenamento concluso è stato rifiutato dal server: {detail}"))
                             .replace(QStringLiteral("{detail}"), report.refusals.first());
    showAppToastGlobal(text, true);
}

void GymApp::closeAccountOverlays() {
    // What one account had open (a sheet, a dialog) goes with it: nothing of
    // it stays over the login page or over the next account's console. Its
    // callers are answered as if it had been dismissed.
    OverlayHost* host = OverlayHost::of(this);
    if (!host) return;
    // The routes are gathered first and closed afterwards: closing one can change the host's
    // entries or destroy a route further down the list. A QPointer to a destroyed route reads as
    // null and is passed over.
    QList<QPointer<OverlayRoute>> routes;
    for (QWidget* entry : host->entries()) {
        if (OverlayRoute* route = OverlayRoute::of(entry)) routes.append(route);
        // findChildren searches the whole subtree, so routes nested deep inside an entry are
        // closed too, not only the entry's own.
        for (OverlayRoute* inner : entry->findChildren<OverlayRoute*>()) routes.append(inner);
    }
    for (const QPointer<OverlayRoute>& route : routes)
        if (route) route->close();
}

// Runs when the queue reports a rejection and again after each sign-in; an empty list shows
// nothing. One rejection has its own sentence, while three put "3" in the place of {n}.
void GymApp::tellRejectedQueueItems() {
    const QList<QJsonObject> rejected = m_container.read(syncQueueProvider)->takeUnnotifiedFailures();
    if (rejected.isEmpty()) return;
    const QString text =
        rejected.size() == 1
            ? AppLang::t(QStringLiteral("Un'azione salvata offline è stata rifiutata dal server e non è stata inviata."))
            : AppLang::t(QStringLiteral("{n} azioni salvate offline sono state rifiutate dal server e non sono state inviate."))
                  .replace(QStringLiteral("{n}"), QString::number(rejected.size()));
    showAppToastGlobal(text, true);
}

void GymApp::tagCrashReports(const AuthState& previous, const AuthState& next) {
    if (!m_options.firebase || !m_options.crashReporter || !m_options.firebase->hasApp()) return;
    try {
        const QString before = previous.user ? previous.user->id : QString();
        const QString now = next.user ? next.user->id : QString();
        // A state change that keeps the same user id leaves the tags as they are, as does one
        // between two states without a user.
        if (before == now) return;
        if (!now.isEmpty()) {
            m_options.crashReporter->setUserIdentifier(now);
            const QString role = next.user->role.isEmpty() ? QStringLiteral("unknown") : next.user->role;
            m_options.crashReporter->setCustomKey(QStringLiteral("role"), role);
            m_options.crashReporter->setCustomKey(QStringLiteral("username"), next.user->username);
        } else {
            m_options.crashReporter->setUserIdentifier(QString());
            m_options.crashReporter->setCustomKey(QStringLiteral("role"), QString());
        }
    } catch (...) {
        // Tagging never fails the session change.
    }
}

void GymApp::deferredGo(const QString& location) {
    tryNavigate(location, 0);
}

// Even the first attempt waits for a later turn of the event loop. Each attempt needs both a root
// widget and a router; if the limit were 3, attempts would run with `tries` 0, 1 and 2,
// m_lastTries would end at 3, and the location would then be given up.
void GymApp::tryNavigate(QString location, int tries) {
    QTimer::singleShot(0, this, [this, location, tries] {
        m_lastTries = tries + 1;
        if (globalNavigatorKey().currentWidget() && m_router) {
            m_router->go(location);
            return;
        }
        if (tries + 1 < kNavigationTries) tryNavigate(location, tries + 1);
    });
}

void GymApp::openDocument(const QString& path) {
    tryOpenDocument(path, 0);
}

// Retries like tryNavigate while there is no root widget, but signals documentDropped when the
// attempts run out. With a widget it either opens the file for a signed-in user or parks it.
void GymApp::tryOpenDocument(QString path, int tries) {
    QTimer::singleShot(0, this, [this, path, tries] {
        m_lastTries = tries + 1;
        QWidget* context = globalNavigatorKey().currentWidget();
        if (!context) {
            if (tries + 1 < kDocumentTries) {
                tryOpenDocument(path, tries + 1);
            } else {
                Q_EMIT documentDropped(path);
            }
            return;
        }
        if (m_container.read(authProvider).status == AuthStatus::authenticated) {
            // The condition binds the shared opener and tests whether it holds a function; calling
            // an empty std::function would throw.
            if (BackupOpener& open = openBackupFile()) {
                platform::runDetached(open(context, m_container, path));
            } else {
                core::logLine(QStringLiteral("[FileOpen] library backups cannot be imported in this build: ") + path);
            }
            return;
        }
        // The parked path is collected by takePending in onSession after the next sign-in, which
        // hands it back to onFileOpened and so to this method.
        FileOpenService::instance().setPending(path);
        showAppToastGlobal(AppLang::t(QStringLiteral("Accedi con un account trainer per aprire questo file")));
    });
}

// Sign-in links go straight to openOneTimeLink, which does its own waiting for the session. The
// other three become locations and go through deferredGo, since they need a router to land in.
void GymApp::installLinkActions(DeepLinkService& links) {
    links.onOneTimeLogin = [this](const QString& token, bool verified) { openOneTimeLink(token, verified); };
    links.onOpenPost = [this](const QString& id) { deferredGo(QStringLiteral("/post/") + id); };
    links.onOpenSharedPlan = [this](const QString& token) { deferredGo(QStringLiteral("/plan/") + token); };
    links.onOpenTrainerInvite = [this](const QString& code) { deferredGo(QStringLiteral("/t/") + code); };
}

// Each service gets its callbacks before its init() starts, so a link or file delivered during
// init() finds them installed.
void GymApp::setUpServices() {
    // The live connection follows the session from now on.
    m_container.read(websocketServiceProvider);

    DeepLinkService& links = DeepLinkService::instance();
    installLinkActions(links);
    platform::runDetached(links.init());

    const AuthState session = m_container.read(authProvider);
    const std::optional<User> signedIn =
        session.status == AuthStatus::authenticated ? session.user : std::nullopt;
    // rootContext is passed as a function, not as a widget: at this point the constructor has not
    // built the router, so the widget has to be looked up when it is needed.
    TrainerInviteFlow::bootstrap(signedIn, rootContext, [this](const QString& location) {
        if (m_router) m_router->go(location);
    });

    FileOpenService& files = FileOpenService::instance();
    files.onFileOpened = [this](const QString& path) { openDocument(path); };
    platform::runDetached(files.init());

    after(this, kFirstUpdateCheckMs, [this] { platform::runDetached(_checkForDesktopUpdate()); });
    // Each wake sets its own timer, so checks can overlap; m_updateSheetOpen keeps a second sheet
    // from opening.
    connect(&SystemWakeWatcher::instance(), &SystemWakeWatcher::wakes, this, [this](qint64) {
        after(this, kWakeUpdateCheckMs, [this] { platform::runDetached(_checkForDesktopUpdate()); });
    });
}

QCoro::Task<void> GymApp::_checkForDesktopUpdate() {
    if (m_updateSheetOpen) co_return;
    QPointer<GymApp> self(this);
    const std::optional<UpdateInfo> info = co_await AutoUpdateService::check();
    // Tested again after the wait, because another check may have opened the sheet meanwhile.
    // `self` comes first, since m_updateSheetOpen belongs to a window that may be gone.
    if (!self || !info || m_updateSheetOpen) co_return;
    QWidget* context = globalNavigatorKey().currentWidget();
    // A hidden window gets no sheet, and the flag is still unset here, so a later check can offer
    // the update.
    if (!context || !context->isVisible()) co_return;
    m_updateSheetOpen = true;
    try {
        co_await showUpdateAvailableSheet(context, *info);
    } catch (...) {
        // The flag is reset on failure as well; left set, it would end each later check at its
        // first line.
        if (self) m_updateSheetOpen = false;
        throw;
    }
    if (self) m_updateSheetOpen = false;
}
