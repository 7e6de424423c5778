// A person's shown name from a backend record: the name first, the login
// name only as a fallback (see person_name.h).

#include "utils/person_name.h"

namespace person_name {

QString firstText(const QJsonObject& record, std::initializer_list<QLatin1StringView> keys) {
    for (QLatin1StringView key : keys) {
        const QJsonValue v = record.value(key);
        // A number or null under a key is passed over like a missing key, and the search goes on
        // with the next one.
        if (!v.isString()) continue;
        const QString text = v.toString().trimmed();
        if (!text.isEmpty()) return text;
    }
    return QString();
}

QString of(const QJsonObject& record, const QString& fallback) {
    return of(record, {QLatin1StringView("name")}, QLatin1StringView("username"), fallback);
}

// All name keys are tried before the login name: a record with a "name" of spaces and "anna" as
// "username" gives "anna". The fallback is returned as given, untrimmed.
QString of(const QJsonObject& record, std::initializer_list<QLatin1StringView> nameKeys, QLatin1StringView usernameKey,
           const QString& fallback) {
    const QString name = firstText(record, nameKeys);
    if (!name.isEmpty()) return name;
    const QString username = firstText(record, {usernameKey});
    return username.isEmpty() ? fallback : username;
}

QString initialOf(const QString& shown) {
    const QString t = shown.trimmed();
    // A name that is only spaces is treated as none.
    if (t.isEmpty() || t == QLatin1String("?")) return QStringLiteral("?");
    return t.left(1).toUpper();
}

}  // namespace person_name
