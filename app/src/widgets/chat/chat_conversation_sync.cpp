// How an open conversation keeps its list current: the first paint, the
// server refresh and its merge, the live feeds (websocket frames and the
// realtime channel), receipts and the other live events, the queue's
// deliveries, the conversation lookup and what reaches the local store.

#include "widgets/chat/chat_conversation.h"

#include "core/event_turn.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "platform/hosted_db.h"
#include "providers/chat_memory.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "providers/unread_counters.h"
#include "providers/websocket_providers.h"
#include "services/client_service.h"
#include "services/local_db.h"
#include "services/local_notification_service.h"
#include "services/open_chats.h"
#include "services/websocket_service.h"
#include "utils/chat_texts.h"
#include "utils/reply_details.h"
#include "utils/server_time.h"
#include "widgets/chat_sheet_parts.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace {

QString chatFrameText(const QJsonObject& m, const char* key) { return json::textOf(m.value(QLatin1String(key))); }

// Takes the time from the container's clock, not from the system directly, and writes it in UTC
// with milliseconds: 0 ms becomes 1970-01-01T00:00:00.000Z.
QString nowIso(const core::Clock& clock) {
    return QDateTime::fromMSecsSinceEpoch(clock.nowMs(), Qt::UTC).toString(Qt::ISODateWithMs);
}

// A store write nobody waits for; a failure is only logged.
void writeDetached(QCoro::Task<void> task) { platform::runDetached(std::move(task)); }

}  // namespace

// --- first paint and refresh ---------------------------------------------------------------

QCoro::Task<void> ChatConversationView::load() {
    // The QPointer turns null when the widget is destroyed, so after a suspension it must be
    // tested before any member is touched.
    QPointer<ChatConversationView> self(this);
    // With no conversation id there is nothing to read or request: the view counts as loaded with
    // whatever it lists, and resolveConversationMeta() calls load() again once an id is adopted.
    if (m_convId.isEmpty()) {
        m_loading = false;
        m_loadedOnce = true;
        listChanged();
        co_return;
    }
    const QString id = m_convId;
    LocalDb* db = m_container.read(localDbProvider);
    // The newest stored messages only: the older ones are read when the list reaches them.
    LocalDb::MessagePage local = db ? db->getMessagePage(id, kStoreWindow) : LocalDb::MessagePage();
    const auto memory = m_container.read(chatMemoryProvider);
    // The copy kept in memory is a fallback: it is listed only when the store's page comes back
    // empty.
    const chat_thread::Messages cached = memory ? memory->cachedMessages(id) : chat_thread::Messages();
    // Recorded edits belong to the list being replaced. A new load starts with an empty record,
    // which applyLiveEdit() fills while older rows remain unread in the store.
    m_liveEdits.clear();
    // The cursor is kept only when the store supplied rows. If the list comes from memory it stays
    // empty, and loadOlderFromStore() then returns at once.
    m_storeCursor = local.messages.isEmpty() ? QString() : local.older;
    if (!local.messages.isEmpty() || !cached.isEmpty()) {
        m_messages = !local.messages.isEmpty() ? std::move(local.messages) : cached;
        // m_loadedOnce is deliberately not set in this branch: refreshFromServer() reads it to
        // tell a first fill from rows that arrive later.
        m_loading = false;
        markInterruptedUploads();
        listChanged();
        scrollToBottom();
    } else {
        m_loading = false;
        rebuildMessageArea();
    }
    // The server is asked on the next turn of the event loop: the stored
    // rows reach the screen before the requests are put together.
    co_await core::nextEventTurn();
    // The view may have been destroyed or closed while this coroutine was suspended; in both cases
    // no request is started.
    if (!self || m_closed) co_return;
    markReadDetached();
    co_await refreshFromServer(true);
}

