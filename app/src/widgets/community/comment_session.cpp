/*
 * Holds the comments of one post and carries out what can be done with them: loading, live
 * updates, sending, liking, deleting, reporting and blocking. The state shared by these is
 * m_items, where a row is known by a session key that survives the change from placeholder to
 * published comment. The three send methods end in submit, which lists a placeholder at once and
 * then replaces or removes it; a live row only triggers a reload that is merged into the list.
 * Coroutines hold a guarded pointer to the session and test it after a wait before touching
 * members, and changed() tells the owner to redraw.
 */
#include "widgets/community/comment_session.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/post_comments.h"
#include "platform/crash_reporting.h"
#include "platform/hosted_db.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "providers/session_toggles.h"
#include "services/client_service.h"
#include "services/offline_mutations.h"
#include "utils/api_error_text.h"
#include "utils/reply_details.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/community/comment_body.h"
#include "widgets/community/comment_composer.h"
#include "widgets/load_error_view.h"
#include "widgets/account/email_verification.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>

namespace {

using L1 = QLatin1StringView;

// Either sign is enough: the status of the reply, or the digits 429 in the error text for an error
// that carries no such status.
bool sessionTooManyRequests(std::exception_ptr error) {
    return replyStatusOf(error) == 429 || apiErrorText(error).contains(QLatin1StringView("429"));
}

}  // namespace

// The view is the QObject parent, so the session is destroyed with it, possibly while a request is
// still running.
CommentSession::CommentSession(core::ProviderContainer& container, Config config, QWidget* view)
    : QObject(view), m_container(container), m_config(std::move(config)), m_view(view) {}

CommentSession::~CommentSession() = default;

QList<QJsonObject> CommentSession::maps() const {
    QList<QJsonObject> out;
    out.reserve(m_items.size());
    for (const CommentItem& item : m_items) out.append(item.map);
    return out;
}

// Looks up by session key, since a placeholder has no published id yet. The pointer goes into
// m_items and is good only until the list changes, so don't keep it across a co_await.
const CommentItem* CommentSession::item(quint64 key) const {
    for (const CommentItem& i : m_items)
        if (i.key == key) return &i;
    return nullptr;
}

// Empty when nobody is signed in; takeLiveRow relies on that to skip its test for the viewer's own
// comments.
QString CommentSession::viewerId() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    return user ? user->id : QString();
}

// An account with an empty username counts as having none.
std::optional<QString> CommentSession::viewerUsername() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    if (!user || user->username.isEmpty()) return std::nullopt;
    return user->username;
}

void CommentSession::setComposer(CommentComposer* composer) { m_composer = composer; }

void CommentSession::changed() {
    if (onChanged) onChanged();
}

void CommentSession::count(int delta) {
    if (onCountChanged) onCountChanged(delta);
}

// m_expanded holds the ids of the open threads; submit adds to it too, so that a new reply is
// visible.
void CommentSession::toggleThread(qint64 id) {
    if (m_expanded.contains(id)) {
        m_expanded.remove(id);
    } else {
        m_expanded.insert(id);
    }
    changed();
}

// Drops only the target; a mention that startReply put into the field stays there.
void CommentSession::clearReplyTarget() {
    m_replyTo.reset();
    changed();
}

// Replaces the whole list and gives every row a new key, unlike mergeLoaded, which keeps the keys
// of known rows. Entries that are not objects are skipped.
void CommentSession::setLoaded(const QJsonObject& reply) {
    QList<CommentItem> next;
    for (const QJsonValue& v : reply.value(L1("comments")).toArray())
        if (v.isObject()) next.append(CommentItem{v.toObject(), {}, nextKey()});
    m_items = next;
}

// Fills the list for the first time or after a retry. On failure the rows stay as they were and
// the exception is kept for makeFailureView.
QCoro::Task<void> CommentSession::load() {
    QPointer<CommentSession> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString postId = m_config.postId;
    const int limit = kLoadLimit;
    std::optional<QJsonObject> reply;
    std::exception_ptr failure;
    try {
        QCoro::Task<QJsonObject> loading = service->getPostComments(postId, limit);
        reply = co_await std::move(loading);
    } catch (...) {
        core::logLine(QStringLiteral("[Community] comments not loaded: ") + apiErrorText(std::current_exception()));
        failure = std::current_exception();
    }
    if (!self || !m_view) co_return;
    // Assigned on both paths, so a successful load also clears the failure of an earlier one.
    m_loadFailure = failure;
    if (reply) setLoaded(*reply);
    m_loading = false;
    changed();
}

