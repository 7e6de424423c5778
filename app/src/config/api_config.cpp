#include "config/api_config.h"

#include <optional>

namespace ApiConfig {

namespace {
std::optional<QString>& overridden() {
    static std::optional<QString> url;
    return url;
}
QString withoutTrailingSlash(QString url) {
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}
}  // namespace

QString baseUrl() {
    if (overridden()) return *overridden();
    const QString env = qEnvironmentVariable("MOVARA_BACKEND_URL").trimmed();
    if (!env.isEmpty()) return withoutTrailingSlash(env);
    return withoutTrailingSlash(QStringLiteral(MOVARA_BACKEND_BASE_URL));
}

void setBaseUrl(const QString& url) {
    if (url.isEmpty()) overridden().reset();
    else overridden() = withoutTrailingSlash(url);
}

QString wsUrl() {
    QString url = baseUrl();
    const qsizetype at = url.indexOf(QLatin1String("http"));
    if (at >= 0) url.replace(at, 4, QStringLiteral("ws"));
    return url;
}

}  // namespace ApiConfig
