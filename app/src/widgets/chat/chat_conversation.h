#pragma once
// One conversation, one-to-one or group: the header with the other party,
// the message list over the wallpaper, the reply strip and the composer.
// The same view is the chat page of narrow windows and the chat tab of the
// desktop side panel ("ChatPanelBody", with "docked").
//
// The conversation map the opener passes is read for "id", "other_user_id",
// "other_user_name", "other_user_profile_picture", "is_group",
// "member_count" and "chat_request"; every key may be missing. A chat opened
// with only the other user finds its id in the conversation list (or takes
// it from the first send's reply).
//
// Keeping current (chat_conversation_sync.cpp): the first paint comes from
// the newest messages of the local message store (older ones are read page
// by page as the list scrolls up to them, or at once when a quote jumps to
// one), else from the run's message cache; then the
// server's latest 50 are merged in, and again every 12 s, on return to the
// foreground and after some actions; new messages arrive live by the
// websocket and by the hosted database's realtime channel ("chat:<id>");
// receipts, read watermarks, deletions, reactions and poll changes are
// applied as they come. The open conversation is marked read, its
// notifications are held back while it is open and its deliveries are
// acknowledged.
//
// Sending (chat_conversation_send.cpp): a text (or a GIF or sticker by
// address) shows at once as a pending row, is sent through the offline
// mutations (queued while offline, with the row's id as idempotency key) and
// is replaced by the server's copy; a refusal removes the row, gives the
// text back and says why; a 403 about a message request locks the
// composer; an unverified e-mail opens the verification sheet.
//
// Add-ons (chat_conversation_addons.cpp): the attach menu and what its
// tiles open (the item picker, the poll composer, the caption page, the
// chat camera), the emoji, GIF and sticker panel under the composer, the
// header's contact card or group information, the message request banner
// and the entry animation of new rows.
//
// Media (chat_conversation_media.cpp): photos (shrunk on a worker when
// above 1 MiB), camera shots, videos and documents with a pending row and a
// direct upload; an upload that fails keeps its row, file and caption with
// "Riprova"; the photo and video pages; voice notes recorded from the
// composer's microphone and played on the view's one player.
//
// Message actions (chat_conversation_actions.cpp): the action menu with its
// reaction bar, replies, copying, deleting for everyone or for this device,
// forwarding to several conversations (queued when offline), sharing
// outside (text, or a plan card's file), saving a photo or video into
// Pictures/"Movara Fit", GIF and sticker favourites, and poll votes.
//
// Shared content (chat_conversation_cards.cpp): workouts, splits, the
// client's diet, contacts and polls sent as card messages
// ("kalvo://<kind>/<id>" links, models/chat_share_content).

#include "models/chat_thread.h"
#include "providers/chat_memory.h"

#include <QHash>
#include <QImage>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

struct ChatContentInput;
namespace core {
class ClockTimer;
class Prefs;
class ProviderContainer;
}  // namespace core
namespace platform {
class RealtimeChannel;
}
class ChatComposerBar;
class ChatVoicePlayback;
class EmojiGifPanel;
namespace platform {
class VoiceRecorder;
}
namespace chat_media {
enum class UploadSource;
}
struct OfflineMessageOptions;
class ChatListView;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
struct ChatRowContext;

