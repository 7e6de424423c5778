/*
 * Sends shared content to the people picked, one recipient after another and one item at a time.
 * The items are sorted into texts, media and documents, the picker is awaited, and then each send
 * runs in its own try block, so a failure is counted and the next item still goes out. File
 * reading and still making run on the background pool, and their results are kept per shared value
 * for later recipients. The coroutine may outlive the widget it was opened from, which is why the
 * widget is held through a guarded pointer and checked again after the waits.
 */
#include "widgets/chat/chat_share_in.h"

#include "core/background_pool.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/chat_memory.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "services/offline_mutations.h"
#include "utils/chat_image_compression.h"
#include "utils/reply_details.h"
#include "widgets/app_toast.h"
#include "widgets/chat/chat_forward_picker.h"
#include "widgets/media/video_thumbnail.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

#include <qcoro/qcorofuture.h>

namespace {

constexpr qint64 kShareInPhotoLimit = 1'048'576;

// The local path of a shared value ("/…", "file://…"); content URIs have none on the desktop.
QString shareInPath(const QString& value) {
    if (value.startsWith(QLatin1String("file://"))) return QUrl(value).toLocalFile();
    return value;
}

// A shared file as read on a worker thread: its bytes (empty when it cannot
// be read), or too large, told by its size on disk before a byte is read
// (or by the bytes, when it grew while being read).
struct ShareInFile {
    QByteArray bytes;
    bool tooLarge = false;
};

ShareInFile shareInRead(const QString& value) {
    constexpr qint64 limit = shared_cards::kChatFileMaxBytes;
    QFile file(shareInPath(value));
    if (file.size() > limit) return {{}, true};
    if (!file.open(QIODevice::ReadOnly)) return {};
    // One byte more than the limit is asked for: getting it proves the file is too large, without
    // reading the rest of it.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) return {{}, true};
    return {std::move(bytes), false};
}

// The failure of a shared file that could not be sent: too large or not found.
[[noreturn]] void shareInRefuse(const ShareInFile& file) {
    if (file.tooLarge) throw std::runtime_error("file troppo grande (max 50 MB)");
    throw std::runtime_error("file condiviso non trovato");
}

// The text after the colon of the final toast.
QString shareInDescribe(std::exception_ptr error) {
    // An error that carries a reply status is described from the reply's body alone; other
    // exceptions are described from their own text further down.
    if (replyStatusOf(error)) {
        // "detail" as a text, or a map's "message"; anything else reads as the network's fault.
        const std::optional<QJsonObject> body = replyBodyOf(error);
        // Without a body the value is undefined, passes both text checks and ends at the network
        // message.
        const QJsonValue detail = body ? body->value(QLatin1String("detail")) : QJsonValue();
        if (detail.isString() && !detail.toString().isEmpty()) return detail.toString();
        const QJsonValue message = detail.toObject().value(QLatin1String("message"));
        if (message.isString()) return message.toString();
        return QStringLiteral("errore di rete");
    }
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("errore");
    }
    // Several wordings of a missing file are brought to one sentence, so the toast reads the same
    // whichever layer threw.
    if (text.contains(QLatin1String("PathNotFound")) || text.contains(QLatin1String("FileSystemException")) ||
        text.contains(QLatin1String("file condiviso non trovato")))
        return QStringLiteral("file condiviso non trovato");
    // 11 is the length of "Exception: ": a text "Exception: abc" is shown as "abc".
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0) text.remove(at, 11);
    return text;
}

// A JPEG still at most 480 wide (quality 70) of a PNG frame; empty when it cannot be made.
QByteArray shareInThumb(const QByteArray& frame) {
    QImage image = QImage::fromData(frame);
    if (image.isNull()) return {};
    // Scaled down but never up, with the proportions kept: 1920 x 1080 becomes 480 x 270, while a
    // frame 320 wide stays as it is.
    if (image.width() > 480) image = image.scaledToWidth(480, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 70);
    return jpeg;
}

