#include "services/sync_queue.h"

#include "core/box_store.h"
#include "core/clock.h"
#include "core/http_client.h"
#include "core/log.h"
#include "platform/connectivity.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include "utils/idempotency_key.h"

const QString SyncQueue::kBoxName = QStringLiteral("sync_queue");
const QString SyncQueue::kBrokenBoxName = QStringLiteral("sync_queue.broken");

namespace syncqueue_detail {

const QString kTag = QStringLiteral("[SyncQueue]");
// Request extra naming the account an item belongs to (never sent).
const QString kOwnerExtra = QStringLiteral("sync_queue_owner");

// Thrown by the account check when the signed-in account is not the item's.
class AccountMismatch : public std::runtime_error {
public:
    AccountMismatch() : std::runtime_error("queued by another account") {}
};

QString errorText(const std::exception& e) {
    if (const auto* boxError = dynamic_cast<const core::BoxStoreError*>(&e)) return boxError->message();
    if (const auto* httpError = dynamic_cast<const http::HttpError*>(&e)) return httpError->toString();
    return QString::fromUtf8(e.what());
}

// A deep copy of the stored body, through its JSON text.
QJsonValue bodyCopy(const QJsonObject& item) {
    const QJsonValue body = item.value(QLatin1String("body"));
    if (body.isUndefined() || body.isNull()) return QJsonValue(QJsonValue::Undefined);
    QJsonDocument doc = body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject());
    const QJsonDocument copy = QJsonDocument::fromJson(doc.toJson(QJsonDocument::Compact));
    return copy.isArray() ? QJsonValue(copy.array()) : QJsonValue(copy.object());
}

// Runs a drain and logs what escapes it (background steps never throw).
QCoro::Task<void> drainLogged(QPointer<SyncQueue> queue) {
    if (!queue) co_return;
    try {
        co_await queue->drain();
    } catch (const std::exception& e) {
        core::logLine(kTag % QStringLiteral(" drain failed: ") % errorText(e));
    } catch (...) {
        core::logLine(kTag % QStringLiteral(" drain failed"));
    }
}

}  // namespace syncqueue_detail

using syncqueue_detail::kTag;

SyncQueueError::SyncQueueError(Reason reason, const QString& message)
    : std::runtime_error(message.toStdString()), m_reason(reason) {}

// The last interceptor of the HTTP client: a queued item goes out only when
// the session the request now carries is its own account's.
class SyncQueue::AccountGuard : public http::Interceptor {
public:
    explicit AccountGuard(SyncQueue& queue) : m_queue(&queue) {}
    QCoro::Task<void> onRequest(http::RequestOptions& options) override {
        const QVariant owner = options.extra.value(syncqueue_detail::kOwnerExtra);
        if (!owner.isValid() || !m_queue) co_return;
        const std::optional<QString> current = m_queue->currentUserId();
        if (!current || *current != owner.toString()) throw syncqueue_detail::AccountMismatch();
    }

private:
    QPointer<SyncQueue> m_queue;
};

SyncQueue& SyncQueue::instance() {
    // Never destroyed: the queue and its monitor live for the whole run.
    static auto* connectivity = new platform::SystemConnectivity();
    static auto* queue = new SyncQueue(core::BoxStore::instance(), *connectivity);
    return *queue;
}

SyncQueue::SyncQueue(core::BoxStore& store, platform::Connectivity& connectivity, core::Clock* clock, QObject* parent)
    : QObject(parent), m_store(store), m_connectivity(connectivity), m_clock(clock) {}

SyncQueue::~SyncQueue() = default;

core::Clock& SyncQueue::clock() const { return m_clock ? *m_clock : core::Clock::instance(); }

std::optional<QString> SyncQueue::currentUserId() const {
    if (!m_currentUserId) return std::nullopt;
    std::optional<QString> id = m_currentUserId();
    if (id && id->isEmpty()) return std::nullopt;
    return id;
}

bool SyncQueue::isOfflineFailure(const http::HttpError& error) {
    switch (error.kind()) {
    case http::ErrorKind::connectionError:
    case http::ErrorKind::connectionTimeout:
    case http::ErrorKind::sendTimeout: return true;
    default: return false;
    }
}

bool SyncQueue::isDurable() const { return m_box && !m_notDurable; }

int SyncQueue::pendingCount() const {
    if (!m_box) return 0;
    try {
        return int(m_box->count());
    } catch (const core::BoxStoreError&) {
        return 0;  // logged by the store
    }
}

