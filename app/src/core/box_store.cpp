#include "core/box_store.h"

#include "core/disk_writer_thread.h"
#include "core/private_files.h"

#include "core/json.h"
#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonValue>
#include <QMutex>
#include <QPromise>
#include <QStandardPaths>
#include <lmdb.h>
#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#include <unistd.h>
#endif
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

namespace core {

// ---------------------------------------------------------------- errors

BoxStoreError::BoxStoreError(QString box, int code, QString detail)
    : std::runtime_error(QString(QStringLiteral("box ") + box + QStringLiteral(": ") + detail).toStdString()),
      m_box(std::move(box)),
      m_code(code),
      m_detail(std::move(detail)) {}

QString BoxStoreError::message() const { return QStringLiteral("box ") + m_box + QStringLiteral(": ") + m_detail; }

bool BoxStoreError::isCorruption() const {
    switch (m_code) {
    case MDB_INVALID:
    case MDB_CORRUPTED:
    case MDB_PAGE_NOTFOUND:
    case MDB_VERSION_MISMATCH:
    case MDB_PANIC:
    case MDB_INCOMPATIBLE:
    case MDB_BAD_TXN: return true;
    default: return false;
    }
}

namespace boxdetail {

// Logs the failure with the box's tag and raises it.
[[noreturn]] void raiseBoxError(const QString& box, const QString& tag, int code, const QString& what) {
    BoxStoreError error(box, code, what);
    core::logLine(tag + QStringLiteral(" ") + error.message());
    throw error;
}

QString mdbText(int rc) { return QString::fromLocal8Bit(mdb_strerror(rc)); }

struct RawEntry {
    QByteArray key;
    QByteArray value;
};

struct Op {
    enum class Kind { put, remove, removePrefix, clear, append, reserve };
    Kind kind;
    QByteArray key;
    QByteArray value;
    // A put's value still to be written out as its text (Box::putAllLater:
    // on the thread that commits it, not on the one that hands it over).
    std::optional<QJsonValue> json = std::nullopt;
};

// The values still to be written out, written out.
void writeOutValues(std::vector<Op>& ops) {
    for (Op& op : ops)
        if (op.json) {
            op.value = json::compact(*op.json);
            op.json.reset();
        }
}

struct WriteResult {
    qsizetype removed = 0;
    QByteArray sequenceKey;  // append, reserve
};

const QByteArray kMaxSequenceKey = QByteArray(20, '9');

std::optional<quint64> sequenceOf(const QByteArray& key) {
    if (key.size() < 20) return std::nullopt;
    for (int i = 0; i < 20; ++i)
        if (key.at(i) < '0' || key.at(i) > '9') return std::nullopt;
    if (key.size() > 20 && key.at(20) >= '0' && key.at(20) <= '9') return std::nullopt;
    bool ok = false;
    const quint64 n = key.left(20).toULongLong(&ok);
    return ok ? std::optional<quint64>(n) : std::nullopt;
}

QByteArray sequenceBytes(quint64 n) { return QByteArray::number(n).rightJustified(20, '0'); }

class Backend {
public:
    Backend(QString name, QString tag) : m_name(std::move(name)), m_tag(std::move(tag)) {}
    virtual ~Backend() = default;

    virtual bool durable() const = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    virtual std::optional<QByteArray> get(const QByteArray& key) = 0;
    virtual WriteResult write(const std::vector<Op>& ops) = 0;
    virtual qsizetype count() = 0;
    virtual std::vector<RawEntry> scan(bool withValues) = 0;
    // The up to `limit` greatest keys starting with prefix and below `before`
    // (empty: no bound), greatest first.
    virtual std::vector<QByteArray> keysBefore(const QByteArray& prefix, const QByteArray& before, qsizetype limit) = 0;
    // A write committed on the store's writer thread (Box::clearLater,
    // Box::putAllLater); an in-memory box makes it at once. The future
    // finishes when it is committed, with the failure as its exception.
    virtual QFuture<void> writeLater(std::vector<Op> ops) {
        QPromise<void> promise;
        promise.start();
        try {
            writeOutValues(ops);
            write(ops);
        } catch (...) {
            promise.setException(std::current_exception());
        }
        promise.finish();
        return promise.future();
    }

    const QString& name() const { return m_name; }
    const QString& tag() const { return m_tag; }
    [[noreturn]] void fail(int code, const QString& what) const { raiseBoxError(m_name, m_tag, code, what); }
    void requireOpen() const {
        if (!isOpen()) fail(0, QStringLiteral("the box is closed"));
    }

protected:
    QString m_name;
    QString m_tag;
};

// ------------------------------------------------------------ in memory

class MemoryBackend final : public Backend {
public:
    using Backend::Backend;
    bool durable() const override { return false; }
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }

    std::optional<QByteArray> get(const QByteArray& key) override {
        requireOpen();
        auto it = m_data.find(key);
        if (it == m_data.end()) return std::nullopt;
        return it->second;
    }

