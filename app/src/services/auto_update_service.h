#pragma once
// The in-app update check beside the platform's application updater. It
// answers that no update is available, at once and without network access.

#include <QString>
#include <QUrl>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {
struct AppcastItem;
}

// An available update as the update sheet shows it.
struct UpdateInfo {
    QString version;         // the build version
    QString displayVersion;  // the version shown to people
    QUrl downloadUrl;
    QUrl releaseNotesUrl;

    static UpdateInfo fromAppcastItem(const platform::AppcastItem& item);
    bool operator==(const UpdateInfo&) const = default;
};

class AutoUpdateService {
public:
    // None, always: desktop updates come from the application updater.
    static QCoro::Task<std::optional<UpdateInfo>> check();
};
