/*
 * Shows, schedules and cancels the app's local notices through a platform notification center.
 * Until init has finished, the show, schedule and cancel calls return without doing anything.
 * General and chat notices go through show to showOn, which records their ids in memory so that
 * cancelAccountNotices can withdraw them together. The two rest notices have fixed ids and
 * channels of their own, so that call leaves them alone. A tap is passed to whichever handler
 * setTapHandler stored last.
 */
#include "services/local_notification_service.h"

#include "core/clock.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/prefs.h"
#include "l10n/app_lang.h"
#include "platform/notification_center.h"

#include <QObject>
#include <QVariantMap>
#include <stdexcept>
#include <utility>

// showOn recognises this channel by its address, so callers must pass this very object; a copy
// with the same texts would not have its ids recorded.
const LocalNotificationService::Channel LocalNotificationService::kGeneralChannel{
    "movara_general_v2", "Notifiche Generali", "Notifiche dall'app Movara Fit"};
const LocalNotificationService::Channel LocalNotificationService::kRestDoneChannel{
    "movara_rest_done_v1", "Fine recupero", "Avviso quando il riposo tra le serie finisce"};
const LocalNotificationService::Channel LocalNotificationService::kTimerChannel{
    "kalvo_rest_timer_v2", "Timer Riposo", "Countdown timer durante il riposo tra le serie"};

namespace {

QString notifErrorText(std::exception_ptr error) { return http::errorTextForLog(std::move(error)); }

// The exercise is passed as the argument "e", the name that the {e} in the callers' texts refers
// to.
QString withExercise(const char* italian, const QString& exercise) {
    return AppLang::tArgs(QString::fromUtf8(italian), QVariantMap{{QStringLiteral("e"), exercise}});
}

}  // namespace

// The center, prefs and clock are borrowed: the destructor deletes only m_context. A null center
// or clock is replaced at the time of use, while null prefs turn clearPendingChatMessages into a
// no-op.
LocalNotificationService::LocalNotificationService(platform::NotificationCenter* center, core::Prefs* prefs,
                                                   core::Clock* clock)
    : m_center(center), m_prefs(prefs), m_clock(clock), m_context(new QObject()) {}

LocalNotificationService::~LocalNotificationService() { delete m_context; }

LocalNotificationService& LocalNotificationService::I() {
    static LocalNotificationService* service = new LocalNotificationService();  // lives for the process
    return *service;
}

platform::NotificationCenter& LocalNotificationService::center() {
    return m_center ? *m_center : platform::notificationCenter();
}

void LocalNotificationService::setTapHandler(std::function<void(const QString& payload)> handler) {
    m_onTap = std::move(handler);
}

QCoro::Task<void> LocalNotificationService::init() {
    if (m_context->property("init_started").toBool()) co_return;
    // Set before the first co_await, so a second call made while the center is still initializing
    // returns at once and the tap signal is connected once.
    m_context->setProperty("init_started", true);
    try {
        const QTimeZone system = QTimeZone::systemTimeZone();
        // Thrown only to reach the log line below; m_zone then keeps its earlier value and init
        // goes on.
        if (!system.isValid()) throw std::runtime_error("the system time zone is unknown");
        m_zone = system;
    } catch (...) {
        core::logLine(QStringLiteral("[LocalNotif] timezone init failed: ") + notifErrorText(std::current_exception()));
    }
    platform::NotificationCenter& facility = center();
    co_await facility.initialize(QStringLiteral("Open"));
    // m_context is the receiver, so deleting it in the destructor ends the connection and the
    // lambda cannot run with a dangling this.
    QObject::connect(&facility, &platform::NotificationCenter::tapped, m_context, [this](const QString& payload) {
        // Looked up at each tap, so the handler may be set or replaced after init.
        if (m_onTap) {
            m_onTap(payload);
        } else {
            core::logLine(QStringLiteral("[LocalNotif] tapped, nobody routes it yet"));
        }
    });
    m_initialized = true;
}

// An FNV-1a style hash over UTF-16 units, cut to 31 bits at each step, so a conversation gets the
// same id in every run without a stored table. "a" gives 0xe40c292c, masked to 0x640c292c.
// Different texts can collide. Both callers turn away an empty text first.
qint64 LocalNotificationService::stableNotificationId(const QString& text) {
    quint32 h = 0x811c9dc5u;
    for (const QChar unit : text) h = ((h ^ unit.unicode()) * 16777619u) & 0x7fffffffu;
    return qint64(h);
}

int LocalNotificationService::clockNotificationId(qint64 msSinceEpoch) {
    // The second modulo keeps the slot from going negative for times before the epoch: -1 gives
    // kClockIdCount - 1. Times exactly kClockIdCount ms apart share an id.
    const qint64 slot = ((msSinceEpoch % kClockIdCount) + kClockIdCount) % kClockIdCount;
    return kFirstClockId + int(slot);
}