    WriteResult write(const std::vector<Op>& ops) override {
        requireOpen();
        for (const Op& op : ops)
            if ((op.kind == Op::Kind::put || op.kind == Op::Kind::remove) && op.key.isEmpty())
                fail(MDB_BAD_VALSIZE, QStringLiteral("write failed: ") + mdbText(MDB_BAD_VALSIZE));
        WriteResult result;
        for (const Op& op : ops) {
            switch (op.kind) {
            case Op::Kind::put: m_data[op.key] = op.value; break;
            case Op::Kind::remove: result.removed += qsizetype(m_data.erase(op.key)); break;
            case Op::Kind::removePrefix:
                for (auto it = m_data.lower_bound(op.key); it != m_data.end() && it->first.startsWith(op.key);) {
                    it = m_data.erase(it);
                    ++result.removed;
                }
                break;
            case Op::Kind::clear: m_data.clear(); break;
            case Op::Kind::append:
            case Op::Kind::reserve: {
                quint64 next = m_counter;
                for (auto it = m_data.rbegin(); it != m_data.rend(); ++it)
                    if (auto n = sequenceOf(it->first)) {
                        next = std::max(next, *n + 1);
                        break;
                    }
                next = std::max<quint64>(next, 1);
                result.sequenceKey = sequenceBytes(next);
                if (op.kind == Op::Kind::append) m_data[result.sequenceKey] = op.value;
                m_counter = next + 1;
                break;
            }
            }
        }
        return result;
    }

    qsizetype count() override {
        requireOpen();
        return qsizetype(m_data.size());
    }

    std::vector<RawEntry> scan(bool withValues) override {
        requireOpen();
        std::vector<RawEntry> out;
        out.reserve(m_data.size());
        for (const auto& [k, v] : m_data) out.push_back({k, withValues ? v : QByteArray()});
        return out;
    }

    std::vector<QByteArray> keysBefore(const QByteArray& prefix, const QByteArray& before, qsizetype limit) override {
        requireOpen();
        std::vector<QByteArray> out;
        auto it = before.isEmpty() ? m_data.upper_bound(prefix + QByteArray(1, char(0xFF))) : m_data.lower_bound(before);
        while (qsizetype(out.size()) < limit && it != m_data.begin()) {
            --it;
            if (!it->first.startsWith(prefix)) break;
            out.push_back(it->first);
        }
        return out;
    }

private:
    std::map<QByteArray, QByteArray> m_data;
    quint64 m_counter = 1;
    bool m_open = true;
};

// ------------------------------------------------------- commit watch

std::mutex& commitWatchMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const QString&)>& commitWatch() {
    static std::function<void(const QString&)> watch;
    return watch;
}

std::function<int(const QString&)>& commitRefusal() {
    static std::function<int(const QString&)> refusal;
    return refusal;
}

int refusedCommit(const QString& box) {
    std::function<int(const QString&)> refusal;
    {
        const std::lock_guard lock(commitWatchMutex());
        refusal = commitRefusal();
    }
    return refusal ? refusal(box) : 0;
}

void noteCommit(const QString& box) {
    std::function<void(const QString&)> watch;
    {
        const std::lock_guard lock(commitWatchMutex());
        watch = commitWatch();
    }
    if (watch) watch(box);
}

// ------------------------------------------------------ the writer thread

// The store's writer thread: the writes handed over (Box::clearLater,
// Box::putAllLater) are committed one after another, in the order they were
// handed over, each with its disk sync; the thread that handed them over goes
// on at once. Made on first use and ended (after the writes still waiting)
// before the store's other statics.
core::DiskWriterThread& laterWriter() {
    static core::DiskWriterThread writer;
    return writer;
}

// ----------------------------------------------------------------- LMDB

MDB_val mdbVal(const QByteArray& b) { return MDB_val{size_t(b.size()), const_cast<char*>(b.constData())}; }
QByteArray fromVal(const MDB_val& v) { return QByteArray(static_cast<const char*>(v.mv_data), qsizetype(v.mv_size)); }

// A value from this size on gives the pages of the map it was read from
// back once it is copied out: the file is mapped read-only, so its pages
// would otherwise stay resident in the process for the rest of the day (a
// large gym's stored CRM bundle: 8 MB), although the page cache keeps them
// and a later read maps them again.
constexpr size_t kGiveMapBackFrom = 256 * 1024;

void giveMapPagesBack(const MDB_val& v) {
#if defined(Q_OS_UNIX)
    if (v.mv_size < kGiveMapBackFrom) return;
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (uintptr_t(v.mv_data) + page - 1) / page * page;
    const uintptr_t to = (uintptr_t(v.mv_data) + v.mv_size) / page * page;
    // Only the pages wholly inside the value: its neighbours' stay as they are.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    Q_UNUSED(v);
#endif
}

// The value copied out of the map (see giveMapPagesBack).
QByteArray valueOutOfMap(const MDB_val& v) {
    QByteArray out = fromVal(v);
    giveMapPagesBack(v);
    return out;
}

const QByteArray kSeqMetaKey = QByteArrayLiteral("seq");

class LmdbBackend final : public Backend, public std::enable_shared_from_this<LmdbBackend> {
public:
    LmdbBackend(QString name, QString tag, QString path) : Backend(std::move(name), std::move(tag)), m_path(std::move(path)) {}
    ~LmdbBackend() override { close(); }

    const QString& path() const { return m_path; }
    bool durable() const override { return true; }
    bool isOpen() const override { return m_env.load(std::memory_order_acquire) != nullptr; }

    // Waits for the transactions of other threads: the environment is never
    // closed under one of them.
    void close() override {
        // The writes handed to the writer thread go first: a clear left out
        // would show the old records again when the box is opened anew.
        settleForWrite();
        const std::unique_lock lock(m_guard);
        if (MDB_env* env = m_env.exchange(nullptr)) mdb_env_close(env);
    }

