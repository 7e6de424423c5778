// What an open conversation opens around its messages: the attach menu and
// each tile's flow, the item picker's lists, the poll composer and the poll
// it sends, the forward picker, the emoji/GIF/sticker panel, the header's
// contact card or group information, a group member's actions, a bubble's
// small menu, and the entry animation of new rows.

#include "widgets/chat/chat_conversation.h"

#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/client_plans.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "platform/camera_backend.h"
#include "providers/auth_provider.h"
#include "providers/chat_memory.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/trainer_service_provider.h"
#include "services/client_service.h"
#include "services/offline_mutations.h"
#include "services/trainer_service.h"
#include "widgets/app_menu.h"
#include "widgets/chat/chat_attach_sheets.h"
#include "widgets/chat/chat_camera_native.h"
#include "widgets/chat/chat_composer.h"
#include "widgets/chat/chat_forward_picker.h"
#include "widgets/chat/chat_media_caption_sheet.h"
#include "widgets/chat/chat_poll_composer.h"
#include "widgets/chat/chat_row_entry.h"
#include "widgets/chat/chat_sheet_parts.h"
#include "widgets/chat/group_chat_sheets.h"
#include "widgets/emoji_gif_panel.h"
#include "widgets/file_pickers.h"
#include "widgets/video_thumbnail.h"

#include <QBoxLayout>
#include <QLabel>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSet>
#include <QUrl>

namespace {

QString addonText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

constexpr qint64 kChatDocumentMaxBytes = 50ll * 1024 * 1024;
constexpr qint64 kChatMediaMaxBytes = 50ll * 1024 * 1024;

const QStringList& chatVideoExtensions() { return file_pickers::videoExtensions; }

QString mimeOfPicture(const QString& name) {
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == QLatin1String("png")) return QStringLiteral("image/png");
    if (ext == QLatin1String("gif")) return QStringLiteral("image/gif");
    if (ext == QLatin1String("webp")) return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

}  // namespace

// --- hand-overs ----------------------------------------------------------------------------

bool ChatConversationView::handOverAvailable(const char* signal) {
    const QMetaMethod method = metaObject()->method(metaObject()->indexOfSignal(signal));
    if (method.isValid() && isSignalConnected(method)) return true;
    chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Invio non ancora disponibile da questa versione")), true);
    return false;
}

// --- the attach menu -------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::openAttachMenu() {
    if (m_closed || composerLockedByRequest()) co_return;
    Haptics::light();
    QPointer<ChatConversationView> self(this);
    const std::optional<User> user = m_container.read(currentUserProvider);
    const QString role = user ? user->role : QString();
    // The saved-posts page that a post is picked from is not in this program yet: no tile for it.
    AttachMenuSettings settings = attachMenuSettingsFor(role, true);
    settings.showSavedPost = false;
    const std::optional<QString> key = co_await showAttachMenu(this, settings);
    if (!self || m_closed || !key) co_return;
    co_await runAttachChoice(*key);
}

QCoro::Task<void> ChatConversationView::runAttachChoice(QString key) {
    if (m_closed) co_return;
    if (key == QLatin1String("poll")) {
        co_await createAndSendPoll();
    } else if (key == QLatin1String("camera")) {
        co_await pickAndSendCamera();
    } else if (key == QLatin1String("gallery")) {
        co_await pickAndSendImage();
    } else if (key == QLatin1String("document")) {
        co_await pickAndSendDocument();
    } else if (key == QLatin1String("workout") || key == QLatin1String("split") || key == QLatin1String("contact")) {
        co_await showItemPickerAndHandOver(key);
    } else if (key == QLatin1String("diet") || key == QLatin1String("saved_post")) {
        if (handOverAvailable("contentChosen(QString,QJsonObject)")) Q_EMIT contentChosen(key, QJsonObject());
    } else if (key == QLatin1String("camera_video")) {
        // Recording a video comes with the media flow; until then the user picks a video file.
        if (handOverAvailable("mediaChosen(ChatConversationView::PickedMedia)")) co_await pickAndSendImage();
    }
}

// --- the item picker ----------------------------------------------------------------------------

