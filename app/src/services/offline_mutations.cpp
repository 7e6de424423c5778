/*
 * Posts a user action at once and, when the connection is what failed, hands the same body and
 * path to the SyncQueue. The sending methods share attemptPost, which turns the outcome into a
 * value; they then rethrow an error, return on a reply, or enqueue what is left. For a chat
 * message the steps run localMessageCopy, sendMessage, then keepQueuedCopy if nothing came back.
 * One id ties them together: it names the local copy, serves as the send's idempotency key, and
 * lets markDeliveredMessages find the copy after delivery.
 */
#include "services/offline_mutations.h"

#include "config/api_config.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/log.h"
#include "services/api_client.h"
#include "services/local_db.h"
#include "utils/idempotency_key.h"

#include <QRandomGenerator>

namespace offline_detail {

// Used both to send and, in markDeliveredMessages, to recognise a delivered chat item by its path,
// so the two uses must keep the same text.
const QString kSendPath = QStringLiteral("/api/messages/send");
const QString kCompletePath = QStringLiteral("/api/client/schedule/complete");

// The outcome of one POST: the reply, or the error to pass on, or "queue it".
struct Attempt {
    // attemptPost leaves exactly one of reply, error and offline set. Callers test error, then
    // reply, and may take whatever remains as the offline case.
    std::optional<QJsonObject> reply;
    std::exception_ptr error;
    bool offline = false;
    // Stays empty when the post succeeded or failed with something other than an HttpError;
    // toggleLike reads it to spot a 429.
    std::optional<int> status;  // of an HTTP error
};

// Failures are returned rather than thrown because C++ forbids co_await inside a catch handler,
// and the callers must await a queue write or a retry next. Path and body are taken by value so
// that they live in the coroutine frame while the request is pending; api must outlive the task.
QCoro::Task<Attempt> attemptPost(ApiClient* api, QString path, QJsonObject body) {
    Attempt a;
    try {
        const http::HttpResponse r = co_await api->post(path, body);
        // If map() throws here, the server has already answered, so the failure ends up in error
        // and the request is not queued.
        a.reply = r.map();
    } catch (const http::HttpError& e) {
        a.offline = SyncQueue::isOfflineFailure(e);
        a.status = e.statusCode();
        if (!a.offline) a.error = std::current_exception();
    } catch (...) {
        a.error = std::current_exception();
    }
    co_return a;
}

// A finished task, for the branches of markDeliveredMessages that have nothing to await.
QCoro::Task<void> done() { co_return; }

// A std::exception from the database is logged and goes no further, so the task still completes
// normally.
QCoro::Task<void> markSyncedLogged(LocalDb* db, QString messageId) {
    try {
        co_await db->markMessageSynced(messageId);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Offline] could not mark message synced: ") % QString::fromUtf8(e.what()));
    }
}

}  // namespace offline_detail

using offline_detail::Attempt;

// Both references are kept, and the coroutines use them after suspending: api, queue and this
// object must outlive every task started here.
OfflineMutations::OfflineMutations(ApiClient& api, SyncQueue& queue) : m_api(api), m_queue(queue) {}

// Optional parts are tested for presence only, so an empty string that was given is still sent.
// "forwarded" appears only when true, and pendingId is not read here: sendMessage passes it in as
// the idempotency key.
QJsonObject OfflineMutations::messageBody(const QString& content, const std::optional<QString>& receiverId,
                                          const MessageOptions& o, const QString& idempotencyKey) {
    QJsonObject b;
    if (receiverId) b.insert(QStringLiteral("receiver_id"), *receiverId);
    if (o.groupConversationId) b.insert(QStringLiteral("conversation_id"), *o.groupConversationId);
    b.insert(QStringLiteral("content"), content);
    b.insert(QStringLiteral("idempotency_key"), idempotencyKey);
    if (o.replyToMessageId) b.insert(QStringLiteral("reply_to_message_id"), *o.replyToMessageId);
    if (o.mediaType) b.insert(QStringLiteral("media_type"), *o.mediaType);
    if (o.fileUrl) b.insert(QStringLiteral("file_url"), *o.fileUrl);
    if (o.mimeType) b.insert(QStringLiteral("mime_type"), *o.mimeType);
    if (o.duration) b.insert(QStringLiteral("duration"), *o.duration);
    if (o.fileSize) b.insert(QStringLiteral("file_size"), *o.fileSize);
    if (o.blurhash) b.insert(QStringLiteral("file_url_blurhash"), *o.blurhash);
    if (o.forwarded) b.insert(QStringLiteral("forwarded"), true);
    if (o.poll) b.insert(QStringLiteral("poll"), *o.poll);
    return b;
}

