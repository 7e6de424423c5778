/*
 * Turns push events into pending app state and a page change. init connects the messaging signals
 * and registers the token; a foreground push becomes a local notification whose payload is the
 * push's own data as JSON. A click on it and a tapped push with a type both end in _deepLink,
 * which sets the pending provider the type needs and then calls navigate with a route from
 * pushRoutesFor. A tap for another of the owner's gyms waits in m_parked until
 * resumeAfterGymSwitch replays it, so that call must follow the switch.
 */
#include "providers/push_service.h"

#include "config/api_config.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "providers/account_reset.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/gym_providers.h"
#include "providers/push_intents.h"
#include "providers/websocket_providers.h"
#include "services/api_client.h"
#include "services/deep_link_service.h"
#include "services/local_notification_service.h"
#include "services/open_chats.h"
#include "utils/api_error_text.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace {

// The QPointer turns null by itself when the service is destroyed, so the static entry points find
// either a living service or none.
QPointer<FcmService>& liveFcmService() {
    static QPointer<FcmService> service;
    return service;
}

QJsonObject dataObject(const QMap<QString, QString>& data) {
    QJsonObject o;
    for (auto it = data.cbegin(); it != data.cend(); ++it) o.insert(it.key(), it.value());
    return o;
}

QString pushText(const QJsonObject& data, const char* key) { return json::textOf(data.value(QLatin1String(key))); }

// Counterpart of the parse in routePayload: {"type":"new_post","post_id":"42"} travels as a
// notification's payload and comes back as the same object on a click.
QString compact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// A counter and not a flag: two requests in a row go from 3 to 4 to 5, so each one is a change
// that a listener can see, with nothing to reset in between.
void raise(core::ProviderContainer& c, const core::StateProvider<int>& counter) {
    c.notifier(counter).update([](int n) { return n + 1; });
}

// Errors as log lines show them (never with a push's content).
QString pushErrorText(std::exception_ptr e) { return apiErrorText(std::move(e)); }

// Exact and case-sensitive: "Appointment" does not match "appointment" and would reach the last
// branch of _deepLink.
bool isOneOf(const QString& type, std::initializer_list<const char*> types) {
    for (const char* t : types)
        if (type == QLatin1String(t)) return true;
    return false;
}

// Posts in a link: "/community/post/<id>" or "/community/posts/<id>".
std::optional<QString> communityPostIn(const QString& link) {
    // The match may start anywhere, so a full address and a bare path both work, and the id ends
    // at the next slash, question mark or hash. "/community/posts/42?x=1" gives "42";
    // "/community/posts/" has no id and gives none.
    static const QRegularExpression pattern(QStringLiteral("/community/posts?/([^/?#]+)"));
    const QRegularExpressionMatch m = pattern.match(link);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

// Request bodies, built outside the coroutines (GCC 12 cannot build braced lists of literals inside one).
QJsonObject registrationBody(const QString& token) {
    return QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("platform"), platform::devicePlatformName()}};
}
QJsonObject tokenBody(const QString& token) { return QJsonObject{{QStringLiteral("token"), token}}; }

// A free coroutine with by-value parameters, so the pointer it uses lives in its own frame and not
// in the lambda that started it. The kind of change is not looked at.
QCoro::Task<void> cancelShownNotices(LocalNotificationService* notices, AccountChange) {
    if (notices) co_await notices->cancelAccountNotices();
}

}  // namespace

// --- routes by role ----------------------------------------------------------

