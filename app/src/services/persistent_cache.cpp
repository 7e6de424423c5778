#include "services/persistent_cache.h"

#include <QHash>

#include "core/box_store.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "utils/server_time.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <qcoro/qcorofuture.h>

const QString PersistentCache::kBoxName = QStringLiteral("response_cache");

namespace persistentcache_detail {

const QString kTag = QStringLiteral("[LocalDb]");
const QString kEntryPrefix = QStringLiteral("rc:");
const QString kSyncPrefix = QStringLiteral("sync:");

const QSet<QString>& cacheablePaths() {
    static const QSet<QString> paths{
        // client
        QStringLiteral("/api/client/data"), QStringLiteral("/api/client/workouts"),
        QStringLiteral("/api/client/appointments"), QStringLiteral("/api/client/gym-members"),
        QStringLiteral("/api/leaderboard/data"), QStringLiteral("/api/friends"), QStringLiteral("/api/physique/photos"),
        // chat and notifications
        QStringLiteral("/api/notifications"), QStringLiteral("/api/messages/conversations"),
        // community
        QStringLiteral("/api/community/pinned"),
        // owner
        QStringLiteral("/api/owner/dashboard-bundle"), QStringLiteral("/api/owner/crm/bundle"),
        QStringLiteral("/api/owner/facilities-bundle"), QStringLiteral("/api/owner/settings-bundle"),
        // trainer
        QStringLiteral("/api/trainer/data"), QStringLiteral("/api/trainer/workouts"),
        QStringLiteral("/api/trainer/exercises"), QStringLiteral("/api/trainer/courses"),
        QStringLiteral("/api/trainer/weekly-overview"), QStringLiteral("/api/trainer/appointments/pending"),
        QStringLiteral("/api/trainer/appointments/unpaid"), QStringLiteral("/api/trainer/splits"),
        // staff
        QStringLiteral("/api/staff/checkins/today"), QStringLiteral("/api/staff/appointments/today"),
        QStringLiteral("/api/staff/members"), QStringLiteral("/api/staff/trainers"),
        // nutritionist
        QStringLiteral("/api/nutritionist/data"), QStringLiteral("/api/nutritionist/appointments"),
    };
    return paths;
}

// Fields of cacheable bodies that are secrets: never written to disk. Each is
// the path of keys to the field inside the body.
const QHash<QString, QList<QStringList>>& withheldFields() {
    static const QHash<QString, QList<QStringList>> fields{
        // The gym's turnstile device key: every installed device reaches the backend with it.
        {QStringLiteral("/api/owner/settings-bundle"), {{QStringLiteral("settings"), QStringLiteral("device_api_key")}}},
    };
    return fields;
}

QJsonValue withoutField(const QJsonValue& value, const QStringList& keys, qsizetype at) {
    if (!value.isObject() || at >= keys.size()) return value;
    QJsonObject object = value.toObject();
    const QString& key = keys.at(at);
    if (!object.contains(key)) return value;
    if (at == keys.size() - 1) object.remove(key);
    else object.insert(key, withoutField(object.value(key), keys, at + 1));
    return object;
}

QString scopedKey(const QString& prefix, const CacheScope& scope, const QString& path) {
    const QString user = scope.userId.value_or(QStringLiteral("_"));
    const QString gym = scope.gymId.value_or(QStringLiteral("_"));
    return prefix + user + QLatin1Char(':') + gym + QLatin1Char(':') + path;
}

// A path's check, or its reader (one of the two).
struct EntryRule {
    PersistentCache::EntryCheck check;
    PersistentCache::EntryReader read;
};

QHash<QString, EntryRule>& entryRules() {
    static QHash<QString, EntryRule> rules;
    return rules;
}

// A failed check, as a reader says it: by a throw.
struct CheckFailed {};

// An entry the writers below made ({"__pc":1,"data":…,"ts":…}); anything
// else a box holds under an entry's key is a bare body of an older build.
bool isWrappedEntry(const QJsonValue& value) {
    const QJsonValue mark = value.toObject().value(QLatin1String("__pc"));
    return value.isObject() && mark.isDouble() && mark.toDouble() == 1;
}

// The body a wrapped entry holds, or none when it holds none.
std::optional<QJsonValue> bodyOfEntry(const QJsonObject& entry) {
    const QJsonValue data = entry.value(QLatin1String("data"));
    if (data.isUndefined() || data.isNull()) return std::nullopt;
    return data;
}

// The stored entry: {"__pc":1,"data":<the body's text as it is>,"ts":…},
// its keys in the order the JSON writer puts them, so an entry written from a
// body's text and one written from the parsed body are the same bytes (the
// text of a reply as it came reads back as the same body too). ts: the
// time's JSON text.
QByteArray entryText(const QByteArray& bodyText, const QByteArray& ts) {
    QByteArray entry;
    entry.reserve(bodyText.size() + ts.size() + 32);
    entry.append("{\"__pc\":1,\"data\":").append(bodyText.isEmpty() ? QByteArray("null") : bodyText);
    entry.append(",\"ts\":").append(ts).append('}');
    return entry;
}

}  // namespace persistentcache_detail

