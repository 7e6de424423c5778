// Conversations, messages, read marks, reactions, polls and chat attachments.
#include "services/client_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace {
// Sends the chat requests and converts their replies. Paths come from the two helpers below, from
// ApiConfig or from literals in the methods; m_api sends the request and a cr helper shapes the
// answer, or drops it for calls that return nothing. No conversation or message is kept here, so
// callers update their own view after a change.
const QString kChatMessagesPrefix = QStringLiteral("/api/messages/");
// Uses the singular "conversation", whereas listing, opening and muting use "conversations". The
// two prefixes are not interchangeable.
QString chatConversationPath(const QString& id) { return QStringLiteral("/api/messages/conversation/") + cr::seg(id); }
// Only the id goes through cr::seg. The action is appended as it stands, so it must be a fixed
// Latin-1 word such as "poll-vote".
QString chatMessagePath(const QString& id, const char* action) {
    return kChatMessagesPrefix + cr::seg(id) + QLatin1Char('/') + QLatin1String(action);
}
}  // namespace

QCoro::Task<QJsonArray> ClientService::getConversations(bool includeGroups) {
    http::QueryParameters query;
    // When groups are not wanted the parameter is left out, not sent as "0".
    if (includeGroups) query.append({QStringLiteral("include_groups"), QStringLiteral("1")});
    return cr::asList(m_api.get(QStringLiteral("/api/messages/conversations"), query));
}

// Asks for 50 messages and takes no cursor, so callers can't page further back through this
// method.
QCoro::Task<QJsonObject> ClientService::getConversationMessages(const QString& conversationId) {
    return cr::asObject(m_api.get(chatConversationPath(conversationId), {{"limit", "50"}}));
}

QCoro::Task<void> ClientService::markConversationRead(const QString& conversationId) {
    return cr::asNothing(m_api.post(chatConversationPath(conversationId) + QStringLiteral("/read")));
}

QCoro::Task<int> ClientService::getUnreadMessageCount() {
    return cr::mapped<int>(m_api.get(QStringLiteral("/api/messages/unread-count")), [](const http::HttpResponse& r) {
        return cr::countUnder(cr::objectBody(r), QStringLiteral("unread_count"));
    });
}

QCoro::Task<QJsonObject> ClientService::openConversationWith(const QString& userId) {
    return cr::asObject(m_api.post(QStringLiteral("/api/messages/conversations/open"), QJsonObject{{"user_id", userId}}));
}

QCoro::Task<void> ClientService::respondToMessageRequest(const QString& requestId, bool accept) {
    return cr::asNothing(m_api.post(QStringLiteral("/api/messages/requests/") + cr::seg(requestId) + QStringLiteral("/respond"),
                                QJsonObject{{"accept", accept}}));
}

QCoro::Task<void> ClientService::setConversationMuted(const QString& conversationId, bool muted, std::optional<int> hours) {
    QJsonObject body{{"muted", muted}};
    // Without hours the body holds only the flag; muting for 8 hours sends muted true and hours 8.
    // Hours are added whenever given, even when unmuting.
    if (hours) body.insert(QStringLiteral("hours"), *hours);
    return cr::asNothing(
        m_api.post(QStringLiteral("/api/messages/conversations/") + cr::seg(conversationId) + QStringLiteral("/mute"), body));
}

QCoro::Task<void> ClientService::deleteMessage(const QString& messageId) {
    return cr::asNothing(m_api.del(ApiConfig::deleteMessage(messageId)));
}

QCoro::Task<QJsonObject> ClientService::reactToMessage(const QString& messageId, const QString& emoji) {
    return cr::asObject(m_api.post(ApiConfig::reactToMessage(messageId), QJsonObject{{"emoji", emoji}}));
}

QCoro::Task<QJsonObject> ClientService::votePoll(const QString& messageId, qint64 optionId) {
    return cr::asObject(m_api.post(chatMessagePath(messageId, "poll-vote"), QJsonObject{{"option_id", optionId}}));
}

// Sends the wanted state and not a flip, so repeating the call asks for the same result.
QCoro::Task<QJsonObject> ClientService::likeSharedPost(const QString& messageId, bool liked) {
    return cr::asObject(m_api.post(ApiConfig::messagePostLike(messageId), QJsonObject{{"liked", liked}}));
}

QCoro::Task<QJsonObject> ClientService::getChatAttachmentPreview(const QString& messageId) {
    return cr::asObject(m_api.get(chatMessagePath(messageId, "attachment-preview")));
}

QCoro::Task<QJsonObject> ClientService::saveChatAttachment(const QString& messageId,
                                                           const std::optional<QString>& imageUrl,
                                                           const std::optional<QString>& name) {
    QJsonObject body;
    if (name) body.insert(QStringLiteral("name"), *name);
    // Unlike the name, image_url is always present; with no URL given it is an empty string.
    body.insert(QStringLiteral("image_url"), imageUrl.value_or(QString()));
    return cr::asObject(m_api.post(chatMessagePath(messageId, "save-attachment"), body));
}

QCoro::Task<QList<QJsonObject>> ClientService::getShareableContacts() {
    return cr::asObjectsUnder(m_api.get(QStringLiteral("/api/client/shareable-contacts")), QStringLiteral("contacts"));
}
