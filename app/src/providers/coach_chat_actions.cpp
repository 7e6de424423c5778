// The coach's proposed actions: confirming one runs it against the backend
// and writes its outcome into the conversation; dismissing or finishing it
// elsewhere only changes its state. Every completed action is logged for the
// gym's audit (POST "/api/coach/actions").

#include "providers/coach_chat_notifier.h"

#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/community_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/trainer_data_providers.h"
#include "services/api_client.h"
#include "services/client_service.h"
#include "services/offline_mutations.h"
#include "services/owner_service.h"
#include "services/sync_queue.h"
#include "services/trainer_service.h"

#include <QJsonArray>
#include <stdexcept>

namespace {

// Root of the lesson requests in runKind: a POST here schedules, a PATCH on "/<id>" moves, and a
// POST on "/<id>/cancel" cancels.
const QString kLessonsPath = QStringLiteral("/api/schedule/lessons");

// The colon keeps index pairs apart: message 1, action 12 gives "1:12" and message 11, action 2
// gives "11:2", where bare digits would both read "112".
QString busyKey(int messageIndex, int actionIndex) {
    return QString::number(messageIndex) + QLatin1Char(':') + QString::number(actionIndex);
}

using coach_json::has;
using coach_json::textAt;

// Keeps an absent field apart from a present one, so callers can leave it out of a request or
// choose a fallback instead of sending an empty text.
std::optional<QString> coachOptText(const QJsonObject& o, const char* key) {
    if (!has(o, key)) return std::nullopt;
    return textAt(o, key);
}

// An object the kind needs: a missing or malformed one fails the confirmation.
QJsonObject requiredObject(const QJsonObject& action, const char* key) {
    // The exception ends runKind before its request goes out; confirmAction catches it, the
    // conversation gets the general failure text and the action stays pending.
    const QJsonValue v = action.value(QLatin1String(key));
    if (!v.isObject()) throw std::runtime_error(std::string("the action has no ") + key + " object");
    return v.toObject();
}

// The objects of a list the kind walks: absent gives none, anything but a list fails.
QList<QJsonObject> objectList(const QJsonObject& action, const char* key) {
    const QJsonValue v = action.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) throw std::runtime_error(std::string("the action's ") + key + " is not a list");
    QList<QJsonObject> out;
    // Items that are not objects are skipped without an error: a list of two objects and a number
    // gives two entries.
    for (const QJsonValue& item : v.toArray())
        if (item.isObject()) out.append(item.toObject());
    return out;
}

// The text a failed confirmation leaves in the conversation.
QString confirmFailureText(std::exception_ptr error) {
    // Rethrowing is the way to sort an exception_ptr by type. Whatever is not an HTTP error with a
    // usable "detail" falls through both handlers to the general text at the end, so the caller
    // always has something to show.
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        // An HTTP error may carry no response, and a response may hold something other than an
        // object; both cases end in the general text.
        if (e.response() && e.response()->data.isObject()) {
            const QString detail = json::textOf(e.response()->data.toObject().value(QLatin1String("detail")));
            // This one code has its own explanation, telling the user where to verify the address.
            // Any other non-empty detail is shown as received after the translated lead.
            if (detail == QLatin1String("email_not_verified"))
                return QStringLiteral("Il tuo account non ha l'email verificata: serve per inviare messaggi. "
                                      "Verificala da Impostazioni → Account.");
            if (!detail.isEmpty()) return AppLang::tArgs(QStringLiteral("Operazione non riuscita: {d}"), {{"d", detail}});
        }
    } catch (...) {
    }
    return AppLang::t(QStringLiteral("Operazione non riuscita — riprova tra poco."));
}

