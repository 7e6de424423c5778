// What an open conversation sends and opens as media: photos (shrunk first
// when above 1 MiB), camera shots, videos and documents, each with its
// pending row and a direct upload; the "Riprova" of an upload that failed;
// the photo and video pages; voice notes recorded from the composer and
// played on the view's one player. A media send's pending row and bytes are
// kept in the local store and on disk until the upload went through, so a
// send still uploading or failed comes back with its retry when the
// conversation opens again, also after a restart.

#include "widgets/chat/chat_conversation.h"

#include "core/private_files.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/shared_cards.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "platform/voice_recorder.h"
#include "providers/chat_memory.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/chat_upload_files.h"
#include "services/client_service.h"
#include "services/local_db.h"
#include "services/offline_mutations.h"
#include "utils/chat_image_compression.h"
#include "utils/chat_media_rules.h"
#include "utils/reply_details.h"
#include "widgets/chat/chat_camera_native.h"
#include "widgets/chat/chat_composer.h"
#include "widgets/chat/chat_media_caption_sheet.h"
#include "widgets/chat/chat_media_viewers.h"
#include "widgets/app_toast.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/chat/chat_voice_playback.h"
#include "widgets/file_pickers.h"
#include "widgets/media/video_thumbnail.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {

// The ceiling for photos and videos chosen as files. Documents use the separate kDocumentMaxBytes.
constexpr qint64 kChatMediaPickMaxBytes = shared_cards::kChatFileMaxBytes;

// UTC with milliseconds: 0 gives "1970-01-01T00:00:00.000Z".
QString mediaIsoAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// Builds a file dialogue filter in Qt's form: "Video" with the extensions mp4 and mov gives "Video
// (*.mp4 *.mov)". The extensions must come without a dot, since "*." is put in front.
QString pickerFilter(const QString& label, const QStringList& extensions) {
    QStringList patterns;
    for (const QString& e : extensions) patterns.append(QStringLiteral("*.") + e);
    return label + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

// A small picture of a photo for its pending row (decoded once).
QImage previewPictureOf(const QByteArray& bytes) {
    // Bytes that are no readable picture give a null image, which is passed on as such. Larger
    // pictures are fitted inside 480 by 640 with their proportions kept: 4000 by 3000 becomes 480
    // by 360, and 1000 by 2000 becomes 320 by 640. Smaller ones are left alone, not enlarged.
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) return image;
    if (image.width() > 480 || image.height() > 640) image = image.scaled(480, 640, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// The row a media send shows until the upload answers.
QJsonObject pendingMediaRow(const QString& id, const QString& content, const QString& mediaType, qint64 size, qint64 nowMs) {
    // "me" stands for the sender and file_url stays empty, as there is no uploaded file yet.
    // "_sending" is the flag that markInterruptedUploads later looks for and that a failure turns
    // off.
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("sender_id"), QStringLiteral("me")},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("media_type"), mediaType},
                       {QStringLiteral("file_url"), QString()},
                       {QStringLiteral("file_size"), double(size)},
                       {QStringLiteral("created_at"), mediaIsoAt(nowMs)},
                       {QStringLiteral("is_read"), false},
                       {QStringLiteral("_sending"), true}};
}

// What a stored pending row needs to send its media again ("_upload").
QJsonObject uploadMeta(const ChatMemory::Upload& upload) {
    // uploadOf reads these keys back, so names must change in both places. Optional values are
    // written when present and their absence means none. The caption is not repeated here, as it
    // is in the row's content, and the bytes go to files.
    QJsonObject meta{{QStringLiteral("file_name"), upload.fileName}, {QStringLiteral("mime_type"), upload.mimeType}};
    if (upload.duration) meta.insert(QStringLiteral("duration"), *upload.duration);
    if (upload.replyToMessageId) meta.insert(QStringLiteral("reply_to_message_id"), *upload.replyToMessageId);
    return meta;
}

}  // namespace

// --- sending ---------------------------------------------------------------------------------

