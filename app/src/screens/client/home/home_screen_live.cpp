// The client home's live links (co-op invites, the four row-change channels,
// automatic receipt printing) and its quick actions with the physique photo.

#include "screens/client/home/home_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "platform/hosted_db.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/intent_providers.h"
#include "providers/session_providers.h"
#include "providers/unread_counters.h"
#include "providers/coop_provider.h"
#include "providers/websocket_providers.h"
#include "screens/client/home/client_desktop_shell.h"
#include "screens/client/workout/client_progress_pages.h"
#include "services/api_client.h"
#include "services/client_service.h"
#include "services/websocket_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/shell/home_pager.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/shell/sidebar_kit.h"

#include <QDate>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Turns a frame's value into text whatever simple type the sender used. Seventeen digits keep a
// numeric id whole: 1234567 stays "1234567" and does not become "1.23457e+06", as the default
// precision would make it. A missing key, null, an array or an object gives an empty string.
QString liveFrameText(const QJsonObject& frame, const char* key) {
    const QJsonValue v = frame.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// Climbs the parents first, so the router the widget sits in wins over the global navigator's. A
// null widget skips the climb and goes straight to the fallback. The result can be null and
// callers must test it.
core::Router* routerOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* r = qobject_cast<core::Router*>(p)) return r;
    if (auto* n = qobject_cast<core::Navigator*>(globalNavigatorKey().currentWidget())) return n->router();
    return nullptr;
}