// The still of a shared video: the player's first frame (muted, decoded by
// the engine's own threads), made a JPEG on a worker thread.
QCoro::Task<std::optional<QByteArray>> shareInVideoThumb(QString path) {
    const std::optional<QByteArray> frame = co_await fetchVideoStill(QUrl::fromLocalFile(path).toString());
    if (!frame) co_return std::nullopt;
    // Captured by value below, so the worker has its own handle on the bytes and does not depend
    // on this coroutine's frame.
    const QByteArray png = *frame;
    QFuture<QByteArray> thumbing = QtConcurrent::run(&core::backgroundPool(), [png] { return shareInThumb(png); });
    const QByteArray jpeg = co_await thumbing;
    if (jpeg.isEmpty()) co_return std::nullopt;
    co_return jpeg;
}

}  // namespace

QCoro::Task<void> showIncomingSharePicker(QWidget* context, core::ProviderContainer& container,
                                          QList<shared_cards::ShareInItem> items) {
    if (!context) co_return;
    // The widget can be destroyed during any of the waits below; the raw pointer is used only up
    // to the opening of the picker.
    QPointer<QWidget> view(context);
    const shared_cards::SortedShare sorted = shared_cards::sortShareItems(items);
    if (sorted.isEmpty()) {
        ToastOptions error;
        error.isError = true;
        showAppToast(view, AppLang::t(QStringLiteral("Contenuto condiviso non supportato")), error);
        co_return;
    }
    std::shared_ptr<ClientService> service = container.read(clientServiceProvider);
    ForwardPickerSettings settings;
    settings.title = AppLang::t(QStringLiteral("Invia a"));
    if (const auto memory = container.read(chatMemoryProvider)) settings.initial = memory->conversations();
    // The loader holds the service by shared pointer, so it can be called while the picker is open
    // without relying on the container.
    settings.loader = [service]() { return service->getConversations(false); };
    settings.includeGroups = false;
    settings.grid = false;
    const std::optional<QJsonArray> picked = co_await showForwardPicker(context, settings);
    // Ends quietly when the widget is gone, the picker gave no answer or nobody was picked.
    if (!view || !picked || picked->isEmpty()) co_return;
    if (!sorted.media.isEmpty()) showAppToast(view, AppLang::t(QStringLiteral("Invio in corso...")));
    std::shared_ptr<OfflineMutations> mutations = container.read(offlineMutationsProvider);
    int sent = 0, failed = 0;
    QString lastError;
    // Each shared file is read (on a worker thread) and made ready once,
    // whatever the number of recipients.
    struct ReadyMedia {
        QByteArray bytes;
        QString mime;
        std::optional<QByteArray> thumb;
        bool tooLarge = false;
    };
    // Keyed by the shared value. A file that read as empty or too large is stored too, so later
    // recipients get the same failure without another read; if preparing it throws, nothing is
    // stored and the next recipient tries again.
    QHash<QString, ReadyMedia> readyMedia;
    QHash<QString, ShareInFile> readyDocuments;
    for (const QJsonValue& v : *picked) {
        const QJsonObject target = v.toObject();
        // Entries with one of these keys are not people: they are skipped and count neither as
        // sent nor as failed.
        if (target.contains(QLatin1String("__message__")) || target.contains(QLatin1String("__action__"))) continue;
        const QJsonValue other = target.value(QLatin1String("other_user_id"));
        const QString to = other.isUndefined() || other.isNull() ? QString() : json::textOf(other);
        // A recipient without an id counts as one failure, however many items were shared.
        if (to.isEmpty()) {
            ++failed;
            continue;
        }
        const std::optional<QString> receiver = to;
        if (!sorted.texts.isEmpty()) {
            // All texts make one message, so three shared texts raise the count by one per
            // recipient.
            const QString text = sorted.texts.join(QLatin1Char('\n'));
            const OfflineMutations::MessageOptions plain;
            try {
                co_await mutations->sendMessage(text, receiver, plain);
                ++sent;
            } catch (...) {
                lastError = shareInDescribe(std::current_exception());
                ++failed;
            }
        }
        for (const shared_cards::ShareInItem& item : sorted.media) {
            try {
                const QString ext = shared_cards::extensionOf(item.value);
                // Either sign is enough: an item of another kind with a video extension is still
                // handled as a video.
                const bool video = item.kind == shared_cards::ShareInItem::Kind::video || shared_cards::isVideoExtension(ext);
                if (!readyMedia.contains(item.value)) {
                    ReadyMedia ready;
                    QFuture<ShareInFile> reading = QtConcurrent::run(&core::backgroundPool(), shareInRead, item.value);
                    const ShareInFile file = co_await reading;
                    ready.bytes = file.bytes;
                    ready.tooLarge = file.tooLarge;
                    ready.mime = item.mimeType.isEmpty() ? (video ? QStringLiteral("video/mp4") : QStringLiteral("image/jpeg"))
                                                         : item.mimeType;
                    // A video takes this branch whatever its size, so the photo compression below
                    // does not touch it. A still that cannot be made leaves thumb empty and the
                    // upload goes on without one.
                    if (!ready.bytes.isEmpty() && video) {
                        ready.thumb = co_await shareInVideoThumb(shareInPath(item.value));
                    } else if (ready.bytes.size() > kShareInPhotoLimit) {
                        const QByteArray original = ready.bytes;
                        ready.bytes = co_await chat_image::prepareImageForChat(original);
                        // The type follows the compressed bytes and replaces whatever the sharing
                        // application declared.
                        ready.mime = QStringLiteral("image/jpeg");
                    }
                    readyMedia.insert(item.value, ready);
                }
                const ReadyMedia ready = readyMedia.value(item.value);
                // The exception goes to this item's own catch block, which records the reason and
                // lets the loop go on.
                if (ready.bytes.isEmpty()) shareInRefuse({{}, ready.tooLarge});
                const QByteArray bytes = ready.bytes;
                const QString mime = ready.mime;
                ClientService::MediaExtras extras;
                if (ready.thumb) extras.thumbBytes = *ready.thumb;
                // Milliseconds to seconds: 2500 becomes 2.5.
                if (item.durationMs) extras.duration = double(*item.durationMs) / 1000.0;
                QString name = shared_cards::lastPathSegment(item.value);
                if (name.isEmpty()) name = QStringLiteral("shared");
                co_await service->uploadMediaBytes(bytes, name, mime, receiver, extras);
                ++sent;
            } catch (...) {
                lastError = shareInDescribe(std::current_exception());
                ++failed;
            }
        }
        for (const shared_cards::ShareInItem& item : sorted.documents) {
            try {
                if (!readyDocuments.contains(item.value)) {
                    QFuture<ShareInFile> reading = QtConcurrent::run(&core::backgroundPool(), shareInRead, item.value);
                    // The whole read result is kept, including a failed one, so every recipient
                    // gets the same outcome from one read.
                    readyDocuments.insert(item.value, co_await reading);
                }
                const ShareInFile file = readyDocuments.value(item.value);
                if (file.bytes.isEmpty()) shareInRefuse(file);
                const QByteArray bytes = file.bytes;
                const QString name = shared_cards::lastPathSegment(item.value);
                const QString mime = shared_cards::documentMimeOf(shared_cards::extensionOf(name));
                const ClientService::MediaExtras extras;
                co_await service->uploadMediaBytes(bytes, name, mime, receiver, extras);
                ++sent;
            } catch (...) {
                lastError = shareInDescribe(std::current_exception());
                ++failed;
            }
        }
    }
    // The sends above do not depend on the widget; without it just the final toast is dropped.
    if (!view) co_return;
    const shared_cards::SendOutcome outcome = shared_cards::shareInOutcome(sent, failed, lastError);
    ToastOptions toast;
    toast.isError = outcome.isError;
    showAppToast(view, outcome.text, toast);
}