// The audit summary of a completed action; empty for a kind that is not logged.
QString auditSummary(const QString& kind, const QJsonObject& a, const std::optional<qsizetype>& count) {
    // "title" wins over "workout_title". With only "workout_title" set to A and a count of 3,
    // assign_workout reads: Scheda "A" assegnata a 3 clienti.
    const std::optional<QString> title = has(a, "title") ? coachOptText(a, "title") : coachOptText(a, "workout_title");
    const QString t = title ? *title : AppLang::t(QStringLiteral("senza titolo"));
    // A missing count is written as 0 in the texts that use {n}.
    const QString n = QString::number(count.value_or(0));
    if (kind == QLatin1String("send_message")) {
        const std::optional<QString> client = coachOptText(a, "client_name");
        return AppLang::tArgs(QStringLiteral("Messaggio inviato a {n}"),
                              {{"n", client ? *client : AppLang::t(QStringLiteral("un cliente"))}});
    }
    if (kind == QLatin1String("send_bulk_message")) return AppLang::tArgs(QStringLiteral("Messaggio inviato a {n} destinatari"), {{"n", n}});
    if (kind == QLatin1String("create_workout")) return AppLang::tArgs(QStringLiteral("Scheda \"{t}\" creata"), {{"t", t}});
    if (kind == QLatin1String("assign_workout"))
        return AppLang::tArgs(QStringLiteral("Scheda \"{t}\" assegnata a {n} clienti"), {{"t", t}, {"n", n}});
    if (kind == QLatin1String("create_post")) return AppLang::t(QStringLiteral("Post pubblicato nella community"));
    if (kind == QLatin1String("create_offer")) return AppLang::tArgs(QStringLiteral("Offerta \"{t}\" creata"), {{"t", t}});
    if (kind == QLatin1String("schedule_lesson")) {
        // The date brings its own leading " il ", so the sentence closes cleanly without one:
        // "Lezione programmata il 2025-03-07" or just "Lezione programmata".
        const QString on = has(a, "date") ? AppLang::tArgs(QStringLiteral(" il {x}"), {{"x", textAt(a, "date")}}) : QString();
        return AppLang::tArgs(QStringLiteral("Lezione programmata{d}"), {{"d", on}});
    }
    if (kind == QLatin1String("move_lesson")) return AppLang::t(QStringLiteral("Lezione spostata"));
    if (kind == QLatin1String("cancel_lesson")) return AppLang::t(QStringLiteral("Lezione annullata"));
    if (kind == QLatin1String("toggle_automation")) return AppLang::t(QStringLiteral("Automazione attivata/disattivata"));
    if (kind == QLatin1String("create_automation")) return AppLang::tArgs(QStringLiteral("Automazione \"{t}\" creata"), {{"t", t}});
    return {};
}

// Where a queued action keeps the keys of its messages still in the offline
// queue, and how many of them arrived at once (for the audit).
const QString kCoachQueuedKeys = QStringLiteral("_queued");
const QString kCoachReachedAtOnce = QStringLiteral("_reached");

// The injected clock comes first; a null one falls back to the process-wide clock. The time goes
// into the pending ids of outgoing messages.
qint64 coachNowMs(const core::Clock* clock) {
    return clock ? clock->nowMs() : core::Clock::instance().nowMs();
}

// Request bodies are built outside the coroutine below (GCC 12 cannot
// compile braced lists of literals inside a coroutine body).
QStringList oneId(const QString& id) { return QStringList{id}; }

QJsonObject folderBody(const QString& name) { return QJsonObject{{"name", name}}; }

QJsonObject assignBody(const QString& workoutId, const QString& clientId, const QString& date) {
    return QJsonObject{{"workout_id", workoutId}, {"client_id", clientId}, {"date", date}};
}

// "trainer_id" is sent only when the action names a trainer, so the server can tell no choice from
// an empty one.
QJsonObject lessonBody(const QJsonObject& a) {
    QJsonObject body{{"course_id", textAt(a, "course_id")}, {"date", textAt(a, "date")}, {"time", textAt(a, "time")}};
    if (has(a, "trainer_id")) body.insert(QStringLiteral("trainer_id"), textAt(a, "trainer_id"));
    return body;
}

QJsonObject moveBody(const QJsonObject& a) {
    // Only a JSON true asks for notifications; a missing value, the text "true" or the number 1
    // all give false.
    const QJsonValue notify = a.value(QLatin1String("notify"));
    return QJsonObject{{"date", textAt(a, "to_date")}, {"time", textAt(a, "to_time")},
                       {"notify", notify.isBool() && notify.toBool()}};
}