void SyncQueue::notifyPending() { Q_EMIT pendingCountChanged(pendingCount()); }

QCoro::Task<void> SyncQueue::start(http::HttpClient& client, UserIdProvider currentUserId, SyncedCallback onSynced) {
    if (m_started || m_starting) {
        core::logLine(kTag % QStringLiteral(" already started"));
        co_return;
    }
    m_starting = true;
    m_client = &client;
    m_currentUserId = std::move(currentUserId);
    m_onSynced = std::move(onSynced);
    client.addInterceptor(std::make_shared<AccountGuard>(*this));
    QPointer<SyncQueue> alive(this);

    // 1. The durable box; a damaged file is moved aside; any other failure is
    //    tried once more after 400 ms, then the in-memory fallback, then none.
    const auto openDurable = [this](QString& error, bool& damaged) {
        try {
            m_box = m_store.open(kBoxName, kTag);
        } catch (const core::BoxStoreError& e) {
            error = e.message();
            damaged = e.isCorruption();
        }
    };
    const auto failedAgain = [](const QString& error) {
        core::logLine(kTag % QStringLiteral(" box open failed again (") % error % QStringLiteral(") — in-memory"));
    };
    QString error;
    bool damaged = false;
    openDurable(error, damaged);
    if (!m_box && damaged && moveDamagedFileAside(error)) {
        error.clear();
        openDurable(error, damaged);
        if (!m_box) failedAgain(error);
    } else if (!m_box) {
        core::logLine(kTag % QStringLiteral(" box open failed (") % error % QStringLiteral(") — retrying once"));
        co_await clock().sleep(kReopenDelayMs);
        if (!alive) co_return;
        openDurable(error, damaged);
        if (!m_box) failedAgain(error);
    }
    if (!m_box) {
        try {
            m_box = core::Box::inMemory(kBoxName, kTag);
            m_notDurable = true;
        } catch (const std::exception& e) {
            core::logLine(kTag % QStringLiteral(" queue disabled: ") % syncqueue_detail::errorText(e));
        }
    }

    // 2. Connectivity.
    connect(&m_connectivity, &platform::Connectivity::connectivityChanged, this, [this](bool) {
        const QStringList kinds = m_connectivity.connectionKinds();
        const int pending = pendingCount();
        core::logLine(kTag % QStringLiteral(" Connectivity changed: [") % kinds.join(QStringLiteral(", ")) %
                      QStringLiteral("] (pending: ") % QString::number(pending) % QStringLiteral(")"));
        const bool online = std::any_of(kinds.cbegin(), kinds.cend(),
                                        [](const QString& k) { return k != QLatin1String("none"); });
        if (online && pending > 0) startDrain();
    });

    m_started = true;
    m_starting = false;

    // 3. Leftovers of an earlier run.
    if (hasPending()) {
        core::logLine(kTag % QStringLiteral(" ") % QString::number(pendingCount()) %
                      QStringLiteral(" items from previous session — draining"));
        startDrain();
    }

    // 4. The sweep, for the rest of the run.
    m_sweep = clock().createTimer(this);
    connect(m_sweep, &core::ClockTimer::timeout, this, [this] { sweep(); });
    m_sweep->start(kSweepIntervalMs);
}

bool SyncQueue::moveDamagedFileAside(const QString& error) {
    try {
        m_store.close(kBoxName);
        if (m_store.existsOnDisk(kBrokenBoxName)) m_store.deleteBox(kBrokenBoxName);
        const QString from = m_store.boxPath(kBoxName);
        const QString to = m_store.boxPath(kBrokenBoxName);
        if (QDir().rename(from, to)) {
            core::logLine(kTag % QStringLiteral(" queue file damaged (") % error % QStringLiteral(") — moved aside to ") %
                          to % QStringLiteral(", starting empty"));
        } else {
            m_store.deleteBox(kBoxName);
            core::logLine(kTag % QStringLiteral(" queue file damaged (") % error %
                          QStringLiteral(") — could not move it aside, deleted it, starting empty"));
        }
        return true;
    } catch (const core::BoxStoreError& e) {
        core::logLine(kTag % QStringLiteral(" queue file damaged (") % error % QStringLiteral(") and not removable: ") %
                      e.message());
        return false;
    }
}

void SyncQueue::sweep() {
    if (m_notDurable) reopenDurable();
    if (pendingCount() > 0) startDrain();
}

