#pragma once
// The body of one comment and the two notices of a comment send.
//
// CommentBody: the media first, at most one (the picture still uploading
// from its local bytes; else a sticker fitted in 160 x 160, a GIF in
// 240 x 300 or a photo in 240 x 320, the last two with rounded corners),
// then the text: one to three emoji alone without media drawn big (44, 36,
// 30 px), anything else as rich text with tappable mentions and hashtags.
// GIFs and stickers offer the favourites on a long press or secondary
// click; a photo opens the full-screen viewer. While a network picture
// loads a faint 180 x 140 box with a spinner stands in; a GIF or sticker
// that fails shows the box with a broken-picture mark, a photo "Immagine
// non disponibile".
//
// commentErrorText: the server's "detail" (translated) of a refused comment, else "Commento non inviato".
// notifyUnresolvedMentions: the toast about the @handles the server did not deliver.

#include "widgets/community/rich_post_text.h"

#include <QByteArray>
#include <QJsonObject>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

namespace core {
class ProviderContainer;
}

class CommentBody : public QWidget {
    Q_OBJECT
public:
    enum class Media { none, local, sticker, gif, image };

    CommentBody(core::ProviderContainer& container, const QJsonObject& comment, const QByteArray& localImage,
                std::optional<RichPostText::Mentions> mentions, QWidget* parent = nullptr);

    // Which media shows (by the rules above).
    static Media mediaOf(const QJsonObject& comment, bool hasLocalImage);
    // The size the text's emoji are drawn at when they stand alone (0: drawn as text).
    static double jumboSizeOf(const QJsonObject& comment, bool hasLocalImage);
    // The view of the comment's media under `parent` (nullptr without media).
    static QWidget* makeMediaView(core::ProviderContainer& container, const QJsonObject& comment, const QByteArray& localImage,
                                  QWidget* parent);
    Media media() const { return m_media; }
    // The size the emoji are drawn at (0: the text is not drawn big).
    double jumboSize() const { return m_jumbo; }
    // The text view (nullptr for a comment without text).
    QWidget* textView() const { return m_text; }
    // The media view (nullptr without media).
    QWidget* mediaView() const { return m_mediaView; }

private:
    Media m_media = Media::none;
    double m_jumbo = 0;
    QWidget* m_text = nullptr;
    QWidget* m_mediaView = nullptr;
};

// A picture of a comment: contained in a maximum box at its own shape.
class CommentPicture : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, shown, failed };
    struct Look {
        QSize maxSize;      // logical
        double radius = 12;
        bool photoFailure = false;  // "Immagine non disponibile" instead of the mark
    };
    // From the network (url) or from bytes held in memory (url empty).
    CommentPicture(const QString& url, const QByteArray& bytes, Look look, QWidget* parent = nullptr);
    State state() const { return m_state; }
    QString url() const { return m_url; }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

Q_SIGNALS:
    void stateChanged(CommentPicture::State state);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void setImage(const QImage& image);
    void fail();
    void applySize();

    QString m_url;
    Look m_look;
    QImage m_image;
    State m_state = State::loading;
    QWidget* m_spinner = nullptr;
    QWidget* m_failure = nullptr;
    std::function<void()> m_onTap;
};

// A label that runs an action when clicked (none: a plain label).
class CommentTapLabel : public QLabel {
public:
    CommentTapLabel(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<void()> m_onTap;
};
// A round avatar of a comment's or post's author: the picture, else the
// first letter of the name upper-cased (fallback without a name); a click runs onTap.
QWidget* commentAvatar(const QString& picture, const QString& name, double radius, const QString& fallback,
                       std::function<void()> onTap);

QString commentErrorText(std::exception_ptr error);
// Nothing when the context is gone, without a reply, or when every handle was delivered.
void notifyUnresolvedMentions(QWidget* context, const QString& text, const std::optional<QJsonObject>& reply,
                              const std::optional<QString>& ownUsername);
