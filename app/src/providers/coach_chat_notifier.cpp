/*
 * Runs one account's chat with the coach, keeping the conversation in device preferences and on
 * the server beside a list of the other threads. m_state is what listeners see and is replaced
 * through setState; m_tid names the server thread the visible messages are stored under. A turn
 * passes through send, chatBody, the POST, replyMessage or exchangeFailureText, then setState and
 * persist, which starts syncToServer without waiting for it. startNewChat and openArchivedChat
 * upload the current conversation before m_tid changes. The coroutines hold a shared_ptr to the
 * notifier, so one must own it before start is called.
 */
#include "providers/coach_chat_notifier.h"

#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/ordered_json.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/account_reset.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/api_client.h"
#include "services/sync_queue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <algorithm>

namespace {

const QString kChatPath = QStringLiteral("/api/coach/chat");
const QString kThreadsPath = QStringLiteral("/api/coach/chats");

// Ids can come from stored data or from the server, so the id is encoded as a path segment before
// it is joined to the URL.
QString threadPath(const QString& id) { return kThreadsPath + QLatin1Char('/') + http::encodePathSegment(id); }

QString fallbackTitle() { return AppLang::t(QStringLiteral("Conversazione")); }

// The text a failed exchange leaves in the conversation.
QString exchangeFailureText(std::exception_ptr error) {
    if (!error) return AppLang::t(QStringLiteral("Veyla non risponde al momento, riprova tra poco."));  // a reply that is not an object
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.response() && e.response()->data.isObject()) {
            const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
            const QString text = json::textOf(detail);
            if (!text.trimmed().isEmpty()) return AppLang::t(text);
        }
    } catch (...) {
    }
    return AppLang::t(QStringLiteral("Veyla non risponde al momento, riprova tra poco."));
}

// The request body, keys in their order.
QByteArray chatBody(const QString& message, const QList<CoachMessage>& history, const std::optional<QByteArray>& image,
                    const QString& mime) {
    QList<QByteArray> items;
    items.reserve(history.size());
    for (const CoachMessage& m : history)
        items.append(json::objectText({{QStringLiteral("role"), json::compact(m.role)}, {QStringLiteral("text"), json::compact(m.text)}}));
    QList<QPair<QString, QByteArray>> members{{QStringLiteral("message"), json::compact(message)},
                                              {QStringLiteral("history"), json::arrayText(items)}};
    if (image) {
        members.append({QStringLiteral("image_b64"), json::compact(QString::fromLatin1(image->toBase64()))});
        members.append({QStringLiteral("image_mime"), json::compact(mime)});
    }
    return json::objectText(members);
}

// A JSON body written with its keys in order.
http::Body jsonBody(const QByteArray& text) { return http::Body::fromRaw(text, "application/json"); }

// A thread of the device archive as uploaded: its messages exactly as stored.
QByteArray legacyThreadBody(const QString& title, const QJsonValue& msgs) {
    return json::objectText({{QStringLiteral("title"), json::compact(title)}, {QStringLiteral("messages"), json::compact(msgs)}});
}

// The coach's message of a reply body; none when the body is not an object.
std::optional<CoachMessage> replyMessage(const QJsonValue& body) {
    if (!body.isObject()) return std::nullopt;
    const QJsonObject reply = body.toObject();
    const QJsonValue text = reply.value(QLatin1String("reply"));
    QList<CoachAction> actions;
    const QJsonValue list = reply.value(QLatin1String("actions"));
    const QJsonValue single = reply.value(QLatin1String("action"));
    QJsonArray offered;
    // An "actions" array wins over a single "action", even when it is empty: a body with
    // "actions": [] and an "action" object yields no actions. The single object is wrapped in an
    // array so that both forms go through the same checks below.
    if (list.isArray()) offered = list.toArray();
    else if (single.isObject()) offered.append(single);
    for (const QJsonValue& a : std::as_const(offered)) {
        if (!a.isObject()) continue;
        // Nested past what a device copy can hold: refused here, the rest of the reply kept.
        if (!coach_store::actionKept(a.toObject())) {
            core::logLine(QStringLiteral("[Veyla] action left out: nested too deep"));
            continue;
        }
        actions.append(std::make_shared<QJsonObject>(a.toObject()));
    }
    // A missing or null "reply" still produces a message, so any actions that came with it stay
    // attached to something visible.
    const QString shown = text.isUndefined() || text.isNull() ? AppLang::t(QStringLiteral("Risposta vuota")) : json::textOf(text);
    return CoachMessage::model(shown, std::move(actions));
}

}  // namespace

