// Putting content into the community: new posts with images and a video,
// edits, comment images, workouts, splits and diets shared as posts, and a
// post's plan copied into the user's own plans.
#include "services/client_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"
#include "services/upload_service.h"

namespace cr = client_replies;

namespace {

using PostFormFields = QList<QPair<QString, QString>>;

// An unset value adds no field at all, while a set but empty string is still sent as the key with
// empty text, so the two stay distinct in the request.
void addPostField(PostFormFields& fields, const char* key, const std::optional<QString>& value) {
    if (value) fields.append({QString::fromLatin1(key), *value});
}

// Zero is a value like any other here: an opacity of 0 is sent, and just an unset number leaves
// the field out.
void addPostNumber(PostFormFields& fields, const char* key, const std::optional<double>& value) {
    if (value) fields.append({QString::fromLatin1(key), ClientService::decimalText(*value)});
}

// Sets key to value, in its place when the form has it already, else at the end.
void setPostField(PostFormFields& fields, const QString& key, const QString& value) {
    // The loop stops at the first match, so a key that occurs several times keeps its later
    // entries. This suits single-value keys, not the repeated additional_ ones.
    for (auto& field : fields) {
        if (field.first != key) continue;
        field.second = value;
        return;
    }
    fields.append({key, value});
}

// Step 1 of a new post: the text fields, in the order the backend reads them.
PostFormFields postTextFields(const std::optional<QString>& content, const QString& postType,
                              const ClientService::CommunityPostOptions& o) {
    // These two fields are sent for every post. The form is a list and not a map, so the order of
    // the appends below is the order of the fields in the request.
    PostFormFields fields{{QStringLiteral("post_type"), postType}, {QStringLiteral("scope"), o.scope}};
    addPostField(fields, "content", content);
    addPostField(fields, "event_title", o.eventTitle);
    addPostField(fields, "event_date", o.eventDate);
    addPostField(fields, "event_time", o.eventTime);
    addPostField(fields, "event_location", o.eventLocation);
    addPostField(fields, "expires_at", o.expiresAt);
    // The flag is sent only when it is true; "false" never appears in the form.
    if (o.postedAsGym) fields.append({QStringLiteral("posted_as_gym"), QStringLiteral("true")});
    addPostField(fields, "source_type", o.sourceType);
    addPostField(fields, "source_id", o.sourceId);
    // Stricter than addPostField: an empty URL is left out as well as an unset one.
    // createCommunityPost may later replace this field with the URL of the first image it stores.
    if (o.prefilledImageUrl && !o.prefilledImageUrl->isEmpty())
        fields.append({QStringLiteral("prefilled_image_url"), *o.prefilledImageUrl});
    addPostField(fields, "banner_headline", o.bannerHeadline);
    addPostField(fields, "banner_subhead", o.bannerSubhead);
    addPostField(fields, "banner_cta_label", o.bannerCtaLabel);
    addPostField(fields, "banner_cta_target", o.bannerCtaTarget);
    addPostField(fields, "banner_text_color", o.bannerTextColor);
    addPostNumber(fields, "banner_overlay_opacity", o.bannerOverlayOpacity);
    addPostNumber(fields, "banner_image_focal_x", o.bannerImageFocalX);
    addPostNumber(fields, "banner_image_focal_y", o.bannerImageFocalY);
    addPostNumber(fields, "banner_image_zoom", o.bannerImageZoom);
    return fields;
}

// The images of a new post: the list when it has any, else the single image when both halves are given.
QList<ClientService::NamedFile> postImages(const ClientService::CommunityPostOptions& o) {
    // A filled list wins over the single image, which is then ignored. An empty list counts as no
    // list, so the single image still gets its chance.
    if (o.images && !o.images->isEmpty()) return *o.images;
    // Bytes without a file name, or a name without bytes, give a post with no image and no error.
    if (o.imageBytes && o.imageFilename) return {ClientService::NamedFile{*o.imageBytes, *o.imageFilename}};
    return {};
}

// Builds the body for the three share calls. idKey is used only together with an id, so a share
// without one carries just scope and, when set, content.
QJsonObject shareBody(const char* idKey, const std::optional<QString>& id, const std::optional<QString>& content,
                      const QString& scope) {
    QJsonObject body;
    if (id) body.insert(QString::fromLatin1(idKey), *id);
    if (content) body.insert(QStringLiteral("content"), *content);
    body.insert(QStringLiteral("scope"), scope);
    return body;
}

}  // namespace

// Weights and the banner numbers of a post share one text form, so a change in weightText also
// changes what addPostNumber sends.
QString ClientService::decimalText(double value) { return weightText(value); }