QCoro::Task<bool> ChatConversationView::sendMediaBytes(QByteArray bytes, QString fileName, QString mimeType, MediaSend extras) {
    // Prepares everything a media send needs to survive a failure, shows its row, and then leaves
    // the transfer to runUpload. The order matters: memory, disk and preview are filled before
    // listChanged draws the row. The result is true when the upload went through.
    if (m_closed) co_return false;
    QPointer<ChatConversationView> self(this);
    const bool addressable = co_await ensureAddressable();
    if (!self || !addressable || m_closed) co_return false;
    const QString mediaType = chat_media::mediaTypeOfMime(mimeType);
    const qint64 now = m_container.clock().nowMs();
    const QString pendingId = OfflineMutations::newPendingMessageId(now);
    // Copied now, because m_replyingTo is reset further down, before the upload starts. The id
    // goes into the upload and the whole quoted message into the row, which needs it to draw the
    // quote.
    const std::optional<QJsonObject> replyTo = m_replyingTo;
    QJsonObject row = pendingMediaRow(pendingId, extras.content, mediaType, bytes.size(), now);
    if (extras.duration) row.insert(QStringLiteral("duration"), *extras.duration);
    ChatMemory::Upload upload;
    upload.bytes = bytes;
    upload.fileName = fileName;
    upload.mimeType = mimeType;
    upload.content = extras.content;
    upload.duration = extras.duration;
    upload.thumb = extras.thumb;
    if (replyTo) {
        const QString replyId = chat_thread::idOf(*replyTo);
        upload.replyToMessageId = replyId;
        row.insert(QStringLiteral("reply_to_message_id"), replyId);
        row.insert(QStringLiteral("reply_to"), *replyTo);
    }
    // Kept for the run: a failed upload can be sent again from its row. Kept
    // on disk too, with its row in the store, when the conversation has its
    // id: it outlives this view and the run. One that cannot be (no id yet,
    // or the file not written) is marked so: kept on disk as soon as the
    // conversation has its id, and said if it fails before.
    const auto memory = m_container.read(chatMemoryProvider);
    if (memory) memory->keepUpload(pendingId, upload);
    // This has to be in the row before keepUploadOnDisk stores its copy. A stored row without
    // "_upload" could not be rebuilt by uploadOf after a restart.
    row.insert(QStringLiteral("_upload"), uploadMeta(upload));
    if (memory) memory->setUploadRunOnly(pendingId, !keepUploadOnDisk(row, upload));
    // Photos preview from their own bytes and videos from the cover still. A video without a
    // cover, a document or a voice note gets no entry.
    if (mediaType == QLatin1String("image"))
        m_localPreviews.insert(pendingId, previewPictureOf(bytes));
    else if (mediaType == QLatin1String("video") && !extras.thumb.isEmpty())
        m_localPreviews.insert(pendingId, previewPictureOf(extras.thumb));
    if (!extras.content.isEmpty()) m_inFlightTexts.insert(extras.content);
    // Marked before listChanged, so that wrapEnteringRow animates the row the first time it is
    // built.
    m_enteringIds.insert(pendingId);
    // The reply is used up by this send. The bottom is rebuilt right after, so the quoted message
    // does not stay above the composer.
    m_replyingTo.reset();
    rebuildBottom();
    m_messages.append(row);
    listChanged();
    scrollToBottom();
    const bool sent = co_await runUpload(pendingId);
    co_return sent;
}

