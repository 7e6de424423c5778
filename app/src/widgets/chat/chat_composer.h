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

// The send button, by state (first match): a white progress ring while a
// voice note uploads; a red circle with the send icon while one records;
// the accent with the send icon while there is text; else a faint circle
// with the microphone (a tap starts a voice note).
class ChatSendButton : public QWidget {
    Q_OBJECT
public:
    enum class Mode { microphone, ready, recording, uploading };
    explicit ChatSendButton(QWidget* parent = nullptr);
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    bool isReady() const { return m_mode == Mode::ready; }
    QSize sizeHint() const override;
    // What a screen reader's press does: a click (none while uploading).
    Q_INVOKABLE void activate();

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Mode m_mode = Mode::microphone;
    QColor m_from, m_to;  // the fill between two modes
    double m_level = 1;   // 0 … 1 of the change (150 ms)
    int m_step = 0;       // the ring's turn
    class QTimer* m_spin = nullptr;
};

// While a voice note records, in place of the text pill: a red dot,
// "Registrando…", the elapsed time and a close icon that discards.
class ChatRecordingPill : public QWidget {
    Q_OBJECT
public:
    explicit ChatRecordingPill(std::function<void()> onDiscard, QWidget* parent = nullptr);
    void setElapsed(const QString& text);
    QString elapsed() const;
    void discard();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    class ChatPlainText* m_elapsed = nullptr;
    std::function<void()> m_onDiscard;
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
    // What a screen reader's press does: the tap.
    Q_INVOKABLE void activate() { tap(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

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

    // A voice note: recording (the pill replaces the field, the attach
    // button is off), uploading (attach, emoji and send are off) or neither.
    enum class VoiceState { idle, recording, uploading };
    void setVoiceState(VoiceState state);
    VoiceState voiceState() const { return m_voice; }
    void setRecordingElapsed(const QString& text);
    ChatRecordingPill* recordingPill() const { return m_recordingPill; }

Q_SIGNALS:
    void sendRequested();
    // The send button without text (the microphone), while recording, and the pill's close icon.
    void recordRequested();
    void stopRecordingRequested();
    void discardRecordingRequested();
    // hasText changed.
    void hasTextChanged(bool hasText);
    void imageInserted(const QByteArray& bytes, const QString& mimeType);
    void attachRequested();
    void emojiToggleRequested();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refit();
    void refreshButtons();
    ChatComposerField* m_field = nullptr;
    QWidget* m_pill = nullptr;
    ChatRecordingPill* m_recordingPill = nullptr;
    VoiceState m_voice = VoiceState::idle;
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
