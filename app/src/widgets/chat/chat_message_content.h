#pragma once
// The inside of a chat bubble for every kind of message: plain text, big
// emoji, sticker, GIF, photo, video, document, contact, voice note and the
// placeholder of a photo, video, voice note or document still being sent.
// Which kind a message is follows from its "media_type" and the shape of
// its file address, tested in a fixed order (contentKindOf); a kind whose
// data is missing falls through to plain text.
//
// Every kind ends with the time and, on own messages, the delivery state.
// A poll is drawn with its options and counts (chat_poll_bubble); shared
// posts, plans and diets are the conversation's cards (chat_shared_cards),
// or their text where no conversation builds them. A voice
// note follows the conversation's one player (chat_voice_playback). A
// photo, video, voice note or document whose upload failed stays as a row
// saying so, with "Riprova".

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class ChatVoicePlayback;

struct ChatContentInput {
    QString content;       // after AppLang::tServer; empty when absent
    QJsonValue duration;   // seconds; only a number counts
    std::optional<qint64> fileSize;
    QString mediaUrl;      // chat_texts::mediaUrl of "file_url"
    bool delivered = false;
    bool isMe = false;
    bool isRead = false;
    QString mediaType;
    QString id;
    std::optional<QJsonObject> poll;
    QString time;          // "HH:mm"
    bool isQueued = false;  // "_queued" or "_sending"
    QByteArray localBytes;  // the picked file while it uploads
    QImage localPreview;    // or a picture made of it beforehand
    bool uploadFailed = false;  // "_failed": the upload did not go through
    QString viewerId;       // the signed-in user (a poll's own choices)
    bool previewMode = false;
    bool flushTop = true;   // the content starts at the top edge of the bubble (no quote above)
    bool firstOfRun = false;
    bool attachmentSaved = false;  // the shared plan or diet was saved in this conversation
};

// What the taps inside a bubble do (unset: the kind has no tap).
struct ChatContentActions {
    std::function<void(const QString& url, const QString& heroTag)> openImage;
    std::function<void(const QString& url)> openVideo;
    std::function<void(const QString& url)> openDocument;
    std::function<void(const QString& userId)> openContact;
    std::function<void(const QString& url)> toggleVoice;
    std::function<void(const QString& messageId, qint64 optionId)> votePoll;
    std::function<void(const QString& pendingId)> retryUpload;
    // The conversation's voice player the voice bubbles draw from (may be null).
    ChatVoicePlayback* voice = nullptr;
    // The card of a shared post, plan or diet, given the time row it ends
    // with (unset or nullptr: the message's text).
    std::function<QWidget*(const ChatContentInput& input, QWidget* meta)> sharedCard;
};

enum class ChatContentKind {
    uploadPlaceholder, sticker, gif, photo, video, document, contact, postCard, planCard, dietCard, poll, voice,
    bigEmoji, text
};

ChatContentKind contentKindOf(const ChatContentInput& input);

// Whether a poll may be voted on: a stored message (an id, not pending, not queued).
bool pollCanVote(const ChatContentInput& input);

// The content, laid out for a bubble at most maxWidth wide.
QWidget* buildMessageContent(const ChatContentInput& input, const ChatContentActions& actions, int maxWidth);

// A picture from the network covering a fixed box (logical size) with rounded
// corners; while it loads and after a failure a tile in tileFill with the
// glyph (none: an empty tile). Quotes and story strips use it.
QWidget* chatCoverPicture(const QString& url, QSize logicalSize, double radius, const QColor& tileFill,
                          const QString& failGlyph = QString(), const QColor& glyphColor = QColor(), double glyphSize = 18);