QCoro::Task<bool> ChatConversationView::runUpload(QString pendingId) {
    // Sends the kept media and settles every place that follows it: memory, disk, store, other
    // views and this one. First sends and retries both come through here. The result tells whether
    // the upload succeeded, even if the view disappeared meanwhile.
    QPointer<ChatConversationView> self(this);
    const auto memory = m_container.read(chatMemoryProvider);
    const std::optional<ChatMemory::Upload> upload = uploadOf(pendingId);
    // Without the bytes there is nothing to send, and this is tested before anything is marked as
    // running.
    if (!upload) co_return false;
    ClientService::MediaExtras extras;
    if (!upload->content.isEmpty()) extras.content = upload->content;
    extras.conversationId = sendGroupConvId();
    extras.duration = upload->duration;
    extras.replyToMessageId = upload->replyToMessageId;
    if (!upload->thumb.isEmpty()) extras.thumbBytes = upload->thumb;
    const std::optional<QString> receiver = sendReceiverId();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    LocalDb* db = m_container.read(localDbProvider);
    // The stored row, to follow the outcome even when this view has gone.
    const qsizetype at = chat_thread::indexOfId(m_messages, pendingId);
    // The row is copied before the wait, since afterwards the view and its list may no longer
    // exist. Without a row the copy is empty and lacks "_upload", so nothing is stored on failure.
    QJsonObject stored = at >= 0 ? m_messages.at(at) : QJsonObject();
    if (!m_convId.isEmpty()) stored.insert(QStringLiteral("_conv_id"), m_convId);
    // While the id is in this set, onUploadEnded leaves the row to this coroutine.
    m_uploadsHere.insert(pendingId);
    // Lets another view of the conversation see that the upload is alive, so that its
    // markInterruptedUploads does not declare it failed.
    if (memory) memory->setUploadRunning(pendingId, true);
    // Made while the view exists, so a toast can still be shown after it has gone.
    const ToastPlace place(this);
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        reply = co_await service->uploadMediaBytes(upload->bytes, upload->fileName, upload->mimeType, receiver, extras);
    } catch (...) {
        // Success and failure share the bookkeeping below, so the error is carried along instead
        // of being handled here.
        failure = std::current_exception();
    }
    // From here to the test of self the view may be gone. These lines work on values held in the
    // coroutine's frame, and the one read of a member stands behind self. Additions here have to
    // keep to that.
    if (memory) memory->setUploadRunning(pendingId, false);
    const QJsonValue message = reply.value(QLatin1String("message"));
    // Asked after the upload and not before, because keepRunOnlyUploads may have moved the bytes
    // to disk in the meantime. It is true just for failed uploads.
    const bool runOnly = failure && memory && memory->uploadRunOnly(pendingId);
    if (failure && !runOnly) {
        // Kept, failed, with its bytes: the row shows "Riprova" wherever it opens next.
        if (!stored.contains(QLatin1String("_conv_id")) && self && !m_convId.isEmpty())
            stored.insert(QStringLiteral("_conv_id"), m_convId);  // kept on disk since the conversation got its id
        // Both keys are needed for the row to be of use later: "_conv_id" to belong to a
        // conversation, "_upload" to send again. With either missing, nothing is written.
        if (db && stored.contains(QLatin1String("_upload")) && stored.contains(QLatin1String("_conv_id"))) {
            stored.insert(QStringLiteral("_failed"), true);
            stored.insert(QStringLiteral("_sending"), false);
            platform::runDetached(db->addMessage(stored));
        }
    } else if (!failure) {
        // Once the message is on the backend, the kept bytes, the files and the stored pending row
        // all go. Leaving one behind would bring back a send that had already arrived.
        if (memory) memory->forgetUpload(pendingId);
        chat_upload_files::remove(pendingId);
        if (db) platform::runDetached(db->removeMessage(pendingId));
    }
    // Tells other views holding the same row. The id is still in m_uploadsHere at this moment, so
    // this view's onUploadEnded ignores the signal; taking it out earlier would have the row
    // handled twice. The object is empty when the reply carried no message.
    if (memory) Q_EMIT memory->uploadEvents().uploadEnded(pendingId, !failure, message.toObject());
    // A failed upload that lives only for the run is said so, wherever the person is now.
    const QString runOnlyText = AppLang::t(QStringLiteral("Il file non è salvato sul computer: chiudendo il programma andrà perso."));
    if (!self) {
        // With the view gone, only a run-only failure is announced, because its bytes are lost
        // when the program closes. Other failures were stored above if they could be.
        if (runOnly) place.show(chat_media::mediaRefusalText(failure) + QStringLiteral(". ") + runOnlyText, ToastOptions::errorIf(true));
        co_return !failure;
    }
    m_uploadsHere.remove(pendingId);
    if (failure) {
        core::logLine(QStringLiteral("[Chat] media upload failed: ") + http::errorTextForLog(failure));
        if (!upload->content.isEmpty()) m_inFlightTexts.remove(upload->content);
        // A closed view that still exists behaves like a vanished one: no change to its list, and
        // a toast just for a run-only failure.
        if (m_closed) {
            if (runOnly) place.show(chat_media::mediaRefusalText(failure) + QStringLiteral(". ") + runOnlyText, ToastOptions::errorIf(true));
            co_return false;
        }
        // The row stays in place with its retry, unlike a refused card, whose row is removed.
        markUploadFailed(pendingId);
        if (isEmailNotVerifiedError(failure))
            platform::runDetached(showVerifyEmail());
        else if (runOnly)
            chat_sheet::showSnack(this, chat_media::mediaRefusalText(failure) + QStringLiteral(". ") + runOnlyText, true);
        else
            chat_sheet::showSnack(this, chat_media::mediaRefusalText(failure), true);
        co_return false;
    }
    // The local picture is dropped on success alone. After a failure the waiting row still needs
    // it.
    m_localPreviews.remove(pendingId);
    if (m_closed) co_return true;
    if (!message.isObject()) {
        // The message comes with the live updates.
        if (chat_thread::removeRowsWithId(m_messages, pendingId)) listChanged();
        co_return true;
    }
    // The conversation id is taken from the message if it is there, otherwise from the reply
    // around it.
    QString conversation = json::textOf(message.toObject().value(QLatin1String("conversation_id")));
    if (conversation.isEmpty()) conversation = json::textOf(reply.value(QLatin1String("conversation_id")));
    // The first message of a new chat is what gives it an id. An id the view already has is not
    // replaced.
    if (m_convId.isEmpty() && !conversation.isEmpty()) adoptConversationId(conversation);
    replacePending(pendingId, message.toObject());
    scrollToBottom();
    co_return true;
}

