/*
 * Fetches emoji animation files and remembers each outcome by full address. A call to fetch
 * answers from m_files, else joins a request listed in m_waiting, else sends its own and wakes
 * those that joined.
 */
#include "services/animated_emoji_files.h"

#include "config/app_links.h"
#include "core/http_client.h"
#include "core/log.h"

#include "core/tick.h"

#include <qcoro/qcorosignal.h>

AnimatedEmojiFiles& AnimatedEmojiFiles::instance() {
    static AnimatedEmojiFiles files;
    return files;
}

AnimatedEmojiFiles::AnimatedEmojiFiles() = default;
AnimatedEmojiFiles::~AnimatedEmojiFiles() = default;

QString AnimatedEmojiFiles::urlOf(const QString& path) const { return AppLinks::animatedEmojiHost() + path; }

std::optional<std::optional<QByteArray>> AnimatedEmojiFiles::known(const QString& path) const {
    const auto it = m_files.constFind(urlOf(path));
    // The outer none means no outcome yet, also while a request is running; an inner none means
    // the file was asked for and could not be had.
    if (it == m_files.cend()) return std::nullopt;
    return *it;
}

void AnimatedEmojiFiles::clear() { m_files.clear(); }

QCoro::Task<std::optional<QByteArray>> AnimatedEmojiFiles::fetch(QString path) {
    const QString url = urlOf(path);
    if (const auto it = m_files.constFind(url); it != m_files.cend()) co_return std::optional<QByteArray>(*it);
    if (const std::shared_ptr<core::Tick> done = m_waiting.value(url)) {
        // Another ask is on its way: its outcome is this one's.
        co_await qCoro(done.get(), &core::Tick::changed);
        co_return m_files.value(url);
    }
    const auto done = std::make_shared<core::Tick>();
    m_waiting.insert(url, done);
    const QString host = AppLinks::animatedEmojiHost();
    // The base URL is given to the client when it is built, so a changed host needs a new one.
    if (!m_client || m_clientHost != host) {
        http::BaseOptions options;
        options.baseUrl = host;
        options.connectTimeoutMs = kTimeoutMs;
        options.receiveTimeoutMs = kTimeoutMs;
        m_client = std::make_unique<http::HttpClient>(options);
        m_clientHost = host;
    }
    std::optional<QByteArray> bytes;
    try {
        http::RequestOptions request = m_client->makeRequest(QStringLiteral("GET"), path);
        request.responseType = http::ResponseType::bytes;
        const http::HttpResponse reply = co_await m_client->fetch(request);
        // Exactly 2097152 bytes still pass; an empty or larger reply leaves the outcome at none.
        if (!reply.bytes.isEmpty() && reply.bytes.size() <= kMaxBytes) bytes = reply.bytes;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Chat] animated emoji not available: ") % QString::fromUtf8(e.what()));
    }
    // The outcome must be stored before the tick, because the waiting calls read m_files as soon
    // as they resume.
    m_files.insert(url, bytes);
    m_waiting.remove(url);
    done->increment();
    co_return std::optional<QByteArray>(bytes);
}