// Takes the shared pointer by value, so the coroutine's frame keeps the service alive while the
// connection is pending. The caller does not await the task, so a failure has to be caught and
// logged here or nobody would hear of it.
QCoro::Task<void> connectQuietly(std::shared_ptr<WebSocketService> ws) {
    try {
        co_await ws->connect();
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[HomeScreen] websocket connect failed: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace

// --- live links ---------------------------------------------------------------------

void HomeScreen::startLiveLinks() {
    // 1. Co-op invites on the session's websocket (which stays open after us).
    try {
        // The read can throw or give null. Either way the home goes on without invites, and the
        // channels below are still set up.
        if (auto ws = m_container.read(websocketServiceProvider)) {
            connectQuietly(ws);
            // With this as the context object the connection ends with the home, although the
            // socket lives on.
            connect(ws.get(), &WebSocketService::coopInvites, this, [this](const QJsonObject& frame) {
                const QJsonValue picture = frame.value(QStringLiteral("from_picture"));
                std::optional<QString> pic;
                // Absent and null both leave the optional empty, so later code can tell "no
                // picture" from a text value, and the route gets no picture parameter.
                if (!picture.isUndefined() && !picture.isNull()) pic = liveFrameText(frame, "from_picture");
                _showCoopInviteDialog(liveFrameText(frame, "from_id"), liveFrameText(frame, "from_name"), pic);
            });
        }
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[HomeScreen] websocket unavailable: ") + QString::fromUtf8(e.what()));
    }
    // 2. The row-change channels.
    setUpRealtime();
    // 3 and 4, the pending intents, are the listener's (NotificationIntentListener),
    // whose pass after the first frame was queued before this one: then the
    // community's pinned showcase starts loading.
    QTimer::singleShot(0, this, [this] { core::warmRead(m_container, pinnedShowcaseProvider(QString())); });
}

// Failure here is quiet: the exception thrown for a missing client is caught at the end of this
// same method and becomes a log line. Channels pushed before a later failure stay open, as
// m_channels already owns them.
void HomeScreen::setUpRealtime() {
    using platform::RealtimeBinding;
    try {
        auto db = m_container.read(hostedDbProvider);
        platform::HostedDbClient* client = db ? db->supabaseOrNull() : nullptr;
        if (!client) throw platform::HostedDbError(QStringLiteral("Supabase not initialized"));
        // Callbacks may come late, so they test this pointer before they act. They hold the
        // container by reference, which means it has to outlive the channels.
        QPointer<HomeScreen> self(this);
        core::ProviderContainer& c = m_container;
        m_channels.push_back(client->subscribe(QStringLiteral("user-notifications"),
                                               {RealtimeBinding{QStringLiteral("INSERT"), QStringLiteral("notifications"), {}}},
                                               [self, &c](const platform::RealtimeChange&) {
                                                   if (self) c.notifier(unreadNotificationsProvider).bump();
                                               }));
        m_channels.push_back(client->subscribe(QStringLiteral("home-messages"),
                                               {RealtimeBinding{QStringLiteral("INSERT"), QStringLiteral("messages"), {}}},
                                               [self, &c](const platform::RealtimeChange&) {
                                                   if (self) c.invalidate(unreadMessagesProvider);
                                               }));
        // The user is read once, at construction. Without one, just the two general channels
        // exist; the two below are tied to this id and do not follow a later change of user.
        const std::optional<User> user = c.read(currentUserProvider);
        const QString id = user ? user->id : QString();
        if (!id.isEmpty()) {
            // For the id "42" the filter reads "id=eq.42". The same text serves both tables of the
            // next channel, since each is matched on its id column.
            const QString byId = QStringLiteral("id=eq.") + id;
            m_channels.push_back(client->subscribe(
                QStringLiteral("client-profile-self"),
                {RealtimeBinding{QStringLiteral("UPDATE"), QStringLiteral("client_profile"), byId},
                 RealtimeBinding{QStringLiteral("UPDATE"), QStringLiteral("users"), byId}},
                [self](const platform::RealtimeChange&) {
                    // One save that touches both tables sends two events; _refreshSelfProfile
                    // folds them into a single reload.
                    if (self) self->_refreshSelfProfile();
                }));
            m_channels.push_back(client->subscribe(
                QStringLiteral("client-mentions-self"),
                {RealtimeBinding{QStringLiteral("INSERT"), QStringLiteral("post_mentions"),
                                 QStringLiteral("mentioned_user_id=eq.") + id}},
                [self, &c](const platform::RealtimeChange&) {
                    if (self) bumpTick(c, communityPostsRevisionProvider);
                }));
        }
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[HomeScreen] Supabase realtime setup failed (init may have failed): ") +
                      QString::fromUtf8(e.what()));
    }
}

QStringList HomeScreen::openChannels() const {
    QStringList out;
    for (const auto& ch : m_channels)
        if (ch) out << ch->name();
    return out;
}

void HomeScreen::_refreshSelfProfile() {
    const QDateTime now = m_container.clock().now();
    // Whole seconds are compared. After a refresh at 10:00:00, an event at 10:00:01.5 counts as 1
    // second and is dropped, while one at 10:00:02 passes. The first call has no valid time yet
    // and goes through.
    if (m_lastSelfRefresh.isValid() && m_lastSelfRefresh.secsTo(now) < 2) return;
    m_lastSelfRefresh = now;
    m_container.invalidate(clientDataProvider);
}

// The arguments are taken by value because the coroutine outlives the signal handler that built
// them. The guard and the container reference are fetched before the wait, as the home may be gone
// when the dialog closes and its members must not be touched then.
QCoro::Task<void> HomeScreen::_showCoopInviteDialog(QString fromId, QString fromName, std::optional<QString> fromPicture) {
    QPointer<HomeScreen> self(this);
    core::ProviderContainer& c = m_container;
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("coopInvite"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    const QColor violet(0xFF8B5CF6u);
    auto* avatar = new NetAvatar(sidebarPictureUrl(fromPicture), 36, NetImageSize::avatarMd, colors::withAlpha(violet, 0.16),
                                 new AppGlyphIcon(AppIcons::users, 30, violet));
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    // Not translated: the sentence is built around the name.
    auto* line = ui::text(fromName + QStringLiteral(" vuole allenarsi con te!"),
                          ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
    line->setObjectName(QStringLiteral("coopInviteText"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    AppDialogOptions<bool> options;
    // A tap beside the dialog does not close it, so an invite is not turned away by accident.
    options.barrierDismissible = false;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* decline = new AppActionButton(AppLang::t(QStringLiteral("Rifiuta")), [route] { route.pop(false); },
                                            AppActionVariant::danger);
        decline->setObjectName(QStringLiteral("coopDecline"));
        auto* accept = new AppActionButton(AppLang::t(QStringLiteral("Accetta")), [route] { route.pop(true); },
                                           AppActionVariant::primary);
        accept->setObjectName(QStringLiteral("coopAccept"));
        return QList<QWidget*>{decline, accept};
    };
    const QString title = AppLang::t(QStringLiteral("Allenamento CO-OP"));
    const std::optional<bool> accepted = co_await showAppDialog<bool>(this, title, content, std::move(options));
    // A dialog closed without either button gives no value. Then neither an accept nor a decline
    // is sent, and the co-op state stays as it was.
    if (!self || !accepted) co_return;
    std::shared_ptr<WebSocketService> ws;
    try {
        // The service is read again after the wait, not carried across it. If the read throws, ws
        // stays null and the sends below are skipped, while the local state still changes.
        ws = c.read(websocketServiceProvider);
    } catch (...) {
    }
    if (*accepted) {
        if (ws) ws->sendCoopAccept(fromId);
        // The partner is set before the route changes, so the workouts page finds the co-op state
        // already active when it opens.
        c.notifier(coopProvider).setActive(fromId, fromName, fromPicture);
        // Names go into a query string, so reserved characters must be escaped. "Anna & Bob"
        // becomes "Anna%20%26%20Bob"; a bare ampersand would end the partner_name value early.
        auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
        QString location = QStringLiteral("/workouts?partner_id=") + enc(fromId) + QStringLiteral("&partner_name=") + enc(fromName);
        if (fromPicture) location += QStringLiteral("&partner_picture=") + enc(*fromPicture);
        if (core::Router* r = routerOf(self)) r->go(location);
    } else {
        if (ws) ws->sendCoopDecline(fromId);
        c.notifier(coopProvider).reset();
    }
}

// --- quick actions -----------------------------------------------------------------

void HomeScreen::onFabAction(const QString& key) {
    // This key is handled by the home itself and must return here, or it would also reach the
    // shared handler below.
    if (key == QLatin1String("physique_photo")) {
        _takePhysiquePhoto();
        return;
    }
    handleClientQuickAction(this, m_container, key, ClientActionSource::home);
}

QCoro::Task<void> HomeScreen::_takePhysiquePhoto() { co_await takePhysiquePhoto(this, m_container); }
