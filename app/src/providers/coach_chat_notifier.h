#pragma once
// The AI coach conversation of the signed-in user: the exchange with the
// coach (one question at a time, with the conversation so far and an
// optional image), the device copy and the server threads with their
// archive, and the actions the coach proposes (confirmed, dismissed or
// marked done from the cards).
//
// One notifier per user: `coachChatProvider` builds a new one when the
// signed-in user's id changes and at every account change, so the old
// conversation leaves memory. A notifier outliving its user (an answer
// that arrives after a sign-out) writes nothing: every save first checks
// that the user signed in now is still its own.
//
// The exchange (POST "/api/coach/chat"): {"message", "history",
// "image_b64", "image_mime"} in that order; the history holds the last 60
// messages as {"role", "text"} (what a restart keeps; the conversation in
// memory may be longer). A reply's "reply" text and its "actions" (or one
// "action") become the coach's message; every failure becomes a coach
// message too, and the question stays in the conversation.
//
// The device copy ("veyla_chat_v1_<uid>" in the preferences) holds the last
// 60 messages with their action states; image bytes are never stored (the
// "img" mark only). The server thread (PUT "/api/coach/chats/<id>") is
// written after every change; earlier threads are the archive (GET
// "/api/coach/chats"), reopened and deleted from the chat. An archive that
// older versions kept on the device only ("veyla_archive_v1_<uid>") is
// uploaded once and removed.

#include "models/coach_message.h"

#include "core/provider.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;
class ClientService;
class OfflineMutations;
class OwnerService;
class SyncQueue;
class TrainerService;
namespace core {
class Clock;
class Prefs;
class ProviderContainer;
}  // namespace core

// What a notifier works with, read once when it is built.
struct CoachChatDeps {
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<core::Prefs> prefs;
    std::shared_ptr<TrainerService> trainer;
    std::shared_ptr<OwnerService> owner;
    std::shared_ptr<ClientService> client;
    std::shared_ptr<OfflineMutations> offline;
    // The request queue that holds the messages sent while offline (may be none).
    std::shared_ptr<SyncQueue> queue;
    core::Clock* clock = nullptr;
    // The id of the user signed in now ("anon" for nobody).
    std::function<QString()> currentUid;
    // The role of the user signed in now (an action outside it never runs).
    std::function<QString()> currentRole;
    // Marks data providers stale after an action changed their data (the
    // container's invalidate; may do nothing).
    std::function<void(const core::ProviderBase&)> invalidate;
    std::function<void(const core::FamilyBase&)> invalidateFamily;
};

class CoachChatNotifier : public QObject, public std::enable_shared_from_this<CoachChatNotifier> {
    Q_OBJECT
public:
    CoachChatNotifier(QString uid, CoachChatDeps deps);
    ~CoachChatNotifier() override;

    // Restores the device copy, then uploads a legacy archive and loads the
    // archive list (in the background). Called once, right after construction.
    void start();

    const CoachChatState& state() const { return m_state; }
    const QString& uid() const { return m_uid; }
    const std::optional<QString>& threadId() const { return m_tid; }
    // Whether the background part of start() has ended.
    bool restoreFinished() const { return m_restoreFinished; }

    // --- the exchange --------------------------------------------------------
    // Ends when the answer (or the failure message) is in the conversation; never throws.
    QCoro::Task<void> send(QString text, std::optional<QByteArray> image, QString imageMime);
    // Saves the conversation to its thread; on success starts an empty one
    // (true); on failure changes nothing (false).
    QCoro::Task<bool> startNewChat();
    // Empties the conversation at once and deletes its thread in the background.
    void clear();

    // --- the archive ---------------------------------------------------------
    QCoro::Task<bool> openArchivedChat(QString threadId);
    QCoro::Task<void> deleteArchivedChat(QString threadId);
    // Reloads the archive list (the current thread left out); failures keep the list.
    QCoro::Task<void> publishServerArchive();

    // --- actions -------------------------------------------------------------
    // Runs the pending action at (message, action) and writes the outcome
    // into the conversation. overrideTitle / overwriteWorkoutId: a proposed
    // workout saved under another name or over an existing one.
    QCoro::Task<void> confirmAction(int messageIndex, int actionIndex, QString overrideTitle = {},
                                    QString overwriteWorkoutId = {});
    void dismissAction(int messageIndex, int actionIndex);
    void markActionDone(int messageIndex, int actionIndex);
    bool actionBusy(int messageIndex, int actionIndex) const;

    // Writes the device copy (unless another user is signed in now) and
    // starts the server sync. Also after an edit of an action's own object.
    void persist();

    // The preference keys of a user.
    static QString storageKey(const QString& uid);
    static QString archiveKey(const QString& uid);

Q_SIGNALS:
    // The state changed (messages, sending, archive).
    void changed();
    // The background part of start() ended.
    void restoreDone();

private:
    void setState(CoachChatState next);
    void restoreDeviceCopy();
    QCoro::Task<void> loadArchiveSummaries();
    QCoro::Task<void> migrateLocalArchive();
    QCoro::Task<bool> syncToServer();
    QString newThreadId();
    void setActionState(int messageIndex, int actionIndex, const QString& state);
    // Looks at the queued actions' messages in the request queue: an action
    // whose messages all left becomes "sent" (and is audited with those that
    // arrived), one whose messages were all refused "refused"; the refusals
    // of some are said in the conversation.
    void reviewQueued();
    // The kinds of confirmAction: the result text ("" for none); throws on failure.
    struct KindOutcome {
        bool sent = false;
        QString text{};
        std::optional<qsizetype> reached{};  // the people actually messaged (a bulk message), for the audit
        QStringList queuedKeys{};            // the idempotency keys of the messages left in the offline queue
    };
    QCoro::Task<KindOutcome> runKind(CoachAction action, QString overrideTitle, QString overwriteWorkoutId);
    // The gym's audit record; reached: how many the action reached (else the size of its list).
    QCoro::Task<void> logAction(CoachAction action, std::optional<qsizetype> reached = std::nullopt);
    // Marks a data provider (or every member of a family) stale after an action changed its data.
    void invalidateOne(const core::ProviderBase& provider);
    void invalidateAll(const core::FamilyBase& family);

    const QString m_uid;
    CoachChatDeps m_deps;
    CoachChatState m_state;
    std::optional<QString> m_tid;
    QSet<QString> m_busy;
    const quint32 m_identity;  // the random part of this notifier's thread ids
    qint64 m_lastThreadMs = 0;
    bool m_restoreFinished = false;
    bool m_started = false;
};

// The conversation of the signed-in user (a new notifier per user id and
// per account change; kept while nobody watches it).
extern const core::Provider<std::shared_ptr<CoachChatNotifier>> coachChatProvider;
// The id the coach conversation belongs to: the signed-in user's, or "anon".
extern const core::Provider<QString> coachUserIdProvider;