bool ChatConversationView::keepUploadOnDisk(const QJsonObject& row, const ChatMemory::Upload& upload) {
    LocalDb* db = m_container.read(localDbProvider);
    const QString pendingId = chat_thread::idOf(row);
    // Without a conversation id the stored row could not be found again, so nothing is written
    // yet. The upload then stays run-only until keepRunOnlyUploads tries again.
    if (!db || m_convId.isEmpty() || pendingId.isEmpty()) return false;
    // The files are written before the row. If they fail, no row is stored that would offer a
    // retry without bytes.
    if (!chat_upload_files::save(pendingId, upload.bytes, upload.thumb)) {
        core::logLine(QStringLiteral("[Chat] upload not kept on disk (file not written): ") + pendingId);
        return false;
    }
    QJsonObject copy = row;
    // Only the stored copy gets "_conv_id"; the row on screen is left as it is. The store's write
    // is detached, so true means that the files were written and the row was handed over, not that
    // the store has finished.
    copy.insert(QStringLiteral("_conv_id"), m_convId);
    platform::runDetached(db->addMessage(copy));
    return true;
}

void ChatConversationView::keepRunOnlyUploads() {
    const auto memory = m_container.read(chatMemoryProvider);
    // Meant for the moment the conversation has received its id; before that there is nothing to
    // attach the uploads to.
    if (!memory || m_convId.isEmpty()) return;
    for (const QJsonObject& row : std::as_const(m_messages)) {
        const QString id = chat_thread::idOf(row);
        if (!row.contains(QLatin1String("_upload")) || !memory->uploadRunOnly(id)) continue;
        const std::optional<ChatMemory::Upload> upload = memory->upload(id);
        if (!upload) continue;
        // The mark is lifted only after the files were written. An upload that fails to be kept
        // stays run-only and is tried again on the next call.
        if (keepUploadOnDisk(row, *upload)) memory->setUploadRunOnly(id, false);
    }
}

std::optional<ChatMemory::Upload> ChatConversationView::uploadOf(const QString& pendingId) {
    // Finds the media of a pending row, first in the run's memory and then on disk. The disk route
    // needs the row to be in m_messages, because the file name and type are in its "_upload". A
    // nullopt means the media cannot be sent again.
    const auto memory = m_container.read(chatMemoryProvider);
    if (memory)
        if (std::optional<ChatMemory::Upload> kept = memory->upload(pendingId)) return kept;
    const qsizetype at = chat_thread::indexOfId(m_messages, pendingId);
    if (at < 0) return std::nullopt;
    const QJsonObject row = m_messages.at(at);
    const QJsonObject meta = row.value(QLatin1String("_upload")).toObject();
    if (meta.isEmpty()) return std::nullopt;
    const std::optional<QByteArray> bytes = chat_upload_files::bytes(pendingId);
    if (!bytes) return std::nullopt;
    ChatMemory::Upload upload;
    upload.bytes = *bytes;
    upload.fileName = meta.value(QLatin1String("file_name")).toString();
    upload.mimeType = meta.value(QLatin1String("mime_type")).toString();
    // The caption comes from the row, since uploadMeta does not store it.
    upload.content = json::textOf(row.value(QLatin1String("content")));
    // The type test tells an absent duration from one of 0, so a photo does not come back with a
    // length.
    if (meta.value(QLatin1String("duration")).isDouble()) upload.duration = meta.value(QLatin1String("duration")).toDouble();
    upload.thumb = chat_upload_files::thumb(pendingId);
    if (meta.value(QLatin1String("reply_to_message_id")).isString())
        upload.replyToMessageId = meta.value(QLatin1String("reply_to_message_id")).toString();
    // Put back into memory, so the next call, such as the one runUpload makes right after
    // retryUpload, does not read the files again.
    if (memory) memory->keepUpload(pendingId, upload);
    return upload;
}

void ChatConversationView::onUploadEnded(const QString& pendingId, bool ok, const QJsonObject& message) {
    // This view's own uploads are followed where they run.
    if (m_closed || m_uploadsHere.contains(pendingId) || chat_thread::indexOfId(m_messages, pendingId) < 0) return;
    // A failure keeps the local picture and turns on the retry; a success without a message
    // removes the row, as runUpload does for its own uploads.
    if (!ok) {
        markUploadFailed(pendingId);
        return;
    }
    m_localPreviews.remove(pendingId);
    if (message.isEmpty()) {
        if (chat_thread::removeRowsWithId(m_messages, pendingId)) listChanged();
        return;
    }
    replacePending(pendingId, message);
}