CoachChatNotifier::CoachChatNotifier(QString uid, CoachChatDeps deps)
    : m_uid(std::move(uid)), m_deps(std::move(deps)), m_identity(QRandomGenerator::global()->bounded(1u, 1u << 30)) {}

CoachChatNotifier::~CoachChatNotifier() = default;

QString CoachChatNotifier::storageKey(const QString& uid) { return QStringLiteral("veyla_chat_v1_") + uid; }
QString CoachChatNotifier::archiveKey(const QString& uid) { return QStringLiteral("veyla_archive_v1_") + uid; }

// The new state is in place before the signal goes out, so a directly connected slot that reads
// the state sees the new value.
void CoachChatNotifier::setState(CoachChatState next) {
    m_state = std::move(next);
    Q_EMIT changed();
}

// Runs its work once; later calls return at the flag. It cannot be called from the constructor,
// because shared_from_this needs an existing shared_ptr owner.
void CoachChatNotifier::start() {
    if (m_started) return;
    m_started = true;
    // Comes before the archive is loaded because it may set m_tid, which publishServerArchive uses
    // to leave the open thread out of the list.
    restoreDeviceCopy();
    if (SyncQueue* queue = m_deps.queue.get()) {
        connect(queue, &SyncQueue::pendingCountChanged, this, [this] { reviewQueued(); });
        connect(queue, &SyncQueue::failedCountChanged, this, [this] { reviewQueued(); });
    }
    // What left (or was refused) while this conversation was not in memory.
    reviewQueued();
    // The notifier is passed as a parameter and not captured: parameters are copied into the
    // coroutine frame, whereas the captures of this temporary lambda would be gone after the first
    // suspension.
    [](std::shared_ptr<CoachChatNotifier> self) -> QCoro::Task<void> {
        try {
            co_await self->loadArchiveSummaries();
        } catch (...) {
        }
        // Reached after a failed load too, so whoever waits for restoreDone is not left waiting
        // when the server cannot be reached.
        self->m_restoreFinished = true;
        Q_EMIT self->restoreDone();
    }(shared_from_this());
}

void CoachChatNotifier::restoreDeviceCopy() {
    if (!m_deps.prefs) return;
    try {
        const std::optional<QString> stored = m_deps.prefs->getString(storageKey(m_uid));
        // Messages already in memory take precedence over the device copy.
        if (!stored || stored->isEmpty() || !m_state.messages.isEmpty()) return;
        const std::optional<QJsonValue> decoded = json::parse(stored->toUtf8());
        if (!decoded) return;
        QJsonObject conversation;
        if (decoded->isObject()) {
            conversation = decoded->toObject();
        } else {
            // A stored value that is not an object is taken as the bare message list, and the uid
            // is filled in from the key it was read under. For uid "u1", a stored [a, b] becomes
            // uid "u1" with msgs [a, b] and then passes the check below.
            conversation = QJsonObject{{"uid", m_uid}, {"msgs", *decoded}};
        }
        if (json::textOf(conversation.value(QLatin1String("uid"))) != m_uid) return;
        if (!m_tid) {
            const QJsonValue tid = conversation.value(QLatin1String("tid"));
            if (!tid.isUndefined() && !tid.isNull()) m_tid = json::textOf(tid);
        }
        const QJsonValue msgs = conversation.value(QLatin1String("msgs"));
        // A missing or null list gets through here and converts to an empty array, which ends at
        // the empty check below; a value of any other type is rejected at once.
        if (!msgs.isUndefined() && !msgs.isNull() && !msgs.isArray()) return;
        QList<CoachMessage> restored = coach_store::messagesFromJson(msgs.toArray());
        if (restored.isEmpty()) return;
        CoachChatState next = m_state;
        next.messages = std::move(restored);
        setState(std::move(next));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Veyla] stored conversation not read: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> CoachChatNotifier::loadArchiveSummaries() {
    auto self = shared_from_this();
    // Migration goes first so that threads it has just uploaded can already appear in the list
    // fetched next.
    co_await migrateLocalArchive();
    co_await publishServerArchive();
}

// Writes the device copy, or removes it when there is nothing to keep, then starts the upload.
// Failures are logged or swallowed, so callers learn nothing of them.
void CoachChatNotifier::persist() {
    const QString now = m_deps.currentUid ? m_deps.currentUid() : QString();
    // The account may have changed while a request was pending. If "u1" gets its answer after "u2"
    // has signed in, the conversation of "u1" is neither written nor uploaded.
    if (now != m_uid) return;
    try {
        const QList<CoachMessage> kept = coach_store::lastKept(m_state.messages);
        if (kept.isEmpty()) {
            m_deps.prefs->remove(storageKey(m_uid));
            return;
        }
        const QByteArray text = coach_store::conversationText(m_uid, m_tid, kept);
        // A copy the reader could not read back would lose the whole history at the next start: the last good one stays.
        if (!json::parse(text)) {
            core::logLine(QStringLiteral("[Veyla] conversation not stored: the copy would not read back"));
            return;
        }
        m_deps.prefs->setString(storageKey(m_uid), QString::fromUtf8(text));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Veyla] conversation not stored: ") + QString::fromUtf8(e.what()));
    }
    // A device write that threw still gets here, so the server can receive the conversation even
    // when the preferences could not. The empty and unreadable cases have returned earlier.
    [](std::shared_ptr<CoachChatNotifier> self) -> QCoro::Task<void> {
        try {
            co_await self->syncToServer();
        } catch (...) {
        }
    }(shared_from_this());
}