namespace pcache = persistentcache_detail;

// The writer thread and what it has still to write. Everything but the box's
// transactions is under `mutex`; `commit` is held while a write is committed.
struct PersistentCache::Writer {
    // An entry's text waiting to be written: its body text and "ts".
    struct Waiting {
        quint64 serial = 0;
        QByteArray body;
        QByteArray ts;
    };
    struct Job {
        quint64 serial = 0;
        quint64 generation = 0;
        std::shared_ptr<core::Box> box;
        QString entryKey;  // empty: no entry
        QString syncKey;   // empty: no stamp
        QByteArray stamp;
    };

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::mutex commit;
    std::deque<Job> jobs;
    QHash<QString, Waiting> waiting;
    quint64 serial = 0;
    // Raised by clearAll: the jobs of an older one are dropped.
    quint64 generation = 0;
    // The entry whose write is being committed (empty: none).
    QString committing;
    bool busy = false;
    bool held = false;
    bool stopping = false;
    std::thread thread;

    ~Writer() {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || (!held && !jobs.empty()); });
                if (jobs.empty()) return;  // stopping, and every job done
                job = std::move(jobs.front());
                jobs.pop_front();
                busy = true;
            }
            const std::lock_guard committed(commit);
            std::optional<Waiting> entry;
            bool stamp = false;
            {
                const std::lock_guard lock(mutex);
                if (job.generation == generation) {
                    // A later write of the entry, a direct write or a removal took it back.
                    const auto it = waiting.constFind(job.entryKey);
                    if (!job.entryKey.isEmpty() && it != waiting.cend() && it->serial == job.serial) {
                        entry = *it;
                        committing = job.entryKey;
                    }
                    stamp = !job.syncKey.isEmpty();
                }
            }
            try {
                // Entry and stamp in one transaction: one commit, one disk sync.
                QList<QPair<QString, QByteArray>> puts;
                if (entry) puts.append({job.entryKey, pcache::entryText(entry->body, entry->ts)});
                if (stamp) puts.append({job.syncKey, job.stamp});
                if (!puts.isEmpty()) job.box->putAllRaw(puts);
            } catch (const std::exception&) {
                // Logged by the store; a cache write never fails towards its caller.
            }
            {
                const std::lock_guard lock(mutex);
                const auto it = waiting.constFind(job.entryKey);
                if (!job.entryKey.isEmpty() && it != waiting.cend() && it->serial == job.serial) waiting.erase(it);
                committing.clear();
                busy = false;
            }
            idle.notify_all();
        }
    }
};

PersistentCache& PersistentCache::instance() {
    static PersistentCache cache(core::BoxStore::instance());
    return cache;
}

PersistentCache::PersistentCache(core::BoxStore& store, core::Clock* clock)
    : m_store(store), m_clock(clock), m_writer(std::make_unique<Writer>()) {}

// The writer finishes the writes still waiting before it ends.
PersistentCache::~PersistentCache() = default;

QString PersistentCache::entryKey(const CacheScope& scope, const QString& path) {
    return pcache::scopedKey(pcache::kEntryPrefix, scope, path);
}

QString PersistentCache::syncKey(const CacheScope& scope, const QString& path) {
    return pcache::scopedKey(pcache::kSyncPrefix, scope, path);
}

bool PersistentCache::_isCacheable(const QString& path) {
    return pcache::cacheablePaths().contains(path) || path.startsWith(QLatin1String("community_feed:"));
}

bool PersistentCache::supportsIncremental(const QString& path) {
    return path == QLatin1String("/api/notifications") || path == QLatin1String("/api/messages/conversations") ||
           path == QLatin1String("/api/community/feed");
}

QString PersistentCache::timestampText(qint64 msSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
}

qint64 PersistentCache::nowMs() const { return (m_clock ? *m_clock : core::Clock::instance()).nowMs(); }

core::Box& PersistentCache::box() {
    if (m_box && m_box->isOpen()) return *m_box;
    m_box.reset();
    try {
        m_box = m_store.open(kBoxName, pcache::kTag);
    } catch (const core::BoxStoreError& e) {
        if (!e.isCorruption()) throw;
        core::logLine(pcache::kTag + QStringLiteral(" response cache unreadable, starting it afresh"));
        m_store.deleteBox(kBoxName);
        m_box = m_store.open(kBoxName, pcache::kTag);
    }
    return *m_box;
}

