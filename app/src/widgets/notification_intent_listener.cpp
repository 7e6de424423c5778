/*
 * Reads three pending intents from the provider container and turns them into sheets or a call to
 * the installed share picker. The constructor subscribes to the three providers and also queues
 * one look at values that were set before it ran. Both paths end in the same three handlers, which
 * check the value, reset the provider and then open, so a second call for the same intent finds
 * nothing to do.
 */
#include "widgets/notification_intent_listener.h"

#include "core/provider_container.h"
#include "providers/push_intents.h"
#include "providers/session_providers.h"
#include "services/local_db.h"
#include "services/share_intent_service.h"
#include "widgets/surface_openers.h"

#include <QTimer>
#include <QVBoxLayout>

namespace {

// One picker for the whole process, shared by all listeners and empty until setSharePicker fills
// it.
NotificationIntentListener::SharePicker& sharePicker() {
    static NotificationIntentListener::SharePicker picker;
    return picker;
}

// Ids may be stored as text or as a JSON number; 17 significant digits print 42.0 as "42", so it
// matches the text id of an intent. Other types give an empty text.
QString idText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    return QString();
}

}  // namespace

void NotificationIntentListener::setSharePicker(SharePicker picker) { sharePicker() = std::move(picker); }

NotificationIntentListener::NotificationIntentListener(core::ProviderContainer& container, QWidget* child,
                                                       QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("notificationIntentListener"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (child) column->addWidget(child);
    container.listen(pendingOpenChatId, this, [this](const std::optional<QString>&) { _onChat(); });
    container.listen(pendingOpenNotifications, this, [this](int) { _onNotifications(); });
    container.listen(pendingIncomingShare, this, [this](const IncomingShare&) { _onShare(); });
    // After the first frame: intents set before the shell existed.
    QTimer::singleShot(0, this, [this] {
        _onChat();
        if (m_container.read(pendingOpenNotifications) > 0) _onNotifications();
        _onShare();
    });
}

QJsonObject NotificationIntentListener::conversationFor(core::ProviderContainer& container, const QString& id) {
    // Without a stored match the map holds just the id, plus the group mark below.
    QJsonObject map{{QStringLiteral("id"), id}};
    if (LocalDb* db = container.read(localDbProvider)) {
        for (const QJsonObject& stored : db->getConversations()) {
            if (idText(stored.value(QStringLiteral("id"))) == id) {
                map = stored;
                break;
            }
        }
    }
    // A stored false is kept; the known group ids are asked when the key is absent or null.
    const QJsonValue group = map.value(QStringLiteral("is_group"));
    if ((group.isUndefined() || group.isNull()) && container.read(knownGroupChatIds).contains(id))
        map.insert(QStringLiteral("is_group"), true);
    return map;
}

void NotificationIntentListener::_onChat() {
    const std::optional<QString> id = m_container.read(pendingOpenChatId);
    if (!id || id->isEmpty()) return;
    m_container.notifier(pendingOpenChatId).set(std::nullopt);
    showChatSheet(this, m_container, conversationFor(m_container, *id));
}

void NotificationIntentListener::_onNotifications() {
    if (m_container.read(pendingOpenNotifications) == 0) return;
    m_container.notifier(pendingOpenNotifications).set(0);
    showNotificationsSheet(this, m_container);
}

void NotificationIntentListener::_onShare() {
    const IncomingShare share = m_container.read(pendingIncomingShare);
    if (!share || share->isEmpty()) return;
    const SharePicker& picker = sharePicker();
    if (!picker) return;  // kept for a shell that can show them
    const QList<SharedMediaItem> items = *share;
    // Reset after the picker check, so a share that arrives with no picker installed stays
    // pending.
    m_container.notifier(pendingIncomingShare).set(std::nullopt);
    picker(this, m_container, items);
}
