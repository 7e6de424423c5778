/*
 * Turns a fetched RSS feed into at most one announcement of a newer version. Control starts in
 * checkForUpdatesInBackground(), called directly or by the timer through scheduledCheck(); it
 * downloads the feed, newestAppcastItem() picks one item, and isNewerVersion() compares it with
 * m_current before updateFound goes out. The same comparison ranks the items among themselves, so
 * both steps agree on what newer means. A feed has to be set before the first check, while the
 * interval may be set before or after it.
 */
#include "platform/app_updater.h"

#include "build_settings.h"

#include "core/clock.h"
#include "core/http_client.h"
#include "core/log.h"
#include "utils/web_links.h"

#include <QHostAddress>
#include <QVersionNumber>
#include <QXmlStreamReader>
#include <stdexcept>

namespace platform {

namespace {

// Elements and attributes are matched by this namespace URI, so the prefix a feed binds to it does
// not matter.
const QString sparkleNs = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

}  // namespace

// The numeric parts decide first, segment by segment: "1.10.0" beats "1.9.3" because 10 > 9, where
// plain text would say the opposite. With equal numbers the rest is compared as text, so "1.4b"
// beats "1.4a". Equal strings give false.
bool isNewerVersion(const QString& a, const QString& b) {
    qsizetype suffixA = 0, suffixB = 0;
    const QVersionNumber va = QVersionNumber::fromString(a, &suffixA);
    const QVersionNumber vb = QVersionNumber::fromString(b, &suffixB);
    // Without a leading number on either side there is nothing to compare numerically, so both
    // whole strings are compared as text.
    if (va.isNull() || vb.isNull()) return a > b;
    const int cmp = QVersionNumber::compare(va, vb);
    if (cmp != 0) return cmp > 0;
    return a.mid(suffixA) > b.mid(suffixB);
}

std::optional<AppcastItem> newestAppcastItem(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    std::optional<AppcastItem> newest;
    std::optional<AppcastItem> item;
    // Runs at each closing item tag, when all its fields are known. An item without a version is
    // dropped, and on a tie the earlier item stays because only a strictly newer one replaces it.
    auto takeItem = [&] {
        if (!item || item->version.isEmpty()) return;
        if (item->displayVersion.isEmpty()) item->displayVersion = item->version;
        if (!newest || isNewerVersion(item->displayVersion, newest->displayVersion)) newest = item;
    };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            const bool sparkle = reader.namespaceUri() == sparkleNs;
            if (name == QLatin1String("item")) {
                item = AppcastItem{};
            } else if (item && name == QLatin1String("title") && !sparkle) {
                item->title = reader.readElementText().trimmed();
            } else if (item && sparkle && name == QLatin1String("version")) {
                item->version = reader.readElementText().trimmed();
            } else if (item && sparkle && name == QLatin1String("shortVersionString")) {
                item->displayVersion = reader.readElementText().trimmed();
            } else if (item && sparkle && name == QLatin1String("releaseNotesLink")) {
                item->releaseNotesUrl = QUrl(reader.readElementText().trimmed());
            } else if (item && name == QLatin1String("enclosure")) {
                // Versions may also be given as enclosure attributes. They only fill fields still
                // empty, whereas the child elements assign unconditionally, so an element wins
                // whichever comes first.
                const auto attrs = reader.attributes();
                item->downloadUrl = QUrl(attrs.value(QStringLiteral("url")).toString());
                const QString v = attrs.value(sparkleNs, QStringLiteral("version")).toString();
                const QString sv = attrs.value(sparkleNs, QStringLiteral("shortVersionString")).toString();
                if (item->version.isEmpty() && !v.isEmpty()) item->version = v;
                if (item->displayVersion.isEmpty() && !sv.isEmpty()) item->displayVersion = sv;
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item")) {
            takeItem();
            item.reset();
        }
    }
    // Checked after the loop, so a feed cut off halfway raises even if complete items were already
    // read.
    if (reader.hasError()) {
        throw std::runtime_error(QString(QStringLiteral("the update feed is not valid XML: ") + reader.errorString()).toStdString());
    }
    return newest;
}

AppUpdater::AppUpdater(QString currentVersion, core::Clock* clock, QObject* parent)
    : QObject(parent), m_current(std::move(currentVersion)), m_clock(clock ? clock : &core::Clock::instance()) {
    http::BaseOptions options;
    options.connectTimeoutMs = 15000;
    options.receiveTimeoutMs = 30000;
    m_http = new http::HttpClient(options, m_clock, this);
}

AppUpdater::~AppUpdater() = default;

void AppUpdater::setFeedURL(const QUrl& url) {
    // Checked before the assignment: a rejected address leaves the previous feed in place.
    if (!web_links::isSafeWebLink(url)) {
        throw std::invalid_argument("the update feed must be an https address");
    }
    m_feed = url;
}

void AppUpdater::setUpdateCheckInterval(qint64 seconds) {
    m_intervalSeconds = seconds;
    // The timer is created and connected once and then reused, so changing the interval does not
    // add a second connection that would run two checks per timeout.
    if (!m_timer) {
        m_timer = m_clock->createTimer(this);
        connect(m_timer, &core::ClockTimer::timeout, this, &AppUpdater::scheduledCheck);
    }
    m_timer->stop();
    // Seconds become milliseconds, 3600 giving 3600000; zero or a negative value leaves the timer
    // stopped.
    if (seconds > 0) m_timer->start(seconds * 1000);
}

void AppUpdater::scheduledCheck() {
    // The updater is passed as a parameter, which is copied into the coroutine frame. A capture
    // would live in the temporary lambda, gone while the check is still waiting. Nobody awaits
    // this task, so failures are logged here.
    [](AppUpdater* self) -> QCoro::Task<void> {
        try {
            co_await self->checkForUpdatesInBackground();
        } catch (const std::exception& e) {
            core::logLine(QStringLiteral("[UPDATER] ") + QString::fromUtf8(e.what()));
        }
    }(this);
}

QCoro::Task<std::optional<AppcastItem>> AppUpdater::checkForUpdatesInBackground() {
    if (m_feed.isEmpty()) throw std::runtime_error("no update feed is configured");
    auto options = m_http->makeRequest(QStringLiteral("GET"), m_feed.toString());
    options.responseType = http::ResponseType::bytes;
    // The updater can be destroyed while the request is pending, so the guard is tested after the
    // wait, before m_current or the signal is touched.
    QPointer<AppUpdater> self(this);
    const http::HttpResponse reply = co_await m_http->fetch(std::move(options));
    if (!self) co_return std::nullopt;
    std::optional<AppcastItem> newest = newestAppcastItem(reply.bytes);
    // An equal version also ends here. What was announced is not remembered, so each later check
    // that still finds a newer version emits again.
    if (!newest || !isNewerVersion(newest->displayVersion, m_current)) co_return std::nullopt;
    core::logLine(QStringLiteral("[UPDATER] version %1 is available").arg(newest->displayVersion));
    Q_EMIT updateFound(*newest);
    co_return newest;
}

AppUpdater& appUpdater() {
    static auto* updater = new AppUpdater(QStringLiteral(MOVARA_VERSION));  // lives for the whole process
    return *updater;
}

}  // namespace platform