QString CoachChatNotifier::newThreadId() {
    // Two threads begun within one millisecond still get ids of their own.
    const qint64 now = m_deps.clock ? m_deps.clock->nowMs() : core::Clock::instance().nowMs();
    // Taking at least one more than the last value keeps ids distinct even if the clock stands
    // still or steps back. With 1000 used last, a clock at 1000 or at 990 both give 1001.
    const qint64 ms = std::max(now, m_lastThreadMs + 1);
    m_lastThreadMs = ms;
    return QString::number(ms) + QLatin1Char('-') + QString::number(m_identity);
}

// Uploads the kept messages as one whole thread and returns false when that fails, which callers
// use to decide whether the conversation may be left. Nothing to upload counts as success.
QCoro::Task<bool> CoachChatNotifier::syncToServer() {
    auto self = shared_from_this();
    const QList<CoachMessage> kept = coach_store::lastKept(m_state.messages);
    if (kept.isEmpty()) co_return true;
    // The id is assigned before the request and stays after a failure, so a later attempt writes
    // to the same thread path and does not begin a second one.
    if (!m_tid) m_tid = newThreadId();
    QString title = coach_store::titleOf(kept);
    if (title.isEmpty()) title = fallbackTitle();
    try {
        const http::Body body = jsonBody(coach_store::threadText(title, kept));
        co_await m_deps.api->put(threadPath(*m_tid), body);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<void> CoachChatNotifier::publishServerArchive() {
    auto self = shared_from_this();
    try {
        const http::HttpResponse r = co_await m_deps.api->get(kThreadsPath);
        if (!r.data.isObject()) co_return;
        const QJsonValue threads = r.data.toObject().value(QLatin1String("threads"));
        // A missing or null list counts as empty and clears the archive, while a value of the
        // wrong type leaves the present list alone.
        if (!threads.isUndefined() && !threads.isNull() && !threads.isArray()) co_return;
        QList<QJsonObject> summaries;
        for (const QJsonValue& t : threads.toArray()) {
            if (!t.isObject()) continue;
            const QJsonObject summary = t.toObject();
            // The open thread is already on screen as the conversation, so it is left out of the
            // list of others.
            if (m_tid && json::textOf(summary.value(QLatin1String("id"))) == *m_tid) continue;
            summaries.append(summary);
        }
        // Copied only after the response has arrived, so messages added during the wait are not
        // overwritten by an older state.
        CoachChatState next = m_state;
        next.archive = std::move(summaries);
        setState(std::move(next));
    } catch (...) {
        // The list keeps its last good value.
    }
}

// Uploads the threads kept under the device archive key and removes that key only after the last
// upload succeeded. If the second of three fails, the key remains and the next start sends all
// three again to the same paths.
QCoro::Task<void> CoachChatNotifier::migrateLocalArchive() {
    auto self = shared_from_this();
    const QString key = archiveKey(m_uid);
    std::optional<QString> stored;
    try {
        stored = m_deps.prefs->getString(key);
    } catch (...) {
        co_return;
    }
    if (!stored || stored->isEmpty()) co_return;
    const std::optional<QJsonValue> decoded = json::parse(stored->toUtf8());
    if (!decoded) co_return;  // kept: tried again at the next start
    const QJsonObject archive = decoded->toObject();
    // toObject gives an empty object for other JSON types, so the explicit type test is what
    // separates them. Readable data that is not an object, or carries another uid, is deleted,
    // unlike text that does not parse.
    if (!decoded->isObject() || json::textOf(archive.value(QLatin1String("uid"))) != m_uid) {
        try {
            m_deps.prefs->remove(key);
        } catch (...) {
        }
        co_return;
    }
    try {
        const QJsonValue threads = archive.value(QLatin1String("threads"));
        for (const QJsonValue& t : threads.toArray()) {
            if (!t.isObject()) continue;
            const QJsonObject thread = t.toObject();
            const QJsonValue idValue = thread.value(QLatin1String("id"));
            const QString id = json::textOf(idValue);
            // An entry without an id or a message array is passed over and does not hold back the
            // removal of the key afterwards.
            if (idValue.isUndefined() || idValue.isNull() || id.isEmpty() || !thread.value(QLatin1String("msgs")).isArray()) continue;
            const QJsonValue titleValue = thread.value(QLatin1String("title"));
            const QString title = titleValue.isUndefined() || titleValue.isNull() ? fallbackTitle() : json::textOf(titleValue);
            const QByteArray body = legacyThreadBody(title, thread.value(QLatin1String("msgs")));
            const http::Body upload = jsonBody(body);
            co_await m_deps.api->put(threadPath(id), upload);
        }
        m_deps.prefs->remove(key);
        core::logLine(QStringLiteral("[Veyla] device archive uploaded"));
    } catch (...) {
        // The key stays: the whole upload runs again at the next start.
    }
}

// The arguments are taken by value so that the coroutine frame owns them across the request.
QCoro::Task<void> CoachChatNotifier::send(QString text, std::optional<QByteArray> image, QString imageMime) {
    auto self = shared_from_this();
    const QString trimmed = text.trimmed();
    // Blank text is accepted when an image accompanies it. The sending flag is set before the
    // first suspension, so a second call made during the wait returns here.
    if ((trimmed.isEmpty() && !image) || m_state.sending) co_return;
    // What the coach reads: the conversation so far, as much of it as a restart keeps.
    const QList<CoachMessage> history = coach_store::lastKept(m_state.messages);
    {
        CoachChatState next = m_state;
        next.messages.append(CoachMessage::user(trimmed, image));
        next.sending = true;
        setState(std::move(next));
    }
    const QByteArray body = chatBody(trimmed, history, image, imageMime);
    std::optional<CoachMessage> answer;
    std::exception_ptr failure;
    try {
        const http::Body request = jsonBody(body);
        const http::HttpResponse r = co_await m_deps.api->post(kChatPath, request);
        answer = replyMessage(r.data);
    } catch (...) {
        failure = std::current_exception();
    }
    // No answer with a null failure means the reply body was not an object; with a failure set, an
    // exception ended the exchange. Either way a coach message is appended, so the user's message
    // does not stay without a response.
    if (!answer) {
        if (failure) core::logLine(QStringLiteral("[Veyla] no answer: ") + http::errorTextForLog(failure));
        answer = CoachMessage::model(exchangeFailureText(failure));
    }
    CoachChatState next = m_state;
    next.messages.append(std::move(*answer));
    // Both outcomes meet here, so a failed request also releases the flag and the next message can
    // be sent.
    next.sending = false;
    setState(std::move(next));
    persist();
}

QCoro::Task<bool> CoachChatNotifier::startNewChat() {
    auto self = shared_from_this();
    const bool saved = co_await syncToServer();
    // Stops before anything is changed, so the conversation and its thread id remain as they were
    // when the server could not store them.
    if (!saved) co_return false;
    // Has to follow the upload, which needs the old id or assigns one. With it cleared, the
    // refresh below no longer filters out the thread just saved, and it can appear in the list.
    m_tid.reset();
    setState(m_state.emptyChat());
    persist();
    co_await publishServerArchive();
    co_return true;
}

void CoachChatNotifier::clear() {
    // Copied before the reset because the deletion below still needs it. A conversation that never
    // received an id has no thread to delete.
    const std::optional<QString> thread = m_tid;
    m_tid.reset();
    setState(m_state.emptyChat());
    persist();
    if (!thread) return;
    [](std::shared_ptr<CoachChatNotifier> self, QString id) -> QCoro::Task<void> {
        try {
            co_await self->m_deps.api->del(threadPath(id));
        } catch (...) {
            co_return;  // no message, no retry
        }
        // Runs only after a successful deletion, so the refreshed list is requested once the
        // server has accepted it.
        co_await self->publishServerArchive();
    }(shared_from_this(), *thread);
}

// Downloads the wanted thread before touching the current one, so a failed or malformed response
// returns false with the conversation unchanged.
QCoro::Task<bool> CoachChatNotifier::openArchivedChat(QString threadId) {
    auto self = shared_from_this();
    QList<CoachMessage> loaded;
    try {
        const http::HttpResponse r = co_await m_deps.api->get(threadPath(threadId));
        if (!r.data.isObject()) co_return false;
        const QJsonValue messages = r.data.toObject().value(QLatin1String("messages"));
        if (!messages.isUndefined() && !messages.isNull() && !messages.isArray()) co_return false;
        loaded = coach_store::messagesFromJson(messages.toArray());
    } catch (...) {
        co_return false;
    }
    // The current messages must be uploaded while m_tid still names their own thread; after the
    // switch they would be written over the opened one.
    const bool saved = co_await syncToServer();
    if (!saved) co_return false;
    m_tid = threadId;
    CoachChatState next = m_state;
    next.messages = std::move(loaded);
    next.sending = false;
    setState(std::move(next));
    persist();
    co_await publishServerArchive();
    co_return true;
}

QCoro::Task<void> CoachChatNotifier::deleteArchivedChat(QString threadId) {
    auto self = shared_from_this();
    try {
        co_await m_deps.api->del(threadPath(threadId));
    } catch (...) {
    }
    // The list is fetched again whether or not the deletion succeeded, so it shows what the server
    // still holds.
    co_await publishServerArchive();
}

// --- the provider ------------------------------------------------------------------

const core::Provider<QString> coachUserIdProvider(
    [](core::Ref& ref) {
        const std::optional<User> user = ref.watch(currentUserProvider);
        return user && !user->id.isEmpty() ? user->id : QStringLiteral("anon");
    },
    {.name = "coachUserIdProvider"});

const core::Provider<std::shared_ptr<CoachChatNotifier>> coachChatProvider(
    [](core::Ref& ref) {
        const QString uid = ref.watch(coachUserIdProvider);
        // The callbacks below can outlive the container. QPointer turns null when it is destroyed,
        // and each callback then does nothing or returns an empty string.
        QPointer<core::ProviderContainer> container(&ref.container());
        CoachChatDeps deps;
        deps.api = ref.read(apiClientProvider);
        deps.prefs = ref.read(prefsProvider);
        deps.trainer = ref.read(trainerServiceProvider);
        deps.owner = ref.read(ownerServiceProvider);
        deps.client = ref.read(clientServiceProvider);
        deps.offline = ref.read(offlineMutationsProvider);
        deps.queue = ref.read(syncQueueProvider);
        deps.clock = &ref.clock();
        // Looked up at each call, not fixed here, so persist can compare the account of the moment
        // with the one the notifier was built for. The empty string of a vanished container
        // matches no uid and stops the write.
        deps.currentUid = [container]() -> QString { return container ? container->read(coachUserIdProvider) : QString(); };
        deps.currentRole = [container]() -> QString {
            if (!container) return {};
            const std::optional<User> user = container->read(currentUserProvider);
            return user ? user->role : QString();
        };
        deps.invalidate = [container](const core::ProviderBase& p) {
            if (container) container->invalidate(p);
        };
        deps.invalidateFamily = [container](const core::FamilyBase& f) {
            if (container) container->invalidate(f);
        };
        auto notifier = std::make_shared<CoachChatNotifier>(uid, std::move(deps));
        // Called once make_shared has returned, since start relies on shared_from_this.
        notifier->start();
        return notifier;
    },
    {.name = "coachChatProvider"});

namespace {
// An account change replaces the conversation's notifier.
const bool coachChatResetRegistered = (AccountReset::registerDataProvider(coachChatProvider), true);
}  // namespace
