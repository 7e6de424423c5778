#pragma once
// The AI coach conversation: one message (the user's question or the
// coach's reply, with the actions the coach proposed and one state per
// action), the conversation state, and the stored form of a message, which
// is the same on the device, in the thread bodies sent to the backend and in
// the threads read back.
//
// An action is the JSON object of the reply, held by pointer: every copy of
// a message shares the same objects, so "is it still the same action" is a
// pointer test, and the one edit the program makes to an action (the banner
// picture written into its "prefill") reaches every copy at once.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

using CoachAction = std::shared_ptr<QJsonObject>;

namespace coach_state {
inline const QString pending = QStringLiteral("pending");
inline const QString sent = QStringLiteral("sent");
inline const QString dismissed = QStringLiteral("dismissed");
inline const QString expired = QStringLiteral("expired");
// Confirmed while offline: its messages wait in the request queue (their
// keys in the action's "_queued"); "sent" once they all left, "refused"
// when the backend refused every one of them.
inline const QString queued = QStringLiteral("queued");
inline const QString refused = QStringLiteral("refused");
}  // namespace coach_state

struct CoachMessage {
    QString role;  // "user" or "model"
    QString text;
    QList<CoachAction> actions;
    QStringList actionStates;  // parallel to actions; a missing entry counts as "pending"
    std::optional<QByteArray> image;  // this run only: never stored or sent again
    bool hadImage = false;

    bool isUser() const { return role == QLatin1String("user"); }
    // The state of action i ("pending" where the list has no entry).
    QString stateAt(qsizetype i) const;
    // The same message (same action objects) with the state of action
    // `index` replaced; an index outside the state list changes nothing.
    CoachMessage withActionState(qsizetype index, const QString& state) const;

    static CoachMessage user(const QString& text, std::optional<QByteArray> image);
    static CoachMessage model(const QString& text, QList<CoachAction> actions = {});
};

struct CoachChatState {
    QList<CoachMessage> messages;  // oldest first
    bool sending = false;
    QList<QJsonObject> archive;  // thread summaries: "id", "title", "ts", "count"

    // No messages, not sending; the archive kept.
    CoachChatState emptyChat() const;
};

// Reading an action's keys: the text form (empty when missing), present
// and not null, the boolean true.
namespace coach_json {
QString textAt(const QJsonObject& o, const char* key);
bool has(const QJsonObject& o, const char* key);
bool isTrue(const QJsonObject& o, const char* key);
}  // namespace coach_json

namespace coach_actions {
// Whether a role may run an action of a kind: an owner every kind; a
// trainer messages, workouts, posts, lessons and client records; a
// nutritionist messages, posts and client records; staff messages; a
// client none. The card of a kind outside the role's shows no button and
// confirming it does nothing.
bool allowedFor(const QString& role, const QString& kind);
}  // namespace coach_actions

namespace coach_store {

// What the device copy and a server thread keep, and the history sent.
inline constexpr int kKeptMessages = 60;
inline constexpr int kTitleLength = 60;

// An action nested deeper than this is refused where it arrives (a reply, a
// stored message): the device copy that holds it would no longer parse.
inline constexpr int kMostActionLevels = 32;
bool actionKept(const QJsonObject& action);

// The stored form: "role", "text", "actions" (only with actions),
// "actionStates" (only when not empty), "img" true (only when the message
// held an image). Compact JSON with the keys in that order.
QByteArray messageText(const CoachMessage& message);
// The stored form read back: a pending action becomes "expired" unless its
// kind stays usable after a restart (banner draft, client record,
// automation); exactly one state per action; no image bytes; an action
// nested too deep is left out with its state.
CoachMessage messageFromJson(const QJsonObject& stored);
// The stored messages of a list: object elements only, read with
// messageFromJson, without those of empty text and no actions.
QList<CoachMessage> messagesFromJson(const QJsonArray& stored);

// The last kKeptMessages messages (all of them when there are fewer).
QList<CoachMessage> lastKept(const QList<CoachMessage>& messages);
// The device copy: {"uid", "tid" (when given), "msgs"} with the keys in that order.
QByteArray conversationText(const QString& uid, const std::optional<QString>& tid, const QList<CoachMessage>& messages);
// A thread's body: {"title", "messages"}.
QByteArray threadText(const QString& title, const QList<CoachMessage>& messages);
// The title of a thread: the first user message (else the first message),
// trimmed, its first line, cut at 60 characters with "…"; empty when there
// is nothing (the caller then uses the translated "Conversazione").
QString titleOf(const QList<CoachMessage>& messages);

}  // namespace coach_store
