#pragma once
// The media of a post: the image gallery of the cards (one picture at its
// own shape, or a pager with a "2/5" counter and dots), the full-screen
// viewer it opens (black page, pager, zoom 1..4 by wheel or pinch and pan by
// drag, close button, counter, swipe down or Escape to close), the picture
// placeholder "Immagine non disponibile", the text that folds after 280
// characters ("Mostra altro" / "Mostra meno") and the video still of a
// card, whose tap opens the post.

#include "models/community_posts.h"
#include "widgets/community/rich_post_text.h"
#include "widgets/layout.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class NetImage;
class QLabel;
class QStackedWidget;
namespace core {
class ProviderContainer;
}

// "Immagine non disponibile" with a picture glyph, on a faint ground.
QWidget* imageUnavailableView(QWidget* parent = nullptr);

class PostImageGallery : public QWidget {
    Q_OBJECT
public:
    // height: 360 in cards (fixed). On the post page the gallery follows its
    // width instead (followWidth): at most 520 high.
    PostImageGallery(QList<posts::PostImage> images, double height, QWidget* parent = nullptr);

    // The height follows the width: the first picture's shape (4:3 until it
    // shows; kept between 4:5 and 1.91:1), between minHeight and the
    // gallery's height.
    void followWidth(double minHeight = 200);
    bool followsWidth() const { return m_minHeight > 0; }
    bool hasHeightForWidth() const override { return followsWidth(); }
    int heightForWidth(int width) const override;

    int currentIndex() const { return m_index; }
    int count() const { return int(m_images.size()); }
    void setCurrentIndex(int index);
    // The "2/5" text shown now (empty with one picture).
    QString counterText() const;
    // Opens the viewer at the current picture.
    void openViewer();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    NetImage* slide(int index);  // built on first show, then kept
    // Shows the focus ring over the pictures while the keyboard gave the focus.
    void paintRing();
    QWidget* m_ring = nullptr;
    void placeParts();

    QList<posts::PostImage> m_images;
    double m_height;
    double m_minHeight = 0;  // above 0: the height follows the width
    int m_index = 0;
    QStackedWidget* m_pages = nullptr;
    QList<NetImage*> m_slides;
    QLabel* m_counter = nullptr;
    QWidget* m_dots = nullptr;
    QWidget* m_previous = nullptr;
    QWidget* m_next = nullptr;
};

class ImageLightbox : public QWidget {
    Q_OBJECT
public:
    ImageLightbox(QList<posts::PostImage> images, int initialIndex, QWidget* parent = nullptr);
    // Shows the viewer over the window of `context` until it is closed.
    static ImageLightbox* open(QWidget* context, QList<posts::PostImage> images, int initialIndex);

    int currentIndex() const { return m_index; }
    void setCurrentIndex(int index);
    QString counterText() const;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void close();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool event(QEvent*) override;

private:
    void placeParts();
    NetImage* slide(int index);

    QList<posts::PostImage> m_images;
    int m_index = 0;
    double m_zoom = 1.0;
    QPointF m_pan;
    std::optional<QPointF> m_pressAt;
    QPointF m_panAtPress;
    double m_dragDown = 0;
    QWidget* m_stage = nullptr;
    QList<NetImage*> m_slides;
    QLabel* m_counter = nullptr;
    QWidget* m_closeButton = nullptr;
};

// The post text: whole up to 280 characters, else folded with "Mostra altro".
class ExpandableContent : public QWidget {
    Q_OBJECT
public:
    ExpandableContent(core::ProviderContainer& container, const QString& text, const ui::TextStyle& style,
                      std::optional<RichPostText::Mentions> mentions, QWidget* parent = nullptr);
    void setContent(const QString& text, std::optional<RichPostText::Mentions> mentions);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The text on screen and whether the fold link shows.
    QString shownText() const { return m_shown; }
    bool hasToggle() const;
    RichPostText* textView() const { return m_text; }

private:
    void render();

    QString m_full;
    QString m_shown;
    bool m_expanded = false;
    RichPostText* m_text = nullptr;
    QLabel* m_toggle = nullptr;
};


// Whether a post's "video_url" may be played: http(s), or a backend path
// ("/…", completed with the backend's address). Never a file: URL or a local path.
bool isPlayableVideoUrl(const QString& url);
