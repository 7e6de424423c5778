#pragma once
// One row of a conversation's message list: a centred system notice, or a
// message bubble at the left (others) or the right (own messages), with the
// day divider above the first message of each day. In group chats the
// messages of one author in a row form a run whose first bubble carries the
// author's name and avatar (own runs: the own avatar on the right). Each
// bubble sits in a box that lights up when a jump to a quoted message lands
// on it.
//
// The pieces every bubble shares are here too: the quote of the answered
// message (a tap jumps to it), the story strip, the "Inoltrato" label and
// the time with the delivery ticks.

#include "models/chat_thread.h"
#include "widgets/chat/chat_message_content.h"

#include <QDate>
#include <QJsonObject>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

// What a row needs of its conversation.
struct ChatRowContext {
    bool isGroup = false;
    QString otherName;           // "Tu" / the other party in quotes
    chat_thread::Viewer viewer;  // whose messages are "mine"
    QString myPicture;           // the signed-in user's picture (group own avatar)
    QString myUsername;
    int paneWidth = 0;           // the width available to rows
    QDate today;                 // the day labels count from it
    ChatContentActions actions;
    // The ids of the shared plans and diets saved while the conversation is open.
    QSet<QString> savedAttachments;
    // The picture of an upload still on its way (or failed), by its row's id.
    std::function<QImage(const QString& id)> localPreviewOf;
    std::function<void(const QJsonObject& message)> onSwipeReply;
    std::function<void(const QJsonObject& message, bool mine, std::optional<QRect> rect)> onLongPress;
    std::function<void(const QJsonObject& message, const QString& emoji)> onReact;
    std::function<void(const QString& messageId)> onJumpToQuote;
    // A group author's name or avatar: picture, id, name.
    std::function<void(const QString& picture, const QString& id, const QString& name)> onOpenMember;
};

// The highlight around a bubble: the accent at 14 % while on, fading in and
// out over 450 ms.
class ChatHighlightBox : public QWidget {
    Q_OBJECT
public:
    explicit ChatHighlightBox(QWidget* child, bool on, QWidget* parent = nullptr);
    ~ChatHighlightBox() override;
    void setOn(bool on);
    bool isOn() const { return m_on; }
    double level() const { return m_level; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_on;
    double m_level;
    QVariantAnimation* m_fade = nullptr;
};

// The row of the message at `index` of the list (oldest first).
QWidget* buildChatRow(const chat_thread::Messages& list, qsizetype index, const ChatRowContext& context,
                      bool highlighted);

// The day divider pill.
QWidget* buildDayDivider(const QDateTime& time, const QDate& today);
// The quote of an answered message at the top of a bubble.
QWidget* buildReplySnippet(const QJsonObject& quoted, const ChatRowContext& context);
// The story the message answers.
QWidget* buildStoryRefPreview(const QJsonObject& story);

// The copy of a message's bubble shown in its action menu: the content in
// preview mode (no taps, no quote, no reactions) on the bubble colour with
// the sender's corner small; exactly `width` wide when given, else at most
// the bubble width of the pane. It takes no pointer events.
QWidget* buildMessagePreview(const QJsonObject& message, bool mine, std::optional<int> width, const ChatRowContext& context);

// What a row's look depends on, for the list's reuse of built rows.
QByteArray chatRowSignature(const chat_thread::Messages& list, qsizetype index, const ChatRowContext& context);