QCoro::Task<std::optional<QList<QJsonObject>>> ChatConversationView::pickerItemsFor(QString kind) {
    QPointer<ChatConversationView> self(this);
    const std::optional<User> user = m_container.read(currentUserProvider);
    const bool trainer = user && user->role == QLatin1String("trainer");
    QList<QJsonObject> items;
    QString emptyText;
    try {
        if (kind == QLatin1String("contact")) {
            std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
            const QList<QJsonObject> contacts = co_await service->getShareableContacts();
            if (!self) co_return std::nullopt;
            QSet<QString> seen;
            const QString partner = isGroup() ? QString() : otherUserId();
            for (const QJsonObject& c : contacts) {
                const QString id = addonText(c, "id").isEmpty() ? addonText(c, "user_id") : addonText(c, "id");
                if (id.isEmpty() || id == partner || seen.contains(id)) continue;
                seen.insert(id);
                QString title = addonText(c, "name");
                if (title.isEmpty()) title = addonText(c, "username");
                if (title.isEmpty()) title = AppLang::t(QStringLiteral("Utente"));
                QJsonObject item{{QStringLiteral("id"), id}, {QStringLiteral("title"), title}};
                const QString picture = addonText(c, "profile_picture");
                if (!picture.isEmpty()) item.insert(QStringLiteral("image"), picture);
                item.insert(QStringLiteral("_raw"), c);
                items.append(item);
            }
            emptyText = AppLang::t(QStringLiteral("Nessun contatto: puoi condividere amici e follow reciproci"));
        } else {
            const bool splits = kind == QLatin1String("split");
            QList<QJsonObject> plans;
            if (trainer) {
                std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
                if (splits)
                    plans = co_await service->getSplits();
                else
                    plans = co_await service->getWorkouts();
            } else {
                std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
                const QJsonObject bundle = co_await service->getClientWorkouts();
                plans = splits ? client_plans::librarySplits(bundle) : client_plans::libraryWorkouts(bundle);
            }
            if (!self) co_return std::nullopt;
            for (const QJsonObject& plan : plans) {
                QString title = addonText(plan, "name");
                if (title.isEmpty()) title = addonText(plan, "title");
                QJsonObject item{{QStringLiteral("id"), addonText(plan, "id")}};
                if (splits) {
                    const int days = client_plans::trainingDayCount(plan);
                    item.insert(QStringLiteral("title"), title.isEmpty() ? QStringLiteral("Split") : title);
                    const QString subtitle = days > 0 ? QString(QString::number(days) + AppLang::t(QStringLiteral(" allenamenti a settimana")))
                                                      : AppLang::t(QStringLiteral("Split settimanale"));
                    item.insert(QStringLiteral("subtitle"), subtitle);
                } else {
                    const qsizetype count = client_plans::flattenWorkoutExercises(plan.value(QLatin1String("exercises"))).size();
                    item.insert(QStringLiteral("title"), title.isEmpty() ? QStringLiteral("Workout") : title);
                    item.insert(QStringLiteral("subtitle"), QString(QString::number(count) + AppLang::t(QStringLiteral(" esercizi"))));
                }
                const QString image = addonText(plan, "image_url");
                if (!image.isEmpty()) item.insert(QStringLiteral("image"), image);
                item.insert(QStringLiteral("_raw"), plan);
                items.append(item);
            }
            emptyText = AppLang::t(splits ? QStringLiteral("Nessuna split da condividere")
                                          : QStringLiteral("Nessun workout da condividere"));
        }
    } catch (...) {
        if (self) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Errore di caricamento")), true);
        co_return std::nullopt;
    }
    if (!self) co_return std::nullopt;
    if (items.isEmpty()) {
        chat_sheet::showSnack(this, emptyText, true);
        co_return std::nullopt;
    }
    co_return items;
}