// Without a scope the cancellation is limited to "single", the narrow choice when the action does
// not say.
QJsonObject cancelBody(const QJsonObject& a) {
    return QJsonObject{{"scope", has(a, "scope") ? textAt(a, "scope") : QStringLiteral("single")}};
}

}  // namespace

// True from the moment confirmAction marks the action until its run has ended, whether it
// succeeded or failed.
bool CoachChatNotifier::actionBusy(int messageIndex, int actionIndex) const {
    return m_busy.contains(busyKey(messageIndex, actionIndex));
}

// Changes a copy of the state and hands it to setState, then persists. Indices that no longer
// point at an action are ignored, since the caller may hold positions from an earlier list.
void CoachChatNotifier::setActionState(int messageIndex, int actionIndex, const QString& state) {
    if (messageIndex < 0 || messageIndex >= m_state.messages.size() || actionIndex < 0) return;
    if (actionIndex >= m_state.messages.at(messageIndex).actions.size()) return;
    CoachChatState next = m_state;
    CoachMessage& m = next.messages[messageIndex];
    // A message read without a state per action gets them now, so the change lands.
    while (m.actionStates.size() < m.actions.size()) m.actionStates.append(coach_state::pending);
    m = m.withActionState(actionIndex, state);
    setState(std::move(next));
    persist();
}

void CoachChatNotifier::dismissAction(int messageIndex, int actionIndex) {
    setActionState(messageIndex, actionIndex, coach_state::dismissed);
}

// The action leaves the pending state, so a later confirmAction on it returns early instead of
// running it a second time.
void CoachChatNotifier::markActionDone(int messageIndex, int actionIndex) {
    setActionState(messageIndex, actionIndex, coach_state::sent);
}

// The callback is optional: without one, a finished action simply refreshes nothing.
void CoachChatNotifier::invalidateOne(const core::ProviderBase& provider) {
    if (m_deps.invalidate) m_deps.invalidate(provider);
}

void CoachChatNotifier::invalidateAll(const core::FamilyBase& family) {
    if (m_deps.invalidateFamily) m_deps.invalidateFamily(family);
}

// Checks the action, marks it busy, runs it through runKind and then writes the outcome into
// whatever the state is by then. Exceptions from runKind become a text in the conversation, so
// none of them reaches the caller.
QCoro::Task<void> CoachChatNotifier::confirmAction(int messageIndex, int actionIndex, QString overrideTitle,
                                                   QString overwriteWorkoutId) {
    // Holds the notifier alive across the co_await below, even if its last outside owner lets go
    // meanwhile.
    auto self = shared_from_this();
    const QString key = busyKey(messageIndex, actionIndex);
    if (m_busy.contains(key)) co_return;
    if (messageIndex < 0 || messageIndex >= m_state.messages.size() || actionIndex < 0) co_return;
    const CoachMessage& message = m_state.messages.at(messageIndex);
    // Only a pending action runs: one that was sent, queued, refused or dismissed is not repeated.
    if (actionIndex >= message.actions.size() || message.stateAt(actionIndex) != coach_state::pending) co_return;
    // The handle is copied because the reference to the message must not be used after the
    // co_await: m_state may have been replaced by then.
    const CoachAction action = message.actions.at(actionIndex);
    // What the coach proposes runs only within the rights of the user's role.
    const QString role = m_deps.currentRole ? m_deps.currentRole() : QString();
    // Stands before the busy mark, so a refused action leaves no mark behind. Without a role
    // callback the check receives an empty role.
    if (!coach_actions::allowedFor(role, textAt(*action, "type"))) {
        core::logLine(QStringLiteral("[Veyla] action outside the role refused: ") + textAt(*action, "type"));
        co_return;
    }
    // Set before the first suspension, so a second confirmation arriving while the request is
    // under way returns at the check above.
    m_busy.insert(key);

    KindOutcome outcome;
    try {
        outcome = co_await runKind(action, overrideTitle, overwriteWorkoutId);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        core::logLine(QStringLiteral("[Veyla] action not done: ") + http::errorTextForLog(error));
        // With sent false the action keeps its pending state, and the user can confirm it again.
        outcome = KindOutcome{false, confirmFailureText(error)};
    }
    // Reached on success and on failure alike, because the catch above lets nothing through. A
    // path that skipped it would leave the action busy for the rest of the notifier's life.
    m_busy.remove(key);
    // Messages left in the offline queue are audited once they left (reviewQueued).
    const bool queued = outcome.sent && !outcome.queuedKeys.isEmpty();
    // Runs detached: the outcome appears without waiting for the audit request.
    if (outcome.sent && !queued) platform::runDetached(logAction(action, outcome.reached));

    // Copied only now, after the await, so messages added while the action ran are kept.
    CoachChatState next = m_state;
    // The list may have been cleared or replaced during the await. The position must still exist
    // and still hold this very action, or the new state would land on a different one.
    if (outcome.sent && messageIndex < next.messages.size() && actionIndex < next.messages.at(messageIndex).actions.size() &&
        next.messages.at(messageIndex).actions.at(actionIndex) == action) {
        CoachMessage& m = next.messages[messageIndex];
        while (m.actionStates.size() < m.actions.size()) m.actionStates.append(coach_state::pending);
        if (queued) {
            // The keys are written into the action itself, where reviewQueued looks for them on
            // later passes. The count of messages delivered at once sits beside them, with a
            // missing one stored as 0.
            action->insert(kCoachQueuedKeys, QJsonArray::fromStringList(outcome.queuedKeys));
            action->insert(kCoachReachedAtOnce, double(outcome.reached.value_or(0)));
        }
        m = m.withActionState(actionIndex, queued ? coach_state::queued : coach_state::sent);
    }
    // The text is separate from success: a partly delivered bulk message is both marked sent and
    // explained here, while a plain success adds nothing.
    if (!outcome.text.isEmpty()) next.messages.append(CoachMessage::model(outcome.text));
    setState(std::move(next));
    persist();
    // A message may have left while the confirmation was being written.
    if (queued) reviewQueued();
}