PushRoutes pushRoutesFor(const std::optional<QString>& role) {
    // A missing role becomes an empty string, which matches none of the four names and so ends in
    // the client branch like an unknown role.
    const QString r = role.value_or(QString());
    // An optional left unset below has a meaning: _deepLink then goes to the home route and raises
    // a pending counter instead. Owners and clients have no requests route, staff no community
    // route.
    PushRoutes routes;
    routes.courses = coursesRouteFor(role);
    routes.documents = staffDocumentsRoute(role);
    if (r == QLatin1String("owner")) {
        routes.home = QStringLiteral("/owner");
        routes.community = QStringLiteral("/owner/community");
        routes.profile = QStringLiteral("/owner/profile");
    } else if (r == QLatin1String("trainer")) {
        routes.home = QStringLiteral("/trainer");
        routes.community = QStringLiteral("/trainer/community");
        routes.requests = QStringLiteral("/trainer/profile");
        routes.profile = QStringLiteral("/trainer/profile");
    } else if (r == QLatin1String("nutritionist")) {
        routes.home = QStringLiteral("/nutritionist");
        routes.community = QStringLiteral("/nutritionist/community");
        routes.requests = QStringLiteral("/nutritionist/schedule");
        routes.profile = QStringLiteral("/nutritionist");
    } else if (r == QLatin1String("staff")) {
        routes.home = QStringLiteral("/staff");
        routes.requests = QStringLiteral("/staff");
        routes.profile = QStringLiteral("/staff/settings");
    } else {
        routes.home = QStringLiteral("/home");
        routes.community = QStringLiteral("/community");
        routes.profile = QStringLiteral("/profile");
    }
    return routes;
}

// Gives a route for every role, with home standing in for nutritionists and clients, so the course
// branch of _deepLink needs no fallback.
QString coursesRouteFor(const std::optional<QString>& role) {
    const QString r = role.value_or(QString());
    if (r == QLatin1String("owner")) return QStringLiteral("/owner/courses");
    if (r == QLatin1String("staff")) return QStringLiteral("/staff/courses");
    if (r == QLatin1String("trainer")) return QStringLiteral("/trainer/courses");
    if (r == QLatin1String("nutritionist")) return QStringLiteral("/nutritionist");
    return QStringLiteral("/home");
}

std::optional<QString> staffDocumentsRoute(const std::optional<QString>& role) {
    // Comparing the optional itself covers the missing role, since none never equals "staff".
    if (role == QStringLiteral("staff")) return QStringLiteral("/staff/documents");
    return std::nullopt;
}

// --- the service -------------------------------------------------------------

FcmService::FcmService(core::ProviderContainer& container, std::shared_ptr<platform::PushMessaging> messaging,
                       LocalNotificationService* notices)
    : m_container(container), m_messaging(std::move(messaging)), m_notices(notices) {
    // The instance constructed last is the one that the static calls reach.
    liveFcmService() = this;
    openExternal = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // A click on one of our own notifications routes like a tapped push.
    if (m_notices) m_notices->setTapHandler([](const QString& payload) { handleLocalNotificationPayload(payload); });
}

FcmService::~FcmService() {
    // An older instance that dies after a newer one was built leaves the newer one registered.
    if (liveFcmService() == this) liveFcmService() = nullptr;
    if (m_notices) m_notices->setTapHandler(nullptr);
}

FcmService* FcmService::instance() { return liveFcmService().data(); }

// The host must equal one of the two hosts apart from letter case, so a subdomain of either is
// refused. An address with a user part before the host is refused even when the host itself
// matches.
bool FcmService::isSafePushLink(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return false;
    if (!url.userInfo().isEmpty()) return false;
    const QString host = url.host();
    const QString backendHost = QUrl(ApiConfig::baseUrl()).host();
    return (!backendHost.isEmpty() && host.compare(backendHost, Qt::CaseInsensitive) == 0) ||
           host.compare(DeepLinkService::webHost(), Qt::CaseInsensitive) == 0;
}