// Only sets the state; the caller must start load() afterwards, which ends it.
void CommentSession::setLoading() {
    m_loading = true;
    m_loadFailure = nullptr;
    changed();
}

// The view is created without a parent, so the caller has to place it in a layout or otherwise own
// it.
QWidget* CommentSession::makeFailureView(const QString& messageName, const QString& retryName) {
    LoadErrorView::Options options;
    options.messageName = messageName;
    options.retryName = retryName;
    auto* failed = new LoadErrorView(m_loadFailure, AppLang::t(QStringLiteral("Impossibile caricare i commenti")), options);
    QPointer<CommentSession> self(this);
    QObject::connect(failed, &LoadErrorView::retryRequested, this, [self] {
        if (!self) return;
        // Loading state first, so the old failure is gone before the new request starts.
        self->setLoading();
        platform::runDetached(self->load());
    });
    return failed;
}

// Calling it again is harmless once a channel exists. An empty channel name or post id turns live
// updates off.
void CommentSession::subscribe() {
    if (m_channel || m_config.liveChannel.isEmpty() || m_config.postId.isEmpty()) return;
    const std::shared_ptr<platform::HostedDb> hosted = m_container.read(hostedDbProvider);
    platform::HostedDbClient* client = hosted ? hosted->supabaseOrNull() : nullptr;
    if (!client) return;  // no live updates: the REST replies alone
    // Only inserts of this post's rows are asked for: post id 42 gives the filter "post_id=eq.42".
    // Edits and deletions don't arrive this way.
    const QList<platform::RealtimeBinding> bindings{
        {QStringLiteral("INSERT"), QStringLiteral("community_comments"), QStringLiteral("post_id=eq.") + m_config.postId}};
    QPointer<CommentSession> self(this);
    try {
        m_channel = client->subscribe(m_config.liveChannel, bindings, [self](const platform::RealtimeChange& change) {
            if (self) self->takeLiveRow(change.record);
        });
    } catch (const platform::HostedDbError& e) {
        // Only logged, as the comments work without the channel. m_channel stays unset, so a later
        // subscribe() tries again.
        core::logLine(QStringLiteral("[Community] live comments unavailable: ") + e.message());
    }
}

// The row serves as a signal only: it is never listed itself, but one that is not known yet starts
// a reload of the page.
void CommentSession::takeLiveRow(const QJsonObject& row) {
    if (!m_view) return;
    const QString text = posts::text(row, L1("content"));
    const QString author = posts::idText(row.value(L1("author_id")));
    const QString viewer = viewerId();
    // The viewer's own comment is listed from the send already.
    if (!viewer.isEmpty() && author == viewer) {
        // The echo has arrived, so its text is forgotten; left in the set, it would later swallow
        // another person's comment with the same words.
        m_pendingEchoes.remove(text.trimmed());
        return;
    }
    // A text being sent is taken as its echo, whoever wrote it.
    if (m_pendingEchoes.remove(text.trimmed())) return;
    const QString id = posts::idText(row.value(L1("id")));
    // A row whose id is already listed, for example after a reload that was faster than the event,
    // needs no further request.
    for (const CommentItem& item : m_items)
        if (!id.isEmpty() && posts::postId(item.map) == id) return;
    platform::runDetached(reloadForLive());
}

// Three rows arriving during one request lead to just one more: each sets m_reloadAgain, and the
// loop runs once again for all of them.
QCoro::Task<void> CommentSession::reloadForLive() {
    // One reload at a time; rows that come meanwhile ask for one more after it.
    if (m_reloading) {
        m_reloadAgain = true;
        co_return;
    }
    QPointer<CommentSession> self(this);
    m_reloading = true;
    do {
        // Cleared before the request, not after it, so that a row arriving during the wait is not
        // lost.
        m_reloadAgain = false;
        const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        const QString postId = m_config.postId;
        const int limit = kLoadLimit;
        std::optional<QJsonObject> reply;
        try {
            QCoro::Task<QJsonObject> loading = service->getPostComments(postId, limit);
            reply = co_await std::move(loading);
        } catch (...) {
            core::logLine(QStringLiteral("[Community] comments not reloaded: ") + apiErrorText(std::current_exception()));
        }
        if (!self || !m_view) co_return;
        // Counts finished attempts, including those that failed.
        ++m_liveReloads;
        if (reply) {
            mergeLoaded(*reply);
            // A live reload can finish while the first load is still running; its rows are then
            // shown without waiting for that one.
            m_loading = false;
            changed();
            if (onReloaded) onReloaded();
            // The owner's callback may have destroyed the session, and the loop condition would
            // then read a dead member.
            if (!self) co_return;
        }
    } while (m_reloadAgain);
    m_reloading = false;
}

