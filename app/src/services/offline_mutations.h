#pragma once
// The four user actions that must not be lost while the connection is down:
// sending a chat message, liking or unliking a post, commenting on a post and
// recording a completed workout. Each is one POST through the REST client;
// when it fails for lack of a connection (connection error, connection
// time-out, send time-out) the same body and path go into the request queue
// and the caller gets an empty result. Every other failure reaches the
// caller unchanged; so does a SyncQueueError when the queue could not store
// the request (nothing was saved: never show it as "saved offline").
//
// The "idempotency_key" of a message, comment or completion is in the body,
// the same on the first attempt and on every queued resend; a like has none.
//
// Also here: the local copy of the user's own chat message that the chat
// screens keep in LocalDb ("pending-" id, "_sending", "_queued"), and the
// queue's on-synced callback that clears "_queued" once it was delivered.

#include "services/sync_queue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;
class LocalDb;
namespace core {
class Clock;
}

// The optional parts of a chat send.
struct OfflineMessageOptions {
    std::optional<QString> groupConversationId;
    std::optional<QString> mediaType;
    std::optional<QString> fileUrl;
    std::optional<QString> mimeType;
    std::optional<QJsonValue> duration;  // as the caller holds it
    std::optional<qint64> fileSize;
    std::optional<QString> blurhash;
    bool forwarded = false;
    // "question", "options" (texts, or {"id", "text"} maps as sent), "multiple" (and "votes").
    std::optional<QJsonObject> poll;
    std::optional<QString> pendingId;
    std::optional<QString> replyToMessageId;
};

class OfflineMutations {
public:
    static constexpr int kLikeRetryDelayMs = 650;

    OfflineMutations(ApiClient& api, SyncQueue& queue);

    using MessageOptions = OfflineMessageOptions;

    // POST "/api/messages/send"; the reply object, none when queued.
    QCoro::Task<std::optional<QJsonObject>> sendMessage(QString content, std::optional<QString> receiverId,
                                                        MessageOptions options = {});
    // POST "/api/community/posts/<id>/like" with {"liked": liked}; a 429 is sent once more after 650 ms.
    QCoro::Task<void> toggleLike(bool liked, QString postId);
    // POST "/api/community/posts/<id>/comments"; the new comment, none when queued.
    // parentCommentId keeps the caller's JSON type (an integer id stays a number).
    QCoro::Task<std::optional<QJsonObject>> addComment(QString content, std::optional<QString> fileUrl,
                                                       std::optional<QString> imageObjectPath,
                                                       std::optional<QString> mediaType, QString postId,
                                                       std::optional<QJsonValue> parentCommentId = std::nullopt);
    // POST "/api/client/schedule/complete"; the reply object, none when queued.
    QCoro::Task<std::optional<QJsonObject>> completeWorkout(QString date, int durationSeconds, QJsonArray exercises,
                                                            std::optional<QString> workoutId);
    // The same for a completion body made beforehand (completionBody): sent,
    // and queued, with the "idempotency_key" it carries, so that every resend
    // of one finished session counts once.
    QCoro::Task<std::optional<QJsonObject>> sendCompletion(QJsonObject body);

    // The bodies, in their key order (the idempotency key is given).
    static QJsonObject messageBody(const QString& content, const std::optional<QString>& receiverId,
                                   const MessageOptions& options, const QString& idempotencyKey);
    static QJsonObject commentBody(const QString& content, const std::optional<QString>& fileUrl,
                                   const std::optional<QString>& imageObjectPath,
                                   const std::optional<QString>& mediaType,
                                   const std::optional<QJsonValue>& parentCommentId, const QString& idempotencyKey);
    static QJsonObject completionBody(const QString& date, int durationSeconds, const QJsonArray& exercises,
                                      const std::optional<QString>& workoutId, const QString& idempotencyKey);

    // The id of an own message not yet sent, also its send's idempotency key:
    // "pending-" + now in ms + "-" + 8 random hexadecimal digits.
    static QString newPendingMessageId(qint64 nowMs);
    // The local copy of an own message before it is sent: "id" = options.pendingId
    // or newPendingMessageId(now), "sender_id" "me", "_sending" true. Pass its
    // "id" as the pending id of sendMessage.
    static QJsonObject localMessageCopy(const QString& content, const MessageOptions& options, const core::Clock& clock,
                                        const std::optional<QJsonObject>& replyTo = std::nullopt);
    // After sendMessage answered none: marks the copy "_queued" true, "_sending"
    // false, sets "_conv_id", stores it and sets the conversation's preview.
    static QCoro::Task<void> keepQueuedCopy(LocalDb& db, QJsonObject copy, QString conversationId, qint64 nowMs);
    // The queue's on-synced callback: a delivered "/api/messages/send" item
    // clears "_queued" of the local copy whose id is its idempotency key (the
    // queue keeps the item until that write is done).
    static SyncQueue::SyncedCallback markDeliveredMessages(LocalDb& db);

private:
    ApiClient& m_api;
    SyncQueue& m_queue;
};
