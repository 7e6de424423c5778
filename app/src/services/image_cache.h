#pragma once
// The program's image cache: decoded network images kept in memory by
// address, loaded once, with a byte budget (least recently used out first).
// Image requests go to their own hosts without the session headers.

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
};

class ImageCache : public QObject {
    Q_OBJECT
public:
    explicit ImageCache(qint64 budgetBytes = 96ll * 1024 * 1024, QObject* parent = nullptr);
    ~ImageCache() override;

    static ImageCache& instance();

    // Loads the image at url unless it is cached or already loading; never throws.
    QCoro::Task<ImageLoadResult> load(const QString& url);
    std::optional<QImage> image(const QString& url);
    bool contains(const QString& url) const { return m_entries.contains(url); }
    void evict(const QString& url);
    void clear();
    qint64 usedBytes() const { return m_used; }
    int requestsSent() const { return m_requests; }

private:
    void insert(const QString& url, const QImage& image);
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
    QHash<QString, Entry> m_entries;
    std::list<QString> m_lru;  // front: most recently used
    QHash<QString, int> m_loading;
};