QJsonValue PersistentCache::storableBody(const QString& path, const QJsonValue& body) {
    const auto it = pcache::withheldFields().constFind(path);
    if (it == pcache::withheldFields().constEnd()) return body;
    QJsonValue out = body;
    for (const QStringList& keys : *it) out = pcache::withoutField(out, keys, 0);
    return out;
}

bool PersistentCache::keepsBodyAsSent(const QString& path) { return !pcache::withheldFields().contains(path); }

void PersistentCache::writeNow(const CacheScope& scope, const QString& path, const QJsonValue& body) {
    if (!_isCacheable(path)) return;
    writeTextNow(scope, path, storedBodyText(path, body));
}

QByteArray PersistentCache::storedBodyText(const QString& path, const QJsonValue& body) {
    return json::compact(storableBody(path, body));
}

void PersistentCache::writeTextNow(const CacheScope& scope, const QString& path, const QByteArray& bodyText) {
    if (!_isCacheable(path)) return;
    try {
        const QString key = entryKey(scope, path);
        const QByteArray ts = json::compact(QJsonValue(timestampText(nowMs())));
        takeBackWaiting(key);
        box().putRaw(key, pcache::entryText(bodyText, ts));
    } catch (const std::exception&) {
        // Logged by the store; a cache write never fails towards its caller.
    }
}

void PersistentCache::writeLater(const CacheScope& scope, const QString& path, std::optional<QByteArray> bodyText,
                                 bool stamp) {
    const bool entry = bodyText && _isCacheable(path);
    if (!entry && !stamp) return;
    Writer::Job job;
    try {
        box();
        job.box = m_box;
    } catch (const std::exception&) {
        return;  // logged by the store
    }
    const QByteArray ts = json::compact(QJsonValue(timestampText(nowMs())));
    Writer& w = *m_writer;
    {
        const std::lock_guard lock(w.mutex);
        job.serial = ++w.serial;
        job.generation = w.generation;
        if (entry) {
            job.entryKey = entryKey(scope, path);
            w.waiting.insert(job.entryKey, Writer::Waiting{job.serial, std::move(*bodyText), ts});
        }
        if (stamp) {
            job.syncKey = syncKey(scope, path);
            job.stamp = ts;
        }
        w.jobs.push_back(std::move(job));
        if (!w.thread.joinable()) w.thread = std::thread([&w] { w.run(); });
    }
    w.wake.notify_one();
}

void PersistentCache::writeSoon(const CacheScope& scope, const QString& path, const QJsonValue& body) {
    if (!_isCacheable(path)) return;
    writeLater(scope, path, storedBodyText(path, body), false);
}

bool PersistentCache::waitForWrites(int msecs) {
    Writer& w = *m_writer;
    std::unique_lock lock(w.mutex);
    return w.idle.wait_for(lock, std::chrono::milliseconds(msecs), [&w] { return w.jobs.empty() && !w.busy; });
}

void PersistentCache::holdWrites(bool held) {
    {
        const std::lock_guard lock(m_writer->mutex);
        m_writer->held = held;
    }
    m_writer->wake.notify_all();
}

bool PersistentCache::hasWritesUnderWay() const {
    const std::lock_guard lock(m_writer->mutex);
    return !m_writer->jobs.empty() || m_writer->busy;
}

std::optional<QByteArray> PersistentCache::waitingEntry(const QString& key) const {
    Writer::Waiting entry;
    {
        const std::lock_guard lock(m_writer->mutex);
        const auto it = m_writer->waiting.constFind(key);
        if (it == m_writer->waiting.cend()) return std::nullopt;
        entry = *it;  // shares the texts
    }
    return pcache::entryText(entry.body, entry.ts);
}

void PersistentCache::takeBackWaiting(const QString& key) {
    Writer& w = *m_writer;
    bool committing = false;
    {
        const std::lock_guard lock(w.mutex);
        w.waiting.remove(key);
        committing = w.committing == key;
    }
    // What the writer commits now was handed over before: it goes first.
    if (committing) {
        const std::lock_guard committed(w.commit);
    }
}

void PersistentCache::markSyncedNow(const CacheScope& scope, const QString& path) {
    try {
        box().put(syncKey(scope, path), timestampText(nowMs()));
    } catch (const std::exception&) {
    }
}

