#include "services/local_db.h"

#include "core/box_store.h"
#include "core/json.h"
#include "core/log.h"
#include "utils/server_time.h"

#include <algorithm>

const QString LocalDb::kMessagesBox = QStringLiteral("db_messages");
const QString LocalDb::kPostsBox = QStringLiteral("db_posts");
const QString LocalDb::kNotificationsBox = QStringLiteral("db_notifications");
const QString LocalDb::kConversationsBox = QStringLiteral("db_conversations");
const QString LocalDb::kProfilesBox = QStringLiteral("db_profiles");
const QString LocalDb::kHiddenMessagesBox = QStringLiteral("db_hidden_messages");

namespace localdb_detail {

const QString kTag = QStringLiteral("[LocalDb]");

// The record's "id" as text; none when missing, null or empty (an empty key cannot be stored).
std::optional<QString> recordId(const QJsonObject& o) {
    auto id = json::optId(o, QLatin1StringView("id"));
    if (id && id->isEmpty()) return std::nullopt;
    return id;
}

}  // namespace localdb_detail

LocalDb& LocalDb::instance() {
    static LocalDb db(core::BoxStore::instance());
    return db;
}

LocalDb::LocalDb(core::BoxStore& store) : m_store(store) {}

LocalDb::~LocalDb() = default;

QStringList LocalDb::dataBoxNames() {
    return {kMessagesBox, kPostsBox, kNotificationsBox, kConversationsBox, kProfilesBox};
}

QCoro::Task<void> LocalDb::init() {
    if (m_initialized) co_return;
    const QString& tag = localdb_detail::kTag;
    m_messages = m_store.open(kMessagesBox, tag);
    m_posts = m_store.open(kPostsBox, tag);
    m_notifications = m_store.open(kNotificationsBox, tag);
    m_conversations = m_store.open(kConversationsBox, tag);
    m_profiles = m_store.open(kProfilesBox, tag);
    m_hidden = m_store.open(kHiddenMessagesBox, tag);
    const qsizetype messages = m_messages->count();
    const qsizetype posts = m_posts->count();
    const qsizetype notifications = m_notifications->count();
    m_initialized = true;
    core::logLine(QStringLiteral("[LocalDb] Initialized (%1 msgs, %2 posts, %3 notifs)")
                      .arg(messages)
                      .arg(posts)
                      .arg(notifications));
}

QCoro::Task<void> LocalDb::addMessage(QJsonObject message) {
    if (!m_initialized) co_return;
    const auto id = localdb_detail::recordId(message);
    if (!id) co_return;
    m_messages->put(*id, message);
}

QCoro::Task<void> LocalDb::saveMessages(QString conversationId, QJsonArray messages) {
    if (!m_initialized) co_return;
    const QSet<QString> hidden = hiddenMessageIds();
    QList<QPair<QString, QJsonValue>> entries;
    for (const QJsonValue& v : std::as_const(messages)) {
        QJsonObject m = v.toObject();
        const auto id = localdb_detail::recordId(m);
        if (!id || hidden.contains(*id)) continue;
        m.insert(QLatin1String("_conv_id"), conversationId);
        entries.append({*id, m});
    }
    m_messages->putAll(entries);
}