    void open(qint64 mapSize) {
        if (!makePrivateFolder(m_path)) fail(0, QStringLiteral("open failed: cannot create ") + m_path);
        MDB_env* env = nullptr;
        int rc = mdb_env_create(&env);
        if (rc != 0) fail(rc, QStringLiteral("open failed: ") + mdbText(rc));
        m_env = env;
        rc = mdb_env_set_maxdbs(m_env, 2);
        if (rc == 0) rc = mdb_env_set_mapsize(m_env, size_t(mapSize));
        // MDB_NOTLS: read transactions are not tied to the thread (tasks resume anywhere on the UI thread).
        if (rc == 0) rc = mdb_env_open(m_env, QFile::encodeName(m_path).constData(), MDB_NOTLS, 0600);
        // Files an older run made with a wider mode are narrowed too.
        if (rc == 0) {
            makePrivateFile(m_path + QStringLiteral("/data.mdb"));
            makePrivateFile(m_path + QStringLiteral("/lock.mdb"));
        }
        if (rc != 0) {
            close();
            fail(rc, QStringLiteral("open failed: ") + mdbText(rc));
        }
        // A file shorter than its own header says (a half-written copy, a
        // truncated disk image) would fault on the first read of a missing page.
        MDB_envinfo info{};
        MDB_stat st{};
        mdb_env_info(m_env, &info);
        mdb_env_stat(m_env, &st);
        const qint64 needed = (qint64(info.me_last_pgno) + 1) * qint64(st.ms_psize);
        const qint64 actual = QFileInfo(m_path + QStringLiteral("/data.mdb")).size();
        if (actual < needed) {
            close();
            fail(MDB_CORRUPTED,
                 QStringLiteral("open failed: data file is truncated (%1 of %2 bytes)").arg(actual).arg(needed));
        }
        try {
            // A new box's first transaction only creates its two empty
            // tables: it need not wait for the disk (losing it in a crash
            // loses nothing, the next open creates them again), and the next
            // synced write flushes it anyway.
            const bool brandNew = info.me_last_txnid == 0;
            if (brandNew) mdb_env_set_flags(m_env, MDB_NOSYNC, 1);
            writeTxn(QStringLiteral("open"), [this](MDB_txn* txn, WriteResult&) {
                int r = mdb_dbi_open(txn, "records", MDB_CREATE, &m_records);
                if (r == 0) r = mdb_dbi_open(txn, "meta", MDB_CREATE, &m_meta);
                return r;
            });
            if (brandNew) mdb_env_set_flags(m_env, MDB_NOSYNC, 0);
            // Touch both ends of the tree so that a damaged root shows now, not in a later read.
            readTxn(QStringLiteral("open"), [this](MDB_txn* txn) {
                MDB_cursor* cur = nullptr;
                int r = mdb_cursor_open(txn, m_records, &cur);
                if (r != 0) return r;
                MDB_val k, v;
                r = mdb_cursor_get(cur, &k, &v, MDB_FIRST);
                if (r == 0) r = mdb_cursor_get(cur, &k, &v, MDB_LAST);
                mdb_cursor_close(cur);
                return r == MDB_NOTFOUND ? 0 : r;
            });
        } catch (const BoxStoreError&) {
            close();
            throw;
        }
    }

    std::optional<QByteArray> get(const QByteArray& key) override {
        if (key.isEmpty()) return std::nullopt;
        if (isRemoved(settleForRead(), key)) return std::nullopt;
        std::optional<QByteArray> out;
        readTxn(QStringLiteral("read"), [&](MDB_txn* txn) {
            MDB_val k = mdbVal(key), v;
            const int r = mdb_get(txn, m_records, &k, &v);
            if (r == 0) out = valueOutOfMap(v);
            return r == MDB_NOTFOUND ? 0 : r;
        });
        return out;
    }

    WriteResult write(const std::vector<Op>& ops) override {
        settleForWrite();
        return commitOps(ops);
    }

    QFuture<void> writeLater(std::vector<Op> ops) override {
        Pending pending;
        pending.removesOnly = !ops.empty();
        for (const Op& op : ops) {
            if (op.kind == Op::Kind::clear) pending.prefixes.append(QByteArray());
            else if (op.kind == Op::Kind::removePrefix) pending.prefixes.append(op.key);
            else pending.removesOnly = false;
        }
        const bool clears = ops.size() == 1 && ops.front().kind == Op::Kind::clear;
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        {
            const std::lock_guard lock(m_laterMutex);
            // Nothing to empty: no commit at all (the box is read as it is, empty).
            if (clears && m_later.empty() && m_failedPrefixes.isEmpty() && rawCount() == 0) {
                promise->finish();
                return promise->future();
            }
            m_later.push_back(std::move(pending));
        }
        QFuture<void> done = promise->future();
        laterWriter().add([self = shared_from_this(), ops = std::move(ops), promise]() mutable {
            writeOutValues(ops);
            self->commitLater(ops, *promise);
        });
        return done;
    }

    qsizetype count() override {
        const QList<QByteArray> removed = settleForRead();
        if (removed.isEmpty()) return rawCount();
        if (removed.contains(QByteArray())) return 0;
        return qsizetype(scan(false).size());
    }

