#pragma once
// The panel under a text input behind its emoji button: three tabs
// ("Emoji", "GIF", "Sticker", fixed labels) over the emoji keyboard, which
// types into the input, and the GIF and sticker browsers, which hand the
// picked URL to the host's callbacks. Only a tap on the header changes the
// tab; the panel starts on "Emoji" each time it is made. It sends nothing:
// the chat composer sends a "gif" or "sticker" message, the comment composer
// a media comment. The host shows it below its input and deletes it to
// close it.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace core {
class ProviderContainer;
}
class EmojiKeyboard;
class GifGrid;
class QStackedWidget;

class EmojiGifPanel : public QWidget {
    Q_OBJECT
public:
    // target: the host's text input (QPlainTextEdit, QTextEdit or QLineEdit).
    EmojiGifPanel(core::ProviderContainer& container, QWidget* target, std::function<void(const QString& url)> onGif,
                  std::function<void(const QString& url)> onSticker, int height, QWidget* parent = nullptr);

    int tab() const { return m_tab; }
    void selectTab(int tab);
    // The pages are made when their tab is first shown.
    EmojiKeyboard* emojiKeyboard() const { return m_emoji; }
    GifGrid* gifGrid() const { return m_gifs; }
    GifGrid* stickerGrid() const { return m_stickers; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    core::ProviderContainer& m_container;
    QWidget* m_target;
    std::function<void(const QString&)> m_onGif;
    std::function<void(const QString&)> m_onSticker;
    int m_tab = -1;
    QList<QWidget*> m_headers;
    QStackedWidget* m_pages = nullptr;
    EmojiKeyboard* m_emoji = nullptr;
    GifGrid* m_gifs = nullptr;
    GifGrid* m_stickers = nullptr;
};
