/*
 * Each intent waits in a provider of the container; a change there and one deferred pass after
 * construction lead to the same handler. The handler reads the provider itself rather than use the
 * delivered value, returns when nothing is pending, resets it, notes a name in the opened list and
 * shows the surface. A second call for the same intent therefore finds nothing to do. The share
 * picker and the lesson sheet are reached through functions installed for the whole process, not
 * through direct calls.
 */
#include "widgets/shell/notification_intent_listener.h"

#include "core/provider_container.h"
#include "core/log.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/push_intents.h"
#include "providers/session_providers.h"
#include "services/local_db.h"
#include "services/share_intent_service.h"
#include "widgets/shell/surface_openers.h"

#include <QTimer>
#include <QVBoxLayout>

namespace {

// One picker for the process, built on first use, so it can be installed before a listener exists.
// It is empty until setSharePicker runs, so test it before calling it.
NotificationIntentListener::SharePicker& sharePicker() {
    static NotificationIntentListener::SharePicker picker;
    return picker;
}

NotificationIntentListener::LessonReconfirmOpener& lessonReconfirmOpener() {
    static NotificationIntentListener::LessonReconfirmOpener opener;
    return opener;
}

// Ids come as JSON text or numbers; both become text so they can be compared. 17 significant
// digits keep whole numbers below 1e17 free of an exponent: 42 gives "42". Any other kind, null
// included, gives an empty string.
QString intentIdText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    return QString();
}

}  // namespace

void NotificationIntentListener::setSharePicker(SharePicker picker) { sharePicker() = std::move(picker); }

NotificationIntentListener::SharePicker NotificationIntentListener::installedSharePicker() { return sharePicker(); }

void NotificationIntentListener::setLessonReconfirmOpener(LessonReconfirmOpener opener) {
    lessonReconfirmOpener() = std::move(opener);
}

NotificationIntentListener::NotificationIntentListener(core::ProviderContainer& container, QWidget* child,
                                                       QWidget* parent)
    : NotificationIntentListener(container, child, Options{}, parent) {}