    std::vector<RawEntry> scan(bool withValues) override {
        std::vector<RawEntry> out;
        const QList<QByteArray> removed = settleForRead();
        if (removed.contains(QByteArray())) return out;
        readTxn(QStringLiteral("scan"), [&](MDB_txn* txn) {
            out.clear();
            MDB_cursor* cur = nullptr;
            int r = mdb_cursor_open(txn, m_records, &cur);
            if (r != 0) return r;
            MDB_val k, v;
            for (r = mdb_cursor_get(cur, &k, &v, MDB_FIRST); r == 0; r = mdb_cursor_get(cur, &k, &v, MDB_NEXT)) {
                QByteArray key = fromVal(k);
                if (!isRemoved(removed, key)) out.push_back({std::move(key), withValues ? valueOutOfMap(v) : QByteArray()});
            }
            mdb_cursor_close(cur);
            return r == MDB_NOTFOUND ? 0 : r;
        });
        return out;
    }

private:
    // A write handed to the writer thread and not committed yet: whether it
    // only removes (a clear, removals by prefix), and the prefixes it
    // removes (a clear: the empty one).
    struct Pending {
        bool removesOnly = false;
        QList<QByteArray> prefixes;
    };

    static bool isRemoved(const QList<QByteArray>& prefixes, const QByteArray& key) {
        for (const QByteArray& p : prefixes)
            if (key.startsWith(p)) return true;
        return false;
    }

    // Before a read: while the writes of this box handed over and not
    // committed yet only remove, the read answers as the box will be once
    // they are, without waiting (the prefixes returned are left out of what
    // it reads); while another write waits, the read waits for it. The
    // prefixes of removals that failed stay left out until a write of the
    // box removes them (the next one does, first, in its own transaction).
    QList<QByteArray> settleForRead() {
        std::unique_lock lock(m_laterMutex);
        const bool removesOnly =
            std::all_of(m_later.begin(), m_later.end(), [](const Pending& p) { return p.removesOnly; });
        if (!removesOnly) m_laterDone.wait(lock, [this] { return m_later.empty(); });
        QList<QByteArray> removed = m_failedPrefixes;
        for (const Pending& p : m_later) removed.append(p.prefixes);
        return removed;
    }

    // Before a write: the writes handed over before it go first.
    void settleForWrite() {
        std::unique_lock lock(m_laterMutex);
        m_laterDone.wait(lock, [this] { return m_later.empty(); });
    }

    void commitLater(const std::vector<Op>& ops, QPromise<void>& promise) {
        std::exception_ptr failure;
        try {
            commitOps(ops);
        } catch (...) {
            // Logged by the store (a BoxStoreError); the caller learns it
            // from the future, if it awaits it.
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(m_laterMutex);
            if (failure) m_failedPrefixes.append(m_later.front().prefixes);
            m_later.pop_front();
        }
        m_laterDone.notify_all();
        if (failure) promise.setException(failure);
        promise.finish();
    }

    // One transaction of the ops, after the removals that failed before, if some did.
    WriteResult commitOps(const std::vector<Op>& ops) {
        QList<QByteArray> failed;
        {
            const std::lock_guard lock(m_laterMutex);
            failed = m_failedPrefixes;
        }
        WriteResult written = writeTxn(QStringLiteral("write"), [&](MDB_txn* txn, WriteResult& result) {
            WriteResult ignored;
            for (const QByteArray& prefix : std::as_const(failed)) {
                const int r = prefix.isEmpty() ? mdb_drop(txn, m_records, 0)
                                               : apply(txn, Op{Op::Kind::removePrefix, prefix, {}}, ignored);
                if (r != 0) return r;
            }
            for (const Op& op : ops) {
                const int r = apply(txn, op, result);
                if (r != 0) return r;
            }
            return 0;
        });
        if (!failed.isEmpty()) {
            const std::lock_guard lock(m_laterMutex);
            m_failedPrefixes.erase(m_failedPrefixes.begin(), m_failedPrefixes.begin() + failed.size());
        }
        return written;
    }

