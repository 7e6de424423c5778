// What a message's action menu does: the menu itself with its reaction bar
// and preview, reactions, replies and copying, deleting for everyone (with
// the tombstone put back when the backend refuses) or for this device,
// forwarding to several conversations one after the other (queued ones
// shown at once), sharing outside (a plan card as a file through the plan
// tools), saving a photo or video into Pictures/"Movara Fit", GIF and
// sticker favourites, and poll votes.

#include "widgets/chat/chat_conversation.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/chat_actions.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "providers/chat_memory.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/chat_media_saver.h"
#include "services/chat_upload_files.h"
#include "services/client_service.h"
#include "services/local_db.h"
#include "services/offline_mutations.h"
#include "services/plan_export_service.h"
#include "services/sync_queue.h"
#include "utils/chat_media_rules.h"
#include "utils/chat_texts.h"
#include "utils/reply_details.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/chat/chat_forward_picker.h"
#include "widgets/chat/chat_message_menu.h"
#include "widgets/chat/chat_message_row.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/media/media_favourites.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/library/plan_share.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>

namespace {

// Reads a field as text, with an absent key and an explicit null both coming back as an empty
// string. Callers can therefore test isEmpty() alone and need not tell the two cases apart.
QString actionText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// Formats a clock value in UTC with milliseconds, so 0 becomes "1970-01-01T00:00:00.000Z".
// Tombstones, queued copies and conversation previews all take their times from here and so share
// one format.
QString actionIsoAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// The folder as a person reads it: the home folder as "~".
QString readableFolder(const QString& folder) {
    // Both paths go through toNativeSeparators first, otherwise the prefix test would fail where
    // the platform uses backslashes. With a home of /home/me, "/home/me/Pictures" is shown as
    // "~/Pictures"; a folder elsewhere is shown in full.
    QString shown = QDir::toNativeSeparators(folder);
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    if (!home.isEmpty() && shown.startsWith(home)) shown = QStringLiteral("~") + shown.mid(home.size());
    return shown;
}

// A macro or calorie value of a diet preview for the card; "-" when missing.
QString dietFigure(const QJsonObject& targets, const char* key) {
    const QJsonValue v = targets.value(QLatin1String(key));
    // Only a JSON number counts; a number stored as text also gives "-". A value of 149.5 rounds
    // to "150", and it is clamped before becoming an integer because converting an out-of-range
    // double is undefined.
    if (!v.isDouble()) return QStringLiteral("-");
    return QString::number(json::clampToInt64(std::round(v.toDouble())));
}

// The one-card picture of a shared plan (workout, split or diet) from its preview.
QCoro::Task<QByteArray> planCardPng(QString kind, QJsonObject preview) {
    // Builds the headline, chips and rows for the kind and leaves the drawing to
    // PlanExport::cardPng. Kind and preview are taken by value because the coroutine may still
    // need them after the caller's own variables have gone.
    QString title, subtitle;
    QStringList chips, rows;
    if (kind == QLatin1String("workout")) {
        title = actionText(preview, "title");
        if (title.isEmpty()) title = AppLang::t(QStringLiteral("Allenamento"));
        subtitle = AppLang::t(QStringLiteral("Allenamento"));
        const QString difficulty = actionText(preview, "difficulty");
        if (!difficulty.isEmpty()) chips << difficulty;
        chips << QString::number(PlanExport::exerciseCount(preview)) + QStringLiteral(" esercizi");
        rows = PlanExport::exerciseLines(preview);
    } else if (kind == QLatin1String("split")) {
        title = actionText(preview, "name");
        if (title.isEmpty()) title = QStringLiteral("Split");
        subtitle = AppLang::t(QStringLiteral("Split settimanale"));
        for (const QJsonObject& day : PlanExport::splitDaysFromPreview(preview)) {
            const QJsonValue workout = day.value(QLatin1String("workout"));
            // A day whose workout is not an object, whether missing or null, is listed as a rest
            // day, for example "Lun: Riposo".
            const QString what = workout.isObject() ? actionText(workout.toObject(), "title") : AppLang::t(QStringLiteral("Riposo"));
            rows << actionText(day, "label") + QStringLiteral(": ") + what;
        }
    } else {
        // Every kind other than workout and split lands here and is read as a diet. shareMessage
        // calls the builders for those three kinds only; a new plan kind needs its own branch
        // before this one.
        const QJsonObject targets = PlanExport::dietTargetsFromPreview(preview);
        title = AppLang::t(QStringLiteral("Piano alimentare"));
        subtitle = dietFigure(targets, "calories") + QStringLiteral(" kcal al giorno");
        chips << QStringLiteral("P ") + dietFigure(targets, "protein") + QLatin1Char('g')
              << QStringLiteral("C ") + dietFigure(targets, "carbs") + QLatin1Char('g')
              << QStringLiteral("G ") + dietFigure(targets, "fat") + QLatin1Char('g');
        for (const QJsonObject& day : PlanExport::dietDaysFromPreview(preview))
            rows << actionText(day, "label") + QStringLiteral(": ") +
                        QString::number(day.value(QLatin1String("meals")).toArray().size()) + QStringLiteral(" pasti");
    }
    // The argument order is chips, rows, subtitle, title. The two lists and the two strings share
    // types, so swapping either pair would still compile.
    const QByteArray png = co_await PlanExport::cardPng(chips, rows, subtitle, title);
    co_return png;
}

// The PDF counterpart of planCardPng, with the same split of kinds: workout, split, and anything
// else read as a diet. The workout document is made from the preview alone, while the other two
// need their days, and the diet its targets, extracted first.
QCoro::Task<QByteArray> planDocumentPdf(QString kind, QJsonObject preview) {
    if (kind == QLatin1String("workout")) {
        const QByteArray pdf = co_await PlanExport::workoutPdf(preview);
        co_return pdf;
    }
    if (kind == QLatin1String("split")) {
        const QList<QJsonObject> days = PlanExport::splitDaysFromPreview(preview);
        const QByteArray pdf = co_await PlanExport::splitPdf(preview, days);
        co_return pdf;
    }
    const QJsonObject targets = PlanExport::dietTargetsFromPreview(preview);
    const QList<QJsonObject> days = PlanExport::dietDaysFromPreview(preview);
    const QByteArray pdf = co_await PlanExport::dietPdf(targets, days);
    co_return pdf;
}

// Fetches the preview by message id and then draws the card. The shared pointer is held by value,
// so the service outlives both waits even if the view that started the share is gone. A failed
// fetch throws through to whoever awaits the bytes.
QCoro::Task<QByteArray> previewCardPng(std::shared_ptr<ClientService> service, QString id, QString kind) {
    const QJsonObject preview = co_await service->getChatAttachmentPreview(id);
    const QByteArray bytes = co_await planCardPng(kind, preview);
    co_return bytes;
}

// Makes its own preview request instead of reusing the one from previewCardPng, so the picture and
// the document can be built independently and in either order.
QCoro::Task<QByteArray> previewDocumentPdf(std::shared_ptr<ClientService> service, QString id, QString kind) {
    const QJsonObject preview = co_await service->getChatAttachmentPreview(id);
    const QByteArray bytes = co_await planDocumentPdf(kind, preview);
    co_return bytes;
}

QCoro::Task<void> shareTextOutside(QWidget* context, QString text) { co_await shareTextSmart(context, text); }

// The local copy of a forward that waits in the queue.
QJsonObject queuedForwardCopy(const QString& id, const QString& content, const QJsonObject& source, qint64 nowMs,
                              const QString& conversationId) {
    // The id must be the pending id given to the send, since that is how the queue finds this row
    // again to mark it delivered. The time is the moment of forwarding, not that of the source
    // message.
    QJsonObject copy{{QStringLiteral("id"), id},
                     {QStringLiteral("sender_id"), QStringLiteral("me")},
                     {QStringLiteral("content"), content},
                     {QStringLiteral("created_at"), actionIsoAt(nowMs)},
                     {QStringLiteral("is_read"), false},
                     {QStringLiteral("is_forwarded"), true},
                     {QStringLiteral("_queued"), true},
                     {QStringLiteral("_conv_id"), conversationId}};
    const QString mediaType = actionText(source, "media_type");
    // Media keys are added only for a source that has a media type, so a forwarded text has no
    // empty media fields. The file_url is copied as the raw JSON value, without conversion to
    // text.
    if (!mediaType.isEmpty()) {
        copy.insert(QStringLiteral("media_type"), mediaType);
        copy.insert(QStringLiteral("file_url"), source.value(QLatin1String("file_url")));
    }
    return copy;
}

// The one toast of a forward: how many chats got it, and how many did not.
QString forwardOutcomeText(int successes, int failures, bool unforwardable) {
    // Tests full success first, then full failure, and leaves the mixed case for last. Three sent
    // gives "Inoltrato a 3 chat"; two sent and one failed gives "Inoltrato a 2 chat, 1 non
    // inviato". The unforwardable flag changes the wording only when nothing was sent.
    if (failures == 0)
        return successes == 1 ? AppLang::t(QStringLiteral("Inoltrato"))
                              : AppLang::tArgs(QStringLiteral("Inoltrato a {n} chat"), {{QStringLiteral("n"), successes}});
    if (successes == 0)
        return AppLang::t(unforwardable ? QStringLiteral("Questo messaggio non può essere inoltrato") : QStringLiteral("Inoltro fallito"));
    const QString notSent = failures == 1 ? QStringLiteral("1 non inviato") : QString::number(failures) + QStringLiteral(" non inviati");
    return AppLang::tArgs(QStringLiteral("Inoltrato a {n} chat, {f}"), {{QStringLiteral("n"), successes}, {QStringLiteral("f"), notSent}});
}

// The reason is read as Latin-1, so only plain Latin-1 literals may be passed. It is inserted as
// it stands, without translation.
QString galleryErrorText(const char* reason) {
    return AppLang::tArgs(QStringLiteral("Errore galleria: {e}"), {{QStringLiteral("e"), QString::fromLatin1(reason)}});
}

QString savedInText(const QString& folder) {
    return AppLang::tArgs(QStringLiteral("Salvato in {f}"), {{QStringLiteral("f"), readableFolder(folder)}});
}

}  // namespace