void ChatConversationView::markInterruptedUploads() {
    // A row read back from the store may still say it is sending although nothing is: the program
    // ended midway, for instance. Such rows become failed ones, so they offer their retry instead
    // of waiting for ever.
    const auto memory = m_container.read(chatMemoryProvider);
    bool changed = false;
    for (QJsonObject& row : m_messages) {
        const QString id = chat_thread::idOf(row);
        if (!row.contains(QLatin1String("_upload")) || row.value(QLatin1String("_sending")) != QJsonValue(true)) continue;
        // An upload running in another view is left alone. Without the memory provider no upload
        // can be recognised as running, and every sending row becomes failed.
        if (memory && memory->uploadRunning(id)) continue;
        row.insert(QStringLiteral("_failed"), true);
        row.insert(QStringLiteral("_sending"), false);
        changed = true;
    }
    // One redraw for all the changed rows, and none if nothing changed.
    if (changed) listChanged();
}

void ChatConversationView::markUploadFailed(const QString& pendingId) {
    const qsizetype at = chat_thread::indexOfId(m_messages, pendingId);
    // The row may have left the list while the upload ran; then there is nothing to mark. Both
    // flags are set together, because retryUpload looks at "_failed" and markInterruptedUploads at
    // "_sending".
    if (at < 0) return;
    m_messages[at].insert(QStringLiteral("_failed"), true);
    m_messages[at].insert(QStringLiteral("_sending"), false);
    listChanged();
}

QCoro::Task<void> ChatConversationView::retryUpload(QString pendingId) {
    if (m_closed) co_return;
    const qsizetype at = chat_thread::indexOfId(m_messages, pendingId);
    // Only a failed row is sent again. The flags are switched below before the first wait, so a
    // second tap on the retry finds "_failed" false and starts no second upload.
    if (at < 0 || !m_messages.at(at).value(QLatin1String("_failed")).toBool()) co_return;
    // Tested before the flags change, so a row whose bytes are lost stays marked as failed.
    if (!uploadOf(pendingId)) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Il file non è più disponibile: sceglilo di nuovo")), true);
        co_return;
    }
    // The index found above still holds, as nothing in between waits or alters the list.
    m_messages[at].insert(QStringLiteral("_failed"), false);
    m_messages[at].insert(QStringLiteral("_sending"), true);
    const QString content = json::textOf(m_messages.at(at).value(QLatin1String("content")));
    // A failure took the text out, so a new attempt enters it again.
    if (!content.isEmpty()) m_inFlightTexts.insert(content);
    listChanged();
    co_await runUpload(pendingId);
}

QImage ChatConversationView::localPreviewOf(const QString& id) {
    // Asks the cheap map first, since reading and decoding a picture at each redraw would be
    // costly. Messages that are not pending have no local copy and get an empty image.
    const auto it = m_localPreviews.constFind(id);
    if (it != m_localPreviews.constEnd()) return *it;
    if (!chat_thread::isPendingId(id)) return {};
    // A reopened view: the picture of a failed upload from the run's memory, or from the disk.
    const std::optional<ChatMemory::Upload> upload = uploadOf(id);
    if (!upload) return {};
    const QImage picture = upload->mimeType.startsWith(QLatin1String("image/")) ? previewPictureOf(upload->bytes)
                                                                                : previewPictureOf(upload->thumb);
    // An unusable picture is remembered too: a document has no cover, so its null image is stored
    // and its upload is not searched for again. If no upload was found, nothing is stored and a
    // later call looks once more.
    m_localPreviews.insert(id, picture);
    return picture;
}

// --- picking -----------------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::pickAndSendImage() {
    QPointer<ChatConversationView> self(this);
    // The gallery tile offers photos and videos in one dialogue; the chosen file's name decides
    // below which of the two flows follows.
    QStringList extensions = chat_media::photoExtensions();
    extensions.append(chat_media::videoExtensions());
    const QString filter = pickerFilter(AppLang::t(QStringLiteral("Foto e video")), extensions);
    const std::optional<PickedFile> file = pickAnyFile(AppLang::t(QStringLiteral("Galleria")), kChatMediaPickMaxBytes, filter, extensions);
    if (!file || m_closed) co_return;
    // Asked before the test for empty bytes, so an oversized file gets its own explanation and not
    // the one for an unreadable file.
    if (file->tooLarge) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("File troppo grande (max 50 MB)")), true);
        co_return;
    }
    if (file->bytes.isEmpty()) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Impossibile aprire il file scelto")), true);
        co_return;
    }
    const QByteArray bytes = file->bytes;
    if (chat_media::looksLikeVideo(file->name)) {
        co_await captionAndSendVideo(bytes, file->path, chat_media::UploadSource::pickerVideo);
        co_return;
    }
    co_await captionAndSendPhoto(bytes, chat_media::UploadSource::pickerPhoto);
}

