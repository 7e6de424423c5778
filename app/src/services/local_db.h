#pragma once
// The local boxes: chat messages, conversation previews, feed posts,
// notifications and the ids of messages hidden for this user, kept on disk so
// that the chat, feed and notification screens can show them without the
// network.
//
// Six boxes of the box store, each its own LMDB file: the five data boxes are
// emptied on every account change and deleted from disk when they cannot be
// opened at start; "db_hidden_messages" is kept through both.
//
// "db_message_order" lists every stored message under its conversation,
// time and id, so that a conversation's newest messages are read without
// decoding the others. It is derived from "db_messages": written before the
// messages (a crash in between leaves only entries that no longer match,
// which the readers skip), rebuilt at init when it is missing or damaged,
// emptied and deleted with the data boxes. It also lists the messages still
// queued under their conversation, so that a refresh finds them without
// reading the store.
//
// A record is kept under its id; an id longer than 200 bytes of UTF-8, or one
// UTF-8 cannot hold (a lone surrogate), under "#" and its SHA-256, so that
// every key and order entry fits the store's 511 bytes and reads back.
//
// The writers are tasks; they do nothing before init succeeded and raise the
// store's core::BoxStoreError when a write fails. The posts and the
// notifications are only written here (and counted at init): their writes
// are committed on the box store's writer thread, a failure only logged. The readers answer at once
// with copies, and answer empty before init (or when the box cannot be read).

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class Box;
class BoxStore;
}  // namespace core

class LocalDb {
public:
    static const QString kMessagesBox;       // "db_messages"
    static const QString kPostsBox;          // "db_posts"
    static const QString kNotificationsBox;  // "db_notifications"
    static const QString kConversationsBox;  // "db_conversations"
    static const QString kProfilesBox;       // "db_profiles"
    static const QString kHiddenMessagesBox; // "db_hidden_messages"
    static const QString kMessageOrderBox;   // "db_message_order"

    // The process-wide instance over core::BoxStore::instance().
    static LocalDb& instance();
    explicit LocalDb(core::BoxStore& store);
    ~LocalDb();
    LocalDb(const LocalDb&) = delete;
    LocalDb& operator=(const LocalDb&) = delete;

    // Opens the six boxes, in order; an error propagates and leaves the
    // instance uninitialised. Does nothing once initialised.
    QCoro::Task<void> init();
    bool isInitialized() const { return m_initialized; }

    // Stores the map as given under its "id" (the caller sets "_conv_id").
    QCoro::Task<void> addMessage(QJsonObject message);
    // Stores a copy of each message that has an "id" and is not hidden, with "_conv_id" set.
    QCoro::Task<void> saveMessages(QString conversationId, QJsonArray messages);
    // The conversation's stored messages without the hidden ones, oldest
    // "created_at" first. Reads every stored message: for tests and tools,
    // never on a timer (getMessagePage, getQueuedMessages, getMessage).
    QList<QJsonObject> getMessages(const QString& conversationId) const;
    // The conversation's stored messages still queued ("_queued" true), without
    // the hidden ones, oldest first; reads only those.
    QList<QJsonObject> getQueuedMessages(const QString& conversationId) const;
    // One stored message by its id.
    std::optional<QJsonObject> getMessage(const QString& messageId) const;
    // A page of the conversation's stored messages in the same order: the up
    // to `limit` newest ones older than `cursor` (empty: the newest), oldest
    // first, without the hidden ones. `older` is the cursor of the page before
    // it, empty when nothing older is stored.
    struct MessagePage {
        QList<QJsonObject> messages;
        QString older;
    };
    MessagePage getMessagePage(const QString& conversationId, int limit, const QString& cursor = {}) const;
    QCoro::Task<void> removeMessage(QString messageId);
    // Records the id as hidden, then deletes the stored message.
    QCoro::Task<void> hideMessage(QString messageId);
    QSet<QString> hiddenMessageIds() const;  // the ids themselves, whatever key they are kept under
    // Sets "_queued" to false on the stored message, when there is one.
    QCoro::Task<void> markMessageSynced(QString messageId);

    // Every stored conversation, newest "last_message_at" (as text) first.
    // Decoded once per run: the writes below keep the decoded copy as they
    // change the box, so a timed reload reads them again without decoding.
    QList<QJsonObject> getConversations() const;
    // Sets "last_message_preview" and "last_message_at" on the stored conversation, when there is one.
    QCoro::Task<void> updateConversationPreview(QString conversationId, QString preview, QString time);
    // Sets "unread_count" to 0 on the stored conversation, when there is one.
    QCoro::Task<void> markConversationRead(QString conversationId);

    QCoro::Task<void> savePosts(QJsonArray posts);
    QCoro::Task<void> saveConversations(QJsonArray conversations);
    QCoro::Task<void> saveNotifications(QJsonArray notifications);

    // Empties the five data boxes (and the order of the messages); the
    // hidden ids stay. Every read answers empty at once; the commits and
    // their disk syncs run on the box store's writer thread.
    QCoro::Task<void> clearAll();

    // Closes the five data boxes and deletes their files; the instance is
    // uninitialised afterwards. Raises core::BoxStoreError when a file cannot be removed.
    void wipeDataBoxes();
    // The five data boxes, in their opening order.
    static QStringList dataBoxNames();

private:
    QCoro::Task<void> saveById(std::shared_ptr<core::Box> box, QJsonArray items);
    // Reads a stored record, changes it and stores it back; nothing when it is not stored.
    // The record as stored afterwards, when there was one.
    std::optional<QJsonObject> updateStored(core::Box& box, const QString& key, const QJsonObject& changes);
    // Opens the order box (a damaged one is deleted and made again) and fills it when it is new
    // and there are messages to order (with none, nothing is written).
    void openMessageOrder();
    // The keys of "db_hidden_messages": the storage keys of the hidden ids.
    QSet<QString> hiddenKeys() const;
    // Writes the messages with their order entries (entries first, stale ones removed last).
    void putMessages(const QList<QPair<QString, QJsonObject>>& messages);
    // Removes a stored message and its order entry.
    bool dropMessage(const QString& messageId);

    core::BoxStore& m_store;
    std::shared_ptr<core::Box> m_messages;
    std::shared_ptr<core::Box> m_posts;
    std::shared_ptr<core::Box> m_notifications;
    std::shared_ptr<core::Box> m_conversations;
    std::shared_ptr<core::Box> m_profiles;
    std::shared_ptr<core::Box> m_hidden;
    std::shared_ptr<core::Box> m_order;
    // The order box says it was built from the messages (written with the first messages put).
    bool m_orderMarked = false;
    bool m_initialized = false;
    // The stored conversations by storage key, decoded on the first read and
    // written through by every write to them (none: not read yet).
    mutable std::optional<QHash<QString, QJsonObject>> m_conversationsRead;
    // Tells a save still waiting for its commit whether this is still there.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

// The start-up step: init; when that fails, log it, delete the five data
// boxes from disk and init once more ("[MAIN] LocalDb recovered after wiping
// corrupted boxes"). True when the boxes are open in the end; never throws.
QCoro::Task<bool> initLocalDbWithRecovery(LocalDb& db);