// Builds the new list from three groups: the page just received, rows still being sent, and
// published rows the page doesn't reach. m_items is assigned only at the very end, because the
// hash points into it until then.
void CommentSession::mergeLoaded(const QJsonObject& reply) {
    // Rows already listed keep their key (and, while a like runs, their own map).
    QHash<QString, const CommentItem*> listed;
    for (const CommentItem& item : m_items)
        if (comments::isPublished(item.map)) listed.insert(posts::postId(item.map), &item);
    QList<CommentItem> page;
    QSet<QString> inPage;
    for (const QJsonValue& v : reply.value(L1("comments")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject map = v.toObject();
        const QString id = posts::postId(map);
        // An id repeated within the reply is listed once, at its first place.
        if (inPage.contains(id)) continue;
        inPage.insert(id);
        if (const CommentItem* known = listed.value(id)) {
            const std::optional<qint64> numeric = comments::commentId(known->map);
            // While a like request runs, the page may still hold the old flag and count, so the
            // row keeps its own map and the heart doesn't jump back.
            const bool liking = numeric && likes()->busy(QString::number(*numeric));
            page.append(CommentItem{liking ? known->map : map, {}, known->key});
        } else {
            page.append(CommentItem{map, {}, nextKey()});
        }
    }
    // Rows the page does not hold: those being sent, and those loaded before.
    QList<CommentItem> sending, older;
    // Rows being sent are copied whole, with their key and local picture, so submit can still find
    // its placeholder after the merge.
    for (const CommentItem& item : m_items) {
        if (!comments::isPublished(item.map)) {
            sending.append(item);
        } else if (!inPage.contains(posts::postId(item.map))) {
            older.append(item);
        }
    }
    QList<CommentItem> next;
    // With S being sent, a page of 9, 8 and an earlier 3, newest on top gives S, 9, 8, 3.
    // Otherwise the page comes first, then the other published rows, then S, matching where submit
    // inserts a placeholder.
    if (m_config.newestOnTop) {
        next = sending + page + older;
    } else {
        next = page + older + sending;
    }
    m_items = next;
}

// Reads and trims the text but leaves the field as it is; callers clear it themselves. Without a
// composer the result is empty.
QString CommentSession::takeFieldText() { return m_composer ? m_composer->text().trimmed() : QString(); }

// The field is cleared only once it is certain that the text goes out, so an Enter during another
// send loses nothing.
void CommentSession::sendComment() {
    const QString text = takeFieldText();
    if (text.isEmpty() || m_sending) return;
    if (m_composer) m_composer->clear();
    // Recorded before the request starts, because the live row can arrive before the answer to the
    // send.
    m_pendingEchoes.insert(text);
    Submission s;
    s.content = text;
    platform::runDetached(submit(std::move(s)));
}

// For a GIF or sticker, which already has a URL, so nothing is uploaded. Text from the field goes
// along, but may be empty.
void CommentSession::sendMediaComment(const QString& kind, const QString& url) {
    if (m_sending) return;
    const QString text = takeFieldText();
    if (m_composer) m_composer->clear();
    // An empty text is not recorded: as an echo it would swallow the live row of any other comment
    // without text.
    if (!text.isEmpty()) m_pendingEchoes.insert(text);
    Submission s;
    s.content = text;
    s.mediaType = kind;
    s.fileUrl = url;
    platform::runDetached(submit(std::move(s)));
}

// Uploads first and submits after. The field is read only once the upload has succeeded, so a
// failed upload leaves the text in place and words typed meanwhile are sent with the picture.
QCoro::Task<void> CommentSession::sendImageComment(QByteArray bytes, QString fileName) {
    if (m_sending) co_return;
    QPointer<CommentSession> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::optional<QString> path;
    try {
        QCoro::Task<QString> uploading = service->uploadCommentImage(bytes, fileName);
        path = co_await std::move(uploading);
    } catch (...) {
        core::logLine(QStringLiteral("[Community] comment picture not uploaded: ") + apiErrorText(std::current_exception()));
    }
    if (!self || !m_view) co_return;
    if (!path) {
        showAppToast(m_view, AppLang::t(QStringLiteral("Caricamento immagine fallito")), ToastOptions::errorIf(true));
        co_return;
    }
    // m_sending is not set during the upload, so another comment may have started since; submit
    // expects one send at a time.
    if (m_sending) co_return;
    const QString text = takeFieldText();
    if (m_composer) m_composer->clear();
    if (!text.isEmpty()) m_pendingEchoes.insert(text);
    Submission s;
    s.content = text;
    s.mediaType = QStringLiteral("image");
    s.imageObjectPath = *path;
    // The placeholder shows these bytes until the server's row replaces it.
    s.localImage = bytes;
    QCoro::Task<void> submitting = submit(std::move(s));
    co_await std::move(submitting);
}

// Lists the comment, locks the composer and raises the count before the request, then settles all
// three by the outcome. Success swaps the server's map into the placeholder; failure removes the
// row and lowers the count again.
QCoro::Task<void> CommentSession::submit(Submission s) {
    QPointer<CommentSession> self(this);
    std::optional<qint64> parent;
    // The target is read now because it is reset below, before the first wait. Without reply
    // support in the config, or without a published target, the comment goes to the top level.
    if (m_config.withReplies && m_replyTo && m_replyTo->id >= 1) parent = m_replyTo->id;
    comments::PlaceholderInput input;
    input.content = s.content;
    input.parent = parent;
    input.authorName = m_config.translateYou ? AppLang::t(QStringLiteral("Tu")) : QStringLiteral("Tu");
    input.mediaType = s.mediaType;
    input.fileUrl = s.fileUrl;
    const qint64 now = core::Clock::instance().nowMs();
    CommentItem placeholder{comments::placeholder(input, now, QDateTime::fromMSecsSinceEpoch(now)), s.localImage, nextKey()};
    // Rows are found again by key after the wait, since a merge may have moved them or replaced
    // the whole list.
    const quint64 key = placeholder.key;
    if (m_config.newestOnTop) {
        m_items.prepend(placeholder);
    } else {
        m_items.append(placeholder);
    }
    m_sending = true;
    m_replyTo.reset();
    // Opens the thread, or the reply just written would be hidden in a collapsed one.
    if (parent) m_expanded.insert(*parent);
    if (m_composer) m_composer->setSending(true);
    changed();
    count(+1);

    const std::shared_ptr<OfflineMutations> mutations = m_container.read(offlineMutationsProvider);
    const QString postId = m_config.postId;
    const std::optional<QJsonValue> parentValue =
        parent ? std::optional<QJsonValue>(QJsonValue(double(*parent))) : std::nullopt;
    std::optional<QJsonObject> answer;
    std::exception_ptr firstFailure;
    std::exception_ptr lastFailure;
    // At most two tries, the second only after a 429. With 429 and then 500, firstFailure is the
    // 429 and lastFailure the 500, which the toast reports; with a 500 at once there is no second
    // try and both are the same.
    for (int attempt = 0; attempt < 2; ++attempt) {
        lastFailure = nullptr;
        try {
            QCoro::Task<std::optional<QJsonObject>> sending =
                mutations->addComment(s.content, s.fileUrl, s.imageObjectPath, s.mediaType, postId, parentValue);
            answer = co_await std::move(sending);
        } catch (...) {
            // Stored rather than handled here, because co_await is not allowed inside a catch
            // block and the retry has to wait.
            lastFailure = std::current_exception();
        }
        if (!lastFailure) break;
        if (attempt == 0) firstFailure = lastFailure;
        if (attempt == 1 || !sessionTooManyRequests(lastFailure)) break;
        if (!self) co_return;  // closed while the first try ran: nobody waits for a second
        QCoro::Task<bool> waiting = core::Clock::instance().sleepFor(kSendRetryDelayMs, this);
        const bool waited = co_await std::move(waiting);
        if (!waited || !self) co_return;
    }
    if (!self || !m_view) co_return;
    if (!lastFailure) {
        // A send can succeed without an answer; the placeholder then stays listed as it is.
        if (answer) {
            for (CommentItem& item : m_items)
                if (item.key == key) {
                    // The key stays the same, so the view can treat it as the same row. The local
                    // bytes are dropped, as the map now describes the picture.
                    item.map = *answer;
                    item.localImage.clear();
                }
        }
        m_sending = false;
        if (m_composer) m_composer->setSending(false);
        changed();
        notifyUnresolvedMentions(m_view, s.content, answer, viewerUsername());
        co_return;
    }
    // The row is found by key, and the loop stops right after the removal, which shifts the
    // indexes.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).key == key) {
            m_items.removeAt(i);
            break;
        }
    m_sending = false;
    if (m_composer) m_composer->setSending(false);
    changed();
    // Takes back the +1 from the start of the send.
    count(-1);
    if (isEmailNotVerifiedError(firstFailure)) {
        QWidget* context = m_view;
        co_await showEmailVerificationRequiredSheet(context, m_container);
        co_return;
    }
    showAppToast(m_view, commentErrorText(lastFailure), ToastOptions::errorIf(true));
}

