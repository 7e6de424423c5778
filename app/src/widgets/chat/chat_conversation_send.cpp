// What an open conversation sends: texts, GIFs and stickers with their
// pending rows, pictures pasted into the composer, the refusals and the
// message-request state they imply, the e-mail verification prompt in a
// sheet confined to the chat pane, answering an incoming request and the
// user's own reactions.

#include "widgets/chat/chat_conversation.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/local_db.h"
#include "services/offline_mutations.h"
#include "utils/reply_details.h"
#include "widgets/app_anim.h"
#include "widgets/app_dialogs.h"
#include "widgets/chat/chat_composer.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/account/email_verification.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// Missing keys go through json::textOf as an undefined value, so callers take whatever text it
// gives for that.
QString sendText(const QJsonObject& m, const char* key) { return json::textOf(m.value(QLatin1String(key))); }

QString declineQuestion(const QString& name) {
    return AppLang::tArgs(QStringLiteral("{n} non potrà più scriverti."), {{QStringLiteral("n"), name}});
}

// Formats epoch milliseconds as UTC text with the milliseconds kept: 1500 becomes
// 1970-01-01T00:00:01.500Z.
QString isoAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

}  // namespace

// --- texts of refusals --------------------------------------------------------------------

QString ChatConversationView::sendRefusalText(std::exception_ptr error) const {
    // Only a 400 or 403 can put the server's own detail on screen, translated by tServer. An empty
    // detail, the bare code email_not_verified or another status ends in the generic text below.
    const std::optional<int> status = replyStatusOf(error);
    if (status == 403 || status == 400) {
        const std::optional<QString> detail = replyStringDetailOf(error);
        if (detail && !detail->isEmpty() && *detail != QLatin1String("email_not_verified"))
            return AppLang::tServer(*detail);
    }
    return AppLang::t(QStringLiteral("Errore invio messaggio"));
}

void ChatConversationView::syncChatRequestFromRefusal(std::exception_ptr error) {
    // Works on the raw Italian detail of a 403, before any translation, so these fragments must
    // match the server's wording. A detail with "richiesta di messaggio" and "rifiutato" gives
    // rejected; with the first fragment alone it gives pending. Other refusals leave the request
    // state as it was.
    if (m_closed || replyStatusOf(error) != 403) return;
    const QString detail = replyStringDetailOf(error).value_or(QString());
    if (!detail.contains(QLatin1String("richiesta di messaggio"))) return;
    const QString status =
        detail.contains(QLatin1String("rifiutato")) ? QStringLiteral("rejected") : QStringLiteral("pending");
    // The direction is outgoing because it was the user's own message that was refused.
    m_chatRequest = QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("direction"), QStringLiteral("outgoing")}};
    rebuildBottom();
}

QCoro::Task<void> ChatConversationView::showVerifyEmail() {
    auto* body = new EmailVerificationRequiredBody(m_container);
    co_await chat_sheet::showConfinedSheet(this, body, 440);
}

// --- sending ---------------------------------------------------------------------------------

QString ChatConversationView::appendPendingRow(const QString& content, OfflineMessageOptions& options) {
    // Copied before m_replyingTo is reset further down, since the local row still needs the quoted
    // message.
    const std::optional<QJsonObject> replyTo = m_replyingTo;
    // options belongs to the caller and is changed here: the reply id and pending id written into
    // it go out with the later sendMessage call. Call this before sending, or the request would
    // lack both.
    if (replyTo) options.replyToMessageId = chat_thread::idOf(*replyTo);
    options.pendingId = OfflineMutations::newPendingMessageId(m_container.clock().nowMs());
    const QJsonObject row = OfflineMutations::localMessageCopy(content, options, m_container.clock(), replyTo);
    const QString pendingId = *options.pendingId;
    // The id is registered before the row joins the list, so it is already in the set when
    // listChanged runs.
    m_enteringIds.insert(pendingId);
    // Clearing the reply and rebuilding the bottom keeps the next message from quoting the same
    // one.
    m_replyingTo.reset();
    rebuildBottom();
    m_messages.append(row);
    listChanged();
    scrollToBottom();
    return pendingId;
}

void ChatConversationView::takeSendReply(const QString& pendingId, const QJsonObject& reply) {
    // Common end of a successful text or media send. The request state and the conversation id are
    // taken even if the view has closed meanwhile; the row swap is skipped then.
    syncChatRequest(reply);
    // A first message can start without a conversation id, and the reply supplies it. An id
    // already held is never replaced here.
    if (m_convId.isEmpty()) adoptConversationId(sendText(reply, "conversation_id"));
    if (reply.value(QLatin1String("message")).isObject() && !m_closed)
        replacePending(pendingId, reply.value(QLatin1String("message")).toObject());
}


