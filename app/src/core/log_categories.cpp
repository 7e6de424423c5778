#include "core/log_categories.h"

#include <QHash>
#include <cstring>

namespace core {

Q_LOGGING_CATEGORY(lcMain, "movara.main", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "movara.network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "movara.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAuth, "movara.auth", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPush, "movara.push", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFiscal, "movara.fiscal", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDesk, "movara.desk", QtInfoMsg)
Q_LOGGING_CATEGORY(lcChat, "movara.chat", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMedia, "movara.media", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDiet, "movara.diet", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWorkout, "movara.workout", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCommunity, "movara.community", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "movara.app", QtInfoMsg)

namespace {

using CategoryFn = const QLoggingCategory& (*)();

// Tag (lower case, without brackets) -> area.
const QHash<QString, CategoryFn>& tagAreas() {
    static const QHash<QString, CategoryFn> areas = [] {
        QHash<QString, CategoryFn> out;
        const auto put = [&out](CategoryFn fn, std::initializer_list<const char*> tags) {
            for (const char* tag : tags) out.insert(QString::fromLatin1(tag), fn);
        };
        put(lcMain, {"main", "host", "modules", "fonts", "ui", "loader", "updater", "rc", "remoteconfig", "router",
                     "shell", "sidepanel", "provider", "keepawake", "picker", "splash", "connectivity",
                     "settings _loadall", "homescreen", "dashboard", "hometour", "ownertour", "onboardingtour"});
        put(lcNetwork, {"api", "ws", "warmup", "imagecache", "swr"});
        put(lcSync, {"syncqueue", "sync", "bg_sync", "offline", "optimistic", "localdb"});
        put(lcAuth, {"auth", "trainerinvite", "consent", "deeplink", "links", "fileopen", "invites"});
        put(lcPush, {"fcm", "localnotif", "notifications", "notificationprefs", "staffnotifpoll"});
        put(lcFiscal, {"fiscal", "receipt", "fiscalautoprint"});
        put(lcDesk, {"desk", "renewal", "staff", "crm", "denial", "qr", "kiosk sheet", "waiver", "import", "shifts",
                     "checkin", "certificate", "facilities", "spaces", "ownerdashboard", "packs", "courses",
                     "calendar", "appointments", "booking"});
        put(lcChat, {"chat", "share", "voice"});
        put(lcMedia, {"video", "media", "videosource", "photos", "photocompare", "appsounds", "camera"});
        put(lcDiet, {"diet", "planner", "wizard"});
        put(lcWorkout, {"workout", "coop", "builder", "library", "planexport", "trainerplans", "exerciseshare",
                        "backup", "weekschedule", "planchange", "trainer", "trainersettings", "progress"});
        put(lcCommunity, {"community", "veyla", "gymchallenges", "gympoints", "userprofile", "scopri", "palestra",
                          "palestre", "posizione", "creategym", "reviewprompt"});
        return out;
    }();
    return areas;
}

}  // namespace

const QLoggingCategory& categoryOfLine(const QString& line) {
    if (!line.startsWith(QLatin1Char('['))) return lcApp();
    const qsizetype end = line.indexOf(QLatin1Char(']'), 1);
    if (end < 2 || end > 40) return lcApp();
    const auto found = tagAreas().constFind(line.mid(1, end - 1).toLower());
    return found == tagAreas().constEnd() ? lcApp() : (*found)();
}

bool isProgramCategory(const char* name) { return name && std::strncmp(name, "movara.", 7) == 0; }

}  // namespace core