QCoro::Task<void> FcmService::init(std::shared_ptr<ApiClient> api) {
    // The service may be destroyed while this coroutine is suspended, so self is tested after an
    // await before any member is touched.
    QPointer<FcmService> self(this);
    // Replaced on every call, so a token refresh that comes later registers under the newest
    // session.
    m_api = std::move(api);
    // A local owner keeps the messaging object alive for an await that is still running when the
    // service goes away.
    const std::shared_ptr<platform::PushMessaging> messaging = m_messaging;
    // After a completed set-up only the token is sent again, for the new session. Connecting the
    // signals again would run their handlers twice.
    if (m_setUp) {
        try {
            const std::optional<QString> token = co_await messaging->getToken();
            if (self && token && !token->isEmpty()) co_await _registerToken(*token);
        } catch (...) {
        }
        co_return;
    }
    try {
        if (!m_listening) {
            // Set before the first await and kept when permission is denied or a later step
            // throws. The next init then runs the remaining steps without connecting these two
            // signals again, which would show one push as two notifications.
            m_listening = true;
            QObject::connect(messaging.get(), &platform::PushMessaging::foregroundMessage, this,
                             [this](const platform::PushMessage& m) { _handleForegroundMessage(m); });
            QObject::connect(messaging.get(), &platform::PushMessaging::messageOpenedApp, this,
                             [this](const platform::PushMessage& m) { _handleMessageOpenedApp(m); });
            // Asked for before the permission, so the tap that launched the program is routed even
            // if permission is then denied. navigate has to be set by this point, or a tap with a
            // type is lost.
            const std::optional<platform::PushMessage> initial = co_await messaging->getInitialMessage();
            if (!self) co_return;
            if (initial) _handleMessageOpenedApp(*initial);
        }
        const platform::PushPermission permission = co_await messaging->requestPermission();
        if (!self) co_return;
        core::logLine(QStringLiteral("[FCM] Permission: ") + platform::pushPermissionText(permission));
        // m_setUp stays false on this path, so unregister does nothing and the next init asks for
        // permission again.
        if (permission == platform::PushPermission::denied) {
            core::logLine(QStringLiteral("[FCM] Permission denied — skipping token registration"));
            co_return;
        }
        const std::optional<QString> token = co_await messaging->getToken();
        if (!self) co_return;
        // A failed registration is caught inside _registerToken, so the set-up still completes;
        // the next init sends the token again.
        if (token && !token->isEmpty()) co_await _registerToken(*token);
        if (!self) co_return;
        // Connected after the steps that can return early or throw, so failed attempts do not pile
        // up handlers. The task can be discarded because a QCoro task starts at once and runs on
        // without being awaited.
        QObject::connect(messaging.get(), &platform::PushMessaging::tokenRefreshed, this, [this](const QString& t) {
            if (!t.isEmpty()) (void)_registerToken(t);
        });
        // Reached without a token too; one that arrives later goes to the backend through
        // tokenRefreshed.
        m_setUp = true;
        core::logLine(token && !token->isEmpty() ? QStringLiteral("[FCM] Initialized with a push token")
                                                  : QStringLiteral("[FCM] Initialized; this computer has no push token"));
    } catch (...) {
        core::logLine(QStringLiteral("[FCM] Init error: ") + pushErrorText(std::current_exception()));
    }
}

// The token is taken by value because the refresh handler passes a reference that need not outlive
// the signal, while this coroutine does. Past its first await it uses locals only, so it can
// finish after the service is gone.
QCoro::Task<void> FcmService::_registerToken(QString token) {
    const std::shared_ptr<ApiClient> api = m_api;
    if (!api) co_return;
    const QJsonObject body = registrationBody(token);
    try {
        co_await api->post(QStringLiteral("/api/notifications/register-device"), body);
        core::logLine(QStringLiteral("[FCM] Token registered"));
    } catch (...) {
        core::logLine(QStringLiteral("[FCM] Token registration failed: ") + pushErrorText(std::current_exception()));
    }
}

