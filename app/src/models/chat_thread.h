#pragma once
// The message list of one open conversation and the changes the chat makes
// to it: the merge of a server refresh with the rows held in memory and the
// sends still queued offline, the live events (receipts, read watermarks,
// deletions, reactions, poll updates), the reconciliation of an own pending
// row with its server copy, and how each row sits in the list (divider,
// runs of one author).
//
// A message is the server's JSON map plus local keys beginning with "_"
// that are never sent ("_conv_id", "_sending", "_queued", "_local_bytes",
// "_lk"). Ids are compared by their text form everywhere, so a message that
// arrives once with a numeric id and once with a text id is one message.
// A pending row (an own send not yet answered) has an id beginning
// "pending-" and the sender "me". Nothing here touches a store or the network.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace chat_thread {

using Messages = QList<QJsonObject>;

// "id" as text (empty when missing).
QString idOf(const QJsonObject& message);
bool isPendingId(const QString& id);
// The position of the first row with that id (as text), or -1.
qsizetype indexOfId(const Messages& list, const QString& id);

// Who the signed-in user is, for "is this message mine".
struct Viewer {
    QString userId;       // the signed-in user's id ("" when unknown)
    QString otherUserId;  // the other party of a one-to-one chat ("" when unknown)

    // "me" is mine; with a known user id, mine when the sender is that id;
    // else, with a known other party, mine when the sender is someone else.
    bool isMine(const QJsonObject& message) const;
};

// The outcome of merging the server's latest messages into the list.
struct Merged {
    Messages list;
    bool grew = false;       // longer than before
    QStringList newIds;      // ids that were not in the list before, in list order
    QStringList droppedLocal;  // pending ids replaced by their server copy (drop them from the store)
};

// The server's list S, then the sends still queued offline Q, without the
// hidden ids; then the rows in memory the server list lacks (pending rows,
// older history, live rows not listed yet), all sorted by server time with
// ties kept in that order. A delivered queued row (pending id, no longer
// "_queued" nor "_sending") whose server copy has arrived is dropped: the
// server copy names it by "idempotency_key", or, when the server does not
// echo the key, it is the first own server message with the same kind and
// content sent at or after it.
Merged mergeRefresh(const Messages& current, const QJsonArray& server, const Messages& queued,
                    const QSet<QString>& hidden, const Viewer& viewer);

// The first row still being sent ("_sending" true) with the same kind and
// content as m (text compare, missing = ""), or -1: an own echo that may
// take its place.
qsizetype pendingTwinOf(const Messages& list, const QJsonObject& m);
// The send reply's message in place of the pending row: put a copy (with
// "_queued" false) there; when the server copy is already listed (its echo
// came first) the pending row is just removed; without the pending row it
// is appended unless already listed. True when the list changed.
bool replacePending(Messages& list, const QString& pendingId, const QJsonObject& server);

// Receipts on own rows. Read and delivered for one-to-one chats; the
// watermark for groups (own rows created at or before it become read).
bool markOwnRead(Messages& list, const Viewer& viewer);
bool markOwnDelivered(Messages& list, const Viewer& viewer, const QString& nowIso);
bool applyReadWatermark(Messages& list, const Viewer& viewer, qint64 watermarkMs);

// A "message_deleted" frame: the row becomes a tombstone. False for an unknown id.
bool applyDeletion(Messages& list, const QJsonObject& frame);
// A "message_reacted" frame from someone else: the server's counts, the
// user's own marks kept. False when ignored or the id is unknown.
bool applyReactionFrame(Messages& list, const QJsonObject& frame, const QString& userId);
// A "message_poll_updated" frame. False when ignored or the id is unknown.
bool applyPollFrame(Messages& list, const QJsonObject& frame);
// A realtime row carries its poll as JSON text: decoded into "poll" when it is an object.
QJsonObject withDecodedPoll(QJsonObject row);

// The user's own reaction on a message, or none.
std::optional<QString> myReactionFor(const QJsonObject& message);
// The user's reaction set to emoji (none: withdrawn) on the row with that id,
// the earlier one withdrawn first; chips sorted by count, highest first.
bool applyLocalReaction(Messages& list, const QString& id, const std::optional<QString>& emoji);

// Delete for everyone, before the backend answers: the first row with that
// id becomes a tombstone ("deleted_at" = nowIso, empty content, no media or
// quote). Answers the row as it was and its position, to put back when the
// backend refuses; none for an unknown id.
struct KeptRow {
    qsizetype position = -1;
    QJsonObject row;
};
std::optional<KeptRow> tombstoneRow(Messages& list, const QString& id, const QString& nowIso);
// The kept row back in the place of its tombstone (found by its id, else at
// its position when that row has no id either). True when put back.
bool restoreRow(Messages& list, const KeptRow& kept);
// Every row with that id (for an empty id: every row without one) removed. True when any was.
bool removeRowsWithId(Messages& list, const QString& id);
// The vote on the poll of the row with that id applied for `me` (see
// chat_polls::withVote); a row without a poll starts from an empty one.
bool applyLocalVote(Messages& list, const QString& id, const QString& me, qint64 optionId);
// The row's poll replaced by the backend's. False for an unknown id.
bool replacePoll(Messages& list, const QString& id, const QJsonObject& poll);

// The message-request state of a conversation or a send reply: a copy of
// the value when it is a map ("status" "pending" or "rejected", "direction"
// "incoming" or "outgoing"), else none.
std::optional<QJsonObject> requestStateOf(const QJsonValue& value);
// The sender of a request cannot write until it is accepted.
bool requestLocksComposer(const std::optional<QJsonObject>& request);

// How the row at `index` sits in the list.
struct Placement {
    bool system = false;       // a centred notice ("media_type" "system")
    bool mine = false;
    bool showDivider = false;  // a day divider above it
    bool firstOfRun = false;   // groups: the first of a run of one author
    std::optional<QDateTime> time;
};
Placement placementAt(const Messages& list, qsizetype index, bool isGroup, const Viewer& viewer);

}  // namespace chat_thread
