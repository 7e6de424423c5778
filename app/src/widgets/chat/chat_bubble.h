#pragma once
// The box of one chat message in the list: the coloured bubble with its
// quote and content, the swipe that starts a reply, the long press (or a
// secondary click) that opens the action menu, and the reaction chips
// under it. A deleted message shows only a faint tombstone.
//
// The bubble spans its row; the message sits at the right (own) or left
// (others) and moves with a horizontal drag toward the middle, uncovering a
// reply arrow: a drag released at 60 px or more starts a reply.

#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

// The widest a bubble may be in a pane: 0.78 of it, never more than 520.
int bubbleMaxWidth(int paneWidth);

class MessageBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr double kReplyAt = 60;
    static constexpr double kMaxDrag = 90;

    struct Callbacks {
        std::function<void()> onSwipeReply;
        std::function<void(std::optional<QRect> rectInWindow)> onLongPress;
        std::function<void(const QString& emoji)> onReact;
    };

    // replySnippet: the quote above the content, or nullptr; content: the inside.
    MessageBubble(const QJsonObject& message, bool isMe, bool firstOfRun, QWidget* replySnippet, QWidget* content,
                  Callbacks callbacks, int paneWidth, QWidget* parent = nullptr);

    bool isTombstone() const { return m_tombstone; }
    // No fill: a sticker or big emoji without a quote.
    bool isBare() const { return m_bare; }
    double dragOffset() const { return m_drag; }
    // The corner drawn with a radius of 4 (the sender's side).
    Qt::Corner smallCorner() const;
    QWidget* box() const { return m_box; }
    QWidget* chips() const { return m_chips; }

    // What a horizontal drag does (dx in px, toward the middle positive for others).
    void dragBy(double dx);
    void endDrag();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeColumn();
    void watchDrags(QWidget* root);
    // The action menu, beside the bubble's box when it is laid out.
    void openActions();

    bool m_isMe;
    bool m_firstOfRun;
    bool m_tombstone = false;
    bool m_bare = false;
    Callbacks m_callbacks;
    QWidget* m_column = nullptr;
    QWidget* m_box = nullptr;
    QWidget* m_chips = nullptr;
    double m_drag = 0;
    // The press being followed for a swipe.
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressAt;
    QPoint m_lastAt;
    QWidget* m_pressTarget = nullptr;
};

// The reaction chips of a message: one per emoji, wrapped, at the end on own messages.
class ReactionChips : public QWidget {
    Q_OBJECT
public:
    ReactionChips(const QJsonArray& reactions, bool isMe, int maxWidth, std::function<void(const QString&)> onReact,
                  QWidget* parent = nullptr);
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

private:
    QSize m_size;
};