// Sends the request through the client given to the last init. m_setUp stays true afterwards, so
// the next init takes the short path and only registers the token again.
QCoro::Task<void> FcmService::unregister() {
    const std::shared_ptr<ApiClient> api = m_api;
    // Nothing was registered before a completed set-up (permission denied included).
    if (!api || !m_setUp) co_return;
    const std::shared_ptr<platform::PushMessaging> messaging = m_messaging;
    try {
        const std::optional<QString> token = co_await messaging->getToken();
        if (!token || token->isEmpty()) co_return;
        const QJsonObject body = tokenBody(*token);
        co_await api->del(QStringLiteral("/api/notifications/unregister-device"), body);
        core::logLine(QStringLiteral("[FCM] Token unregistered"));
    } catch (...) {
        core::logLine(QStringLiteral("[FCM] Unregister failed: ") + pushErrorText(std::current_exception()));
    }
}

void FcmService::resumeAfterGymSwitch() {
    FcmService* s = instance();
    if (!s || !s->m_parked) return;
    // Copied and cleared before routing: _deepLink may park a tap itself, and clearing afterwards
    // would wipe that one.
    const auto parked = *s->m_parked;
    s->m_parked.reset();
    s->_deepLink(parked.first, parked.second);
}

void FcmService::handleLocalNotificationPayload(const std::optional<QString>& payload) {
    if (!payload || payload->isEmpty()) return;
    if (FcmService* s = instance()) s->routePayload(*payload);
}

void FcmService::routePayload(const QString& payloadText) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payloadText.toUtf8(), &error);
    // Broken JSON and valid JSON of another shape, such as an array, differ only in the log text;
    // both are dropped.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        core::logLine(QStringLiteral("[FCM] Failed to parse local notification payload: ") +
                      (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object")));
        return;
    }
    const QJsonObject data = doc.object();
    const QString type = pushText(data, "type");
    // The type selects the route, so a payload without one has no effect.
    if (!type.isEmpty()) _deepLink(type, data);
}

void FcmService::_handleForegroundMessage(const platform::PushMessage& message) {
    const QJsonObject data = dataObject(message.data);
    core::logLine(QStringLiteral("[FCM] Foreground: type=") + pushText(data, "type"));
    // A signed-out program (also after the server ended the session) shows no one's pushes.
    if (m_container.read(authProvider).status == AuthStatus::unauthenticated) {
        core::logLine(QStringLiteral("[FCM] Foreground push dropped: nobody is signed in"));
        return;
    }
    if (!m_notices) return;
    const QString conversationId = pushText(data, "conversation_id");
    // The conversation id, not the type, makes a push a chat message here, and such a push is
    // shown even when it has no notification part.
    if (!conversationId.isEmpty()) {
        const std::optional<QString> open = currentOpenChatId();
        core::logLine(QStringLiteral("[FCM] chat push conv=") + conversationId + QStringLiteral(" open=") +
                      open.value_or(QStringLiteral("none")));
        // None never equals an id, so the message is shown whenever no chat is open.
        if (open == conversationId) return;
        // The title falls back from the notification part to the data and then to a fixed text, so
        // it is never empty; the body may stay empty.
        QString title = message.hasNotification ? message.title : QString();
        if (title.isEmpty()) title = pushText(data, "title");
        if (title.isEmpty()) title = QStringLiteral("Nuovo messaggio");
        QString body = message.hasNotification ? message.body : QString();
        if (body.isEmpty()) body = pushText(data, "body");
        // The lambda is a temporary, so captures would be gone once the coroutine suspends;
        // by-value parameters are kept in its frame. It catches for itself because nobody awaits
        // the task, and a failure would otherwise go unseen.
        [](LocalNotificationService* n, QString id, QString t, QString b, QString p) -> QCoro::Task<void> {
            try {
                co_await n->showChatMessage(id, t, b, p);
            } catch (...) {
                core::logLine(QStringLiteral("[FCM] Showing a chat push failed: ") + pushErrorText(std::current_exception()));
            }
        }(m_notices, conversationId, title, body, compact(data));
        return;
    }
    // Outside chats, a push that carries only data is not shown.
    if (!message.hasNotification) return;
    [](LocalNotificationService* n, QString t, QString b, QString p) -> QCoro::Task<void> {
        try {
            co_await n->show(t, b, p);
        } catch (...) {
            core::logLine(QStringLiteral("[FCM] Showing a push failed: ") + pushErrorText(std::current_exception()));
        }
    }(m_notices, message.title, message.body, compact(data));
}