QJsonObject OfflineMutations::commentBody(const QString& content, const std::optional<QString>& fileUrl,
                                          const std::optional<QString>& imageObjectPath,
                                          const std::optional<QString>& mediaType,
                                          const std::optional<QJsonValue>& parentCommentId,
                                          const QString& idempotencyKey) {
    QJsonObject b;
    b.insert(QStringLiteral("content"), content);
    b.insert(QStringLiteral("idempotency_key"), idempotencyKey);
    // No parent can arrive in three ways: an empty optional, a JSON null or an undefined value.
    // All three leave the key out, while a parent id of 42 is sent as the number 42.
    if (parentCommentId && !parentCommentId->isNull() && !parentCommentId->isUndefined())
        b.insert(QStringLiteral("parent_comment_id"), *parentCommentId);
    if (mediaType) b.insert(QStringLiteral("media_type"), *mediaType);
    if (fileUrl) b.insert(QStringLiteral("file_url"), *fileUrl);
    if (imageObjectPath) b.insert(QStringLiteral("image_object_path"), *imageObjectPath);
    return b;
}

QJsonObject OfflineMutations::completionBody(const QString& date, int durationSeconds, const QJsonArray& exercises,
                                             const std::optional<QString>& workoutId, const QString& idempotencyKey) {
    QJsonObject b;
    b.insert(QStringLiteral("date"), date);
    b.insert(QStringLiteral("exercises"), exercises);
    // A duration of zero or less counts as unknown and is left out; 90 is sent as 90.
    if (durationSeconds > 0) b.insert(QStringLiteral("duration_seconds"), durationSeconds);
    if (workoutId && !workoutId->isEmpty()) b.insert(QStringLiteral("workout_id"), *workoutId);
    b.insert(QStringLiteral("idempotency_key"), idempotencyKey);
    return b;
}

QCoro::Task<std::optional<QJsonObject>> OfflineMutations::sendMessage(QString content, std::optional<QString> receiverId,
                                                                      MessageOptions options) {
    // Reusing pendingId keeps the key equal to the local copy's id. Without it the key is a fresh
    // one, and markDeliveredMessages has no matching copy to clear.
    const QString key = options.pendingId.value_or(generateIdempotencyKey());
    const QJsonObject body = messageBody(content, receiverId, options, key);
    Attempt a = co_await offline_detail::attemptPost(&m_api, offline_detail::kSendPath, body);
    if (a.error) std::rethrow_exception(a.error);
    if (a.reply) co_return a.reply;
    // Reached only for an offline failure. The key is passed beside the body as well, because
    // markDeliveredMessages reads it from the queue item and not from the stored body. If enqueue
    // throws, the caller gets that exception and not the empty result that means "queued".
    co_await m_queue.enqueue(body, offline_detail::kSendPath, key);
    core::logLine(QStringLiteral("[Offline] Message queued for later delivery"));
    co_return std::nullopt;
}

// The body states the wanted end state, not a flip, so repeating the same request asks for the
// same result.
QCoro::Task<void> OfflineMutations::toggleLike(bool liked, QString postId) {
    const QString path = ApiConfig::communityPostLike(postId);
    const QJsonObject body{{QStringLiteral("liked"), liked}};
    Attempt a = co_await offline_detail::attemptPost(&m_api, path, body);
    // Must come before the error check: a 429 is also stored in a.error and would be rethrown
    // there without the second try. An empty status compares unequal to 429.
    if (a.status == 429) {
        co_await m_api.httpClient().clock().sleep(kLikeRetryDelayMs);
        // Posted directly and not through attemptPost, so any failure of this second try is thrown
        // to the caller and nothing is queued.
        co_await m_api.post(path, body);  // its outcome is the call's
        co_return;
    }
    if (a.error) std::rethrow_exception(a.error);
    if (a.reply) co_return;
    co_await m_queue.enqueue(body, path);
    core::logLine(QStringLiteral("[Offline] Like queued"));
}

// Each call makes its own key, so calling again with the same text is a new comment. After an
// empty result the queue holds the request, and the caller should not send it again.
QCoro::Task<std::optional<QJsonObject>> OfflineMutations::addComment(QString content, std::optional<QString> fileUrl,
                                                                     std::optional<QString> imageObjectPath,
                                                                     std::optional<QString> mediaType, QString postId,
                                                                     std::optional<QJsonValue> parentCommentId) {
    const QString path = ApiConfig::communityPostComments(postId);
    const QString key = generateIdempotencyKey();
    const QJsonObject body = commentBody(content, fileUrl, imageObjectPath, mediaType, parentCommentId, key);
    Attempt a = co_await offline_detail::attemptPost(&m_api, path, body);
    if (a.error) std::rethrow_exception(a.error);
    if (a.reply) co_return a.reply;
    co_await m_queue.enqueue(body, path, key);
    core::logLine(QStringLiteral("[Offline] Comment queued"));
    co_return std::nullopt;
}

// The key is created inside, so a second call for the same session carries a different one. A
// caller that may have to repeat a session builds completionBody once and passes that body to
// sendCompletion each time.
QCoro::Task<std::optional<QJsonObject>> OfflineMutations::completeWorkout(QString date, int durationSeconds,
                                                                          QJsonArray exercises,
                                                                          std::optional<QString> workoutId) {
    const QJsonObject body = completionBody(date, durationSeconds, exercises, workoutId, generateIdempotencyKey());
    std::optional<QJsonObject> reply = co_await sendCompletion(body);
    co_return reply;
}

