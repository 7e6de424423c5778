/*
 * Maintains a conversation as a list of JSON rows and brings server replies, live frames and local
 * actions into it. mergeRefresh builds a new list from the server's rows, the send queue and the
 * rows in memory, while the editing functions change the caller's list in place and find their row
 * mostly through indexOfId. Underscore flags such as "_sending" hold local send state, and Viewer
 * decides which rows are the user's own. Local deletion works in a pair: tombstoneRow returns the
 * original that restoreRow needs to undo it.
 */
#include "models/chat_thread.h"

#include "core/json.h"
#include "models/chat_polls.h"
#include "utils/chat_texts.h"
#include "utils/server_time.h"

#include <QHash>
#include <algorithm>

namespace chat_thread {

namespace {

QString textAt(const QJsonObject& m, const char* key) { return json::textOf(m.value(QLatin1String(key))); }

// Strict on purpose of type: a missing flag, null, 1 or "true" all count as false.
bool isTrue(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isBool() && v.toBool();
}

// The key of a row for the "same message kind and text" comparisons.
bool sameKindAndContent(const QJsonObject& a, const QJsonObject& b) {
    // Neither id nor time is compared, so two separate messages saying "ok" match. Callers narrow
    // the match with the send state, the time or earlier claims.
    return textAt(a, "media_type") == textAt(b, "media_type") && textAt(a, "content") == textAt(b, "content");
}

// A delivered queued row: a pending id that is neither waiting nor being
// sent (an upload that failed is neither, and was never delivered).
bool isDeliveredPending(const QJsonObject& m) {
    return isPendingId(idOf(m)) && !isTrue(m, "_queued") && !isTrue(m, "_sending") && !isTrue(m, "_failed");
}

}  // namespace

QString idOf(const QJsonObject& message) { return textAt(message, "id"); }

// The prefix alone marks a row written on this device. mergeRefresh also looks such an id up among
// the server's idempotency keys.
bool isPendingId(const QString& id) { return id.startsWith(QLatin1String("pending-")); }

qsizetype indexOfId(const Messages& list, const QString& id) {
    // An empty id is refused, otherwise it would match the first row that has none.
    if (id.isEmpty()) return -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (idOf(list.at(i)) == id) return i;
    return -1;
}

// Tries the surest evidence first: the local marker "me", then the user's own id, then elimination
// through the other person's id. With neither id known, or no sender, the message counts as
// someone else's.
bool Viewer::isMine(const QJsonObject& message) const {
    const QString sender = textAt(message, "sender_id");
    if (sender.isEmpty()) return false;
    if (sender == QLatin1String("me")) return true;
    if (!userId.isEmpty()) return sender == userId;
    if (!otherUserId.isEmpty()) return sender != otherUserId;
    return false;
}

// Joins server rows, queued rows and then the remaining memory rows, and sorts them by time at the
// end. The joining order matters twice: an earlier source wins when ids repeat across sources, and
// it decides the order of equal times. Hidden ids are dropped from all three.
Merged mergeRefresh(const Messages& current, const QJsonArray& server, const Messages& queued,
                    const QSet<QString>& hidden, const Viewer& viewer) {
    Messages joined;
    joined.reserve(server.size() + queued.size() + current.size());
    QSet<QString> listedIds;
    QHash<QString, qsizetype> serverByKey;  // idempotency key -> position in joined
    for (const QJsonValue& v : server) {
        if (!v.isObject()) continue;
        const QJsonObject m = v.toObject();
        const QString id = idOf(m);
        if (hidden.contains(id)) continue;
        const QString key = textAt(m, "idempotency_key");
        // The size before the append is the index this row will get. It stays valid because joined
        // only grows until the sort, which works on separate keys.
        if (!key.isEmpty()) serverByKey.insert(key, joined.size());
        listedIds.insert(id);
        joined.append(m);
    }
    // Server rows fill positions 0 to serverCount - 1, so a twin's index also fits the claimed
    // list.
    const qsizetype serverCount = joined.size();
    for (const QJsonObject& m : queued) {
        const QString id = idOf(m);
        if (hidden.contains(id)) continue;
        listedIds.insert(id);
        joined.append(m);
    }
    Merged out;
    // Own server messages a delivered queued row may stand for (not yet claimed).
    QList<bool> claimed(serverCount, false);
    for (const QJsonObject& m : current) {
        const QString id = idOf(m);
        // The server or queue already supplied this row, and that version replaces the one in
        // memory.
        if (listedIds.contains(id) || hidden.contains(id)) continue;
        if (isDeliveredPending(m)) {
            qsizetype twin = serverByKey.value(id, -1);
            // Matching by kind and text is a fallback for replies without any idempotency key.
            // Once one row has a key, a failed lookup means that the message is not in this reply,
            // and the local row stays.
            if (twin < 0 && serverByKey.isEmpty()) {
                // A row written at 12:00:00 accepts a server time of 11:59:10 but not 11:58:50.
                const qint64 sentAt = serverTimeSortKey(m);
                for (qsizetype i = 0; i < serverCount; ++i) {
                    const QJsonObject& s = joined.at(i);
                    // Claimed rows are passed over so that two delivered "ok" messages need two
                    // server rows; otherwise one server row would swallow both.
                    if (claimed.at(i) || !viewer.isMine(s) || !sameKindAndContent(s, m)) continue;
                    // The server stamps the send when it arrives: never before it was written here
                    // (a minute of clock difference allowed).
                    if (serverTimeSortKey(s) + 60000 < sentAt) continue;
                    twin = i;
                    break;
                }
            }
            if (twin >= 0) {
                // The server's copy is already in joined, so the local row is left out and its id
                // reported.
                claimed[twin] = true;
                out.droppedLocal.append(id);
                continue;
            }
        }
        // Keeps what the reply does not cover, such as older messages in memory and local rows
        // without a server twin.
        joined.append(m);
    }
    // Stable by position: equal times keep server, queued, memory order.
    QList<QPair<qint64, qsizetype>> keys;
    keys.reserve(joined.size());
    // Sorting pairs of time and position computes each time once and leaves joined in place for
    // the lookup below.
    for (qsizetype i = 0; i < joined.size(); ++i) keys.append({serverTimeSortKey(joined.at(i)), i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QSet<QString> before;
    before.reserve(current.size());
    for (const QJsonObject& m : current) before.insert(idOf(m));
    out.list.reserve(joined.size());
    for (const auto& [key, i] : keys) {
        const QJsonObject& m = joined.at(i);
        const QString id = idOf(m);
        // New means absent from the previous list, so a server row that replaces a pending one is
        // listed here too.
        if (!before.contains(id)) out.newIds.append(id);
        out.list.append(m);
    }
    // Compares lengths only: 10 rows with one pending row swapped for its server copy stay 10, so
    // grew is false although newIds has an entry.
    out.grew = out.list.size() > current.size();
    return out;
}

// Takes the first row still being sent with the same kind and text, so identical messages are
// matched in list order.
qsizetype pendingTwinOf(const Messages& list, const QJsonObject& m) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject& row = list.at(i);
        if (isTrue(row, "_sending") && sameKindAndContent(row, m)) return i;
    }
    return -1;
}

// Settles a sent row in the list once its server copy is known. That copy may already be listed,
// so both ids are looked up before anything changes. A server row without an id counts as not
// listed.
bool replacePending(Messages& list, const QString& pendingId, const QJsonObject& server) {
    const qsizetype at = indexOfId(list, pendingId);
    const QString serverId = idOf(server);
    const bool listed = !serverId.isEmpty() && indexOfId(list, serverId) >= 0;
    QJsonObject copy = server;
    // Set explicitly so that the stored row no longer reads as waiting in the queue.
    copy.insert(QStringLiteral("_queued"), false);
    if (at >= 0 && listed) {
        // The server's row is already shown, and replacing the pending one would show the message
        // twice.
        list.removeAt(at);
        return true;
    }
    if (at >= 0) {
        list[at] = copy;
        return true;
    }
    if (!listed) {
        // The pending row is gone, so the copy goes to the end without sorting.
        list.append(copy);
        return true;
    }
    return false;
}

bool markOwnRead(Messages& list, const Viewer& viewer) {
    bool changed = false;
    for (QJsonObject& m : list) {
        if (!viewer.isMine(m) || isTrue(m, "is_read")) continue;
        m.insert(QStringLiteral("is_read"), true);
        changed = true;
    }
    return changed;
}

// Stamps nowIso only on own rows whose delivery time is missing or null, so an earlier time is
// never overwritten and a repeated call reports no change.
bool markOwnDelivered(Messages& list, const Viewer& viewer, const QString& nowIso) {
    bool changed = false;
    for (QJsonObject& m : list) {
        if (!viewer.isMine(m)) continue;
        const QJsonValue d = m.value(QLatin1String("delivered_at"));
        if (!d.isUndefined() && !d.isNull()) continue;
        m.insert(QStringLiteral("delivered_at"), nowIso);
        changed = true;
    }
    return changed;
}

bool applyReadWatermark(Messages& list, const Viewer& viewer, qint64 watermarkMs) {
    bool changed = false;
    for (QJsonObject& m : list) {
        if (!viewer.isMine(m) || isTrue(m, "is_read")) continue;
        const std::optional<qint64> at = serverTimeMs(textAt(m, "created_at"));
        // The watermark is inclusive: at 5000, messages created at 4000 and 5000 become read and
        // one at 5001 does not. A time that cannot be read leaves the row as it is.
        if (!at || *at > watermarkMs) continue;
        m.insert(QStringLiteral("is_read"), true);
        changed = true;
    }
    return changed;
}

// Keeps the row as a tombstone, so the positions of other messages do not shift. Text is emptied
// and the media and reply keys are set to null.
bool applyDeletion(Messages& list, const QJsonObject& frame) {
    const QString id = textAt(frame, "message_id");
    const qsizetype at = indexOfId(list, id);
    if (at < 0) return false;
    QJsonObject m = list.at(at);
    m.insert(QStringLiteral("deleted_at"), textAt(frame, "deleted_at"));
    m.insert(QStringLiteral("content"), QString());
    for (const char* key : {"media_type", "file_url", "file_url_blurhash", "reply_to"})
        m.insert(QLatin1String(key), QJsonValue::Null);
    list[at] = m;
    return true;
}

bool applyReactionFrame(Messages& list, const QJsonObject& frame, const QString& userId) {
    const QString id = textAt(frame, "message_id");
    const QJsonValue reactions = frame.value(QLatin1String("reactions"));
    if (id.isEmpty() || !reactions.isArray()) return false;
    const QString actor = textAt(frame, "actor_id");
    // Frames about the user's own reaction are skipped, as the frame could not change by_me
    // correctly from the old row. With either id unknown the frame is applied.
    if (!actor.isEmpty() && !userId.isEmpty() && actor == userId) return false;
    const qsizetype at = indexOfId(list, id);
    if (at < 0) return false;
    // Collected from the old row before it is replaced, since this is where the user's own choices
    // are known.
    QSet<QString> mine;
    for (const QJsonValue& r : list.at(at).value(QLatin1String("reactions")).toArray()) {
        if (r.isObject() && isTrue(r.toObject(), "by_me")) mine.insert(textAt(r.toObject(), "emoji"));
    }
    QJsonArray next;
    for (const QJsonValue& r : reactions.toArray()) {
        if (!r.isObject()) {
            next.append(r);
            continue;
        }
        QJsonObject entry = r.toObject();
        // Overwrites the frame's own by_me. If the user had 👍 and the frame lists 👍 and 😂, they
        // become true and false.
        entry.insert(QStringLiteral("by_me"), mine.contains(textAt(entry, "emoji")));
        next.append(entry);
    }
    QJsonObject m = list.at(at);
    m.insert(QStringLiteral("reactions"), next);
    list[at] = m;
    return true;
}

bool applyPollFrame(Messages& list, const QJsonObject& frame) {
    const QString id = textAt(frame, "message_id");
    const QJsonValue poll = frame.value(QLatin1String("poll"));
    if (id.isEmpty() || !poll.isObject()) return false;
    const qsizetype at = indexOfId(list, id);
    if (at < 0) return false;
    QJsonObject m = list.at(at);
    m.insert(QStringLiteral("poll"), poll.toObject());
    list[at] = m;
    return true;
}

// An existing poll takes precedence over the text in "poll_data". Text that does not parse to an
// object leaves the row unchanged.
QJsonObject withDecodedPoll(QJsonObject row) {
    const QJsonValue poll = row.value(QLatin1String("poll"));
    const QJsonValue text = row.value(QLatin1String("poll_data"));
    if ((poll.isUndefined() || poll.isNull()) && text.isString()) {
        if (const std::optional<QJsonValue> decoded = json::parse(text.toString().toUtf8()); decoded && decoded->isObject())
            row.insert(QStringLiteral("poll"), decoded->toObject());
    }
    return row;
}

std::optional<QString> myReactionFor(const QJsonObject& message) {
    for (const QJsonValue& r : message.value(QLatin1String("reactions")).toArray()) {
        if (r.isObject() && isTrue(r.toObject(), "by_me")) return textAt(r.toObject(), "emoji");
    }
    return std::nullopt;
}

// Withdraws the user's present reaction, then adds the new one, so choosing another emoji moves
// the vote. With 👍 at 2 including the user, choosing 😂 gives 👍 1 and 😂 1. No emoji means
// withdrawal only.
bool applyLocalReaction(Messages& list, const QString& id, const std::optional<QString>& emoji) {
    const qsizetype at = indexOfId(list, id);
    if (at < 0) return false;
    QList<QJsonObject> entries;
    for (const QJsonValue& r : list.at(at).value(QLatin1String("reactions")).toArray()) {
        if (!r.isObject()) continue;
        QJsonObject entry = r.toObject();
        if (isTrue(entry, "by_me")) {
            const QJsonValue c = entry.value(QLatin1String("count"));
            // A missing count is read as 1, the user's own reaction, so the entry disappears on
            // withdrawal instead of staying at 0.
            const qint64 count = c.isDouble() ? json::clampToInt64(c.toDouble()) : 1;
            if (count < 2) continue;
            entry.insert(QStringLiteral("count"), count - 1);
            entry.insert(QStringLiteral("by_me"), false);
        }
        entries.append(entry);
    }
    if (emoji) {
        bool found = false;
        for (QJsonObject& entry : entries) {
            if (textAt(entry, "emoji") != *emoji) continue;
            const QJsonValue c = entry.value(QLatin1String("count"));
            // Here a missing count is read as 0, so the addition gives 1.
            entry.insert(QStringLiteral("count"), (c.isDouble() ? json::clampToInt64(c.toDouble()) : 0) + 1);
            entry.insert(QStringLiteral("by_me"), true);
            found = true;
            break;
        }
        if (!found) entries.append(QJsonObject{{QStringLiteral("emoji"), *emoji}, {QStringLiteral("count"), 1},
                                               {QStringLiteral("by_me"), true}});
    }
    // Highest count first; the stable sort keeps equal counts in their former order.
    std::stable_sort(entries.begin(), entries.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QLatin1String("count")).toDouble() > b.value(QLatin1String("count")).toDouble();
    });
    QJsonArray next;
    for (const QJsonObject& e : entries) next.append(e);
    QJsonObject m = list.at(at);
    m.insert(QStringLiteral("reactions"), next);
    list[at] = m;
    return true;
}