class ChatConversationView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 12000;
    static constexpr int kPageSize = 50;
    // Stored messages read for the first paint, and per page further up.
    static constexpr int kStoreWindow = 60;
    static constexpr int kStorePage = 200;

    ChatConversationView(core::ProviderContainer& container, const QJsonObject& conversation, bool docked,
                         QWidget* parent = nullptr);
    ~ChatConversationView() override;

    // --- what the view shows -----------------------------------------------------
    QString conversationId() const { return m_convId; }
    QString otherName() const;
    std::optional<QString> otherPicture() const;
    int memberCount() const;
    bool isGroup() const;
    QString otherUserId() const;
    // What a send passes: the receiver (one-to-one) and the group conversation (groups).
    std::optional<QString> sendReceiverId() const;
    std::optional<QString> sendGroupConvId() const;
    const chat_thread::Messages& messages() const { return m_messages; }
    bool isLoading() const { return m_loading; }
    bool loadedOnce() const { return m_loadedOnce; }
    bool isRefreshing() const { return m_refreshing; }
    // Older stored messages not read yet.
    bool hasOlderStored() const { return !m_storeCursor.isEmpty(); }
    const std::optional<QJsonObject>& chatRequest() const { return m_chatRequest; }
    // In a one-to-one chat with an outgoing request (pending or declined) the composer is not shown.
    bool composerLockedByRequest() const;
    const std::optional<QJsonObject>& replyingTo() const { return m_replyingTo; }
    bool isMine(const QJsonObject& message) const;
    bool hasRealtimeChannel() const { return bool(m_channel); }
    int highlightIndex() const { return m_highlightIndex; }
    bool highlightOn() const { return m_highlightOn; }

    ChatListView* list() const { return m_list; }
    ChatComposerBar* composer() const { return m_composer; }

    // --- keeping current ---------------------------------------------------------
    QCoro::Task<void> load();
    QCoro::Task<void> refreshFromServer(bool initial = false);
    QCoro::Task<void> resolveConversationMeta();
    // In a one-to-one chat whose other user is unknown: looks the chat up
    // first; still unknown, says so and answers false.
    QCoro::Task<bool> ensureAddressable();

    // --- composing and sending -------------------------------------------------------
    QCoro::Task<void> send();
    QCoro::Task<void> sendGif(QString url, QString mediaType = QStringLiteral("gif"));
    // A picture pasted into the composer: stored among the user's stickers and sent as one.
    QCoro::Task<void> onKeyboardContent(QByteArray bytes, QString mimeType);
    QCoro::Task<void> answerChatRequest(bool accept);
    void startReplyTo(const QJsonObject& message);
    void cancelReply();
    // A reaction chip tapped: the user's reaction set or withdrawn, at once and on the server.
    QCoro::Task<void> handleReact(QJsonObject message, QString emoji);
    void jumpToQuotedMessage(const QString& messageId);
    // Back to the side panel's inbox, or the page closes.
    void leaveChat();

    // --- add-ons (chat_conversation_addons.cpp) -------------------------------------
    QCoro::Task<void> openAttachMenu();
    // The key of a tile, as a tap on it (none of the camera keys without a camera).
    QCoro::Task<void> runAttachChoice(QString key);
    // The header: the group's information or the other person's contact card.
    QCoro::Task<void> showChatOptions();
    void toggleEmojiGifPanel();
    bool emojiGifPanelOpen() const { return m_emojiPanel != nullptr; }
    EmojiGifPanel* emojiGifPanel() const { return m_emojiPanel; }
    // The items the item picker lists for "workout", "split" or "contact" (none: nothing to offer, said).
    QCoro::Task<std::optional<QList<QJsonObject>>> pickerItemsFor(QString kind);
    QWidget* requestBanner() const { return m_requestBanner; }

    // --- media (chat_conversation_media.cpp) -----------------------------------------
    struct MediaSend {
        QString content;                  // the caption or the document's name
        std::optional<double> duration;   // seconds (voice notes)
        QByteArray thumb;                 // a video's cover
    };
    // A pending row at once, then the upload; true when it was sent.
    QCoro::Task<bool> sendMediaBytes(QByteArray bytes, QString fileName, QString mimeType, MediaSend extras);
    // The upload of a row whose upload failed, once more.
    QCoro::Task<void> retryUpload(QString pendingId);
    QCoro::Task<void> pickAndSendImage();
    QCoro::Task<void> pickAndSendCamera();
    QCoro::Task<void> recordAndSendVideo();
    QCoro::Task<void> pickAndSendDocument();
    void openImageFullscreen(const QString& url);
    void openVideo(const QString& url);
    // Voice notes.
    QCoro::Task<void> startRecording();
    QCoro::Task<void> cancelRecording();
    QCoro::Task<void> stopAndSendRecording();
    bool isRecording() const { return m_recording; }
    bool isUploadingVoice() const { return m_uploadingVoice; }
    QString recordingElapsed() const;
    QString recordingPath() const { return m_recordPath; }
    QCoro::Task<void> togglePlayVoice(QString url);
    ChatVoicePlayback* voicePlayback() const { return m_voice; }

    // --- message actions (chat_conversation_actions.cpp) ------------------------------
    // The action menu of a message (long press, secondary click); nothing for a deleted one.
    QCoro::Task<void> showMessageActions(QJsonObject message, bool isMe, std::optional<QRect> anchorInWindow = std::nullopt);
    QCoro::Task<void> runMessageAction(QJsonObject message, QString key);
    QCoro::Task<void> confirmAndDelete(QJsonObject message);
    void deleteForMe(const QJsonObject& message);
    // A row of this device the backend has not stored: withdrawn from the
    // request queue, its upload and the local store; false (and said) when it
    // is being sent right now or the queue could not be changed.
    bool dropUnsent(const QString& pendingId);
    QCoro::Task<void> forwardMessage(QJsonObject message);
    // Sends the message to each target (conversation maps) one after the other, and says how it went.
    QCoro::Task<void> forwardTo(QJsonObject message, QJsonArray targets);
    QCoro::Task<void> shareMessage(QJsonObject message);
    bool isSharing() const { return m_sharing; }
    QCoro::Task<void> saveMediaToGallery(QString url, QString mediaType);
    QCoro::Task<void> saveStickerToCollection(QString fileUrl);
    QCoro::Task<void> voteOnPoll(QString messageId, qint64 optionId);
    // The conversation's rectangle in the window's coordinates (the last known one while hidden).
    QRect chatContentRect() const;

    // --- shared content (chat_conversation_cards.cpp) ---------------------------------
    QCoro::Task<void> sendCard(QString content, QString mediaType, std::optional<QString> fileUrl = std::nullopt,
                               std::optional<QJsonObject> poll = std::nullopt);
    QCoro::Task<void> createAndSendPoll();
    QCoro::Task<void> shareWorkout();
    QCoro::Task<void> shareSplit();
    QCoro::Task<void> shareDiet();
    QCoro::Task<void> pickAndSendContact();
    // "Post salvato": the saved posts in pick mode; each picked post goes as a post card, in picking order.
    QCoro::Task<void> pickAndSendSavedPosts();
    // The cards of shared posts, plans and diets in the bubbles; the ids of
    // the plans and diets saved while this conversation is open.
    QWidget* buildSharedCard(const ChatContentInput& input, QWidget* meta);
    const QSet<QString>& savedAttachments() const { return m_savedAttachments; }
    void markAttachmentSaved(const QString& messageId);
    QCoro::Task<void> openSharedDiet(QString messageId, bool canSave);

