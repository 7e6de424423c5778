// Group chats (details, members, administrators) and the chat's picture
// add-ons: custom and imported stickers, GIF and sticker search, favourite GIFs.
#include "services/client_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

namespace cr = client_replies;

namespace {

// Builds the path of one group, or of an action below it: with "members" the result ends in
// "/members", with the default null it stops at the group id. The id passes through cr::seg, but
// the action is appended as it stands, so pass fixed literals and no user text.
QString groupChatPath(const QString& groupId, const char* action = nullptr) {
    QString path = QStringLiteral("/api/messages/groups/") + cr::seg(groupId);
    if (action) path += QLatin1Char('/') + QLatin1String(action);
    return path;
}

// Shared by the GIF and sticker lookups, so that each asks for at most 24 entries. The text is
// tested for presence and not for content: an empty string still sends "q", while nullopt leaves
// it out.
http::QueryParameters pictureSearch(const std::optional<QString>& text) {
    http::QueryParameters query;
    if (text) query.append({QStringLiteral("q"), *text});
    query.append({QStringLiteral("limit"), QStringLiteral("24")});
    return query;
}

}  // namespace

// ---- Group chats ----

QCoro::Task<QJsonObject> ClientService::createGroupChat(const QString& description, const QStringList& memberIds,
                                                        const QString& name,
                                                        const std::optional<QString>& photoObjectPath) {
    // Name and members are sent in every case, even when the member list is empty; the array is
    // then empty too.
    QJsonObject body{{"name", name}, {"member_ids", QJsonArray::fromStringList(memberIds)}};
    if (photoObjectPath) body.insert(QStringLiteral("photo_object_path"), *photoObjectPath);
    // An empty description is dropped here, unlike in updateGroupChat, where it is a value of its
    // own.
    if (!description.isEmpty()) body.insert(QStringLiteral("description"), description);
    return cr::asObject(m_api.post(QStringLiteral("/api/messages/groups"), body));
}

QCoro::Task<QJsonObject> ClientService::getGroupInfo(const QString& groupId) {
    return cr::asObject(m_api.get(groupChatPath(groupId)));
}

// A partial update: a key is written only for an argument that holds a value, so nullopt means
// "not mentioned" and an empty string is sent as an empty string. That difference lets a caller
// submit a blank description without touching the name. With three nullopts the body is an empty
// object, and the request is still made.
QCoro::Task<QJsonObject> ClientService::updateGroupChat(const QString& groupId, const std::optional<QString>& description,
                                                        const std::optional<QString>& name,
                                                        const std::optional<QString>& photoObjectPath) {
    QJsonObject body;
    if (name) body.insert(QStringLiteral("name"), *name);
    if (photoObjectPath) body.insert(QStringLiteral("photo_object_path"), *photoObjectPath);
    if (description) body.insert(QStringLiteral("description"), *description);
    return cr::asObject(m_api.patch(groupChatPath(groupId), body));
}

// Takes several ids in one request, whereas removal and promotion work on one user at a time.
QCoro::Task<void> ClientService::addGroupMembers(const QString& groupId, const QStringList& userIds) {
    return cr::asNothing(
        m_api.post(groupChatPath(groupId, "members"), QJsonObject{{"user_ids", QJsonArray::fromStringList(userIds)}}));
}

// The user is part of the path here, below "members", and goes through cr::seg separately from the
// group id; promoteGroupMember sends the user id in the body instead.
QCoro::Task<void> ClientService::removeGroupMember(const QString& groupId, const QString& userId) {
    return cr::asNothing(m_api.del(groupChatPath(groupId, "members") + QLatin1Char('/') + cr::seg(userId)));
}

QCoro::Task<void> ClientService::promoteGroupMember(const QString& groupId, const QString& userId) {
    return cr::asNothing(m_api.post(groupChatPath(groupId, "promote"), QJsonObject{{"user_id", userId}}));
}

// ---- Stickers and GIFs ----

QCoro::Task<QJsonObject> ClientService::myStickers() {
    return cr::asObject(m_api.get(QStringLiteral("/api/messages/stickers/custom")));
}

// The image is sent as a multipart form with a single part called "file", taken from bytes already
// in memory. The file name goes along as the caller gave it.
QCoro::Task<QJsonObject> ClientService::uploadCustomSticker(const QByteArray& bytes, const QString& fileName) {
    http::MultipartForm form;
    form.files.append(http::FilePart{QStringLiteral("file"), fileName, bytes});
    return cr::asObject(m_api.post(QStringLiteral("/api/messages/stickers/custom"), http::Body::multipart(form)));
}

QCoro::Task<void> ClientService::deleteCustomSticker(const QString& stickerId) {
    return cr::asNothing(m_api.del(ApiConfig::customSticker(stickerId)));
}

QCoro::Task<QJsonObject> ClientService::importTelegramStickers(const QString& link) {
    return cr::asObject(m_api.post(QStringLiteral("/api/messages/stickers/import-telegram"), QJsonObject{{"link", link}}));
}

// The plain string turns into a filled optional when passed to pictureSearch, so "q" is sent even
// for an empty query. For a list without search text use gifTrending, which passes nullopt and
// sends just the limit.
QCoro::Task<QJsonObject> ClientService::gifSearch(const QString& query) {
    return cr::asObject(m_api.get(QStringLiteral("/api/messages/gif/search"), pictureSearch(query)));
}

QCoro::Task<QJsonObject> ClientService::gifTrending() {
    return cr::asObject(m_api.get(QStringLiteral("/api/messages/gif/trending"), pictureSearch(std::nullopt)));
}

QCoro::Task<QJsonObject> ClientService::stickerSearch(const QString& query) {
    return cr::asObject(m_api.get(QStringLiteral("/api/messages/sticker/search"), pictureSearch(query)));
}

QCoro::Task<QJsonObject> ClientService::stickerTrending() {
    return cr::asObject(m_api.get(QStringLiteral("/api/messages/sticker/trending"), pictureSearch(std::nullopt)));
}

QCoro::Task<QJsonObject> ClientService::gifFavorites() {
    return cr::asObject(m_api.get(QStringLiteral("/api/messages/gifs/favorites")));
}

// The url is the one required value, and removeGifFavorite uses it again to name the entry. Height
// is the first parameter and width the last, both optional integers, so an exchange of the two
// would compile unnoticed.
QCoro::Task<QJsonObject> ClientService::addGifFavorite(std::optional<int> height, const std::optional<QString>& preview,
                                                       const QString& url, std::optional<int> width) {
    QJsonObject body{{"url", url}};
    // Preview and sizes are sent only when they carry information: an empty preview, or a width or
    // height of zero or less, is treated like a missing one. A width of 320 with a height of 0
    // therefore sends "width" alone.
    if (preview && !preview->isEmpty()) body.insert(QStringLiteral("preview"), *preview);
    if (width && *width > 0) body.insert(QStringLiteral("width"), *width);
    if (height && *height > 0) body.insert(QStringLiteral("height"), *height);
    return cr::asObject(m_api.post(QStringLiteral("/api/messages/gifs/favorites"), body));
}

// The entry is identified by its url, which goes in the JSON body of the DELETE and so needs no
// encoding as a path segment.
QCoro::Task<void> ClientService::removeGifFavorite(const QString& url) {
    return cr::asNothing(m_api.del(QStringLiteral("/api/messages/gifs/favorites"), QJsonObject{{"url", url}}));
}