QCoro::Task<void> ChatConversationView::captionAndSendPhoto(QByteArray bytes, chat_media::UploadSource source) {
    QPointer<ChatConversationView> self(this);
    // The picture is prepared before the caption sheet opens, so the person sees the very bytes
    // that will be sent.
    const QByteArray prepared = co_await chat_image::prepareImageForChat(bytes);
    if (!self || m_closed) co_return;
    const std::optional<QString> caption = co_await showChatMediaCaption(this, prepared);
    // A nullopt means the sheet was left and nothing is sent. An empty caption is a valid choice
    // and sends the photo without text.
    if (!self || m_closed || !caption) co_return;
    MediaSend extras;
    extras.content = *caption;
    const qint64 now = m_container.clock().nowMs();
    // Name and type follow from the source and the time, not from the original file, whose name is
    // not passed on.
    const QString name = chat_media::uploadFileName(source, now);
    const QString mime = chat_media::uploadMimeType(source);
    co_await sendMediaBytes(prepared, name, mime, extras);
}

QCoro::Task<void> ChatConversationView::captionAndSendVideo(QByteArray bytes, QString path, chat_media::UploadSource source) {
    QPointer<ChatConversationView> self(this);
    std::optional<QByteArray> cover;
    // The cover still is taken from the file itself, so without a path there is none. The view is
    // tested inside the branch because only this branch has waited.
    if (!path.isEmpty()) {
        const QString url = QUrl::fromLocalFile(path).toString();
        cover = co_await fetchVideoStill(url);
        if (!self || m_closed) co_return;
    }
    const std::optional<QString> caption = co_await showChatMediaCaption(this, bytes, true, cover);
    if (!self || m_closed || !caption) co_return;
    MediaSend extras;
    extras.content = *caption;
    // The still shown in the caption sheet also becomes the row's preview and the uploaded
    // thumbnail. Without one the value is empty, and both are left out.
    extras.thumb = cover.value_or(QByteArray());
    const qint64 now = m_container.clock().nowMs();
    const QString name = chat_media::uploadFileName(source, now);
    const QString mime = chat_media::uploadMimeType(source);
    co_await sendMediaBytes(bytes, name, mime, extras);
}

QCoro::Task<void> ChatConversationView::pickAndSendCamera() {
    QPointer<ChatConversationView> self(this);
    std::optional<QByteArray> photo;
    // A camera that cannot be used throws and is reported. Leaving it without a photo gives
    // nullopt and ends quietly below.
    try {
        photo = co_await capturePhotoForChat(this);
    } catch (...) {
        if (self) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Camera non disponibile")), true);
        co_return;
    }
    if (!self || m_closed || !photo) co_return;
    const QByteArray shot = *photo;
    co_await captionAndSendPhoto(shot, chat_media::UploadSource::cameraPhoto);
}

QCoro::Task<void> ChatConversationView::recordAndSendVideo() {
    // The desktop records no video here: the camera's clip is picked as a file.
    QPointer<ChatConversationView> self(this);
    const QStringList extensions = chat_media::videoExtensions();
    const QString filter = pickerFilter(AppLang::t(QStringLiteral("Video")), extensions);
    const std::optional<PickedFile> file =
        pickAnyFile(AppLang::t(QStringLiteral("Videocamera")), kChatMediaPickMaxBytes, filter, extensions);
    if (!file || m_closed) co_return;
    // tooLarge just chooses the words here; the branch itself depends on there being no bytes.
    if (file->bytes.isEmpty()) {
        chat_sheet::showSnack(this, AppLang::t(file->tooLarge ? QStringLiteral("File troppo grande (max 50 MB)")
                                                              : QStringLiteral("Camera non disponibile")),
                              true);
        co_return;
    }
    const QByteArray bytes = file->bytes;
    co_await captionAndSendVideo(bytes, file->path, chat_media::UploadSource::cameraVideo);
}

QCoro::Task<void> ChatConversationView::pickAndSendDocument() {
    // Documents skip the caption sheet: the file's own name serves both as the upload's name and
    // as the message text.
    const QStringList extensions = chat_media::documentExtensions();
    const QString filter = pickerFilter(AppLang::t(QStringLiteral("Documenti")), extensions);
    const std::optional<PickedFile> file =
        pickAnyFile(AppLang::t(QStringLiteral("Documento")), chat_media::kDocumentMaxBytes, filter, extensions);
    if (!file || m_closed) co_return;
    if (file->tooLarge) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Documento troppo grande (max 10 MB)")), true);
        co_return;
    }
    // A file that could not be read is reported, whereas one that was read without error and is
    // empty ends the flow in silence.
    if (file->error) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Impossibile aprire il documento scelto")), true);
        co_return;
    }
    if (file->bytes.isEmpty()) co_return;
    MediaSend extras;
    extras.content = file->name;
    const QString name = file->name;
    // The type is decided by the part after the last dot: "plan.v2.pdf" is looked up as "pdf".
    const QString mime = chat_media::docMime(QFileInfo(file->name).suffix());
    const QByteArray bytes = file->bytes;
    co_await sendMediaBytes(bytes, name, mime, extras);
}

