#pragma once
// The program's image cache: decoded network images kept in memory by
// address, loaded once, with a byte budget (least recently used out first),
// over an optional disk layer that keeps the fetched bytes between runs
// (its own budget, oldest files out first). Image requests go to their own
// hosts without the session headers.

#include "core/result_slot.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <list>
#include <optional>

#include <qcoro/qcorotask.h>

namespace http {
class HttpClient;
}

struct ImageLoadResult {
    bool ok = false;
    int status = 0;  // HTTP status, 0 when there was no reply
    // The decoded picture when this call loaded one that the memory budget
    // cannot hold (it stays on disk and is decoded from there by each load).
    QImage image;
};

class ImageCache : public QObject {
    Q_OBJECT
public:
    explicit ImageCache(qint64 budgetBytes = 96ll * 1024 * 1024, QObject* parent = nullptr);
    ~ImageCache() override;

    // The cache of the process: memory plus disk under the cache folder.
    static ImageCache& instance();
    // "<cache folder>/images".
    static QString defaultDiskFolder();

    // Keeps fetched bytes in folder (created on demand) up to diskBudgetBytes;
    // the empty text turns the disk layer off.
    void setDiskFolder(const QString& folder, qint64 diskBudgetBytes = 256ll * 1024 * 1024);
    QString diskFolder() const { return m_diskFolder; }

    // Loads the image at url unless it is cached; a load already under way
    // for the same address is joined, not repeated. Never throws.
    QCoro::Task<ImageLoadResult> load(QString url);  // by value: the task outlives the caller's text
    // From memory only (never a decode on the caller's thread); `load` brings
    // a picture in from the disk layer, decoded on a worker thread, and hands
    // back its own copy of one larger than the memory budget.
    std::optional<QImage> image(const QString& url);
    bool contains(const QString& url) const { return m_entries.contains(url); }
    bool onDisk(const QString& url) const;
    QString diskPath(const QString& url) const;
    // Forgets one address, in memory and on disk.
    void evict(const QString& url);
    // Empties the memory layer (the disk layer stays).
    void clear();
    // Empties the disk layer.
    void clearDisk();
    qint64 usedBytes() const { return m_used; }
    int requestsSent() const { return m_requests; }

Q_SIGNALS:
    void loadFinished(const QString& url, bool ok, int status);

private:
    // The disk layer, else the network; joined loads are answered at its end.
    QCoro::Task<ImageLoadResult> loadUncached(QString url);
    QCoro::Task<ImageLoadResult> fetchFromNetwork(QString url);
    void storeOnDisk(const QString& url, const QByteArray& bytes);
    void trimDisk();
    // False when the picture alone is larger than the memory budget.
    bool insert(const QString& url, const QImage& image);
    void dropFromMemory(const QString& url);
    void touch(const QString& url);

    struct Entry {
        QImage image;
        qint64 bytes = 0;
        std::list<QString>::iterator lru;
    };
    http::HttpClient* m_http;
    qint64 m_budget;
    qint64 m_used = 0;
    int m_requests = 0;
    QString m_diskFolder;
    qint64 m_diskBudget = 0;
    QHash<QString, Entry> m_entries;
    std::list<QString> m_lru;  // front: most recently used
    QHash<QString, int> m_loading;
    // Loads that joined one under way, answered when it ends.
    QHash<QString, QList<std::shared_ptr<core::ResultSlot::State>>> m_joined;
};