// Needs a published comment, because the reply is sent with its id. For an author user1 the field
// becomes "@user1 "; a text that already starts with "@user1" is left alone, so tapping reply
// twice doesn't double the mention.
void CommentSession::startReply(const QJsonObject& comment) {
    const std::optional<qint64> id = comments::commentId(comment);
    if (!id || *id <= 0) {
        if (m_view) showAppToast(m_view, AppLang::t(QStringLiteral("Attendi che il commento venga pubblicato")));
        return;
    }
    const QString name = posts::text(comment, L1("author_username"));
    m_replyTo = CommentReplyTarget{*id, name};
    if (!name.isEmpty() && m_composer) {
        const QString prefix = QLatin1Char('@') + name;
        if (!m_composer->text().startsWith(prefix)) m_composer->setText(prefix + QLatin1Char(' '));
    }
    changed();
}

// The toggles belong to the container, not to this object, so a like under way outlives the
// session.
std::shared_ptr<optimistic::OptimisticToggles> CommentSession::likes() const {
    return session_toggles::of(m_container, session_toggles::Kind::commentLike);
}

// The busy keys are comment ids in decimal, as toggleLike writes them, so they convert straight
// back.
QSet<qint64> CommentSession::likesInFlight() const {
    QSet<qint64> out;
    for (const QString& key : likes()->busyKeys()) out.insert(key.toLongLong());
    return out;
}