QCoro::Task<void> ChatConversationView::showItemPickerAndHandOver(QString kind) {
    QPointer<ChatConversationView> self(this);
    const std::optional<QList<QJsonObject>> items = co_await pickerItemsFor(kind);
    if (!self || m_closed || !items) co_return;
    const QString title = AppLang::t(kind == QLatin1String("contact") ? QStringLiteral("Condividi contatto")
                                     : kind == QLatin1String("split") ? QStringLiteral("Condividi split")
                                                                      : QStringLiteral("Condividi workout"));
    const QString icon = kind == QLatin1String("contact") ? QStringLiteral("person-fill")
                         : kind == QLatin1String("split") ? QStringLiteral("calendar-week")
                                                          : QStringLiteral("activity");
    const QList<QJsonObject> list = *items;
    const std::optional<QJsonObject> picked = co_await showChatItemPicker(this, title, icon, list);
    if (!self || m_closed || !picked) co_return;
    if (handOverAvailable("contentChosen(QString,QJsonObject)")) Q_EMIT contentChosen(kind, *picked);
}

// --- photos, videos, documents -------------------------------------------------------------

QCoro::Task<void> ChatConversationView::pickAndSendImage() {
    QPointer<ChatConversationView> self(this);
    QStringList extensions = file_pickers::imageExtensions;
    extensions.append(chatVideoExtensions());
    QStringList patterns;
    for (const QString& e : std::as_const(extensions)) patterns.append(QStringLiteral("*.") + e);
    const QString filter = AppLang::t(QStringLiteral("Foto e video")) + QStringLiteral(" (") + patterns.join(u' ') + u')';
    const std::optional<PickedFile> file =
        pickAnyFile(AppLang::t(QStringLiteral("Galleria")), kChatMediaMaxBytes, filter, extensions);
    if (!file) co_return;
    if (file->bytes.isEmpty()) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Impossibile aprire il file scelto")), true);
        co_return;
    }
    const bool video = chatVideoExtensions().contains(QFileInfo(file->name).suffix().toLower());
    std::optional<QByteArray> cover;
    if (video && !file->path.isEmpty()) {
        const QString url = QUrl::fromLocalFile(file->path).toString();
        // The still helper of widgets/video_thumbnail (a namesake elsewhere takes its text by value).
        using StillFetcher = QCoro::Task<std::optional<QByteArray>> (*)(const QString&);
        const StillFetcher still = &fetchExerciseThumbnail;
        cover = co_await still(url);
        if (!self || m_closed) co_return;
    }
    const QByteArray bytes = file->bytes;
    const std::optional<QString> caption = co_await showChatMediaCaption(this, bytes, video, cover);
    if (!self || m_closed || !caption) co_return;
    if (!handOverAvailable("mediaChosen(ChatConversationView::PickedMedia)")) co_return;
    PickedMedia media;
    media.bytes = file->bytes;
    media.isVideo = video;
    media.fileName = file->name;
    media.mimeType = video ? QStringLiteral("video/mp4") : mimeOfPicture(file->name);
    media.cover = cover.value_or(QByteArray());
    media.caption = *caption;
    Q_EMIT mediaChosen(media);
}

QCoro::Task<void> ChatConversationView::pickAndSendCamera() {
    QPointer<ChatConversationView> self(this);
    std::optional<QByteArray> photo;
    try {
        photo = co_await capturePhotoForChat(this);
    } catch (...) {
        if (self) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Camera non disponibile")), true);
        co_return;
    }
    if (!self || m_closed || !photo) co_return;
    const QByteArray bytes = *photo;
    const std::optional<QString> caption = co_await showChatMediaCaption(this, bytes);
    if (!self || m_closed || !caption) co_return;
    if (!handOverAvailable("mediaChosen(ChatConversationView::PickedMedia)")) co_return;
    PickedMedia media;
    media.bytes = bytes;
    media.fileName = QStringLiteral("camera_") + QString::number(m_container.clock().nowMs()) + QStringLiteral(".jpg");
    media.mimeType = QStringLiteral("image/jpeg");
    media.caption = *caption;
    Q_EMIT mediaChosen(media);
}

QCoro::Task<void> ChatConversationView::pickAndSendDocument() {
    const std::optional<PickedFile> file = pickAnyFile(AppLang::t(QStringLiteral("Documento")), kChatDocumentMaxBytes);
    if (!file || m_closed) co_return;
    if (file->tooLarge) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("File troppo grande (max 50 MB)")), true);
        co_return;
    }
    if (file->bytes.isEmpty()) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Impossibile aprire il file scelto")), true);
        co_return;
    }
    if (handOverAvailable("documentChosen(QString,QByteArray)")) Q_EMIT documentChosen(file->name, file->bytes);
}

