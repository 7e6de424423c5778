/*
 * Applies the write rules of the chat's in-memory store and ties the store to the account-change
 * reset. Inbox loads are ordered by number: takeConversations accepts a load only between
 * m_conversationsFrom and m_lastLoadStarted, and clearMessageCache moves that window past the
 * loads already started. The provider registers three reset steps while it builds the store.
 */
#include "providers/chat_memory.h"

#include "models/chat_thread.h"
#include "providers/account_reset.h"
#include "services/chat_upload_files.h"

void ChatMemory::keepDraft(const QString& conversationId, const QString& text) {
    if (conversationId.isEmpty()) return;
    if (text.trimmed().isEmpty()) {
        m_drafts.remove(conversationId);
        return;
    }
    m_drafts.insert(conversationId, text);
}

void ChatMemory::cacheMessages(const QString& conversationId, const QList<QJsonObject>& messages) {
    if (conversationId.isEmpty()) return;
    m_messages.insert(conversationId, messages);
}

bool ChatMemory::replaceCachedPoll(const QString& conversationId, const QString& messageId, const QJsonObject& poll) {
    const auto it = m_messages.find(conversationId);
    if (it == m_messages.end()) return false;
    return chat_thread::replacePoll(*it, messageId, poll);
}

void ChatMemory::clearMessageCache() {
    m_messages.clear();
    m_uploads.clear();
    m_conversations.reset();
    // A load still on its way belongs to the previous account: it writes nothing.
    m_conversationsFrom = m_lastLoadStarted + 1;
}

// With loads 1 and 2 started, taking 2 raises the floor to 2, so a late 1 is refused. After
// clearMessageCache the floor is 3 and load 2 is refused too, until load 3 starts.
bool ChatMemory::takeConversations(quint64 load, const QJsonArray& list) {
    if (load < m_conversationsFrom || load > m_lastLoadStarted) return false;
    m_conversationsFrom = load;
    m_conversations = list;
    return true;
}

bool ChatMemory::signatureChanged(const QString& signature) {
    if (m_signature && *m_signature == signature) return false;
    m_signature = signature;
    return true;
}

const core::Provider<std::shared_ptr<ChatMemory>> chatMemoryProvider(
    [](core::Ref& ref) {
        auto memory = std::make_shared<ChatMemory>();
        // The reset steps hold the store weakly, so registering them does not keep it alive. Once
        // it is gone their in-memory part is skipped, while the upload files are still removed.
        const std::weak_ptr<ChatMemory> weak = memory;
        const std::shared_ptr<AccountReset> reset = ref.read(accountResetProvider);
        reset->registerStep(QStringLiteral("chat_message_cache"), AccountReset::SyncStep([weak](const AccountChange&) {
                                if (const auto m = weak.lock()) m->clearMessageCache();
                            }));
        reset->registerStep(QStringLiteral("chat_drafts"), AccountReset::SyncStep([weak](const AccountChange&) {
                                if (const auto m = weak.lock()) m->clearChatDrafts();
                            }));
        // The unsent media of the account that goes, in memory and on disk.
        reset->registerStep(QStringLiteral("chat_uploads"), AccountReset::SyncStep([weak](const AccountChange&) {
                                if (const auto m = weak.lock()) m->clearUploads();
                                chat_upload_files::removeAll();
                            }));
        return memory;
    },
    {.name = "chatMemoryProvider"});