// Hands the tap to the shared toggle together with two hooks: show writes the state into the row,
// send makes the request. The row found here is read only before the wait; later changes look it
// up by key.
QCoro::Task<void> CommentSession::toggleLike(quint64 key) {
    const CommentItem* found = item(key);
    if (!found) co_return;
    const std::optional<qint64> id = comments::commentId(found->map);
    if (!id || *id <= 0) co_return;
    // One request per comment at a time; a tap while it runs changes what is
    // sent next (utils/optimistic_toggle), a refusal puts back what the
    // backend holds and says so.
    QPointer<CommentSession> self(this);
    optimistic::ToggleHooks hooks;
    // May run after the comments have closed, hence the test of self. The count is clamped, so
    // unliking at 0 doesn't show -1.
    hooks.show = [self, key](bool liked, int likes) {
        if (!self) return;
        for (CommentItem& i : self->m_items)
            if (i.key == key) {
                i.map.insert(QStringLiteral("is_liked_by_me"), liked);
                i.map.insert(QStringLiteral("like_count"), std::max(0, likes));
            }
        self->changed();
    };
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const qint64 commentId = *id;
    // The session's toggle: the newest tap is sent also after the comments
    // closed, so the retry after a 429 waits on the container, not on them.
    const QPointer<core::ProviderContainer> container(&m_container);
    // Captures the service, the container and the id but not the session, so it can finish without
    // it.
    hooks.send = [service, container, commentId](bool liked) -> QCoro::Task<void> {
        // A 429 goes once more after a pause.
        for (int attempt = 0;; ++attempt) {
            std::exception_ptr failure;
            try {
                // Sends the wanted state rather than a bare flip, so a repeat after a 429 asks for
                // the same result.
                QCoro::Task<QJsonObject> sending = service->toggleCommentLike(commentId, liked);
                co_await std::move(sending);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!failure) co_return;
            // Rethrowing tells the toggle that the change was refused. It happens on the second
            // failure, on anything but a 429, or when the container is gone; the loop has no other
            // end than this or success.
            if (attempt == 1 || replyStatusOf(failure) != 429 || !container) std::rethrow_exception(failure);
            QCoro::Task<bool> waiting = core::Clock::instance().sleepFor(kLikeRetryDelayMs, container.data());
            const bool waited = co_await std::move(waiting);
            if (!waited || !container) std::rethrow_exception(failure);
        }
    };
    if (m_view) hooks.refused = refusedChangeSayer(m_view, m_container);
    const optimistic::Shown shown{posts::flag(found->map, L1("is_liked_by_me")), posts::count(found->map, L1("like_count"))};
    // Named: no temporary lives inside the co_await.
    const QString likeKey = QString::number(commentId);
    QCoro::Task<optimistic::TapOutcome> tapping =
        session_toggles::tapAsShown(m_container, session_toggles::Kind::commentLike, likeKey, shown, std::move(hooks));
    co_await std::move(tapping);
}

