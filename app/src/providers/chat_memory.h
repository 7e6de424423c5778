#pragma once
// What the chat keeps in memory for the run (never on disk): the unsent
// text of each conversation's composer, the last known message list of each
// conversation (a reopened conversation paints at once from it when the
// local store has nothing), and the inbox's last server list with its change
// signature. Both caches and the drafts belong to the signed-in account: the
// account-change reset of the same container empties them at every sign-in,
// registration, sign-out and gym switch ("chat_message_cache",
// "chat_drafts"); the signature is kept.
//
// One per provider container (the program has one); UI thread only.

#include "core/provider.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// Told when an upload of the chat ended, whichever view started it (the view
// may have gone): message is the server's copy when the reply held one.
class ChatUploadEvents : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void uploadEnded(const QString& pendingId, bool ok, const QJsonObject& message);
};

class ChatMemory {
public:
    // --- drafts (conversation id -> the composer text as typed) ---
    QString draft(const QString& conversationId) const { return m_drafts.value(conversationId); }
    // A text that is blank after trimming removes the entry; an empty id keeps nothing.
    void keepDraft(const QString& conversationId, const QString& text);
    void clearChatDrafts() { m_drafts.clear(); }
    int draftCount() const { return int(m_drafts.size()); }

    // --- the message cache (conversation id -> list, oldest first) ---
    QList<QJsonObject> cachedMessages(const QString& conversationId) const { return m_messages.value(conversationId); }
    bool hasCachedMessages(const QString& conversationId) const { return m_messages.contains(conversationId); }
    void cacheMessages(const QString& conversationId, const QList<QJsonObject>& messages);
    void forgetMessages(const QString& conversationId) { m_messages.remove(conversationId); }
    // Empties the message cache and forgets the inbox's list.
    void clearMessageCache();

    // --- poll votes on their way (poll message id -> the newest vote's number) ---
    // A vote counts from its start; only the newest vote on a poll may take
    // the poll back when it fails, wherever it was made.
    quint64 startPollVote(const QString& messageId) { return ++m_pollVotes[messageId]; }
    bool newestPollVote(const QString& messageId, quint64 vote) const { return m_pollVotes.value(messageId) == vote; }
    // Puts a poll into the cached list of a conversation (nothing when it is
    // not there); true when it changed.
    bool replaceCachedPoll(const QString& conversationId, const QString& messageId, const QJsonObject& poll);

    // --- the inbox's last server list ---
    const std::optional<QJsonArray>& conversations() const { return m_conversations; }
    // Takes the list fetched by the inbox load started as `load`; a load
    // started before the one whose list is kept writes nothing. True when taken.
    bool takeConversations(quint64 load, const QJsonArray& list);
    // A new inbox load starts: its number.
    quint64 startConversationsLoad() { return ++m_lastLoadStarted; }
    // The signature of the last list taken; true when `signature` differs (and stores it).
    bool signatureChanged(const QString& signature);

    // --- uploads that did not go through (pending row id -> what to send again) ---
    // Also kept on disk with their row (services/chat_upload_files and the
    // local store, "_upload"), so that they outlive the view and the run.
    struct Upload {
        QByteArray bytes;
        QString fileName;
        QString mimeType;
        QString content;
        std::optional<double> duration;
        QByteArray thumb;
        std::optional<QString> replyToMessageId;
    };
    void keepUpload(const QString& pendingId, const Upload& upload) { m_uploads.insert(pendingId, upload); }
    std::optional<Upload> upload(const QString& pendingId) const {
        const auto it = m_uploads.constFind(pendingId);
        return it == m_uploads.constEnd() ? std::nullopt : std::optional<Upload>(*it);
    }
    void forgetUpload(const QString& pendingId) {
        m_uploads.remove(pendingId);
        m_runOnly.remove(pendingId);
    }
    int uploadCount() const { return int(m_uploads.size()); }
    void clearUploads() {
        m_uploads.clear();
        m_running.clear();
        m_runOnly.clear();
    }
    // Uploads kept for this run only: their bytes and row are not on disk
    // (the conversation had no id yet, or the file could not be written), so
    // a restart loses them; said when they fail.
    void setUploadRunOnly(const QString& pendingId, bool runOnly) {
        if (runOnly)
            m_runOnly.insert(pendingId);
        else
            m_runOnly.remove(pendingId);
    }
    bool uploadRunOnly(const QString& pendingId) const { return m_runOnly.contains(pendingId); }
    // Uploads under way in this run (a stored row marked sending that is not
    // among them was cut short by a restart).
    void setUploadRunning(const QString& pendingId, bool running) {
        if (running)
            m_running.insert(pendingId);
        else
            m_running.remove(pendingId);
    }
    bool uploadRunning(const QString& pendingId) const { return m_running.contains(pendingId); }
    ChatUploadEvents& uploadEvents() { return *m_events; }

private:
    QHash<QString, Upload> m_uploads;
    QSet<QString> m_running;
    QSet<QString> m_runOnly;
    std::unique_ptr<ChatUploadEvents> m_events = std::make_unique<ChatUploadEvents>();
    QHash<QString, QString> m_drafts;
    QHash<QString, QList<QJsonObject>> m_messages;
    QHash<QString, quint64> m_pollVotes;
    std::optional<QJsonArray> m_conversations;
    std::optional<QString> m_signature;
    quint64 m_lastLoadStarted = 0;
    quint64 m_conversationsFrom = 0;
};

extern const core::Provider<std::shared_ptr<ChatMemory>> chatMemoryProvider;