// Settles queued actions whose messages have all left the offline queue. It works on a copy of the
// state and collects what to log and to say, then publishes everything in one update. Calling it
// again is harmless, since a settled action is no longer in the queued state.
void CoachChatNotifier::reviewQueued() {
    if (!m_deps.queue) return;
    if (m_deps.currentUid && m_deps.currentUid() != m_uid) return;  // the queue answers for the account signed in now
    CoachChatState next = m_state;
    QList<CoachAction> done;
    QList<qsizetype> doneReached;
    QStringList refusals;
    bool changed = false;
    for (CoachMessage& m : next.messages) {
        for (qsizetype i = 0; i < m.actions.size(); ++i) {
            if (m.stateAt(i) != coach_state::queued) continue;
            const CoachAction& action = m.actions.at(i);
            qsizetype waiting = 0, left = 0, refused = 0;
            // Each key is one message. A key the queue no longer knows counts as delivered, a
            // rejected one as refused.
            for (const QJsonValue& k : action->value(kCoachQueuedKeys).toArray()) {
                switch (m_deps.queue->keyState(k.toString())) {
                case SyncQueue::KeyState::waiting: ++waiting; break;
                case SyncQueue::KeyState::rejected: ++refused; break;
                case SyncQueue::KeyState::gone: ++left; break;
                }
            }
            // One waiting message postpones the whole action, so it is settled and audited once,
            // with its final count.
            if (waiting > 0) continue;
            // Example: 2 messages arrived at once and 3 were queued, of which 2 have left and 1
            // was rejected. That gives 2 + 2 = 4 reached, the state sent, an audit count of 4 and
            // a note about 1 refusal.
            const qsizetype reached = json::clampToInt64(action->value(kCoachReachedAtOnce).toDouble(0), 0) + left;
            // Both notes have served their purpose once the count is known, so they leave the
            // action before it is saved again.
            action->remove(kCoachQueuedKeys);
            action->remove(kCoachReachedAtOnce);
            // One delivered message is enough for sent; refused means that none arrived.
            m = m.withActionState(i, reached > 0 ? coach_state::sent : coach_state::refused);
            changed = true;
            if (reached > 0) {
                done << action;
                doneReached << reached;
            }
            // The note is for mixed results only. When nothing arrived, the refused state already
            // tells it.
            if (refused > 0 && reached > 0)
                refusals << AppLang::tArgs(QStringLiteral("{n} dei messaggi in coda non sono stati accettati dal server."),
                                           {{"n", QString::number(refused)}});
        }
    }
    // Passes that settle nothing cause no state change and no write.
    if (!changed) return;
    for (const QString& text : refusals) next.messages.append(CoachMessage::model(text));
    setState(std::move(next));
    persist();
    // done and doneReached are filled in step, so index i names an action and its own count. The
    // logging comes after persist, so the settled state does not depend on the audit request.
    for (qsizetype i = 0; i < done.size(); ++i) platform::runDetached(logAction(done.at(i), doneReached.at(i)));
}