bool FcmService::openLinkIfSafe(const QString& link) {
    // Strict parsing makes malformed text an invalid address instead of repairing it, and
    // isSafePushLink refuses invalid ones.
    const QUrl url(link, QUrl::StrictMode);
    if (!isSafePushLink(url)) {
        core::logLine(QStringLiteral("[FCM] Ignored a push link that is not an https link of ours"));
        return false;
    }
    // The result says that the link was accepted, not that a browser opened: it is true even with
    // no openExternal set.
    if (openExternal) openExternal(url);
    return true;
}

void FcmService::_handleMessageOpenedApp(const platform::PushMessage& message) {
    const QJsonObject data = dataObject(message.data);
    const QString type = pushText(data, "type");
    core::logLine(QStringLiteral("[FCM] Opened app from notification: type=") + type);
    // A type takes precedence over a link; _deepLink reads the link only for
    // send_credentials_link.
    if (!type.isEmpty()) {
        _deepLink(type, data);
        return;
    }
    // The signed-in role's own pages: a post opens in its Community, anything else over its home
    // (a desk member never lands in the client's pages).
    std::optional<QString> role;
    // If the session cannot be read, the role stays none and the client's routes apply.
    try {
        const AuthState session = m_container.read(authProvider);
        if (session.user) role = session.user->role;
    } catch (...) {
    }
    const PushRoutes routes = pushRoutesFor(role);
    const QString link = pushText(data, "link");
    if (!link.isEmpty()) {
        // Staff have no community route, so a post link skips this block. The test after it keeps
        // such a link out of the browser as well, and the tap ends at the notifications.
        if (const std::optional<QString> post = communityPostIn(link); post && routes.community) {
            // Set before navigating, so the id is already there when the Community page opens.
            m_container.notifier(pendingOpenPostId).set(*post);
            if (navigate) navigate(*routes.community);
            return;
        }
        // A malformed link is sorted out here without the log line of openLinkIfSafe. A link that
        // is refused goes on to the notifications too.
        if (!communityPostIn(link) && QUrl(link, QUrl::StrictMode).isValid() && openLinkIfSafe(link)) return;
    }
    core::logLine(QStringLiteral("[FCM] No type/link in payload — opening notifications sheet"));
    raise(m_container, pendingOpenNotifications);
    if (navigate) navigate(routes.home);
}

