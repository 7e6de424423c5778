/*
 * Merges locally stored conversation changes into a server list, then derives a change signature,
 * the two tabs and a search result from such lists. Both merge functions run through overlay,
 * which pairs entries by id and differs only in whether a local read state is carried over. The
 * functions keep no state and return new values, so a caller has to use the result; the lists
 * passed in stay as they were.
 */
#include "models/conversation_list.h"

#include "core/json.h"

#include <QHash>

namespace conversation_list {

namespace {

QString listTextAt(const QJsonObject& m, const char* key) { return json::textOf(m.value(QLatin1String(key))); }

// Conversations without an id are left out, so they can never become a twin. With a repeated id
// the later one replaces the earlier.
QHash<QString, QJsonObject> byId(const QList<QJsonObject>& local) {
    QHash<QString, QJsonObject> out;
    out.reserve(local.size());
    for (const QJsonObject& c : local) {
        const QString id = listTextAt(c, "id");
        if (!id.isEmpty()) out.insert(id, c);
    }
    return out;
}

// A present, later local time than the server's (missing server time: earlier).
bool localIsNewer(const QJsonObject& server, const QJsonObject& local) {
    const QJsonValue at = local.value(QLatin1String("last_message_at"));
    if (at.isUndefined() || at.isNull()) return false;
    const QJsonValue serverAt = server.value(QLatin1String("last_message_at"));
    if (serverAt.isUndefined() || serverAt.isNull()) return true;
    // Comparing as text follows time order only while both sides share one format and zone:
    // "2025-05-03T09:05" beats "2025-05-03T08:59". Equal times count as not newer, so the server's
    // preview stays.
    return json::textOf(at) > json::textOf(serverAt);
}

QJsonArray overlay(const QJsonArray& list, const QList<QJsonObject>& local, bool unreadToo) {
    if (local.isEmpty()) return list;
    const QHash<QString, QJsonObject> twins = byId(local);
    QJsonArray out;
    for (const QJsonValue& v : list) {
        if (!v.isObject()) {
            // Values that are no objects pass through, so positions and length match the input.
            out.append(v);
            continue;
        }
        const QJsonObject entry = v.toObject();
        const QString id = listTextAt(entry, "id");
        const auto twin = twins.constFind(id);
        if (id.isEmpty() || twin == twins.cend()) {
            out.append(entry);
            continue;
        }
        QJsonObject copy = entry;
        if (localIsNewer(entry, *twin)) {
            // Preview and time move together, so the shown text always belongs to the shown time.
            // A twin without a preview removes the key, as inserting an undefined value does in
            // QJsonObject.
            copy.insert(QStringLiteral("last_message_preview"), twin->value(QLatin1String("last_message_preview")));
            copy.insert(QStringLiteral("last_message_at"), twin->value(QLatin1String("last_message_at")));
        }
        if (unreadToo) {
            const QJsonValue unread = twin->value(QLatin1String("unread_count"));
            // Only a numeric 0 is taken over: a server count of 3 becomes 0 when the twin's is 0,
            // but stays 3 when the twin's is 5.
            if (unread.isDouble() && unread.toDouble() == 0) copy.insert(QStringLiteral("unread_count"), 0);
        }
        out.append(copy);
    }
    return out;
}

// Only a JSON true makes a request; 1, "true" or a missing flag lands in the inbox, so each object
// belongs to exactly one tab.
bool isRequest(const QJsonObject& c) {
    const QJsonValue v = c.value(QLatin1String("is_request"));
    return v.isBool() && v.toBool();
}

}  // namespace

QJsonArray withLocalOverrides(const QJsonArray& list, const QList<QJsonObject>& local) { return overlay(list, local, true); }

QJsonArray withNewerLocalPreviews(const QJsonArray& list, const QList<QJsonObject>& local) {
    return overlay(list, local, false);
}

// Entry order counts, so a reordered list gives a different signature. Names and previews are not
// part of it.
QString signatureOf(const QJsonArray& list) {
    QStringList parts;
    parts.reserve(list.size());
    for (const QJsonValue& v : list) {
        if (!v.isObject()) continue;
        const QJsonObject c = v.toObject();
        const QJsonValue unread = c.value(QLatin1String("unread_count"));
        parts.append(listTextAt(c, "id") + QLatin1Char(':') + listTextAt(c, "last_message_at") + QLatin1Char(':') +
                     (unread.isUndefined() || unread.isNull() ? QStringLiteral("null") : json::textOf(unread)));
    }
    return parts.join(QLatin1Char('|'));
}

QList<QJsonObject> requests(const QJsonArray& list) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : list)
        if (v.isObject() && isRequest(v.toObject())) out.append(v.toObject());
    return out;
}

QList<QJsonObject> inbox(const QJsonArray& list) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : list)
        if (v.isObject() && !isRequest(v.toObject())) out.append(v.toObject());
    return out;
}

QList<QJsonObject> filtered(const QJsonArray& list, bool showRequests, const QString& query) {
    // The tab is chosen first, so a search never shows hits from the other one.
    QList<QJsonObject> tab = showRequests ? requests(list) : inbox(list);
    if (query.isEmpty()) return tab;
    QList<QJsonObject> out;
    for (const QJsonObject& c : tab) {
        if (listTextAt(c, "other_user_name").toLower().contains(query) ||
            listTextAt(c, "last_message_preview").toLower().contains(query))
            out.append(c);
    }
    return out;
}

QJsonObject conversationWith(const QJsonArray& list, const QString& otherUserId, const QString& name, const QString& picture) {
    for (const QJsonValue& v : list)
        if (v.isObject() && json::textOf(v.toObject().value(QLatin1StringView("other_user_id"))) == otherUserId) return v.toObject();
    QJsonObject fresh;
    fresh.insert(QStringLiteral("id"), QString());
    fresh.insert(QStringLiteral("other_user_id"), otherUserId);
    fresh.insert(QStringLiteral("other_user_name"), name);
    if (!picture.isEmpty()) fresh.insert(QStringLiteral("other_user_profile_picture"), picture);
    return fresh;
}

}  // namespace conversation_list