// Runs one action by its "type" and reports whether it was sent, a text for the conversation, the
// number reached and the keys left in the queue. Failures leave as exceptions for confirmAction to
// word, except in the bulk message, which counts its own. The parameters are taken by value
// because the coroutine suspends.
QCoro::Task<CoachChatNotifier::KindOutcome> CoachChatNotifier::runKind(CoachAction actionPtr, QString overrideTitle,
                                                                        QString overwriteWorkoutId) {
    auto self = shared_from_this();
    // A snapshot: the later steps of a kind read the same values as the first, even if the
    // action's object changes during an await.
    const QJsonObject a = *actionPtr;
    const QString kind = textAt(a, "type");

    if (kind == QLatin1String("send_message")) {
        if (!has(a, "client_id") || textAt(a, "client_id").isEmpty()) throw std::runtime_error("the message has no client");
        const QString content = textAt(a, "text");
        const QString receiver = textAt(a, "client_id");
        // The key is known before the send, so a copy left in the queue can be followed.
        OfflineMessageOptions options;
        options.pendingId = OfflineMutations::newPendingMessageId(coachNowMs(m_deps.clock));
        const std::optional<QJsonObject> reply = co_await m_deps.offline->sendMessage(content, receiver, options);
        // No reply means the message went to the offline queue: the outcome counts as sent with 0
        // reached, and its key lets reviewQueued follow it.
        if (!reply) co_return KindOutcome{true, {}, 0, oneId(*options.pendingId)};
        // Delivered at once. No count is given, as the summary for a single message names the
        // client instead.
        co_return KindOutcome{true, {}};
    }
    if (kind == QLatin1String("send_bulk_message")) {
        // At most 20 recipients are tried: of a list of 25 the last five are left out, and the
        // counts below speak of 20.
        const QList<QJsonObject> recipients = objectList(a, "recipients").mid(0, 20);
        const QString text = textAt(a, "text");
        int failed = 0;
        QStringList queued;
        for (const QJsonObject& r : recipients) {
            // The try block sits inside the loop, so one failed recipient does not keep the others
            // from being messaged.
            try {
                const QString receiver = textAt(r, "id");
                if (receiver.isEmpty()) throw std::runtime_error("a recipient without id");
                OfflineMessageOptions options;
                options.pendingId = OfflineMutations::newPendingMessageId(coachNowMs(m_deps.clock));
                const std::optional<QJsonObject> reply = co_await m_deps.offline->sendMessage(text, receiver, options);
                if (!reply) queued << *options.pendingId;
            } catch (...) {
                ++failed;
            }
        }
        const qsizetype tried = recipients.size();
        // Reporting sent as false keeps the action pending, so the whole message can be confirmed
        // again; nobody has received it yet.
        if (tried > 0 && failed == tried) {
            const QString none = QStringLiteral("Invio non riuscito — nessun messaggio consegnato, riprova tra poco.");
            co_return KindOutcome{false, none};
        }
        // The audit counts those actually messaged, not the whole list (nor
        // those still waiting in the queue).
        const qsizetype delivered = tried - failed - queued.size();
        if (failed == 0) co_return KindOutcome{true, {}, delivered, queued};
        const QString partial = QStringLiteral("Inviato a ") + QString::number(tried - failed) + QStringLiteral(" su ") +
                                QString::number(tried) + QStringLiteral(" destinatari — per gli altri riprova più tardi.");
        co_return KindOutcome{true, partial, delivered, queued};
    }
    if (kind == QLatin1String("create_workout")) {
        QJsonObject body = requiredObject(a, "workout");
        // A blank title from the user leaves the proposed one in place; any other replaces it,
        // trimmed.
        if (!overrideTitle.trimmed().isEmpty()) body.insert(QStringLiteral("title"), overrideTitle.trimmed());
        std::optional<QString> workoutId;
        // The overwrite id decides between updating an existing workout and creating one. Only
        // creation has to read the id from the reply, and that may be missing.
        if (!overwriteWorkoutId.isEmpty()) {
            co_await m_deps.trainer->updateWorkout(overwriteWorkoutId, body);
            workoutId = overwriteWorkoutId;
        } else {
            const QJsonObject created = co_await m_deps.trainer->createWorkout(body);
            workoutId = coachOptText(created, "id");
        }
        const QString folder = textAt(a, "folder_name");
        // Filing needs both a folder name and a workout id; without either the workout is kept and
        // no folder is touched.
        if (!folder.isEmpty() && workoutId) {
            std::optional<QString> folderId;
            const QList<QJsonObject> folders = co_await m_deps.trainer->getWorkoutFolders();
            for (const QJsonObject& f : folders) {
                // Matching ignores case and stops at the first hit, so "forza" reuses a folder
                // called "Forza" instead of making a second one.
                if (has(f, "name") && textAt(f, "name").compare(folder, Qt::CaseInsensitive) == 0) {
                    folderId = textAt(f, "id");
                    break;
                }
            }
            if (!folderId) {
                const QJsonObject made = co_await m_deps.trainer->createWorkoutFolder(folderBody(folder));
                folderId = coachOptText(made, "id");
            }
            if (folderId) co_await m_deps.trainer->setWorkoutFolders(*workoutId, oneId(*folderId));
        }
        // Invalidated after the writes have finished, so a reload sees the new workout and its
        // folder.
        invalidateOne(trainerDataProvider);
        invalidateOne(workoutFoldersProvider);
        co_return KindOutcome{true, {}};
    }
    if (kind == QLatin1String("assign_workout")) {
        const QList<QJsonObject> clients = objectList(a, "clients");
        const core::Clock& clock = m_deps.clock ? *m_deps.clock : core::Clock::instance();
        // Taken once before the loop, so all clients get the same day even if midnight passes
        // between two requests.
        const QString today = clock.now().date().toString(QStringLiteral("yyyy-MM-dd"));
        for (const QJsonObject& c : clients) {
            const QJsonObject body = assignBody(textAt(a, "workout_id"), textAt(c, "id"), today);
            co_await m_deps.trainer->assignWorkout(body);
        }
        invalidateOne(trainerDataProvider);
        co_return KindOutcome{true, {}};
    }
    if (kind == QLatin1String("create_post")) {
        std::optional<QString> content = coachOptText(a, "content");
        // An empty content is treated as none at all, so the post is created without a text rather
        // than with an empty one.
        if (content && content->isEmpty()) content.reset();
        ClientService::CommunityPostOptions options;
        options.eventTitle = coachOptText(a, "event_title");
        options.eventDate = coachOptText(a, "event_date");
        options.eventTime = coachOptText(a, "event_time");
        options.eventLocation = coachOptText(a, "event_location");
        // An action that names no post type makes a "text" post.
        const QString postType = coachOptText(a, "post_type").value_or(QStringLiteral("text"));
        co_await m_deps.client->createCommunityPost(content, postType, options);
        invalidateAll(communityFeedProvider);
        co_return KindOutcome{true, {}};
    }
    if (kind == QLatin1String("create_offer")) {
        const QJsonObject offer = requiredObject(a, "offer_data");
        co_await m_deps.owner->createOffer(offer);
        // A new offer can show in three places, the owner's dashboard, the pinned showcases and
        // the community feeds. The last two are families, so every gym's or feed's member is
        // renewed.
        invalidateOne(ownerDashboardBundleProvider);
        invalidateAll(pinnedShowcaseProvider);
        invalidateAll(communityFeedProvider);
        co_return KindOutcome{true, {}};
    }
    if (kind == QLatin1String("schedule_lesson")) {
        const QJsonObject body = lessonBody(a);
        co_await m_deps.api->post(kLessonsPath, body);
        // Lessons appear in the owner's facilities and in the trainers' course bundles, so the
        // three lesson kinds refresh both, and only once the server has accepted the change.
        invalidateOne(ownerFacilitiesBundleProvider);
        invalidateAll(trainerCorsiBundleProvider);
        co_return KindOutcome{true, {}};
    }
    if (kind == QLatin1String("move_lesson")) {
        const QJsonObject body = moveBody(a);
        // The lesson id comes from the proposed action, so it is encoded as a path segment before
        // it is joined to the path.
        const QString path = kLessonsPath + QLatin1Char('/') + http::encodePathSegment(textAt(a, "lesson_id"));
        co_await m_deps.api->patch(path, body);
        invalidateOne(ownerFacilitiesBundleProvider);
        invalidateAll(trainerCorsiBundleProvider);
        co_return KindOutcome{true, {}};
    }
    if (kind == QLatin1String("cancel_lesson")) {
        const QJsonObject body = cancelBody(a);
        const QString path = kLessonsPath + QLatin1Char('/') + http::encodePathSegment(textAt(a, "lesson_id")) +
                             QStringLiteral("/cancel");
        co_await m_deps.api->post(path, body);
        invalidateOne(ownerFacilitiesBundleProvider);
        invalidateAll(trainerCorsiBundleProvider);
        co_return KindOutcome{true, {}};
    }
    if (kind == QLatin1String("toggle_automation")) {
        const QJsonValue enable = a.value(QLatin1String("enable"));
        const QString templateId = textAt(a, "template_id");
        // As with "notify" above, only a JSON true switches the automation on; a missing or
        // differently typed value switches it off.
        co_await m_deps.owner->setAutomatedMessageEnabled(templateId, enable.isBool() && enable.toBool());
        invalidateOne(ownerDashboardBundleProvider);
        co_return KindOutcome{true, {}};
    }
    if (kind == QLatin1String("create_automation")) {
        // Fetched before the request, so a proposal without its template object fails without
        // sending anything.
        const QJsonObject automation = requiredObject(a, "template_data");
        co_await m_deps.owner->createAutomatedMessage(automation);
        invalidateOne(ownerDashboardBundleProvider);
        co_return KindOutcome{true, {}};
    }
    // Any other kind (the three the chat screen handles itself included) does nothing.
    co_return KindOutcome{};
}