// With an empty untilId this reads one store page. With an id it goes on page by page until that
// row turns up or the store runs out, then puts everything in front of the list with a single
// listChanged(). A row on the third page therefore costs three reads and one rebuild.
void ChatConversationView::loadOlderFromStore(const QString& untilId) {
    LocalDb* db = m_container.read(localDbProvider);
    // Without a store, or once closed, the cursor is dropped, so this call and later ones find
    // nothing left to page.
    if (!db || m_closed) m_storeCursor.clear();
    if (m_storeCursor.isEmpty()) return;
    // The ids already on the list are collected once, before paging, so a stored row that is
    // listed already is not added a second time.
    QSet<QString> listed;
    listed.reserve(m_messages.size());
    for (const QJsonObject& m : std::as_const(m_messages)) listed.insert(chat_thread::idOf(m));
    chat_thread::Messages older;
    while (!m_storeCursor.isEmpty()) {
        LocalDb::MessagePage page = db->getMessagePage(m_convId, kStorePage, m_storeCursor);
        // The cursor advances on every page, even one whose rows are all listed already; it is
        // what moves the loop on and finally ends it.
        m_storeCursor = page.older;
        chat_thread::Messages fresh;
        for (QJsonObject& m : page.messages)
            if (!listed.contains(chat_thread::idOf(m))) fresh.append(std::move(m));
        // What the live feeds changed since the open holds for these rows too.
        for (const auto& edit : m_liveEdits) edit(fresh);
        // Only rows new to the list are searched for the target, after the live edits have been
        // applied to them.
        const bool found = !untilId.isEmpty() && chat_thread::indexOfId(fresh, untilId) >= 0;
        // Pages come newest first, so each one goes in front of those read before it: if the first
        // holds rows 41 to 60 and the second 21 to 40, the result runs from 21 to 60.
        older = fresh + older;
        if (untilId.isEmpty() || found) break;
    }
    // With the store read to its end, no later page can need these edits replayed, so the record
    // is released.
    if (m_storeCursor.isEmpty()) m_liveEdits.clear();
    if (older.isEmpty()) return;
    m_messages = older + m_messages;
    listChanged();
}

// Applies an edit to the listed rows and, while the store still has older ones, keeps it for
// loadOlderFromStore() to replay on them. An edit may thus run again long after its frame was
// handled, so it must capture what it needs by value. The result speaks only for the rows listed
// now.
bool ChatConversationView::applyLiveEdit(std::function<bool(chat_thread::Messages&)> edit) {
    const bool changed = edit(m_messages);
    if (!m_storeCursor.isEmpty()) m_liveEdits.push_back(std::move(edit));
    return changed;
}

void ChatConversationView::markReadDetached() {
    if (m_convId.isEmpty()) return;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    if (!service) return;
    LocalDb* db = m_container.read(localDbProvider);
    // The view, service, store and id are passed as parameters, not captured: the lambda object is
    // gone at the end of this statement, while parameters live in the coroutine's frame until it
    // finishes.
    [](QPointer<ChatConversationView> self, std::shared_ptr<ClientService> service, LocalDb* db,
       QString id) -> QCoro::Task<void> {
        try {
            co_await service->markConversationRead(id);
            // The store is marked only after the server call has succeeded. If that call throws,
            // the store and the two providers below stay as they were.
            if (db) co_await db->markConversationRead(id);
            // The container is reached through the view, so the unread count and the conversation
            // list can be invalidated only while the view exists.
            if (!self) co_return;
            self->m_container.invalidate(unreadMessagesProvider);
            self->m_container.invalidate(conversationsProvider);
        } catch (...) {
            // Marking read is best effort: the next open or message marks it again.
        }
    }(QPointer<ChatConversationView>(this), std::move(service), db, m_convId);
}