QCoro::Task<std::optional<QJsonObject>> OfflineMutations::sendCompletion(QJsonObject body) {
    // A named key: the compiler mishandles a conditional temporary inside an awaited call.
    std::optional<QString> key;
    // A key that is missing, not a string or empty reads as "" and leaves the optional empty; the
    // body is then sent and queued without a key.
    if (const QString k = body.value(QLatin1String("idempotency_key")).toString(); !k.isEmpty()) key = k;
    Attempt a = co_await offline_detail::attemptPost(&m_api, offline_detail::kCompletePath, body);
    if (a.error) std::rethrow_exception(a.error);
    if (a.reply) co_return a.reply;
    co_await m_queue.enqueue(body, offline_detail::kCompletePath, key);
    core::logLine(QStringLiteral("[Offline] Workout completion queued"));
    co_return std::nullopt;
}

// The random part is padded to eight digits: nowMs 1700000000000 with a random value of 687 gives
// "pending-1700000000000-000002af".
QString OfflineMutations::newPendingMessageId(qint64 nowMs) {
    // The id is also the send's idempotency key: two sends in one millisecond must not share it.
    return QStringLiteral("pending-") % QString::number(nowMs) % QLatin1Char('-') %
           QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QJsonObject OfflineMutations::localMessageCopy(const QString& content, const MessageOptions& o, const core::Clock& clock,
                                               const std::optional<QJsonObject>& replyTo) {
    // Read once, so that a generated id and "created_at" carry the same instant.
    const qint64 now = clock.nowMs();
    QJsonObject m;
    m.insert(QStringLiteral("id"), o.pendingId.value_or(newPendingMessageId(now)));
    m.insert(QStringLiteral("sender_id"), QStringLiteral("me"));
    m.insert(QStringLiteral("content"), content);
    if (o.mediaType) m.insert(QStringLiteral("media_type"), *o.mediaType);
    if (o.fileUrl) m.insert(QStringLiteral("file_url"), *o.fileUrl);
    if (o.poll) {
        QJsonArray options;
        // Rebuilds the poll in one shape, whichever form the options came in. ["Yes", "No"]
        // becomes {"id": 0, "text": "Yes"} and {"id": 1, "text": "No"}; an id already in a map is
        // replaced by its position, and votes start out empty.
        const QJsonArray texts = o.poll->value(QLatin1String("options")).toArray();
        // The options as texts, or already as {"id", "text"} maps.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QJsonValue option = texts.at(i);
            const QString text = option.isObject() ? option.toObject().value(QLatin1String("text")).toString() : option.toString();
            options.append(QJsonObject{{QStringLiteral("id"), int(i)}, {QStringLiteral("text"), text}});
        }
        m.insert(QStringLiteral("poll"),
                 QJsonObject{{QStringLiteral("question"), o.poll->value(QLatin1String("question")).toString()},
                             {QStringLiteral("options"), options},
                             {QStringLiteral("multiple"), o.poll->value(QLatin1String("multiple")).toBool(false)},
                             {QStringLiteral("votes"), QJsonObject{}}});
    }
    m.insert(QStringLiteral("created_at"), QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString(Qt::ISODateWithMs));
    m.insert(QStringLiteral("is_read"), false);
    if (o.replyToMessageId) m.insert(QStringLiteral("reply_to_message_id"), *o.replyToMessageId);
    if (replyTo) m.insert(QStringLiteral("reply_to"), *replyTo);
    m.insert(QStringLiteral("_sending"), true);
    return m;
}

// The copy must be the one whose "id" went to sendMessage as pendingId, or its delivery cannot be
// matched later. db is held by reference and must outlive the task.
QCoro::Task<void> OfflineMutations::keepQueuedCopy(LocalDb& db, QJsonObject copy, QString conversationId, qint64 nowMs) {
    copy.insert(QStringLiteral("_queued"), true);
    copy.insert(QStringLiteral("_sending"), false);
    copy.insert(QStringLiteral("_conv_id"), conversationId);
    const QString content = copy.value(QLatin1String("content")).toString();
    // The message is stored first: if that throws, the conversation's preview stays as it was.
    co_await db.addMessage(copy);
    co_await db.updateConversationPreview(
        conversationId, content, QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).toString(Qt::ISODateWithMs));
}

// The lambda is deliberately a plain function that returns a task. A coroutine lambda would read
// its capture from the closure after suspending, whereas here the pointer and the key are copied
// into markSyncedLogged's own frame. db must outlive the callback.
SyncQueue::SyncedCallback OfflineMutations::markDeliveredMessages(LocalDb& db) {
    return [db = &db](QJsonObject item) -> QCoro::Task<void> {
        if (item.value(QLatin1String("path")).toString() != offline_detail::kSendPath) return offline_detail::done();
        const QJsonValue key = item.value(QLatin1String("idempotencyKey"));
        // Without a usable key there is no local id to look up, so the item counts as handled.
        if (!key.isString() || key.toString().isEmpty()) return offline_detail::done();
        return offline_detail::markSyncedLogged(db, key.toString());
    };
}
