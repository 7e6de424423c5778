#pragma once
// The key-value box store on disk, over LMDB.
//
// A store is one folder; each box ("db_messages", "sync_queue", …) is one
// LMDB environment in its own subfolder (<folder>/<box>/data.mdb), holding its
// records in a named database "records" and its sequence counter in a named
// database "meta". A box's file can therefore be damaged, deleted or rebuilt
// without touching any other box.
//
// Values are compact JSON (maps or plain values). Every write is one short
// write transaction (a batch call is one transaction for all its records).
// Keys come back in byte order of their UTF-8 text; sequence keys (20 decimal
// digits) sort in the order they were made, across restarts.
//
// Every failure of the store (an MDB_* code, a damaged or truncated file, a
// full disk, a closed box) is logged with the box's tag and raised as a
// core::BoxStoreError; nothing in here aborts the program. A stored value
// that is not JSON is logged and treated as absent.
//
// No transaction outlives one call. The store (opening, closing, deleting
// boxes) is the UI thread's; an open durable box may also be read and written
// from other threads at the same time (the response cache's writer, the
// store's own writer thread below): LMDB runs the threads' transactions side
// by side (one write transaction at a time, a read never waits for a write),
// and closing the box or growing its map waits for the transactions under
// way. An in-memory box is one thread's.
//
// The store's writer thread commits the writes handed to it (clearLater,
// putAllLater), with their disk syncs, in the order they were handed over,
// so that the UI thread does not wait for the disk; the commits keep LMDB's
// ordinary durability (a crash keeps every commit whole). Until a clear or a
// removal is committed the box reads as it will be afterwards (the keys
// removed are left out, without waiting); any other read or write of a box
// waits for the writes of that box handed over before it, and closing a box
// (or the end of the process) waits for them too. A later write that fails is
// logged and is the exception of the future the call returned (a
// core::BoxStoreError), so a caller that must know (an account's data
// cleared at sign-in) awaits it; a removal that failed keeps its keys read
// as removed, and the next write of the box removes them first.

#include <QFuture>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace core {

class BoxStoreError : public std::runtime_error {
public:
    // code: the MDB_* or errno code, 0 for the store's own checks.
    BoxStoreError(QString box, int code, QString detail);

    const QString& box() const { return m_box; }
    int code() const { return m_code; }
    // The operation and the mdb_strerror text (or the store's own reason).
    const QString& detail() const { return m_detail; }
    // "box <name>: <detail>"
    QString message() const;
    // True for the codes that mean a damaged file (not a full disk or a permission problem).
    bool isCorruption() const;

private:
    QString m_box;
    int m_code;
    QString m_detail;
};

namespace boxdetail {
class Backend;
}

// One open box. Handles are shared; once the box is closed or deleted every
// operation raises BoxStoreError.
class Box {
public:
    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    // An in-memory box (nothing on disk), with the same behaviour as a durable one.
    static std::shared_ptr<Box> inMemory(const QString& name, const QString& logTag = {});

    const QString& name() const { return m_name; }
    const QString& logTag() const { return m_tag; }
    bool isDurable() const;
    bool isOpen() const;

    std::optional<QJsonValue> get(const QString& key) const;
    bool contains(const QString& key) const;
    void put(const QString& key, const QJsonValue& value);
    // Every entry in one transaction.
    void putAll(const QList<QPair<QString, QJsonValue>>& entries);
    // True when the key was stored.
    bool remove(const QString& key);
    // In one transaction; the number of keys that were stored.
    qsizetype removeAll(const QStringList& keys);
    // Removes every key that starts with prefix, in one transaction; the number removed.
    qsizetype removeWithPrefix(const QString& prefix);
    void clear();
    // The same, committed on the store's writer thread (see BoxStore): the
    // box reads as empty here at once, before the commit and its disk sync.
    // Nothing is committed when the box holds nothing.
    // The future finishes once the commit is made; a failed commit is its
    // exception. Awaiting it never blocks the thread.
    QFuture<void> clearLater();
    // Removes every key that starts with one of the prefixes, in one
    // transaction on the store's writer thread; the keys read as removed here
    // at once.
    QFuture<void> removeWithPrefixesLater(const QStringList& prefixes);
    // Every entry in one transaction on the store's writer thread. Meant for
    // a box that is written and seldom read: a read of the box, and a write
    // made on the calling thread, wait until it is committed.
    QFuture<void> putAllLater(const QList<QPair<QString, QJsonValue>>& entries);