    qsizetype rawCount() {
        qsizetype n = 0;
        readTxn(QStringLiteral("count"), [&](MDB_txn* txn) {
            MDB_stat st{};
            const int r = mdb_stat(txn, m_records, &st);
            n = qsizetype(st.ms_entries);
            return r;
        });
        return n;
    }

public:
    std::vector<QByteArray> keysBefore(const QByteArray& prefix, const QByteArray& before, qsizetype limit) override {
        std::vector<QByteArray> out;
        if (limit <= 0) return out;
        const QList<QByteArray> removed = settleForRead();
        if (removed.contains(QByteArray())) return out;
        readTxn(QStringLiteral("scan"), [&](MDB_txn* txn) {
            out.clear();
            MDB_cursor* cur = nullptr;
            int r = mdb_cursor_open(txn, m_records, &cur);
            if (r != 0) return r;
            // UTF-8 text never holds the byte 0xFF: prefix + 0xFF is above every key with that prefix.
            const QByteArray bound = before.isEmpty() ? prefix + QByteArray(1, char(0xFF)) : before;
            MDB_val k = mdbVal(bound), v;
            r = mdb_cursor_get(cur, &k, &v, MDB_SET_RANGE);
            r = r == 0 ? mdb_cursor_get(cur, &k, &v, MDB_PREV) : r == MDB_NOTFOUND ? mdb_cursor_get(cur, &k, &v, MDB_LAST) : r;
            while (r == 0 && qsizetype(out.size()) < limit) {
                QByteArray key = fromVal(k);
                if (!key.startsWith(prefix)) break;
                if (!isRemoved(removed, key)) out.push_back(std::move(key));
                r = mdb_cursor_get(cur, &k, &v, MDB_PREV);
            }
            mdb_cursor_close(cur);
            return r == MDB_NOTFOUND ? 0 : r;
        });
        return out;
    }

private:
    int apply(MDB_txn* txn, const Op& op, WriteResult& result) {
        switch (op.kind) {
        case Op::Kind::put: {
            MDB_val k = mdbVal(op.key), v = mdbVal(op.value);
            return mdb_put(txn, m_records, &k, &v, 0);
        }
        case Op::Kind::remove: {
            if (op.key.isEmpty()) return 0;
            MDB_val k = mdbVal(op.key);
            const int r = mdb_del(txn, m_records, &k, nullptr);
            if (r == 0) ++result.removed;
            return r == MDB_NOTFOUND ? 0 : r;
        }
        case Op::Kind::clear: return mdb_drop(txn, m_records, 0);
        case Op::Kind::removePrefix: {
            MDB_cursor* cur = nullptr;
            int r = mdb_cursor_open(txn, m_records, &cur);
            if (r != 0) return r;
            MDB_val k = mdbVal(op.key), v;
            r = op.key.isEmpty() ? mdb_cursor_get(cur, &k, &v, MDB_FIRST) : mdb_cursor_get(cur, &k, &v, MDB_SET_RANGE);
            while (r == 0 && fromVal(k).startsWith(op.key)) {
                r = mdb_cursor_del(cur, 0);
                if (r != 0) break;
                ++result.removed;
                // After a delete the cursor stands on the following record; MDB_NEXT yields it.
                r = mdb_cursor_get(cur, &k, &v, MDB_NEXT);
            }
            mdb_cursor_close(cur);
            return r == MDB_NOTFOUND ? 0 : r;
        }
        case Op::Kind::append:
        case Op::Kind::reserve: {
            quint64 next = 1;
            MDB_val mk = mdbVal(kSeqMetaKey), mv;
            int r = mdb_get(txn, m_meta, &mk, &mv);
            if (r == 0) next = std::max<quint64>(next, fromVal(mv).toULongLong());
            else if (r != MDB_NOTFOUND) return r;
            if (auto last = lastSequence(txn, r)) next = std::max(next, *last + 1);
            if (r != 0) return r;
            result.sequenceKey = sequenceBytes(next);
            if (op.kind == Op::Kind::append) {
                MDB_val k = mdbVal(result.sequenceKey), v = mdbVal(op.value);
                r = mdb_put(txn, m_records, &k, &v, 0);
                if (r != 0) return r;
            }
            const QByteArray counter = QByteArray::number(next + 1);
            MDB_val ck = mdbVal(kSeqMetaKey), cv = mdbVal(counter);
            return mdb_put(txn, m_meta, &ck, &cv, 0);
        }
        }
        return 0;
    }

    // The greatest sequence key stored (rc: 0 or an LMDB error).
    std::optional<quint64> lastSequence(MDB_txn* txn, int& rc) {
        rc = 0;
        MDB_cursor* cur = nullptr;
        rc = mdb_cursor_open(txn, m_records, &cur);
        if (rc != 0) return std::nullopt;
        MDB_val k = mdbVal(kMaxSequenceKey), v;
        int r = mdb_cursor_get(cur, &k, &v, MDB_SET_RANGE);
        std::optional<quint64> found;
        // Walk back from the first key above the greatest possible sequence key.
        if (r == 0 && fromVal(k) == kMaxSequenceKey) found = sequenceOf(fromVal(k));
        else {
            r = r == 0 ? mdb_cursor_get(cur, &k, &v, MDB_PREV) : mdb_cursor_get(cur, &k, &v, MDB_LAST);
            for (int steps = 0; r == 0 && steps < 64 && !found; ++steps) {
                found = sequenceOf(fromVal(k));
                if (!found) r = mdb_cursor_get(cur, &k, &v, MDB_PREV);
            }
        }
        mdb_cursor_close(cur);
        if (r != 0 && r != MDB_NOTFOUND) rc = r;
        return found;
    }

    // A box may be used from two threads (the response cache writes on a
    // thread of its own): LMDB runs their transactions side by side (MDB_NOTLS;
    // one write transaction at a time), and m_guard keeps what LMDB allows only
    // while no transaction of the process runs (closing, changing the map's
    // size) away from them: each transaction holds it shared, those hold it alone.
    template <typename F>
    void readTxn(const QString& what, F&& body) {
        for (int attempt = 0;; ++attempt) {
            int rc = 0;
            {
                const std::shared_lock lock(m_guard);
                requireOpen();
                MDB_txn* txn = nullptr;
                rc = mdb_txn_begin(m_env, nullptr, MDB_RDONLY, &txn);
                if (rc == 0) {
                    rc = body(txn);
                    mdb_txn_abort(txn);
                }
            }
            if (rc == MDB_MAP_RESIZED && attempt == 0) {
                adoptMapSize();
                continue;
            }
            if (rc != 0) fail(rc, what + QStringLiteral(" failed: ") + mdbText(rc));
            return;
        }
    }

