/*
 * Runs the whole flow of sharing a post, from the picker to the final toast, in one coroutine. The
 * picker's answer is either a single action entry, which copies the link or calls the caller's own
 * sharing, or a mix of chats and an optional note. For chats, each target gets the post first and
 * the note after it, and a send that returns no reply without throwing is treated as queued and
 * copied into the local store. The widget may vanish during any wait, so it is held through a
 * guarded pointer, while the container is a plain reference that must outlive the coroutine.
 */
#include "widgets/chat/chat_post_share.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/shared_cards.h"
#include "platform/crash_reporting.h"
#include "providers/chat_memory.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/local_db.h"
#include "services/offline_mutations.h"
#include "widgets/app_toast.h"
#include "widgets/chat/chat_forward_picker.h"
#include "widgets/chat/chat_shared_cards.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>

namespace {

// Missing and null both become an empty string, which callers test as "no value".
QString postShareText(const QJsonValue& v) { return v.isUndefined() || v.isNull() ? QString() : json::textOf(v); }

// "pending-post-" / "pending-note-" and the time in microseconds; a counter
// keeps two made within one millisecond apart.
QString postSharePendingId(const char* prefix, qint64 nowMs) {
    // The counter is shared by both prefixes and wraps at 1000, so it fills exactly the three
    // digits that the multiplication frees: time 1700000000123 with counter 7 gives
    // 1700000000123007. Within one millisecond, 1000 ids pass before one repeats.
    static qint64 sequence = 0;
    sequence = (sequence + 1) % 1000;
    return QLatin1String(prefix) + QString::number(nowMs * 1000 + sequence);
}

// UTC with milliseconds, so 0 gives "1970-01-01T00:00:00.000Z".
QString postShareIso(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// The ids must match the handling in sendPostToChat(), which tests for "share" and treats any
// other action as copying the link.
QList<ForwardAction> postShareActions() {
    return {ForwardAction{QStringLiteral("link-45deg"), QStringLiteral("copy"), AppLang::t(QStringLiteral("Copia link")), false},
            ForwardAction{QStringLiteral("share"), QStringLiteral("share"), AppLang::t(QStringLiteral("Condividi")), true}};
}

// The copy of a post message queued offline, shown in its conversation at once.
QJsonObject postShareQueuedCopy(const QString& id, const QString& content, const QString& link, qint64 nowMs,
                                const QString& conversationId) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("sender_id"), QStringLiteral("me")},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("media_type"), QStringLiteral("post")},
                       {QStringLiteral("file_url"), link},
                       {QStringLiteral("created_at"), postShareIso(nowMs)},
                       {QStringLiteral("is_read"), false},
                       {QStringLiteral("_queued"), true},
                       {QStringLiteral("_conv_id"), conversationId}};
}

}  // namespace

