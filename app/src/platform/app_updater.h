#pragma once
// Our layer for the desktop application updater. It reads an appcast feed
// (RSS items with "sparkle:version" / "sparkle:shortVersionString") over
// HTTPS, on request and then once per check interval, and announces a newer
// version through `updateFound`. It never downloads or runs an installer:
// the announcement tells the user where the new version is.

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class Clock;
class ClockTimer;
}
namespace http {
class HttpClient;
}

namespace platform {

// One entry of the feed.
struct AppcastItem {
    QString version;         // the build version ("sparkle:version")
    QString displayVersion;  // "sparkle:shortVersionString", else the version
    QString title;
    QUrl downloadUrl;        // the enclosure's url (shown, never fetched)
    QUrl releaseNotesUrl;
};

// The newest item of an appcast document (by display version, which is what
// the running program's version is compared with); none when it has no versioned item.
// Raises std::runtime_error for a document that is not well-formed XML.
std::optional<AppcastItem> newestAppcastItem(const QByteArray& xml);

// Whether version a is newer than b (dotted numbers; non-numeric parts compare as text).
bool isNewerVersion(const QString& a, const QString& b);

class AppUpdater : public QObject {
    Q_OBJECT
public:
    // currentVersion: the running program's version.
    explicit AppUpdater(QString currentVersion, core::Clock* clock = nullptr, QObject* parent = nullptr);
    ~AppUpdater() override;

    // Only https feeds are read (http on the loopback host is allowed for tests).
    // Raises std::invalid_argument for any other address.
    void setFeedURL(const QUrl& url);
    QUrl feedURL() const { return m_feed; }
    // The scheduled check interval in seconds (0: no scheduled checks).
    void setUpdateCheckInterval(qint64 seconds);
    qint64 updateCheckInterval() const { return m_intervalSeconds; }

    // One check now; silent unless a newer version is found. Raises on a
    // missing feed, a failed request or a malformed feed.
    QCoro::Task<std::optional<AppcastItem>> checkForUpdatesInBackground();

Q_SIGNALS:
    void updateFound(const platform::AppcastItem& item);

private:
    void scheduledCheck();

    QString m_current;
    core::Clock* m_clock;
    QUrl m_feed;
    qint64 m_intervalSeconds = 0;
    core::ClockTimer* m_timer = nullptr;
    http::HttpClient* m_http = nullptr;
};

// The process's updater (current version = the build's version).
AppUpdater& appUpdater();

}  // namespace platform