Q_SIGNALS:
    // After every change of the list (tests and the inbox wait on it).
    void messagesChanged();
    void metaChanged();
    // The recording started or ended, its upload started or ended.
    void voiceStateChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    // chat_conversation.cpp
    void buildLayout();
    void rebuildHeader();
    void rebuildBottom();
    void rebuildMessageArea();
    void reloadList();
    ChatRowContext rowContext() const;
    void scrollToBottom();
    bool routeIsCurrent() const;
    void onResumed();
    void closeDown();
    void openDocument(const QString& url);
    void openContact(const QString& userId);
    void onTitleTapped();
    // chat_conversation_addons.cpp
    QCoro::Task<void> openMemberActions(QString picture, QString userId, QString name);
    // chat_conversation_cards.cpp: a workout or split from the item picker as a card.
    QCoro::Task<void> sharePlanItem(QString kind);
    QCoro::Task<std::optional<QJsonObject>> showChatItemPicker(QString kind, QList<QJsonObject> items);
    void closeEmojiGifPanel(bool focusComposer);
    QWidget* wrapEnteringRow(QWidget* row, qsizetype index);

    // chat_conversation_media.cpp
    // The caption page for a picked or shot photo (shrunk first) or video, then the upload.
    QCoro::Task<void> captionAndSendPhoto(QByteArray bytes, chat_media::UploadSource source);
    QCoro::Task<void> captionAndSendVideo(QByteArray bytes, QString path, chat_media::UploadSource source);
    QCoro::Task<bool> runUpload(QString pendingId);
    void markUploadFailed(const QString& pendingId);
    // An upload's bytes: the run's copy, else the one kept on disk for its
    // stored row (put back into the run's memory); none when neither has it.
    std::optional<ChatMemory::Upload> uploadOf(const QString& pendingId);
    // Writes an upload's bytes and its row (with the conversation's id) to
    // disk; false when the conversation has no id yet or the file could not
    // be written (then nothing of it is kept).
    bool keepUploadOnDisk(const QJsonObject& row, const ChatMemory::Upload& upload);
    // The uploads of this view that lived only for the run, kept on disk now
    // that the conversation has its id.
    void keepRunOnlyUploads();
    // An upload that ended, told by whichever view ran it.
    void onUploadEnded(const QString& pendingId, bool ok, const QJsonObject& message);
    // Rows of uploads marked sending that no upload of this run carries (the
    // program was closed meanwhile): shown failed, with their retry.
    void markInterruptedUploads();
    QImage localPreviewOf(const QString& id);
    void setVoiceState();
    // chat_conversation_actions.cpp
    mutable QRect m_lastChatRect;
    void applyReactionLocally(const QString& id, const std::optional<QString>& emoji);

    // chat_conversation_sync.cpp
    void subscribeToMessages();
    void listenToFrames();
    void appendIncoming(const QJsonObject& message);
    bool adoptEchoIntoPending(const QJsonObject& message);
    bool adoptQueuedEcho(const QJsonObject& message);
    bool adoptSendingEcho(const QJsonObject& message);
    void replacePending(const QString& pendingId, const QJsonObject& server);
    void persistIncoming(const QJsonObject& message);
    void onRealtimeInsert(const QJsonObject& row);
    void onNewMessageFrame(const QJsonObject& frame);
    void onSyncTick();
    void syncChatRequest(const QJsonObject& reply);
    void cacheCurrent();
    void adoptConversationId(const QString& id);
    void markReadDetached();
    void listChanged();
    QString signedInUserId() const;
    // Reads the next page of older stored messages (until the one with that id, when given).
    void loadOlderFromStore(const QString& untilId = {});
    // A live change of the list, also made to older pages read later.
    bool applyLiveEdit(std::function<bool(chat_thread::Messages&)> edit);

    // chat_conversation_send.cpp
    QString sendRefusalText(std::exception_ptr error) const;
    void syncChatRequestFromRefusal(std::exception_ptr error);
    QCoro::Task<void> showVerifyEmail();
    // The own row shown before a send's answer (its id also the send's key, set in options).
    QString appendPendingRow(const QString& content, OfflineMessageOptions& options);
    // A send the offline queue kept: its row marked queued and stored with the conversation.
    void markPendingQueued(const QString& pendingId);
    // A send's reply: the request state, an adopted conversation id, the server's copy in the row's place.
    void takeSendReply(const QString& pendingId, const QJsonObject& reply);

    core::ProviderContainer& m_container;
    const QJsonObject m_conversation;
    const bool m_docked;

    QString m_convId;
    chat_thread::Messages m_messages;
    QSet<QString> m_enteringIds;
    QString m_storeCursor;
    std::vector<std::function<bool(chat_thread::Messages&)>> m_liveEdits;
    bool m_loading = true;
    bool m_loadedOnce = false;
    bool m_refreshing = false;
    bool m_closed = false;

    std::unique_ptr<platform::RealtimeChannel> m_channel;
    std::array<QMetaObject::Connection, 8> m_frameSubs;
    QMetaObject::Connection m_syncTickSub;
    core::ClockTimer* m_syncTimer = nullptr;

    std::optional<QString> m_resolvedOtherUserId;
    std::optional<QString> m_resolvedOtherName;
    std::optional<QString> m_resolvedOtherPicture;
    bool m_resolvedIsGroup = false;
    std::optional<int> m_resolvedMemberCount;

    QSet<QString> m_inFlightTexts;
    QSet<QString> m_savedAttachments;
    // Media: pictures of the uploads on their way, the voice recorder and player.
    QHash<QString, QImage> m_localPreviews;
    QSet<QString> m_uploadsHere;  // uploads this view runs now
    // Poll message id -> the poll before this view's votes on it still on
    // their way: what the run's copy keeps until they were sent.
    QHash<QString, QJsonObject> m_unsentPolls;
    std::unique_ptr<platform::VoiceRecorder> m_recorder;
    bool m_recording = false;
    bool m_uploadingVoice = false;
    bool m_startingRecording = false;
    qint64 m_recordStartedAtMs = -1;
    QString m_recordPath;
    QString m_recordMime;
    QString m_recordExt;
    core::ClockTimer* m_recordTicker = nullptr;
    ChatVoicePlayback* m_voice = nullptr;
    bool m_sharing = false;
    std::optional<QJsonObject> m_replyingTo;
    std::optional<QJsonObject> m_chatRequest;
    bool m_answeringRequest = false;
    int m_highlightIndex = -1;
    bool m_highlightOn = false;

    // Widgets.
    QWidget* m_header = nullptr;
    QVBoxLayout* m_headerLayout = nullptr;
    QStackedWidget* m_area = nullptr;
    QWidget* m_skeleton = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_ring = nullptr;
    ChatListView* m_list = nullptr;
    QWidget* m_bottom = nullptr;
    QVBoxLayout* m_bottomLayout = nullptr;
    ChatComposerBar* m_composer = nullptr;
    QWidget* m_requestBanner = nullptr;
    EmojiGifPanel* m_emojiPanel = nullptr;
    std::shared_ptr<core::Prefs> m_prefsHold;  // the font scale frame writes to it
};
