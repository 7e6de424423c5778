#pragma once
// The durable request queue: POST requests that could not reach the backend
// for lack of a connection, kept in the box "sync_queue" and sent later, one
// at a time, with their body unchanged, through the REST client's own HTTP
// client (so they carry the same headers, time-outs and error handling).
//
// - Order: each item is stored under a sequence key of the box
//   (core::Box::append), so items are sent in the order they were queued,
//   across restarts. An item that fails for a passing reason ends the pass:
//   the items behind it wait for it.
// - Passing failures (no connection, time-outs, 5xx, 401, 408, 429, a
//   cancelled call) never cost an item: it stays, and the queue waits before
//   the next try (0.5 s, doubling, at most 5 min, reset by a success; no
//   sooner than a refusal's Retry-After, which counts up to an hour;
//   connectivity regained tries at once). A dropped or reset connection is
//   first tried again at once, once: a faulty line costs a round trip, not a
//   wait; only when that fails too does the queue wait. Only a definite
//   rejection (any other 4xx) ends an item: it is moved to the failed list
//   ("sync_queue_failed"), itemRejected is emitted and the user is told
//   (takeUnnotifiedFailures).
// - Outcome: once the backend accepted an item, its "deliveredAt" is stored
//   before the on-synced callback runs and the item is deleted, so a kill in
//   between runs the callback at the next start instead of losing it (the
//   request is not sent again).
// - Account: each item records the user id that queued it ("userId") and is
//   only ever sent while that account is signed in and the request carries
//   that account's session token (checked in the last request interceptor,
//   after the token was put on the request: a sign-in that already stored
//   the next account's token holds the item). A sign-in by another account
//   drops the items of every other account (onAccountChanged); a sign-out by
//   the server keeps them, so the same account signing in again still gets
//   its unsent items delivered.
// - Saving: enqueue raises SyncQueueError when the item is not on disk
//   (queue not started, disabled or only in memory, nobody signed in,
//   storage failure); the caller must not show such an action as "saved
//   offline". Nothing is kept in that case.
// - A damaged queue file is logged and moved aside to "sync_queue.broken"
//   (replacing an earlier one) and the queue starts empty in a new file.
//
// Triggers of drain: enqueue, the end of start when items wait, connectivity
// regained, the 10 s sweep, the end of a wait after a passing failure, an
// account change that leaves sendable items, and the caller (lifecycle
// resume, system wake). Items that arrive during a pass are sent by another
// pass right after it.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace core {
class Box;
class BoxStore;
class Clock;
class ClockTimer;
}  // namespace core
namespace http {
class HttpClient;
class HttpError;
}  // namespace http
namespace platform {
class Connectivity;
}

// Raised by SyncQueue::enqueue when the item was not stored on disk. Its
// what() is the text shown to the user; detail() is the technical cause.
class SyncQueueError : public std::runtime_error {
public:
    enum class Reason { notStarted, disabled, notDurable, noAccount, storageFailed };
    SyncQueueError(Reason reason, const QString& detail);
    Reason reason() const { return m_reason; }
    const QString& detail() const { return m_detail; }

private:
    Reason m_reason;
    QString m_detail;
};

class SyncQueue : public QObject {
    Q_OBJECT
public:
    static const QString kBoxName;         // "sync_queue"
    static const QString kBrokenBoxName;   // "sync_queue.broken": where a damaged file is kept
    static const QString kFailedBoxName;   // "sync_queue_failed": items the backend rejected
    static constexpr int kSweepIntervalMs = 10000;
    static constexpr int kReopenDelayMs = 400;
    static constexpr qint64 kBackoffFirstMs = 500;
    static constexpr qint64 kBackoffMaxMs = 300000;
    // The longest wait a refusal's Retry-After can ask for.
    static constexpr qint64 kRetryAfterMaxMs = 3600000;

