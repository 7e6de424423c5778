#pragma once
// The persistent response cache: the bodies of a fixed set of GET replies on
// disk, one entry per path, separately for each signed-in user and active gym,
// so that the program opens on its last known data and keeps working from it
// when the network fails.
//
// Entries live in the box "response_cache" of the box store (an LMDB file of
// its own, not the preferences file: bodies are whole bundles of any size):
//   "rc:" + (user id or "_") + ":" + (gym id or "_") + ":" + path
//       -> {"__pc": 1, "ts": UTC ISO-8601 with milliseconds and "Z", "data": body}
//   "sync:" + (user id or "_") + ":" + (gym id or "_") + ":" + path
//       -> the time of the last successful fetch, same text form
//
// No operation fails towards its caller except clearAll: writes, removals and
// stamps swallow (and log) their failures; a read that fails, or finds a value
// that is not JSON, answers none. A damaged cache file is deleted and made
// anew: it only ever holds copies of what the backend answered.
//
// The replies' stores (writeLater) run on the cache's own writer thread, one
// after another in the order they were handed over, each one write
// transaction with its commit and disk sync; the UI thread only hands the
// prepared text over. Until a write is on disk the cache keeps its text in
// memory under its entry's key and every read (read, storedText) answers it,
// so a read right after a reply sees that reply. A later write of the same
// entry, a direct write or removal of it and clearAll take the waiting one
// back (clearAll also waits for a write being committed, then hands the
// removal of every entry and stamp to the box store's writer thread: they
// read as gone at once, and the cache's writer commits nothing before the
// removal is); the destructor finishes the writes still waiting. writeSoon hands a
// body of the program's own over the same way. The other writes (writeNow,
// write, markSynced, remove) are done at once on the calling thread.

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class Box;
class BoxStore;
class Clock;
}  // namespace core

// The user and gym parts of the cache keys.
struct CacheScope {
    std::optional<QString> userId;
    std::optional<QString> gymId;
    bool operator==(const CacheScope&) const = default;
};

class PersistentCache {
public:
    static const QString kBoxName;  // "response_cache"

    // The process-wide instance over core::BoxStore::instance().
    static PersistentCache& instance();
    // clock: the time source of "ts" and of maxAge (nullptr: core::Clock::instance()).
    explicit PersistentCache(core::BoxStore& store, core::Clock* clock = nullptr);
    ~PersistentCache();
    PersistentCache(const PersistentCache&) = delete;
    PersistentCache& operator=(const PersistentCache&) = delete;

    // The scope: the session sets the user, ApiClient's active gym sets the gym.
    const std::optional<QString>& cacheUserId() const { return m_scope.userId; }
    const std::optional<QString>& cacheGymId() const { return m_scope.gymId; }
    void setCacheUserId(std::optional<QString> userId) { m_scope.userId = std::move(userId); }
    void setCacheGymId(std::optional<QString> gymId) { m_scope.gymId = std::move(gymId); }
    CacheScope scope() const { return m_scope; }

    static QString entryKey(const CacheScope& scope, const QString& path);
    static QString syncKey(const CacheScope& scope, const QString& path);
    // One of the 28 cacheable paths, or a key starting with "community_feed:".
    static bool _isCacheable(const QString& path);
    // "/api/notifications", "/api/messages/conversations", "/api/community/feed".
    static bool supportsIncremental(const QString& path);
    // The body as it may go to disk: the secrets some bodies carry are taken
    // out (the owner settings bundle's "settings"."device_api_key"). Every
    // write stores this form; the caller keeps the full reply in memory.
    static QJsonValue storableBody(const QString& path, const QJsonValue& body);
    // Whether a body of `path` is stored whole (nothing of it withheld), so
    // that the reply's own JSON text may be stored as it came.
    static bool keepsBodyAsSent(const QString& path);
    // A time as the cache writes it: "2026-01-01T09:30:00.000Z".
    static QString timestampText(qint64 msSinceEpoch);