QCoro::Task<void> ChatConversationView::send() {
    if (!m_composer || m_closed || m_recording || m_uploadingVoice) co_return;
    const QString text = m_composer->text().trimmed();
    if (text.isEmpty()) co_return;
    // The view may be destroyed while the coroutine is suspended. This pointer then turns null, so
    // it is tested after a wait before any member is touched.
    QPointer<ChatConversationView> self(this);
    const bool addressable = co_await ensureAddressable();
    // m_closed is tested again because the chat can close during the wait while the object still
    // exists.
    if (!self || !addressable || m_closed) co_return;
    m_inFlightTexts.insert(text);
    m_composer->setText(QString());
    m_composer->field()->setFocus();

    OfflineMutations::MessageOptions options;
    options.groupConversationId = sendGroupConvId();
    const QString pendingId = appendPendingRow(text, options);

    // The local shared_ptr keeps the mutations object alive through the wait, even if the view
    // goes away.
    std::shared_ptr<OfflineMutations> mutations = m_container.read(offlineMutationsProvider);
    const std::optional<QString> receiver = sendReceiverId();
    // Three outcomes follow: an exception is a refusal or error, an empty reply means queued, and
    // a filled reply means delivered. Storing the exception lets one check of self cover all
    // three.
    std::exception_ptr failure;
    std::optional<QJsonObject> reply;
    try {
        reply = co_await mutations->sendMessage(text, receiver, options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        m_inFlightTexts.remove(text);
        if (!m_closed) {
            // Looked up by id after the wait, because rows may have been added or removed and an
            // earlier index could point at another message.
            const qsizetype at = chat_thread::indexOfId(m_messages, pendingId);
            if (at >= 0) {
                m_messages.removeAt(at);
                listChanged();
            }
        }
        // The failed text returns only to an empty composer. If "ciao" fails while the user has
        // already typed "ehi", "ehi" stays.
        if (m_composer && m_composer->text().trimmed().isEmpty()) m_composer->setText(text);
        if (isEmailNotVerifiedError(failure)) {
            // Runs detached, so this send ends at once instead of waiting for the sheet to close.
            platform::runDetached(showVerifyEmail());
            co_return;
        }
        syncChatRequestFromRefusal(failure);
        chat_sheet::showSnack(this, sendRefusalText(failure), true);
        co_return;
    }
    if (!reply) {
        // Queued offline: the row waits with its clock and survives a restart in the store.
        markPendingQueued(pendingId);
        co_return;
    }
    takeSendReply(pendingId, *reply);
}

// The strings are taken by value so that the coroutine frame owns them; references could dangle
// once the caller returns.
QCoro::Task<void> ChatConversationView::sendGif(QString url, QString mediaType) {
    if (url.isEmpty() || m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    const bool addressable = co_await ensureAddressable();
    if (!self || !addressable || m_closed) co_return;
    // Affects the wording alone: any type other than "sticker" gets the GIF texts, while the type
    // itself is passed on unchanged.
    const bool sticker = mediaType == QLatin1String("sticker");
    OfflineMutations::MessageOptions options;
    options.groupConversationId = sendGroupConvId();
    options.mediaType = mediaType;
    options.fileUrl = url;
    // The content is empty; the media type and file address in options carry the message.
    const QString pendingId = appendPendingRow(QString(), options);

    std::shared_ptr<OfflineMutations> mutations = m_container.read(offlineMutationsProvider);
    const std::optional<QString> receiver = sendReceiverId();
    std::exception_ptr failure;
    std::optional<QJsonObject> reply;
    try {
        reply = co_await mutations->sendMessage(QString(), receiver, options);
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
        if (isEmailNotVerifiedError(failure)) {
            platform::runDetached(showVerifyEmail());
            co_return;
        }
        chat_sheet::showSnack(this, AppLang::t(sticker ? QStringLiteral("Errore invio sticker") : QStringLiteral("Errore invio GIF")),
                              true);
        co_return;
    }
    if (!reply) {
        const qsizetype at = chat_thread::indexOfId(m_messages, pendingId);
        if (at >= 0) {
            QJsonObject& r = m_messages[at];
            r.insert(QStringLiteral("_queued"), true);
            r.insert(QStringLiteral("_sending"), false);
            // Without a conversation id there is nothing to file the stored copy under, so the row
            // is just marked in memory.
            if (!m_convId.isEmpty()) {
                if (LocalDb* db = m_container.read(localDbProvider)) {
                    // A separate copy takes the _conv_id key, so the row on screen stays without
                    // it.
                    QJsonObject copy = r;
                    copy.insert(QStringLiteral("_conv_id"), m_convId);
                    platform::runDetached(db->addMessage(copy));
                    platform::runDetached(db->updateConversationPreview(
                        m_convId, sticker ? QStringLiteral("Sticker") : QStringLiteral("GIF"),
                        isoAt(m_container.clock().nowMs())));
                }
            }
            if (!m_closed) listChanged();
        }
        co_return;
    }
    takeSendReply(pendingId, *reply);
}

QCoro::Task<void> ChatConversationView::onKeyboardContent(QByteArray bytes, QString mimeType) {
    if (bytes.isEmpty() || m_closed) co_return;
    // The limit is inclusive: 1048576 bytes (1024 × 1024) pass, 1048577 are refused before any
    // upload starts.
    if (bytes.size() > 1048576) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Sticker troppo grande (max 1 MB)")), true);
        co_return;
    }
    // The extension comes from the MIME type, with jpg for anything not listed: image/webp is
    // uploaded as keyboard.webp, image/jpeg as keyboard.jpg.
    QString ext = QStringLiteral("jpg");
    if (mimeType == QLatin1String("image/png")) ext = QStringLiteral("png");
    else if (mimeType == QLatin1String("image/gif")) ext = QStringLiteral("gif");
    else if (mimeType == QLatin1String("image/webp")) ext = QStringLiteral("webp");
    QPointer<ChatConversationView> self(this);
    QString url;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        const QString name = QStringLiteral("keyboard.") + ext;
        const QJsonObject reply = co_await service->uploadCustomSticker(bytes, name);
        url = reply.value(QLatin1String("url")).isString() ? reply.value(QLatin1String("url")).toString() : QString();
    } catch (...) {
        if (self) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Errore invio sticker")), true);
        co_return;
    }
    if (!self || m_closed || url.isEmpty()) co_return;
    // Whatever its format, the picture goes out as a sticker. The pending row appears from here
    // on, so none is left behind when the upload fails.
    co_await sendGif(url, QStringLiteral("sticker"));
}