// --- the menu ---------------------------------------------------------------------------------

QRect ChatConversationView::chatContentRect() const {
    // Measures in window coordinates while the view is visible and remembers the result. Once the
    // view is hidden or has no window, the last measured rectangle is returned instead, so an open
    // menu keeps a usable area. The const method can store it only because the member is mutable.
    if (isVisible() && window()) m_lastChatRect = QRect(mapTo(window(), QPoint(0, 0)), size());
    return m_lastChatRect;
}

// Opens the menu, waits for the choice and passes it to handleReact or runMessageAction. The
// message is a copy because the list can change, and its rows move, while the menu is open.
QCoro::Task<void> ChatConversationView::showMessageActions(QJsonObject message, bool isMe, std::optional<QRect> anchorInWindow) {
    if (m_closed) co_return;
    const QJsonValue deleted = message.value(QLatin1String("deleted_at"));
    // A deleted message has no actions. Absent and null both mean not deleted; any other value
    // ends here, before the haptic tick.
    if (!deleted.isUndefined() && !deleted.isNull()) co_return;
    Haptics::medium();
    // Two separate conditions are checked after each wait: the QPointer turns null when the widget
    // is destroyed, while m_closed covers a view that still exists but has been closed. The
    // pointer has to be tested first, because m_closed is itself a member.
    QPointer<ChatConversationView> self(this);
    const QString url = chat_texts::mediaUrl(message.value(QLatin1String("file_url")));
    // Whether the GIF is already a favourite goes into the choice of rows, so the menu can offer
    // either starring or unstarring.
    const QStringList keys = chat_actions::menuKeys(message, isMe, isGifStarred(url));
    MessageMenuSpec spec;
    spec.isMe = isMe;
    spec.currentReaction = chat_thread::myReactionFor(message);
    for (const QString& key : keys) spec.rows.append(messageMenuRowFor(key));
    std::optional<int> width;
    // With an anchor the preview takes the width of the anchored rectangle; without one the width
    // stays unset and buildMessagePreview receives no value.
    if (anchorInWindow) width = anchorInWindow->width();
    spec.preview = buildMessagePreview(message, isMe, width, rowContext());
    spec.anchor = anchorInWindow;
    // Captures the guarded pointer and not the bare view, since the menu may ask for the rectangle
    // after the view was destroyed; it then gets an empty one.
    spec.chatRect = [self]() { return self ? self->chatContentRect() : QRect(); };
    // Called for its side effect: it stores the current rectangle before the menu opens, so there
    // is a fresh value to fall back on if the view is hidden meanwhile.
    chatContentRect();
    const std::optional<QString> choice = co_await showMessageActionMenu(this, spec);
    if (!self || m_closed || !choice) co_return;
    // Reactions and rows come back through the same string. "react:" is six characters long, so
    // mid(6) leaves just the emoji; a choice without that prefix is a row key.
    if (choice->startsWith(QLatin1String("react:"))) {
        co_await handleReact(message, choice->mid(6));
        co_return;
    }
    co_await runMessageAction(message, *choice);
}