// --- polls -------------------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::createAndSendPoll() {
    QPointer<ChatConversationView> self(this);
    const std::optional<QJsonObject> poll = co_await showPollComposer(this);
    if (!self || m_closed || !poll) co_return;
    co_await sendPollMessage(*poll);
}

QCoro::Task<void> ChatConversationView::sendPollMessage(QJsonObject poll) {
    QPointer<ChatConversationView> self(this);
    const bool addressable = co_await ensureAddressable();
    if (!self || !addressable || m_closed) co_return;
    const QString question = poll.value(QLatin1String("question")).toString();
    OfflineMutations::MessageOptions options;
    options.groupConversationId = sendGroupConvId();
    options.mediaType = QStringLiteral("poll");
    options.poll = pollPayloadFor(poll);
    const QString pendingId = appendPendingRow(question, options);
    std::shared_ptr<OfflineMutations> mutations = m_container.read(offlineMutationsProvider);
    const std::optional<QString> receiver = sendReceiverId();
    std::exception_ptr failure;
    std::optional<QJsonObject> reply;
    try {
        reply = co_await mutations->sendMessage(question, receiver, options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        const qsizetype at = chat_thread::indexOfId(m_messages, pendingId);
        if (at >= 0 && !m_closed) {
            m_messages.removeAt(at);
            listChanged();
        }
        syncChatRequestFromRefusal(failure);
        chat_sheet::showSnack(this, sendRefusalText(failure), true);
        co_return;
    }
    if (!reply) {
        const qsizetype at = chat_thread::indexOfId(m_messages, pendingId);
        if (at >= 0) {
            m_messages[at].insert(QStringLiteral("_queued"), true);
            m_messages[at].insert(QStringLiteral("_sending"), false);
            if (!m_closed) listChanged();
        }
        co_return;
    }
    takeSendReply(pendingId, *reply);
}

// --- forwarding --------------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::forwardMessage(QJsonObject message) {
    if (m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    ForwardPickerSettings settings;
    settings.title = AppLang::t(QStringLiteral("Inoltra a"));
    if (const auto memory = m_container.read(chatMemoryProvider)) settings.initial = memory->conversations();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    settings.loader = [service]() { return service->getConversations(true); };
    settings.includeGroups = true;
    settings.grid = false;
    const std::optional<QJsonArray> picked = co_await showForwardPicker(this, settings);
    if (!self || m_closed || !picked || picked->isEmpty()) co_return;
    if (handOverAvailable("forwardChosen(QJsonObject,QJsonArray)")) Q_EMIT forwardChosen(message, *picked);
}

// --- a bubble's menu ---------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::showMessageMenu(QJsonObject message, std::optional<QRect> rectInWindow) {
    if (m_closed) co_return;
    const QJsonValue deleted = message.value(QLatin1String("deleted_at"));
    if (!deleted.isUndefined() && !deleted.isNull()) co_return;
    QPointer<ChatConversationView> self(this);
    QList<AppMenuEntry> entries;
    const auto entry = [](const QString& value, const QString& label) {
        AppMenuEntry e;
        e.value = value;
        e.build = [label] {
            auto* text = new QLabel(label);
            text->setFont(AppMenuStyle::labelFont());
            QPalette pal = text->palette();
            pal.setColor(QPalette::WindowText, AppMenuStyle::ink());
            text->setPalette(pal);
            return static_cast<QWidget*>(text);
        };
        return e;
    };
    if (isGroup() || !composerLockedByRequest()) entries.append(entry(QStringLiteral("reply"), AppLang::t(QStringLiteral("Rispondi"))));
    if (!chat_thread::isPendingId(chat_thread::idOf(message)))
        entries.append(entry(QStringLiteral("forward"), AppLang::t(QStringLiteral("Inoltra"))));
    if (entries.isEmpty()) co_return;
    const QRect anchor = rectInWindow.value_or(QRect(mapTo(window(), rect().center()), QSize(1, 1)));
    const QRect position(anchor.left(), anchor.bottom() + px(4), std::max(anchor.width(), px(180)), 0);
    AppMenuConstraints limits;
    limits.minWidth = px(180);
    limits.maxWidth = px(260);
    const std::optional<QVariant> choice = co_await showAppMenu(this, entries, position, limits);
    if (!self || m_closed || !choice) co_return;
    const QString key = choice->toString();
    if (key == QLatin1String("reply"))
        startReplyTo(message);
    else if (key == QLatin1String("forward"))
        co_await forwardMessage(message);
}

