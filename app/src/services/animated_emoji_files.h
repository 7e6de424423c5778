#pragma once
// The animation files of big single emoji in chats, fetched from the
// animated-emoji host (AppLinks::animatedEmojiHost) and kept in memory for
// the run: each address is asked for once, and a missing or unreadable file
// is remembered as missing (nothing is retried). Concurrent asks for one
// address share one request.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class Tick;
}
namespace http {
class HttpClient;
}

class AnimatedEmojiFiles {
public:
    static constexpr int kTimeoutMs = 10000;
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;

    static AnimatedEmojiFiles& instance();
    AnimatedEmojiFiles();
    ~AnimatedEmojiFiles();

    // The bytes of the file at that path of the host; none when it is missing,
    // too large or the host cannot be reached.
    QCoro::Task<std::optional<QByteArray>> fetch(QString path);
    // The outcome already known for a path, without asking: none when not asked yet.
    std::optional<std::optional<QByteArray>> known(const QString& path) const;
    // Forgets every file (tests; a host change).
    void clear();

private:
    QString urlOf(const QString& path) const;

    std::unique_ptr<http::HttpClient> m_client;
    QString m_clientHost;
    QHash<QString, std::optional<QByteArray>> m_files;
    QHash<QString, std::shared_ptr<core::Tick>> m_waiting;  // address -> ticks once its ask ends
};