// Maps a row key from the menu to its action. An unknown key matches no branch and does nothing.
// Some branches wait and may outlive the view, so code added after the chain has to come after the
// check of self at the end.
QCoro::Task<void> ChatConversationView::runMessageAction(QJsonObject message, QString key) {
    if (m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    const QString type = actionText(message, "media_type");
    if (key == QLatin1String("reply")) {
        Haptics::light();
        startReplyTo(message);
    } else if (key == QLatin1String("copy")) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(actionText(message, "content"));
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Copiato")));
    } else if (key == QLatin1String("save_photo") || key == QLatin1String("save_video")) {
        co_await saveMediaToGallery(chat_texts::mediaUrl(message.value(QLatin1String("file_url"))), type);
    } else if (key == QLatin1String("save_sticker")) {
        co_await saveStickerToCollection(actionText(message, "file_url"));
    } else if (key == QLatin1String("gif_star") || key == QLatin1String("gif_unstar")) {
        const QString url = chat_texts::mediaUrl(message.value(QLatin1String("file_url")));
        // The favourites may have changed while the menu was open.
        if (isGifStarred(url)) {
            co_await removeGifFromFavourites(this, m_container, url);
        } else {
            // A message gives no separate preview address or dimensions here, so all three are
            // passed as unset, not as zero or empty values.
            const std::optional<QString> preview;
            const std::optional<int> width, height;
            co_await addGifToFavourites(this, m_container, url, preview, width, height);
        }
    } else if (key == QLatin1String("forward")) {
        co_await forwardMessage(message);
    } else if (key == QLatin1String("share")) {
        co_await shareMessage(message);
    } else if (key == QLatin1String("delete_me")) {
        deleteForMe(message);
    } else if (key == QLatin1String("delete_all")) {
        co_await confirmAndDelete(message);
    }
    if (!self) co_return;
}