// --- viewers -------------------------------------------------------------------------------------

void ChatConversationView::openImageFullscreen(const QString& url) {
    // Here and in openVideo the viewer runs detached, because these are plain calls that cannot
    // wait for it to close.
    if (url.isEmpty() || m_closed) return;
    platform::runDetached(openChatPhoto(this, url));
}

void ChatConversationView::openVideo(const QString& url) {
    if (url.isEmpty() || m_closed) return;
    platform::runDetached(openChatVideo(this, url));
}

// --- voice notes -----------------------------------------------------------------------------------

QString ChatConversationView::recordingElapsed() const {
    // A negative start time means that no recording is running, and the text for zero is given.
    // With a start at 10000 and the clock at 73000, the text is made from 63000 ms.
    if (m_recordStartedAtMs < 0) return chat_media::recordingElapsedText(0);
    return chat_media::recordingElapsedText(m_container.clock().nowMs() - m_recordStartedAtMs);
}

void ChatConversationView::setVoiceState() {
    if (m_composer) {
        // Uploading outranks recording, so the composer shows the upload if both flags are set.
        // The elapsed time is set at once on recording, as the ticker's first beat comes a second
        // later.
        m_composer->setVoiceState(m_uploadingVoice ? ChatComposerBar::VoiceState::uploading
                                  : m_recording    ? ChatComposerBar::VoiceState::recording
                                                   : ChatComposerBar::VoiceState::idle);
        if (m_recording) m_composer->setRecordingElapsed(recordingElapsed());
    }
    // Sent even without a composer, so listeners do not depend on one.
    Q_EMIT voiceStateChanged();
}