    // One write transaction; a full map is doubled and the whole transaction
    // tried once more. The response cache's thread writes beside the UI
    // thread, so the map may be full because the other's writes filled it:
    // where the other grew it since, this one tries again in the grown map;
    // where the other committed since this one's last try, this one may
    // double it again. A write that alone needs more than twice the map fails
    // once it has doubled it (no other commit came between its tries).
    template <typename F>
    WriteResult writeTxn(const QString& what, F&& body) {
        bool grewIt = false;
        size_t lastFullTxn = 0;
        for (int attempt = 0;; ++attempt) {
            WriteResult result;
            int rc = 0;
            MDB_envinfo full{};
            {
                const std::shared_lock lock(m_guard);
                requireOpen();
                MDB_txn* txn = nullptr;
                rc = mdb_txn_begin(m_env, nullptr, 0, &txn);
                if (rc == 0) {
                    rc = body(txn, result);
                    if (rc == 0 && (rc = refusedCommit(m_name)) != 0) mdb_txn_abort(txn);
                    else if (rc == 0) rc = mdb_txn_commit(txn);  // frees txn, also on failure
                    else mdb_txn_abort(txn);
                    if (rc == 0) noteCommit(m_name);
                }
                if (rc == MDB_MAP_FULL) mdb_env_info(m_env, &full);
            }
            // Each try again follows a growth of the map (or a size adopted
            // from another process): the bound only keeps a fault from looping.
            const bool mayTryAgain = attempt < kMapTries;
            if (mayTryAgain && rc == MDB_MAP_RESIZED && attempt == 0) {
                adoptMapSize();
                continue;
            }
            if (mayTryAgain && rc == MDB_MAP_FULL) {
                const bool othersCommitted = grewIt && full.me_last_txnid != lastFullTxn;
                lastFullTxn = full.me_last_txnid;
                const MapGrowth g = growFullMap(full.me_mapsize, !grewIt || othersCommitted);
                if (g == MapGrowth::GrownByAnother) continue;
                if (g == MapGrowth::Grown) {
                    grewIt = true;
                    core::logLine(m_tag + QStringLiteral(" box ") + m_name + QStringLiteral(": map full, grown to ") +
                                  QString::number(qulonglong(full.me_mapsize * 2)) + QStringLiteral(" bytes"));
                    continue;
                }
            }
            if (rc != 0) fail(rc, what + QStringLiteral(" failed: ") + mdbText(rc));
            return result;
        }
    }

    static constexpr int kMapTries = 8;

    enum class MapGrowth { Grown, GrownByAnother, NotGrown };

    // A write found the map full at `fullAt` bytes: where another thread has
    // grown it since, that is all; else, where `mayGrow`, it is doubled.
    // While no transaction of this process runs.
    MapGrowth growFullMap(size_t fullAt, bool mayGrow) {
        const std::unique_lock lock(m_guard);
        if (!m_env) return MapGrowth::NotGrown;
        MDB_envinfo info{};
        mdb_env_info(m_env, &info);
        if (info.me_mapsize > fullAt) return MapGrowth::GrownByAnother;
        if (!mayGrow || mdb_env_set_mapsize(m_env, fullAt * 2) != 0) return MapGrowth::NotGrown;
        return MapGrowth::Grown;
    }

    // Sets the map's size to the size another process gave it, while no
    // transaction of this process runs.
    int adoptMapSize() {
        const std::unique_lock lock(m_guard);
        if (!m_env) return EINVAL;
        return mdb_env_set_mapsize(m_env, 0);
    }

    std::mutex m_laterMutex;
    std::condition_variable m_laterDone;
    std::deque<Pending> m_later;
    QList<QByteArray> m_failedPrefixes;
    QString m_path;
    std::atomic<MDB_env*> m_env = nullptr;
    mutable std::shared_mutex m_guard;
    MDB_dbi m_records = 0;
    MDB_dbi m_meta = 0;
};

// Environments open in this process, by folder: LMDB must not open one file
// twice in a process, so two stores over one folder share the environment.
std::map<QString, std::weak_ptr<LmdbBackend>>& openEnvironments() {
    static std::map<QString, std::weak_ptr<LmdbBackend>> envs;
    return envs;
}

QString canonicalBoxPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Closes every environment of this process whose folder is path or lies inside it.
void closeEnvironmentsUnder(const QString& path) {
    const QString root = canonicalBoxPath(path);
    auto& envs = openEnvironments();
    for (auto it = envs.begin(); it != envs.end();) {
        const bool inside = it->first == root || it->first.startsWith(root + QLatin1Char('/'));
        if (auto env = it->second.lock(); env && inside) env->close();
        if (inside || it->second.expired()) it = envs.erase(it);
        else ++it;
    }
}

}  // namespace boxdetail

using BoxOp = boxdetail::Op;

// ------------------------------------------------------------------ Box

Box::Box(QString name, QString tag, std::shared_ptr<boxdetail::Backend> backend)
    : m_name(std::move(name)), m_tag(std::move(tag)), m_backend(std::move(backend)) {}

Box::~Box() = default;

std::shared_ptr<Box> Box::inMemory(const QString& name, const QString& logTag) {
    const QString tag = logTag.isEmpty() ? QStringLiteral("[LocalDb]") : logTag;
    return std::shared_ptr<Box>(new Box(name, tag, std::make_shared<boxdetail::MemoryBackend>(name, tag)));
}

bool Box::isDurable() const { return m_backend->durable(); }
bool Box::isOpen() const { return m_backend->isOpen(); }

namespace {
std::atomic<quint64> boxDecodedCount{0};
}

quint64 Box::decodedValues() { return boxDecodedCount.load(std::memory_order_relaxed); }

std::optional<QJsonValue> Box::decode(const QString& key, const QByteArray& bytes) const {
    boxDecodedCount.fetch_add(1, std::memory_order_relaxed);
    auto v = json::parse(bytes);
    if (!v) core::logLine(m_tag + QStringLiteral(" box ") + m_name + QStringLiteral(": value of \"") + key +
                          QStringLiteral("\" is not JSON, ignored"));
    return v;
}