// --- message requests ----------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::answerChatRequest(bool accept) {
    // m_answeringRequest blocks another answer while one is on its way to the server.
    if (m_answeringRequest || otherUserId().isEmpty() || m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    if (!accept) {
        ConfirmDialogOptions options;
        options.confirmLabel = AppLang::t(QStringLiteral("Rifiuta"));
        options.cancelLabel = AppLang::t(QStringLiteral("Annulla"));
        options.danger = true;
        const QString title = AppLang::t(QStringLiteral("Rifiutare la richiesta?"));
        const QString message = declineQuestion(otherName());
        const std::optional<bool> sure = co_await showConfirmDialog(this, title, message, options);
        // Comparing with true also treats an empty result as a no, so declining needs an explicit
        // confirmation.
        if (!self || m_closed || sure != true) co_return;
    }
    m_answeringRequest = true;
    rebuildBottom();
    // Read before the wait, so the answer goes to the user this chat had at that moment.
    const QString other = otherUserId();
    std::exception_ptr failure;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        co_await service->respondToMessageRequest(other, accept);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // Cleared on success and failure alike; otherwise a failed answer would block every retry.
    m_answeringRequest = false;
    if (!m_closed) rebuildBottom();
    if (failure) {
        if (!m_closed)
            chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Non è stato possibile rispondere alla richiesta. Riprova.")),
                                  true);
        co_return;
    }
    // Done even if the chat has closed, since the conversation list is shared beyond this view.
    m_container.invalidate(conversationsProvider);
    if (accept) {
        // Accepting drops the request state and redraws the bottom without it; declining leaves
        // the chat instead.
        m_chatRequest.reset();
        rebuildBottom();
    } else {
        leaveChat();
    }
}

void ChatConversationView::markPendingQueued(const QString& pendingId) {
    // Called when sendMessage returned no reply. A row still in the list goes from sending to
    // queued, and a copy is stored if both the conversation id and the database exist.
    const qsizetype at = chat_thread::indexOfId(m_messages, pendingId);
    if (at < 0) {
        // Deleted while its first try was under way: it does not wait in the queue either.
        dropUnsent(pendingId);
        return;
    }
    m_messages[at].insert(QStringLiteral("_queued"), true);
    m_messages[at].insert(QStringLiteral("_sending"), false);
    if (!m_convId.isEmpty()) {
        if (LocalDb* db = m_container.read(localDbProvider))
            platform::runDetached(OfflineMutations::keepQueuedCopy(*db, m_messages.at(at), m_convId, m_container.clock().nowMs()));
    }
    // The marks and the stored copy are made even for a closed chat; just the redraw is skipped.
    if (!m_closed) listChanged();
}