std::optional<KeptRow> tombstoneRow(Messages& list, const QString& id, const QString& nowIso) {
    const qsizetype at = indexOfId(list, id);
    if (at < 0) return std::nullopt;
    // Copied before the edit, because restoreRow needs the untouched row.
    KeptRow kept{at, list.at(at)};
    QJsonObject m = list.at(at);
    m.insert(QStringLiteral("deleted_at"), nowIso);
    m.insert(QStringLiteral("content"), QString());
    for (const char* key : {"media_type", "file_url", "reply_to"}) m.insert(QLatin1String(key), QJsonValue::Null);
    list[at] = m;
    return kept;
}

bool restoreRow(Messages& list, const KeptRow& kept) {
    // By the id first: older pages read meanwhile shift the positions.
    qsizetype at = indexOfId(list, idOf(kept.row));
    // The position serves only rows without an id, and only while the row there has none either,
    // so a message with an id is never overwritten by position.
    if (at < 0 && kept.position >= 0 && kept.position < list.size() && idOf(list.at(kept.position)).isEmpty())
        at = kept.position;
    if (at < 0) return false;
    list[at] = kept.row;
    return true;
}

// Removes every row with the id, not just the first as an indexOfId lookup would.
bool removeRowsWithId(Messages& list, const QString& id) {
    const qsizetype before = list.size();
    list.removeIf([&id](const QJsonObject& m) { return idOf(m) == id; });
    return list.size() != before;
}