    qsizetype count() const;
    // In key order.
    QStringList keys() const;
    // In key order; values that are not JSON are left out (and logged).
    QList<QPair<QString, QJsonValue>> entries() const;
    // The up to `limit` greatest keys that start with prefix and sort below
    // `before` (empty: no bound), in key order: the last page of a range.
    QStringList keysBefore(const QString& prefix, const QString& before, qsizetype limit) const;
    // Calls fn for every entry in key order, after the read transaction ended
    // (so fn may write to the box).
    void forEach(const std::function<void(const QString& key, const QJsonValue& value)>& fn) const;

    // The stored bytes as they are (no JSON decoding).
    std::optional<QByteArray> getRaw(const QString& key) const;
    void putRaw(const QString& key, const QByteArray& bytes);
    // Every entry in one transaction, as they are.
    void putAllRaw(const QList<QPair<QString, QByteArray>>& entries);

    // Sequence keys: 20 zero-padded decimal digits from a counter kept with
    // the box, so that key order equals the order in which they were made,
    // across restarts and after clear(). The counter also stays above the
    // last sequence key stored (entries copied in from elsewhere).
    QString nextSequenceKey();
    // Stores value under a new sequence key (counter and value in one transaction); the key.
    QString append(const QJsonValue& value);
    static QString sequenceKey(quint64 n);
    static std::optional<quint64> parseSequenceKey(const QString& key);

    // How many stored values every box of the process has decoded from JSON
    // so far (a read answered from the memo of small entries is not one).
    static quint64 decodedValues();

private:
    friend class BoxStore;
    Box(QString name, QString tag, std::shared_ptr<boxdetail::Backend> backend);
    std::optional<QJsonValue> decode(const QString& key, const QByteArray& bytes) const;

    QString m_name;
    QString m_tag;
    std::shared_ptr<boxdetail::Backend> m_backend;
};

class BoxStore {
public:
    struct Options {
        // The first LMDB map size of a box; a write that finds the map full
        // doubles it and is tried once more.
        qint64 mapSize = qint64(1) << 30;
        // The tag of log lines of boxes opened without a tag of their own.
        QString logTag = QStringLiteral("[LocalDb]");
    };

    explicit BoxStore(QString folder);
    BoxStore(QString folder, Options options);
    ~BoxStore();
    BoxStore(const BoxStore&) = delete;
    BoxStore& operator=(const BoxStore&) = delete;

    // The program's store in <AppDataLocation>/boxes.
    static BoxStore& instance();
    static QString defaultFolder();

    const QString& folder() const { return m_folder; }
    const Options& options() const { return m_options; }
    // Makes sure the store's folder exists and can be written. Raises
    // BoxStoreError when it cannot.
    void initFolder();
    // Where the box's files live.
    QString boxPath(const QString& name) const;
    // True when the box has files on disk.
    bool existsOnDisk(const QString& name) const;

    // Opens (creating when needed) a box; the open handle again on later calls.
    // Raises BoxStoreError for a bad name, a damaged file or any LMDB failure.
    std::shared_ptr<Box> open(const QString& name, const QString& logTag = {});
    bool isOpen(const QString& name) const;
    void close(const QString& name);
    // Closes the box and deletes its files. Raises BoxStoreError when they cannot be removed.
    void deleteBox(const QString& name);
    // Closes every box and deletes the whole folder.
    void deleteAll();

    // Box names are file names: letters, digits, '_', '-' and '.', not starting with '.'.
    static bool isValidBoxName(const QString& name);

    // Blocks until every write handed to the writer thread (clearLater,
    // putAllLater of any box) is committed or failed, at most `msecs`;
    // whether they all are.
    static bool waitForLaterWrites(int msecs = 30000);
    // While held, the writer thread starts no write (tests: a slow disk).
    // Closing a box waits for its writes: release it first.
    static void holdLaterWrites(bool held);
    // Tests: called with the box's name after every commit of a write
    // transaction of a durable box, on the thread that committed it (empty: none).
    static void setCommitWatch(std::function<void(const QString& box)> watch);
    // Tests: a disk that fails. While set, a write transaction of a durable
    // box for which it answers a non-zero errno code is abandoned instead of
    // committed and fails with that code, as a failed write of the file would
    // (raised as a BoxStoreError; nothing of it reaches the disk).
    static void setCommitRefusal(std::function<int(const QString& box)> refusal);

private:
    QString m_folder;
    Options m_options;
    std::map<QString, std::shared_ptr<Box>> m_boxes;
};

}  // namespace core