// Posts the audit record of a completed action. Callers start it detached, so it holds the
// notifier itself and lets no request error out.
QCoro::Task<void> CoachChatNotifier::logAction(CoachAction actionPtr, std::optional<qsizetype> reached) {
    auto self = shared_from_this();
    const QJsonObject a = *actionPtr;
    const QString kind = textAt(a, "type");
    if (kind.isEmpty()) co_return;
    // The number really reached takes precedence over the size of the proposed list: a bulk
    // message to 10 recipients that reached 5 is logged with a count of 5.
    std::optional<qsizetype> count = reached;
    if (count) {
        // What the action actually reached.
    } else if (a.value(QLatin1String("clients")).isArray()) {
        count = a.value(QLatin1String("clients")).toArray().size();
    } else if (a.value(QLatin1String("recipients")).isArray()) {
        count = a.value(QLatin1String("recipients")).toArray().size();
    }
    const QString summary = auditSummary(kind, a, count);
    // auditSummary doubles as the list of audited kinds: a new kind in runKind is not logged until
    // it has a sentence there.
    if (summary.isEmpty()) co_return;
    QJsonObject body{{"action_type", kind}, {"summary", summary}};
    // Only actions that carry a workout id name a target; the other kinds are described by type
    // and summary alone.
    if (has(a, "workout_id")) {
        body.insert(QStringLiteral("target_kind"), QStringLiteral("workout"));
        body.insert(QStringLiteral("target_id"), textAt(a, "workout_id"));
    }
    // Left out when there is neither a reached number nor a list to count, as for a post, so no
    // count is not confused with 0.
    if (count) body.insert(QStringLiteral("target_count"), double(*count));
    try {
        const QString path = QStringLiteral("/api/coach/actions");
        co_await m_deps.api->post(path, body);
    } catch (...) {
        // Silent: an audit record that did not arrive changes nothing.
    }
}