    // The signed-in account's user id, or none while nobody is signed in.
    using UserIdProvider = std::function<std::optional<QString>()>;
    // Told of each item after the backend accepted it (a copy of the stored
    // item); the item is deleted once the returned task ends.
    using SyncedCallback = std::function<QCoro::Task<void>(QJsonObject item)>;

    // How a failed send counts.
    enum class Failure {
        offline,    // no connection: connection error, connection or send time-out
        transient,  // the item stays and is tried again later (5xx, 401, 408, 429, time-out, cancelled …)
        rejected,   // a definite refusal (any other 4xx): the item ends in the failed list
    };

    // The process-wide queue over core::BoxStore::instance() and the system's connectivity monitor.
    static SyncQueue& instance();
    // clock: nullptr uses core::Clock::instance() as it is at start.
    SyncQueue(core::BoxStore& store, platform::Connectivity& connectivity, core::Clock* clock = nullptr,
              QObject* parent = nullptr);
    ~SyncQueue() override;

    // Once per run: keeps the HTTP client (and adds its account check as the
    // last interceptor), opens the boxes, starts the connectivity listener and
    // the 10 s sweep, and drains items left from an earlier run. Never throws.
    QCoro::Task<void> start(http::HttpClient& client, UserIdProvider currentUserId, SyncedCallback onSynced = {});
    void setOnSynced(SyncedCallback onSynced) { m_onSynced = std::move(onSynced); }

    // Stores a POST of body to path for the signed-in account and starts a
    // drain (not awaited); the new item's id. idempotencyKey: the key the
    // caller put into the body, else the item id is recorded. Raises
    // SyncQueueError when the item is not on disk.
    QCoro::Task<QString> enqueue(QJsonObject body, QString path, std::optional<QString> idempotencyKey = std::nullopt);

    // Sends the waiting items of the signed-in account, one at a time, in
    // queue order, until one fails for a passing reason. Returns at once
    // while another pass runs (that pass then looks again when it ends) and
    // while the queue waits after a passing failure. Errors of the box
    // writes propagate (the pass ends first).
    QCoro::Task<void> drain();
    // A drain that does not wait for the end of a wait after a failure: the
    // program came back to the foreground or the computer woke up.
    QCoro::Task<void> drainNow();

    // Number of stored items (of any account); 0 without a box.
    int pendingCount() const;
    bool hasPending() const { return pendingCount() > 0; }
    // Deletes the item with that id; nothing without a box. Box errors propagate.
    QCoro::Task<void> remove(QString itemId);
    // What withdrawing an item came to.
    enum class Withdrawal {
        removed,    // it was waiting (or rejected) and is gone: it will not be sent
        onItsWay,   // it is being sent right now: it cannot be called back (when
                    // that send fails, the item goes instead of waiting: itemWithdrawn)
        notQueued,  // no item has that key
    };
    // Withdraws the signed-in account's item whose idempotency key is key
    // (waiting or in the failed list). Box errors propagate.
    Withdrawal withdraw(const QString& idempotencyKey);
    // Where the signed-in account's item whose idempotency key is key stands:
    // still to be sent (waiting, or sent but its outcome not yet written),
    // refused for good (in the failed list), or gone (sent and done, or
    // never queued). Never throws (a box that cannot be read counts as gone).
    enum class KeyState { waiting, rejected, gone };
    KeyState keyState(const QString& idempotencyKey) const;
    // Deletes every item, waiting and failed; nothing without a box. Read as
    // gone at once; the commit and its disk sync run on the box store's
    // writer thread and are awaited without holding the thread. Box errors
    // propagate (the items stay read as gone meanwhile).
    QCoro::Task<void> clearAll();

    // The items of the signed-in account that the backend rejected, oldest
    // first: the stored item plus "failedAt", "status" (or null) and "error".
    QList<QJsonObject> failedItems() const;
    int failedCount() const;
    // The rejected items of the signed-in account not yet shown to the user;
    // from now on they count as shown (they stay in the failed list).
    QList<QJsonObject> takeUnnotifiedFailures();
    // Removes one rejected item (the user dismissed it).
    void dismissFailed(const QString& itemId);

