/*
 * Answers with outside addresses, reading the environment afresh at each call; a variable that is
 * blank after trimming counts as unset, and the build's value applies.
 */
#include "config/app_links.h"

#include "build_settings.h"

#include <QtGlobal>

#ifndef MOVARA_ANIMATED_EMOJI_URL
#define MOVARA_ANIMATED_EMOJI_URL "https://fonts.gstatic.com"
#endif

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

QString animatedEmojiHost() {
    QString host = qEnvironmentVariable("MOVARA_ANIMATED_EMOJI_URL").trimmed();
    if (host.isEmpty()) host = QStringLiteral(MOVARA_ANIMATED_EMOJI_URL);
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    return host;
}

}  // namespace AppLinks