QCoro::Task<void> LocalNotificationService::showOn(const Channel& channel, qint64 id, QString title, QString body,
                                                   QString payload) {
    platform::LocalNotice notice;
    notice.id = id;
    notice.title = std::move(title);
    notice.body = std::move(body);
    notice.payload = std::move(payload);
    notice.channelId = QString::fromLatin1(channel.id);
    notice.channelName = AppLang::t(QString::fromUtf8(channel.name));
    // Recorded before the await, so a cancelAccountNotices that runs while the notice is being
    // shown already knows the id.
    if (&channel == &kGeneralChannel) m_generalIds.insert(id);
    co_await center().show(std::move(notice));
}

QCoro::Task<void> LocalNotificationService::cancelAccountNotices() {
    if (!m_initialized) co_return;
    // The set is emptied before the first await: ids added meanwhile go into the fresh set for the
    // next call and do not disturb this loop.
    const QSet<qint64> ids = std::exchange(m_generalIds, {});
    for (const qint64 id : ids) {
        try {
            co_await center().cancel(id);
        } catch (...) {
        }
    }
}

QCoro::Task<void> LocalNotificationService::show(QString title, QString body, QString payload, std::optional<qint64> id) {
    if (!m_initialized) co_return;
    const core::Clock& clock = m_clock ? *m_clock : core::Clock::instance();
    const qint64 chosen = id ? *id : clockNotificationId(clock.nowMs());
    co_await showOn(kGeneralChannel, chosen, std::move(title), std::move(body), std::move(payload));
}

QCoro::Task<void> LocalNotificationService::showChatMessage(QString conversationId, QString title, QString body,
                                                            QString payload) {
    if (!m_initialized || conversationId.isEmpty()) co_return;
    // The id depends on the conversation alone, so its later messages reuse it and
    // cancelConversation can compute it again.
    co_await show(std::move(title), std::move(body), std::move(payload), stableNotificationId(conversationId));
}

QCoro::Task<void> LocalNotificationService::cancelConversation(QString conversationId) {
    if (!m_initialized || conversationId.isEmpty()) co_return;
    // This swallows its own errors, so a prefs failure does not stop the cancels below.
    co_await clearPendingChatMessages(conversationId);
    try {
        co_await center().cancel(stableNotificationId(conversationId));
        co_await center().cancel(kConversationsId);
    } catch (...) {
    }
}

QCoro::Task<void> LocalNotificationService::clearPendingChatMessages(QString conversationId) {
    if (!m_initialized || !m_prefs) co_return;
    try {
        m_prefs->sync();
        m_prefs->remove(QString::fromLatin1(kPendingChatLinesPrefix) + conversationId);
    } catch (...) {
    }
    co_return;
}

// Errors from the center reach the caller here, unlike in showRestComplete, which logs them and
// returns normally.
QCoro::Task<void> LocalNotificationService::showRestTimer(QDateTime /*restEndsAt*/, QString nextExercise) {
    if (!m_initialized) co_return;
    co_await showOn(kTimerChannel, kRestTimerId, AppLang::t(QStringLiteral("Riposo in corso")),
                    withExercise("Prossima serie di {e}", nextExercise), QString());
}

QCoro::Task<void> LocalNotificationService::showRestComplete(QString nextExercise) {
    if (!m_initialized) co_return;
    try {
        // Shares kRestCompleteId with scheduleRestComplete, so the immediate and the scheduled
        // notice have one identity at the center.
        co_await showOn(kRestDoneChannel, kRestCompleteId, AppLang::t(QStringLiteral("Riposo completato!")),
                        withExercise("Continua con {e}", nextExercise), QString());
    } catch (...) {
        core::logLine(QStringLiteral("[LocalNotif] showRestComplete failed: ") + notifErrorText(std::current_exception()));
    }
}

QCoro::Task<void> LocalNotificationService::scheduleRestComplete(QDateTime at, QString nextExercise) {
    if (!m_initialized) co_return;
    platform::LocalNotice notice;
    notice.id = kRestCompleteId;
    notice.title = AppLang::t(QStringLiteral("Riposo completato!"));
    notice.body = withExercise("Continua con {e}", nextExercise);
    notice.channelId = QString::fromLatin1(kRestDoneChannel.id);
    notice.channelName = AppLang::t(QString::fromUtf8(kRestDoneChannel.name));
    // At most two attempts with the same time. The notice is passed without std::move so that the
    // second attempt still has its texts. After two failures the task ends normally, and only the
    // log tells.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            co_await center().schedule(notice, at);
            co_return;
        } catch (...) {
            core::logLine(QString::fromLatin1(attempt == 0 ? "[LocalNotif] inexact schedule failed, retrying: "
                                                           : "[LocalNotif] inexact schedule also failed: ") +
                          notifErrorText(std::current_exception()));
        }
    }
}

QCoro::Task<void> LocalNotificationService::cancelRestTimer() {
    if (!m_initialized) co_return;
    co_await center().cancel(kRestTimerId);
}

QCoro::Task<void> LocalNotificationService::cancelScheduledRestComplete() {
    if (!m_initialized) co_return;
    co_await center().cancel(kRestCompleteId);
}

void LocalNotificationService::startWorkoutLive(const QJsonObject& /*plan*/) {}

void LocalNotificationService::cancelWorkoutLive() {}

QList<QJsonObject> LocalNotificationService::drainWorkoutLogs() { return {}; }