QCoro::Task<void> ChatConversationView::startRecording() {
    // m_startingRecording covers the time between the tap and the real start, when m_recording is
    // still false. Without it a second tap during the permission question would start a second
    // recording.
    if (m_recording || m_uploadingVoice || m_startingRecording || m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    m_startingRecording = true;
    try {
        // Created on first use and kept for later notes. The view owns it, so the plain pointer
        // taken from it is valid only while the view exists.
        if (!m_recorder) m_recorder = platform::createVoiceRecorder();
        platform::VoiceRecorder* recorder = m_recorder.get();
        const bool granted = co_await recorder->hasPermission();
        if (!self) co_return;
        if (!granted) {
            // Each way out of this function in a living view has to clear the flag, or no further
            // recording could be started.
            m_startingRecording = false;
            if (!m_closed) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Permesso microfono negato")), true);
            co_return;
        }
        // The encoder follows from what the recorder says it supports. The extension and the MIME
        // type come from the same choice, so the file's name and the declared type match its
        // content.
        const chat_media::VoiceFormat format =
            chat_media::pickVoiceEncoder([recorder](chat_media::VoiceEncoder e) { return recorder->isEncoderSupported(e); });
        // In a folder only this user can enter: the shared temp folder would let another account read or replace it.
        const QString folder = core::privateTempFolder(QStringLiteral("voice"));
        if (folder.isEmpty()) {
            m_startingRecording = false;
            if (!m_closed) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Impossibile registrare")), true);
            co_return;
        }
        const QString path = QDir(folder).filePath(chat_media::voiceFileName(m_container.clock().nowMs(), format.extension));
        const platform::VoiceRecordingSettings settings;
        co_await recorder->start(path, format.encoder, settings);
        if (!self) co_return;  // the recorder goes with the view
        m_recordPath = path;
        if (m_closed) {
            m_startingRecording = false;
            co_return;
        }
        Haptics::medium();
        m_recordMime = format.mimeType;
        m_recordExt = format.extension;
        // The timer is made and connected once, then reused. Connecting it again for each note
        // would run the update several times per beat.
        if (!m_recordTicker) {
            m_recordTicker = m_container.clock().createTimer(this);
            connect(m_recordTicker, &core::ClockTimer::timeout, this, [this] {
                if (m_recording && m_composer) m_composer->setRecordingElapsed(recordingElapsed());
            });
        }
        m_recordTicker->stop();
        m_recordTicker->start(1000);
        m_recording = true;
        // The clock starts after the recorder has, so the time spent on the permission question
        // does not count towards the note's length.
        m_recordStartedAtMs = m_container.clock().nowMs();
        m_startingRecording = false;
        setVoiceState();
    } catch (...) {
        if (!self) co_return;
        m_startingRecording = false;
        core::logLine(QStringLiteral("[Voice] start failed: ") + http::errorTextForLog(std::current_exception()));
        if (!m_recordPath.isEmpty()) QFile::remove(m_recordPath);
        m_recordPath.clear();
        if (!m_closed) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Microfono non disponibile")), true);
    }
}

QCoro::Task<void> ChatConversationView::cancelRecording() {
    // Only a running recording is discarded. State and display are cleared before the wait on the
    // recorder, so a second tap, or a send, finds nothing running.
    if (!m_recording) co_return;
    QPointer<ChatConversationView> self(this);
    if (m_recordTicker) m_recordTicker->stop();
    m_recording = false;
    // Held in a local, so the file can be removed after the wait even if the view has gone by
    // then.
    const QString path = m_recordPath;
    m_recordPath.clear();
    m_recordStartedAtMs = -1;
    setVoiceState();
    try {
        if (m_recorder) co_await m_recorder->cancel();
    } catch (...) {
        // Discarding never fails for the user.
    }
    // Nothing of a discarded note stays on the disk.
    if (!path.isEmpty()) QFile::remove(path);
    if (!self) co_return;
}

QCoro::Task<void> ChatConversationView::stopAndSendRecording() {
    if (!m_recording) co_return;
    QPointer<ChatConversationView> self(this);
    if (m_recordTicker) m_recordTicker->stop();
    // Remembered apart from the path that stop() returns, since the two may differ and neither
    // file may stay behind.
    const QString startedPath = m_recordPath;
    m_recordPath.clear();
    try {
        std::optional<QString> path;
        if (m_recorder) path = co_await m_recorder->stop();
        if (!self) {
            // With the view gone the note cannot be sent, so both possible files are deleted
            // through the locals alone.
            if (path) QFile::remove(*path);
            if (!startedPath.isEmpty()) QFile::remove(startedPath);
            co_return;
        }
        const qint64 now = m_container.clock().nowMs();
        // Read before the start time is reset two lines on. A start time of -1 counts as no time
        // at all, which ends as too short.
        const qint64 elapsed = m_recordStartedAtMs < 0 ? 0 : now - m_recordStartedAtMs;
        const double duration = chat_media::voiceDurationSeconds(elapsed);
        m_recording = false;
        m_recordStartedAtMs = -1;
        setVoiceState();
        // The recording's file is read into memory and never left behind.
        QByteArray bytes;
        // Tells a file that exists but could not be read from one that is not there. The first
        // leads to the general error; the second leaves bytes empty and is reported as an empty
        // recording.
        bool readFailed = false;
        if (path) {
            QFile file(*path);
            if (file.open(QIODevice::ReadOnly)) {
                bytes = file.readAll();
                readFailed = file.error() != QFileDevice::NoError;
            } else {
                readFailed = QFileInfo::exists(*path);
            }
            file.close();
            QFile::remove(*path);
        }
        // Compared first, so the same file is not deleted twice.
        if (!startedPath.isEmpty() && (!path || startedPath != *path)) QFile::remove(startedPath);
        // The checks on the note come after the clean-up, so every refusal below leaves no file.
        // Length is judged first: a brief tap is called too short even if it also produced no
        // audio.
        if (elapsed < chat_media::kShortestVoiceMs) {
            if (!m_closed) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Registrazione troppo breve")));
            co_return;
        }
        if (!path) {
            if (!m_closed) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Registrazione non riuscita")), true);
            co_return;
        }
        // Thrown to reach the handler below, which logs it and shows the sending error.
        if (readFailed) throw std::runtime_error("the recording could not be read");
        if (bytes.isEmpty()) {
            if (!m_closed) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("File audio vuoto")), true);
            co_return;
        }
        if (m_closed) co_return;
        // Set for the whole of the send, so startRecording refuses a new note until this one is
        // done.
        m_uploadingVoice = true;
        setVoiceState();
        MediaSend extras;
        extras.duration = duration;
        const QString name = chat_media::voiceFileName(now, m_recordExt);
        // m_recordExt and m_recordMime were set when this recording started. The name is made anew
        // from the present time and does not repeat that of the temporary file.
        const QString mime = m_recordMime.isEmpty() ? QStringLiteral("audio/mp4") : m_recordMime;
        // The result is not needed: a failed upload has its row and message from runUpload, and
        // the handler below is for exceptions.
        co_await sendMediaBytes(bytes, name, mime, extras);
        if (!self) co_return;
    } catch (...) {
        if (!self) co_return;
        core::logLine(QStringLiteral("[Voice] send failed: ") + http::errorTextForLog(std::current_exception()));
        if (!m_closed) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Errore invio vocale")), true);
    }
    if (!self || m_closed) co_return;
    // Reached after a send and after an exception. If stop() itself threw, m_recording is still
    // true at this point, so clearing it here is what returns the composer to idle.
    m_uploadingVoice = false;
    m_recording = false;
    setVoiceState();
}

QCoro::Task<void> ChatConversationView::togglePlayVoice(QString url) {
    // All voice bubbles share this one player and are told apart by their url.
    if (!m_voice || url.isEmpty()) co_return;
    co_await m_voice->toggle(url);
}
