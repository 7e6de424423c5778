#pragma once
// The program's image cache: decoded network images kept in memory by
// address, loaded once, with a byte budget (least recently used out first),
// over an optional disk layer that keeps the fetched bytes between runs
// (its own budget, oldest files out first; folder 0700, files 0600; the
// folder is listed once and its size kept with each store). Fetched and
// stored bytes are decoded on worker threads of the cache's own (never the
// application's shared pool, which Qt's own work on the UI thread waits
// for), turned as the camera's
// metadata says, in the form the painter draws without converting it
// (premultiplied alpha, or RGB32), and no larger than the caller shows them: a load with a
// bound decodes the picture just large enough to cover it (never larger
// than it is stored); a later load with a larger bound, or without one,
// decodes it again from the disk layer or the network. Image requests go to their own hosts without the session
// headers. The account
// change empties both layers. The fetched bytes are written to the disk
// layer on a worker thread (the file's commit waits for the disk); a load
// from the network ends once they are there.

#include "core/result_slot.h"

#include <QHash>
#include <QSet>
#include <QImage>
#include <QObject>
#include <QString>
#include <list>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace http {
class HttpClient;
}

namespace image_cache_detail {
class DiskGate;
}

struct ImageLoadResult {
    bool ok = false;
    int status = 0;  // HTTP status, 0 when there was no reply
    // The decoded picture when this call loaded one that the memory budget
    // cannot hold (it stays on disk and is decoded from there by each load).
    QImage image{};
};

class ImageCache : public QObject {
    Q_OBJECT
public:
    // The decoded pictures the memory layer keeps by default: the pictures
    // of a few screens at the size they are shown (a feed's picture at
    // 1440x900 is under 1 MB decoded); what was shown longer ago is decoded
    // again from the disk layer when it is shown again.
    static constexpr qint64 kDefaultMemoryBudgetBytes = 12ll * 1024 * 1024;

    explicit ImageCache(qint64 budgetBytes = kDefaultMemoryBudgetBytes, QObject* parent = nullptr);
    ~ImageCache() override;

    // The cache of the process: memory plus disk under the cache folder.
    static ImageCache& instance();
    // "<cache folder>/images".
    static QString defaultDiskFolder();

    // Keeps fetched bytes in folder (created on demand) up to diskBudgetBytes;
    // the empty text turns the disk layer off.
    void setDiskFolder(const QString& folder, qint64 diskBudgetBytes = 256ll * 1024 * 1024);
    QString diskFolder() const { return m_diskFolder; }

    // Where a loaded picture may be kept: private pictures (body-progress
    // photos) stay in memory only and never reach the disk layer.
    enum class Keep { memoryAndDisk, memoryOnly };
    // Loads the image at url unless it is cached; a load already under way
    // for the same address is joined, not repeated. An address once loaded
    // memoryOnly is never written to disk in this run (and a copy an older
    // run left there is dropped). Never throws.
    // `bound`: the shown size in device pixels (invalid: the whole picture).
    QCoro::Task<ImageLoadResult> load(QString url, Keep keep = Keep::memoryAndDisk, QSize bound = {});  // by value: the task outlives the caller's text
    // From memory only (never a decode on the caller's thread); `load` brings
    // a picture in from the disk layer, decoded on a worker thread, and hands
    // back its own copy of one larger than the memory budget.
    std::optional<QImage> image(const QString& url);
    bool contains(const QString& url) const { return m_entries.contains(url); }
    // Whether the cached picture covers `bound` (invalid: it was decoded whole).
    bool covers(const QString& url, QSize bound) const;
    bool onDisk(const QString& url) const;
    QString diskPath(const QString& url) const;
    // Forgets one address, in memory and on disk.
    void evict(const QString& url);
    // Empties the memory layer (the disk layer stays).
    void clear();
    // Lets go of the decoded pictures no view holds now that the disk layer
    // can give back (a page left behind let its pictures go: they are decoded
    // again from the disk when it shows again); pictures kept in memory only
    // stay. Answers how many went.
    int releaseUnshown();
    // Empties the disk layer.
    void clearDisk();
    // Both layers: what the account change runs (sign-in, sign-out, gym switch).
    void clearAll();
    qint64 usedBytes() const { return m_used; }
    int requestsSent() const { return m_requests; }
    // The picture decodes and disk writes of every cache running now.
    static int jobsUnderWay();
    // While held, the disk layer's writes wait before they start (tests: a
    // slow disk); the loads that wrote go on when it is let go.
    void holdDiskWrites(bool held);

Q_SIGNALS:
    void loadFinished(const QString& url, bool ok, int status);

private:
    // The disk layer, else the network; joined loads are answered at its end.
    QCoro::Task<ImageLoadResult> loadUncached(QString url, QSize bound);
    QCoro::Task<ImageLoadResult> fetchFromNetwork(QString url, QSize bound);
    // Writes the fetched bytes to the disk layer on a worker thread.
    QCoro::Task<void> storeOnDisk(QString url, QByteArray bytes);
    // Lists the folder: the oldest files out until it keeps to its budget.
    void trimDisk();
    qint64 diskFolderSize() const;
    // False when the picture alone is larger than the memory budget.
    bool insert(const QString& url, const QImage& image, bool reduced);
    void dropFromMemory(const QString& url);
    void touch(const QString& url);

    struct Entry {
        QImage image;
        qint64 bytes = 0;
        bool reduced = false;  // decoded smaller than it is stored
        std::list<QString>::iterator lru;
    };
    http::HttpClient* m_http;
    qint64 m_budget;
    qint64 m_used = 0;
    int m_requests = 0;
    QString m_diskFolder;
    qint64 m_diskBudget = 0;
    qint64 m_diskUsed = -1;  // the folder's bytes; -1 until it is listed
    // Raised when the disk layer is emptied or moved: a write under way from
    // before does not stay.
    quint64 m_diskGeneration = 0;
    // The disk layer's writes under way by address, and the addresses
    // forgotten (evict) while one was: that write does not stay either.
    QHash<QString, int> m_writing;
    QSet<QString> m_forgottenWhileWritten;
    std::shared_ptr<image_cache_detail::DiskGate> m_diskGate;
    QHash<QString, Entry> m_entries;
    std::list<QString> m_lru;  // front: most recently used
    QHash<QString, int> m_loading;
    QSet<QString> m_memoryOnly;
    // Loads that joined one under way, answered when it ends.
    QHash<QString, QList<std::shared_ptr<core::ResultSlot::State>>> m_joined;
};