QCoro::Task<void> sendPostToChat(QWidget* context, core::ProviderContainer& container, QJsonObject post,
                                 std::function<void()> shareExternally) {
    const QString postId = postShareText(post.value(QLatin1String("id")));
    if (postId.isEmpty() || !context) co_return;
    // Becomes null when the widget is destroyed, so it is tested again after each wait before
    // anything is shown.
    QPointer<QWidget> view(context);
    // The shared pointer lives in the coroutine and in the loader's capture, which keeps the
    // service alive across the waits.
    std::shared_ptr<ClientService> service = container.read(clientServiceProvider);
    ForwardPickerSettings settings;
    settings.title = AppLang::t(QStringLiteral("Invia a"));
    if (const auto memory = container.read(chatMemoryProvider)) settings.initial = memory->conversations();
    settings.loader = [service]() { return service->getConversations(true); };
    settings.includeGroups = true;
    settings.grid = true;
    settings.actions = postShareActions();
    const std::optional<QJsonArray> picked = co_await showForwardPicker(context, settings);
    if (!picked || picked->isEmpty()) co_return;
    // An action comes back as the only entry, marked by a key that chats don't carry, and has to
    // be handled before the list is read as destinations.
    if (picked->size() == 1 && picked->at(0).toObject().contains(QLatin1String("__action__"))) {
        const QString action = postShareText(picked->at(0).toObject().value(QLatin1String("__action__")));
        if (action == QLatin1String("share")) {
            if (view && shareExternally) shareExternally();
            co_return;
        }
        // A missing or blank link ends in an error toast and leaves the clipboard as it was.
        const QString url = postShareText(post.value(QLatin1String("share_url"))).trimmed();
        if (url.isEmpty()) {
            if (view) {
                ToastOptions error;
                error.isError = true;
                showAppToast(view, AppLang::t(QStringLiteral("Link non disponibile")), error);
            }
            co_return;
        }
        // The link is copied before the share is recorded, so a failing or slow service call can't
        // cost the user the copy. An exception from the recording is swallowed and the success
        // toast still appears.
        QGuiApplication::clipboard()->setText(url);
        const QString channel = QStringLiteral("copy_link");
        try {
            co_await service->recordPostShare(postId, channel);
        } catch (...) {
        }
        if (view) showAppToast(view, AppLang::t(QStringLiteral("Link copiato")));
        co_return;
    }
    // If the view went away while picking, nothing is sent. Once the loop below has begun, losing
    // the view no longer stops it and only the toast is skipped.
    if (!view) co_return;
    std::optional<QString> note;
    QList<QJsonObject> destinations;
    // Notes and chats arrive in one array. Only the first note entry counts; further ones are
    // skipped and never taken for chats.
    for (const QJsonValue& v : *picked) {
        const QJsonObject m = v.toObject();
        if (m.contains(QLatin1String("__message__"))) {
            if (!note) note = postShareText(m.value(QLatin1String("__message__")));
            continue;
        }
        destinations << m;
    }
    if (destinations.isEmpty()) co_return;
    chat_cards::seedPost(postId, post, container.clock().nowMs());
    const QString content = shared_cards::postShareContent(post);
    const QString link = QLatin1String(shared_cards::kPostLinkPrefix) + postId;
    std::shared_ptr<OfflineMutations> mutations = container.read(offlineMutationsProvider);
    LocalDb* db = container.read(localDbProvider);
    int sent = 0, failed = 0, notesFailed = 0;
    for (const QJsonObject& target : std::as_const(destinations)) {
        // A group is addressed by its conversation id, a direct chat by the other user's id. Only
        // a JSON true marks a group, so a missing flag means a direct chat.
        const bool group = target.value(QLatin1String("is_group")) == QJsonValue(true);
        const QString id = postShareText(target.value(QLatin1String(group ? "id" : "other_user_id")));
        // A target without a usable id counts as failed, so the toast still accounts for every
        // chat chosen.
        if (id.isEmpty()) {
            ++failed;
            continue;
        }
        std::optional<QString> receiver;
        // Exactly one of receiver and groupConversationId is set for each target, and the note
        // below reuses the same pair.
        OfflineMutations::MessageOptions options;
        if (group)
            options.groupConversationId = id;
        else
            receiver = id;
        options.mediaType = QStringLiteral("post");
        options.fileUrl = link;
        // Time and pending id are kept in variables because the local copy must carry the same id
        // as the queued send.
        const qint64 nowMs = container.clock().nowMs();
        const QString pendingId = postSharePendingId("pending-post-", nowMs);
        options.pendingId = pendingId;
        std::optional<QJsonObject> reply;
        bool ok = true;
        try {
            reply = co_await mutations->sendMessage(content, receiver, options);
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            ++failed;
            continue;
        }
        ++sent;
        // Reached only when the post's send did not throw, so a chat never gets the note alone. A
        // failed note is counted apart and the chat stays in "sent".
        if (note && !note->isEmpty()) {
            OfflineMutations::MessageOptions noteOptions;
            noteOptions.groupConversationId = options.groupConversationId;
            noteOptions.pendingId = postSharePendingId("pending-note-", container.clock().nowMs());
            try {
                co_await mutations->sendMessage(*note, receiver, noteOptions);
            } catch (...) {
                ++notesFailed;
            }
        }
        // The local store is keyed by conversation, so this reads "id" for direct chats too,
        // although they were addressed by "other_user_id". Without a conversation id the copy is
        // skipped, but the send still counts.
        const QString conversationId = postShareText(target.value(QLatin1String("id")));
        if (!reply && !conversationId.isEmpty() && db) {
            const QJsonObject copy = postShareQueuedCopy(pendingId, content, link, nowMs, conversationId);
            co_await db->addMessage(copy);
            const QString preview = QStringLiteral("📌 Post");
            const QString at = postShareIso(container.clock().nowMs());
            co_await db->updateConversationPreview(conversationId, preview, at);
        }
    }
    if (!view) co_return;
    // Every target ends in either sent or failed: of three chats with one throwing, sent is 2 and
    // failed is 1. notesFailed can't exceed sent.
    const shared_cards::SendOutcome outcome = shared_cards::postShareOutcome(sent, failed, notesFailed);
    ToastOptions toast;
    toast.isError = outcome.isError;
    showAppToast(view, outcome.text, toast);
}