namespace {

// The values of the latest small entries read, by their stored bytes: the
// same bytes read again (a conversation opened again reads the same
// messages) are not parsed again. Keyed by the bytes themselves, so a
// changed entry can never be answered from here.
class BoxDecodedMemo {
public:
    static constexpr qsizetype kLargestEntry = 4096;
    static constexpr qsizetype kEntries = 2048;
    std::optional<QJsonValue> find(const QByteArray& bytes) {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_values.constFind(bytes);
        if (it == m_values.cend()) return std::nullopt;
        return *it;
    }
    void insert(const QByteArray& bytes, const QJsonValue& value) {
        const QMutexLocker lock(&m_mutex);
        if (m_values.size() >= kEntries) m_values.clear();
        m_values.insert(bytes, value);
    }

private:
    QMutex m_mutex;
    QHash<QByteArray, QJsonValue> m_values;
};

BoxDecodedMemo& boxDecodedMemo() {
    static BoxDecodedMemo memo;
    return memo;
}

}  // namespace

std::optional<QJsonValue> Box::get(const QString& key) const {
    auto raw = m_backend->get(key.toUtf8());
    if (!raw) return std::nullopt;
    const bool small = raw->size() <= BoxDecodedMemo::kLargestEntry;
    if (small)
        if (std::optional<QJsonValue> known = boxDecodedMemo().find(*raw)) return known;
    std::optional<QJsonValue> value = decode(key, *raw);
    if (value && small) boxDecodedMemo().insert(*raw, *value);
    return value;
}

bool Box::contains(const QString& key) const { return m_backend->get(key.toUtf8()).has_value(); }

void Box::put(const QString& key, const QJsonValue& value) {
    m_backend->write({BoxOp{BoxOp::Kind::put, key.toUtf8(), json::compact(value)}});
}

void Box::putAll(const QList<QPair<QString, QJsonValue>>& entries) {
    if (entries.isEmpty()) return;
    std::vector<BoxOp> ops;
    ops.reserve(size_t(entries.size()));
    for (const auto& [k, v] : entries) ops.push_back(BoxOp{BoxOp::Kind::put, k.toUtf8(), json::compact(v)});
    m_backend->write(ops);
}

bool Box::remove(const QString& key) { return m_backend->write({BoxOp{BoxOp::Kind::remove, key.toUtf8(), {}}}).removed > 0; }

qsizetype Box::removeAll(const QStringList& keys) {
    if (keys.isEmpty()) return 0;
    std::vector<BoxOp> ops;
    for (const auto& k : keys) ops.push_back(BoxOp{BoxOp::Kind::remove, k.toUtf8(), {}});
    return m_backend->write(ops).removed;
}

qsizetype Box::removeWithPrefix(const QString& prefix) {
    return m_backend->write({BoxOp{BoxOp::Kind::removePrefix, prefix.toUtf8(), {}}}).removed;
}

void Box::clear() { m_backend->write({BoxOp{BoxOp::Kind::clear, {}, {}}}); }

namespace {
QFuture<void> doneAlready() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}
}  // namespace

QFuture<void> Box::clearLater() { return m_backend->writeLater({BoxOp{BoxOp::Kind::clear, {}, {}}}); }

QFuture<void> Box::removeWithPrefixesLater(const QStringList& prefixes) {
    if (prefixes.isEmpty()) return doneAlready();
    std::vector<BoxOp> ops;
    for (const QString& p : prefixes) ops.push_back(BoxOp{BoxOp::Kind::removePrefix, p.toUtf8(), {}});
    return m_backend->writeLater(std::move(ops));
}

QFuture<void> Box::putAllLater(const QList<QPair<QString, QJsonValue>>& entries) {
    if (entries.isEmpty()) return doneAlready();
    std::vector<BoxOp> ops;
    ops.reserve(size_t(entries.size()));
    // Written out as text on the writer thread: a large gym's conversations
    // take a few milliseconds to write out.
    for (const auto& [k, v] : entries) ops.push_back(BoxOp{BoxOp::Kind::put, k.toUtf8(), {}, v});
    return m_backend->writeLater(std::move(ops));
}

qsizetype Box::count() const { return m_backend->count(); }

QStringList Box::keys() const {
    QStringList out;
    for (const auto& e : m_backend->scan(false)) out.append(QString::fromUtf8(e.key));
    return out;
}

QList<QPair<QString, QJsonValue>> Box::entries() const {
    QList<QPair<QString, QJsonValue>> out;
    for (const auto& e : m_backend->scan(true)) {
        const QString key = QString::fromUtf8(e.key);
        if (auto v = decode(key, e.value)) out.append({key, *v});
    }
    return out;
}

QStringList Box::keysBefore(const QString& prefix, const QString& before, qsizetype limit) const {
    QStringList out;
    const std::vector<QByteArray> keys = m_backend->keysBefore(prefix.toUtf8(), before.toUtf8(), limit);
    out.reserve(qsizetype(keys.size()));
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) out.append(QString::fromUtf8(*it));
    return out;
}

void Box::forEach(const std::function<void(const QString&, const QJsonValue&)>& fn) const {
    for (const auto& [k, v] : entries()) fn(k, v);
}

std::optional<QByteArray> Box::getRaw(const QString& key) const { return m_backend->get(key.toUtf8()); }

void Box::putRaw(const QString& key, const QByteArray& bytes) {
    m_backend->write({BoxOp{BoxOp::Kind::put, key.toUtf8(), bytes}});
}

void Box::putAllRaw(const QList<QPair<QString, QByteArray>>& entries) {
    if (entries.isEmpty()) return;
    std::vector<BoxOp> ops;
    ops.reserve(size_t(entries.size()));
    for (const auto& [k, v] : entries) ops.push_back(BoxOp{BoxOp::Kind::put, k.toUtf8(), v});
    m_backend->write(ops);
}

