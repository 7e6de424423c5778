#include "services/local_db.h"

#include "core/box_store.h"
#include "core/json.h"
#include "core/log.h"
#include "utils/server_time.h"

#include <QCryptographicHash>
#include <algorithm>
#include <limits>
#include <qcoro/qcorofuture.h>

const QString LocalDb::kMessagesBox = QStringLiteral("db_messages");
const QString LocalDb::kPostsBox = QStringLiteral("db_posts");
const QString LocalDb::kNotificationsBox = QStringLiteral("db_notifications");
const QString LocalDb::kConversationsBox = QStringLiteral("db_conversations");
const QString LocalDb::kProfilesBox = QStringLiteral("db_profiles");
const QString LocalDb::kHiddenMessagesBox = QStringLiteral("db_hidden_messages");
const QString LocalDb::kMessageOrderBox = QStringLiteral("db_message_order");

namespace localdb_detail {

const QString kTag = QStringLiteral("[LocalDb]");

// The record's "id" as text; none when missing, null or empty (an empty key cannot be stored).
std::optional<QString> recordId(const QJsonObject& o) {
    auto id = json::optId(o, QLatin1StringView("id"));
    if (id && id->isEmpty()) return std::nullopt;
    return id;
}

// The key a record is stored under: its id, or "#" and the SHA-256 of its
// UTF-16 text for an id longer than kMaxKeyBytes in UTF-8 or one UTF-8 cannot
// hold (a lone surrogate would come back as another text). The store takes
// keys of at most 511 bytes, and an order entry holds a conversation's key
// and a message's key.
constexpr qsizetype kMaxKeyBytes = 200;

QString storageKey(const QString& id) {
    const QByteArray utf8 = id.toUtf8();
    if (utf8.size() <= kMaxKeyBytes && QString::fromUtf8(utf8) == id) return id;
    const QByteArray units(reinterpret_cast<const char*>(id.utf16()), id.size() * qsizetype(sizeof(char16_t)));
    return QStringLiteral("#") + QString::fromLatin1(QCryptographicHash::hash(units, QCryptographicHash::Sha256).toHex());
}

// Order entries: "o" US conversation US time US id (each as its storage key), the time the sort key
// as 20 digits (sign bit flipped, so that text order is time order). Queue
// entries: "q" US conversation US id (storage keys too), one for each stored
// message still queued ("_queued" true). The entry "v" says the order entries
// are complete, "vq" that the queue entries are too (a box without it is
// filled again from the messages).
const QString kOrderSeparator = QStringLiteral("\x1f");
const QString kOrderBuilt = QStringLiteral("v");
const QString kQueueBuilt = QStringLiteral("vq");

QString orderPrefix(const QString& conversationId) {
    return QStringLiteral("o") + kOrderSeparator + storageKey(conversationId) + kOrderSeparator;
}

QString orderKey(const QString& conversationId, const QJsonObject& message, const QString& id) {
    const quint64 time = quint64(serverTimeSortKey(message)) ^ (quint64(1) << 63);
    return orderPrefix(conversationId) + QString::number(time).rightJustified(20, QLatin1Char('0')) + kOrderSeparator + storageKey(id);
}

// The entry of a stored message, or empty when it has no conversation.
QString orderKeyOf(const QJsonObject& stored, const QString& id) {
    return orderKey(json::textOf(stored.value(QLatin1String("_conv_id"))), stored, id);
}

QString queuePrefix(const QString& conversationId) {
    return QStringLiteral("q") + kOrderSeparator + storageKey(conversationId) + kOrderSeparator;
}

bool isQueued(const QJsonObject& message) { return message.value(QLatin1String("_queued")) == QJsonValue(true); }

// The queue entry of a stored message (`key` its storage key).
QString queueKeyOf(const QJsonObject& stored, const QString& key) {
    return queuePrefix(json::textOf(stored.value(QLatin1String("_conv_id")))) + key;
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
    m_conversationsRead.reset();
    m_profiles = m_store.open(kProfilesBox, tag);
    m_hidden = m_store.open(kHiddenMessagesBox, tag);
    openMessageOrder();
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
    putMessages({{localdb_detail::storageKey(*id), message}});
}

QCoro::Task<void> LocalDb::saveMessages(QString conversationId, QJsonArray messages) {
    if (!m_initialized) co_return;
    const QSet<QString> hidden = hiddenKeys();
    QList<QPair<QString, QJsonObject>> entries;
    for (const QJsonValue& v : std::as_const(messages)) {
        QJsonObject m = v.toObject();
        const auto id = localdb_detail::recordId(m);
        if (!id) continue;
        const QString key = localdb_detail::storageKey(*id);
        if (hidden.contains(key)) continue;
        m.insert(QLatin1String("_conv_id"), conversationId);
        entries.append({key, m});
    }
    putMessages(entries);
}

void LocalDb::putMessages(const QList<QPair<QString, QJsonObject>>& messages) {
    if (messages.isEmpty()) return;
    QList<QPair<QString, QJsonValue>> entries, order;
    QStringList stale;
    entries.reserve(messages.size());
    order.reserve(messages.size());
    for (const auto& [id, m] : messages) {
        const QString key = localdb_detail::orderKeyOf(m, id);
        const QString queueKey = localdb_detail::queueKeyOf(m, id);
        const bool queued = localdb_detail::isQueued(m);
        if (const auto old = m_messages->get(id); old && old->isObject()) {
            const QJsonObject before = old->toObject();
            const QString oldKey = localdb_detail::orderKeyOf(before, id);
            if (oldKey != key) stale.append(oldKey);
            const QString oldQueueKey = localdb_detail::queueKeyOf(before, id);
            if (localdb_detail::isQueued(before) && (!queued || oldQueueKey != queueKey)) stale.append(oldQueueKey);
        }
        order.append({key, QJsonValue()});
        if (queued) order.append({queueKey, QJsonValue()});
        entries.append({id, m});
    }
    if (!m_orderMarked) {
        order.append({localdb_detail::kOrderBuilt, true});
        order.append({localdb_detail::kQueueBuilt, true});
    }
    m_order->putAll(order);
    m_orderMarked = true;
    m_messages->putAll(entries);
    // Only now: until the messages are written, their old entries still match them.
    m_order->removeAll(stale);
}

bool LocalDb::dropMessage(const QString& messageId) {
    const QString key = localdb_detail::storageKey(messageId);
    const auto old = m_messages->get(key);
    const bool removed = m_messages->remove(key);
    if (old && old->isObject()) {
        const QJsonObject before = old->toObject();
        QStringList keys{localdb_detail::orderKeyOf(before, key)};
        if (localdb_detail::isQueued(before)) keys.append(localdb_detail::queueKeyOf(before, key));
        m_order->removeAll(keys);
    }
    return removed;
}

void LocalDb::openMessageOrder() {
    const QString& tag = localdb_detail::kTag;
    try {
        m_order = m_store.open(kMessageOrderBox, tag);
        m_orderMarked = m_order->contains(localdb_detail::kOrderBuilt) && m_order->contains(localdb_detail::kQueueBuilt);
        if (m_orderMarked) return;
        // Nothing to order (a first start): nothing is written, and no write
        // waits on the disk before the first window; the first messages put
        // mark the order as built.
        if (m_messages->count() == 0 && m_order->count() == 0) return;
    } catch (const core::BoxStoreError&) {
        // Only derived entries: a damaged box is made again from the messages.
        m_order.reset();
        m_store.deleteBox(kMessageOrderBox);
        m_order = m_store.open(kMessageOrderBox, tag);
    }
    QList<QPair<QString, QJsonValue>> order;
    for (const auto& [key, value] : m_messages->entries()) {
        if (!value.isObject()) continue;
        const QJsonObject m = value.toObject();
        order.append({localdb_detail::orderKeyOf(m, key), QJsonValue()});
        if (localdb_detail::isQueued(m)) order.append({localdb_detail::queueKeyOf(m, key), QJsonValue()});
    }
    order.append({localdb_detail::kOrderBuilt, true});
    order.append({localdb_detail::kQueueBuilt, true});
    m_order->clear();
    m_order->putAll(order);
    m_orderMarked = true;
}

LocalDb::MessagePage LocalDb::getMessagePage(const QString& conversationId, int limit, const QString& cursor) const {
    MessagePage page;
    if (!m_initialized || limit <= 0) return page;
    try {
        const QString prefix = localdb_detail::orderPrefix(conversationId);
        const QStringList keys = m_order->keysBefore(prefix, cursor, limit);
        if (keys.size() >= limit) page.older = keys.first();
        const QSet<QString> hidden = hiddenKeys();
        page.messages.reserve(keys.size());
        for (const QString& key : keys) {
            // prefix, 20 digits, the separator, the id
            const QString id = key.mid(prefix.size() + 21);
            if (id.isEmpty() || hidden.contains(id)) continue;
            const auto stored = m_messages->get(id);
            if (!stored || !stored->isObject()) continue;
            const QJsonObject m = stored->toObject();
            // An entry the message no longer matches (another conversation or time) is skipped.
            if (json::textOf(m.value(QLatin1String("_conv_id"))) != conversationId ||
                localdb_detail::orderKeyOf(m, id) != key)
                continue;
            page.messages.append(m);
        }
    } catch (const core::BoxStoreError&) {
        return {};  // logged by the store
    }
    return page;
}

QList<QJsonObject> LocalDb::getQueuedMessages(const QString& conversationId) const {
    if (!m_initialized) return {};
    QList<QPair<qint64, QJsonObject>> keyed;
    try {
        const QString prefix = localdb_detail::queuePrefix(conversationId);
        const QStringList keys = m_order->keysBefore(prefix, {}, std::numeric_limits<qsizetype>::max());
        if (keys.isEmpty()) return {};
        const QSet<QString> hidden = hiddenKeys();
        for (const QString& entry : keys) {
            const QString key = entry.mid(prefix.size());
            if (key.isEmpty() || hidden.contains(key)) continue;
            const auto stored = m_messages->get(key);
            if (!stored || !stored->isObject()) continue;
            const QJsonObject m = stored->toObject();
            // An entry the message no longer matches (sent since, or another conversation) is skipped.
            if (!localdb_detail::isQueued(m) || json::textOf(m.value(QLatin1String("_conv_id"))) != conversationId) continue;
            keyed.append({serverTimeSortKey(m), m});
        }
    } catch (const core::BoxStoreError&) {
        return {};  // logged by the store
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QJsonObject> out;
    out.reserve(keyed.size());
    for (auto& [k, m] : keyed) out.append(std::move(m));
    return out;
}

std::optional<QJsonObject> LocalDb::getMessage(const QString& messageId) const {
    if (!m_initialized || messageId.isEmpty()) return std::nullopt;
    try {
        const auto stored = m_messages->get(localdb_detail::storageKey(messageId));
        if (!stored || !stored->isObject()) return std::nullopt;
        return stored->toObject();
    } catch (const core::BoxStoreError&) {
        return std::nullopt;  // logged by the store
    }
}

QList<QJsonObject> LocalDb::getMessages(const QString& conversationId) const {
    if (!m_initialized) return {};
    QList<QJsonObject> out;
    try {
        const QSet<QString> hidden = hiddenKeys();
        for (const auto& [key, value] : m_messages->entries()) {
            const QJsonObject m = value.toObject();
            if (json::textOf(m.value(QLatin1String("_conv_id"))) != conversationId) continue;
            const auto id = localdb_detail::recordId(m);
            if (hidden.contains(id ? localdb_detail::storageKey(*id) : key)) continue;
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
    dropMessage(messageId);
}

QCoro::Task<void> LocalDb::hideMessage(QString messageId) {
    if (!m_initialized || messageId.isEmpty()) co_return;
    // Under its storage key, the id itself as the value (a hashed key does not give it back).
    m_hidden->put(localdb_detail::storageKey(messageId), messageId);
    dropMessage(messageId);
}

QSet<QString> LocalDb::hiddenKeys() const {
    if (!m_initialized) return {};
    try {
        const QStringList keys = m_hidden->keys();
        return QSet<QString>(keys.begin(), keys.end());
    } catch (const core::BoxStoreError&) {
        return {};
    }
}

QSet<QString> LocalDb::hiddenMessageIds() const {
    if (!m_initialized) return {};
    QSet<QString> out;
    try {
        // Older entries hold true: their key is the id.
        for (const auto& [key, value] : m_hidden->entries()) out.insert(value.isString() ? value.toString() : key);
    } catch (const core::BoxStoreError&) {
        return {};
    }
    return out;
}

std::optional<QJsonObject> LocalDb::updateStored(core::Box& box, const QString& id, const QJsonObject& changes) {
    if (id.isEmpty()) return std::nullopt;
    const QString key = localdb_detail::storageKey(id);
    const auto stored = box.get(key);
    if (!stored || !stored->isObject()) return std::nullopt;
    QJsonObject copy = stored->toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it) copy.insert(it.key(), it.value());
    box.put(key, copy);
    return copy;
}

QCoro::Task<void> LocalDb::markMessageSynced(QString messageId) {
    if (!m_initialized || messageId.isEmpty()) co_return;
    const QString key = localdb_detail::storageKey(messageId);
    const auto stored = m_messages->get(key);
    if (!stored || !stored->isObject()) co_return;
    QJsonObject copy = stored->toObject();
    const bool wasQueued = localdb_detail::isQueued(copy);
    copy.insert(QStringLiteral("_queued"), false);
    m_messages->put(key, copy);
    if (wasQueued) m_order->remove(localdb_detail::queueKeyOf(copy, key));
}

QList<QJsonObject> LocalDb::getConversations() const {
    if (!m_initialized) return {};
    if (!m_conversationsRead) {
        QHash<QString, QJsonObject> read;
        try {
            for (const auto& [key, value] : m_conversations->entries()) read.insert(key, value.toObject());
        } catch (const core::BoxStoreError&) {
            return {};
        }
        m_conversationsRead = std::move(read);
    }
    // In key order first (as the box lists them), then by time.
    QStringList keys = m_conversationsRead->keys();
    keys.sort();
    QList<QPair<QString, QJsonObject>> keyed;
    keyed.reserve(keys.size());
    for (const QString& key : std::as_const(keys)) {
        const QJsonObject& c = (*m_conversationsRead)[key];
        keyed.append({json::textOf(c.value(QLatin1String("last_message_at"))), c});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QJsonObject> out;
    out.reserve(keyed.size());
    for (auto& [k, c] : keyed) out.append(std::move(c));
    return out;
}

QCoro::Task<void> LocalDb::updateConversationPreview(QString conversationId, QString preview, QString time) {
    if (!m_initialized) co_return;
    const std::optional<QJsonObject> now =
        updateStored(*m_conversations, conversationId,
                     QJsonObject{{QStringLiteral("last_message_preview"), preview}, {QStringLiteral("last_message_at"), time}});
    if (now && m_conversationsRead) m_conversationsRead->insert(localdb_detail::storageKey(conversationId), *now);
}

QCoro::Task<void> LocalDb::markConversationRead(QString conversationId) {
    if (!m_initialized) co_return;
    const std::optional<QJsonObject> now = updateStored(*m_conversations, conversationId, QJsonObject{{QStringLiteral("unread_count"), 0}});
    if (now && m_conversationsRead) m_conversationsRead->insert(localdb_detail::storageKey(conversationId), *now);
}

QCoro::Task<void> LocalDb::saveById(std::shared_ptr<core::Box> box, QJsonArray items) {
    if (!m_initialized) co_return;
    QList<QPair<QString, QJsonValue>> entries;
    for (const QJsonValue& v : std::as_const(items)) {
        const QJsonObject item = v.toObject();
        if (const auto id = localdb_detail::recordId(item)) entries.append({localdb_detail::storageKey(*id), item});
    }
    // The posts and the notifications are only ever written (and counted at
    // init): their commit waits for the disk on the store's writer thread.
    if (box == m_posts || box == m_notifications) {
        box->putAllLater(entries);
        co_return;
    }
    // The conversations are read from memory at once; their commit waits for
    // the disk on the store's writer thread, and a failed one is raised here
    // when it is known, as a failed write was.
    if (box == m_conversations) {
        if (m_conversationsRead)
            for (const auto& [key, value] : std::as_const(entries)) m_conversationsRead->insert(key, value.toObject());
        const std::weak_ptr<const bool> alive = m_alive;
        try {
            co_await box->putAllLater(entries);
        } catch (...) {
            if (alive.lock()) m_conversationsRead.reset();  // what the box holds is not known now
            throw;
        }
        co_return;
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
    m_conversationsRead.reset();
    // Emptied here at once for every reader, committed on the store's writer
    // thread. An empty order box is the order of no messages: the first
    // messages put mark it as built again. The clear ends once every box's
    // commit is made (the thread is not held meanwhile); a failed one is
    // raised, as the account's data may still be on the disk.
    const QList<QFuture<void>> commits{m_order->clearLater(),         m_messages->clearLater(),
                                       m_posts->clearLater(),         m_notifications->clearLater(),
                                       m_conversations->clearLater(), m_profiles->clearLater()};
    m_orderMarked = false;
    for (const QFuture<void>& commit : commits) co_await commit;
}

void LocalDb::wipeDataBoxes() {
    m_initialized = false;
    m_conversationsRead.reset();
    m_messages.reset();
    m_posts.reset();
    m_notifications.reset();
    m_conversations.reset();
    m_profiles.reset();
    m_order.reset();
    for (const QString& name : dataBoxNames()) m_store.deleteBox(name);
    m_store.deleteBox(kMessageOrderBox);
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