void SyncQueue::reopenDurable() {
    if (!m_notDurable || m_reopening) return;
    m_reopening = true;
    try {
        std::shared_ptr<core::Box> durable = m_store.open(kBoxName, kTag);
        // The carried items go after whatever the durable box holds, in their
        // own order, in one transaction.
        QList<QPair<QString, QJsonValue>> carried;
        if (m_box) {
            const auto entries = m_box->entries();
            if (!entries.isEmpty()) {
                quint64 next = core::Box::parseSequenceKey(durable->nextSequenceKey()).value_or(0);
                for (const auto& [key, value] : entries) {
                    if (value.isUndefined() || value.isNull()) continue;
                    carried.append({core::Box::sequenceKey(next++), value});
                }
            }
        }
        if (!carried.isEmpty()) durable->putAll(carried);
        m_box = durable;
        m_notDurable = false;
        core::logLine(kTag % QStringLiteral(" durable box reopened (") % QString::number(durable->count()) %
                      QStringLiteral(" items carried over)"));
    } catch (...) {
        // Silently: the next sweep tries again.
    }
    m_reopening = false;
}

void SyncQueue::startDrain() { syncqueue_detail::drainLogged(QPointer<SyncQueue>(this)); }

QCoro::Task<QString> SyncQueue::enqueue(QJsonObject body, QString path, std::optional<QString> idempotencyKey) {
    const QString method = QStringLiteral("POST");
    const auto refuse = [&](SyncQueueError::Reason reason, const QString& why) {
        core::logLine(kTag % QStringLiteral(" NOT saved: ") % method % QStringLiteral(" ") % path %
                      QStringLiteral(" — ") % why);
        return SyncQueueError(reason, why);
    };
    if (!m_started) throw refuse(SyncQueueError::Reason::notStarted, QStringLiteral("queue not started"));
    if (!m_box) throw refuse(SyncQueueError::Reason::disabled, QStringLiteral("queue disabled"));
    const std::optional<QString> owner = currentUserId();
    if (!owner) throw refuse(SyncQueueError::Reason::noAccount, QStringLiteral("nobody is signed in"));

    const QString id = generateIdempotencyKey();
    QJsonObject item{
        {QStringLiteral("id"), id},
        {QStringLiteral("method"), method},
        {QStringLiteral("path"), path},
        {QStringLiteral("body"), body},
        {QStringLiteral("createdAt"), clock().now().toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("retries"), 0},
        {QStringLiteral("idempotencyKey"), idempotencyKey.value_or(id)},
        {QStringLiteral("userId"), *owner},
    };
    try {
        m_box->append(item);
    } catch (const core::BoxStoreError& e) {
        throw refuse(SyncQueueError::Reason::storageFailed, e.message());
    }
    core::logLine(kTag % QStringLiteral(" Enqueued ") % method % QStringLiteral(" ") % path % QStringLiteral(" (") %
                  QString::number(pendingCount()) % QStringLiteral(" pending") %
                  (isDurable() ? QString() : QStringLiteral(", NOT durable")) % QStringLiteral(")"));
    notifyPending();
    startDrain();
    co_return id;
}

QCoro::Task<void> SyncQueue::drain() {
    if (m_draining || !m_client || !m_box || pendingCount() == 0) co_return;
    m_draining = true;
    QPointer<SyncQueue> alive(this);
    try {
        co_await drainPass();
    } catch (...) {
        if (alive) m_draining = false;
        throw;
    }
    if (alive) m_draining = false;
}