NotificationIntentListener::NotificationIntentListener(core::ProviderContainer& container, QWidget* child,
                                                       Options options, QWidget* parent)
    : QWidget(parent), m_container(container), m_options(std::move(options)) {
    setObjectName(QStringLiteral("notificationIntentListener"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (child) column->addWidget(child);
    container.listen(pendingOpenChatId, this, [this](const std::optional<QString>&) { _onChat(); });
    container.listen(pendingOpenNotifications, this, [this](int) { _onNotifications(); });
    container.listen(pendingIncomingShare, this, [this](const IncomingShare&) { _onShare(); });
    if (m_options.clientIntents) {
        container.listen(pendingOpenAppointments, this, [this](int) { _onAppointments(); });
        container.listen(pendingOpenFriends, this, [this](int) { _onFriends(); });
        container.listen(pendingOpenLessonReconfirm, this, [this](const std::optional<QJsonObject>&) { _onLessonReconfirm(); });
    }
    // After the first frame: intents set before the shell existed.
    QTimer::singleShot(0, this, [this] {
        // Called without a test since the handler itself returns on a missing id. An intent that
        // one of the listeners above already handled was reset by then, so this pass does not open
        // it twice.
        _onChat();
        if (m_options.clientIntents) {
            if (m_container.read(pendingOpenAppointments) > 0) _onAppointments();
            if (m_container.read(pendingOpenFriends) > 0) _onFriends();
        }
        if (m_container.read(pendingOpenNotifications) > 0) _onNotifications();
        if (m_options.clientIntents && m_container.read(pendingOpenLessonReconfirm)) _onLessonReconfirm();
        _onShare();
    });
}

QJsonObject NotificationIntentListener::conversationFor(core::ProviderContainer& container, const QString& id) {
    // A map holding nothing but the id doubles as the mark for "not found", tested by its size
    // below.
    QJsonObject map{{QStringLiteral("id"), id}};
    if (LocalDb* db = container.read(localDbProvider)) {
        for (const QJsonObject& stored : db->getConversations()) {
            if (intentIdText(stored.value(QStringLiteral("id"))) == id) {
                map = stored;
                break;
            }
        }
    }
    // Only an inbox that already has a value is searched; nothing here waits for a load. A stored
    // conversation with no field besides its id also gets this second lookup.
    if (map.size() == 1) {
        const core::AsyncValue<QJsonArray> inbox = container.read(conversationsProvider);
        if (inbox.hasValue()) {
            for (const QJsonValue& v : inbox.value()) {
                if (intentIdText(v.toObject().value(QStringLiteral("id"))) == id) {
                    map = v.toObject();
                    break;
                }
            }
        }
    }
    // Fills the flag only when it is absent or null: an explicit false from either source stays,
    // even for an id listed as a group.
    const QJsonValue group = map.value(QStringLiteral("is_group"));
    if ((group.isUndefined() || group.isNull()) && container.read(knownGroupChatIds).contains(id))
        map.insert(QStringLiteral("is_group"), true);
    return map;
}

void NotificationIntentListener::_onChat() {
    const std::optional<QString> id = m_container.read(pendingOpenChatId);
    if (!m_options.logTag.isEmpty())
        core::logLine(m_options.logTag + QStringLiteral(" _onPendingChatChanged mounted=") +
                      (isVisible() ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" value=") +
                      id.value_or(QStringLiteral("null")));
    if (!id || id->isEmpty()) return;
    // Reset before the lookup, so an id whose lookup throws is dropped and not tried again.
    m_container.notifier(pendingOpenChatId).set(std::nullopt);
    QJsonObject conversation;
    try {
        conversation = conversationFor(m_container, *id);
    } catch (...) {
        return;  // the chat simply does not open
    }
    m_opened << QStringLiteral("chat");
    showChatSheet(this, m_container, conversation);
}

void NotificationIntentListener::_onNotifications() {
    // The value is a count, but one reset to 0 answers all of it: a pending 3 opens one sheet.
    if (m_container.read(pendingOpenNotifications) == 0) return;
    m_container.notifier(pendingOpenNotifications).set(0);
    m_opened << QStringLiteral("notifications");
    showNotificationsSheet(this, m_container);
}

void NotificationIntentListener::_onAppointments() {
    if (m_container.read(pendingOpenAppointments) == 0) return;
    m_container.notifier(pendingOpenAppointments).set(0);
    m_opened << QStringLiteral("appointments");
    showBookAppointmentSheet(this, m_container);
}

void NotificationIntentListener::_onFriends() {
    if (m_container.read(pendingOpenFriends) == 0) return;
    m_container.notifier(pendingOpenFriends).set(0);
    m_opened << QStringLiteral("friends");
    showFriendsSheet(this, m_container);
}

void NotificationIntentListener::_onLessonReconfirm() {
    const std::optional<QJsonObject> payload = m_container.read(pendingOpenLessonReconfirm);
    if (!payload) return;
    m_container.notifier(pendingOpenLessonReconfirm).set(std::nullopt);
    const QJsonValue raw = payload->value(QStringLiteral("lesson_id"));
    const QString text = raw.isString() ? raw.toString() : (raw.isDouble() ? QString::number(raw.toDouble(), 'g', 17) : QString());
    bool ok = false;
    // Whole-number text alone passes: "42" and 42 both give 42, while 42.5, a missing id or an
    // empty one leaves ok false and leads to the notifications.
    const qint64 lessonId = text.toLongLong(&ok);
    if (!ok || !lessonReconfirmOpener()) {
        // No lesson to name (or no sheet to show it): the notifications show what arrived.
        m_opened << QStringLiteral("notifications");
        showNotificationsSheet(this, m_container);
        return;
    }
    m_opened << QStringLiteral("lesson");
    lessonReconfirmOpener()(this, m_container, *payload, lessonId);
}

void NotificationIntentListener::_onShare() {
    const IncomingShare share = m_container.read(pendingIncomingShare);
    if (!share || share->isEmpty()) return;
    // Tested before the reset, so without a picker the share stays pending. Installing a picker
    // does not start this handler; the next change of the provider or a new listener's first pass
    // does.
    const SharePicker& picker = sharePicker();
    if (!picker) return;  // kept for a shell that can show them
    const QList<SharedMediaItem> items = *share;
    m_container.notifier(pendingIncomingShare).set(std::nullopt);
    m_opened << QStringLiteral("share");
    picker(this, m_container, items);
}