// --- reactions ---------------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::handleReact(QJsonObject message, QString emoji) {
    const QString id = chat_thread::idOf(message);
    // A pending id exists only on this device, so there is nothing on the backend to react to. An
    // empty emoji is turned away too, because the empty text means withdrawal when sent.
    if (id.isEmpty() || chat_thread::isPendingId(id) || emoji.isEmpty() || m_closed) co_return;
    // The list's own copy: the menu's may be older than a live change.
    const qsizetype at = chat_thread::indexOfId(m_messages, id);
    const std::optional<QString> before = chat_thread::myReactionFor(at >= 0 ? m_messages.at(at) : message);
    // Choosing the emoji already set removes it, and any other replaces it. With a heart set,
    // tapping the heart gives no reaction, while tapping a thumb gives the thumb. The earlier
    // value is kept for the rollback.
    const std::optional<QString> after = before == emoji ? std::nullopt : std::optional<QString>(emoji);
    // Shown before the request goes out, so the tap has an immediate effect; the catch block below
    // reverses it.
    applyReactionLocally(id, after);
    QPointer<ChatConversationView> self(this);
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        // The new reaction, or the empty text to withdraw it.
        const QString sent = after.value_or(QString());
        const QJsonObject reply = co_await service->reactToMessage(id, sent);
        if (!self || m_closed) co_return;
        if (reply.value(QLatin1String("reactions")).isArray()) {
            // The server's counts with the user's own marks as the server has them.
            const qsizetype row = chat_thread::indexOfId(m_messages, id);
            // The position is looked up again because rows may have been added or removed during
            // the request; the index found earlier could now point to another message. A row that
            // has gone is skipped. If the reply has no reactions array, the local result stands.
            if (row >= 0) {
                m_messages[row].insert(QStringLiteral("reactions"), reply.value(QLatin1String("reactions")));
                cacheCurrent();
                listChanged();
            }
        }
    } catch (...) {
        if (!self || m_closed) co_return;
        // Refused: the reaction as it was.
        applyReactionLocally(id, before);
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Impossibile reagire")), true);
    }
}

void ChatConversationView::applyReactionLocally(const QString& id, const std::optional<QString>& emoji) {
    // When applyLocalReaction reports no change, neither the cache nor the list is touched.
    // Otherwise both are updated here, so callers need no follow-up.
    if (!chat_thread::applyLocalReaction(m_messages, id, emoji)) return;
    cacheCurrent();
    listChanged();
}

// --- deleting ------------------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::confirmAndDelete(QJsonObject message) {
    if (m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    const QString id = chat_thread::idOf(message);
    if (id.isEmpty() || chat_thread::isPendingId(id)) {
        // Never stored by the backend: gone at once, nothing to ask.
        if (!id.isEmpty() && !dropUnsent(id)) co_return;
        // An unsent row is removed outright and leaves no tombstone. This is reached only after
        // dropUnsent agreed, or when the row has no id to withdraw.
        if (chat_thread::removeRowsWithId(m_messages, id)) listChanged();
        co_return;
    }
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Elimina"));
    options.cancelLabel = AppLang::t(QStringLiteral("Annulla"));
    options.danger = true;
    const QString title = AppLang::t(QStringLiteral("Eliminare il messaggio?"));
    const QString body = AppLang::t(QStringLiteral("Verrà eliminato per te e per il destinatario."));
    const std::optional<bool> sure = co_await showConfirmDialog(this, title, body, options);
    // The answer has three states: true, false and nothing when no answer was given. Comparing
    // with true lets only an explicit confirmation through.
    if (!self || m_closed || sure != true) co_return;
    // The row becomes a tombstone before the backend is asked, and what restoreRow needs is kept.
    // If nothing was kept, the redraw is skipped but the delete request below is still sent.
    const std::optional<chat_thread::KeptRow> kept =
        chat_thread::tombstoneRow(m_messages, id, actionIsoAt(m_container.clock().nowMs()));
    if (kept) {
        cacheCurrent();
        listChanged();
    }
    // The exception is stored so that the view can be checked and the rollback done after the try
    // block, in one place. A null pointer afterwards means the backend accepted.
    std::exception_ptr failure;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        co_await service->deleteMessage(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_closed || !failure) co_return;
    // restoreRow works on the list as it is now and reports whether it put the row back. The cache
    // and the list follow only in that case, but the person is told of the refusal either way.
    if (kept && chat_thread::restoreRow(m_messages, *kept)) {
        cacheCurrent();
        listChanged();
    }
    chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Impossibile eliminare")), true);
}