    // The session calls this on every change of the signed-in account. A
    // signed-in account (userId) drops the items of every other account and
    // starts a drain when items wait; none (signed out) keeps everything.
    // Never throws (a failed drop is logged; those items stay held).
    void onAccountChanged(const std::optional<QString>& userId);
    // Deletes the items (waiting and failed) not queued by userId; how many
    // waiting ones. Box errors propagate.
    qsizetype dropItemsNotOf(const QString& userId);

    // Raised by one after every item sent.
    int syncedTick() const { return m_syncedTick; }
    // False while the queue runs on its in-memory fallback (or has no box).
    bool isDurable() const;
    bool isStarted() const { return m_started; }
    bool isDraining() const { return m_draining; }
    // True while the queue waits after a passing failure; how long still.
    bool isBackingOff() const;
    qint64 backoffRemainingMs() const;

    // The three failures that mean "no connection": connection error,
    // connection time-out, send time-out.
    static bool isOfflineFailure(const http::HttpError& error);
    static Failure classify(const http::HttpError& error);
    // The wait a reply's Retry-After asks for, in delay-seconds or as an
    // HTTP date (against nowMs), at most kRetryAfterMaxMs; none without a
    // readable one.
    static std::optional<qint64> retryAfterMs(const http::HttpError& error, qint64 nowMs);

Q_SIGNALS:
    void syncedTickChanged(int tick);
    void pendingCountChanged(int count);
    // An item the backend refused for good (the failed list's copy).
    void itemRejected(const QJsonObject& item);
    void failedCountChanged(int count);
    // An item withdrawn while it was being sent whose send then failed: gone
    // instead of waiting for another try.
    void itemWithdrawn(const QString& idempotencyKey);

private:
    class AccountGuard;
    enum class PassEnd { completed, stopped };
    // What one send of an item came to.
    struct SendResult {
        bool sent = false;
        bool held = false;  // the session is not the item's account's
        Failure failure = Failure::transient;
        bool connectionDropped = false;  // reset, closed or refused: worth one immediate try
        std::optional<int> status;
        std::optional<qint64> retryAfterMs;
        QString text;
    };
    core::Clock& clock() const;
    std::optional<QString> currentUserId() const;
    static std::optional<QString> keyOfItem(const core::Box& box, const QString& itemId);
    bool moveDamagedFileAside(const QString& error);
    void openFailedBox();
    void startDrain();
    void sweep();
    void reopenDurable();
    void notifyPending();
    void noteTransientFailure(std::optional<qint64> retryAfterMs);
    QCoro::Task<SendResult> sendItem(QJsonObject item, QString owner);
    void resetBackoff();
    QCoro::Task<PassEnd> drainPass();
    QCoro::Task<void> finishDelivered(std::shared_ptr<core::Box> box, QString key, QJsonObject item);
    void moveToFailed(core::Box& box, const QString& key, QJsonObject item, std::optional<int> status,
                      const QString& error);

    core::BoxStore& m_store;
    platform::Connectivity& m_connectivity;
    core::Clock* m_clock;
    std::shared_ptr<core::Box> m_box;
    std::shared_ptr<core::Box> m_failed;
    bool m_notDurable = false;
    bool m_draining = false;
    bool m_drainAgain = false;
    bool m_reopening = false;
    bool m_started = false;
    bool m_starting = false;
    QPointer<http::HttpClient> m_client;
    UserIdProvider m_currentUserId;
    SyncedCallback m_onSynced;
    int m_syncedTick = 0;
    QString m_sendingKey;  // the box key of the item being sent, if any
    bool m_sendingWithdrawn = false;  // withdrawn during that send
    core::ClockTimer* m_sweep = nullptr;
    core::ClockTimer* m_backoffTimer = nullptr;
    int m_backoffStep = 0;
    qint64 m_retryAtMs = 0;  // monotonic
};
