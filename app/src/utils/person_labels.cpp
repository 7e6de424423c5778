/*
 * Builds display texts from loosely typed JSON records by reading each field as trimmed text,
 * where a missing, non-text or blank field counts as absent. An empty result tells the caller
 * there is nothing to show.
 */
#include "utils/person_labels.h"

namespace {

QString personText(const QJsonObject& record, const char* key) {
    const QJsonValue v = record.value(QLatin1String(key));
    return v.isString() ? v.toString().trimmed() : QString();
}

}  // namespace

QString staffLabel(const QJsonObject& record, const QString& fallback) {
    // The order is the priority: a blank "name" does not stop the search, and "username" is used
    // only when the three before it give nothing.
    for (const char* key : {"name", "client_name", "member_name", "username"}) {
        const QString value = personText(record, key);
        if (!value.isEmpty()) return value;
    }
    return fallback;
}

QString guestOfLabel(const QJsonObject& record) {
    const QString host = personText(record, "guest_of");
    return host.isEmpty() ? QString() : QStringLiteral("ospite da ") + host;
}

QString dayPassLabel(const QJsonObject& record) {
    const QJsonValue flag = record.value(QLatin1String("day_pass"));
    // Only a JSON true counts; a 1 or the text "true" gives no label.
    if (!flag.isBool() || !flag.toBool()) return QString();
    const QString option = personText(record, "day_pass_option");
    const QString base = QStringLiteral("ingresso giornaliero");
    // An option that already says "giornalier…" would repeat the base text, so it is left out:
    // "Giornaliero" gives the base alone, "Piscina" gives "ingresso giornaliero · Piscina".
    if (!option.isEmpty() && !option.toLower().contains(QLatin1String("giornalier"))) {
        return base + QString::fromUtf8(" · ") + option;
    }
    return base;
}