QString Box::nextSequenceKey() {
    return QString::fromLatin1(m_backend->write({BoxOp{BoxOp::Kind::reserve, {}, {}}}).sequenceKey);
}

QString Box::append(const QJsonValue& value) {
    return QString::fromLatin1(m_backend->write({BoxOp{BoxOp::Kind::append, {}, json::compact(value)}}).sequenceKey);
}

QString Box::sequenceKey(quint64 n) { return QString::fromLatin1(boxdetail::sequenceBytes(n)); }

std::optional<quint64> Box::parseSequenceKey(const QString& key) { return boxdetail::sequenceOf(key.toUtf8()); }

// ------------------------------------------------------------- BoxStore

BoxStore::BoxStore(QString folder) : BoxStore(std::move(folder), Options{}) {}

BoxStore::BoxStore(QString folder, Options options) : m_folder(std::move(folder)), m_options(std::move(options)) {}

BoxStore::~BoxStore() = default;  // handles given out stay usable; an environment closes with its last handle

void BoxStore::initFolder() {
    if (!makePrivateFolder(m_folder)) {
        throw BoxStoreError(QString(), 0, QStringLiteral("cannot create the box folder ") + m_folder);
    }
    const QFileInfo info(m_folder);
    if (!info.isDir() || !info.isWritable()) {
        throw BoxStoreError(QString(), 0, QStringLiteral("the box folder is not writable: ") + m_folder);
    }
}

BoxStore& BoxStore::instance() {
    static BoxStore store(defaultFolder());
    return store;
}

QString BoxStore::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/boxes");
}

QString BoxStore::boxPath(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

bool BoxStore::existsOnDisk(const QString& name) const {
    return isValidBoxName(name) && QFileInfo::exists(boxPath(name) + QStringLiteral("/data.mdb"));
}

bool BoxStore::isValidBoxName(const QString& name) {
    if (name.isEmpty() || name.size() > 100 || name.startsWith(QLatin1Char('.'))) return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('-') &&
            c != QLatin1Char('.'))
            return false;
    return true;
}

bool BoxStore::waitForLaterWrites(int msecs) { return boxdetail::laterWriter().waitIdle(msecs); }

void BoxStore::setCommitRefusal(std::function<int(const QString& box)> refusal) {
    const std::lock_guard lock(boxdetail::commitWatchMutex());
    boxdetail::commitRefusal() = std::move(refusal);
}

void BoxStore::holdLaterWrites(bool held) { boxdetail::laterWriter().hold(held); }

void BoxStore::setCommitWatch(std::function<void(const QString& box)> watch) {
    const std::lock_guard lock(boxdetail::commitWatchMutex());
    boxdetail::commitWatch() = std::move(watch);
}

std::shared_ptr<Box> BoxStore::open(const QString& name, const QString& logTag) {
    const QString tag = logTag.isEmpty() ? m_options.logTag : logTag;
    if (!isValidBoxName(name)) boxdetail::raiseBoxError(name, tag, 0, QStringLiteral("invalid box name"));
    if (auto it = m_boxes.find(name); it != m_boxes.end()) {
        if (it->second->isOpen()) return it->second;
        m_boxes.erase(it);
    }
    const QString path = boxdetail::canonicalBoxPath(boxPath(name));
    auto& envs = boxdetail::openEnvironments();
    std::shared_ptr<boxdetail::LmdbBackend> backend;
    if (auto it = envs.find(path); it != envs.end()) backend = it->second.lock();
    if (!backend || !backend->isOpen()) {
        backend = std::make_shared<boxdetail::LmdbBackend>(name, tag, path);
        backend->open(m_options.mapSize);
        envs[path] = backend;
    }
    auto box = std::shared_ptr<Box>(new Box(name, tag, backend));
    m_boxes[name] = box;
    return box;
}

bool BoxStore::isOpen(const QString& name) const {
    auto it = m_boxes.find(name);
    return it != m_boxes.end() && it->second->isOpen();
}

void BoxStore::close(const QString& name) {
    if (auto it = m_boxes.find(name); it != m_boxes.end()) {
        it->second->m_backend->close();
        m_boxes.erase(it);
    }
    if (isValidBoxName(name)) boxdetail::closeEnvironmentsUnder(boxPath(name));
}

void BoxStore::deleteBox(const QString& name) {
    if (!isValidBoxName(name)) boxdetail::raiseBoxError(name, m_options.logTag, 0, QStringLiteral("invalid box name"));
    close(name);
    const QString path = boxPath(name);
    const QFileInfo info(path);
    // A stray file in the box's place goes too.
    const bool removed = !info.exists() && !info.isSymLink() ? true
                         : info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively()
                                                             : QFile::remove(path);
    if (!removed)
        boxdetail::raiseBoxError(name, m_options.logTag, 0, QStringLiteral("delete failed: cannot remove ") + path);
}

void BoxStore::deleteAll() {
    for (auto& [name, box] : m_boxes) box->m_backend->close();
    m_boxes.clear();
    boxdetail::closeEnvironmentsUnder(m_folder);
    QDir dir(m_folder);
    if (dir.exists() && !dir.removeRecursively())
        boxdetail::raiseBoxError(QStringLiteral("*"), m_options.logTag, 0,
                                 QStringLiteral("delete failed: cannot remove ") + m_folder);
}

}  // namespace core