void FcmService::_deepLink(const QString& type, const QJsonObject& data) {
    core::logLine(QStringLiteral("[FCM] _deepLink type=") + type);
    // Checked before anything is parked or raised, so a tap that cannot navigate leaves no pending
    // state behind.
    if (!navigate) {
        core::logLine(QStringLiteral("[FCM] No navigator context available — cannot deep link"));
        return;
    }
    // Another of the owner's gyms: park the tap, switch through the loading page, then route.
    const QString gymId = pushText(data, "gym_id");
    if (!gymId.isEmpty()) {
        try {
            const AuthState session = m_container.read(authProvider);
            const std::optional<User>& user = session.user;
            // An owner's user id is compared with the gym id: when they match, the push belongs to
            // the gym in use and is routed at once. This is also how a replayed tap gets past this
            // block without being parked again.
            if (user && user->role == QLatin1String("owner") && user->id != gymId) {
                // A gym that is not in the owner's list starts no switch; the push is then routed
                // under the current session.
                const bool ownGym = std::any_of(user->gyms.cbegin(), user->gyms.cend(),
                                                [&](const GymInfo& g) { return g.id == gymId; });
                if (ownGym) {
                    // There is a single slot, so a second tap before the switch is done replaces
                    // the first. It is filled before navigating, so the tap is in place when the
                    // loading page runs.
                    m_parked = std::make_pair(type, data);
                    GymInfo gym;
                    // The push supplies just the id and the name, and the name may be empty.
                    gym.id = gymId;
                    gym.name = pushText(data, "gym_name");
                    m_container.notifier(pendingGymSwitchProvider).set(gym);
                    navigate(QStringLiteral("/loading"));
                    return;
                }
            }
        } catch (...) {
            core::logLine(QStringLiteral("[FCM] Gym switch for push failed: ") + pushErrorText(std::current_exception()));
        }
    }
    std::optional<QString> role;
    try {
        const AuthState session = m_container.read(authProvider);
        if (session.user) role = session.user->role;
    } catch (...) {
        core::logLine(QStringLiteral("[FCM] Could not read role: ") + pushErrorText(std::current_exception()));
    }
    try {
        core::ProviderContainer& c = m_container;
        const PushRoutes routes = pushRoutesFor(role);
        // Home holds unless a branch picks another page; an empty target means that the current
        // page stays.
        std::optional<QString> target = routes.home;
        const QString conversationId = pushText(data, "conversation_id");
        const QString postId = pushText(data, "post_id");
        const QString commentId = pushText(data, "comment_id");
        if (isOneOf(type, {"chat_message", "new_message", "automated_message", "whatsapp_pending", "chat_post_like"})) {
            // Without a conversation id the tap simply lands on the home route.
            if (!conversationId.isEmpty()) {
                // Recorded before the chat id is set, so the chat is already known as a group when
                // something reacts to that id. Inserting an id that is in the set changes nothing.
                if (pushText(data, "is_group") == QLatin1String("1"))
                    c.notifier(knownGroupChatIds).update([&](QSet<QString> ids) {
                        ids.insert(conversationId);
                        return ids;
                    });
                c.notifier(pendingOpenChatId).set(conversationId);
                core::logLine(QStringLiteral("[FCM] Set pendingOpenChatId=") + conversationId);
            }
        } else if (type == QLatin1String("diet_self_change")) {
            raise(c, pendingOpenNotifications);
        } else if (isOneOf(type, {"community_comment", "community_like", "community_event", "community_mention",
                                  "event_participation", "new_comment", "new_post", "post_liked"})) {
            // A comment id counts only together with its post, and it goes in first so that it is
            // there once the post id is set.
            if (!commentId.isEmpty() && !postId.isEmpty()) c.notifier(pendingOpenCommentId).set(commentId);
            if (!postId.isEmpty()) {
                c.notifier(pendingOpenPostId).set(postId);
                core::logLine(QStringLiteral("[FCM] Set pendingOpenPostId=") + postId);
            }
            // For post 42, staff get the post id set, the notifications counter raised and
            // "/staff" opened, while a trainer goes to "/trainer/community" with no counter.
            if (!routes.community) raise(c, pendingOpenNotifications);
            target = routes.community.value_or(routes.home);
        } else if (type == QLatin1String("appointment_payment_confirm")) {
            // Raised for every role, unlike the appointments counter below, which is raised only
            // where no requests route exists.
            raise(c, pendingOpenTrainerRequests);
            target = routes.requests.value_or(routes.home);
        } else if (isOneOf(type, {"appointment", "appointment_scheduled", "appointment_confirmed", "appointment_canceled",
                                  "appointment_declined", "appointment_pending", "appointment_pending_reminder",
                                  "appointment_accepted", "nutrition_appointment", "nutrition_appointment_booked",
                                  "nutrition_appointment_canceled", "facility_booked", "facility_booking",
                                  "1on1_appointment"})) {
            // A trainer goes to "/trainer/profile" and no counter moves; a client gets the counter
            // and "/home".
            if (!routes.requests) {
                raise(c, pendingOpenAppointments);
                core::logLine(QStringLiteral("[FCM] Bumped pendingOpenAppointments"));
            }
            target = routes.requests.value_or(routes.home);
        } else if (type == QLatin1String("friend_request")) {
            raise(c, pendingOpenFriends);
            core::logLine(QStringLiteral("[FCM] Bumped pendingOpenFriends"));
        } else if (type == QLatin1String("certificate_pending")) {
            // Any role but staff lacks a documents route and gets the notifications over its home.
            if (!routes.documents) raise(c, pendingOpenNotifications);
            target = routes.documents.value_or(routes.home);
        } else if (isOneOf(type, {"certificate_rejected", "medical_cert_expiring", "medical_cert_expired"})) {
            target = routes.profile;
        } else if (isOneOf(type, {"course_pending", "course_approved", "course_rejected"})) {
            target = routes.courses;
        } else if (type == QLatin1String("lesson_moved")) {
            // The whole data object is handed over, and the target stays home.
            c.notifier(pendingOpenLessonReconfirm).set(data);
        } else if (isOneOf(type, {"course", "course_enrolled", "waitlist_spot"})) {
            // home
        } else if (isOneOf(type, {"staff_password_reset_request", "gym_transfer", "gym_invite_received",
                                  "gym_invite_cancelled", "gym_invite_accepted", "gym_invite_rejected"})) {
            raise(c, pendingOpenNotifications);
        } else if (type == QLatin1String("send_credentials_link")) {
            const QString link = pushText(data, "link");
            if (!link.isEmpty() && openLinkIfSafe(link)) {
                // The link was passed on to the external browser, so the program keeps its current
                // page.
                target.reset();
            } else {
                raise(c, pendingOpenNotifications);
            }
        } else {
            // Unknown types end here. Types that need only the home page have their own empty
            // branch above, which keeps them from opening the notifications.
            raise(c, pendingOpenNotifications);
            core::logLine(QStringLiteral("[FCM] Bumped pendingOpenNotifications (type=") + type + QStringLiteral(")"));
        }
        // Comes after all pending state is set, so the page that opens can find it.
        if (target) navigate(*target);
        core::logLine(QStringLiteral("[FCM] Deep-linked to ") + type + QStringLiteral(" (role=") +
                      role.value_or(QStringLiteral("none")) + QStringLiteral(")"));
    } catch (...) {
        core::logLine(QStringLiteral("[FCM] Deep link failed: ") + pushErrorText(std::current_exception()));
    }
}