// Unlike a send, the row stays listed until the server has agreed, so a failure has nothing to put
// back.
QCoro::Task<void> CommentSession::deleteComment(qint64 id) {
    if (id <= 0 || !m_view) co_return;
    QPointer<CommentSession> self(this);
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Elimina");
    options.cancelLabel = AppLang::t(QStringLiteral("Annulla"));
    options.danger = true;
    const QString title = AppLang::t(QStringLiteral("Eliminare il commento?"));
    const QString message = AppLang::t(QStringLiteral("Il commento verrà rimosso per tutti."));
    QWidget* context = m_view;
    const std::optional<bool> confirmed = co_await showConfirmDialog(context, title, message, options);
    // A dialog closed without a choice gives no value and counts as a refusal, just like false.
    if (!self || !m_view || confirmed != std::optional<bool>(true)) co_return;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> deleting = service->deleteComment(id);
        co_await std::move(deleting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_view) co_return;
    if (failure) {
        if (isEmailNotVerifiedError(failure)) {
            QWidget* sheetContext = m_view;
            co_await showEmailVerificationRequiredSheet(sheetContext, m_container);
            co_return;
        }
        // The server's own reason is shown, translated, when there is one; an empty detail falls
        // back to the general text.
        const std::optional<QString> detail = replyDetailOf(failure);
        showAppToast(m_view, detail && !detail->isEmpty() ? AppLang::tServer(*detail)
                                                          : AppLang::t(QStringLiteral("Eliminazione non riuscita")), ToastOptions::errorIf(true));
        co_return;
    }
    // Matched by id because the list may have been rebuilt during the waits. A row without an id
    // never matches, as an empty optional equals no number.
    m_items.removeIf([id](const CommentItem& i) { return comments::commentId(i.map) == id; });
    changed();
    count(-1);
}

// Only tells the user the outcome; the list is not touched. Placeholders have no positive id and
// are ignored.
QCoro::Task<void> CommentSession::report(qint64 id) {
    if (id <= 0) co_return;
    QPointer<CommentSession> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    bool done = true;
    try {
        QCoro::Task<QJsonObject> reporting = service->reportComment(id);
        co_await std::move(reporting);
    } catch (...) {
        done = false;
    }
    if (!self || !m_view) co_return;
    if (done) {
        showAppToast(m_view, AppLang::t(QStringLiteral("Segnalazione inviata")));
    } else {
        showAppToast(m_view, AppLang::t(QStringLiteral("Segnalazione non riuscita")), ToastOptions::errorIf(true));
    }
}

// Refuses the author id that the viewer's own placeholders carry, as it stands for no real
// account. The list is not changed here, whatever the outcome.
QCoro::Task<void> CommentSession::block(QString userId) {
    if (userId.isEmpty() || userId == QLatin1StringView(comments::kOwnPlaceholderAuthor)) co_return;
    QPointer<CommentSession> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    bool done = true;
    try {
        QCoro::Task<http::HttpResponse> blocking = service->blockUser(userId);
        co_await std::move(blocking);
    } catch (...) {
        done = false;
    }
    if (!self || !m_view) co_return;
    if (done) {
        showAppToast(m_view, AppLang::t(QStringLiteral("Utente bloccato")));
    } else {
        showAppToast(m_view, AppLang::t(QStringLiteral("Operazione non riuscita")), ToastOptions::errorIf(true));
    }
}

// The text is copied even when the view is gone; only the toast needs it.
void CommentSession::copyText(const QJsonObject& comment) {
    QGuiApplication::clipboard()->setText(posts::text(comment, L1("content")));
    if (m_view) showAppToast(m_view, AppLang::t(QStringLiteral("Testo copiato")));
}
