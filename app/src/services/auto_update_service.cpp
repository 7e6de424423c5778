/*
 * Copies each field of a platform feed entry into an UpdateInfo, and answers the update check with
 * an empty optional without awaiting anything.
 */
#include "services/auto_update_service.h"

#include "platform/app_updater.h"

UpdateInfo UpdateInfo::fromAppcastItem(const platform::AppcastItem& item) {
    UpdateInfo info;
    info.version = item.version;
    info.displayVersion = item.displayVersion;
    info.downloadUrl = item.downloadUrl;
    info.releaseNotesUrl = item.releaseNotesUrl;
    return info;
}

QCoro::Task<std::optional<UpdateInfo>> AutoUpdateService::check() {
    std::optional<UpdateInfo> none;
    co_return none;
}
