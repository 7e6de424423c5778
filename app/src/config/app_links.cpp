#include "config/app_links.h"

#include "build_settings.h"

#include <QtGlobal>

namespace AppLinks {

QString downloadPageUrl() {
    const QString fromEnv = qEnvironmentVariable("MOVARA_DOWNLOAD_URL").trimmed();
    return fromEnv.isEmpty() ? QStringLiteral(MOVARA_DOWNLOAD_URL) : fromEnv;
}

QString downloadPageWithoutScheme() {
    const QString url = downloadPageUrl();
    const qsizetype at = url.indexOf(QStringLiteral("://"));
    return at < 0 ? url : url.mid(at + 3);
}

QString whatsAppOrigin() { return QStringLiteral("https://wa.me"); }

}  // namespace AppLinks