// --- providers ---------------------------------------------------------------

const core::Provider<std::shared_ptr<platform::PushMessaging>> pushMessagingProvider(
    [](core::Ref&) { return std::shared_ptr<platform::PushMessaging>(std::make_shared<platform::DesktopPushMessaging>()); },
    {.name = "pushMessagingProvider"});

const core::Provider<std::shared_ptr<FcmService>> fcmServiceProvider(
    [](core::Ref& ref) {
        auto service = std::make_shared<FcmService>(ref.container(), ref.read(pushMessagingProvider),
                                                    ref.read(localNotificationsProvider));
        // A tap parked for one account's gym switch is never replayed under another account.
        const std::weak_ptr<FcmService> weak = service;
        // The step holds a weak pointer so that it does not keep the service alive; once the
        // service is gone it does nothing.
        ref.read(accountResetProvider)
            ->registerStep(QStringLiteral("parked_push_tap"), AccountReset::SyncStep([weak](const AccountChange& change) {
                               // The parked tap is waiting for this very change, and dropping it
                               // would leave resumeAfterGymSwitch nothing to replay.
                               if (change.kind == AccountChange::Kind::gymSwitch) return;
                               if (const auto s = weak.lock()) s->forgetParkedTap();
                           }));
        // Notices of the previous account cannot be clicked under the next one.
        LocalNotificationService* notices = ref.read(localNotificationsProvider);
        // Has no exception for a gym switch, unlike the step above.
        ref.read(accountResetProvider)
            ->registerStep(QStringLiteral("shown_notifications"),
                           AccountReset::AsyncStep([notices](AccountChange change) {
                               return cancelShownNotices(notices, std::move(change));
                           }));
        return service;
    },
    {.name = "fcmServiceProvider"});