void ChatConversationView::deleteForMe(const QJsonObject& message) {
    const QString id = chat_thread::idOf(message);
    if (id.isEmpty() || m_closed) return;
    const bool unsent = chat_thread::isPendingId(id);
    // The withdrawal has to come before the row is removed. If the row went first and the queue
    // then refused, the message could still be delivered with nothing on screen to show for it.
    if (unsent && !dropUnsent(id)) return;
    if (chat_thread::removeRowsWithId(m_messages, id)) {
        cacheCurrent();
        listChanged();
    }
    LocalDb* db = m_container.read(localDbProvider);
    // Only a stored message needs hiding, since a later load could bring it back. An unsent one
    // already had its database row removed by dropUnsent. The write runs detached, so the menu
    // action does not wait for the disk.
    if (!unsent && db) {
        // Left out of every later load on this device; the others keep it.
        platform::runDetached(db->hideMessage(id));
    }
}

// Returns true when the caller may remove the row, and false when it must stay; in the second case
// the reason has already been shown. Nothing is cleaned up before the queue has let go of the
// item.
bool ChatConversationView::dropUnsent(const QString& pendingId) {
    // A queued copy is taken out of the request queue (its key is the row's
    // id), else it would still be delivered on reconnect; one being sent at
    // this moment cannot be called back, and the row stays.
    if (const std::shared_ptr<SyncQueue> queue = m_container.read(syncQueueProvider)) {
        // Starts as notQueued, which counts as permission to go on: a message that never reached
        // the queue still has local traces to clear. An exception is treated as a refusal, because
        // the item may still be queued.
        SyncQueue::Withdrawal outcome = SyncQueue::Withdrawal::notQueued;
        try {
            outcome = queue->withdraw(pendingId);
        } catch (...) {
            chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Impossibile eliminare")), true);
            return false;
        }
        if (outcome == SyncQueue::Withdrawal::onItsWay) {
            // Kept until that send ends: delivered, it stays; failed, it goes (SyncQueue::itemWithdrawn).
            chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Il messaggio è già in invio: non si può più fermare")), true);
            return false;
        }
    }
    // Clears what is kept under the pending id: the upload state in memory, the prepared file, the
    // local preview and the database row. Memory and database may each be null and are then
    // skipped.
    if (const auto memory = m_container.read(chatMemoryProvider)) memory->forgetUpload(pendingId);
    chat_upload_files::remove(pendingId);
    m_localPreviews.remove(pendingId);
    if (LocalDb* db = m_container.read(localDbProvider)) platform::runDetached(db->removeMessage(pendingId));
    return true;
}

// --- forwarding ------------------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::forwardMessage(QJsonObject message) {
    if (m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    ForwardPickerSettings settings;
    settings.title = AppLang::t(QStringLiteral("Inoltra a"));
    // The remembered conversations give the picker a first list, while the loader below asks the
    // service for them.
    if (const auto memory = m_container.read(chatMemoryProvider)) settings.initial = memory->conversations();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // The loader captures the service and not the view, so it can still run if the view goes while
    // the picker is open.
    settings.loader = [service]() { return service->getConversations(true); };
    settings.includeGroups = true;
    settings.grid = false;
    const std::optional<QJsonArray> picked = co_await showForwardPicker(this, settings);
    if (!self || m_closed || !picked || picked->isEmpty()) co_return;
    co_await forwardTo(message, *picked);
}

