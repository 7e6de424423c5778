#pragma once
// The inbox's list of conversations as the server returns it
// ("/api/messages/conversations" with groups) and the local conversation
// store keeps it: the local changes laid over a server list (a message sent
// offline, a conversation just read), the change signature that tells a
// reload that changed something from one that did not, and the two tabs
// with the search.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace conversation_list {

// Each entry with a local twin (same "id" as text) takes the twin's
// "last_message_preview" and "last_message_at" when the twin's time is
// later (text comparison; a missing server time counts as earlier), and an
// unread count of 0 when the twin's is 0. Order and other entries unchanged.
QJsonArray withLocalOverrides(const QJsonArray& list, const QList<QJsonObject>& local);
// After a failed fetch: only the newer local previews and times; unread counts stay.
QJsonArray withNewerLocalPreviews(const QJsonArray& list, const QList<QJsonObject>& local);

// "id:last_message_at:unread_count" of each map entry, joined by "|"
// (a missing unread count prints "null").
QString signatureOf(const QJsonArray& list);

// The map entries flagged "is_request" true, and the others.
QList<QJsonObject> requests(const QJsonArray& list);
QList<QJsonObject> inbox(const QJsonArray& list);
// The tab's entries whose name or raw preview contains the query (already
// lower-cased; empty: all of them).
QList<QJsonObject> filtered(const QJsonArray& list, bool showRequests, const QString& query);

// The first conversation whose "other_user_id" (as text) is that user, or a
// new one to start with them: "id" empty, the user's id and name, and the
// picture only when there is one.
QJsonObject conversationWith(const QJsonArray& list, const QString& otherUserId, const QString& name, const QString& picture);

}  // namespace conversation_list
