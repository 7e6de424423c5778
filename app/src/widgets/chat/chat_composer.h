#pragma once
// The bottom of a conversation: the composer bar (a multi-line text pill
// with the emoji/GIF toggle on its left, the attach button and the round
// send button) and the strip of the message being answered.
//
// Keys of the field: Enter (or keypad Enter) sends and never inserts a line
// break; with Shift or Alt it inserts one; while an input method composes it
// is left to the input method; key repeats do nothing. A pasted or dropped
// picture (PNG, GIF, WebP, JPEG) is handed over as bytes instead of text.
// The field grows from one line to six, then scrolls. Text is plain.

#include <QByteArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <functional>

class ChatIcon;

class ChatComposerField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 6;
    explicit ChatComposerField(QWidget* parent = nullptr);

    bool isComposing() const { return m_composing; }
    // The height for the current text: one line up to six, plus the margins.
    int wantedHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A plain Enter while sending is possible.
    void submitRequested();
    // A picture pasted or dropped into the field.
    void imageInserted(const QByteArray& bytes, const QString& mimeType);
    void focusChanged(bool focused);
    // A click in the field (the emoji panel closes on it).
    void tapped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_composing = false;
};

// The send button: an accent circle with the send icon while there is text;
// otherwise a faint circle with the icon faded (nothing to send).
class ChatSendButton : public QWidget {
    Q_OBJECT
public:
    explicit ChatSendButton(QWidget* parent = nullptr);
    void setReady(bool ready);
    bool isReady() const { return m_ready; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_ready = false;
    double m_level = 0;  // 0 idle … 1 ready (150 ms)
};

// A round icon button of the bar (the attach button): a 42 px circle of the
// foreground at 8 % with the icon at 21 px and 60 %; no action: disabled.
class ChatIconButton : public QWidget {
    Q_OBJECT
public:
    ChatIconButton(const QString& icon, std::function<void()> onTap, QWidget* parent = nullptr);
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(m_onTap); }
    void setTint(const QColor& tint);
    QSize sizeHint() const override;
    void tap();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_icon;
    std::function<void()> m_onTap;
    QColor m_tint;
    bool m_bare = false;
    friend class ChatComposerBar;
};

// The composer pill with the emoji toggle and the field, the attach button and the send button.
class ChatComposerBar : public QWidget {
    Q_OBJECT
public:
    explicit ChatComposerBar(QWidget* parent = nullptr);

    ChatComposerField* field() const { return m_field; }
    ChatSendButton* sendButton() const { return m_send; }
    ChatIconButton* attachButton() const { return m_attach; }
    ChatIconButton* emojiToggle() const { return m_emoji; }
    // The toggle's icon is drawn in the accent while the panel is open.
    void setEmojiPanelOpen(bool open);
    QString text() const;
    void setText(const QString& text);
    // The trimmed text is not empty.
    bool hasText() const { return m_hasText; }

Q_SIGNALS:
    void sendRequested();
    // hasText changed.
    void hasTextChanged(bool hasText);
    void imageInserted(const QByteArray& bytes, const QString& mimeType);
    void attachRequested();
    void emojiToggleRequested();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refit();
    ChatComposerField* m_field = nullptr;
    QWidget* m_pill = nullptr;
    ChatSendButton* m_send = nullptr;
    ChatIconButton* m_attach = nullptr;
    ChatIconButton* m_emoji = nullptr;
    bool m_hasText = false;
};

// The strip above the composer naming the message being answered.
class ChatReplyStrip : public QWidget {
    Q_OBJECT
public:
    // title: "Stai rispondendo a te" or "… a {n}"; snippet: one line.
    ChatReplyStrip(const QString& title, const QString& snippet, std::function<void()> onClose, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