    // Stores the body under the current scope when the path is cacheable.
    QCoro::Task<void> write(QString path, QJsonValue body);
    // The same under a given scope (a reply is stored under the scope of its request).
    QCoro::Task<void> write(CacheScope scope, QString path, QJsonValue body);
    // The stored body of the current scope, or none; with maxAge an older
    // entry (or one without a readable "ts") is removed and answers none.
    QCoro::Task<std::optional<QJsonValue>> read(QString path,
                                                std::optional<std::chrono::milliseconds> maxAge = std::nullopt);
    // The stored entry of `path` in the current scope as the box keeps it (its
    // text, read without parsing), or none. A page that let its data go reads
    // it again this way and parses it on a worker (bodyOfStoredText).
    std::optional<QByteArray> storedText(const QString& path);
    // The body inside a stored entry's text (what read answers for it without
    // a maximum age), or none when it is no JSON or holds no body. Only reads
    // what it is given, so it may run on a worker thread.
    static std::optional<QJsonValue> bodyOfStoredText(const QByteArray& text);
    QCoro::Task<void> remove(QString path);
    // Writes the sync stamp of the path with the present time.
    QCoro::Task<void> markSynced(QString path);
    QCoro::Task<void> markSynced(CacheScope scope, QString path);
    // Removes every "rc:" and "sync:" key of every user and gym (read as
    // removed at once, committed on the box store's writer thread, awaited
    // without holding the thread); raises core::BoxStoreError when the
    // cache cannot be emptied.
    QCoro::Task<void> clearAll();
    // Raised by every clearAll: writes prepared before it are dropped.
    quint64 generation() const { return m_generation; }

    // The synchronous forms of write and markSynced (failures swallowed).
    void writeNow(const CacheScope& scope, const QString& path, const QJsonValue& body);
    // The stored form of a body of `path` (what is never kept taken out) as
    // compact JSON text: the costly part of a write of a large body, made on
    // a worker (it only reads what it is given); writeTextNow stores it as
    // writeNow stores the body. writeTextNow also takes a reply's own JSON
    // text of a path that keepsBodyAsSent.
    static QByteArray storedBodyText(const QString& path, const QJsonValue& body);
    void writeTextNow(const CacheScope& scope, const QString& path, const QByteArray& bodyText);
    void markSyncedNow(const CacheScope& scope, const QString& path);
    // Stores a body's stored text (what storedBodyText makes, or a reply's own
    // text of a path that keepsBodyAsSent; none: no entry) and, with `stamp`,
    // the sync stamp of the path, on the writer thread (see the top). Its
    // "ts" and the stamp are the time it was handed over.
    void writeLater(const CacheScope& scope, const QString& path, std::optional<QByteArray> bodyText, bool stamp);
    // A body the program made itself (a page's copy of what it shows) stored
    // as writeLater stores a reply: its stored text is made here, the commit
    // and disk sync run on the writer thread.
    void writeSoon(const CacheScope& scope, const QString& path, const QJsonValue& body);
    // Blocks until every write handed over is on disk (or failed), at most
    // `msecs`; whether they all are.
    bool waitForWrites(int msecs = 30000);
    // Writes handed over and not on disk yet.
    bool hasWritesUnderWay() const;
    // While held, the writer starts no write (tests: a slow disk); the
    // destructor still finishes them.
    void holdWrites(bool held);

    // A check a reply body of `path` must pass before it replaces the stored
    // copy (a model whose parse fails on a value of the wrong type: the good
    // copy stays). Process-wide; a later check of the same path replaces it.
    // A check may run on a worker thread (the response cache runs it there):
    // it only reads the body it is given.
    using EntryCheck = std::function<bool(const QJsonValue& body)>;
    static void setEntryCheck(const QString& path, EntryCheck check);
    static bool passesEntryCheck(const QString& path, const QJsonValue& body);
    // The check of `path`; empty when it has none.
    static EntryCheck entryCheckOf(const QString& path);
    // True when body passes check (an empty check passes everything); false when it throws.
    static bool passes(const EntryCheck& check, const QJsonValue& body);
    // A check that hands on what it read: the body's model (a value whose
    // type its caller knows; empty: passed, no model), or a throw when the
    // body does not read. The response cache puts the model on the reply
    // (HttpResponse::model), so the body is read once. Replaces the check of
    // `path` (and a later check replaces it).
    using EntryReader = std::function<std::any(const QJsonValue& body)>;
    static void setEntryReader(const QString& path, EntryReader read);
    // The reader of `path`, or its check as a reader of no model; empty when it has neither.
    static EntryReader entryReaderOf(const QString& path);
    // What read makes of body: nullopt when the body fails (the reader
    // threw); an empty reader passes everything, with no model.
    static std::optional<std::any> readEntry(const EntryReader& read, const QJsonValue& body);

private:
    struct Writer;
    // The text of the entry waiting for `key`, or none.
    std::optional<QByteArray> waitingEntry(const QString& key) const;
    // Takes back the write waiting for `key`, and waits for one being committed.
    void takeBackWaiting(const QString& key);
    std::optional<QJsonValue> readNow(const QString& path, std::optional<std::chrono::milliseconds> maxAge);
    // The open box; a damaged file is deleted and opened anew. Raises BoxStoreError.
    core::Box& box();
    qint64 nowMs() const;

    core::BoxStore& m_store;
    core::Clock* m_clock;
    std::shared_ptr<core::Box> m_box;
    CacheScope m_scope;
    quint64 m_generation = 0;
    std::unique_ptr<Writer> m_writer;
};