// Stores every file first and sends the post last, so a failed upload throws before any post is
// requested. The parameters are taken by value because the coroutine frame must own them across
// its suspensions. Three images that all reach storage directly become one image_object_path and
// two additional_image_object_paths fields.
QCoro::Task<QJsonObject> ClientService::createCommunityPost(std::optional<QString> content, QString postType,
                                                            CommunityPostOptions options) {
    PostFormFields fields = postTextFields(content, postType, options);
    QStringList additionalPaths;
    QStringList additionalUrls;
    const QList<NamedFile> images = postImages(options);
    for (qsizetype i = 0; i < images.size(); ++i) {
        // Each upload is awaited before the next one starts, which keeps the results in the order
        // of the images and lets index 0 stand for the main one.
        QCoro::Task<DirectUploadResult> storing =
            storeImage(images.at(i).bytes, images.at(i).fileName, QStringLiteral("community_post"));
        const DirectUploadResult stored = co_await std::move(storing);
        // The first image has field names of its own; the later ones are collected and added after
        // the loop.
        if (i == 0) {
            if (stored.direct) {
                fields.append(qMakePair(QStringLiteral("image_object_path"), stored.objectPath));
            } else {
                // Replaces and does not append, because the options may already have put a
                // prefilled_image_url in the form and the key must stay single.
                setPostField(fields, QStringLiteral("prefilled_image_url"), stored.publicUrl);
            }
        } else if (stored.direct) {
            additionalPaths.append(stored.objectPath);
        } else {
            additionalUrls.append(stored.publicUrl);
        }
    }
    // A form list has no arrays, so the key is repeated once per path. If images 2 and 4 are
    // stored directly and 3 is not, the form gets the paths of 2 and 4, then the URL of 3; order
    // is kept within each kind.
    for (const QString& path : std::as_const(additionalPaths))
        fields.append(qMakePair(QStringLiteral("additional_image_object_paths"), path));
    for (const QString& url : std::as_const(additionalUrls))
        fields.append(qMakePair(QStringLiteral("additional_prefilled_image_urls"), url));

    if (options.video) {
        // The name is lower-cased first, so "Clip.MP4" and "clip.mp4" get the same type.
        const FileType type = postVideoFileType(options.video->fileName.toLower());
        UploadService::Options storeOptions;
        storeOptions.thumbBytes = options.videoCoverBytes;
        // A video is accepted only by its object path, so the fallback is turned off here and a
        // result that is not direct is refused below.
        storeOptions.allowMultipartFallback = false;
        // A local of the coroutine frame, so it stays alive until the awaited upload has finished.
        UploadService uploads(m_api);
        QCoro::Task<DirectUploadResult> storing = uploads.uploadToStorage(
            options.video->bytes, type.contentType, type.extension, QStringLiteral("community_video"), storeOptions);
        const DirectUploadResult stored = co_await std::move(storing);
        // Thrown before the form is sent, so a post never goes out without the video it was meant
        // to carry.
        if (!stored.direct) throw UploadError(QStringLiteral("Caricamento video non disponibile al momento"));
        fields.append(qMakePair(QStringLiteral("video_object_path"), stored.objectPath));
    }

    // The form holds text fields only: the file bytes are in storage by now and are named by path
    // or URL.
    http::MultipartForm form;
    form.fields = fields;
    QCoro::Task<QJsonObject> posting = cr::asObject(m_api.upload(QStringLiteral("/api/community/posts"), form));
    QJsonObject reply = co_await std::move(posting);
    co_return reply;
}

// A plain function, not a coroutine: it moves its arguments on and returns the task of the full
// version, which the caller awaits.
QCoro::Task<QJsonObject> ClientService::createCommunityPost(std::optional<QString> content, QString postType) {
    return createCommunityPost(std::move(content), std::move(postType), CommunityPostOptions());
}

// The id is encoded as one segment, so a "/" inside it cannot lengthen the path. The reply body is
// not looked at, but a failed request still reaches the caller when it awaits the task.
QCoro::Task<void> ClientService::updateCommunityPost(const QString& postId, const QJsonObject& body) {
    return cr::asNothing(m_api.put(QStringLiteral("/api/community/posts/") + cr::seg(postId), body));
}

// Answers the object path and not a URL, so a result that holds only a public URL cannot be used
// and throws. The image is stored under the same kind as the images of a post.
QCoro::Task<QString> ClientService::uploadCommentImage(QByteArray bytes, QString fileName) {
    QCoro::Task<DirectUploadResult> storing = storeImage(bytes, fileName, QStringLiteral("community_post"));
    const DirectUploadResult stored = co_await std::move(storing);
    if (!stored.direct) throw UploadError(QStringLiteral("Storage non configurato per le immagini nei commenti"));
    co_return QString(stored.objectPath);
}

// The body is built before the function returns, so the references are not needed by shareBody
// afterwards. A reply that is not a JSON object shows up as an error when the task is awaited.
QCoro::Task<QJsonObject> ClientService::shareWorkoutToCommunity(const QString& workoutId,
                                                                const std::optional<QString>& content,
                                                                const QString& scope) {
    return cr::asObject(
        m_api.post(QStringLiteral("/api/community/share-workout"), shareBody("workout_id", workoutId, content, scope)));
}

QCoro::Task<QJsonObject> ClientService::shareSplitToCommunity(const QString& splitId,
                                                              const std::optional<QString>& content,
                                                              const QString& scope) {
    return cr::asObject(
        m_api.post(QStringLiteral("/api/community/share-split"), shareBody("split_id", splitId, content, scope)));
}

QCoro::Task<QJsonObject> ClientService::shareDietToCommunity(const std::optional<QString>& content,
                                                             const QString& scope) {
    // No id is passed, so the body names no diet and holds only scope and the optional content.
    return cr::asObject(
        m_api.post(QStringLiteral("/api/community/share-diet"), shareBody("", std::nullopt, content, scope)));
}

QCoro::Task<QJsonObject> ClientService::savePostToMyPlans(const QString& postId, const std::optional<QString>& imageUrl,
                                                          const std::optional<QString>& name, bool withOverrides) {
    // Without overrides the request has no body, and any name or image URL given is ignored.
    if (!withOverrides) return cr::asObject(m_api.post(ApiConfig::communityPostSaveToMyPlans(postId)));
    QJsonObject body;
    if (name) body.insert(QStringLiteral("name"), *name);
    // Sent in every override, unlike name: with the name "Push" and no image the body is
    // {"name":"Push","image_url":""}.
    body.insert(QStringLiteral("image_url"), imageUrl.value_or(QString()));
    return cr::asObject(m_api.post(ApiConfig::communityPostSaveToMyPlans(postId), body));
}