bool applyLocalVote(Messages& list, const QString& id, const QString& me, qint64 optionId) {
    const qsizetype at = indexOfId(list, id);
    if (at < 0) return false;
    QJsonObject m = list.at(at);
    const QJsonValue poll = m.value(QLatin1String("poll"));
    // A row without a poll object is treated as having an empty poll, so the vote is still stored.
    m.insert(QStringLiteral("poll"), chat_polls::withVote(poll.isObject() ? poll.toObject() : QJsonObject(), me, optionId));
    list[at] = m;
    return true;
}

bool replacePoll(Messages& list, const QString& id, const QJsonObject& poll) {
    const qsizetype at = indexOfId(list, id);
    if (at < 0) return false;
    QJsonObject m = list.at(at);
    m.insert(QStringLiteral("poll"), poll);
    list[at] = m;
    return true;
}

// An index outside the list returns the defaults. System rows get their time and divider but leave
// before the run of senders is worked out, as do all rows outside groups.
Placement placementAt(const Messages& list, qsizetype index, bool isGroup, const Viewer& viewer) {
    Placement p;
    if (index < 0 || index >= list.size()) return p;
    const QJsonObject& m = list.at(index);
    p.system = textAt(m, "media_type") == QLatin1String("system");
    p.mine = viewer.isMine(m);
    p.time = parseServerTime(textAt(m, "created_at"));
    if (p.time) {
        // The first row has no predecessor, so any readable time gives it a divider. A row whose
        // time cannot be read gets none.
        if (index == 0) {
            p.showDivider = true;
        } else {
            const std::optional<QDateTime> previous = parseServerTime(textAt(list.at(index - 1), "created_at"));
            p.showDivider = !chat_texts::sameDay(p.time, previous);
        }
    }
    if (p.system || !isGroup) return p;
    bool consecutive = false;
    if (index > 0) {
        const QJsonObject& prev = list.at(index - 1);
        // A system row, a change of side or another sender ends a run. Own rows skip the sender
        // comparison because they may carry either "me" or the real user id.
        consecutive = textAt(prev, "media_type") != QLatin1String("system") && viewer.isMine(prev) == p.mine &&
                      (p.mine || textAt(prev, "sender_id") == textAt(m, "sender_id"));
    }
    p.firstOfRun = !consecutive;
    return p;
}

std::optional<QJsonObject> requestStateOf(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    return value.toObject();
}

bool requestLocksComposer(const std::optional<QJsonObject>& request) {
    // Only an outgoing request locks. toString gives empty text for a value that is not a string,
    // so that does not lock either.
    return request && request->value(QLatin1String("direction")).toString() == QLatin1String("outgoing");
}

}  // namespace chat_thread