// Runs one refresh at a time: a call made while another is under way returns at once and is not
// queued. The reply goes to memory and store first, then is merged into the list if the view is
// still open.
QCoro::Task<void> ChatConversationView::refreshFromServer(bool initial) {
    if (m_convId.isEmpty() || m_refreshing || m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    m_refreshing = true;
    const QString id = m_convId;
    // The exception is stored and handled after the try block, so success and failure share the
    // one place that clears m_refreshing.
    std::exception_ptr failure;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        const QJsonObject reply = co_await service->getConversationMessages(id);
        if (!self) co_return;
        const QJsonArray server = reply.value(QLatin1String("messages")).toArray();
        chat_thread::Messages raw;
        raw.reserve(server.size());
        for (const QJsonValue& v : server)
            if (v.isObject()) raw.append(v.toObject());
        // Memory and store are updated under the id that was requested even if the view closed
        // while waiting; only the list update further down depends on the view being open.
        if (const auto memory = m_container.read(chatMemoryProvider)) memory->cacheMessages(id, raw);
        LocalDb* db = m_container.read(localDbProvider);
        // The save is not awaited. The merge works from the reply itself, so it does not depend on
        // this write having finished.
        if (db) writeDetached(db->saveMessages(id, server));
        chat_thread::Messages queued;
        QSet<QString> hidden;
        if (db) {
            // Only the rows still queued are read, whatever the store holds.
            queued = db->getQueuedMessages(id);
            hidden = db->hiddenMessageIds();
        }
        // Tested again after the wait: a closed view, or one whose id no longer matches the
        // request, must not have its list replaced.
        if (!m_closed && id == m_convId) {
            // A request answered on the other side (its state, or null once accepted).
            syncChatRequest(reply);
            const chat_thread::Merged merged = chat_thread::mergeRefresh(
                m_messages, server, queued, hidden, chat_thread::Viewer{signedInUserId(), otherUserId()});
            // Rows the merge dropped are deleted from the store as well, otherwise the next load()
            // could list them again.
            if (db)
                for (const QString& gone : merged.droppedLocal) writeDetached(db->removeMessage(gone));
            // This must come before m_loadedOnce is set below. On a first fill the flag is still
            // false and no row is marked as entering; on later refreshes only the ids new to the
            // list are.
            if (m_loadedOnce && merged.grew)
                for (const QString& newId : merged.newIds) m_enteringIds.insert(newId);
            m_messages = merged.list;
            m_loadedOnce = true;
            m_loading = false;
            listChanged();
            // A later refresh that brought nothing new leaves the scroll position alone, so
            // someone reading older messages is not pulled to the bottom.
            if (initial || merged.grew) scrollToBottom();
            // Notices are cleared and new messages marked read only while this route is the
            // current one; a conversation covered by another screen still updates its list.
            if (routeIsCurrent()) {
                if (LocalNotificationService* notices = m_container.read(localNotificationsProvider))
                    platform::runDetached(notices->cancelConversation(id));
                if (merged.grew) {
                    std::shared_ptr<ClientService> marker = m_container.read(clientServiceProvider);
                    [](std::shared_ptr<ClientService> s, QString conversation) -> QCoro::Task<void> {
                        try {
                            co_await s->markConversationRead(conversation);
                        } catch (...) {
                        }
                    }(std::move(marker), id);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The request can also fail after the view was destroyed, so the pointer is tested before the
    // flag is cleared.
    if (!self) co_return;
    m_refreshing = false;
    if (!failure || m_closed) co_return;
    if (replyStatusOf(failure) == 403) {
        // No access to the conversation: nothing of it is shown (the store keeps its copies).
        if (const auto memory = m_container.read(chatMemoryProvider)) memory->forgetMessages(id);
        m_messages.clear();
        m_loading = false;
        m_loadedOnce = true;
        listChanged();
    } else if (initial && m_loading) {
        // Other failures keep the rows already listed. Only a first fill still showing its loading
        // state needs a rebuild to leave it.
        m_loading = false;
        rebuildMessageArea();
    }
}

// --- live feeds ----------------------------------------------------------------------------

void ChatConversationView::subscribeToMessages() {
    // An existing channel makes repeated calls do nothing. An empty id also returns here, which is
    // why adoptConversationId() calls this again once the id is known.
    if (m_convId.isEmpty() || m_channel || m_closed) return;
    platform::HostedDbClient* client = readyHostedDbClient(m_container);
    // When the client is not ready m_channel stays empty, so a later call can still subscribe.
    if (!client) return;
    // The callback holds this guarded pointer rather than the bare view, so a change delivered
    // after the view is destroyed is ignored.
    QPointer<ChatConversationView> self(this);
    try {
        m_channel = client->subscribe(QStringLiteral("chat:") + m_convId,
                                      {platform::RealtimeBinding{QStringLiteral("INSERT"), QStringLiteral("messages"), {}}},
                                      [self](const platform::RealtimeChange& change) {
                                          if (self) self->onRealtimeInsert(change.record);
                                      });
    } catch (...) {
        // Without realtime the websocket and the timer keep the list current.
        m_channel.reset();
    }
}

void ChatConversationView::listenToFrames() {
    std::shared_ptr<WebSocketService> ws;
    try {
        ws = m_container.read(websocketServiceProvider);
    } catch (...) {
        return;
    }
    if (!ws) return;
    WebSocketService* s = ws.get();
    // The id is compared when a frame arrives, not when the handlers are connected, so the same
    // connections serve a view that adopts its conversation later.
    const auto ours = [this](const QJsonObject& frame) {
        return !m_closed && !m_convId.isEmpty() && chatFrameText(frame, "conversation_id") == m_convId;
    };
    m_frameSubs[0] = connect(s, &WebSocketService::newMessages, this, [this](const QJsonObject& f) { onNewMessageFrame(f); });
    m_frameSubs[1] = connect(s, &WebSocketService::messagesRead, this, [this, ours](const QJsonObject& f) {
        // Read frames of this kind apply to one-to-one chats only; groups are handled by the
        // watermark handler below.
        if (!ours(f) || isGroup()) return;
        const chat_thread::Viewer viewer{signedInUserId(), otherUserId()};
        if (applyLiveEdit([viewer](chat_thread::Messages& list) { return chat_thread::markOwnRead(list, viewer); }))
            listChanged();
    });
    m_frameSubs[2] = connect(s, &WebSocketService::messagesDelivered, this, [this, ours](const QJsonObject& f) {
        if (!ours(f) || isGroup()) return;
        const chat_thread::Viewer viewer{signedInUserId(), otherUserId()};
        // The time is taken once, when the frame arrives, and captured by the edit, so older rows
        // paged in later get the same delivery time as those listed now.
        const QString at = nowIso(m_container.clock());
        if (applyLiveEdit([viewer, at](chat_thread::Messages& list) { return chat_thread::markOwnDelivered(list, viewer, at); }))
            listChanged();
    });
    m_frameSubs[3] = connect(s, &WebSocketService::messagesDeleted, this, [this, ours](const QJsonObject& f) {
        if (!ours(f)) return;
        const bool changed = applyLiveEdit([f](chat_thread::Messages& list) { return chat_thread::applyDeletion(list, f); });
        cacheCurrent();
        if (changed) listChanged();
    });
    m_frameSubs[4] = connect(s, &WebSocketService::messagesReacted, this, [this, ours](const QJsonObject& f) {
        if (!ours(f)) return;
        const QString me = signedInUserId();
        const bool changed =
            applyLiveEdit([f, me](chat_thread::Messages& list) { return chat_thread::applyReactionFrame(list, f, me); });
        cacheCurrent();
        if (changed) listChanged();
    });
    m_frameSubs[5] = connect(s, &WebSocketService::messagesPollUpdated, this, [this, ours](const QJsonObject& f) {
        if (!ours(f)) return;
        const bool changed = applyLiveEdit([f](chat_thread::Messages& list) { return chat_thread::applyPollFrame(list, f); });
        cacheCurrent();
        if (changed) listChanged();
    });
    m_frameSubs[6] = connect(s, &WebSocketService::groupReadWatermarks, this, [this, ours](const QJsonObject& f) {
        if (!ours(f) || !isGroup()) return;
        const std::optional<QDateTime> mark = parseServerTime(chatFrameText(f, "read_watermark"));
        // A watermark that is missing or cannot be parsed changes nothing.
        if (!mark) return;
        const chat_thread::Viewer viewer{signedInUserId(), otherUserId()};
        const qint64 ms = mark->toMSecsSinceEpoch();
        if (applyLiveEdit([viewer, ms](chat_thread::Messages& list) { return chat_thread::applyReadWatermark(list, viewer, ms); }))
            listChanged();
    });
    m_frameSubs[7] = connect(s, &WebSocketService::groupUpdated, this, [this](const QJsonObject& f) {
        if (m_closed || !isGroup()) return;
        const QString id = chatFrameText(f, "conversation_id");
        // A group update that names no conversation is taken as possibly concerning this one, so
        // it also triggers a new lookup.
        if (id.isEmpty() || id == m_convId) platform::runDetached(resolveConversationMeta());
    });
}

void ChatConversationView::onRealtimeInsert(const QJsonObject& row) {
    if (m_closed || m_convId.isEmpty()) return;
    if (chatFrameText(row, "conversation_id") != m_convId) return;
    const QJsonObject m = chat_thread::withDecodedPoll(row);
    const QString me = signedInUserId();
    if (!me.isEmpty() && chatFrameText(m, "sender_id") == me) {
        // The echo of a text still on its way: its pending row stays until the send's reply.
        if (m_inFlightTexts.remove(chatFrameText(m, "content"))) return;
    }
    // The websocket and the realtime channel can both deliver the same message; the one that comes
    // second stops here, because its id is already listed.
    if (chat_thread::indexOfId(m_messages, chat_thread::idOf(m)) >= 0) return;
    // The queued case goes first because it also deletes the row stored under the pending key. It
    // declines rows marked _sending, which then fall to adoptSendingEcho().
    if (!me.isEmpty() && chatFrameText(m, "sender_id") == me && (adoptQueuedEcho(m) || adoptSendingEcho(m))) return;
    appendIncoming(m);
}

bool ChatConversationView::adoptSendingEcho(const QJsonObject& message) {
    // The server's copy of a send still waiting for its reply (a GIF, a
    // poll…) names the pending row by its key: it takes that row's place,
    // keeping the row's identity, so the message is not listed twice.
    const QString key = chatFrameText(message, "idempotency_key");
    if (!chat_thread::isPendingId(key)) return false;
    const qsizetype at = chat_thread::indexOfId(m_messages, key);
    if (at < 0) return false;
    QJsonObject copy = message;
    copy.insert(QStringLiteral("_queued"), false);
    const QJsonValue rowKey = m_messages.at(at).value(QLatin1String("_lk"));
    if (!rowKey.isUndefined()) copy.insert(QStringLiteral("_lk"), rowKey);
    m_messages[at] = copy;
    cacheCurrent();
    listChanged();
    // The store receives the server's message, not the copy carrying the list's own _queued and
    // _lk fields.
    persistIncoming(message);
    return true;
}

void ChatConversationView::onNewMessageFrame(const QJsonObject& frame) {
    if (m_closed || m_convId.isEmpty()) return;
    const QJsonValue value = frame.value(QLatin1String("message"));
    if (!value.isObject()) return;
    const QJsonObject m = value.toObject();
    if (chatFrameText(m, "conversation_id") != m_convId) return;
    const QString id = chat_thread::idOf(m);
    // A message without an id cannot be recognised as a duplicate, so it goes on to the checks
    // below.
    if (!id.isEmpty() && chat_thread::indexOfId(m_messages, id) >= 0) return;
    const QString me = signedInUserId();
    if (!me.isEmpty() && chatFrameText(m, "sender_id") == me) {
        const QString content = chatFrameText(m, "content");
        if (!content.isEmpty() && m_inFlightTexts.remove(content)) return;
        if (adoptSendingEcho(m)) return;
        // Tried once the key has matched no row: here the pending row is found by comparing the
        // message with the list, not by its key.
        if (adoptEchoIntoPending(m)) return;
        if (adoptQueuedEcho(m)) return;
    }
    appendIncoming(m);
}

// Adds a message that matches no listed row; callers must have ruled out duplicates and echoes,
// since nothing is checked here.
void ChatConversationView::appendIncoming(const QJsonObject& message) {
    // Marked before listChanged(), so the row is already known as entering when the list is
    // rebuilt.
    m_enteringIds.insert(chat_thread::idOf(message));
    m_messages.append(message);
    cacheCurrent();
    listChanged();
    persistIncoming(message);
    scrollToBottom();
    // The delivery receipt is scheduled whether or not the conversation is on screen, while the
    // read mark below requires the current route.
    scheduleDeliveredAck(m_container);
    if (routeIsCurrent()) {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        [](std::shared_ptr<ClientService> s, QString conversation) -> QCoro::Task<void> {
            try {
                co_await s->markConversationRead(conversation);
            } catch (...) {
            }
        }(std::move(service), m_convId);
        if (LocalNotificationService* notices = m_container.read(localNotificationsProvider))
            platform::runDetached(notices->cancelConversation(m_convId));
    }
    m_container.invalidate(unreadMessagesProvider);
}

bool ChatConversationView::adoptEchoIntoPending(const QJsonObject& message) {
    const qsizetype at = chat_thread::pendingTwinOf(m_messages, message);
    if (at < 0) return false;
    QJsonObject copy = message;
    copy.insert(QStringLiteral("_queued"), false);
    m_messages[at] = copy;
    cacheCurrent();
    listChanged();
    persistIncoming(message);
    return true;
}

bool ChatConversationView::adoptQueuedEcho(const QJsonObject& message) {
    // A send queued offline, delivered later by the request queue, comes back
    // live naming its key: the server's copy takes the queued row's place
    // here and in the store, so the message is not listed twice.
    const QString key = chatFrameText(message, "idempotency_key");
    if (!chat_thread::isPendingId(key)) return false;
    const qsizetype at = chat_thread::indexOfId(m_messages, key);
    // A row marked _sending is left alone, as its own send has yet to finish.
    if (at < 0 || m_messages.at(at).value(QLatin1String("_sending")) == QJsonValue(true)) return false;
    QJsonObject copy = message;
    copy.insert(QStringLiteral("_queued"), false);
    m_messages[at] = copy;
    cacheCurrent();
    listChanged();
    if (LocalDb* db = m_container.read(localDbProvider)) writeDetached(db->removeMessage(key));
    persistIncoming(message);
    return true;
}

// Swaps the pending row in the list and refreshes the memory copy; the store is not touched here.
void ChatConversationView::replacePending(const QString& pendingId, const QJsonObject& server) {
    const bool changed = chat_thread::replacePending(m_messages, pendingId, server);
    cacheCurrent();
    if (changed) listChanged();
}

void ChatConversationView::persistIncoming(const QJsonObject& message) {
    if (m_convId.isEmpty()) return;
    LocalDb* db = m_container.read(localDbProvider);
    if (!db) return;
    QJsonObject copy = message;
    // The conversation id is added under _conv_id on a copy, so the listed message does not carry
    // this field.
    copy.insert(QStringLiteral("_conv_id"), m_convId);
    writeDetached(db->addMessage(copy));
    QString at = chatFrameText(message, "created_at");
    // A message without a creation time still moves the conversation's preview, dated by the
    // clock.
    if (at.isEmpty()) at = nowIso(m_container.clock());
    writeDetached(db->updateConversationPreview(m_convId, chat_texts::previewFor(message), at));
}

void ChatConversationView::cacheCurrent() {
    if (m_convId.isEmpty()) return;
    const auto memory = m_container.read(chatMemoryProvider);
    if (!memory) return;
    // A vote not sent yet is not in the copy kept for the run.
    chat_thread::Messages kept = m_messages;
    // The replacement is made in the copy only: the list on screen keeps showing the vote while it
    // is being sent.
    for (auto it = m_unsentPolls.cbegin(); it != m_unsentPolls.cend(); ++it) chat_thread::replacePoll(kept, it.key(), it.value());
    memory->cacheMessages(m_convId, kept);
}

void ChatConversationView::onSyncTick() {
    if (m_closed || m_convId.isEmpty()) return;
    LocalDb* db = m_container.read(localDbProvider);
    if (!db) return;
    // Only the listed rows still queued are looked up, one by one.
    bool changed = false;
    for (QJsonObject& row : m_messages) {
        // Only a flag that is exactly true counts as queued; a row without the field is skipped
        // and costs no store read.
        if (row.value(QLatin1String("_queued")) != QJsonValue(true)) continue;
        const std::optional<QJsonObject> stored = db->getMessage(chat_thread::idOf(row));
        // The row stays queued unless the store holds it with _queued exactly false. One missing
        // from the store, or stored without the flag, is left for a later tick.
        if (!stored || stored->value(QLatin1String("_queued")) != QJsonValue(false)) continue;
        row.insert(QStringLiteral("_queued"), false);
        changed = true;
    }
    if (changed) listChanged();
}

// --- the conversation itself -------------------------------------------------------------

QCoro::Task<void> ChatConversationView::resolveConversationMeta() {
    QPointer<ChatConversationView> self(this);
    QJsonArray list;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        list = co_await service->getConversations(true);
    } catch (...) {
        // A failed lookup keeps the details resolved earlier.
        co_return;
    }
    if (!self || m_closed) co_return;
    const QString wantedOther = otherUserId();
    std::optional<QJsonObject> match;
    for (const QJsonValue& v : list) {
        if (!v.isObject()) continue;
        const QJsonObject entry = v.toObject();
        // A known conversation id decides alone. Without one the entry is found by the other
        // person's id, and if that is empty too nothing matches.
        if (!m_convId.isEmpty() ? chatFrameText(entry, "id") == m_convId
                                : (!wantedOther.isEmpty() && chatFrameText(entry, "other_user_id") == wantedOther)) {
            match = entry;
            break;
        }
    }
    if (!match) co_return;
    // A missing or null field gives no value, which stays distinct from a text that is present but
    // empty.
    const auto textOrNone = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = match->value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        return json::textOf(v);
    };
    m_resolvedOtherUserId = textOrNone("other_user_id");
    m_resolvedOtherName = textOrNone("other_user_name");
    m_resolvedOtherPicture = textOrNone("other_user_profile_picture");
    m_resolvedIsGroup = match->value(QLatin1String("is_group")) == QJsonValue(true);
    const QJsonValue count = match->value(QLatin1String("member_count"));
    // Only a whole JSON number is accepted: 12 gives 12, while 12.5 or the text "12" leaves the
    // count unknown.
    m_resolvedMemberCount = count.isDouble() && count.toDouble() == std::floor(count.toDouble())
                                ? std::optional<int>(json::clampToInt(count.toDouble()))
                                : std::nullopt;
    // An entry without this key says nothing about the request, so the current state is kept.
    if (match->contains(QLatin1String("chat_request")))
        m_chatRequest = chat_thread::requestStateOf(match->value(QLatin1String("chat_request")));
    rebuildHeader();
    rebuildBottom();
    reloadList();
    Q_EMIT metaChanged();
    const QString id = chatFrameText(*match, "id");
    if (m_convId.isEmpty() && !id.isEmpty()) {
        // The id must be adopted before load() runs, or load() would take its branch for a view
        // without a conversation and read nothing.
        adoptConversationId(id);
        platform::runDetached(load());
    }
}

void ChatConversationView::adoptConversationId(const QString& id) {
    // An id is adopted only once; when the view already has one, the call is ignored.
    if (id.isEmpty() || !m_convId.isEmpty()) return;
    // Set before the steps below, which all work on m_convId; subscribeToMessages(), for one,
    // returns at once while it is empty.
    m_convId = id;
    // Uploads that lived only for the run are kept on disk now.
    keepRunOnlyUploads();
    pushOpenChat(this, m_convId);
    if (LocalNotificationService* notices = m_container.read(localNotificationsProvider))
        platform::runDetached(notices->cancelConversation(m_convId));
    subscribeToMessages();
}

// Tells a caller whether there is someone to write to. A group or a known other person passes
// without a request; otherwise one lookup is made.
QCoro::Task<bool> ChatConversationView::ensureAddressable() {
    if (isGroup() || !otherUserId().isEmpty()) co_return true;
    QPointer<ChatConversationView> self(this);
    co_await resolveConversationMeta();
    if (!self) co_return false;
    // The lookup reports no failure of its own, so success is judged by whether it filled in a
    // group or the other person.
    if (!isGroup() && otherUserId().isEmpty()) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Caricamento chat in corso, riprova tra un attimo")), true);
        co_return false;
    }
    co_return true;
}

void ChatConversationView::syncChatRequest(const QJsonObject& reply) {
    if (m_closed || !reply.contains(QLatin1String("chat_request"))) return;
    const std::optional<QJsonObject> next = chat_thread::requestStateOf(reply.value(QLatin1String("chat_request")));
    // With no request before or after, the bottom area is not rebuilt, which spares ordinary
    // conversations a rebuild on each refresh.
    if (!next && !m_chatRequest) return;
    m_chatRequest = next;
    rebuildBottom();
}