std::optional<QJsonValue> PersistentCache::readNow(const QString& path,
                                                   std::optional<std::chrono::milliseconds> maxAge) {
    try {
        const QString key = entryKey(m_scope, path);
        core::Box& b = box();
        std::optional<QByteArray> raw = waitingEntry(key);
        if (!raw) raw = b.getRaw(key);
        if (!raw) return std::nullopt;
        const auto value = json::parse(*raw);
        if (!value) {
            core::logLine(pcache::kTag + QStringLiteral(" cached body of ") + path +
                          QStringLiteral(" is not JSON, dropped"));
            takeBackWaiting(key);
            b.remove(key);
            return std::nullopt;
        }
        if (!pcache::isWrappedEntry(*value)) {
            // A bare body: as it is without a maximum age, none (and kept) with one.
            if (maxAge) return std::nullopt;
            return value;
        }
        const QJsonObject entry = value->toObject();
        if (!maxAge) return pcache::bodyOfEntry(entry);
        const QJsonValue ts = entry.value(QLatin1String("ts"));
        const auto written = ts.isString() ? parseServerTime(ts.toString()) : std::nullopt;
        if (written && nowMs() - written->toMSecsSinceEpoch() <= maxAge->count()) return pcache::bodyOfEntry(entry);
        takeBackWaiting(key);
        b.remove(key);
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QByteArray> PersistentCache::storedText(const QString& path) {
    try {
        const QString key = entryKey(m_scope, path);
        if (std::optional<QByteArray> waiting = waitingEntry(key)) return waiting;
        return box().getRaw(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QJsonValue> PersistentCache::bodyOfStoredText(const QByteArray& text) {
    const auto value = json::parse(text);
    if (!value) return std::nullopt;
    if (!pcache::isWrappedEntry(*value)) return value;
    return pcache::bodyOfEntry(value->toObject());
}

QCoro::Task<void> PersistentCache::write(QString path, QJsonValue body) {
    writeNow(m_scope, path, body);
    co_return;
}

QCoro::Task<void> PersistentCache::write(CacheScope scope, QString path, QJsonValue body) {
    writeNow(scope, path, body);
    co_return;
}

QCoro::Task<std::optional<QJsonValue>> PersistentCache::read(QString path,
                                                            std::optional<std::chrono::milliseconds> maxAge) {
    co_return readNow(path, maxAge);
}

QCoro::Task<void> PersistentCache::remove(QString path) {
    try {
        const QString key = entryKey(m_scope, path);
        takeBackWaiting(key);
        box().remove(key);
    } catch (const std::exception&) {
    }
    co_return;
}

QCoro::Task<void> PersistentCache::markSynced(QString path) {
    markSyncedNow(m_scope, path);
    co_return;
}

QCoro::Task<void> PersistentCache::markSynced(CacheScope scope, QString path) {
    markSyncedNow(scope, path);
    co_return;
}

void PersistentCache::setEntryCheck(const QString& path, EntryCheck check) {
    pcache::entryRules().insert(path, pcache::EntryRule{std::move(check), {}});
}

void PersistentCache::setEntryReader(const QString& path, EntryReader read) {
    pcache::entryRules().insert(path, pcache::EntryRule{{}, std::move(read)});
}

bool PersistentCache::passesEntryCheck(const QString& path, const QJsonValue& body) {
    return readEntry(entryReaderOf(path), body).has_value();
}

PersistentCache::EntryCheck PersistentCache::entryCheckOf(const QString& path) {
    const pcache::EntryRule rule = pcache::entryRules().value(path);
    if (rule.check || !rule.read) return rule.check;
    return [read = rule.read](const QJsonValue& body) { return readEntry(read, body).has_value(); };
}

PersistentCache::EntryReader PersistentCache::entryReaderOf(const QString& path) {
    const pcache::EntryRule rule = pcache::entryRules().value(path);
    if (rule.read || !rule.check) return rule.read;
    return [check = rule.check](const QJsonValue& body) -> std::any {
        if (!check(body)) throw pcache::CheckFailed{};
        return std::any();
    };
}

std::optional<std::any> PersistentCache::readEntry(const EntryReader& read, const QJsonValue& body) {
    if (!read) return std::any();
    try {
        return read(body);
    } catch (...) {
        return std::nullopt;
    }
}

bool PersistentCache::passes(const EntryCheck& check, const QJsonValue& body) {
    if (!check) return true;
    try {
        return check(body);
    } catch (...) {
        return false;
    }
}

QCoro::Task<void> PersistentCache::clearAll() {
    ++m_generation;
    {
        // The writes waiting are dropped; one being committed is waited for (the box is emptied after it).
        const std::lock_guard lock(m_writer->mutex);
        ++m_writer->generation;
        m_writer->waiting.clear();
    }
    QFuture<void> removal;
    {
        const std::lock_guard committed(m_writer->commit);
        // Gone here at once for every reader; the store's writer thread commits
        // the removal (the writer's next write of the box waits for it).
        removal = box().removeWithPrefixesLater({pcache::kEntryPrefix, pcache::kSyncPrefix});
    }
    // Ends once it is committed, without holding the thread; a failed removal is raised.
    co_await removal;
}