// --- the header ---------------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::showChatOptions() {
    if (m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    if (isGroup() && !m_convId.isEmpty()) {
        const std::function<void()> onChanged = [self] {
            if (!self) return;
            platform::runDetached(self->resolveConversationMeta());
            self->m_container.invalidate(conversationsProvider);
        };
        const std::function<void()> onLeft = [self] {
            if (!self) return;
            self->m_container.invalidate(conversationsProvider);
            self->leaveChat();
        };
        const QString groupId = m_convId;
        co_await showGroupInfoSheet(this, m_container, groupId, onChanged, onLeft);
        co_return;
    }
    if (isGroup() || otherUserId().isEmpty()) co_return;
    const std::function<void()> onChanged = [self] {
        if (self) self->m_container.invalidate(conversationsProvider);
    };
    const std::optional<QString> conversationId = m_convId.isEmpty() ? std::nullopt : std::optional<QString>(m_convId);
    const QString name = otherName();
    const std::optional<QString> picture = otherPicture();
    const QString other = otherUserId();
    co_await showContactInfoSheet(this, m_container, conversationId, name, onChanged, picture, other);
}

QCoro::Task<void> ChatConversationView::openMemberActions(QString picture, QString userId, QString name) {
    if (userId.isEmpty() || userId == QLatin1String("me") || m_closed) co_return;
    const std::optional<QString> pictureOrNone = picture.isEmpty() ? std::nullopt : std::optional<QString>(picture);
    const GroupMemberExtraBuilder none;
    co_await showGroupMemberActions(this, m_container, pictureOrNone, userId, name, none);
}

// --- the emoji, GIF and sticker panel --------------------------------------------------------

void ChatConversationView::toggleEmojiGifPanel() {
    if (m_closed) return;
    Haptics::light();
    if (m_emojiPanel) {
        closeEmojiGifPanel(true);
        return;
    }
    if (composerLockedByRequest()) return;
    QPointer<ChatConversationView> self(this);
    const std::function<void(const QString&)> onGif = [self](const QString& url) {
        if (!self) return;
        self->closeEmojiGifPanel(false);
        platform::runDetached(self->sendGif(url, QStringLiteral("gif")));
    };
    const std::function<void(const QString&)> onSticker = [self](const QString& url) {
        if (!self) return;
        self->closeEmojiGifPanel(false);
        platform::runDetached(self->sendGif(url, QStringLiteral("sticker")));
    };
    m_emojiPanel = new EmojiGifPanel(m_container, m_composer->field(), onGif, onSticker, 330);
    m_composer->setEmojiPanelOpen(true);
    m_bottomLayout->addWidget(m_emojiPanel);
}

void ChatConversationView::closeEmojiGifPanel(bool focusComposer) {
    if (!m_emojiPanel) return;
    EmojiGifPanel* panel = m_emojiPanel;
    m_emojiPanel = nullptr;
    m_bottomLayout->removeWidget(panel);
    panel->hide();
    panel->deleteLater();
    if (m_composer) {
        m_composer->setEmojiPanelOpen(false);
        if (focusComposer && m_composer->isVisible()) m_composer->field()->setFocus();
    }
}

// --- new rows ------------------------------------------------------------------------------------

QWidget* ChatConversationView::wrapEnteringRow(QWidget* row, qsizetype index) {
    if (index < 0 || index >= m_messages.size()) return row;
    const QJsonObject& m = m_messages.at(index);
    // A row animates once: the first time it is built after its message was marked new.
    const bool animate = m_enteringIds.remove(chat_thread::idOf(m));
    if (!animate) return row;
    return new ChatRowEntry(true, isMine(m), row);
}