QList<QJsonObject> LocalDb::getMessages(const QString& conversationId) const {
    if (!m_initialized) return {};
    QList<QJsonObject> out;
    try {
        const QSet<QString> hidden = hiddenMessageIds();
        for (const auto& [key, value] : m_messages->entries()) {
            const QJsonObject m = value.toObject();
            if (json::textOf(m.value(QLatin1String("_conv_id"))) != conversationId) continue;
            const auto id = localdb_detail::recordId(m);
            if (hidden.contains(id.value_or(key))) continue;
            out.append(m);
        }
    } catch (const core::BoxStoreError&) {
        return {};  // logged by the store
    }
    // Keys once, then sort: the time text is parsed a single time per message.
    QList<QPair<qint64, QJsonObject>> keyed;
    keyed.reserve(out.size());
    for (auto& m : out) keyed.append({serverTimeSortKey(m), std::move(m)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.clear();
    for (auto& [k, m] : keyed) out.append(std::move(m));
    return out;
}

QCoro::Task<void> LocalDb::removeMessage(QString messageId) {
    if (!m_initialized || messageId.isEmpty()) co_return;
    m_messages->remove(messageId);
}

QCoro::Task<void> LocalDb::hideMessage(QString messageId) {
    if (!m_initialized || messageId.isEmpty()) co_return;
    m_hidden->put(messageId, true);
    m_messages->remove(messageId);
}

QSet<QString> LocalDb::hiddenMessageIds() const {
    if (!m_initialized) return {};
    try {
        const QStringList keys = m_hidden->keys();
        return QSet<QString>(keys.begin(), keys.end());
    } catch (const core::BoxStoreError&) {
        return {};
    }
}

void LocalDb::updateStored(core::Box& box, const QString& key, const QJsonObject& changes) {
    if (key.isEmpty()) return;
    const auto stored = box.get(key);
    if (!stored || !stored->isObject()) return;
    QJsonObject copy = stored->toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it) copy.insert(it.key(), it.value());
    box.put(key, copy);
}

QCoro::Task<void> LocalDb::markMessageSynced(QString messageId) {
    if (!m_initialized) co_return;
    updateStored(*m_messages, messageId, QJsonObject{{QStringLiteral("_queued"), false}});
}

QList<QJsonObject> LocalDb::getConversations() const {
    if (!m_initialized) return {};
    QList<QPair<QString, QJsonObject>> keyed;
    try {
        for (const auto& [key, value] : m_conversations->entries()) {
            const QJsonObject c = value.toObject();
            keyed.append({json::textOf(c.value(QLatin1String("last_message_at"))), c});
        }
    } catch (const core::BoxStoreError&) {
        return {};
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QJsonObject> out;
    out.reserve(keyed.size());
    for (auto& [k, c] : keyed) out.append(std::move(c));
    return out;
}

QCoro::Task<void> LocalDb::updateConversationPreview(QString conversationId, QString preview, QString time) {
    if (!m_initialized) co_return;
    updateStored(*m_conversations, conversationId,
                 QJsonObject{{QStringLiteral("last_message_preview"), preview}, {QStringLiteral("last_message_at"), time}});
}

QCoro::Task<void> LocalDb::markConversationRead(QString conversationId) {
    if (!m_initialized) co_return;
    updateStored(*m_conversations, conversationId, QJsonObject{{QStringLiteral("unread_count"), 0}});
}

QCoro::Task<void> LocalDb::saveById(std::shared_ptr<core::Box> box, QJsonArray items) {
    if (!m_initialized) co_return;
    QList<QPair<QString, QJsonValue>> entries;
    for (const QJsonValue& v : std::as_const(items)) {
        const QJsonObject item = v.toObject();
        if (const auto id = localdb_detail::recordId(item)) entries.append({*id, item});
    }
    box->putAll(entries);
}

QCoro::Task<void> LocalDb::savePosts(QJsonArray posts) { return saveById(m_posts, std::move(posts)); }

QCoro::Task<void> LocalDb::saveConversations(QJsonArray conversations) {
    return saveById(m_conversations, std::move(conversations));
}

QCoro::Task<void> LocalDb::saveNotifications(QJsonArray notifications) {
    return saveById(m_notifications, std::move(notifications));
}

QCoro::Task<void> LocalDb::clearAll() {
    if (!m_initialized) co_return;
    m_messages->clear();
    m_posts->clear();
    m_notifications->clear();
    m_conversations->clear();
    m_profiles->clear();
}

void LocalDb::wipeDataBoxes() {
    m_initialized = false;
    m_messages.reset();
    m_posts.reset();
    m_notifications.reset();
    m_conversations.reset();
    m_profiles.reset();
    for (const QString& name : dataBoxNames()) m_store.deleteBox(name);
}

QCoro::Task<bool> initLocalDbWithRecovery(LocalDb& db) {
    try {
        co_await db.init();
        co_return true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[MAIN] LocalDb init FAILED: ") + QString::fromStdString(e.what()));
    } catch (...) {
        core::logLine(QStringLiteral("[MAIN] LocalDb init FAILED: unknown error"));
    }
    try {
        db.wipeDataBoxes();
        co_await db.init();
        core::logLine(QStringLiteral("[MAIN] LocalDb recovered after wiping corrupted boxes"));
        co_return true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[MAIN] LocalDb recovery FAILED: ") + QString::fromStdString(e.what()));
    } catch (...) {
        core::logLine(QStringLiteral("[MAIN] LocalDb recovery FAILED: unknown error"));
    }
    co_return false;
}