// Sends to one target after another, counting results so that a failure does not stop the rest. An
// empty reply means the send was queued and still counts as a success. One toast sums up the whole
// run at the end.
QCoro::Task<void> ChatConversationView::forwardTo(QJsonObject message, QJsonArray targets) {
    if (m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    const QString content = actionText(message, "content");
    const QString mediaType = actionText(message, "media_type");
    OfflineMutations::MessageOptions base;
    base.forwarded = true;
    // Media details are attached only when there is a media type, and each one only if present and
    // of the expected kind; a duration stored as text, for example, is left out. What is set here
    // is shared by all targets.
    if (!mediaType.isEmpty()) {
        base.mediaType = mediaType;
        const QString fileUrl = actionText(message, "file_url");
        if (!fileUrl.isEmpty()) base.fileUrl = fileUrl;
        const QString mime = actionText(message, "mime_type");
        if (!mime.isEmpty()) base.mimeType = mime;
        const QJsonValue duration = message.value(QLatin1String("duration"));
        if (duration.isDouble()) base.duration = QJsonValue(duration.toDouble());
        const QJsonValue size = message.value(QLatin1String("file_size"));
        if (size.isDouble()) base.fileSize = json::clampToInt64(size.toDouble());
        const QString blurhash = actionText(message, "file_url_blurhash");
        if (!blurhash.isEmpty()) base.blurhash = blurhash;
    }
    std::shared_ptr<OfflineMutations> mutations = m_container.read(offlineMutationsProvider);
    LocalDb* db = m_container.read(localDbProvider);
    int successes = 0, failures = 0;
    bool unforwardable = false, reloadAfter = false;
    for (const QJsonValue& value : targets) {
        const QJsonObject target = value.toObject();
        // Only a JSON true marks a group; a missing flag means a direct chat. Groups are addressed
        // by conversation id and direct chats by the other person's id, so a target lacking the
        // one it needs counts as failed.
        const bool group = target.value(QLatin1String("is_group")) == QJsonValue(true);
        const QString address = group ? actionText(target, "id") : actionText(target, "other_user_id");
        if (address.isEmpty()) {
            ++failures;
            continue;
        }
        // Each target starts from a fresh copy, otherwise a group id set for one target would
        // carry over to a direct chat later in the list.
        OfflineMutations::MessageOptions options = base;
        std::optional<QString> receiver;
        if (group)
            options.groupConversationId = address;
        else
            receiver = address;
        // The local copy's id is also the send's key, so a queued copy is
        // marked delivered by the queue; unique, so that forwards made in one
        // millisecond are never taken for one another's repeat.
        const qint64 nowMs = m_container.clock().nowMs();
        // mid(8) drops as many characters as "pending-" has, and the new prefix goes in front of
        // the rest. The id still begins with "pending-", with "fwd-" marking it as a forward.
        const QString copyId = QStringLiteral("pending-fwd-") + OfflineMutations::newPendingMessageId(nowMs).mid(8);
        options.pendingId = copyId;
        std::optional<QJsonObject> reply;
        bool failed = false;
        try {
            reply = co_await mutations->sendMessage(content, receiver, options);
        } catch (...) {
            failed = true;
            // A 400 reply marks the message itself as not forwardable; other errors count as
            // ordinary failures. The flag is set for the whole run, not for one target.
            if (replyStatusOf(std::current_exception()) == 400) unforwardable = true;
        }
        // Only destruction ends the loop, because the next round reads m_container through the
        // view. A view that is merely closed lets the remaining targets go out.
        if (!self) co_return;
        if (failed) {
            ++failures;
            continue;
        }
        ++successes;
        const QString targetConversation = actionText(target, "id");
        // Without a reply there is no server row yet, so a local copy stands in for it. It goes to
        // the database together with the conversation's preview line: the text itself, or a label
        // for media.
        if (!reply && !targetConversation.isEmpty()) {
            const QJsonObject copy = queuedForwardCopy(copyId, content, message, nowMs, targetConversation);
            if (db) {
                platform::runDetached(db->addMessage(copy));
                const QString preview = mediaType.isEmpty() ? content : chat_media::forwardPreviewLabel(mediaType);
                platform::runDetached(db->updateConversationPreview(targetConversation, preview, actionIsoAt(nowMs)));
            }
            // The copy joins the visible list only if the target is the conversation open here.
            // Its id enters m_enteringIds before listChanged, so that it is already there when the
            // list is updated.
            if (targetConversation == m_convId && !m_closed) {
                m_enteringIds.insert(copyId);
                m_messages.append(copy);
                listChanged();
                scrollToBottom();
            }
        } else if (reply && !group && !isGroup() && address == otherUserId()) {
            // A direct send to the person whose chat is open has a server row that this list
            // lacks. The reload is only noted here and done once after the loop, not once per
            // target.
            reloadAfter = true;
        }
    }
    if (!self || m_closed) co_return;
    chat_sheet::showSnack(this, forwardOutcomeText(successes, failures, unforwardable), failures > 0);
    if (reloadAfter) co_await refreshFromServer();
}

// --- sharing outside -------------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::shareMessage(QJsonObject message) {
    // m_sharing blocks a second share while the first is waiting. Each later exit with the view
    // still alive has to clear it, or sharing would stay blocked for as long as this view exists.
    if (m_sharing || m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    m_sharing = true;
    const QString kind = actionText(message, "media_type");
    QString text = actionText(message, "content");
    const QString url = chat_texts::mediaUrl(message.value(QLatin1String("file_url")));
    static const QStringList cardKinds{QStringLiteral("contact"), QStringLiteral("post"), QStringLiteral("workout"),
                                       QStringLiteral("split"), QStringLiteral("diet")};
    const bool card = cardKinds.contains(kind);
    // Left empty for cards and plain text, so a non-empty value means a real media file. The
    // branches below and the clipboard fallback rely on this to choose between the address and the
    // text.
    const QString mediaKind = card ? QString() : kind;
    const QString id = chat_thread::idOf(message);
    const bool planCard = kind == QLatin1String("workout") || kind == QLatin1String("split") || kind == QLatin1String("diet");
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    if (kind == QLatin1String("workout") && isMine(message)) {
        // The own workout goes with its public link.
        const QString fileUrl = actionText(message, "file_url");
        // Takes whatever follows the last slash: "plans/42" gives "42", and a value without a
        // slash is used whole.
        const std::optional<QString> workoutId = fileUrl.section(QLatin1Char('/'), -1);
        try {
            const QString linkKind = QStringLiteral("workout");
            const QJsonObject reply = co_await service->createPlanShareLink(linkKind, workoutId);
            const QString link = actionText(reply, "url");
            // The link goes after the text with a blank line between, or stands alone when the
            // message has no text. If the request fails, the text stays as it was and the share
            // goes on.
            if (!link.isEmpty()) text = text.isEmpty() ? link : text + QStringLiteral("\n\n") + link;
        } catch (...) {
            // Shared without the link.
        }
        if (!self) co_return;
        if (m_closed) {
            m_sharing = false;
            co_return;
        }
    }
    std::exception_ptr failure;
    try {
        // The plan export needs a stored message, since both builders fetch the preview by its id.
        // A plan card still pending falls through to the text branch, because mediaKind is empty
        // for cards.
        if (planCard && !id.isEmpty() && !chat_thread::isPendingId(id)) {
            // The file name comes from the first line, so "Push day\nNotes" gives "Push day". With
            // no text the kind is used. This reads the text after the link step, so a lone link
            // can end up as the name.
            QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
            if (firstLine.isEmpty()) firstLine = kind;
            // The builders only describe the work; the preview is fetched when runPlanExport calls
            // them. They hold copies and never the view, so they stay valid if it goes.
            const PlanBytesBuilder png = [service, id, kind]() { return previewCardPng(service, id, kind); };
            const PlanBytesBuilder pdf = [service, id, kind]() { return previewDocumentPdf(service, id, kind); };
            const QString shared = text;
            const PlanTextBuilder textBuilder = [shared]() { return shared.isEmpty() ? QString() : withAppDownloadFooter(shared); };
            const PlanTextSharer sharer = [](QWidget* context, QString t) { return shareTextOutside(context, t); };
            co_await runPlanExport(this, planFilename(firstLine), png, pdf, textBuilder, sharer);
        } else if (!mediaKind.isEmpty()) {
            // A media message is shared as its address plus the footer, without its caption. With
            // no usable address nothing is shared and no error is shown.
            if (!url.isEmpty()) {
                const QString shared = withAppDownloadFooter(url);
                co_await shareTextOutside(this, shared);
            }
        } else if (!text.isEmpty()) {
            // Card text gets the download footer, while an ordinary message goes out exactly as
            // written.
            const QString shared = card ? withAppDownloadFooter(text) : text;
            co_await shareTextOutside(this, shared);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    m_sharing = false;
    if (!failure) co_return;
    // After a failed share the same content goes to the clipboard: the address for media,
    // otherwise the text with any link added. The copy is made even if the view has closed
    // meanwhile; only the toast needs it open.
    const QString fallback = mediaKind.isEmpty() ? text : url;
    if (!fallback.isEmpty())
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(fallback);
    if (!m_closed) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Condivisione non riuscita — copiato negli appunti")), true);
}

// --- saving ------------------------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::saveMediaToGallery(QString url, QString mediaType) {
    if (url.isEmpty() || m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Salvataggio in corso...")));
    // The save does not depend on the view staying open; if it closes, the file work has still run
    // and just the outcome message is dropped.
    const chat_media_saver::Result result = co_await chat_media_saver::saveChatMedia(url, mediaType, m_container.clock().nowMs());
    if (!self || m_closed) co_return;
    using Outcome = chat_media_saver::Outcome;
    // The outcomes a person can act on get their own wording, while the last four share one
    // general message. There is no default branch, so a new outcome would show nothing until it is
    // added here.
    switch (result.outcome) {
    case Outcome::saved:
        chat_sheet::showSnack(this, savedInText(result.folder));
        break;
    case Outcome::folderRefused:
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Permesso galleria negato")), true);
        break;
    case Outcome::diskFull: chat_sheet::showSnack(this, galleryErrorText("Not enough space for storage."), true); break;
    case Outcome::unsupported: chat_sheet::showSnack(this, galleryErrorText("Unsupported file formats."), true); break;
    case Outcome::copyFailed: chat_sheet::showSnack(this, galleryErrorText("An unexpected error has occurred."), true); break;
    case Outcome::refusedAddress:
    case Outcome::downloadFailed:
    case Outcome::tooLarge:
    case Outcome::temporaryFailed: chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Salvataggio fallito")), true); break;
    }
}

QCoro::Task<void> ChatConversationView::saveStickerToCollection(QString fileUrl) {
    const QString url = chat_texts::mediaUrl(QJsonValue(fileUrl));
    if (url.isEmpty() || m_closed) co_return;
    co_await saveStickerToFavourites(this, m_container, url);
}

// --- polls ---------------------------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::voteOnPoll(QString messageId, qint64 optionId) {
    if (messageId.isEmpty() || chat_thread::isPendingId(messageId) || m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    Haptics::light();
    // The poll as it was before this vote, and which vote of the poll this
    // is (counted for the session: a newer vote from a view opened again wins).
    const qsizetype at = chat_thread::indexOfId(m_messages, messageId);
    const QJsonValue before = at >= 0 ? m_messages.at(at).value(QLatin1String("poll")) : QJsonValue();
    const auto memory = m_container.read(chatMemoryProvider);
    // Each vote on a poll gets its own number, which later tells whether a newer one has started.
    // Without the memory the number is 0 and the vote is treated as the newest.
    const quint64 vote = memory ? memory->startPollVote(messageId) : 0;
    const QString conversation = m_convId;
    // Shown here at once; the copy kept for the run keeps the poll as the
    // backend holds it until the vote was sent (cacheCurrent).
    if (!m_unsentPolls.contains(messageId) && before.isObject()) m_unsentPolls.insert(messageId, before.toObject());
    if (chat_thread::applyLocalVote(m_messages, messageId, signedInUserId(), optionId)) listChanged();
    // Taken while the view surely exists, so a failure can still be reported after it has gone.
    const ToastPlace place(this);
    bool failed = false;
    QJsonObject reply;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        reply = co_await service->votePoll(messageId, optionId);
    } catch (...) {
        failed = true;
    }
    // Asked after the wait, not before: if vote 2 started while vote 1 was travelling, vote 1 is
    // no longer the newest and its outcome must not overwrite what vote 2 shows.
    const bool newest = !memory || memory->newestPollVote(messageId, vote);
    const QJsonValue poll = reply.value(QLatin1String("poll"));
    if (!self || m_closed) {
        // The view went: the kept copy follows the outcome, and a vote not
        // taken is said where the person is now.
        if (failed) {
            // Only locals are used in this branch, since the view's members may no longer exist.
            // That is why the memory and the conversation id were copied before the wait.
            if (newest && memory && before.isObject()) memory->replaceCachedPoll(conversation, messageId, before.toObject());
            if (newest) place.show(AppLang::t(QStringLiteral("Voto non registrato. Riprova.")), ToastOptions::errorIf(true));
        } else if (newest && memory && poll.isObject()) {
            memory->replaceCachedPoll(conversation, messageId, poll.toObject());
        }
        co_return;
    }
    // Has to come before the cacheCurrent calls below, which would otherwise still store the older
    // poll for this message. An outdated vote leaves the entry for the newer one to clear.
    if (newest) m_unsentPolls.remove(messageId);
    if (failed) {
        // Refused or offline: the vote is taken back (unless a newer vote on
        // the poll is on its way) and said; the backend's poll comes back
        // with the conversation when it can be read.
        if (newest && before.isObject() && chat_thread::replacePoll(m_messages, messageId, before.toObject())) {
            listChanged();
            cacheCurrent();
        }
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Voto non registrato. Riprova.")), true);
        // Reached through the failed flag because C++ does not allow co_await inside a catch
        // block.
        co_await refreshFromServer();
        co_return;
    }
    // The backend's poll, once the newest vote on it was sent.
    if (!poll.isObject() || !newest) {
        // An outdated reply is not drawn, as it would undo the newer vote on screen. When the
        // newest reply has no poll, the local vote stays and, with its unsent entry removed, is
        // what gets cached.
        cacheCurrent();
        co_return;
    }
    if (chat_thread::replacePoll(m_messages, messageId, poll.toObject())) listChanged();
    // Runs even if replacePoll changed nothing, because removing the unsent entry alone already
    // changes what should be cached.
    cacheCurrent();
}