QCoro::Task<void> SyncQueue::drainPass() {
    QPointer<SyncQueue> alive(this);
    // The keys are those of the box in use now; when a reopen switches boxes
    // during the pass, the pass ends after the item in flight.
    const std::shared_ptr<core::Box> passBox = m_box;
    const QStringList keys = passBox->keys();
    for (const QString& passKey : keys) {
        if (m_box != passBox || !m_client) co_return;
        QString key = passKey;
        const std::optional<QJsonValue> stored = m_box->get(key);
        if (!stored || !stored->isObject()) {
            // Unreadable (logged by the store) or not an item: it can never be sent.
            if (m_box->remove(key)) {
                core::logLine(kTag % QStringLiteral(" Dropped unreadable item ") % key);
                notifyPending();
            }
            continue;
        }
        QJsonObject item = stored->toObject();
        const QString owner = item.value(QLatin1String("userId")).toString();
        const std::optional<QString> current = currentUserId();
        if (!current || owner != *current) continue;  // held for its own account

        const QString method = item.value(QLatin1String("method")).toString(QStringLiteral("POST"));
        const QString path = item.value(QLatin1String("path")).toString();
        http::RequestOptions options = m_client->makeRequest(method, path);
        const QJsonValue body = syncqueue_detail::bodyCopy(item);
        if (!body.isUndefined()) options.body = http::Body::fromJson(body);
        options.extra.insert(syncqueue_detail::kOwnerExtra, owner);
        core::logLine(kTag % QStringLiteral(" Draining: ") % method % QStringLiteral(" ") % path);

        bool sent = false;
        bool held = false;
        bool offline = false;
        QString failure;
        try {
            co_await m_client->fetch(std::move(options));
            sent = true;
        } catch (const syncqueue_detail::AccountMismatch&) {
            held = true;
        } catch (const http::HttpError& e) {
            offline = isOfflineFailure(e);
            failure = e.toString();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown error");
        }
        if (!alive || !m_box) co_return;
        if (held) continue;
        if (m_box != passBox) {
            // The item was carried into another box under a new key.
            const std::optional<QString> moved = keyOfItem(*m_box, item.value(QLatin1String("id")).toString());
            if (!moved) co_return;
            key = *moved;
        }

        if (sent) {
            m_box->remove(key);
            core::logLine(kTag % QStringLiteral(" Synced ") % method % QStringLiteral(" ") % path);
            notifyPending();
            if (m_onSynced) {
                try {
                    m_onSynced(item);
                } catch (const std::exception& e) {
                    core::logLine(kTag % QStringLiteral(" on-synced callback failed: ") % QString::fromUtf8(e.what()));
                }
            }
            if (!alive) co_return;
            ++m_syncedTick;
            Q_EMIT syncedTickChanged(m_syncedTick);
            if (!alive) co_return;
            continue;
        }
        if (offline) {
            core::logLine(kTag % QStringLiteral(" Offline — will retry later (") % path % QStringLiteral(")"));
            co_return;
        }
        core::logLine(kTag % QStringLiteral(" Server error: ") % path % QStringLiteral(" — ") % failure);
        const int n = item.value(QLatin1String("retries")).toInt(0) + 1;
        if (n < kMaxRetries) {
            item.insert(QStringLiteral("retries"), n);
            m_box->put(key, item);
            core::logLine(kTag % QStringLiteral(" Retry ") % QString::number(n) % QStringLiteral("/") %
                          QString::number(kMaxRetries) % QStringLiteral(" for ") % path);
        } else {
            m_box->remove(key);
            core::logLine(kTag % QStringLiteral(" Giving up on ") % path % QStringLiteral(" after ") %
                          QString::number(kMaxRetries) % QStringLiteral(" retries"));
            notifyPending();
        }
    }
}

std::optional<QString> SyncQueue::keyOfItem(const core::Box& box, const QString& itemId) {
    std::optional<QString> found;
    box.forEach([&](const QString& key, const QJsonValue& value) {
        if (!found && value.toObject().value(QLatin1String("id")).toString() == itemId) found = key;
    });
    return found;
}

QCoro::Task<void> SyncQueue::remove(QString itemId) {
    if (!m_box) co_return;
    const std::optional<QString> key = keyOfItem(*m_box, itemId);
    if (key && m_box->remove(*key)) notifyPending();
}

QCoro::Task<void> SyncQueue::clearAll() {
    if (!m_box) co_return;
    m_box->clear();
    notifyPending();
}

qsizetype SyncQueue::dropItemsNotOf(const QString& userId) {
    if (!m_box) return 0;
    QStringList keys;
    m_box->forEach([&](const QString& key, const QJsonValue& value) {
        if (value.toObject().value(QLatin1String("userId")).toString() != userId) keys.append(key);
    });
    // Entries that are not JSON are left to the drain, which drops them.
    if (keys.isEmpty()) return 0;
    const qsizetype dropped = m_box->removeAll(keys);
    if (dropped > 0) {
        core::logLine(kTag % QStringLiteral(" Dropped ") % QString::number(dropped) %
                      QStringLiteral(" items of another account"));
        notifyPending();
    }
    return dropped;
}

void SyncQueue::onAccountChanged(const std::optional<QString>& userId) {
    if (!userId || userId->isEmpty()) return;  // signed out: the items wait for their account
    try {
        dropItemsNotOf(*userId);
    } catch (const core::BoxStoreError& e) {
        core::logLine(kTag % QStringLiteral(" could not drop other accounts' items: ") % e.message());
    }
    if (m_started && pendingCount() > 0) startDrain();
}
