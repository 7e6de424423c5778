#pragma once
// The comment input of the community: one row, aligned at the bottom, of a
// rounded field (the emoji/GIF/sticker toggle at its start, then the text
// with @mention suggestions, one to six lines), a picture button and the
// send button, each 44 x 44; under it, while open, the emoji, GIF and
// sticker panel. It holds no comment logic: its owner (the post page, the
// comments sheet) sends, and tells it whether a send is under way.
//
// Keys: Enter (or keypad Enter) sends the text when it is not empty and no
// send is under way, and never makes a new line; Shift+Enter and Alt+Enter
// make one; while mention suggestions show, or while a dead key or an
// input method composes a character, Enter is left to the field. Control
// and Command make no difference. The send button runs onSend even for an
// empty field (the owner then does nothing); while sending it is a spinner.

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class EmojiGifPanel;
class MentionAutocompleteField;
class QKeyEvent;
class QVBoxLayout;
class ComposerSquareButton;

class CommentComposer : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onSend;
        std::function<void(const QString& kind, const QString& url)> onMedia;  // "gif" or "sticker"
        std::function<QCoro::Task<void>(QByteArray bytes, QString fileName)> onImage;
        std::function<void(bool open)> onPanelToggled;  // optional
    };

    CommentComposer(core::ProviderContainer& container, Callbacks callbacks, int panelHeight, QWidget* parent = nullptr);

    MentionAutocompleteField* field() const { return m_field; }
    QString text() const;
    void setText(const QString& text);
    void clear();
    void setSending(bool sending);
    bool sending() const { return m_sending; }
    void setPanelHeight(int height);
    bool panelOpen() const { return m_panel != nullptr; }
    EmojiGifPanel* panel() const { return m_panel; }
    bool picking() const { return m_picking; }
    void focusInput();
    void togglePanel();
    // Asks for one picture and hands it to onImage (nothing when none is chosen).
    QCoro::Task<void> pickImage();
    // The three buttons.
    QWidget* sendButton() const;
    QWidget* pictureButton() const;
    QWidget* panelToggle() const;
    // What the field's key hook does with a key press: true when it was consumed.
    bool handleKey(QKeyEvent* event);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refreshButtons();
    void closePanel();
    void choseMedia(const QString& kind, const QString& url);

    core::ProviderContainer& m_container;
    Callbacks m_callbacks;
    int m_panelHeight;
    bool m_sending = false;
    bool m_picking = false;
    bool m_mentionsOpen = false;
    QWidget* m_pill = nullptr;
    MentionAutocompleteField* m_field = nullptr;
    ComposerSquareButton* m_toggle = nullptr;
    ComposerSquareButton* m_picture = nullptr;
    ComposerSquareButton* m_send = nullptr;
    EmojiGifPanel* m_panel = nullptr;
    QVBoxLayout* m_column = nullptr;
};
